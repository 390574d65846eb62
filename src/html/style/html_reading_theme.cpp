#include "html/style/html_reading_theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lumora::html {
namespace {

using TLinear = std::array<double, 3>;  // linear red, green, blue, 0 to 1

double toLinear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int fromLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  const double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(c * 255));
}

TLinear linearOf(TColor color) {
  return {toLinear(color & 0xFF), toLinear((color >> 8) & 0xFF), toLinear((color >> 16) & 0xFF)};
}

TColor colorOf(const TLinear& v) {
  return static_cast<TColor>(fromLinear(v[0]) | (fromLinear(v[1]) << 8) | (fromLinear(v[2]) << 16));
}

double luminanceOf(const TLinear& v) { return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }

// V's hue and chroma at luminance Target: scaled, and where a channel would pass 1, mixed with white
// (luminance is linear in linear light, so both steps land on Target exactly).
TLinear withLuminance(TLinear v, double target) {
  const double l = luminanceOf(v);
  if (l <= 1e-9) return {target, target, target};
  for (double& c : v) c = std::min(1.0, c * target / l);
  const double clamped = luminanceOf(v);
  if (clamped < target && clamped < 1) {
    const double w = (target - clamped) / (1 - clamped);
    for (double& c : v) c += w * (1 - c);
  }
  return v;
}

// A colour of V's hue, Saturation of its chroma kept and pulled Tint of the way toward Toward's hue.
TLinear softened(const TLinear& v, double saturation, const TLinear& toward, double tint) {
  const double l = luminanceOf(v), t = luminanceOf(toward);
  TLinear r{};
  for (size_t i = 0; i < 3; ++i) {
    const double own = l + saturation * (v[i] - l);
    const double theirs = t > 0 ? toward[i] * l / t : l;
    r[i] = (1 - tint) * own + tint * theirs;
  }
  return r;
}

// The quantised colour moved back into [Low, High] of luminance: rounding to 8 bits may step just out.
TColor inBand(TColor color, double low, double high) {
  for (int i = 0; i < 8; ++i) {
    const double l = relativeLuminance(color);
    int step = 0;
    if (l < low) step = 1;
    else if (l > high) step = -1;
    if (step == 0) break;
    TColor next = 0;
    for (int shift = 0; shift < 24; shift += 8) next |= std::clamp(((color >> shift) & 0xFF) + step, 0, 255) << shift;
    color = next;
  }
  return color;
}

struct TBand {
  double Low, High;
  bool Inverted;  // a light page colour goes to the dark end (Night)
  double at(double luminance) const {
    return Inverted ? High - luminance * (High - Low) : Low + luminance * (High - Low);
  }
};

struct TThemeShape {
  TBand Background, Text;
  double BackgroundSaturation, TextSaturation;
  TLinear Paper, Ink;  // hues the backgrounds and the text lean toward
  double PaperTint, InkTint;
  TColor LinkHue;  // for links the page left without a colour of their own
  double LineLuminance, LineSaturation;
};

// clang-format off
const TThemeShape kSepia{{0.60, 0.84, false}, {0.012, 0.035, false}, 0.35, 0.3,
                         linearOf(0xD8ECF4), linearOf(0x1E3C5F), 0.75, 0.5, 0xC02020, 0.22, 0.6};
const TThemeShape kNight{{0.005, 0.014, true}, {0.45, 0.80, true}, 0.5, 0.3,
                         linearOf(0x2A2420), linearOf(0xE0E8F0), 0.3, 0.2, 0xFFA064, 0.12, 0.5};
// clang-format on

const TThemeShape* shapeOf(TReadingThemeKind kind) {
  switch (kind) {
    case TReadingThemeKind::Sepia: return &kSepia;
    case TReadingThemeKind::Night: return &kNight;
    default: return nullptr;
  }
}

// How far apart two colours look, roughly: the sum of the channels' differences.
int distanceOf(TColor a, TColor b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) d += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
  return d;
}

double chromaOf(const TLinear& v) {
  return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
}

constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kLightGrey = 0xC0C0C0;

bool plain(TColor color) { return color != kColorNone && (color & kSystemColorFlag) != kSystemColorFlag; }

}  // namespace

std::string_view readingThemeName(TReadingThemeKind kind) {
  switch (kind) {
    case TReadingThemeKind::Sepia: return "sepia";
    case TReadingThemeKind::Night: return "night";
    case TReadingThemeKind::Contrast: return "contrast";
    default: return "original";
  }
}

std::optional<TReadingThemeKind> readingThemeNamed(std::string_view name) {
  const std::string lower = lowerAscii(name);
  for (TReadingThemeKind kind :
       {TReadingThemeKind::Original, TReadingThemeKind::Sepia, TReadingThemeKind::Night, TReadingThemeKind::Contrast})
    if (lower == readingThemeName(kind)) return kind;
  return std::nullopt;
}

TReadingTheme::TReadingTheme(TReadingThemeKind kind, bool dimPictures)
    : kind_(kind), dimPictures_(dimPictures), cache_(std::make_shared<TCache>()) {}

template <typename TMap>
TColor TReadingTheme::cached(TColor color, TRole role, TMap map) const {
  if (isOriginal() || !plain(color)) return color;
  const uint32_t key = static_cast<uint32_t>(color) * 2654435761u + role;
  TCache::TEntry& e = cache_->Entries[(key >> 24) & 0xFF];
  if (e.From != color || e.Role != role) e = {color, map(color), role};
  return e.To;
}

TColor TReadingTheme::text(TColor color) const {
  return cached(color, kText, [this](TColor c) { return mapText(c); });
}
TColor TReadingTheme::link(TColor color) const {
  return cached(color, kLink, [this](TColor c) { return mapLink(c); });
}
TColor TReadingTheme::background(TColor color) const {
  return cached(color, kBackground, [this](TColor c) { return mapBackground(c); });
}
TColor TReadingTheme::line(TColor color) const {
  return cached(color, kLine, [this](TColor c) { return mapLine(c); });
}

double relativeLuminance(TColor color) { return luminanceOf(linearOf(color)); }

double contrastRatio(TColor a, TColor b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor TReadingTheme::mapText(TColor color) const {
  if (kind_ == TReadingThemeKind::Contrast) return kWhite;
  const TThemeShape& s = *shapeOf(kind_);
  const TLinear v = linearOf(color);
  const TLinear soft = softened(v, s.TextSaturation, s.Ink, s.InkTint);
  return inBand(colorOf(withLuminance(soft, s.Text.at(luminanceOf(v)))), s.Text.Low, s.Text.High);
}

TColor TReadingTheme::mapLink(TColor color) const {
  if (kind_ == TReadingThemeKind::Contrast) return kYellow;
  const TThemeShape& s = *shapeOf(kind_);
  // At the band's end nearest the background's opposite, where the hue shows best.
  const double target = s.Text.Inverted ? s.Text.Low + 0.1 * (s.Text.High - s.Text.Low) : s.Text.High * 0.9;
  const auto at = [&](TColor hue) {
    return inBand(colorOf(withLuminance(linearOf(hue), target)), s.Text.Low, s.Text.High);
  };
  // The link's own hue in full, unless it would look like text in that colour or the page's plain text
  // (a grey or black link, or one in a hue the band leaves too dark to tell): then the theme's link colour.
  const TColor own = at(color);
  constexpr int kApart = 64;
  if (chromaOf(linearOf(color)) >= 0.1 && distanceOf(own, text(color)) >= kApart && distanceOf(own, text(0)) >= kApart)
    return own;
  return at(s.LinkHue);
}

TColor TReadingTheme::mapBackground(TColor color) const {
  const int alpha = colorAlpha(color);
  TColor mapped;
  if (kind_ == TReadingThemeKind::Contrast) {
    mapped = kBlack;
  } else {
    const TThemeShape& s = *shapeOf(kind_);
    const TLinear v = linearOf(color & 0xFFFFFF);
    const TLinear soft = softened(v, s.BackgroundSaturation, s.Paper, s.PaperTint);
    mapped = inBand(colorOf(withLuminance(soft, s.Background.at(luminanceOf(v)))), s.Background.Low, s.Background.High);
  }
  return alpha == 255 ? mapped : colorWithAlpha(mapped, alpha);
}

TColor TReadingTheme::mapLine(TColor color) const {
  if (kind_ == TReadingThemeKind::Contrast) return kLightGrey;
  const TThemeShape& s = *shapeOf(kind_);
  const TLinear soft = softened(linearOf(color & 0xFFFFFF), s.LineSaturation, s.Ink, s.InkTint);
  return colorOf(withLuminance(soft, s.LineLuminance));
}

TColor TReadingTheme::pictureVeil() const { return colorWithAlpha(kBlack, 96); }

}  // namespace lumora::html

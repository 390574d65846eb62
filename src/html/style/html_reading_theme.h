#pragma once
// Reading themes: the page's computed colours, after the cascade, mapped for the reader as they are
// painted. Each theme gives backgrounds one band of relative luminance and text another, far enough apart
// that any text on any background keeps a contrast of at least 7:1 (the WCAG ratio), whatever the page
// chose; hues survive, softened, so a page's colour coding still reads. Links keep their full colour (a
// grey or black link takes the theme's link colour), so they stay apart from the text. Pictures keep
// their pixels; background pictures are left out, as nothing bounds the contrast of text over them.
//
//   Original       the page as written (no mapping at all)
//   Sepia          dark brown ink on warm paper
//   Night          light grey text on a near-black page
//   High contrast  white text, yellow links, black page

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "html/style/html_style_convert.h"

namespace lumora::html {

enum class TReadingThemeKind { Original, Sepia, Night, Contrast };

// The theme's name as settings and `lumora-html render --theme` write it ("original", "sepia", "night",
// "contrast"), and back (letter case ignored).
std::string_view readingThemeName(TReadingThemeKind kind);
std::optional<TReadingThemeKind> readingThemeNamed(std::string_view name);

class TReadingTheme {
 public:
  explicit TReadingTheme(TReadingThemeKind kind = TReadingThemeKind::Original, bool dimPictures = false);

  TReadingThemeKind kind() const { return kind_; }
  bool isOriginal() const { return kind_ == TReadingThemeKind::Original; }
  // Pictures are drawn dimmed (Night only, when the reader asks for it).
  bool dimsPictures() const { return dimPictures_ && kind_ == TReadingThemeKind::Night; }

  // Each takes a plain colour (system colours resolved) and gives the themed one; kColorNone stays. Text
  // and links come out opaque; a background keeps its alpha.
  TColor text(TColor color) const;
  TColor link(TColor color) const;
  TColor background(TColor color) const;
  // Borders, rules and frames: the text's band, softened toward the background so they do not shout.
  TColor line(TColor color) const;
  // The translucent veil laid over pictures when they are dimmed.
  TColor pictureVeil() const;

 private:
  enum TRole : uint32_t { kText, kLink, kBackground, kLine };
  // Pages repeat a handful of colours: the last mappings, by colour and role, spare the arithmetic. Shared
  // by the copies of a theme (they map alike); painting runs on one thread.
  struct TCache {
    struct TEntry {
      TColor From = kColorNone, To = kColorNone;
      uint32_t Role = ~0u;
    };
    std::array<TEntry, 256> Entries;
  };
  template <typename TMap>
  TColor cached(TColor color, TRole role, TMap map) const;
  TColor mapText(TColor color) const;
  TColor mapLink(TColor color) const;
  TColor mapBackground(TColor color) const;
  TColor mapLine(TColor color) const;

  TReadingThemeKind kind_;
  bool dimPictures_;
  std::shared_ptr<TCache> cache_;
};

// WCAG 2 relative luminance of a plain 0x00BBGGRR colour, and the contrast ratio of two (1 to 21).
double relativeLuminance(TColor color);
double contrastRatio(TColor a, TColor b);

}  // namespace lumora::html

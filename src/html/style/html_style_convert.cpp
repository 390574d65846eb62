/*
 * Turns style text into numbers: colours into a TColor, lengths into pixels, font sizes into
 * points, and keywords into codes or enums. ParseColor lowers and trims the text, checks a
 * one-entry per-thread cache, then parseColorUncached tries a name from the sorted table, then an
 * rgb()/hsl() function, then hex digits. A TColor keeps red in the low byte, blue in the third and
 * alpha in the high byte; opaque parsed colours carry kPaletteRelative there. ToPixels and
 * ToPoints both split a leading number from its unit with leadingDecimal, and hand texts with a
 * math function to evaluateMath, which calls back into lengthPixels for each unit.
 */
#include "html/style/html_style_convert.h"

#include "html/style/css_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/paths.h"

namespace lumora::html {
namespace {

// One entry of the name table: a System entry's Value is returned as it stands, any other goes
// through fromRgbHex.
struct NamedColor {
  std::string_view Name;
  uint32_t Value;  // RRGGBB for named colours; system colours carry kSystemColorFlag
  bool System;
};

// Puts the index under a set high byte, so a system value never equals an RRGGBB value, which fits
// in the low 24 bits; sys(5) is 0xFF000005.
constexpr uint32_t sys(int index) { return 0xFF000000u | static_cast<uint32_t>(index); }

// Sorted by name (byte order of the lower-case names) for binary search.
constexpr NamedColor kColorNames[] = {
    {"activeborder", sys(10), true},
    {"activecaption", sys(2), true},
    {"aliceblue", 0xF0F8FF, false},
    {"antiquewhite", 0xFAEBD7, false},
    {"appworkspace", sys(12), true},
    {"aqua", 0x00FFFF, false},
    {"aquamarine", 0x7FFFD4, false},
    {"azure", 0xF0FFFF, false},
    {"background", sys(1), true},
    {"beige", 0xF5F5DC, false},
    {"bisque", 0xFFE4C4, false},
    {"black", 0x000000, false},
    {"blanchedalmond", 0xFFEBCD, false},
    {"blue", 0x0000FF, false},
    {"blueviolet", 0x8A2BE2, false},
    {"brown", 0xA52A2A, false},
    {"burlywood", 0xDEB887, false},
    {"buttonface", sys(15), true},
    {"buttonhighlight", sys(20), true},
    {"buttonshadow", sys(16), true},
    {"buttontext", sys(18), true},
    {"cadetblue", 0x5F9EA0, false},
    {"captiontext", sys(9), true},
    {"chartreuse", 0x7FFF00, false},
    {"chocolate", 0xD2691E, false},
    {"coral", 0xFF7F50, false},
    {"cornflowerblue", 0x6495ED, false},
    {"cornsilk", 0xFFF8DC, false},
    {"crimson", 0xDC143C, false},
    {"cyan", 0x00FFFF, false},
    {"darkblue", 0x00008B, false},
    {"darkcyan", 0x008B8B, false},
    {"darkgoldenrod", 0xB8860B, false},
    {"darkgray", 0xA9A9A9, false},
    {"darkgreen", 0x006400, false},
    {"darkgrey", 0xA9A9A9, false},
    {"darkkhaki", 0xBDB76B, false},
    {"darkmagenta", 0x8B008B, false},
    {"darkolivegreen", 0x556B2F, false},
    {"darkorange", 0xFF8C00, false},
    {"darkorchid", 0x9932CC, false},
    {"darkred", 0x8B0000, false},
    {"darksalmon", 0xE9967A, false},
    {"darkseagreen", 0x8FBC8F, false},
    {"darkslateblue", 0x483D8B, false},
    {"darkslategray", 0x2F4F4F, false},
    {"darkslategrey", 0x2F4F4F, false},
    {"darkturquoise", 0x00CED1, false},
    {"darkviolet", 0x9400D3, false},
    {"deeppink", 0xFF1493, false},
    {"deepskyblue", 0x00BFFF, false},
    {"dimgray", 0x696969, false},
    {"dimgrey", 0x696969, false},
    {"dodgerblue", 0x1E90FF, false},
    {"firebrick", 0xB22222, false},
    {"floralwhite", 0xFFFAF0, false},
    {"forestgreen", 0x228B22, false},
    {"fuchsia", 0xFF00FF, false},
    {"gainsboro", 0xDCDCDC, false},
    {"ghostwhite", 0xF8F8FF, false},
    {"gold", 0xFFD700, false},
    {"goldenrod", 0xDAA520, false},
    {"gray", 0x808080, false},
    {"graytext", sys(17), true},
    {"green", 0x008000, false},
    {"greenyellow", 0xADFF2F, false},
    {"grey", 0x808080, false},
    {"highlight", sys(13), true},
    {"hightlighttext", sys(14), true},
    {"honeydew", 0xF0FFF0, false},
    {"hotpink", 0xFF69B4, false},
    {"inactiveborder", sys(11), true},
    {"inactivecaption", sys(3), true},
    {"inactivecaptiontext", sys(19), true},
    {"indianred", 0xCD5C5C, false},
    {"indigo", 0x4B0082, false},
    {"infobackground", sys(24), true},
    {"infotext", sys(23), true},
    {"ivory", 0xFFFFF0, false},
    {"khaki", 0xF0E68C, false},
    {"lavender", 0xE6E6FA, false},
    {"lavenderblush", 0xFFF0F5, false},
    {"lawngreen", 0x7CFC00, false},
    {"lemonchiffon", 0xFFFACD, false},
    {"lightblue", 0xADD8E6, false},
    {"lightcoral", 0xF08080, false},
    {"lightcyan", 0xE0FFFF, false},
    {"lightgoldenrodyellow", 0xFAFAD2, false},
    {"lightgray", 0xD3D3D3, false},
    {"lightgreen", 0x90EE90, false},
    {"lightgrey", 0xD3D3D3, false},
    {"lightpink", 0xFFB6C1, false},
    {"lightsalmon", 0xFFA07A, false},
    {"lightseagreen", 0x20B2AA, false},
    {"lightskyblue", 0x87CEFA, false},
    {"lightslategray", 0x778899, false},
    {"lightslategrey", 0x778899, false},
    {"lightsteelblue", 0xB0C4DE, false},
    {"lightyellow", 0xFFFFE0, false},
    {"lime", 0x00FF00, false},
    {"limegreen", 0x32CD32, false},
    {"linen", 0xFAF0E6, false},
    {"magenta", 0xFF00FF, false},
    {"maroon", 0x800000, false},
    {"mediumaquamarine", 0x66CDAA, false},
    {"mediumblue", 0x0000CD, false},
    {"mediumorchid", 0xBA55D3, false},
    {"mediumpurple", 0x9370DB, false},
    {"mediumseagreen", 0x3CB371, false},
    {"mediumslateblue", 0x7B68EE, false},
    {"mediumspringgreen", 0x00FA9A, false},
    {"mediumturquoise", 0x48D1CC, false},
    {"mediumvioletred", 0xC71585, false},
    {"menu", sys(4), true},
    {"menutext", sys(7), true},
    {"midnightblue", 0x191970, false},
    {"mintcream", 0xF5FFFA, false},
    {"mistyrose", 0xFFE4E1, false},
    {"moccasin", 0xFFE4B5, false},
    {"navajowhite", 0xFFDEAD, false},
    {"navy", 0x000080, false},
    {"oldlace", 0xFDF5E6, false},
    {"olive", 0x808000, false},
    {"olivedrab", 0x6B8E23, false},
    {"orange", 0xFFA500, false},
    {"orangered", 0xFF4500, false},
    {"orchid", 0xDA70D6, false},
    {"palegoldenrod", 0xEEE8AA, false},
    {"palegreen", 0x98FB98, false},
    {"paleturquoise", 0xAFEEEE, false},
    {"palevioletred", 0xDB7093, false},
    {"papayawhip", 0xFFEFD5, false},
    {"peachpuff", 0xFFDAB9, false},
    {"peru", 0xCD853F, false},
    {"pink", 0xFFC0CB, false},
    {"plum", 0xDDA0DD, false},
    {"powderblue", 0xB0E0E6, false},
    {"purple", 0x800080, false},
    {"red", 0xFF0000, false},
    {"rosybrown", 0xBC8F8F, false},
    {"royalblue", 0x4169E1, false},
    {"saddlebrown", 0x8B4513, false},
    {"salmon", 0xFA8072, false},
    {"sandybrown", 0xF4A460, false},
    {"scrollbar", sys(0), true},
    {"seagreen", 0x2E8B57, false},
    {"seashell", 0xFFF5EE, false},
    {"sienna", 0xA0522D, false},
    {"silver", 0xC0C0C0, false},
    {"skyblue", 0x87CEEB, false},
    {"slateblue", 0x6A5ACD, false},
    {"slategray", 0x708090, false},
    {"slategrey", 0x708090, false},
    {"snow", 0xFFFAFA, false},
    {"springgreen", 0x00FF7F, false},
    {"steelblue", 0x4682B4, false},
    {"tan", 0xD2B48C, false},
    {"teal", 0x008080, false},
    {"thistle", 0xD8BFD8, false},
    {"threeddarkshadow", sys(21), true},
    {"threedface", sys(15), true},
    {"threedhighlight", sys(22), true},
    {"threedlightshadow", sys(20), true},
    {"threedshadow", sys(16), true},
    {"tomato", 0xFF6347, false},
    {"transparent", 0, false},  // special-cased below: no colour
    {"turquoise", 0x40E0D0, false},
    {"violet", 0xEE82EE, false},
    {"wheat", 0xF5DEB3, false},
    {"white", 0xFFFFFF, false},
    {"whitesmoke", 0xF5F5F5, false},
    {"window", sys(5), true},
    {"windowframe", sys(6), true},
    {"windowtext", sys(8), true},
    {"yellow", 0xFFFF00, false},
    {"yellowgreen", 0x9ACD32, false},
};
// Catches an entry added or removed without the count changing; the sort order that
// lookupColorName relies on is not checked here.
static_assert(std::size(kColorNames) == 176);

// RRGGBB as written to the red-low layout.
TColor fromRgbHex(uint32_t v) {
  // Swaps red and blue into the red-low layout: 0x102030 gives r 0x10, g 0x20, b 0x30 and the
  // result 0x302010.
  const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// Binary search by byte order, so Name must already be lower case, as ParseColor makes it; an
// exact match is required, so "re" does not find "red".
std::optional<TColor> lookupColorName(std::string_view name) {
  const auto* end = std::end(kColorNames);
  const auto* it = std::lower_bound(std::begin(kColorNames), end, name,
                                    [](const NamedColor& c, std::string_view n) { return c.Name < n; });
  if (it == end || it->Name != name) return std::nullopt;
  // Returned as no colour: the table's 0 would otherwise be read as black.
  if (it->Name == "transparent") return kColorNone;
  if (it->System) return static_cast<TColor>(it->Value);
  return fromRgbHex(it->Value);
}

// The longest leading decimal number of `text` (sign, digits, one point), stopping before the first "e" so
// that "2em" is 2 and "em". Returns the number of characters used (0 when none).
size_t leadingDecimal(std::string_view text, double& value) {
  // Trace "-.5px": the sign is skipped, the point comes before any digit so end stays 0, the 5
  // sets end to 3, and "-.5" gives -0.5 with 3 characters used.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  size_t end = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      end = i + 1;
    } else if (c == '.' && !point) {
      point = true;
      // A point after digits is kept, so "12.px" reads "12." as 12; a second point ends the
      // number.
      if (digits > 0) end = i + 1;
    } else {
      break;
    }
  }
  // Text with a sign or point but no digit ("-", ".") counts as no number and leaves value
  // untouched.
  if (digits == 0) return 0;
  // strtod needs a terminated string, which a string_view slice is not, hence the copy.
  value = std::strtod(std::string(text.substr(0, end)).c_str(), nullptr);
  return end;
}

struct SplitLength {
  double Value = 0;
  bool HasNumber = false;
  std::string Unit;  // trimmed, lower case
};

// "  2.5EM " gives Value 2.5 and Unit "em"; text without a number keeps Value 0 and the whole
// lowered text as Unit, which is how pointsOf sees keywords such as "larger".
SplitLength splitNumberUnit(std::string_view text) {
  SplitLength r;
  text = trimAscii(text);
  const size_t used = leadingDecimal(text, r.Value);
  r.HasNumber = used > 0;
  r.Unit = lowerAscii(trimAscii(text.substr(used)));
  return r;
}

// NaN and infinities give 0, values past the int range saturate, and halves go to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
int roundEven(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);  // default rounding mode: ties to even
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

// One argument of a colour function: a number with its unit ("%", "deg", ...; empty for none).
struct TColorArg {
  double Value = 0;
  bool Valid = false;
  std::string Unit;
};

TColorArg colorArg(std::string_view part) {
  part = trimAscii(part);
  TColorArg a;
  const size_t used = leadingDecimal(part, a.Value);
  // Valid needs a leading number that is finite, so "none" or an empty part is not valid.
  a.Valid = used > 0 && std::isfinite(a.Value);
  a.Unit = lowerAscii(trimAscii(part.substr(used)));
  return a;
}

// A red, green or blue argument: 0 to 255 or a percentage; anything else is 0.
int rgbChannel(const TColorArg& a) {
  if (!a.Valid) return 0;
  double v;
  // 50% gives 50 * 255 / 100 = 127.5, which roundEven takes to 128.
  if (a.Unit == "%") v = a.Value * 255 / 100;  // 255 / 100 rather than 2.55, which would round 50% down
  else if (a.Unit.empty()) v = a.Value;
  else return 0;
  // The inner clamp keeps huge values away from the int limits before rounding; 300 becomes 256,
  // then 255, and -20 becomes 0.
  return std::clamp(roundEven(std::clamp(v, -1.0, 256.0)), 0, 255);
}

// An alpha argument (0 to 1 or a percentage) as 0 to 255; a missing or unreadable one is opaque.
int alphaByte(const TColorArg& a) {
  // Any unit other than "%" counts as unreadable; "0.5" and "50%" both give lround(127.5) = 128,
  // as lround takes halves away from zero.
  if (!a.Valid || (!a.Unit.empty() && a.Unit != "%")) return 255;
  const double v = std::clamp(a.Unit == "%" ? a.Value / 100 : a.Value, 0.0, 1.0);
  return static_cast<int>(std::lround(v * 255));
}

// A hue in turns (0 to 1) from degrees, or a number with the units deg, grad, rad or turn.
double hueTurns(const TColorArg& a) {
  if (!a.Valid) return 0;
  double turns = a.Value / 360;
  if (a.Unit == "grad") turns = a.Value / 400;
  else if (a.Unit == "rad") turns = a.Value / (2 * 3.14159265358979323846);
  else if (a.Unit == "turn") turns = a.Value;
  // Wraps into [0, 1): -90deg is -0.25 turns, minus floor(-0.25) = -1 gives 0.75.
  turns -= std::floor(turns);
  return turns;
}

// One channel of HSL to RGB from hue h in turns; callers pass h plus or minus a third, so h may
// leave [0, 1] by up to one turn and is wrapped back once.
double hueChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

// hsl(): saturation and lightness are percentages (a bare number counts as one).
TColor hslColor(const TColorArg& hue, const TColorArg& saturation, const TColorArg& lightness) {
  const double h = hueTurns(hue);
  const double sat = std::clamp(saturation.Valid ? saturation.Value / 100 : 0.0, 0.0, 1.0);
  const double l = std::clamp(lightness.Valid ? lightness.Value / 100 : 0.0, 0.0, 1.0);
  // Trace hsl(120, 100%, 50%): h = 1/3, sat 1, l 0.5, so m2 = 1 and m1 = 0; red reads h = 2/3 and
  // gets m1 = 0, green reads 1/3 and gets m2 = 1 (255), blue reads 0 and gets 0, giving 0x00FF00
  // in the red-low layout.
  const double m2 = l <= 0.5 ? l * (sat + 1) : l + sat - l * sat;
  const double m1 = l * 2 - m2;
  const auto channel = [](double v) { return std::clamp(roundEven(v * 255), 0, 255); };
  return channel(hueChannel(m1, m2, h + 1.0 / 3)) | channel(hueChannel(m1, m2, h)) << 8 |
         channel(hueChannel(m1, m2, h - 1.0 / 3)) << 16;
}

// The arguments of rgb(), rgba(), hsl() or hsla(): separated by commas, or by spaces with the alpha after
// "/". At most four are read; missing ones are empty.
std::array<std::string_view, 4> colorArguments(std::string_view inner) {
  // Comma form: "255, 0, 0, 0.5" fills all four parts; a fifth argument is dropped, and parts keep
  // their spaces for colorArg to trim.
  std::array<std::string_view, 4> parts{};
  size_t count = 0;
  if (inner.find(',') != std::string_view::npos) {
    while (count < parts.size()) {
      const size_t comma = inner.find(',');
      parts[count++] = inner.substr(0, comma);
      if (comma == std::string_view::npos) break;
      inner.remove_prefix(comma + 1);
    }
    return parts;
  }
  // Space form: "255 0 0 / 50%" puts " 50%" in the alpha slot, then the first three
  // whitespace-separated tokens fill the rest; a fourth token before the slash is not read.
  const size_t slash = inner.find('/');
  if (slash != std::string_view::npos) {
    parts[3] = inner.substr(slash + 1);
    inner = inner.substr(0, slash);
  }
  size_t i = 0;
  while (count < 3) {
    while (i < inner.size() && static_cast<unsigned char>(inner[i]) <= ' ') ++i;
    if (i >= inner.size()) break;
    const size_t from = i;
    while (i < inner.size() && static_cast<unsigned char>(inner[i]) > ' ') ++i;
    parts[count++] = inner.substr(from, i - from);
  }
  return parts;
}

// Only the text between the first "(" and the next ")" is read, and anything after ")" is ignored;
// a name ending in hsl or hsla is read as HSL, any other name as RGB.
bool functionalColor(const std::string& s, TColor& color) {
  const size_t open = s.find('(');
  const size_t close = open == std::string::npos ? open : s.find(')', open + 1);
  if (close == std::string::npos) return false;
  const std::string_view name = trimAscii(std::string_view(s).substr(0, open));
  const std::array<std::string_view, 4> parts = colorArguments(std::string_view(s).substr(open + 1, close - open - 1));
  std::array<TColorArg, 4> args;
  for (size_t i = 0; i < args.size(); ++i) args[i] = colorArg(parts[i]);
  const bool hsl = name.ends_with("hsl") || name.ends_with("hsla");
  const TColor rgb = hsl ? hslColor(args[0], args[1], args[2])
                         : rgbChannel(args[0]) | rgbChannel(args[1]) << 8 | rgbChannel(args[2]) << 16;
  const int alpha = alphaByte(args[3]);
  // A fully opaque result carries kPaletteRelative like a hex colour; a translucent one is built
  // by colorWithAlpha.
  color = alpha == 255 ? rgb | kPaletteRelative : colorWithAlpha(rgb, alpha);
  return true;
}

// Lower case only: ParseColor has lowered the text before any digit is read.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parseColorUncached(const std::string& s, bool needPound, TColor& color) {
  if (s.empty()) return false;
  // Names are tried only for text without "#" or "(", so "red" is a name but "#red" is read as hex
  // and fails.
  if (s[0] != '#' && s.find('(') == std::string::npos) {
    if (auto named = lookupColorName(s)) {
      color = *named;
      return true;
    }
  }
  // Any text containing "rgb" or "hsl" goes to the function reader, which returns false when the
  // parentheses are missing.
  if (s.find("rgb") != std::string::npos || s.find("hsl") != std::string::npos) return functionalColor(s, color);
  // The last "#" is used, so whatever stands before it is ignored.
  const size_t hash = s.rfind('#');
  if (hash == std::string::npos && needPound) return false;
  std::string_view hex =
      trimAscii(hash == std::string::npos ? std::string_view(s) : std::string_view(s).substr(hash + 1));
  std::string digits;
  // "#rgba" and "#rrggbbaa" carry an alpha; without "#" the digits are read as they always were.
  const bool withAlpha = hash != std::string::npos && (hex.size() == 4 || hex.size() == 8);
  // One to three digits are doubled with or without "#": "#abc" gives "aabbcc", "f" gives "ff";
  // "#abcd" gives "aabbccdd" with alpha, while "abcd" without "#" is read as four digits.
  if (!hex.empty() && (hex.size() <= 3 || (withAlpha && hex.size() == 4))) {
    for (char c : hex) digits.append(2, c);
  } else {
    digits = hex;
  }
  // At most eight digits, so v below fits in 32 bits.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  // "#ff000080" gives v 0xff000080: alpha 0x80 = 128 and the colour 0xff0000, which becomes
  // 0x0000ff.
  if (withAlpha) {
    const int alpha = static_cast<int>(v & 0xFF);
    const TColor rgb = fromRgbHex(v >> 8);
    color = alpha == 255 ? rgb | kPaletteRelative : colorWithAlpha(rgb, alpha);
    return true;
  }
  color = fromRgbHex(v) | kPaletteRelative;
  return true;
}

}  // namespace

// Any high byte of rgb is dropped first; alpha at or below 0 gives no colour and at or above 255
// the plain colour with no flag, leaving the flag to the callers.
TColor colorWithAlpha(TColor rgb, int alpha) {
  rgb &= 0xFFFFFF;
  if (alpha <= 0) return kColorNone;
  if (alpha >= 255) return rgb;
  // Moves the alpha one step when it would repeat kPaletteRelative's high byte, or rebuild
  // kColorNone exactly, so a translucent colour is never read as one of those.
  if (alpha == (kPaletteRelative >> 24)) ++alpha;
  if (alpha == (kColorNone >> 24) && rgb == (kColorNone & 0xFFFFFF)) ++alpha;
  return rgb | static_cast<TColor>(static_cast<uint32_t>(alpha) << 24);
}

// Mixes each channel as (t * alpha + b * (255 - alpha) + 127) / 255, rounding to nearest: top 255
// over 0 at alpha 128 gives 32767 / 255 = 128; the result has no high byte, and below's own high
// byte is not read.
TColor blendColors(TColor top, TColor below) {
  const int alpha = colorAlpha(top);
  if (alpha == 0) return below;
  if (alpha == 255) return top;
  TColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int t = (top >> shift) & 0xFF, b = (below >> shift) & 0xFF;
    result |= ((t * alpha + b * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

// Only A to Z change, so bytes of UTF-8 text pass through unchanged.
std::string lowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Every byte up to a space, control characters included, is trimmed; the result views the caller's
// text and must not outlive it.
std::string_view trimAscii(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

namespace {

// A length of Value in Unit as pixels; nothing for a unit that is not a length.
std::optional<double> lengthPixels(double v, std::string_view u, double base, double emSize, double exSize,
                                   double ppi) {
  // Physical units go through ppi: at 96, 1in is 96 pixels and 12pt is 16; "%" uses base, and an
  // unknown unit gives nothing so the caller falls back to its default.
  if (u == "in") return v * ppi;
  if (u == "cm") return v * ppi / 2.54;
  if (u == "mm") return v * ppi / 25.4;
  if (u == "q") return v * ppi / 101.6;
  if (u == "pt") return v * ppi / 72;
  if (u == "px") return v;
  if (u == "pc") return v * ppi / 6;
  if (u == "em") return v * emSize;
  if (u == "ex") return v * exSize;
  if (u == "ch") return v * emSize / 2;  // the width of "0": half an em, as browsers take it without the font
  if (u == "rem") return v * ppi / 6;    // the root's em: the 12-point default font (the cascade knows better)
  if (u == "%") return v * base / 100;
  return std::nullopt;
}

}  // namespace

// A bare number is a factor of Base when Relative is set ("0.5" with Base 300 is 150), else
// pixels; "1.5em" with EmSize 16 is 24; empty text has no unit and gives 0, not Default;
// unreadable units give Default.
int ToPixels(std::string_view Text, bool Relative, double Base, int Default, double EmSize, double ExSize,
             int PixelsPerInch) {
  // A display size of zero or below falls back to the default ppi.
  const double ppi = PixelsPerInch > 0 ? PixelsPerInch : kDefaultPixelsPerInch;
  double r;
  if (Text.find('(') != std::string_view::npos && isMathFunction(Text)) {
    const std::optional<TMathResult> m = evaluateMath(
        Text, [&](double v, std::string_view unit) { return lengthPixels(v, unit, Base, EmSize, ExSize, ppi); });
    if (!m) return Default;
    // A unitless math result is likewise a factor of Base only when Relative is set.
    r = m->Number && Relative ? m->Value * Base : m->Value;
  } else {
    const SplitLength l = splitNumberUnit(Text);
    if (l.Unit.empty()) {
      r = Relative ? l.Value * Base : l.Value;
    } else if (const std::optional<double> px = lengthPixels(l.Value, l.Unit, Base, EmSize, ExSize, ppi)) {
      r = *px;
    } else {
      return Default;
    }
  }
  // Clamped before rounding, so a huge length becomes ±kMaxLengthPixels rather than an overflowed
  // int.
  return roundEven(std::clamp(r, -double{kMaxLengthPixels}, double{kMaxLengthPixels}));
}

namespace {

// Base is the parent's size in points; a math result that is a bare number is refused and gives
// defaultSize, and a negative one counts as 0.
double pointsOf(std::string_view text, double base, double defaultSize, int pixelsPerInch) {
  const double ppi = pixelsPerInch > 0 ? pixelsPerInch : kDefaultPixelsPerInch;
  if (text.find('(') != std::string_view::npos && isMathFunction(text)) {
    // Pixels with the parent's size as the em and as the percentage's base, then points.
    const double em = base * ppi / 72;
    const std::optional<TMathResult> m =
        evaluateMath(text, [&](double v, std::string_view unit) { return lengthPixels(v, unit, em, em, em / 2, ppi); });
    return m && !m->Number ? std::max(0.0, m->Value) * 72 / ppi : defaultSize;
  }
  const SplitLength l = splitNumberUnit(text);
  const double v = l.Value, D = defaultSize;
  const std::string& u = l.Unit;
  // A bare number is pixels: 16 at 96 ppi is 12 points.
  if (u.empty()) return v * 72 / ppi;
  if (u == "in") return v * 72;
  if (u == "cm") return v * 72 / 2.54;
  if (u == "mm") return v * 72 / 25.4;
  if (u == "pt") return v;
  if (u == "px") return v * 72 / ppi;
  if (u == "pc") return v * 12;
  if (u == "em") return v * base;
  if (u == "rem") return v * D;  // the root's em: the document's default size
  if (u == "ex" || u == "ch") return v * base / 2;
  if (u == "%") return v * base / 100;
  // Keywords arrive as the whole unit with no number; the relative ones scale the parent's size,
  // the absolute ones the document's default, where "small" is the default itself.
  if (u == "smaller") return base * 0.75;
  if (u == "larger") return base * 1.25;
  if (u == "xx-small") return D / 1.5;
  if (u == "x-small") return D / 1.2;
  if (u == "small") return D;
  if (u == "medium") return D * 1.2;
  if (u == "large") return D * 1.5;
  if (u == "x-large") return D * 2;
  if (u == "xx-large") return D * 3;
  // Any other unit or word gives the default size.
  return D;
}

}  // namespace

// Only a NaN result falls back to DefaultSize; the cap applies from above only.
double ToPoints(std::string_view Text, double Base, double DefaultSize, int PixelsPerInch) {
  const double points = pointsOf(Text, Base, DefaultSize, PixelsPerInch);
  if (std::isnan(points)) return DefaultSize;
  return std::min(points, kMaxFontPoints);
}

// Failed texts are not cached, so a repeated unreadable colour is parsed again each time; the
// cache is per thread, so threads share nothing here.
bool ParseColor(std::string_view Text, bool NeedPound, TColor& Color) {
  // One-entry cache: pages repeat the same colour text many times in a row. NeedPound is part of the key, as
  // "abc" is a colour only when "#" is not required.
  thread_local std::string lastText;
  thread_local bool lastNeedPound = false;
  thread_local TColor lastColor = 0;
  thread_local bool lastValid = false;
  // Lowering here makes names, hex digits and function names case-insensitive for every reader
  // below.
  const std::string s = lowerAscii(trimAscii(Text));
  if (s.empty()) return false;
  if (lastValid && lastNeedPound == NeedPound && s == lastText) {
    Color = lastColor;
    return true;
  }
  TColor c = 0;
  if (!parseColorUncached(s, NeedPound, c)) return false;
  lastText = s;
  lastNeedPound = NeedPound;
  lastColor = c;
  lastValid = true;
  Color = c;
  return true;
}

// Codes 1 to 7 for the known words, 0 for any other; unlike the readers below, the text is not
// trimmed.
int AlignmentCode(std::string_view Text) {
  const std::string s = lowerAscii(Text);
  if (s == "top") return 1;
  if (s == "middle" || s == "absmiddle" || s == "center") return 2;
  if (s == "baseline") return 3;
  if (s == "bottom") return 4;
  if (s == "left") return 5;
  if (s == "right") return 6;
  if (s == "justify") return 7;
  return 0;
}

// The code is the word's index in kNames, so an unknown style gives 0, the same as "none".
int borderStyleCodeOf(std::string_view text) {
  static constexpr std::string_view kNames[] = {"none",  "solid",  "inset",  "outset", "groove",
                                                "ridge", "dashed", "dotted", "double"};
  const std::string s = lowerAscii(trimAscii(text));
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (s == kNames[i]) return i;
  return 0;
}

// The code is the index in this alphabetical list; an unknown style gives lsBlank.
TListStyleCode listStyleCodeOf(std::string_view text) {
  static constexpr std::string_view kNames[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                                                "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  const std::string s = lowerAscii(trimAscii(text));
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (s == kNames[i]) return static_cast<TListStyleCode>(i);
  return lsBlank;
}

// Only the generic families listed map to a concrete font; any other name comes back as the
// caller's own text.
std::string_view mapGenericFamily(std::string_view name) {
  // Compared without a lowered copy: every element's font passes through here.
  const auto is = [&](std::string_view generic) { return core::equalsIgnoreAsciiCase(name, generic); };
  if (is("serif")) return "Times New Roman";
  if (is("monospace")) return "Courier New";
  if (is("sans-serif")) return "Arial";
  if (is("cursive")) return "Lucida Handwriting";
  return name;
}

// "text-top" counts as "top"; an unknown word gives nothing rather than a default.
std::optional<TVerticalAlign> verticalAlignOf(std::string_view text) {
  const std::string s = lowerAscii(trimAscii(text));
  if (s == "top" || s == "text-top") return TVerticalAlign::Top;
  if (s == "middle") return TVerticalAlign::Middle;
  if (s == "baseline") return TVerticalAlign::Baseline;
  if (s == "bottom") return TVerticalAlign::Bottom;
  if (s == "sub") return TVerticalAlign::Subscript;
  if (s == "super") return TVerticalAlign::Superscript;
  return std::nullopt;
}

TSide floatSideOf(std::string_view text) {
  const std::string s = lowerAscii(trimAscii(text));
  if (s == "left") return TSide::Left;
  if (s == "right") return TSide::Right;
  return TSide::None;
}

// Adds "both" to the sides float knows; any other word gives TSide::None.
TSide clearSideOf(std::string_view text) {
  const std::string s = lowerAscii(trimAscii(text));
  if (s == "both") return TSide::Both;
  return floatSideOf(s);
}

// Any other value, "static" or unknown, is static.
TPositionKind positionKindOf(std::string_view text) {
  const std::string s = lowerAscii(trimAscii(text));
  // A fixed box leaves the flow as an absolute one does (placed on the page, scrolling with it): in the flow
  // it pushed the text down by a whole navigation bar or side menu.
  if (s == "absolute" || s == "fixed") return TPositionKind::Absolute;
  if (s == "relative") return TPositionKind::Relative;
  return TPositionKind::Static;
}

// Size is clamped to 1 to 7 and the table scaled by the default over 12: size 3 with default 12 is
// 12 points, inside pre 10, and size 7 with default 10 is 30.
double htmlFontSizePoints(int size, bool insidePre, double defaultFontSize) {
  static constexpr double kNormal[7] = {8, 10, 12, 14, 18, 24, 36};
  static constexpr double kPre[7] = {7, 8, 10, 12, 15, 20, 30};
  const int i = std::clamp(size, 1, 7) - 1;
  return (insidePre ? kPre[i] : kNormal[i]) * defaultFontSize / 12.0;
}

}  // namespace lumora::html

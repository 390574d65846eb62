#pragma once
// Fonts as the style code sees them: the font a property set describes and the four fonts of a link.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/parse/html_codepage.h"  // kDefaultCharSet
#include "html/html_host.h"
#include "html/style/html_style_convert.h"

namespace lumora::html {

// The face of the first entry of a comma-separated list that Fonts has (ITextMetrics::familyFace: generic
// names mapped, quotes removed); Fallback when none is there. Without a platform the first entry is taken as
// it is.
std::string resolveFontFamily(std::string_view list, const ITextMetrics* fonts, const std::string& fallback);

// Style bits changed by one font property value (font-style, font-weight or text-decoration).
int applyFontStyleWord(int style, int propIndex, std::string_view value);

// One of a link's fonts.
struct ThtFontInfo {
  std::string iName;
  double iSize = 12;  // points
  int iStyle = 0;
  TColor iColor = 0;
  TColor ibgColor = kColorNone;
  uint8_t iCharSet = kDefaultCharSet;
  std::variant<std::monostate, int, double, std::string> iCharExtra;  // letter spacing as given
};
// Normal, visited, hover, visited and hover.
using TFontInfoArray = std::array<ThtFontInfo, 4>;
enum TLinkFontIndex { LinkNormal = 0, LinkVisited = 1, LinkHover = 2, LinkVisitedHover = 3 };

// A font with the metrics layout needs.
struct TMyFont {
  std::string Name;
  int Height = 0;  // pixels
  int Style = 0;
  TColor Color = 0;
  uint8_t CharSet = kDefaultCharSet;
  TColor bgColor = kColorNone;
  int tmHeight = 0, tmDescent = 0, tmExternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0;
  uint8_t tmCharset = 0;
  int CharExtra = 0;  // letter spacing in pixels
};

// The request that realises Font.
TFontRequest fontRequestOf(const TMyFont& font);

// The advances of Text in Font as the engine measures and draws it: the host's advances plus the font's
// letter spacing for every character (a surrogate pair is one character). Widths, when given, gets one
// entry per UTF-16 unit. Returns the total.
int textExtent(ITextMetrics& metrics, const TMyFont& font, std::u16string_view text, std::vector<int>* widths);
// The same in a font already realised as Handle with letter spacing CharExtra; Widths holds Text.size()
// entries.
int textExtent(ITextMetrics& metrics, TFontHandle handle, int charExtra, std::u16string_view text, int* widths);

}  // namespace lumora::html

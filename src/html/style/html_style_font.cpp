/*
 * Font helpers for the style code: choosing a face from a family list, folding font-style,
 * font-weight and text-decoration words into style bits, and measuring text. The vector form of
 * textExtent realises the font through the host and hands its buffer to the pointer form. The
 * pointer form sums the host's advances plus letter spacing.
 */
#include "html/style/html_style_font.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "html/style/html_style_props.h"

namespace lumora::html {

// Entries are tried left to right. With a host, the first face it resolves wins. Without one, the
// first non-empty name wins, after generic mapping and the removal of one pair of matching quotes:
// "'Foo', serif" gives "Foo".
std::string resolveFontFamily(std::string_view list, const ITextMetrics* fonts, const std::string& fallback) {
  std::string_view rest = list;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view entry = trimAscii(rest.substr(0, comma));
    if (fonts) {
      if (std::optional<std::string> face = fonts->familyFace(entry)) return *face;
    } else {
      std::string_view name = mapGenericFamily(entry);
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = trimAscii(name.substr(1, name.size() - 2));
      if (!name.empty()) return std::string(name);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return fallback;
}

int applyFontStyleWord(int style, int propIndex, std::string_view value) {
  const std::string v = lowerAscii(trimAscii(value));
  switch (propIndex) {
    case FontStyle:
      if (v == "italic" || v == "oblique") return style | kFontItalic;
      if (v == "normal") return style & ~kFontItalic;
      return style;
    case FontWeight:
      // "bold" and "bolder" both contain "bold"; a numeric weight such as "700" reaches 600.
      // "bold" reads as 0 to strtol, so it needs the text test.
      if (v.find("bold") != std::string::npos || std::strtol(v.c_str(), nullptr, 10) >= 600) return style | kFontBold;
      if (v.find("normal") != std::string::npos) return style & ~kFontBold;
      return style;
    case TextDecoration:
      if (v.find("underline") != std::string::npos) style |= kFontUnderline;
      if (v.find("line-through") != std::string::npos) style |= kFontStrikeOut;
      // "underline line-through" sets both bits; only the exact word "none" clears them.
      if (v == "none") style &= ~(kFontUnderline | kFontStrikeOut);
      return style;
    default: return style;
  }
}

TFontRequest fontRequestOf(const TMyFont& font) { return {font.Name, font.Height, font.Style, font.CharSet}; }

int textExtent(ITextMetrics& metrics, const TMyFont& font, std::u16string_view text, std::vector<int>* widths) {
  std::vector<int> local;
  // Without caller storage, a local buffer holds the per-unit widths.
  std::vector<int>& w = widths ? *widths : local;
  w.resize(text.size());
  return textExtent(metrics, metrics.realizeFont(fontRequestOf(font)), font.CharExtra, text, w.data());
}

int textExtent(ITextMetrics& metrics, TFontHandle handle, int charExtra, std::u16string_view text, int* widths) {
  // Empty text returns before the host is called, so widths may point at nothing.
  if (text.empty()) return 0;
  // Zeroed first so that any entry the host leaves unwritten adds nothing to the total.
  std::fill(widths, widths + text.size(), 0);
  metrics.textAdvances(handle, text, widths);
  int total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The second half of a surrogate pair takes no space of its own, letter spacing included.
    const bool secondHalf =
        i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    if (!secondHalf) widths[i] += charExtra;
    total += widths[i];
  }
  return total;
}

}  // namespace lumora::html

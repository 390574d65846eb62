#pragma once
// The descriptors of an @font-face rule: font-family, src (url() with format(), local()), font-weight and
// font-style; the others (unicode-range, font-display, ...) are passed over.

#include <optional>
#include <string>
#include <string_view>

#include "html/font/html_page_fonts.h"

namespace lumora::html {

// Block: the text between the rule's braces as written. Base: the directory of the sheet, against which
// url()s are resolved; empty for a STYLE element, whose url()s stay relative to the page. Nothing when the
// rule names no family or no source.
std::optional<TFontFace> parseFontFace(std::string_view block, const std::string& base);

}  // namespace lumora::html

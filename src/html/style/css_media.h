#pragma once
// The conditions of conditional rules: media queries, as STYLE elements, @media and @import rules and LINK
// elements write them, and the feature queries of @supports.
#include <string_view>

#include "html/style/html_style_list.h"

namespace lumora::html {

// Whether a media list (a MEDIA attribute, an @media or @import list) holds for a screen viewportWidth by
// viewportHeight pixels (0: not known, so tests of it fail): it is empty, or one of its queries names
// "screen" or "all" or no type, and every feature test of that query holds ("not" turns a query round; a
// query not understood holds neither way). Features: width, height and aspect-ratio with min- and max-
// (lengths in px, em and rem of 16 px, pt, in, cm, mm, or calc() of them), orientation, color, hover,
// pointer, prefers-color-scheme; unknown features fail. For paper the type is "print" instead of "screen",
// and paper has no hover or pointer and stands upright.
bool mediaApplies(std::string_view mediaList, int viewportWidth = 0, TMedium medium = TMedium::Screen,
                  int viewportHeight = 0);

// Whether the condition of an @supports rule holds: "(property: value)" when the reader knows the property
// and does that value of it (`display: grid` and values with `var()` or `calc()` it does not), "selector(...)"
// when it matches such selectors, and "not", "and", "or" and brackets around them. Anything else is false,
// so a sheet's fallback rules apply.
bool supportsConditionHolds(std::string_view condition);

}  // namespace lumora::html

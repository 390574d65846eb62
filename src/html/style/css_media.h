#pragma once
// Media queries, as STYLE elements, @media and @import rules and LINK elements write them.
#include <string_view>

#include "html/style/html_style_list.h"

namespace lumora::html {

// Whether a media list (a MEDIA attribute, an @media or @import list) holds for a screen viewportWidth pixels
// wide (0: not known, so width tests fail): it is empty, or one of its queries names "screen" or "all" or no
// type, and every feature test of that query holds ("not" turns a query round). Unknown features fail.
// For paper the type is "print" instead of "screen", and paper has no hover or pointer and stands upright.
bool mediaApplies(std::string_view mediaList, int viewportWidth = 0, TMedium medium = TMedium::Screen);

}  // namespace lumora::html

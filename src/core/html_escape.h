#pragma once
// Text put into markup the program writes itself (its own pages, hint balloons): the four characters that
// would start a tag, an entity or end a quoted attribute are written as entities.

#include <string>
#include <string_view>

namespace lumora::core {

std::string escapeHtml(std::string_view text);

}  // namespace lumora::core

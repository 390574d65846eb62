/*
 * Walks the text once, writing each of the four characters as its entity and copying every other
 * byte unchanged.
 */
#include "core/html_escape.h"

namespace lumora::core {

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace lumora::core

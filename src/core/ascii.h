#pragma once
// ASCII-only character helpers for the markup the program reads (tag names, schemes, keywords): a byte
// above 127 is never a letter or a blank here, whatever the locale says.

#include <string_view>

namespace lumora::core {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether Text starts with Prefix, letters compared without regard to case.
inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
  return true;
}

// Space, tab, line feed, carriage return and form feed: the blanks of HTML, CSS and URLs.
inline bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Text without the blanks at its ends.
inline std::string_view trimAsciiBlanks(std::string_view s) {
  while (!s.empty() && isAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace lumora::core

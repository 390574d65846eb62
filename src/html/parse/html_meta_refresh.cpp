/*
 * Reads the CONTENT of a refresh META: after the HTTP-EQUIV check, the leading digits give the
 * delay in seconds. Spaces and one ";" or "," may follow, then an optional "url=" prefix and a
 * target that may be quoted. The target is trimmed.
 */
#include "html/parse/html_meta_refresh.h"

#include "core/paths.h"

namespace lumora::html {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipSpaces(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimSpaces(std::string_view s) {
  s = skipSpaces(s);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<TMetaRefresh> parseMetaRefresh(std::string_view httpEquiv, std::string_view content) {
  if (!core::equalsIgnoreAsciiCase(trimSpaces(httpEquiv), "refresh")) return std::nullopt;
  std::string_view s = skipSpaces(content);
  if (s.empty() || !isDigit(s.front())) return std::nullopt;  // no delay, a negative one or garbage
  TMetaRefresh refresh;
  bool tooLong = false;
  // Digits past the bound are still consumed but no longer added, so Seconds stops below 10 *
  // kMaxRefreshSeconds + 10 and cannot overflow. For example, "999999" stops at 999999 and is
  // rejected.
  for (; !s.empty() && isDigit(s.front()); s.remove_prefix(1)) {
    if (!tooLong) refresh.Seconds = refresh.Seconds * 10 + (s.front() - '0');
    tooLong = tooLong || refresh.Seconds > kMaxRefreshSeconds;
  }
  if (tooLong) return std::nullopt;
  while (!s.empty() && (isDigit(s.front()) || s.front() == '.')) s.remove_prefix(1);
  // A delay glued to other text, such as "5x", is not a delay.
  if (!s.empty() && s.front() != ';' && s.front() != ',' && !isSpace(s.front())) return std::nullopt;
  s = skipSpaces(s);
  if (!s.empty() && (s.front() == ';' || s.front() == ',')) s = skipSpaces(s.substr(1));
  // "url" counts only before "="; otherwise it begins the name itself ("urls.htm").
  if (s.size() >= 3 && core::equalsIgnoreAsciiCase(s.substr(0, 3), "url")) {
    if (const std::string_view rest = skipSpaces(s.substr(3)); !rest.empty() && rest.front() == '=')
      s = skipSpaces(rest.substr(1));
  }
  if (!s.empty() && (s.front() == '\'' || s.front() == '"')) {
    const char quote = s.front();
    s.remove_prefix(1);
    s = s.substr(0, s.find(quote));  // an unclosed quote runs to the end
  }
  refresh.Target = std::string(trimSpaces(s));
  return refresh;
}

}  // namespace lumora::html

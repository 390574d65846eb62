/*
 * Turns a data: address into its media type and bytes. The text after the scheme is cut at "#" and
 * split at the first comma into header and data. The data is always percent-decoded, then decoded
 * from base64 when the header's last parameter says so, and any failure gives nothing.
 */
#include "url/data_url.h"

#include <cstdint>

#include "core/ascii.h"

namespace lumora::url {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = core::asciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    int high = -1, low = -1;
    // Only a "%" with two hex digits after it is decoded, so "%zz" or a "%4" at the end is copied
    // as it stands; the length test comes first so s[i + 2] is never read past the end.
    if (s[i] == '%' && i + 2 < s.size() && (high = hexValue(s[i + 1])) >= 0 && (low = hexValue(s[i + 2])) >= 0) {
      out += char(high * 16 + low);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Base64 as data: addresses take it: white space anywhere, padding optional.
std::optional<std::string> base64Decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  size_t end = s.size();
  while (end > 0 && (core::isAsciiBlank(s[end - 1]) || s[end - 1] == '=')) --end;
  for (size_t i = 0; i < end; ++i) {
    const char c = s[i];
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (core::isAsciiBlank(c)) continue;
    else return std::nullopt;
    bits = bits << 6 | uint32_t(v);
    if (++count == 4) {
      out += char(bits >> 16);
      out += char(bits >> 8);
      out += char(bits);
      bits = 0;
      count = 0;
    }
  }
  // Leftover symbols: one holds only six bits and is malformed, two give one byte and three give
  // two. For example, "QQ" gives bits 16<<6|16 = 1040, and 1040>>4 = 65 is an "A".
  if (count == 1) return std::nullopt;
  if (count == 2) out += char(bits >> 4);
  if (count == 3) {
    out += char(bits >> 10);
    out += char(bits >> 2);
  }
  return out;
}

}  // namespace

bool isDataUrl(std::string_view url) { return core::startsWithNoCase(url, "data:"); }

std::optional<TDataUrl> decodeDataUrl(std::string_view url) {
  if (!core::startsWithNoCase(url, "data:")) return std::nullopt;
  url.remove_prefix(5);
  // The fragment is dropped before the comma is looked for, so a "#" inside the data ends it.
  url = url.substr(0, url.find('#'));
  const size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = url.substr(0, comma);
  TDataUrl result;
  for (char c : core::trimAsciiBlanks(header.substr(0, header.find(';')))) result.MediaType += core::asciiLower(c);
  // Only a last parameter ";base64" makes the data base64.
  const size_t lastSemicolon = header.rfind(';');
  const std::string_view last = lastSemicolon == std::string_view::npos
                                    ? std::string_view()
                                    : core::trimAsciiBlanks(header.substr(lastSemicolon + 1));
  // The size check keeps a last parameter such as "base64x", which only starts with base64, from
  // counting.
  const bool base64 = last.size() == 6 && core::startsWithNoCase(last, "base64");
  // Escapes are undone even in base64 data, so an escaped "+" or "/" still decodes.
  std::string bytes = percentDecoded(url.substr(comma + 1));
  if (!base64) {
    result.Bytes = std::move(bytes);
    return result;
  }
  std::optional<std::string> decoded = base64Decoded(bytes);
  if (!decoded) return std::nullopt;
  result.Bytes = std::move(*decoded);
  return result;
}

}  // namespace lumora::url

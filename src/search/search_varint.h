#pragma once
// Numbers written in as few bytes as they need (seven bits a byte, the high bit saying more follow): the
// index's stored records are mostly small numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::search {

inline void putVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// The number at `at`, which moves past it; false when the bytes end inside it.
inline bool getVarint(std::string_view in, size_t& at, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const auto b = static_cast<unsigned char>(in[at++]);
    value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return true;
  }
  return false;
}

}  // namespace lumora::search

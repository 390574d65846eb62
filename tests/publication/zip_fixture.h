#pragma once
// ZIP files for the publication tests, written byte by byte so an entry can lie about its size or carry a
// name no archiver would write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/zip_codec.h"
#include "archive/zip_format.h"

namespace lumora::testing {

struct TFixtureEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::optional<uint64_t> claimedSize;  // the uncompressed size written instead of the real one
  std::string compressed;               // deflate data given ready-made (then `data` is not used)
};

inline std::string makeZip(const std::vector<TFixtureEntry>& entries) {
  std::string zip, central;
  for (const TFixtureEntry& f : entries) {
    archive::TZipEntry e;
    e.rawName = f.name;
    e.localOffset = zip.size();
    e.time = 0x6000;
    e.date = 0x5821;
    std::string stored = f.data;
    if (!f.compressed.empty()) {
      stored = f.compressed;
      e.method = 8;
    } else if (f.deflate) {
      archive::ZipDeflater deflater(6);
      stored.clear();
      deflater.block(f.data.data(), f.data.size(), true, stored);
      e.method = 8;
    }
    e.crc = archive::crc32Update(0, f.data.data(), f.data.size());
    e.compressedSize = stored.size();
    e.uncompressedSize = f.claimedSize.value_or(f.data.size());
    if (!f.name.empty() && f.name.back() == '/') e.externalAttributes = archive::ZipAttr::kDirectory;
    zip += archive::localHeader(e, false) + stored;
    central += archive::centralHeader(e);
  }
  const uint64_t start = zip.size();
  return zip + central + archive::endRecords(entries.size(), start, central.size(), entries.size() > 65534);
}

// Raw deflate data that inflates to `zeros` zero bytes, 258 of them for every 13 bits: a fixed-code block of
// one literal 0 and copies of the byte before (length 258, distance 1).
inline std::string deflatedZeros(uint64_t zeros) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t value, int width) {  // deflate packs from the lowest bit up
    bits |= value << count;
    count += width;
    while (count >= 8) {
      out += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  // Fixed codes are written from their highest bit first.
  const auto code = [&](uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) put((value >> i) & 1, 1);
  };
  put(1, 1);      // last block
  put(1, 2);      // fixed codes
  code(0x30, 8);  // literal 0
  uint64_t made = 1;
  for (; made + 258 <= zeros; made += 258) {
    code(0xC5, 8);  // length 258 (symbol 285)
    code(0, 5);     // distance 1
  }
  for (; made < zeros; ++made) code(0x30, 8);
  code(0, 7);  // end of block
  put(0, 7);   // the last byte's remaining bits
  return out;
}

}  // namespace lumora::testing

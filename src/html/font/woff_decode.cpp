// WOFF and WOFF2 files unpacked into SFNT. WOFF is read here (a header, a table directory and each table
// deflated with zlib or stored); WOFF2's transformed tables and Brotli stream are libwoff2's.
#include <woff2/decode.h>
#include <woff2/output.h>
#include <zlib.h>

#include <vector>

#include "html/font/font_bytes.h"
#include "html/font/font_file.h"

namespace lumora::html::font {

namespace {

uint64_t padded(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

constexpr size_t kWoffHeader = 44, kWoffEntry = 20, kSfntHeader = 12, kSfntEntry = 16;

struct TWoffTable {
  uint32_t Tag, Offset, CompLength, OrigLength, Checksum;
};

}  // namespace

std::optional<std::string> decodeWoff(std::string_view data, std::string& error) {
  if (data.size() < kWoffHeader || be32(data, 0) != 0x774F4646u) {  // "wOFF"
    error = "WOFF header damaged";
    return std::nullopt;
  }
  const uint16_t count = be16(data, 12);
  if (count == 0 || count > kMaxFontTables || be16(data, 14) != 0 ||
      kWoffHeader + size_t{count} * kWoffEntry > data.size()) {
    error = "WOFF table directory damaged";
    return std::nullopt;
  }
  // The size of the result is worked out from the tables, not taken from the header, and checked before it
  // is allocated.
  std::vector<TWoffTable> tables(count);
  uint64_t total = kSfntHeader + uint64_t{count} * kSfntEntry;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = kWoffHeader + i * kWoffEntry;
    TWoffTable& t = tables[i];
    t = {be32(data, e), be32(data, e + 4), be32(data, e + 8), be32(data, e + 12), be32(data, e + 16)};
    if (uint64_t{t.Offset} + t.CompLength > data.size() || t.CompLength > t.OrigLength) {
      error = "WOFF table outside the file";
      return std::nullopt;
    }
    total += padded(t.OrigLength);
    if (total > kMaxFontFileBytes) {
      error = "unpacked font larger than 32 MB";
      return std::nullopt;
    }
  }
  std::string out(static_cast<size_t>(total), '\0');
  put32(out, 0, be32(data, 4));  // the flavour: TrueType or CFF outlines
  put16(out, 4, count);
  uint16_t power = 1, selector = 0;
  while (power * 2 <= count) {
    power = static_cast<uint16_t>(power * 2);
    ++selector;
  }
  put16(out, 6, static_cast<uint16_t>(power * 16));
  put16(out, 8, selector);
  put16(out, 10, static_cast<uint16_t>(count * 16 - power * 16));
  size_t at = kSfntHeader + size_t{count} * kSfntEntry;
  for (size_t i = 0; i < count; ++i) {
    const TWoffTable& t = tables[i];
    const size_t record = kSfntHeader + i * kSfntEntry;
    put32(out, record, t.Tag);
    put32(out, record + 4, t.Checksum);
    put32(out, record + 8, static_cast<uint32_t>(at));
    put32(out, record + 12, t.OrigLength);
    const char* source = data.data() + t.Offset;
    if (t.CompLength == t.OrigLength) {
      std::copy(source, source + t.CompLength, out.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      uLongf length = t.OrigLength;
      const int rc = uncompress(reinterpret_cast<Bytef*>(out.data() + at), &length,
                                reinterpret_cast<const Bytef*>(source), t.CompLength);
      if (rc != Z_OK || length != t.OrigLength) {
        error = "WOFF table does not unpack";
        return std::nullopt;
      }
    }
    at += static_cast<size_t>(padded(t.OrigLength));
  }
  return out;
}

std::optional<std::string> decodeWoff2(std::string_view data, std::string& error) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // The header's declared size bounds the output: refused above the limit before anything is allocated, and
  // the decoder may not write past it.
  const size_t declared = woff2::ComputeWOFF2FinalSize(bytes, data.size());
  if (declared == 0 || declared > kMaxFontFileBytes) {
    error = declared == 0 ? "WOFF2 header damaged" : "unpacked font larger than 32 MB";
    return std::nullopt;
  }
  std::string out;
  out.reserve(declared);
  woff2::WOFF2StringOut sink(&out);
  sink.SetMaxSize(declared);
  if (!woff2::ConvertWOFF2ToTTF(bytes, data.size(), &sink)) {
    error = "WOFF2 font does not decode";
    return std::nullopt;
  }
  out.resize(sink.Size());
  return out;
}

}  // namespace lumora::html::font

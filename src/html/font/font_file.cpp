/*
 * Tells font container formats apart by their first four bytes and brings each to one SFNT byte
 * string. toSfnt picks the decoder by fontFileKind, copying an SFNT as it is, then runs checkSfnt
 * over the result, so a decoded WOFF or WOFF2 is held to the same table checks as a plain font. On
 * failure the result is empty and checkSfnt and toSfnt leave a message in Error.
 */
#include "html/font/font_file.h"

#include <algorithm>
#include <array>

#include "html/font/font_bytes.h"

namespace lumora::html::font {

namespace {

// Packs a four-letter tag big-endian, the way be32 reads it, so tags can serve as switch labels.
constexpr uint32_t tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}

}  // namespace

TFontFileKind fontFileKind(std::string_view data) {
  if (data.size() < 4) return TFontFileKind::Unknown;
  switch (be32(data, 0)) {
    case 0x00010000u:
    case tag("OTTO"):
    case tag("true"): return TFontFileKind::Sfnt;
    case tag("wOFF"): return TFontFileKind::Woff;
    case tag("wOF2"): return TFontFileKind::Woff2;
    default: return TFontFileKind::Unknown;
  }
}

bool checkSfnt(std::string_view sfnt, std::string& error) {
  if (sfnt.size() < 12 || fontFileKind(sfnt) != TFontFileKind::Sfnt) {
    error = "not a TrueType or OpenType font";
    return false;
  }
  if (sfnt.size() > kMaxFontFileBytes) {
    error = "font larger than 32 MB";
    return false;
  }
  const uint16_t count = be16(sfnt, 4);
  // Each directory record is 16 bytes after a 12-byte header; e.g. 10 tables need 12 + 160 = 172
  // bytes.
  if (count == 0 || count > kMaxFontTables || 12 + size_t{count} * 16 > sfnt.size()) {
    error = "font table directory damaged";
    return false;
  }
  // The tables every font needs, found by tag: cmap, head, hhea, hmtx, maxp, glyf, loca, CFF, CFF2.
  static constexpr std::array<uint32_t, 9> kNeeded = {tag("cmap"), tag("head"), tag("hhea"), tag("hmtx"), tag("maxp"),
                                                      tag("glyf"), tag("loca"), tag("CFF "), tag("CFF2")};
  std::array<bool, kNeeded.size()> found{};
  for (size_t i = 0; i < count; ++i) {
    const size_t record = 12 + i * 16;
    const uint32_t t = be32(sfnt, record);
    // Offset and length are widened to 64 bits so their sum cannot wrap before the compare.
    const uint64_t offset = be32(sfnt, record + 8), length = be32(sfnt, record + 12);
    if (offset + length > sfnt.size()) {
      error = "font table outside the file";
      return false;
    }
    // A head table needs at least 54 bytes, and the 32-bit word at its byte 12 must equal the
    // fixed constant.
    if (t == tag("head") && (length < 54 || be32(sfnt, offset + 12) != 0x5F0F3CF5u)) {
      error = "font header damaged";
      return false;
    }
    const auto* at = std::find(kNeeded.begin(), kNeeded.end(), t);
    if (at != kNeeded.end()) found[static_cast<size_t>(at - kNeeded.begin())] = true;
  }
  // Outlines come from glyf together with loca, or from CFF or CFF2; the other five tables are
  // each required.
  const bool outlines = (found[5] && found[6]) || found[7] || found[8];
  if (!found[0] || !found[1] || !found[2] || !found[3] || !found[4] || !outlines) {
    error = "font lacks a table every font needs";
    return false;
  }
  return true;
}

std::optional<std::string> toSfnt(std::string_view data, std::string& error) {
  if (data.size() > kMaxFontFileBytes) {
    error = "font file larger than 32 MB";
    return std::nullopt;
  }
  std::optional<std::string> sfnt;
  switch (fontFileKind(data)) {
    case TFontFileKind::Sfnt: sfnt = std::string(data); break;
    case TFontFileKind::Woff: sfnt = decodeWoff(data, error); break;
    case TFontFileKind::Woff2: sfnt = decodeWoff2(data, error); break;
    case TFontFileKind::Unknown: error = "not a font file the program reads"; return std::nullopt;
  }
  // A failed decoding and a failed check both give nothing.
  if (!sfnt || !checkSfnt(*sfnt, error)) return std::nullopt;
  return sfnt;
}

}  // namespace lumora::html::font

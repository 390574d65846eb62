/*
 * Packs and unpacks the little-endian records of a ZIP archive and converts the values stored in
 * them. Readers turn stored bytes into entries with parseLocalHeader, the get helpers and
 * decodeEntryName. Writers encode names with encodeEntryName, add unicodePathField when a name
 * went into a code page, then emit localHeader, centralHeader and endRecords in file order. A
 * value too big for its 32- or 16-bit slot is written as an all-ones marker, and the real value
 * moves into a Zip64 extra field.
 */
#include "archive/zip_format.h"

#include <zlib.h>

#include <cstring>

#include "core/codepage.h"

namespace lumora::archive {

// Either sign is enough, so entries from tools that set only the attribute or only the slash both
// count as folders.
bool TZipEntry::isFolder() const {
  return (externalAttributes & ZipAttr::kDirectory) != 0 || (!name.empty() && name.back() == '/');
}

// Low byte first; the wider put and get helpers handle the low half before the high half, so
// 0x1234 is stored as 0x34, 0x12.
void putU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void putU32(std::string& out, uint32_t v) {
  putU16(out, static_cast<uint16_t>(v & 0xFFFF));
  putU16(out, static_cast<uint16_t>(v >> 16));
}
void putU64(std::string& out, uint64_t v) {
  putU32(out, static_cast<uint32_t>(v & 0xFFFFFFFFu));
  putU32(out, static_cast<uint32_t>(v >> 32));
}
// Reads byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
uint16_t getU16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
uint32_t getU32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(getU16(b)) | (static_cast<uint32_t>(getU16(b + 2)) << 16);
}
uint64_t getU64(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint64_t>(getU32(b)) | (static_cast<uint64_t>(getU32(b + 4)) << 32);
}

// Only the fixed 30 bytes are read; the name and extra lengths are returned so
// ZipLocalHeader::size can locate the data.
std::optional<ZipLocalHeader> parseLocalHeader(std::string_view bytes) {
  if (bytes.size() < kLocalHeaderSize || getU32(bytes.data()) != ZipSig::kLocal) return std::nullopt;
  const char* h = bytes.data();
  ZipLocalHeader l;
  l.versionNeeded = getU16(h + 4);
  l.flags = getU16(h + 6);
  l.method = getU16(h + 8);
  l.time = getU16(h + 10);
  l.date = getU16(h + 12);
  l.crc = getU32(h + 14);
  l.compressedSize = getU32(h + 18);
  l.uncompressedSize = getU32(h + 22);
  l.nameLength = getU16(h + 26);
  l.extraLength = getU16(h + 28);
  return l;
}

// Example: 13:45:31 gives 13*2048 + 45*32 + 31/2 = 28079, so odd seconds round down. The date
// packs year-1980 into bits 9 to 15, month into bits 5 to 8 and day into bits 0 to 4.
void toDosDateTime(std::time_t moment, uint16_t& dosTime, uint16_t& dosDate) {
  std::tm t{};
  localtime_r(&moment, &t);
  int year = t.tm_year + 1900;
  // 58 is the last even second, because seconds are stored halved.
  if (year < 1980) {
    year = 1980, t.tm_mon = 0, t.tm_mday = 1, t.tm_hour = 0, t.tm_min = 0, t.tm_sec = 0;
  } else if (year > 2107) {
    year = 2107, t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 58;
  }
  dosTime = static_cast<uint16_t>(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
  dosDate = static_cast<uint16_t>((year - 1980) * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
}

// tm_year counts from 1900, so 80 is added to the 1980-based year; tm_isdst -1 lets mktime choose
// daylight saving for the local zone.
std::time_t fromDosDateTime(uint16_t dosTime, uint16_t dosDate) {
  std::tm t{};
  t.tm_year = (dosDate >> 9) + 80;
  t.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  t.tm_mday = dosDate & 0x1F;
  t.tm_hour = dosTime >> 11;
  t.tm_min = (dosTime >> 5) & 0x3F;
  t.tm_sec = (dosTime & 0x1F) * 2;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// zlib's crc32 takes a uInt length, so input is fed in slices of at most 1 GiB; 3 GiB takes three
// calls. Start with crc 0, or pass an earlier result to continue.
uint32_t crc32Update(uint32_t crc, const void* data, size_t n) {
  const auto* p = static_cast<const Bytef*>(data);
  while (n > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = static_cast<uint32_t>(::crc32(crc, p, chunk));
    p += chunk;
    n -= chunk;
  }
  return crc;
}

int zipOemCodePage() { return core::kDefaultLegacyCodePage == 1251 ? 866 : 437; }

namespace {
bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string encodeEntryName(const std::string& utf8Name, bool oemNames, bool& utf8) {
  // Cleared first so the flag reflects only this call; pure ASCII needs neither a code page nor
  // bit 11.
  utf8 = false;
  if (isAscii(utf8Name)) return utf8Name;
  if (oemNames) {
    if (auto oem = core::fromUtf8(utf8Name, zipOemCodePage())) return *oem;
  }
  utf8 = true;
  return utf8Name;
}

std::string decodeEntryName(std::string_view raw, uint16_t flags, const std::vector<TZipExtraField>& extra,
                            bool oemNames) {
  if ((flags & ZipFlag::kUtf8) != 0 || isAscii(raw)) return std::string(raw);
  for (const auto& f : extra) {
    // Version 1, CRC-32 of the stored name, then the UTF-8 name; ignored when the name was changed since.
    if (f.tag != kUnicodePathTag || f.data.size() < 5 || f.data[0] != 1) continue;
    // The CRC covers the raw stored bytes, as unicodePathField writes it, so renaming the stored
    // name invalidates the field.
    if (getU32(f.data.data() + 1) != crc32Update(0, raw.data(), raw.size())) continue;
    std::string_view name(f.data.data() + 5, f.data.size() - 5);
    if (core::isValidUtf8(name)) return std::string(name);
  }
  if (core::isValidUtf8(raw)) return std::string(raw);
  return core::toUtf8(raw, oemNames ? zipOemCodePage() : core::kDefaultLegacyCodePage);
}

// Builds the layout decodeEntryName accepts: version byte 1, the CRC-32 of the stored bytes, then
// the UTF-8 name.
TZipExtraField unicodePathField(std::string_view rawName, std::string_view utf8Name) {
  TZipExtraField f;
  f.tag = kUnicodePathTag;
  f.data += '\x01';
  putU32(f.data, crc32Update(0, rawName.data(), rawName.size()));
  f.data += utf8Name;
  return f;
}

namespace {
void appendExtra(std::string& out, const TZipExtraField& f) {
  putU16(out, f.tag);
  putU16(out, static_cast<uint16_t>(f.data.size()));
  out += f.data;
}
}  // namespace

// A value at or above its marker moves into the Zip64 field in the fixed order uncompressed,
// compressed, offset, disk, and only moved values appear. Example: a 5 GiB compressed size with
// the rest small gives an 8-byte field and 0xFFFFFFFF in the compressed slot only.
std::string centralHeader(const TZipEntry& e) {
  std::string zip64;
  const bool bigU = e.uncompressedSize >= kMax32, bigC = e.compressedSize >= kMax32, bigO = e.localOffset >= kMax32,
             bigD = e.diskStart >= kMax16;
  if (bigU) putU64(zip64, e.uncompressedSize);
  if (bigC) putU64(zip64, e.compressedSize);
  if (bigO) putU64(zip64, e.localOffset);
  if (bigD) putU32(zip64, e.diskStart);
  std::string extra;
  if (!zip64.empty()) appendExtra(extra, {kZip64Tag, zip64});
  // A Zip64 field kept from reading is skipped so it cannot duplicate the one built above.
  for (const auto& f : e.extra)
    if (f.tag != kZip64Tag) appendExtra(extra, f);

  std::string out;
  out.reserve(kCentralHeaderSize + e.rawName.size() + extra.size() + e.comment.size());
  putU32(out, ZipSig::kCentral);
  putU16(out, e.versionMadeBy);
  putU16(out, e.versionNeeded);
  putU16(out, e.flags);
  putU16(out, e.method);
  putU16(out, e.time);
  putU16(out, e.date);
  putU32(out, e.crc);
  putU32(out, bigC ? kMax32 : static_cast<uint32_t>(e.compressedSize));
  putU32(out, bigU ? kMax32 : static_cast<uint32_t>(e.uncompressedSize));
  putU16(out, static_cast<uint16_t>(e.rawName.size()));
  putU16(out, static_cast<uint16_t>(extra.size()));
  putU16(out, static_cast<uint16_t>(e.comment.size()));
  putU16(out, bigD ? kMax16 : static_cast<uint16_t>(e.diskStart));
  putU16(out, e.internalAttributes);
  putU32(out, e.externalAttributes);
  putU32(out, bigO ? kMax32 : static_cast<uint32_t>(e.localOffset));
  out += e.rawName;
  out += extra;
  out += e.comment;
  return out;
}

// When present, the local Zip64 field always holds both sizes, uncompressed first, and never an
// offset.
std::string localHeader(const TZipEntry& e, bool zip64Sizes, const std::vector<TZipExtraField>& extraFields) {
  std::string extra;
  if (zip64Sizes) {
    std::string z;
    putU64(z, e.uncompressedSize);
    putU64(z, e.compressedSize);
    appendExtra(extra, {kZip64Tag, z});
  }
  for (const auto& f : extraFields) appendExtra(extra, f);
  std::string out;
  putU32(out, ZipSig::kLocal);
  putU16(out, e.versionNeeded);
  putU16(out, e.flags);
  putU16(out, e.method);
  putU16(out, e.time);
  putU16(out, e.date);
  putU32(out, e.crc);
  putU32(out, zip64Sizes ? kMax32 : static_cast<uint32_t>(e.compressedSize));
  putU32(out, zip64Sizes ? kMax32 : static_cast<uint32_t>(e.uncompressedSize));
  putU16(out, static_cast<uint16_t>(e.rawName.size()));
  putU16(out, static_cast<uint16_t>(extra.size()));
  out += e.rawName;
  out += extra;
  return out;
}

std::string endRecords(uint64_t count, uint64_t start, uint64_t size, bool zip64, std::string_view comment) {
  std::string out;
  if (zip64) {
    const uint64_t recordAt = start + size;
    putU32(out, ZipSig::kZip64End);
    // The size counts the bytes after the signature and the size field, hence 56 - 12.
    putU64(out, kZip64EndSize - 12);
    putU16(out, 45);
    putU16(out, 45);
    putU32(out, 0);
    putU32(out, 0);
    putU64(out, count);
    putU64(out, count);
    putU64(out, size);
    putU64(out, start);
    putU32(out, ZipSig::kZip64Locator);
    putU32(out, 0);
    // The record is placed directly after the central directory, which is where this function's
    // output is expected to go.
    putU64(out, recordAt);
    putU32(out, 1);
  }
  // A count of 65535 also saturates, so it is read as a pointer to the Zip64 record; size and
  // start saturate the same way.
  const uint16_t count16 = count > 65534 ? kMax16 : static_cast<uint16_t>(count);
  putU32(out, ZipSig::kEnd);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, count16);
  putU16(out, count16);
  putU32(out, size >= kMax32 ? kMax32 : static_cast<uint32_t>(size));
  putU32(out, start >= kMax32 ? kMax32 : static_cast<uint32_t>(start));
  putU16(out, static_cast<uint16_t>(comment.size()));
  out += comment;
  return out;
}

}  // namespace lumora::archive

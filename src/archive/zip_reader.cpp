/*
 * Reads the directory of a ZIP archive and decodes entries from it. readZipDirectory finds the end
 * record, lets readZip64End replace its values, and parses the central directory. It then corrects
 * offsets for data placed in front of the archive and refuses overlapping entries. Damage raises
 * the internal DirectoryDamaged; with openDamaged set, entries are rebuilt instead by scanning
 * local headers. decodeZipEntry finds an entry's data through its local header, decrypts and
 * inflates it as needed, and checks the size and CRC-32.
 */
#include "archive/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "archive/zip_codec.h"
#include "archive/zip_exception.h"

namespace lumora::archive {

namespace {

// Covers the 22-byte end record plus the longest comment a 16-bit length allows.
constexpr uint64_t kEndSearchSpan = 65600;
// Longer names are taken for a signature found by chance inside data.
constexpr size_t kMaxRecoveredName = 260;

// Thrown inside the directory parser; turns into recovery or an error of the table.
struct DirectoryDamaged {};

std::string readBytes(const ZipInput& in, uint64_t offset, uint64_t n) {
  // Checked before allocating, so a forged size raises DirectoryDamaged instead of allocating a
  // huge buffer.
  if (offset > in.size() || n > in.size() - offset) throw DirectoryDamaged{};
  std::string out(static_cast<size_t>(n), '\0');
  if (!readExact(in, offset, out.data(), out.size())) throw DirectoryDamaged{};
  return out;
}

std::optional<ZipLocalHeader> readLocalHeader(const ZipInput& in, uint64_t pos) {
  char h[kLocalHeaderSize];
  if (!readExact(in, pos, h, sizeof h)) return std::nullopt;
  return parseLocalHeader(std::string_view(h, sizeof h));
}

// Fewer than 4 trailing bytes are dropped. Example: a field claiming 20 bytes with only 6 left
// keeps those 6.
std::vector<TZipExtraField> parseExtra(std::string_view area) {
  std::vector<TZipExtraField> fields;
  size_t pos = 0;
  while (pos + 4 <= area.size()) {
    TZipExtraField f;
    f.tag = getU16(area.data() + pos);
    const size_t len = getU16(area.data() + pos + 2);
    pos += 4;
    const size_t take = std::min(len, area.size() - pos);  // a field running past the area is cut
    f.data.assign(area.data() + pos, take);
    pos += take;
    fields.push_back(std::move(f));
  }
  return fields;
}

// Fills the marked 32-bit values from a Zip64 field, in the order of the central header.
void applyZip64(TZipEntry& e, const std::vector<TZipExtraField>& fields, bool marked[4]) {
  // Only the first Zip64 field counts. It holds only the marked values, in order: if only the
  // compressed size is marked, its 8 bytes start at offset 0. A field too short leaves the marker
  // value in place.
  for (const auto& f : fields) {
    if (f.tag != kZip64Tag) continue;
    size_t pos = 0;
    auto next64 = [&](uint64_t& v) {
      if (pos + 8 <= f.data.size()) v = getU64(f.data.data() + pos), pos += 8;
    };
    if (marked[0]) next64(e.uncompressedSize);
    if (marked[1]) next64(e.compressedSize);
    if (marked[2]) next64(e.localOffset);
    if (marked[3] && pos + 4 <= f.data.size()) e.diskStart = getU32(f.data.data() + pos);
    return;
  }
}

struct EndInfo {
  uint64_t endPos = 0;  // position of the end record
  uint64_t count = 0;
  uint64_t cdSize = 0;
  uint64_t cdOffset = 0;
  uint64_t followingPos = 0;  // the record after the central directory
  std::string comment;
};

// Scanning backward makes the record nearest the end win. A signature counts only if its comment
// length equals the bytes after the record; a 5-byte comment needs exactly 5 bytes to the end.
// Without Zip64, the central directory ends where the end record begins.
std::optional<EndInfo> findEnd(const ZipInput& in) {
  const uint64_t size = in.size();
  if (size < kEndRecordSize) return std::nullopt;
  const uint64_t spanStart = size > kEndSearchSpan ? size - kEndSearchSpan : 0;
  std::string tail = readBytes(in, spanStart, size - spanStart);
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (getU32(tail.data() + i) != ZipSig::kEnd) continue;
    const size_t after = tail.size() - i - kEndRecordSize;
    if (getU16(tail.data() + i + 20) != after) continue;
    EndInfo info;
    info.endPos = spanStart + i;
    info.count = getU16(tail.data() + i + 10);
    info.cdSize = getU32(tail.data() + i + 12);
    info.cdOffset = getU32(tail.data() + i + 16);
    info.comment = tail.substr(i + kEndRecordSize);
    info.followingPos = info.endPos;
    return info;
  }
  return std::nullopt;
}

void readZip64End(const ZipInput& in, EndInfo& info) {
  // The locator must be the 20 bytes right before the end record; otherwise the 32-bit values
  // stand.
  if (info.endPos < kZip64LocatorSize) return;
  char loc[kZip64LocatorSize];
  const uint64_t locPos = info.endPos - kZip64LocatorSize;
  if (!readExact(in, locPos, loc, sizeof loc) || getU32(loc) != ZipSig::kZip64Locator) return;
  // The record is where the locator says; an archive with data in front of it has it right before the
  // locator instead.
  const uint64_t candidates[] = {getU64(loc + 8), locPos >= kZip64EndSize ? locPos - kZip64EndSize : kMax32 * 4ull};
  for (uint64_t at : candidates) {
    char rec[kZip64EndSize];
    if (at > in.size() || !readExact(in, at, rec, sizeof rec) || getU32(rec) != ZipSig::kZip64End) continue;
    info.count = getU64(rec + 32);
    info.cdSize = getU64(rec + 40);
    info.cdOffset = getU64(rec + 48);
    // The Zip64 end record follows the central directory, so the directory ends there.
    info.followingPos = at;
    return;
  }
  // This error is not DirectoryDamaged, so recovery does not take over.
  throw EZipException(ZipErr::kNoZip64End);
}

std::vector<TZipEntry> parseCentral(const std::string& cd, uint64_t count, bool oemNames) {
  // Each header takes at least 46 bytes, so 4600 bytes hold at most 100 entries; a larger count
  // fails before reserve allocates.
  if (count > cd.size() / kCentralHeaderSize) throw DirectoryDamaged{};
  std::vector<TZipEntry> entries;
  entries.reserve(static_cast<size_t>(count));
  size_t pos = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (cd.size() - pos < kCentralHeaderSize || getU32(cd.data() + pos) != ZipSig::kCentral) throw DirectoryDamaged{};
    const char* h = cd.data() + pos;
    TZipEntry e;
    e.versionMadeBy = getU16(h + 4);
    e.versionNeeded = getU16(h + 6);
    e.flags = getU16(h + 8);
    e.method = getU16(h + 10);
    e.time = getU16(h + 12);
    e.date = getU16(h + 14);
    e.crc = getU32(h + 16);
    e.compressedSize = getU32(h + 20);
    e.uncompressedSize = getU32(h + 24);
    const size_t nameLen = getU16(h + 28), extraLen = getU16(h + 30), commentLen = getU16(h + 32);
    e.diskStart = getU16(h + 34);
    e.internalAttributes = getU16(h + 36);
    e.externalAttributes = getU32(h + 38);
    e.localOffset = getU32(h + 42);
    pos += kCentralHeaderSize;
    if (cd.size() - pos < nameLen + extraLen + commentLen) throw DirectoryDamaged{};
    e.rawName = cd.substr(pos, nameLen);
    auto extra = parseExtra(std::string_view(cd).substr(pos + nameLen, extraLen));
    e.comment = cd.substr(pos + nameLen + extraLen, commentLen);
    pos += nameLen + extraLen + commentLen;
    bool marked[4] = {e.uncompressedSize == kMax32, e.compressedSize == kMax32, e.localOffset == kMax32,
                      e.diskStart == kMax16};
    applyZip64(e, extra, marked);
    e.name = decodeEntryName(e.rawName, e.flags, extra, oemNames);
    // Only the Zip64 field goes, as centralHeader rebuilds it; the Unicode Path field stays.
    std::erase_if(extra, [](const TZipExtraField& f) { return f.tag == kZip64Tag; });
    e.extra = std::move(extra);
    entries.push_back(std::move(e));
  }
  return entries;
}

// Does the local header at `pos` agree with the entry's central record?
bool localAgrees(const ZipInput& in, uint64_t pos, const TZipEntry& e) {
  const std::optional<ZipLocalHeader> h = readLocalHeader(in, pos);
  // A mismatch means the offset does not point at this entry's header.
  if (!h || h->versionNeeded != e.versionNeeded || h->method != e.method || h->time != e.time || h->date != e.date)
    return false;
  // Streamed entries carry their CRC-32 and sizes after the data; Zip64 ones in the extra field.
  if ((h->flags & ZipFlag::kDescriptor) == 0) {
    if (h->crc != e.crc) return false;
    // 0xFFFFFFFF sizes live in the Zip64 field, which is not compared.
    if (h->compressedSize != kMax32 && h->compressedSize != e.compressedSize) return false;
    if (h->uncompressedSize != kMax32 && h->uncompressedSize != e.uncompressedSize) return false;
  }
  std::string name(h->nameLength, '\0');
  return readExact(in, pos + kLocalHeaderSize, name.data(), name.size());
}

// Finds the shift of all local offsets caused by data in front of the archive (a stub, say).
uint64_t leadingDataShift(const ZipInput& in, const std::vector<TZipEntry>& entries, uint64_t cdStart,
                          uint64_t cdOffset) {
  if (entries.empty()) return 0;
  // The lowest offset is the entry nearest any leading data.
  const TZipEntry* first = &entries[0];
  for (const auto& e : entries)
    if (e.localOffset < first->localOffset) first = &e;
  if (localAgrees(in, first->localOffset, *first)) return 0;
  // The directory really starts after its recorded offset, and everything moved by the difference:
  // a 4096-byte stub moves a recorded 1000 to 5096, a shift of 4096.
  if (cdStart > cdOffset && localAgrees(in, first->localOffset + (cdStart - cdOffset), *first))
    return cdStart - cdOffset;
  // Search forward from the stored offset.
  const uint64_t limit = std::min(cdStart, in.size());
  std::string buf;
  const size_t chunk = 1 << 16;
  // Chunks overlap by 3 bytes so a signature across a boundary is seen whole, and i < chunk avoids
  // checking it twice. The shift is 0 if no header agrees.
  for (uint64_t at = first->localOffset; at < limit; at += chunk) {
    buf.resize(static_cast<size_t>(std::min<uint64_t>(chunk + 3, limit - at)));
    buf.resize(in.readAt(at, buf.data(), buf.size()));
    for (size_t i = 0; i + 4 <= buf.size() && i < chunk; ++i) {
      if (getU32(buf.data() + i) == ZipSig::kLocal && localAgrees(in, at + i, *first))
        return at + i - first->localOffset;
    }
  }
  return 0;
}

// A forged offset plus size cannot wrap around to a small position.
uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Entries that share bytes make a small archive decode the same data again and again (ten names on one
// large entry extract ten copies of it); no archiver writes them, so the directory is refused.
void refuseOverlaps(const ZipInput& in, const std::vector<TZipEntry>& entries, uint64_t dataLimit) {
  std::vector<std::pair<uint64_t, uint64_t>> spans;  // header start, data end
  spans.reserve(entries.size());
  for (const auto& e : entries) {
    const std::optional<ZipLocalHeader> h = readLocalHeader(in, e.localOffset);
    // An entry without its local header fails when it is extracted; it still takes its header's room.
    const uint64_t headerSize = h ? h->size() : kLocalHeaderSize;
    const uint64_t dataStart = saturatingAdd(e.localOffset, headerSize);
    // Data is capped at dataLimit unless it starts past it. After sorting by header start, a span
    // beginning before the previous one ends overlaps it.
    const uint64_t dataEnd = std::min(saturatingAdd(dataStart, e.compressedSize), std::max(dataLimit, dataStart));
    spans.emplace_back(e.localOffset, dataEnd);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) throw EZipException(ZipErr::kDamaged);
}

ZipDirectory readCentral(const ZipInput& in, const EndInfo& end, const ZipReadOptions& options) {
  if (end.cdSize > end.followingPos) throw DirectoryDamaged{};
  // Taken from where the directory ends rather than from its stored offset, so leading data does
  // not move it; the stored offset only measures the shift.
  const uint64_t cdStart = end.followingPos - end.cdSize;
  ZipDirectory dir;
  dir.comment = end.comment;
  dir.centralStart = cdStart;
  dir.dataLimit = cdStart;
  dir.entries = parseCentral(readBytes(in, cdStart, end.cdSize), end.count, options.oemNames);
  if (!options.openDamaged) {
    // The size is asked once: for a file it costs a system call, and a directory may list 100,000 entries.
    const uint64_t size = in.size();
    uint64_t total = 0;
    // Each size is capped at the file size before adding; in a 1000-byte file, claims of 600 and
    // 600 sum to 1200 and are refused.
    for (const auto& e : dir.entries) total += std::min<uint64_t>(e.compressedSize, size);
    if (total > size) throw EZipException(ZipErr::kSizesExceedFile);
  }
  const uint64_t shift = leadingDataShift(in, dir.entries, cdStart, end.cdOffset);
  // Offsets are corrected before the overlap check reads the local headers.
  for (auto& e : dir.entries) e.localOffset += shift;
  refuseOverlaps(in, dir.entries, dir.dataLimit);
  return dir;
}

// Finds the data descriptor of a streamed entry whose data starts at `dataStart`.
bool findDescriptor(const ZipInput& in, uint64_t dataStart, TZipEntry& e, uint64_t& next) {
  std::string buf;
  const size_t chunk = 1 << 16;
  const uint64_t size = in.size();
  std::optional<uint64_t> firstHit;
  for (uint64_t at = dataStart; at < size; at += chunk) {
    buf.resize(static_cast<size_t>(std::min<uint64_t>(chunk + 24, size - at)));
    buf.resize(in.readAt(at, buf.data(), buf.size()));
    for (size_t i = 0; i + 16 <= buf.size() && i < chunk; ++i) {
      if (getU32(buf.data() + i) != ZipSig::kDescriptor) continue;
      const uint64_t pos = at + i;
      const uint64_t dataLen = pos - dataStart;
      if (!firstHit) firstHit = pos;
      // A 32-bit descriptor (signature, CRC, two sizes: 16 bytes) is tried first, then a 64-bit
      // one (24 bytes). Either must record the distance from the data start; a signature 500 bytes
      // in must record 500. Chunks overlap by 24 bytes.
      if (getU32(buf.data() + i + 8) == dataLen) {
        e.crc = getU32(buf.data() + i + 4);
        e.compressedSize = dataLen;
        e.uncompressedSize = getU32(buf.data() + i + 12);
        next = pos + 16;
        return true;
      }
      if (i + 24 <= buf.size() && getU64(buf.data() + i + 8) == dataLen) {
        e.crc = getU32(buf.data() + i + 4);
        e.compressedSize = dataLen;
        e.uncompressedSize = getU64(buf.data() + i + 16);
        next = pos + 24;
        return true;
      }
    }
  }
  // Failing a matching size, the first signature found is trusted with its 32-bit values.
  if (!firstHit) return false;
  char d[16];
  if (!readExact(in, *firstHit, d, sizeof d)) return false;
  e.crc = getU32(d + 4);
  e.compressedSize = getU32(d + 8);
  e.uncompressedSize = getU32(d + 12);
  next = *firstHit + 16;
  return true;
}

ZipDirectory recoverFromLocalHeaders(const ZipInput& in, const ZipReadOptions& options) {
  ZipDirectory dir;
  dir.recovered = true;
  const uint64_t size = in.size();
  // The recovered directory spans the whole file.
  dir.centralStart = size;
  dir.dataLimit = size;
  std::string buf;
  const size_t chunk = 1 << 16;
  uint64_t at = 0;
  while (at + 4 <= size) {
    buf.resize(static_cast<size_t>(std::min<uint64_t>(chunk + 3, size - at)));
    buf.resize(in.readAt(at, buf.data(), buf.size()));
    size_t i = 0;
    bool found = false;
    for (; i + 4 <= buf.size() && i < chunk; ++i)
      if (getU32(buf.data() + i) == ZipSig::kLocal) {
        found = true;
        break;
      }
    if (!found) {
      at += chunk;
      continue;
    }
    const uint64_t pos = at + i;
    at = pos + 4;  // where the scan goes on unless the entry's extent is known
    const std::optional<ZipLocalHeader> h = readLocalHeader(in, pos);
    // Fewer than 30 bytes follow the signature.
    if (!h) break;
    const size_t nameLen = h->nameLength, extraLen = h->extraLength;
    if (nameLen > kMaxRecoveredName) continue;
    std::string nameExtra(nameLen + extraLen, '\0');
    const size_t got = in.readAt(pos + kLocalHeaderSize, nameExtra.data(), nameExtra.size());
    if (got < nameLen) continue;
    nameExtra.resize(got);
    TZipEntry e;
    e.versionNeeded = h->versionNeeded;
    e.versionMadeBy = e.versionNeeded;
    e.flags = h->flags;
    e.method = h->method;
    e.time = h->time;
    e.date = h->date;
    e.crc = h->crc;
    e.compressedSize = h->compressedSize;
    e.uncompressedSize = h->uncompressedSize;
    e.localOffset = pos;
    e.rawName = nameExtra.substr(0, nameLen);
    auto extra = parseExtra(std::string_view(nameExtra).substr(nameLen));
    // Local Zip64 fields carry only the two sizes.
    bool marked[4] = {e.uncompressedSize == kMax32, e.compressedSize == kMax32, false, false};
    applyZip64(e, extra, marked);
    e.name = decodeEntryName(e.rawName, e.flags, extra, options.oemNames);
    // The Unicode Path field is dropped only after decodeEntryName has used it.
    std::erase_if(extra, [](const TZipExtraField& f) { return f.tag == kZip64Tag || f.tag == kUnicodePathTag; });
    e.extra = std::move(extra);
    // Local headers carry no attributes, so a trailing slash marks a folder.
    e.externalAttributes = (!e.name.empty() && e.name.back() == '/') ? ZipAttr::kDirectory : 0;
    const uint64_t dataStart = pos + h->size();
    if (e.flags & ZipFlag::kDescriptor) {
      // With a known extent, the scan skips past the entry's data and the signatures inside it.
      uint64_t next = 0;
      if (findDescriptor(in, dataStart, e, next)) at = next;
    } else if (dataStart + e.compressedSize <= size) {
      at = dataStart + e.compressedSize;
    }
    dir.entries.push_back(std::move(e));
  }
  if (dir.entries.empty()) throw EZipException(ZipErr::kNotAnArchive);
  return dir;
}

struct EntryData {
  uint64_t start = 0;
  uint64_t length = 0;
};

// Data follows the local header's own name and extra, which may differ from the central ones:
// offset 100 with a 9-byte name gives 139. Length is cut at the directory start or the file end.
EntryData locateData(const ZipInput& in, const ZipDirectory& dir, const TZipEntry& e) {
  const std::optional<ZipLocalHeader> h = readLocalHeader(in, e.localOffset);
  if (!h) throw EZipException(ZipErr::kBadData);
  EntryData d;
  d.start = saturatingAdd(e.localOffset, h->size());
  const uint64_t limit = std::min(dir.dataLimit, in.size());
  if (d.start > limit) throw EZipException(ZipErr::kBadData);
  d.length = std::min(e.compressedSize, limit - d.start);
  return d;
}

}  // namespace

ZipDirectory readZipDirectory(const ZipInput& in, const ZipReadOptions& options) {
  std::optional<EndInfo> end;
  try {
    end = findEnd(in);
  } catch (const DirectoryDamaged&) {}
  if (!end) {
    // Without an end record, only openDamaged allows recovery; ZipErr errors such as overlaps pass
    // straight through either path.
    if (!options.openDamaged) throw EZipException(ZipErr::kDamaged);
    return recoverFromLocalHeaders(in, options);
  }
  readZip64End(in, *end);
  try {
    return readCentral(in, *end, options);
  } catch (const DirectoryDamaged&) {
    if (!options.openDamaged) throw EZipException(ZipErr::kDamaged);
  }
  return recoverFromLocalHeaders(in, options);
}

uint8_t zipPasswordCheckByte(const TZipEntry& e) {
  // Streamed entries are checked against the high byte of the DOS time, others against the high
  // byte of the CRC-32.
  return (e.flags & ZipFlag::kDescriptor) ? static_cast<uint8_t>(e.time >> 8) : static_cast<uint8_t>(e.crc >> 24);
}

// Only the 12-byte header is decrypted, so a wrong password shows without reading the data;
// unencrypted entries accept any password.
bool zipPasswordMatches(const ZipInput& in, const ZipDirectory& dir, const TZipEntry& e, const std::string& password) {
  if (!e.encrypted()) return true;
  const EntryData d = locateData(in, dir, e);
  char header[12];
  if (d.length < 12 || !readExact(in, d.start, header, sizeof header)) throw EZipException(ZipErr::kBadData);
  ZipDecrypter dec(password);
  return dec.checkHeader(header, zipPasswordCheckByte(e));
}

bool decodeZipEntry(const ZipInput& in, const ZipDirectory& dir, const TZipEntry& e,
                    const std::function<void(const char*, size_t)>& sink, const ZipDecodeOptions& options) {
  // Only stored (0) and deflate (8) are decoded.
  if (e.method == 9) throw EZipException(ZipErr::kDeflate64);
  if (e.method != 0 && e.method != 8) throw EZipException(ZipErr::kBadData);
  EntryData d = locateData(in, dir, e);
  std::optional<ZipDecrypter> decrypter;
  if (e.encrypted()) {
    char header[12];
    if (d.length < 12 || !readExact(in, d.start, header, sizeof header)) throw EZipException(ZipErr::kBadData);
    // Without a password an empty one is tried; ignoreChecks lets a failed header check go on.
    decrypter.emplace(options.password ? *options.password : std::string());
    if (!decrypter->checkHeader(header, zipPasswordCheckByte(e)) && !options.ignoreChecks)
      throw EZipException(ZipErr::kBadData);
    // The encryption header counts toward the compressed size but is not data.
    d.start += 12;
    d.length -= 12;
  }
  uint64_t produced = 0;
  uint32_t crc = 0;
  // Every output block is counted and added to the CRC before the sink sees it.
  auto out = [&](const char* p, size_t n) {
    // Never write more than the entry claims: a lying size must not fill the disk.
    if (produced + n > e.uncompressedSize && !options.ignoreChecks) {
      throw EZipException(ZipErr::kBadData);
    }
    produced += n;
    crc = crc32Update(crc, p, n);
    sink(p, n);
  };
  std::optional<ZipInflater> inflater;
  if (e.method == 8) inflater.emplace();
  const size_t block = 1 << 20;
  std::string buf;
  uint64_t done = 0;
  while (done < d.length) {
    // Returning false from the callback cancels without the final checks.
    if (options.progress && !options.progress(done, d.length)) return false;
    buf.resize(static_cast<size_t>(std::min<uint64_t>(block, d.length - done)));
    if (!readExact(in, d.start + done, buf.data(), buf.size())) throw EZipException(ZipErr::kBadData);
    if (decrypter) decrypter->decrypt(buf.data(), buf.size());
    done += buf.size();
    if (inflater) {
      if (!inflater->feed(buf.data(), buf.size(), out)) {
        if (!options.ignoreChecks) throw EZipException(ZipErr::kBadData);
        break;
      }
      // Bytes after the end of the deflate stream are not read.
      if (inflater->finished()) break;
    } else {
      out(buf.data(), buf.size());
    }
  }
  // These checks run after the sink has already received all the data.
  if (!options.ignoreChecks && (produced != e.uncompressedSize || crc != e.crc)) throw EZipException(ZipErr::kBadData);
  return true;
}

}  // namespace lumora::archive

#include "publication/zip_source.h"

#include <algorithm>

#include "archive/zip_exception.h"
#include "core/file_read.h"

namespace lumora::publication {

namespace {

// Deflate turns one input byte into at most 1032 output bytes: room reserved beyond that is never used.
constexpr uint64_t kDeflateMaxRatio = 1032;

struct TOutputFull {};

// The readers' words for an entry the archive engine could not unpack (its own texts are the archiver's).
constexpr char kEncrypted[] = "it is encrypted (protected by a password), which this reader cannot open";
constexpr char kCutShort[] = "the archive is damaged: this file's data is cut short";
constexpr char kWrongData[] = "the archive is damaged: this file's data does not match its check sum";

}  // namespace

TZipSource::TZipSource(std::unique_ptr<archive::ZipInput> input) : input_(std::move(input)) {
  archive::ZipReadOptions options;
  options.openDamaged = false;
  directory_ = archive::readZipDirectory(*input_, options);
  entries_.reserve(directory_.entries.size());
  for (const archive::TZipEntry& e : directory_.entries) {
    const std::string name = safeEntryName(e.name);
    if (name.empty()) continue;
    if (e.isFolder() || e.name.back() == '\\') {
      if (!tree_.add(name, true, 0)) break;
      continue;
    }
    if (!tree_.add(name, false, static_cast<uint32_t>(entries_.size()))) break;
    entries_.push_back(TEntry{e.localOffset, e.compressedSize, e.uncompressedSize, e.crc, e.method, e.flags});
  }
  // Only the table stays: the full records (names twice, extra fields, comments) would cost several times
  // the directory's size.
  std::vector<archive::TZipEntry>().swap(directory_.entries);
  directory_.comment.clear();
  entries_.shrink_to_fit();
  tree_.finish();
}

std::optional<std::string> TZipSource::readFile(uint32_t payload, uint64_t maxBytes, bool startOnly,
                                                std::string* error) const {
  const auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  const TEntry& entry = entries_[payload];
  if (entry.flags & archive::ZipFlag::kEncrypted) return fail(kEncrypted);
  if (entry.uncompressedSize > maxBytes && !startOnly) return fail(core::sizeLimitReason(maxBytes));

  archive::TZipEntry record;
  record.localOffset = entry.localOffset;
  record.compressedSize = entry.compressedSize;
  record.uncompressedSize = entry.uncompressedSize;
  record.crc = entry.crc;
  record.method = entry.method;
  record.flags = entry.flags;

  std::string bytes;
  const uint64_t mostProduced = std::min(entry.compressedSize, UINT64_MAX / kDeflateMaxRatio - 1) * kDeflateMaxRatio;
  bytes.reserve(static_cast<size_t>(std::min({entry.uncompressedSize, maxBytes, mostProduced + 64})));
  try {
    archive::decodeZipEntry(*input_, directory_, record, [&](const char* data, size_t n) {
      if (n > maxBytes - bytes.size()) {
        if (startOnly) bytes.append(data, static_cast<size_t>(maxBytes - bytes.size()));
        throw TOutputFull{};
      }
      bytes.append(data, n);
    });
  } catch (const TOutputFull&) {
    if (!startOnly) return fail(core::sizeLimitReason(maxBytes));
  } catch (const archive::EZipException& e) {
    return fail(whyUnreadable(entry, e.NativeError()));
  } catch (const archive::EZlibError&) {
    return fail(kWrongData);
  }
  return bytes;
}

std::string TZipSource::whyUnreadable(const TEntry& entry, int nativeError) const {
  if (nativeError == archive::ZipErr::kDeflate64)
    return "it is packed with Deflate64, a method this reader cannot unpack";
  if (entry.method != 0 && entry.method != 8)
    return "it is packed with a method this reader cannot unpack (method " + std::to_string(entry.method) + ")";
  // The engine says "bad data" for data that ends early and for data that unpacks wrong alike: where the
  // entry's data would end tells them apart.
  char head[archive::kLocalHeaderSize];
  const uint64_t limit = std::min(directory_.dataLimit, input_->size());
  if (entry.localOffset >= limit || input_->readAt(entry.localOffset, head, sizeof head) != sizeof head)
    return kCutShort;
  const std::optional<archive::ZipLocalHeader> local = archive::parseLocalHeader(std::string_view(head, sizeof head));
  if (!local) return kWrongData;
  const uint64_t start = entry.localOffset + local->size();
  if (start > limit || entry.compressedSize > limit - start) return kCutShort;
  return kWrongData;
}

}  // namespace lumora::publication

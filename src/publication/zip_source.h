#pragma once
// A ZIP file as a mounted tree: its central directory read once into a table of names and the few numbers
// each entry needs; an entry unpacked into memory when it is read, never to disk, and never kept.

#include <memory>
#include <vector>

#include "archive/zip_io.h"
#include "archive/zip_reader.h"
#include "publication/name_tree.h"

namespace lumora::publication {

class TZipSource : public TTreeSource {
 public:
  // Reads the archive's directory. A damaged one (no end record, a directory cut short, sizes beyond the
  // file) throws archive::EZipException; it is not rebuilt from the local headers, whose search can take
  // as long as reading the whole file again for every entry.
  explicit TZipSource(std::unique_ptr<archive::ZipInput> input);

 protected:
  // Unpacking stops as soon as the output passes `maxBytes`, whatever the entry claims, so an entry that
  // would inflate to gigabytes costs no more than the limit.
  std::optional<std::string> readFile(uint32_t payload, uint64_t maxBytes, bool startOnly,
                                      std::string* error) const override;

 private:
  // What unpacking an entry needs of its central directory record.
  struct TEntry {
    uint64_t localOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc = 0;
    uint16_t method = 0;
    uint16_t flags = 0;  // an encrypted entry is refused, so its time (the password check's) is not kept
  };
  // Why an entry failed with the engine's `nativeError`, in a reader's words.
  std::string whyUnreadable(const TEntry& entry, int nativeError) const;

  // Read with pread only (no shared position), so entries unpack on several threads at once.
  std::unique_ptr<archive::ZipInput> input_;
  archive::ZipDirectory directory_;  // without its entries: only where their data ends
  std::vector<TEntry> entries_;
};

}  // namespace lumora::publication

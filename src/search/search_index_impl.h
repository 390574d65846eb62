#pragma once
// What search_index.cpp (opening, searching) and search_index_update.cpp (building and updating) share: the
// keys the index keeps, and the index object's inside.

#include <xapian.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_document.h"
#include "search/search_index.h"

namespace lumora::search {

// The layout of everything the index stores. Another value (an older program's index, or a newer one's) is
// made anew rather than misread.
inline constexpr std::string_view kFormat = "lumora-search 3";
inline constexpr std::string_view kFormatKey = "lumora:format";
inline constexpr std::string_view kSourceKey = "lumora:source";
inline constexpr std::string_view kLanguageKey = "lumora:language";
inline constexpr std::string_view kArchiveKey = "lumora:archive";    // an archive's size and time when last complete
inline constexpr std::string_view kCompleteKey = "lumora:complete";  // "1" when the last update finished
inline constexpr std::string_view kPagesKey = "lumora:pages";        // the publication's pages at the last update
inline constexpr std::string_view kIndexedKey = "lumora:indexed";    // pages indexed (not skipped) when committed
inline constexpr std::string_view kWordsKey = "lumora:words";        // the first number no word has
inline constexpr std::string_view kRetiredKey = "lumora:retired";    // encodeDocuments(): left out of every match
// encodePrints(): the prints of the blocks the publication repeats (search_boilerplate.h), as the pages
// were indexed with them.
inline constexpr std::string_view kCommonKey = "lumora:common";

// Where a page's document keeps its prints (encodePagePrints()).
inline constexpr Xapian::valueno kPrintsSlot = 2;

// The index keeps no term list of its pages (search_document.h); the flag goes with every writer.
inline constexpr int kWriterFlags = Xapian::DB_NO_SYNC | Xapian::DB_NO_TERMLIST;

// What the index's metadata holds of a word's number and of the retired documents, read by updates and
// searches alike.
inline std::optional<uint32_t> storedTermNumber(const Xapian::Database& db, const std::string& word) {
  return decodeTermNumber(db.get_metadata(std::string(kTermNumberKey) + word));
}
inline std::optional<std::vector<Xapian::docid>> storedRetired(const Xapian::Database& db) {
  return decodeDocuments(db.get_metadata(std::string(kRetiredKey)));
}

inline std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Writes under the read lock when the index is in memory (searches read the same object); on the disk a
// writer is its own object and searches read the last commit.
class TWriteLock {
 public:
  TWriteLock(std::mutex& mutex, bool needed) : lock_(mutex, std::defer_lock) {
    if (needed) lock_.lock();
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

class TTimer {
 public:
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct TSearchIndex::TImpl {
  std::shared_ptr<const publication::TPublication> publication;
  TIndexOptions options;
  std::string folder;  // this publication's cache folder; "" in memory
  std::string dbPath;  // folder + "/index"

  // What searches read: the database on the disk (opened again when update() replaced it), or the index
  // in memory, which update() writes under the same lock.
  mutable std::mutex readMutex;
  mutable Xapian::Database reader;
  mutable bool readerOpen = false;
  bool inMemory = false;
  Xapian::WritableDatabase memory;
  std::string language = "en";
  std::string note;

  std::mutex updateMutex;
  std::atomic<bool> updating{false};
  mutable std::atomic<bool> damaged{false};
  std::atomic<size_t> pagesIndexed{0};
  std::atomic<size_t> pagesTotal{0};
  std::atomic<bool> complete{false};

  void setLanguage(std::string value);
  void useMemory(std::string why);
  // The state an index on the disk was left in; a damaged or foreign one is made anew by update().
  void readStoredState();
  // The database a search reads, at its last commit; null before any index exists. Under readMutex.
  Xapian::Database* openReader() const;
  void closeReader();

  TIndexSummary update(const std::function<void(const TIndexProgress&)>& progress, const std::atomic<bool>* cancel);
  void runUpdate(TIndexSummary& summary, const std::function<void(const TIndexProgress&)>& progress,
                 const std::atomic<bool>* cancel, bool anew = false);
  // The index's writer; `anew`: an empty index in place of the one there.
  Xapian::WritableDatabase openWriter(TIndexSummary& summary, bool anew);
  void stampNew(Xapian::WritableDatabase& db, TIndexSummary& summary);
  void compact(Xapian::WritableDatabase& writer);
  struct TRun;  // one update's writing (search_index_update.cpp)

  // The prints of the blocks the publication repeats, as the index last committed them (none when it
  // cannot be read: a snippet then shows what the page shows).
  std::vector<uint32_t> commonPrints() const;
};

}  // namespace lumora::search

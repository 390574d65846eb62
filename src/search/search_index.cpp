#include "search/search_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "help/help_sitemap.h"
#include "publication/name_tree.h"
#include "publication/publication.h"
#include "search/page_text.h"
#include "search/search_document.h"
#include "search/search_match.h"
#include "search/search_terms.h"

namespace lumora::search {

namespace fs = std::filesystem;
using publication::TPublication;
using publication::TPublicationKind;

namespace {

// The layout of everything this file and search_document.cpp store. Another value (an older program's
// index, or a newer one's) is made anew rather than misread.
constexpr std::string_view kFormat = "lumora-search 2";
constexpr std::string_view kFormatKey = "lumora:format";
constexpr std::string_view kSourceKey = "lumora:source";
constexpr std::string_view kLanguageKey = "lumora:language";
constexpr std::string_view kArchiveKey = "lumora:archive";    // an archive's size and time when last complete
constexpr std::string_view kCompleteKey = "lumora:complete";  // "1" when the last update finished
constexpr std::string_view kPagesKey = "lumora:pages";        // the publication's pages at the last update
constexpr std::string_view kIndexedKey = "lumora:indexed";    // pages indexed (not skipped) when committed
constexpr std::string_view kWordsKey = "lumora:words";        // the first number no word has
constexpr std::string_view kRetiredKey = "lumora:retired";    // encodeDocuments(): left out of every match

// The index keeps no term list of its pages (search_document.h); the flag goes with every writer.
constexpr int kWriterFlags = Xapian::DB_NO_SYNC | Xapian::DB_NO_TERMLIST;

// What the index's metadata holds of a word's number and of the retired documents, read by updates and
// searches alike.
std::optional<uint32_t> storedTermNumber(const Xapian::Database& db, const std::string& word) {
  return decodeTermNumber(db.get_metadata(std::string(kTermNumberKey) + word));
}
std::optional<std::vector<Xapian::docid>> storedRetired(const Xapian::Database& db) {
  return decodeDocuments(db.get_metadata(std::string(kRetiredKey)));
}

// Pages a publication may have in the index; a folder is looked through for TPublication's own limit of
// names anyway.
constexpr size_t kMaxIndexedPages = 1000000;
// Bytes of pages read between two commits at most: what Xapian holds in memory before writing it.
constexpr uint64_t kBatchBytes = 48ull << 20;

struct TManifestEntry {
  Xapian::docid Id = 0;
  std::string Stamp;
  bool Skipped = false;
};

std::string manifestValue(std::string_view path, std::string_view stamp, bool skipped) {
  std::string value(path);
  value += '\0';
  value += stamp;
  value += '\0';
  value += skipped ? '1' : '0';
  return value;
}

bool parseManifestValue(const std::string& value, std::string& path, TManifestEntry& entry) {
  const size_t first = value.find('\0');
  const size_t second = first == std::string::npos ? first : value.find('\0', first + 1);
  if (second == std::string::npos || second + 2 != value.size()) return false;
  path = value.substr(0, first);
  entry.Stamp = value.substr(first + 1, second - first - 1);
  entry.Skipped = value[second + 1] == '1';
  return true;
}

// A file's size and modification time, to the nanosecond; "" when it cannot be looked at.
std::string fileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return "s" + std::to_string(st.st_size) + "m" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

size_t parseCount(const std::string& text) { return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10); }

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The place of each topic of a compiled help file in its table of contents, by its name in the file
// (lower case): the names of the entries that lead to it, outermost first.
std::unordered_map<std::string, std::string> contentsPlaces(const TPublication& publication) {
  std::unordered_map<std::string, std::string> places;
  if (publication.kind() != TPublicationKind::Chm) return places;
  std::vector<std::string> chain;
  for (const help::TSitemapEntry& entry : help::parseSitemap(publication.contentsText(), publication.lcid())) {
    chain.resize(std::min<size_t>(chain.size(), static_cast<size_t>(std::max(entry.Level, 0))));
    while (chain.size() < static_cast<size_t>(std::max(entry.Level, 0))) chain.emplace_back();
    chain.push_back(entry.Name);
    std::string_view local = entry.Local;
    if (const size_t inside = local.find("::"); inside != std::string_view::npos) local.remove_prefix(inside + 2);
    local = local.substr(0, local.find_first_of("#?"));
    const std::string name = lowerAscii(publication::safeEntryName(local));
    if (name.empty()) continue;
    std::string place;
    for (const std::string& part : chain) {
      if (part.empty()) continue;
      if (!place.empty()) place += " > ";
      place += part;
    }
    places.try_emplace(name, std::move(place));
  }
  return places;
}

// The stemming language of a publication: a help file's language, else the LANG of its start page.
std::string publicationLanguage(const TPublication& publication) {
  if (publication.kind() == TPublicationKind::Chm && publication.lcid() != 0)
    return stemLanguageOfLcid(publication.lcid());
  const std::string start = publication.startPage();
  if (!start.empty()) {
    if (const auto page = readPage(start)) return stemLanguage(page->Text.Language);
  }
  return "en";
}

class TTimer {
 public:
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::string defaultCacheRoot() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') return std::string(cache) + "/lumora";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/lumora";
  return {};
}

std::string indexFolder(const std::string& cacheRoot, const std::string& source) {
  return cacheRoot + "/" + hex(hashBytes(source));
}

struct TSearchIndex::TImpl {
  std::shared_ptr<const TPublication> publication;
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

  void setLanguage(std::string value) {
    std::lock_guard lock(readMutex);
    language = value.empty() ? "en" : std::move(value);
  }

  void useMemory(std::string why) {
    std::lock_guard lock(readMutex);
    inMemory = true;
    note = std::move(why);
    folder.clear();
    dbPath.clear();
    memory = Xapian::WritableDatabase(std::string(), Xapian::DB_BACKEND_INMEMORY);
    reader = memory;
    readerOpen = true;
    pagesIndexed = 0;
    complete = false;
  }

  // The state an index on the disk was left in; a damaged or foreign one is made anew by update().
  void readStoredState() {
    std::lock_guard lock(readMutex);
    try {
      Xapian::Database db(dbPath);
      if (db.get_metadata(std::string(kFormatKey)) != kFormat ||
          db.get_metadata(std::string(kSourceKey)) != publication->source()) {
        damaged = true;
        return;
      }
      language = db.get_metadata(std::string(kLanguageKey));
      if (language.empty()) language = "en";
      pagesIndexed = parseCount(db.get_metadata(std::string(kIndexedKey)));
      pagesTotal = parseCount(db.get_metadata(std::string(kPagesKey)));
      complete = db.get_metadata(std::string(kCompleteKey)) == "1";
      reader = db;
      readerOpen = true;
    } catch (const Xapian::DatabaseNotFoundError&) {
      // Never indexed yet.
    } catch (const Xapian::Error&) {
      damaged = true;
    }
  }

  // The database a search reads, at its last commit; null before any index exists. Under readMutex.
  Xapian::Database* openReader() const {
    if (inMemory) return &reader;
    try {
      if (!readerOpen) {
        reader = Xapian::Database(dbPath);
        readerOpen = true;
      } else {
        reader.reopen();
      }
    } catch (const Xapian::DatabaseNotFoundError&) {
      readerOpen = false;
      return nullptr;
    } catch (const Xapian::DatabaseOpeningError&) {
      readerOpen = false;
      return nullptr;
    }
    return &reader;
  }

  void closeReader() {
    std::lock_guard lock(readMutex);
    if (inMemory) return;
    reader = Xapian::Database();
    readerOpen = false;
  }

  TIndexSummary update(const std::function<void(const TIndexProgress&)>& progress, const std::atomic<bool>* cancel);
  void runUpdate(TIndexSummary& summary, const std::function<void(const TIndexProgress&)>& progress,
                 const std::atomic<bool>* cancel, bool anew = false);
  // The index's writer; `anew`: an empty index in place of the one there.
  Xapian::WritableDatabase openWriter(TIndexSummary& summary, bool anew);
  void stampNew(Xapian::WritableDatabase& db, TIndexSummary& summary);
  void compact(Xapian::WritableDatabase& writer);
};

namespace {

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

}  // namespace

Xapian::WritableDatabase TSearchIndex::TImpl::openWriter(TIndexSummary& summary, bool anew) {
  if (inMemory) return memory;
  if (!damaged && !anew) {
    try {
      Xapian::WritableDatabase db(dbPath, Xapian::DB_CREATE_OR_OPEN | kWriterFlags);
      const std::string format = db.get_metadata(std::string(kFormatKey));
      if (format.empty() && db.get_doccount() == 0) {
        stampNew(db, summary);
        return db;
      }
      if (format == kFormat && db.get_metadata(std::string(kSourceKey)) == publication->source()) {
        setLanguage(db.get_metadata(std::string(kLanguageKey)));
        return db;
      }
    } catch (const Xapian::DatabaseLockError&) {
      throw;
    } catch (const Xapian::DatabaseCreateError&) {
      throw;
    } catch (const Xapian::Error&) {
      // Damaged or of another kind: made anew below.
    }
  }
  closeReader();
  std::error_code error;
  fs::remove_all(dbPath, error);
  Xapian::WritableDatabase db(dbPath, Xapian::DB_CREATE_OR_OVERWRITE | kWriterFlags);
  damaged = false;
  pagesIndexed = 0;
  complete = false;
  stampNew(db, summary);
  return db;
}

// A new, empty index: the publication's language, and the keys that say the index is ours and whose.
void TSearchIndex::TImpl::stampNew(Xapian::WritableDatabase& db, TIndexSummary& summary) {
  summary.Rebuilt = true;
  setLanguage(publicationLanguage(*publication));
  db.set_metadata(std::string(kFormatKey), std::string(kFormat));
  db.set_metadata(std::string(kSourceKey), publication->source());
  db.set_metadata(std::string(kLanguageKey), language);
  db.set_metadata(std::string(kWordsKey), encodeTermNumber(0));
  db.commit();
}

// A database written in batches leaves its blocks part empty; written out again in one pass it takes
// about half the room. The copy then takes the original's place in one step, under the writer's lock.
void TSearchIndex::TImpl::compact(Xapian::WritableDatabase& writer) {
  const std::string fresh = dbPath + ".new";
  std::error_code error;
  fs::remove_all(fresh, error);
  try {
    Xapian::Database(dbPath).compact(fresh, Xapian::DBCOMPACT_NO_RENUMBER);
  } catch (const Xapian::Error&) {
    fs::remove_all(fresh, error);
    return;  // the index stays as it is, larger
  }
  std::lock_guard lock(readMutex);
  reader = Xapian::Database();
  readerOpen = false;
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, dbPath.c_str(), RENAME_EXCHANGE) != 0) {
    // A file system without exchange: the old one moved aside first.
    const std::string old = dbPath + ".old";
    fs::remove_all(old, error);
    fs::rename(dbPath, old, error);
    if (!error) fs::rename(fresh, dbPath, error);
    if (error) fs::rename(old, dbPath, error);
    fs::remove_all(old, error);
  }
  writer.close();
  fs::remove_all(fresh, error);
}

TIndexSummary TSearchIndex::TImpl::update(const std::function<void(const TIndexProgress&)>& progress,
                                          const std::atomic<bool>* cancel) {
  std::lock_guard guard(updateMutex);
  updating = true;
  TTimer timer;
  TIndexSummary summary;
  // Damage found on the way (a table that does not read) makes the index anew, once.
  for (int attempt = 0;; ++attempt) {
    try {
      summary = TIndexSummary();
      runUpdate(summary, progress, cancel);
      break;
    } catch (const Xapian::DatabaseLockError&) {
      summary.Note = "Another program is updating the search index; searching what it has written so far.";
      break;
    } catch (const Xapian::DatabaseCorruptError& e) {
      damaged = true;
      if (attempt == 0) continue;
      updating = false;
      throw ESearchError("The search index is damaged (" + e.get_msg() + "); it is made anew at the next update.");
    } catch (const Xapian::Error& e) {
      updating = false;
      throw ESearchError("Cannot update the search index: " + e.get_description());
    }
  }
  summary.InMemory = inMemory;
  if (summary.Note.empty()) summary.Note = note;
  summary.Seconds = timer.seconds();
  updating = false;
  return summary;
}

void TSearchIndex::TImpl::runUpdate(TIndexSummary& summary, const std::function<void(const TIndexProgress&)>& progress,
                                    const std::atomic<bool>* cancel, bool anew) {
  const TPublication& pub = *publication;
  const std::vector<std::string> pages = pub.pages(kMaxIndexedPages);
  summary.Pages = pages.size();
  pagesTotal = pages.size();

  Xapian::WritableDatabase writer;
  try {
    writer = openWriter(summary, anew);
  } catch (const Xapian::DatabaseCreateError& e) {
    useMemory("The cache folder " + folder + " cannot be written (" + e.get_msg() + "): the index is kept in memory.");
    summary.Rebuilt = true;
    setLanguage(publicationLanguage(pub));
    writer = memory;
  } catch (const Xapian::DatabaseOpeningError& e) {
    useMemory("The cache folder " + folder + " cannot be written (" + e.get_msg() + "): the index is kept in memory.");
    summary.Rebuilt = true;
    setLanguage(publicationLanguage(pub));
    writer = memory;
  }
  // The index in memory is the object searches read: every use of it here is under their lock.
  const bool lockWrites = inMemory;
  if (inMemory) {
    bool fresh = false;
    {
      TWriteLock lock(readMutex, true);
      fresh = memory.get_metadata(std::string(kFormatKey)).empty();
      memory.set_metadata(std::string(kFormatKey), std::string(kFormat));
    }
    if (fresh && !summary.Rebuilt) {
      summary.Rebuilt = true;
      setLanguage(publicationLanguage(pub));
    }
  }

  std::vector<Xapian::docid> retired;
  uint32_t nextWord = 0;
  {
    TWriteLock lock(readMutex, lockWrites);
    const std::optional<std::vector<Xapian::docid>> stored = storedRetired(writer);
    const std::optional<uint32_t> words = decodeTermNumber(writer.get_metadata(std::string(kWordsKey)));
    if (!stored || (!words && writer.get_doccount() > 0 && !inMemory))
      throw Xapian::DatabaseCorruptError("the index's own keys");
    retired = *stored;
    nextWord = words.value_or(0);
  }

  // An archive that has not changed since the last complete update holds the same pages.
  const bool archive = pub.kind() != TPublicationKind::Folder;
  const std::string archiveStamp = archive ? fileStamp(pub.source()) : std::string();
  {
    TWriteLock lock(readMutex, lockWrites);
    if (archive && !summary.Rebuilt && !archiveStamp.empty() &&
        writer.get_metadata(std::string(kArchiveKey)) == archiveStamp &&
        writer.get_metadata(std::string(kCompleteKey)) == "1") {
      summary.Unchanged = writer.get_doccount() - retired.size();
      complete = true;
      return;
    }
  }

  // What the index holds, page by page.
  std::unordered_map<std::string, TManifestEntry> manifest;
  size_t indexed = 0;
  {
    TWriteLock lock(readMutex, lockWrites);
    for (auto it = writer.valuestream_begin(kManifestSlot); it != writer.valuestream_end(kManifestSlot); ++it) {
      std::string path;
      TManifestEntry entry;
      if (std::binary_search(retired.begin(), retired.end(), it.get_docid()) || !parseManifestValue(*it, path, entry))
        continue;
      entry.Id = it.get_docid();
      if (!entry.Skipped) ++indexed;
      manifest.emplace(std::move(path), std::move(entry));
    }
  }

  // The work: pages whose stamp differs from the stored one (a folder's pages are told by their size and
  // time; an archive's pages are all read, and told by their size and hash).
  const std::string& root = pub.root();
  struct TWork {
    std::string Page, Path, Stamp;
  };
  std::vector<TWork> work;
  std::unordered_set<std::string> present;
  for (const std::string& page : pages) {
    std::string path = page.starts_with(root) ? page.substr(root.size()) : page;
    present.insert(path);
    std::string stamp = archive ? std::string() : fileStamp(page);
    const auto known = manifest.find(path);
    if (!archive && known != manifest.end() && !stamp.empty() && known->second.Stamp == stamp) {
      ++summary.Unchanged;
      continue;
    }
    work.push_back({page, std::move(path), std::move(stamp)});
  }
  std::vector<Xapian::docid> removed;
  for (const auto& [path, entry] : manifest) {
    if (present.contains(path)) continue;
    removed.push_back(entry.Id);
    if (!entry.Skipped) --indexed;
  }
  // Retired documents cost room and time in every match: once they would be over a quarter of the index,
  // it is made anew instead.
  if (!inMemory && !summary.Rebuilt) {
    size_t retiring = retired.size() + removed.size();
    for (const TWork& item : work) retiring += archive ? 0 : manifest.count(item.Path);
    if (retiring * 4 > writer.get_doccount() + 64) {
      writer.close();
      summary = TIndexSummary();
      runUpdate(summary, progress, cancel, true);
      return;
    }
  }
  // A page's old document goes: for real in memory (whose backend keeps term lists), else retired. The
  // list and the words' count are written with every change, not only at commit(): a writer that is
  // dropped on an error commits what it holds, and the pages it added must not be found twice.
  const auto retire = [&](Xapian::docid id) {
    if (inMemory) {
      TWriteLock lock(readMutex, true);
      memory.delete_document(id);
    } else {
      retired.insert(std::upper_bound(retired.begin(), retired.end(), id), id);
      writer.set_metadata(std::string(kRetiredKey), encodeDocuments(retired));
    }
  };
  for (const Xapian::docid id : removed) retire(id);
  summary.Removed = removed.size();

  const auto places = contentsPlaces(pub);
  const std::string archivePrefix = pub.source() + "/";
  TStemmer stemmer([this] {
    std::lock_guard lock(readMutex);
    return language;
  }());
  TPageTerms terms(
      stemmer, nextWord,
      [&](const std::string& word) {
        TWriteLock lock(readMutex, lockWrites);
        return storedTermNumber(writer, word);
      },
      nextWord == 0);
  TIndexProgress step{0, work.size()};
  size_t sinceCommit = 0;
  uint64_t bytesSinceCommit = 0;
  TTimer sinceCommitTime;
  auto commit = [&] {
    TWriteLock lock(readMutex, lockWrites);
    writer.set_metadata(std::string(kIndexedKey), std::to_string(indexed));
    writer.set_metadata(std::string(kPagesKey), std::to_string(pages.size()));
    writer.commit();
    pagesIndexed = indexed;
    sinceCommit = 0;
    bytesSinceCommit = 0;
    sinceCommitTime = TTimer();
  };
  if (!removed.empty()) commit();

  for (const TWork& item : work) {
    if (cancel && cancel->load()) {
      summary.Cancelled = true;
      break;
    }
    std::string error;
    std::optional<TPageContent> content = readPage(item.Page, &error, archive);
    std::string stamp = item.Stamp;
    if (archive) stamp = content ? "s" + std::to_string(content->Size) + "h" + hex(content->Hash) : "unreadable";
    const auto known = manifest.find(item.Path);
    const bool isKnown = known != manifest.end();
    ++step.Done;
    if (archive && isKnown && known->second.Stamp == stamp && !known->second.Skipped) {
      ++summary.Unchanged;
      if (progress) progress(step);
      continue;
    }

    TPageRecord record;
    record.Path = item.Path;
    Xapian::Document document;
    std::string positions;
    if (!content) {
      record.Skipped = true;
      record.Title = item.Path;
      ++summary.Skipped;
    } else {
      const html::THtmlPageText& text = content->Text;
      record.Title = resultTitle(text, item.Page);
      std::string key = item.Page.starts_with(archivePrefix) ? item.Page.substr(archivePrefix.size()) : item.Path;
      if (const auto place = places.find(lowerAscii(key)); place != places.end()) record.Contents = place->second;
      terms.clear();
      terms.addBlock(text.Title, kTitleWeight);
      for (const html::TPageTextBlock& block : text.Blocks) {
        const uint32_t weight = block.Heading == 0 ? 1 : block.Heading <= 2 ? kMajorHeadingWeight : kMinorHeadingWeight;
        terms.addBlock(std::string_view(text.Text).substr(block.Start, block.Length), weight);
      }
      positions = terms.fill(document);
      bytesSinceCommit += content->Size;
      TWriteLock lock(readMutex, lockWrites);
      for (const auto& [word, number] : terms.numberedWords())
        writer.set_metadata(std::string(kTermNumberKey) + word, encodeTermNumber(number));
      if (!terms.numberedWords().empty())
        writer.set_metadata(std::string(kWordsKey), encodeTermNumber(terms.nextNumber()));
      for (const auto& [word, stem] : terms.stemmedWords()) {
        const std::string key = std::string(kStemFormsKey) + stem;
        std::string forms = writer.get_metadata(key);
        if (addStemForm(forms, word, kMaxWordForms)) writer.set_metadata(key, forms);
      }
    }
    document.add_value(kRecordSlot, encodeRecord(record, positions));
    document.add_value(kManifestSlot, manifestValue(item.Path, stamp, record.Skipped));
    {
      TWriteLock lock(readMutex, lockWrites);
      writer.add_document(document);
    }
    if (isKnown) {
      retire(known->second.Id);
      ++summary.Changed;
      if (!known->second.Skipped) --indexed;
    } else {
      ++summary.Added;
    }
    if (!record.Skipped) ++indexed;
    if (inMemory) pagesIndexed = indexed;
    if (++sinceCommit >= options.BatchPages || bytesSinceCommit >= kBatchBytes ||
        sinceCommitTime.seconds() >= options.CommitSeconds)
      commit();
    if (progress) progress(step);
  }

  {
    TWriteLock lock(readMutex, lockWrites);
    writer.set_metadata(std::string(kCompleteKey), summary.Cancelled ? "0" : "1");
    if (archive) writer.set_metadata(std::string(kArchiveKey), summary.Cancelled ? std::string() : archiveStamp);
  }
  commit();
  complete = !summary.Cancelled;
  if (inMemory) return;
  // Written in batches, an index takes about twice the room it needs: a rebuild or an update that rewrote
  // much of it is written out again in one pass.
  const size_t rewritten = summary.Added + summary.Changed + summary.Removed;
  if (summary.Rebuilt || rewritten * 4 >= std::max<size_t>(writer.get_doccount(), 1)) {
    compact(writer);
  } else {
    writer.close();
  }
  closeReader();
}

TSearchIndex::TSearchIndex(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TSearchIndex::~TSearchIndex() = default;

std::unique_ptr<TSearchIndex> TSearchIndex::open(std::shared_ptr<const TPublication> publication,
                                                 const TIndexOptions& options) {
  auto impl = std::make_unique<TImpl>();
  impl->publication = std::move(publication);
  impl->options = options;
  impl->options.BatchPages = std::max<size_t>(options.BatchPages, 1);
  const std::string root = options.CacheRoot.empty() ? defaultCacheRoot() : options.CacheRoot;
  if (options.InMemory) {
    impl->useMemory("");
  } else if (root.empty()) {
    impl->useMemory("There is no cache folder ($XDG_CACHE_HOME and $HOME are unset): the index is kept in memory.");
  } else {
    impl->folder = indexFolder(root, impl->publication->source());
    impl->dbPath = impl->folder + "/index";
    std::error_code error;
    fs::create_directories(impl->folder, error);
    if (error || !fs::is_directory(impl->folder)) {
      const std::string folder = impl->folder;
      impl->useMemory("The cache folder " + folder + " cannot be written (" +
                      (error ? error.message() : std::string("not a folder")) + "): the index is kept in memory.");
    } else {
      impl->readStoredState();
    }
  }
  return std::unique_ptr<TSearchIndex>(new TSearchIndex(std::move(impl)));
}

TIndexSummary TSearchIndex::update(const std::function<void(const TIndexProgress&)>& progress,
                                   const std::atomic<bool>* cancel) {
  return impl_->update(progress, cancel);
}

TIndexState TSearchIndex::state() const {
  TIndexState state;
  state.PagesIndexed = impl_->pagesIndexed;
  state.PagesTotal = impl_->pagesTotal;
  state.Complete = impl_->complete && !impl_->damaged;
  state.Updating = impl_->updating;
  std::lock_guard lock(impl_->readMutex);
  state.InMemory = impl_->inMemory;
  state.Folder = impl_->folder;
  state.Note = impl_->note;
  return state;
}

std::string TSearchIndex::language() const {
  std::lock_guard lock(impl_->readMutex);
  return impl_->language;
}

THitFinder TSearchIndex::hitFinder(std::string_view query) const { return THitFinder(query, language()); }

std::vector<std::string> TSearchIndex::highlightTerms(std::string_view query) const {
  return THitFinder(query, language()).terms();
}

TSearchResults TSearchIndex::search(std::string_view text, size_t offset, size_t limit,
                                    const TSnippetMarks& marks) const {
  // A list shows tens of results at a time; each costs a read of its page for the snippet.
  static constexpr size_t kMaxLimit = 1000;
  TSearchResults results;
  const TQuery query = parseQuery(text);
  std::string language;
  {
    std::lock_guard lock(impl_->readMutex);
    language = impl_->language;
    results.PagesIndexed = impl_->pagesIndexed;
    results.PagesTotal = impl_->pagesTotal;
    results.Complete = impl_->complete && !impl_->damaged;
    if (!query.hasWanted()) return results;
    TStemmer stemmer(language);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        Xapian::Database* db = impl_->openReader();
        if (!db || db->get_doccount() == 0) return results;
        TMatchPlan plan = planMatch(query, stemmer, [&](const std::string& stem) {
          return stemForms(db->get_metadata(std::string(kStemFormsKey) + stem));
        });
        const std::optional<std::vector<Xapian::docid>> retired = storedRetired(*db);
        if (!retired) throw Xapian::DatabaseCorruptError("the list of retired pages");
        if (!plan.Decider && !retired->empty()) plan.Decider = std::make_unique<TPageDecider>();
        if (plan.Decider) {
          plan.Decider->prepare(*db, *retired, [&](const std::string& word) { return storedTermNumber(*db, word); });
        }
        Xapian::Enquire enquire(*db);
        enquire.set_query(plan.Query);
        enquire.set_weighting_scheme(Xapian::BM25Weight());
        // Every match looked at, not only the best: the count a list says is the number of pages it would
        // hold, where Xapian would otherwise guess it from the words' frequencies.
        const Xapian::MSet mset = enquire.get_mset(static_cast<Xapian::doccount>(std::min<size_t>(offset, UINT32_MAX)),
                                                   static_cast<Xapian::doccount>(std::min(limit, kMaxLimit)),
                                                   db->get_doccount(), nullptr, plan.Decider.get());
        if (plan.Decider && plan.Decider->damaged > 0)
          throw Xapian::DatabaseCorruptError("page data does not fit its terms");
        results.Matches = mset.get_matches_estimated();
        results.Hits.clear();
        for (auto item = mset.begin(); item != mset.end(); ++item) {
          TPageRecord record;
          if (!decodeRecord(item.get_document().get_value(kRecordSlot), record))
            throw Xapian::DatabaseCorruptError("page data");
          TSearchHit hit;
          hit.Page = impl_->publication->root() + record.Path;
          hit.Title = record.Title;
          hit.Contents = record.Contents;
          hit.Score = item.get_weight();
          results.Hits.push_back(std::move(hit));
        }
        break;
      } catch (const Xapian::DatabaseModifiedError&) {
        // Written while read: read again at the newest commit.
        impl_->readerOpen = false;
        if (attempt == 1) throw ESearchError("The search index changed too fast to be read; search again.");
      } catch (const Xapian::DatabaseCorruptError& e) {
        impl_->damaged = true;
        throw ESearchError("The search index is damaged (" + e.get_msg() + "); it is made anew at the next update.");
      } catch (const Xapian::Error& e) {
        throw ESearchError("Cannot search the index: " + e.get_description());
      }
    }
  }
  // Snippets from the pages themselves, outside the lock: reading pages is the slow part.
  if (!marks.Make) return results;
  const THitFinder finder(text, language);
  for (TSearchHit& hit : results.Hits) {
    if (const std::optional<html::THtmlPageText> page = readPageStart(hit.Page))
      hit.Snippet = makeSnippet(*page, finder.find(page->Text), marks);
  }
  return results;
}

std::string TSearchIndex::snippet(const std::string& page, std::string_view query, const TSnippetMarks& marks) const {
  const std::optional<html::THtmlPageText> text = readPageStart(page);
  if (!text) return {};
  return makeSnippet(*text, hitFinder(query).find(text->Text), marks);
}

}  // namespace lumora::search

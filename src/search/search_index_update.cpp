// Building and updating the index: the pages read, their terms and prints, what changed since the last
// update, and the pages indexed again when the blocks the publication repeats changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <xapian.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "help/help_sitemap.h"
#include "publication/name_tree.h"
#include "publication/publication.h"
#include "search/page_text.h"
#include "search/search_boilerplate.h"
#include "search/search_document.h"
#include "search/search_index_impl.h"
#include "search/search_match.h"
#include "search/search_terms.h"

namespace lumora::search {

namespace fs = std::filesystem;
using publication::TPublication;
using publication::TPublicationKind;

namespace {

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
namespace {

// Pages read before indexing to tell which blocks the publication repeats: all the pages to index when they
// are as few, else, when most pages are to be read anyway, a sample of the publication (a block found at
// the ends of half the pages is found at the ends of about half of these).
constexpr size_t kSamplePages = 64;

struct TWork {
  std::string Page, Path, Stamp;
};

}  // namespace

// One update's writing: the pages it indexes, the documents it retires, its commits.
struct TSearchIndex::TImpl::TRun {
  TImpl& index;
  TIndexSummary& summary;
  const std::function<void(const TIndexProgress&)>& progress;
  const std::atomic<bool>* cancel;
  const TPublication& pub;
  const std::vector<std::string>& pages;
  Xapian::WritableDatabase& writer;
  const bool lockWrites;  // the index in memory is the object searches read: written under their lock
  const bool archive;
  std::vector<Xapian::docid> retired;
  std::unordered_map<std::string, TManifestEntry> manifest;
  size_t indexed = 0;
  std::vector<uint32_t> common;  // the prints pages are indexed with as common
  // Whether `common` was worked out from every page (the pages to index read ahead), and the prints of the
  // pages not indexed again then.
  bool predicted = false;
  std::vector<std::pair<Xapian::docid, TPagePrints>> kept;
  std::unordered_map<std::string, TPageContent> sampled;  // pages read ahead, by path, until indexed
  std::unordered_map<std::string, std::string> places;
  std::string archivePrefix;
  TStemmer stemmer;
  std::optional<TPageTerms> terms;
  TIndexProgress step;
  size_t sinceCommit = 0;
  uint64_t bytesSinceCommit = 0;
  TTimer sinceCommitTime;

  TRun(TImpl& index, TIndexSummary& summary, const std::function<void(const TIndexProgress&)>& progress,
       const std::atomic<bool>* cancel, const std::vector<std::string>& pages, Xapian::WritableDatabase& writer)
      : index(index),
        summary(summary),
        progress(progress),
        cancel(cancel),
        pub(*index.publication),
        pages(pages),
        writer(writer),
        lockWrites(index.inMemory),
        archive(pub.kind() != TPublicationKind::Folder),
        stemmer([&index] {
          std::lock_guard lock(index.readMutex);
          return index.language;
        }()) {}

  bool cancelled() const { return cancel && cancel->load(); }

  void startTerms(uint32_t nextWord) {
    terms.emplace(
        stemmer, nextWord,
        [this](const std::string& word) {
          TWriteLock lock(index.readMutex, lockWrites);
          return storedTermNumber(writer, word);
        },
        nextWord == 0);
  }

  // A page's old document goes: for real in memory (whose backend keeps term lists), else retired. The
  // list is written with every change, not only at commit(): a writer that is dropped on an error commits
  // what it holds, and the pages it added must not be found twice.
  void retire(Xapian::docid id) {
    if (index.inMemory) {
      TWriteLock lock(index.readMutex, true);
      index.memory.delete_document(id);
    } else {
      retired.insert(std::upper_bound(retired.begin(), retired.end(), id), id);
      writer.set_metadata(std::string(kRetiredKey), encodeDocuments(retired));
    }
  }

  void commit() {
    TWriteLock lock(index.readMutex, lockWrites);
    writer.set_metadata(std::string(kIndexedKey), std::to_string(indexed));
    writer.set_metadata(std::string(kPagesKey), std::to_string(pages.size()));
    writer.commit();
    index.pagesIndexed = indexed;
    sinceCommit = 0;
    bytesSinceCommit = 0;
    sinceCommitTime = TTimer();
  }

  void storeCommon() {
    TWriteLock lock(index.readMutex, lockWrites);
    writer.set_metadata(std::string(kCommonKey), encodePrints(common));
  }

  // What tells a page inside an archive as it is now.
  static std::string archiveStamp(const TPageContent& content) {
    return "s" + std::to_string(content.Size) + "h" + hex(content.Hash);
  }

  // Reads `page` ahead of indexing it and counts its prints; nothing counted for a page inside an archive
  // that `known` says is indexed as it is. False for such a page.
  bool readAhead(const std::string& page, TPrintCounter& counter, const TManifestEntry* known = nullptr) {
    std::optional<TPageContent> content = readPage(page, nullptr, archive);
    if (!content) return true;
    const TPageContent& read = sampled.emplace(page, std::move(*content)).first->second;
    if (archive && known && !known->Skipped && known->Stamp == archiveStamp(read)) return false;
    std::vector<bool> boilerplate;
    counter.add(pagePrints(read.Text, blockPrints(read.Text), {}, boilerplate));
    return true;
  }

  // The common prints of a sample of the publication's pages, spread over it.
  void sampleCommon() {
    TPrintCounter counter;
    const size_t count = std::min(pages.size(), kSamplePages);
    for (size_t i = 0; i < count; ++i) readAhead(pages[i * pages.size() / count], counter);
    common = counter.common();
  }

  // The common prints once `work` is indexed: the pages to index read ahead, the others' prints as the index
  // keeps them.
  void predictCommon(const std::vector<TWork>& work) {
    TPrintCounter counter;
    std::vector<Xapian::docid> leaving;
    for (const TWork& item : work) {
      const auto known = manifest.find(item.Path);
      const TManifestEntry* entry = known == manifest.end() ? nullptr : &known->second;
      if (readAhead(item.Page, counter, entry) && entry) leaving.push_back(entry->Id);
    }
    std::sort(leaving.begin(), leaving.end());
    eachPage([&](Xapian::docid id, TPagePrints&& prints) {
      if (std::binary_search(leaving.begin(), leaving.end(), id)) return;
      counter.add(prints);
      kept.emplace_back(id, std::move(prints));
    });
    common = counter.common();
    predicted = true;
  }

  // Each page's prints as the index holds them, retired pages left out.
  void eachPage(const std::function<void(Xapian::docid, TPagePrints&&)>& visit) {
    TWriteLock lock(index.readMutex, lockWrites);
    for (auto it = writer.valuestream_begin(kPrintsSlot); it != writer.valuestream_end(kPrintsSlot); ++it) {
      if (std::binary_search(retired.begin(), retired.end(), it.get_docid())) continue;
      TPagePrints prints;
      if (!decodePagePrints(*it, prints)) throw Xapian::DatabaseCorruptError("the prints of a page");
      visit(it.get_docid(), std::move(prints));
    }
  }

  // Indexes the page of `item` (`known`: its entry in the index, when it has one). False when the page,
  // inside an archive, turned out unchanged.
  bool indexPage(const TWork& item, const TManifestEntry* known) {
    std::optional<TPageContent> content;
    if (auto read = sampled.extract(item.Page)) {
      content = std::move(read.mapped());
    } else {
      content = readPage(item.Page, nullptr, archive);
    }
    std::string stamp = item.Stamp;
    if (archive) stamp = content ? archiveStamp(*content) : "unreadable";
    if (archive && known && known->Stamp == stamp && !known->Skipped) return false;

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
      // Navigation and the blocks the publication repeats are found but weigh nothing.
      std::vector<bool> boilerplate;
      const TPagePrints prints = pagePrints(text, blockPrints(text), common, boilerplate);
      terms->clear();
      terms->addBlock(text.Title, kTitleWeight);
      for (size_t i = 0; i < text.Blocks.size(); ++i) {
        const html::TPageTextBlock& block = text.Blocks[i];
        const uint32_t weight = boilerplate[i]       ? 0
                                : block.Heading == 0 ? 1
                                : block.Heading <= 2 ? kMajorHeadingWeight
                                                     : kMinorHeadingWeight;
        terms->addBlock(std::string_view(text.Text).substr(block.Start, block.Length), weight);
      }
      positions = terms->fill(document);
      document.add_value(kPrintsSlot, encodePagePrints(prints));
      bytesSinceCommit += content->Size;
      TWriteLock lock(index.readMutex, lockWrites);
      for (const auto& [word, number] : terms->numberedWords())
        writer.set_metadata(std::string(kTermNumberKey) + word, encodeTermNumber(number));
      if (!terms->numberedWords().empty())
        writer.set_metadata(std::string(kWordsKey), encodeTermNumber(terms->nextNumber()));
      for (const auto& [word, stem] : terms->stemmedWords()) {
        const std::string formsKey = std::string(kStemFormsKey) + stem;
        std::string forms = writer.get_metadata(formsKey);
        if (addStemForm(forms, word, kMaxWordForms)) writer.set_metadata(formsKey, forms);
      }
    }
    document.add_value(kRecordSlot, encodeRecord(record, positions));
    document.add_value(kManifestSlot, manifestValue(item.Path, stamp, record.Skipped));
    {
      TWriteLock lock(index.readMutex, lockWrites);
      writer.add_document(document);
    }
    if (known) {
      retire(known->Id);
      if (!known->Skipped) --indexed;
    }
    if (!record.Skipped) ++indexed;
    if (index.inMemory) index.pagesIndexed = indexed;
    if (++sinceCommit >= index.options.BatchPages || bytesSinceCommit >= kBatchBytes ||
        sinceCommitTime.seconds() >= index.options.CommitSeconds)
      commit();
    return true;
  }

  // The common prints as the pages now are, and the pages indexed with others indexed again: a block that
  // became common, or stopped being so, weighs as it should in every page that holds it.
  void settleCommon() {
    std::vector<Xapian::docid> stale;
    if (predicted) {
      // The pages indexed now were indexed with the common prints as they are.
      for (const auto& [id, prints] : kept)
        if (needsReindexing(prints, common)) stale.push_back(id);
    } else {
      TPrintCounter counter;
      eachPage([&](Xapian::docid, TPagePrints&& prints) { counter.add(prints); });
      std::vector<uint32_t> now = counter.common();
      if (now != common) {
        common = std::move(now);
        storeCommon();
      }
      eachPage([&](Xapian::docid id, TPagePrints&& prints) {
        if (needsReindexing(prints, common)) stale.push_back(id);
      });
    }
    step.Total += stale.size();
    const std::string& root = pub.root();
    for (const Xapian::docid id : stale) {
      if (cancelled()) {
        summary.Cancelled = true;
        return;
      }
      std::string path;
      TManifestEntry entry;
      {
        TWriteLock lock(index.readMutex, lockWrites);
        if (!parseManifestValue(writer.get_document(id, Xapian::DOC_ASSUME_VALID).get_value(kManifestSlot), path,
                                entry))
          throw Xapian::DatabaseCorruptError("the manifest of a page");
      }
      entry.Id = id;
      const std::string page = root + path;
      TWork item{page, path, archive ? std::string() : fileStamp(page)};
      // An archive's page is told by its bytes: the same stamp would leave it as it is.
      if (archive) entry.Stamp.clear();
      ++step.Done;
      if (indexPage(item, &entry)) ++summary.Reindexed;
      if (progress) progress(step);
    }
  }
};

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

  TRun run(*this, summary, progress, cancel, pages, writer);
  const bool lockWrites = run.lockWrites;
  const bool archive = run.archive;
  uint32_t nextWord = 0;
  bool wasComplete = false;
  {
    TWriteLock lock(readMutex, lockWrites);
    const std::optional<std::vector<Xapian::docid>> stored = storedRetired(writer);
    const std::optional<uint32_t> words = decodeTermNumber(writer.get_metadata(std::string(kWordsKey)));
    const std::optional<std::vector<uint32_t>> common = decodePrints(writer.get_metadata(std::string(kCommonKey)));
    if (!stored || !common || (!words && writer.get_doccount() > 0 && !inMemory))
      throw Xapian::DatabaseCorruptError("the index's own keys");
    run.retired = *stored;
    run.common = *common;
    nextWord = words.value_or(0);
    wasComplete = writer.get_metadata(std::string(kCompleteKey)) == "1";
  }

  // An archive that has not changed since the last complete update holds the same pages.
  const std::string archiveStamp = archive ? fileStamp(pub.source()) : std::string();
  if (archive && !summary.Rebuilt && !archiveStamp.empty() && wasComplete) {
    TWriteLock lock(readMutex, lockWrites);
    if (writer.get_metadata(std::string(kArchiveKey)) == archiveStamp) {
      summary.Unchanged = writer.get_doccount() - run.retired.size();
      complete = true;
      return;
    }
  }

  // What the index holds, page by page.
  {
    TWriteLock lock(readMutex, lockWrites);
    for (auto it = writer.valuestream_begin(kManifestSlot); it != writer.valuestream_end(kManifestSlot); ++it) {
      std::string path;
      TManifestEntry entry;
      if (std::binary_search(run.retired.begin(), run.retired.end(), it.get_docid()) ||
          !parseManifestValue(*it, path, entry))
        continue;
      entry.Id = it.get_docid();
      if (!entry.Skipped) ++run.indexed;
      run.manifest.emplace(std::move(path), std::move(entry));
    }
  }

  // The work: pages whose stamp differs from the stored one (a folder's pages are told by their size and
  // time; an archive's pages are all read, and told by their size and hash).
  const std::string& root = pub.root();
  std::vector<TWork> work;
  std::unordered_set<std::string> present;
  for (const std::string& page : pages) {
    std::string path = page.starts_with(root) ? page.substr(root.size()) : page;
    present.insert(path);
    std::string stamp = archive ? std::string() : fileStamp(page);
    const auto known = run.manifest.find(path);
    if (!archive && known != run.manifest.end() && !stamp.empty() && known->second.Stamp == stamp) {
      ++summary.Unchanged;
      continue;
    }
    work.push_back({page, std::move(path), std::move(stamp)});
  }
  std::vector<Xapian::docid> removed;
  for (const auto& [path, entry] : run.manifest) {
    if (present.contains(path)) continue;
    removed.push_back(entry.Id);
    if (!entry.Skipped) --run.indexed;
  }
  // Retired documents cost room and time in every match: once they would be over a quarter of the index,
  // it is made anew instead.
  if (!inMemory && !summary.Rebuilt) {
    size_t retiring = run.retired.size() + removed.size();
    for (const TWork& item : work) retiring += archive ? 0 : run.manifest.count(item.Path);
    if (retiring * 4 > writer.get_doccount() + 64) {
      writer.close();
      summary = TIndexSummary();
      runUpdate(summary, progress, cancel, true);
      return;
    }
  }
  for (const Xapian::docid id : removed) run.retire(id);
  summary.Removed = removed.size();

  run.places = contentsPlaces(pub);
  run.archivePrefix = pub.source() + "/";
  run.startTerms(nextWord);
  // Which blocks are common is known once every page is read: the pages are indexed with what the pages to
  // index and the others say when they are few, with what a sample says when most pages are read anew, else
  // with what the index knew; settleCommon() mends the guesses.
  if (!work.empty() && work.size() <= kSamplePages) {
    run.predictCommon(work);
    run.storeCommon();
  } else if (summary.Rebuilt || (!archive && work.size() * 2 >= pages.size() && !work.empty())) {
    run.sampleCommon();
    run.storeCommon();
  }
  run.step = TIndexProgress{0, work.size()};
  if (!removed.empty()) run.commit();

  for (const TWork& item : work) {
    if (run.cancelled()) {
      summary.Cancelled = true;
      break;
    }
    const auto known = run.manifest.find(item.Path);
    const bool isKnown = known != run.manifest.end();
    ++run.step.Done;
    if (!run.indexPage(item, isKnown ? &known->second : nullptr)) {
      ++summary.Unchanged;
    } else if (isKnown) {
      ++summary.Changed;
    } else {
      ++summary.Added;
    }
    if (progress) progress(run.step);
  }
  // Unless nothing changed since a complete update, which settled them.
  const bool changed = summary.Added + summary.Changed + summary.Removed > 0;
  if (!summary.Cancelled && (changed || !wasComplete)) run.settleCommon();

  {
    TWriteLock lock(readMutex, lockWrites);
    writer.set_metadata(std::string(kCompleteKey), summary.Cancelled ? "0" : "1");
    if (archive) writer.set_metadata(std::string(kArchiveKey), summary.Cancelled ? std::string() : archiveStamp);
  }
  run.commit();
  complete = !summary.Cancelled;
  if (inMemory) return;
  // Written in batches, an index takes about twice the room it needs: a rebuild or an update that rewrote
  // much of it is written out again in one pass.
  const size_t rewritten = summary.Added + summary.Changed + summary.Removed + summary.Reindexed;
  if (summary.Rebuilt || rewritten * 4 >= std::max<size_t>(writer.get_doccount(), 1)) {
    compact(writer);
  } else {
    writer.close();
  }
  closeReader();
}

}  // namespace lumora::search

/*
 * Opens a publication's search index and searches it. The index lives on disk under a cache folder
 * named by a hash of the publication's source, or in memory when there is no usable folder. TImpl
 * holds the shared state behind readMutex. open() chooses where the index lives and reads the
 * progress its metadata records. search() opens or reopens the reader at the newest commit, plans
 * the query with each stem expanded to its stored forms, leaves retired documents out through a
 * decider, and builds each hit from the document's record value. Snippets are made after the lock
 * is released, from each page read again with the shared boilerplate of the common prints taken
 * out.
 */
#include "search/search_index.h"

#include <xapian.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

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

namespace {

// An empty value gives 0, and so does text that strtoull cannot read as a number.
size_t parseCount(const std::string& text) { return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10); }

}  // namespace

std::string defaultCacheRoot() {
  // XDG_CACHE_HOME is used only when it is an absolute path; otherwise HOME/.cache is used. An
  // empty result makes open() keep the index in memory.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') return std::string(cache) + "/lumora";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/lumora";
  return {};
}

std::string indexFolder(const std::string& cacheRoot, const std::string& source) {
  // Each source gets its own folder under the root: the hex form of the hash of its source string.
  return cacheRoot + "/" + hex(hashBytes(source));
}

void TSearchIndex::TImpl::setLanguage(std::string value) {
  std::lock_guard lock(readMutex);
  language = value.empty() ? "en" : std::move(value);
}

// Nothing is stored in memory, so the progress counters start again from zero. The in-memory
// database is itself the reader, which is why readerOpen is set here and openReader() never
// reopens it.
void TSearchIndex::TImpl::useMemory(std::string why) {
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

void TSearchIndex::TImpl::readStoredState() {
  std::lock_guard lock(readMutex);
  try {
    // An index written in another format, or for another source, is marked damaged rather than
    // read, and the reader stays closed.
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
    // Any other Xapian error in reading the stored state also marks the index damaged.
    damaged = true;
  }
}

// Callers hold readMutex, since this changes reader from a const method. The first call opens the
// database, and later calls reopen it so that a search sees the newest commit an update wrote. A
// missing or unopenable database gives nullptr and leaves readerOpen false, so the next call tries
// a fresh open. Other Xapian errors reach the caller.
Xapian::Database* TSearchIndex::TImpl::openReader() const {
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

void TSearchIndex::TImpl::closeReader() {
  std::lock_guard lock(readMutex);
  if (inMemory) return;
  reader = Xapian::Database();
  readerOpen = false;
}

// Gives an empty list when there is no index, when the stored value does not decode, or when
// reading fails.
std::vector<uint32_t> TSearchIndex::TImpl::commonPrints() const {
  std::lock_guard lock(readMutex);
  try {
    if (const Xapian::Database* db = openReader())
      return decodePrints(db->get_metadata(std::string(kCommonKey))).value_or(std::vector<uint32_t>());
  } catch (const Xapian::Error&) {
    // Written meanwhile, or damaged: the next search says so.
  }
  return {};
}

TSearchIndex::TSearchIndex(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TSearchIndex::~TSearchIndex() = default;

std::unique_ptr<TSearchIndex> TSearchIndex::open(std::shared_ptr<const TPublication> publication,
                                                 const TIndexOptions& options) {
  auto impl = std::make_unique<TImpl>();
  impl->publication = std::move(publication);
  impl->options = options;
  // At least one page a batch, even when the options ask for zero.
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
    // If the folder cannot be created, or the path is not a folder, the index is kept in memory
    // with a note that names the folder and the reason.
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
  // Complete is reported false whenever the index is known to be damaged, whatever its metadata
  // said.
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
  std::optional<std::vector<uint32_t>> common;
  std::string language;
  {
    std::lock_guard lock(impl_->readMutex);
    language = impl_->language;
    results.PagesIndexed = impl_->pagesIndexed;
    results.PagesTotal = impl_->pagesTotal;
    results.Complete = impl_->complete && !impl_->damaged;
    // A query with nothing wanted returns only the counts and no hits.
    if (!query.hasWanted()) return results;
    TStemmer stemmer(language);
    // Two attempts. When a DatabaseModifiedError occurs, readerOpen is cleared, so the second
    // attempt opens the database anew at the newest commit. A second such error becomes an
    // ESearchError.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        Xapian::Database* db = impl_->openReader();
        // With no database, or one that holds no documents, the result has no hits.
        if (!db || db->get_doccount() == 0) return results;
        TMatchPlan plan = planMatch(query, stemmer, [&](const std::string& stem) {
          return stemForms(db->get_metadata(std::string(kStemFormsKey) + stem));
        });
        const std::optional<std::vector<Xapian::docid>> retired = storedRetired(*db);
        if (!retired) throw Xapian::DatabaseCorruptError("the list of retired pages");
        // A decider is made even when the plan needs none if any documents are retired: old
        // documents of changed or removed pages stay in the index and must be left out of every
        // match.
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
        // The decider counts pages whose data does not fit their terms; any such page is treated
        // as corruption.
        if (plan.Decider && plan.Decider->damaged > 0)
          throw Xapian::DatabaseCorruptError("page data does not fit its terms");
        results.Matches = mset.get_matches_estimated();
        results.Hits.clear();
        // The common prints are read in the same pass as the hits, so the snippets later strip
        // boilerplate by the same commit the matches came from.
        common = decodePrints(db->get_metadata(std::string(kCommonKey)));
        if (!common) throw Xapian::DatabaseCorruptError("the repeated blocks");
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
        // Setting damaged makes state() and later results report the index as incomplete.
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
  // To get here the search loop must have broken out after a successful attempt, so common is set.
  // The empty fallback only guards against a case that cannot occur.
  const std::vector<uint32_t> repeated = common.value_or(std::vector<uint32_t>());
  for (TSearchHit& hit : results.Hits) {
    // A page that cannot be read again keeps an empty snippet; its hit is still listed.
    if (const std::optional<html::THtmlPageText> page = readPageStart(hit.Page)) {
      const html::THtmlPageText own = ownText(*page, repeated);
      hit.Snippet = makeSnippet(own, finder.find(own.Text), marks);
    }
  }
  return results;
}

std::string TSearchIndex::snippet(const std::string& page, std::string_view query, const TSnippetMarks& marks) const {
  const std::optional<html::THtmlPageText> text = readPageStart(page);
  if (!text) return {};
  // commonPrints() takes readMutex itself, so this single-page snippet reads the prints at
  // whatever commit is newest at the time of the call.
  const html::THtmlPageText own = ownText(*text, impl_->commonPrints());
  return makeSnippet(own, hitFinder(query).find(own.Text), marks);
}

}  // namespace lumora::search

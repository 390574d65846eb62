#pragma once
// The index of every page of a publication, for searching it as a whole.
//
// Where it lives: $XDG_CACHE_HOME/lumora/ (~/.cache/lumora/ without it), one folder per publication named by
// a hash of the publication's source path, holding a Xapian database ("index"). Besides each page's terms
// it keeps the page's path, size and time (for a page inside a ZIP or CHM file: its size and a hash of its
// bytes, looked at only when the archive's own size or time changed), so that update() re-reads only pages
// that changed, adds new ones and drops removed ones. An index that is damaged, of another format or of
// another publication is made anew. A cache folder that cannot be written gives an index in memory, for as
// long as the object lives (state().InMemory, and update()'s summary, say so).
//
// No page text is stored: a result's snippet is made from the page, read again, when the result is asked
// for. Navigation and the blocks the publication repeats on its pages find a page but weigh nothing in its
// ranking and make no snippet (search_boilerplate.h). The index takes about half the size of the pages'
// text (bench/search/search_bench measures it).
// A changed or removed page's old document is retired rather than taken out (search_document.h), and the
// index is made anew once retired documents would be a quarter of it.
//
// Threads: update() runs on a worker thread (one at a time); search(), snippet(), state() and hitFinder() may be
// called from other threads meanwhile. A search while update() runs searches the pages committed so far
// (every TIndexOptions::BatchPages pages or CommitSeconds, whichever comes first), and its results say how
// many that is.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_query.h"
#include "search/search_snippet.h"

namespace lumora::publication {
class TPublication;
}

namespace lumora::search {

class ESearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TIndexOptions {
  std::string CacheRoot;  // "" for $XDG_CACHE_HOME/lumora (or ~/.cache/lumora)
  // Pages indexed between two commits at most, and seconds: what a search meanwhile sees. Xapian holds a
  // batch in memory (some 35 MB for 1,000 pages of a manual), and each commit rewrites the end of the list
  // of every word the batch touched: 1,000 pages take 3% less work than 500, 2,500 twice the memory.
  size_t BatchPages = 1000;
  double CommitSeconds = 2.0;
  bool InMemory = false;  // keep the index in memory only, whatever the cache folder
};

struct TIndexProgress {
  size_t Done = 0;   // pages of this update looked at so far
  size_t Total = 0;  // pages this update has to look at
};

struct TIndexSummary {
  size_t Pages = 0;      // pages of the publication
  size_t Added = 0;      // indexed for the first time
  size_t Changed = 0;    // indexed again because they changed
  size_t Removed = 0;    // gone from the publication, dropped from the index
  size_t Unchanged = 0;  // already indexed as they are
  size_t Skipped = 0;    // could not be read (missing, too large, damaged) and are left out
  size_t Reindexed = 0;  // unchanged, indexed again: blocks they hold became common or stopped being so
  bool Rebuilt = false;  // made anew: there was none, or it was damaged, foreign or of another format
  bool Cancelled = false;
  bool InMemory = false;
  double Seconds = 0;
  std::string Note;  // why the index is in memory, or that another program is updating it
};

struct TIndexState {
  size_t PagesIndexed = 0;  // pages a search looks through now
  size_t PagesTotal = 0;    // pages of the publication (as of the last update; 0 before the first)
  bool Complete = false;    // every page is indexed as it is now
  bool Updating = false;
  bool InMemory = false;
  std::string Folder;  // the cache folder ("" in memory)
  std::string Note;
};

struct TSearchHit {
  std::string Page;      // absolute path (below the publication's root)
  std::string Title;     // the page's title, else its first heading, else its file name
  std::string Contents;  // its place in the publication's contents, "Guide > Setup > Install" ("" without)
  double Score = 0;      // BM25 weight: higher is better
  std::string Snippet;   // UTF-8 text with the hits between the caller's marks
};

struct TSearchResults {
  std::vector<TSearchHit> Hits;
  size_t Matches = 0;  // pages found in all, counted (not estimated): what a list of all of them would hold
  size_t PagesIndexed = 0;
  size_t PagesTotal = 0;
  bool Complete = false;  // false: the index is not complete, "n of m pages searched"
};

class TSearchIndex {
 public:
  // Opens the index of `publication` (kept alive while the index lives), or prepares one: no page is read
  // until update(). Never fails for want of a cache folder (the index is then in memory).
  static std::unique_ptr<TSearchIndex> open(std::shared_ptr<const publication::TPublication> publication,
                                            const TIndexOptions& options = {});
  ~TSearchIndex();
  TSearchIndex(const TSearchIndex&) = delete;
  TSearchIndex& operator=(const TSearchIndex&) = delete;

  // Brings the index up to date with the publication. `progress` is called after each page looked at (on
  // the calling thread); `cancel`, when it turns true, stops the update after the page in hand, keeping
  // what was indexed. Throws ESearchError when the index cannot be written at all.
  TIndexSummary update(const std::function<void(const TIndexProgress&)>& progress = {},
                       const std::atomic<bool>* cancel = nullptr);

  TIndexState state() const;

  // The results [offset, offset + limit) of `query`, best first, each with its snippet (made from the page
  // read again: ask for the results a list shows, not for all of them; marks.Make false leaves them out),
  // and the number of pages that match in all. What the search panel and lumora-search both call.
  // Throws ESearchError when the index turns out damaged (the next update() makes it anew).
  TSearchResults search(std::string_view query, size_t offset, size_t limit, const TSnippetMarks& marks = {}) const;

  // The snippet of one result (made from the first kSnippetPageBytes of the page); "" for a page that
  // cannot be read.
  std::string snippet(const std::string& page, std::string_view query, const TSnippetMarks& marks = {}) const;

  // What marks a query's hits on a page as the index found them (with this index's stemming).
  THitFinder hitFinder(std::string_view query) const;
  // The words, prefixes, phrases and symbols a query looks for, as typed (excluded ones left out).
  std::vector<std::string> highlightTerms(std::string_view query) const;

  // The language words are stemmed by ("en", "fr", ...): the publication's, when it says.
  std::string language() const;

 private:
  struct TImpl;
  explicit TSearchIndex(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> impl_;
};

// The folder the indexes are kept in: $XDG_CACHE_HOME/lumora, else $HOME/.cache/lumora ("" without either).
std::string defaultCacheRoot();
// The folder of one publication's index below `cacheRoot`, named by a hash of its source path.
std::string indexFolder(const std::string& cacheRoot, const std::string& source);

}  // namespace lumora::search

// The index of a whole publication: what each form of query finds in pages of several scripts, ranking and
// snippets; updates that read only what changed; damaged and foreign indexes; a cache that cannot be
// written; a ZIP file and a compiled help file; searching while the index is being built.
#include "search/search_index.h"

#include <gtest/gtest.h>
#include <xapian.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "publication/publication.h"
#include "search/page_text.h"
#include "support/temp_dir.h"
#include "../publication/zip_fixture.h"

namespace lumora::search {
namespace {

namespace fs = std::filesystem;
using publication::TPublication;
using testing::TempDir;
using testing::writeFile;
using Names = std::set<std::string>;

// clang-format off
const std::map<std::string, std::string> kPages = {
    {"index.html", "<html lang=en><title>Welcome</title><p>Start here.</p></html>"},
    {"install.html", "<title>Installing the reader</title><p>Copy the files where you like.</p>"},
    {"notes.html", "<title>Notes</title><p>Some notes: installing comes later. Other remarks.</p>"},
    {"cafe.html", "<html lang=fr><title>Le café</title><p>Le café est prêt à Paris.</p></html>"},
    {"russian.html", "<title>Книга</title><p>Большая КНИГА о программировании.</p>"},
    {"chinese.html", "<title>文档</title><p>本文档说明如何安装阅读器。</p>"},
    {"japanese.html", "<p>日本語のテキストを検索する。</p>"},
    {"code.html", "<title>Code</title><p>Write C++ templates and C# delegates for the .NET runtime; overload "
                  "operator&lt;&lt; and run prog --help.</p>"},
    // Windows-1251, as its META says: "Пример" in the title, "пример кода" in the text.
    {"legacy.html", "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
                    "<title>\xCF\xF0\xE8\xEC\xE5\xF0</title><p>\xEF\xF0\xE8\xEC\xE5\xF0 \xEA\xEE\xE4\xE0</p>"},
    {"sub/script.html", "<p>visible</p><script>hiddenscriptword()</script><style>.hiddenstyleword{}</style>"},
    // Pairs of pages of the same length that hold a word once: in the title or a heading, or in the text.
    {"rank/title.html", "<title>Zanzibar</title><p>alpha beta gamma</p>"},
    {"rank/text.html", "<title>Gamma</title><p>alpha beta zanzibar</p>"},
    {"rank/heading.html", "<h2>Quagga</h2><p>alpha beta gamma</p>"},
    {"rank/plain.html", "<p>Gamma</p><p>alpha beta quagga</p>"},
};
// clang-format on

Names names(const TSearchResults& results) {
  Names out;
  for (const TSearchHit& hit : results.Hits) out.insert(fs::path(hit.Page).filename().string());
  return out;
}

class SearchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, html] : kPages) writeFile(dir_ / ("book/" + name), html);
    options_.CacheRoot = (dir_ / "cache").string();
  }

  std::shared_ptr<TPublication> publication() { return TPublication::open((dir_ / "book").string()); }
  std::unique_ptr<TSearchIndex> openIndex() { return TSearchIndex::open(publication(), options_); }
  std::string book(const std::string& name) const { return (dir_ / "book" / name).string(); }

  // A page written again: new content, and a time the index cannot take for the old one.
  void rewrite(const std::string& name, const std::string& html) {
    const fs::path path = dir_ / "book" / name;
    writeFile(path, html);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  }

  std::string indexFolder() const { return search::indexFolder(options_.CacheRoot, (dir_ / "book").string()); }

  TempDir dir_;
  TIndexOptions options_;
};

TEST_F(SearchIndexTest, EveryFormOfQueryInEveryScript) {
  const auto index = openIndex();
  std::vector<TIndexProgress> steps;
  const TIndexSummary summary = index->update([&](const TIndexProgress& p) { steps.push_back(p); });
  EXPECT_TRUE(summary.Rebuilt);
  EXPECT_EQ(summary.Added, kPages.size());
  EXPECT_EQ(summary.Skipped, 0u);
  ASSERT_EQ(steps.size(), kPages.size());
  EXPECT_EQ(steps.back().Done, kPages.size());
  EXPECT_EQ(steps.back().Total, kPages.size());
  EXPECT_FALSE(summary.InMemory);
  EXPECT_EQ(index->language(), "en");  // the start page's LANG

  const struct {
    const char* query;
    Names pages;
  } cases[] = {
      {"installing", {"install.html", "notes.html"}},
      {"INSTALL", {"install.html", "notes.html"}},
      {"instal*", {"install.html", "notes.html"}},
      {"installing reader", {"install.html"}},
      {"installing -other", {"install.html"}},
      {"installing -\"the reader\"", {"notes.html"}},
      {"-installing", {}},
      {"\"the reader\"", {"install.html"}},
      {"\"reader the\"", {}},
      {"cafe", {"cafe.html"}},
      {"CAFÉ prêt", {"cafe.html"}},
      {"\"cafe est pret\"", {"cafe.html"}},
      {"книга", {"russian.html"}},
      {"книгу", {"russian.html"}},
      {"ПРОГРАММИРОВАНИЕ", {"russian.html"}},
      {"пример", {"legacy.html"}},
      {"\"пример кода\"", {"legacy.html"}},
      {"文档", {"chinese.html"}},
      {"安装", {"chinese.html"}},
      {"说明如何", {"chinese.html"}},
      {"如说", {}},
      {"日本語", {"japanese.html"}},
      {"テキスト", {"japanese.html"}},
      {"C++", {"code.html"}},
      {"c#", {"code.html"}},
      {".NET", {"code.html"}},
      {"operator<<", {"code.html"}},
      {"--help", {"code.html"}},
      {"-C++ templates", {}},
      {"visible", {"script.html"}},
      {"hiddenscriptword", {}},
      {"hiddenstyleword", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const TSearchResults results = index->search(c.query, 0, 20);
    EXPECT_EQ(names(results), c.pages) << c.query;
    EXPECT_EQ(results.Matches, c.pages.size()) << c.query;
    EXPECT_TRUE(results.Complete);
    EXPECT_EQ(results.PagesIndexed, kPages.size());
  }
}

TEST_F(SearchIndexTest, TitleRanksAboveBodyAndSnippetsMarkHits) {
  const auto index = openIndex();
  index->update();
  TSnippetMarks marks;
  marks.Open = "[";
  marks.Close = "]";
  for (const auto& [word, first, second] : {std::tuple{"zanzibar", "rank/title.html", "rank/text.html"},
                                            std::tuple{"quagga", "rank/heading.html", "rank/plain.html"}}) {
    const TSearchResults results = index->search(word, 0, 10, marks);
    ASSERT_EQ(results.Hits.size(), 2u);
    EXPECT_EQ(results.Hits[0].Page, book(first));
    EXPECT_EQ(results.Hits[1].Page, book(second));
    EXPECT_GT(results.Hits[0].Score, results.Hits[1].Score * 1.2) << word;
  }
  TSearchResults results = index->search("installing", 0, 10, marks);
  ASSERT_EQ(results.Hits.size(), 2u);
  EXPECT_EQ(results.Hits[0].Title, "Installing the reader");
  EXPECT_EQ(results.Hits[1].Snippet, "Some notes: [installing] comes later. Other remarks.");

  results = index->search("cafe", 0, 10, marks);
  ASSERT_EQ(results.Hits.size(), 1u);
  EXPECT_EQ(results.Hits[0].Snippet, "Le [café] est prêt à Paris.");
  // A list that shows results at once and asks for their snippets one by one.
  marks.Make = false;
  results = index->search("cafe", 0, 10, marks);
  ASSERT_EQ(results.Hits.size(), 1u);
  EXPECT_EQ(results.Hits[0].Snippet, "");
  EXPECT_EQ(index->snippet(results.Hits[0].Page, "cafe", marks), "Le [café] est prêt à Paris.");
  marks.Make = true;
  EXPECT_EQ(index->search("пример", 0, 10, marks).Hits.at(0).Title, "Пример");

  // Pages of results: the second result alone.
  results = index->search("installing", 1, 1, marks);
  ASSERT_EQ(results.Hits.size(), 1u);
  EXPECT_EQ(results.Hits[0].Page, book("notes.html"));
  EXPECT_EQ(results.Matches, 2u);

  EXPECT_EQ(index->highlightTerms("Install \"the reader\" -notes pre*"),
            (std::vector<std::string>{"Install", "the reader", "pre"}));
  EXPECT_EQ(index->hitFinder("installs").find(std::string_view("Installing it")), (std::vector<TTextRange>{{0, 10}}));
}

// The number of pages found is every page that holds the words, however few results are asked for. Xapian
// stops looking once the best pages are found (here the short pages that hold nothing else, first in the
// index) and guesses the rest from the words' frequencies, which count the retired documents of changed
// pages too, unless it is made to look at every match.
TEST_F(SearchIndexTest, TheCountIsEveryPageThatHoldsTheWords) {
  constexpr int kStrong = 20, kWeak = 280;
  const auto page = [&](int i) {
    const std::string name = i < kStrong ? "a" + std::to_string(100 + i) : "b" + std::to_string(1000 + i);
    return dir_ / ("many/" + name + ".html");
  };
  // Every weak page holds "alpha" or "beta" or both or neither; changed, the fifth ones swap which hold "beta".
  const auto hasAlpha = [](int i) { return i < kStrong || i % 2 == 0; };
  const auto hasBeta = [](int i, bool changed) { return i < kStrong || i % 3 == (changed && i % 5 == 0 ? 1 : 0); };
  const auto pageText = [&](int i, bool changed) {
    std::string text = "<p>";
    if (hasAlpha(i)) text += "alpha ";
    if (hasBeta(i, changed)) text += "beta ";
    for (int k = 0; i >= kStrong && k < 5 + i % 17; ++k) text += "filler" + std::to_string(k) + " ";
    return text + "</p>";
  };
  for (int i = 0; i < kStrong + kWeak; ++i) writeFile(page(i), pageText(i, false));
  const auto index = TSearchIndex::open(TPublication::open((dir_ / "many").string()), options_);
  index->update();
  for (int i = kStrong; i < kStrong + kWeak; i += 5) {
    writeFile(page(i), pageText(i, true));
    fs::last_write_time(page(i), fs::last_write_time(page(i)) + std::chrono::seconds(5));
  }
  ASSERT_EQ(index->update().Changed, static_cast<size_t>(kWeak / 5));

  const auto holding = [&](auto holds) {
    size_t pages = 0;
    for (int i = 0; i < kStrong + kWeak; ++i) pages += holds(i) ? 1 : 0;
    return pages;
  };
  const struct {
    const char* query;
    size_t pages;
  } cases[] = {
      {"alpha beta", holding([&](int i) { return hasAlpha(i) && hasBeta(i, true); })},
      {"beta", holding([&](int i) { return hasBeta(i, true); })},
      {"beta -alpha", holding([&](int i) { return hasBeta(i, true) && !hasAlpha(i); })},
      {"\"alpha beta\"", holding([&](int i) { return hasAlpha(i) && hasBeta(i, true); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const TSearchResults all = index->search(c.query, 0, 1000, TSnippetMarks{.Make = false});
    EXPECT_EQ(all.Hits.size(), c.pages);
    EXPECT_EQ(all.Matches, c.pages);
    EXPECT_EQ(index->search(c.query, 0, 10, TSnippetMarks{.Make = false}).Matches, c.pages);
    EXPECT_EQ(index->search(c.query, 20, 5, TSnippetMarks{.Make = false}).Matches, c.pages);
  }
}

TEST_F(SearchIndexTest, UpdateReadsOnlyWhatChanged) {
  {
    const auto index = openIndex();
    index->update();
    size_t calls = 0;
    const TIndexSummary again = index->update([&](const TIndexProgress&) { ++calls; });
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(again.Unchanged, kPages.size());
    EXPECT_EQ(again.Added + again.Changed + again.Removed, 0u);
    EXPECT_FALSE(again.Rebuilt);
  }
  rewrite("notes.html", "<title>Notes</title><p>Rewritten about a zebra.</p>");
  writeFile(dir_ / "book/new.html", "<p>A giraffe.</p>");
  fs::remove(dir_ / "book/cafe.html");

  // A new index object on the same cache: what is stored is what it compares with.
  const auto index = openIndex();
  EXPECT_TRUE(index->state().Complete);
  std::vector<TIndexProgress> steps;
  const TIndexSummary summary = index->update([&](const TIndexProgress& p) { steps.push_back(p); });
  EXPECT_FALSE(summary.Rebuilt);
  EXPECT_EQ(summary.Added, 1u);
  EXPECT_EQ(summary.Changed, 1u);
  EXPECT_EQ(summary.Removed, 1u);
  EXPECT_EQ(summary.Unchanged, kPages.size() - 2);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps.back().Total, 2u);

  EXPECT_EQ(names(index->search("zebra", 0, 10)), Names{"notes.html"});
  // A phrase of words the index held before and of a new one.
  EXPECT_EQ(names(index->search("\"about a zebra\"", 0, 10)), Names{"notes.html"});
  EXPECT_EQ(names(index->search("installing", 0, 10)), Names{"install.html"});
  EXPECT_EQ(names(index->search("giraffe", 0, 10)), Names{"new.html"});
  EXPECT_EQ(names(index->search("cafe", 0, 10)), Names{});
  EXPECT_EQ(index->state().PagesIndexed, kPages.size());
}

TEST_F(SearchIndexTest, DamagedAndForeignIndexesAreMadeAnew) {
  openIndex()->update();
  // Every table of the database overwritten with garbage.
  for (const auto& entry : fs::directory_iterator(indexFolder() + "/index"))
    if (entry.path().extension() == ".glass") writeFile(entry.path(), std::string(20000, 'Z'));
  {
    const auto index = openIndex();
    const TIndexSummary summary = index->update();
    EXPECT_TRUE(summary.Rebuilt);
    EXPECT_EQ(summary.Added, kPages.size());
    EXPECT_EQ(names(index->search("zebra", 0, 10)), Names{});
    EXPECT_EQ(names(index->search("installing", 0, 10)), (Names{"install.html", "notes.html"}));
  }
  // An index of another format (an older program's): not read, made anew.
  {
    Xapian::WritableDatabase db(indexFolder() + "/index", Xapian::DB_OPEN | Xapian::DB_NO_TERMLIST);
    db.set_metadata("lumora:format", "lumora-search 0");
    db.commit();
  }
  const auto index = openIndex();
  EXPECT_FALSE(index->state().Complete);
  const TIndexSummary summary = index->update();
  EXPECT_TRUE(summary.Rebuilt);
  EXPECT_EQ(summary.Added, kPages.size());
  EXPECT_EQ(names(index->search("книга", 0, 10)), Names{"russian.html"});
}

// The old text of a changed page is never found again, however often it changes; once old texts would be
// a good part of the index, it is made anew.
TEST_F(SearchIndexTest, PagesChangedManyTimesAreFoundOnce) {
  const auto index = openIndex();
  index->update();
  const fs::path notes = dir_ / "book/notes.html";
  const auto start = fs::last_write_time(notes);
  size_t rebuilds = 0;
  std::string before;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const std::string word =
        std::string("mark") + static_cast<char>('a' + round % 26) + static_cast<char>('a' + round / 26) + "x";
    writeFile(notes, "<title>Notes</title><p>Round " + word + " of a striped zebra.</p>");
    fs::last_write_time(notes, start + std::chrono::seconds(10 + round));
    const TIndexSummary summary = index->update();
    rebuilds += summary.Rebuilt ? 1 : 0;
    EXPECT_EQ(summary.Added + summary.Changed, summary.Rebuilt ? kPages.size() : 1u);
    const TSearchResults phrase = index->search("\"striped zebra\"", 0, 10);
    EXPECT_EQ(phrase.Hits.size(), 1u);
    EXPECT_EQ(phrase.Matches, 1u);
    EXPECT_EQ(index->search(word + " notes", 0, 10).Hits.size(), 1u);
    if (!before.empty()) {
      EXPECT_EQ(index->search(before, 0, 10).Hits.size(), 0u);
    }
    EXPECT_EQ(index->state().PagesIndexed, kPages.size());
    before = word;
  }
  EXPECT_EQ(rebuilds, 1u);
}

// Pages without a word (or none that could be read) number no word: the index is still as it should be.
TEST_F(SearchIndexTest, APublicationWithoutWordsStaysAsItIs) {
  writeFile(dir_ / "quiet/index.html", "<title></title><p> </p>");
  const auto index = TSearchIndex::open(TPublication::open((dir_ / "quiet").string()), options_);
  EXPECT_TRUE(index->update().Rebuilt);
  const TIndexSummary again = index->update();
  EXPECT_FALSE(again.Rebuilt);
  EXPECT_EQ(again.Unchanged, 1u);
}

// The index's own keys that do not read: made anew at the next update.
TEST_F(SearchIndexTest, DamagedKeysMakeTheIndexAnew) {
  const std::pair<std::string, std::string> kDamage[] = {
      {"lumora:retired", std::string("\0", 1)},  // a document retired twice
      {"lumora:words", ""},                      // the words' numbers without their count
      {"t:installing", "\xC0\x84\x3D"},          // a number (1,000,000) past the last one
      {"lumora:common", "\x05"},                 // five prints of the repeated blocks, and none there
  };
  for (const auto& [key, value] : kDamage) {
    SCOPED_TRACE(key);
    fs::remove_all(dir_ / "cache");
    openIndex()->update();
    {
      Xapian::WritableDatabase db(indexFolder() + "/index", Xapian::DB_OPEN | Xapian::DB_NO_TERMLIST);
      db.set_metadata(key, value);
      db.commit();
    }
    rewrite("notes.html", "<title>Notes</title><p>Installing again.</p>");
    const auto index = openIndex();
    const TIndexSummary summary = index->update();
    EXPECT_TRUE(summary.Rebuilt);
    EXPECT_EQ(summary.Added, kPages.size());
    EXPECT_EQ(names(index->search("\"installing again\"", 0, 10)), Names{"notes.html"});
  }
}

// Another program (lumora-search, a second reader) updating the same index: this one searches what is
// there and says so, and writes nothing.
TEST_F(SearchIndexTest, AnotherWriterIsWaitedForNotFought) {
  openIndex()->update();
  writeFile(dir_ / "book/new.html", "<p>A giraffe.</p>");
  const auto index = openIndex();
  TIndexSummary summary;
  {
    Xapian::WritableDatabase other(indexFolder() + "/index", Xapian::DB_OPEN | Xapian::DB_NO_TERMLIST);
    summary = index->update();
  }
  EXPECT_NE(summary.Note.find("Another program"), std::string::npos) << summary.Note;
  EXPECT_EQ(summary.Added, 0u);
  EXPECT_EQ(names(index->search("installing", 0, 10)), (Names{"install.html", "notes.html"}));
  EXPECT_EQ(index->update().Added, 1u);
  EXPECT_EQ(names(index->search("giraffe", 0, 10)), Names{"new.html"});
}

TEST_F(SearchIndexTest, UnwritableCacheGivesAnIndexInMemory) {
  writeFile(dir_ / "file", "a file where the cache folder would go");
  options_.CacheRoot = (dir_ / "file" / "cache").string();
  const auto index = openIndex();
  EXPECT_TRUE(index->state().InMemory);
  const TIndexSummary summary = index->update();
  EXPECT_TRUE(summary.InMemory);
  EXPECT_NE(summary.Note.find("memory"), std::string::npos) << summary.Note;
  EXPECT_EQ(summary.Added, kPages.size());
  EXPECT_EQ(names(index->search("\"the reader\"", 0, 10)), Names{"install.html"});
  EXPECT_EQ(names(index->search("INSTALL", 0, 10)), (Names{"install.html", "notes.html"}));
  EXPECT_EQ(index->update().Unchanged, kPages.size());
  EXPECT_FALSE(fs::exists(dir_ / "file" / "cache"));
}

TEST_F(SearchIndexTest, DamagedPagesAreSkippedAndCounted) {
  // Over the size a page may have: a sparse file costs nothing to write.
  const fs::path huge = dir_ / "book/huge.html";
  writeFile(huge, "<p>hugeword</p>");
  fs::resize_file(huge, kMaxIndexedPageBytes + 1);
  const auto index = openIndex();
  TIndexSummary summary = index->update();
  EXPECT_EQ(summary.Skipped, 1u);
  EXPECT_EQ(summary.Added, kPages.size() + 1);
  EXPECT_EQ(index->state().PagesIndexed, kPages.size());
  EXPECT_EQ(names(index->search("hugeword", 0, 10)), Names{});
  // Tried again only once it changes.
  EXPECT_EQ(index->update().Skipped, 0u);
  fs::resize_file(huge, 100);
  fs::last_write_time(huge, fs::last_write_time(huge) + std::chrono::seconds(5));
  summary = index->update();
  EXPECT_EQ(summary.Changed, 1u);
  EXPECT_EQ(summary.Skipped, 0u);
  EXPECT_EQ(names(index->search("hugeword", 0, 10)), Names{"huge.html"});
  EXPECT_EQ(index->state().PagesIndexed, kPages.size() + 1);
}

TEST_F(SearchIndexTest, ZipPublicationThroughItsMount) {
  using lumora::testing::TFixtureEntry;
  const std::string zip = (dir_ / "book.zip").string();
  writeFile(zip, lumora::testing::makeZip({{"book/index.html", "<title>Start</title><p>zipword one</p>", true},
                                           {"book/a.html", "<p>Inside the zipword archive.</p>", true},
                                           {"book/bad.html", "<p>cut</p>", true, 1u << 30}}));
  TIndexSummary summary;
  {
    const auto index = TSearchIndex::open(TPublication::open(zip), options_);
    summary = index->update();
    EXPECT_EQ(summary.Added, 3u);
    EXPECT_EQ(summary.Skipped, 1u);  // its size is a lie: damaged
    TSnippetMarks marks;
    marks.Open = "<";
    marks.Close = ">";
    const TSearchResults results = index->search("zipword", 0, 10, marks);
    ASSERT_EQ(results.Hits.size(), 2u);
    const std::set<std::string> pages = {results.Hits[0].Page, results.Hits[1].Page};
    EXPECT_EQ(pages, (std::set<std::string>{zip + "/book/index.html", zip + "/book/a.html"}));
    for (const TSearchHit& hit : results.Hits) EXPECT_NE(hit.Snippet.find("<zipword>"), std::string::npos);
    // An archive that has not changed is not read again.
    size_t calls = 0;
    summary = index->update([&](const TIndexProgress&) { ++calls; });
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(summary.Unchanged, 3u);
  }
  // Written again with one page changed and the damaged one gone: every page is read, one re-indexed.
  writeFile(zip, lumora::testing::makeZip({{"book/index.html", "<title>Start</title><p>zipword one</p>", true},
                                           {"book/a.html", "<p>Now about a quokka.</p>", true}}));
  fs::last_write_time(zip, fs::last_write_time(zip) + std::chrono::seconds(5));
  const auto index = TSearchIndex::open(TPublication::open(zip), options_);
  summary = index->update();
  EXPECT_EQ(summary.Changed, 1u);
  EXPECT_EQ(summary.Unchanged, 1u);
  EXPECT_EQ(summary.Removed, 1u);
  EXPECT_EQ(names(index->search("quokka", 0, 10)), Names{"a.html"});
  EXPECT_EQ(names(index->search("zipword", 0, 10)), Names{"index.html"});
}

TEST_F(SearchIndexTest, HelpFileGivesEachPageItsPlaceInTheContents) {
  const auto index = TSearchIndex::open(TPublication::open(LUMORA_DEMO_HELP), options_);
  index->update();
  const TSearchResults results = index->search("tray icon", 0, 10);
  ASSERT_FALSE(results.Hits.empty());
  EXPECT_EQ(results.Hits[0].Page, std::string(LUMORA_DEMO_HELP) + "/tray.htm");
  EXPECT_EQ(results.Hits[0].Title, "Hiding the window");
  EXPECT_EQ(results.Hits[0].Contents, "Welcome > Hiding the window");
  EXPECT_FALSE(results.Hits[0].Snippet.empty());
}

// While update() runs on a worker, a search sees the pages committed so far and says the index is not
// complete; on the disk and in memory alike.
TEST_F(SearchIndexTest, SearchWhileIndexing) {
  // In name order these come after the other pages: at the 30th page, 30 - kPages.size() of them are in.
  for (int i = 0; i < 40; ++i) writeFile(dir_ / ("book/zz/p" + std::to_string(i) + ".html"), "<p>common page</p>");
  for (const bool memory : {false, true}) {
    options_.BatchPages = 5;
    options_.InMemory = memory;
    fs::remove_all(dir_ / "cache");
    const auto index = openIndex();
    std::mutex mutex;
    std::condition_variable changed;
    bool searched = false, reached = false;
    std::atomic<bool> cancel{false};
    TIndexSummary summary;
    std::thread worker([&] {
      summary = index->update(
          [&](const TIndexProgress& p) {
            if (p.Done != 30) return;
            std::unique_lock lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [&] { return searched; });
            cancel = true;
          },
          &cancel);
    });
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return reached; });
    }
    const TSearchResults partial = index->search("common", 0, 100);
    EXPECT_FALSE(partial.Complete) << memory;
    EXPECT_EQ(partial.PagesTotal, kPages.size() + 40) << memory;
    EXPECT_EQ(partial.PagesIndexed, 30u) << memory;
    EXPECT_EQ(partial.Matches, 30 - kPages.size()) << memory;
    {
      std::lock_guard lock(mutex);
      searched = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(summary.Cancelled) << memory;
    EXPECT_FALSE(index->state().Complete) << memory;
    // The next update goes on from where the cancelled one stopped.
    const TIndexSummary rest = index->update();
    EXPECT_EQ(rest.Added + summary.Added, kPages.size() + 40) << memory;
    EXPECT_EQ(rest.Unchanged, summary.Added) << memory;
    EXPECT_TRUE(index->state().Complete) << memory;
    EXPECT_EQ(index->search("common", 0, 100).Matches, 40u) << memory;
  }
}

}  // namespace
}  // namespace lumora::search

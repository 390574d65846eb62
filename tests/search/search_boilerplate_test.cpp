// Navigation and the blocks a publication repeats on its pages: found, but weighing nothing in the ranking
// and never a snippet; and the index updated as blocks become common or stop being so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "publication/publication.h"
#include "html/parse/html_page_text.h"
#include "search/search_boilerplate.h"
#include "search/search_index.h"
#include "support/temp_dir.h"

namespace lumora::search {
namespace {

namespace fs = std::filesystem;
using publication::TPublication;
using testing::TempDir;
using testing::writeFile;

// A page as a manual generator writes one: a bar of links to its neighbours at the top and the bottom,
// whose link texts differ from page to page (the first page of a part has no previous one, the last no
// next one), and a footer every page repeats.
std::string manualPage(const std::string& title, const std::string& previous, const std::string& next,
                       const std::string& body) {
  std::string bar = "<div class=header><p>";
  if (!next.empty()) bar += "Next: <a href=n.html>" + next + "</a>, ";
  if (!previous.empty()) bar += "Previous: <a href=p.html>" + previous + "</a>, ";
  bar += "Up: <a href=index.html>Top</a> [<a href=index.html#toc>Contents</a>][<a href=i.html>Index</a>]</p></div>";
  return "<html><head><title>" + title + "</title></head><body>" + bar + "<h2>" + title + "</h2>" + body + bar +
         "<p class=footer>Printed by the Walrus press, second edition.</p></body></html>";
}

// A page that only sends the reader to another one, as a manual generator writes one for each anchor.
std::string redirectPage(const std::string& target) {
  return "<html><head><meta http-equiv=Refresh content=\"0; url=" + target +
         "\"><title>Moved</title></head><body><p>The node you are looking for is at <a href=\"" + target + "\">" +
         target + "</a>.</p></body></html>";
}

std::string fileName(const std::string& page) { return fs::path(page).filename().string(); }

class SearchBoilerplateTest : public ::testing::Test {
 protected:
  void SetUp() override { options_.CacheRoot = (dir_ / "cache").string(); }

  void write(const std::string& name, const std::string& html) {
    const fs::path path = dir_ / "book" / name;
    const bool existed = fs::exists(path);
    writeFile(path, html);
    // A time the index cannot take for the old one.
    if (existed) fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(++rewrites_));
  }
  std::unique_ptr<TSearchIndex> openIndex() {
    return TSearchIndex::open(TPublication::open((dir_ / "book").string()), options_);
  }
  // The results of `query` by page: score and snippet, with the hits in [ ].
  std::map<std::string, std::pair<double, std::string>> results(const TSearchIndex& index, const std::string& query) {
    TSnippetMarks marks;
    marks.Open = "[";
    marks.Close = "]";
    std::map<std::string, std::pair<double, std::string>> out;
    for (const TSearchHit& hit : index.search(query, 0, 100, marks).Hits)
      out[fileName(hit.Page)] = {hit.Score, hit.Snippet};
    return out;
  }

  TempDir dir_;
  TIndexOptions options_;
  int rewrites_ = 0;
};

// The word of page A's bars and page B's text: B first, and A, found by its bars, shows its own text.
// Five pages that only send the reader on do not count among the pages the bars are common to; the bars of
// the first and the last page, of other words, are bars all the same.
TEST_F(SearchBoilerplateTest, RepeatedBarsAndFootersWeighNothingAndAreNoSnippet) {
  write("kites.html", manualPage("Kites", "", "Balloons", "<p>A kite flies on a line.</p>"));
  write("balloons.html", manualPage("Balloons", "Kites", "Zeppelin rides", "<p>Hot air lifts a balloon.</p>"));
  write("airships.html", manualPage("Airships", "Balloons", "Gliders",
                                    "<p>A rigid airship has a frame. The zeppelin was one, and many of them flew "
                                    "across the sea with passengers and mail for years.</p>"));
  write("gliders.html", manualPage("Gliders", "Airships", "", "<p>Gliders have no engine.</p>"));
  for (int i = 0; i < 5; ++i) write("moved" + std::to_string(i) + ".html", redirectPage("kites.html"));
  const auto index = openIndex();
  index->update();

  auto found = results(*index, "zeppelin");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_GT(found["airships.html"].first, 0);
  EXPECT_EQ(found["balloons.html"].first, 0);
  EXPECT_EQ(found["balloons.html"].second, "Balloons Hot air lifts a balloon.");
  EXPECT_EQ(found["airships.html"].second.find("Next"), std::string::npos) << found["airships.html"].second;
  EXPECT_EQ(fileName(index->search("zeppelin", 0, 1).Hits.at(0).Page), "airships.html");
  // Every page holds the footer: all are found, none shows it.
  found = results(*index, "walrus");
  EXPECT_EQ(found.size(), 4u);
  for (const auto& [page, result] : found) {
    EXPECT_EQ(result.first, 0) << page;
    EXPECT_EQ(result.second.find("Walrus"), std::string::npos) << page << ": " << result.second;
  }
  // The snippet a list asks for page by page, from an index opened again.
  const auto again = openIndex();
  EXPECT_EQ(again->snippet((dir_ / "book/kites.html").string(), "contents"), "Kites A kite flies on a line.");
  EXPECT_EQ(again->snippet((dir_ / "book/gliders.html").string(), "previous"), "Gliders Gliders have no engine.");
}

// NAV, and any element whose ROLE lists navigation, hold navigation; what follows them is the page's own.
TEST_F(SearchBoilerplateTest, NavigationIsFoundButWeighsNothing) {
  const struct {
    const char* name;
    const char* navigation;
  } cases[] = {
      {"nav element", "<nav><ul><li><a href=h.html>Home</a><li><a href=g.html>Gondola</a></ul></nav>"},
      {"role", "<div class=bar role=\"menubar navigation\"><div><a href=g.html>Gondola</a></div> rides</div>"},
      {"role on a list", "<ul role=NAVIGATION><li>Gondola<li><a href=h.html>Home</a></ul>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "cache");
    fs::remove_all(dir_ / "book");
    write("canals.html", std::string("<title>Canals</title>") + c.navigation + "<p>Water runs in the canals.</p>");
    write("boats.html",
          "<title>Boats</title><p>A gondola is a boat with a long history of carrying people on the "
          "water of the city, rowed by one man standing at its back.</p>");
    const auto index = openIndex();
    index->update();
    const auto found = results(*index, "gondola");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_GT(found.at("boats.html").first, 0);
    EXPECT_EQ(found.at("canals.html").first, 0);
    EXPECT_EQ(found.at("canals.html").second, "Water runs in the canals.");
  }
}

// A footer on two of four pages is common; on one it is the page's own text. The pages that did not
// change are indexed again when it turns, and their snippets follow.
TEST_F(SearchBoilerplateTest, UpdatesFollowBlocksThatBecomeCommonOrStopBeingSo) {
  const std::string footer = "<p>Printed by the Walrus press.</p>";
  write("a.html", "<p>Apples grow on trees.</p>" + footer);
  write("b.html", "<p>Bananas grow in bunches.</p>" + footer);
  write("c.html", "<p>Cherries are small.</p>");
  write("d.html", "<p>Dates are sweet.</p>");
  auto index = openIndex();
  index->update();
  auto found = results(*index, "walrus");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["a.html"], std::make_pair(0.0, std::string("Apples grow on trees.")));

  write("b.html", "<p>Bananas grow in bunches.</p>");
  TIndexSummary summary = index->update();
  EXPECT_EQ(summary.Changed, 1u);
  EXPECT_EQ(summary.Reindexed, 1u);
  found = results(*index, "walrus");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_GT(found["a.html"].first, 0);
  EXPECT_EQ(found["a.html"].second, "Apples grow on trees. Printed by the [Walrus] press.");

  // Common again, seen by an index opened anew (what the index stores, not what the object remembers).
  write("c.html", "<p>Cherries are small.</p>" + footer);
  index = openIndex();
  summary = index->update();
  EXPECT_EQ(summary.Changed, 1u);
  EXPECT_EQ(summary.Reindexed, 1u);
  found = results(*index, "walrus");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["a.html"], std::make_pair(0.0, std::string("Apples grow on trees.")));
  EXPECT_EQ(found["c.html"], std::make_pair(0.0, std::string("Cherries are small.")));
  EXPECT_EQ(index->update().Reindexed, 0u);
}

// What the index keeps of a page tells it which pages to index again, and only those; a bar between the
// blocks at the ends is boilerplate once all its words are common.
TEST(SearchBoilerplate, PagePrintsTellWhatToIndexAgain) {
  std::string html;
  for (size_t i = 0; i < kEdgeBlocks; ++i) html += "<p>Block " + std::to_string(i) + "</p>";
  html += "<p>Next: <a href=a.html>Hunks</a>, Up: <a href=b.html>Top</a></p>";
  for (size_t i = 0; i < kEdgeBlocks; ++i) html += "<p>Block " + std::to_string(kEdgeBlocks + i) + "</p>";
  const html::THtmlPageText page = html::readPageText(html);
  const size_t bar = kEdgeBlocks;
  ASSERT_EQ(page.Blocks.size(), 2 * kEdgeBlocks + 1);
  const TBlockPrints prints = blockPrints(page);
  EXPECT_EQ(prints.Blocks[bar], 0u);  // not at an end
  ASSERT_EQ(prints.BarWords.size(), 2u);
  const uint32_t header = prints.Blocks.front(), footer = prints.Blocks.back();
  const uint32_t next = prints.BarWords[0].second, up = prints.BarWords[1].second;
  const auto sorted = [](std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };

  std::vector<bool> boilerplate;
  const TPagePrints indexed = pagePrints(page, prints, {header}, boilerplate);
  EXPECT_EQ(indexed.Edges.size(), 2 * kEdgeBlocks + 2);
  EXPECT_EQ(indexed.Common, std::vector<uint32_t>{header});
  EXPECT_EQ(boilerplate, [] {
    std::vector<bool> flags(2 * kEdgeBlocks + 1, false);
    flags[0] = true;
    return flags;
  }());
  pagePrints(page, prints, sorted({next, up}), boilerplate);
  EXPECT_TRUE(boilerplate[bar]);
  pagePrints(page, prints, {next}, boilerplate);
  EXPECT_FALSE(boilerplate[bar]);

  TPagePrints decoded;
  ASSERT_TRUE(decodePagePrints(encodePagePrints(indexed), decoded));
  EXPECT_EQ(decoded.Edges, indexed.Edges);
  EXPECT_EQ(decoded.Common, indexed.Common);
  EXPECT_FALSE(decodePagePrints(encodePagePrints(indexed).substr(1), decoded));

  const struct {
    const char* name;
    std::vector<uint32_t> common;
    bool again;
  } cases[] = {
      {"as it was", {header}, false},
      {"another page's block became common", sorted({header, 12345}), false},
      {"a block at its end became common", sorted({header, footer}), true},
      {"its header stopped being common", {}, true},
      {"a word of its bar became common", sorted({header, up}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(needsReindexing(indexed, c.common), c.again) << c.name;
}

}  // namespace
}  // namespace lumora::search

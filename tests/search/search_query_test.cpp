// Queries as typed, the hits they mark in a text, and the snippets made around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_query.h"
#include "search/search_snippet.h"

namespace lumora::search {
namespace {

// Each part as "kind[-]:term term", e.g. "phrase:a b", "word-:x".
std::vector<std::string> parts(std::string_view text) {
  std::vector<std::string> out;
  for (const TQueryPart& p : parseQuery(text).Parts) {
    // The name is picked by the kind's number, so this order has to follow the order of the kinds.
    static const char* kKinds[] = {"word", "prefix", "phrase", "symbol"};
    // An excluded part gets "-" after its kind, so a minus before a quoted "monty python" prints
    // as "phrase-:monty python".
    std::string line = std::string(kKinds[static_cast<int>(p.Kind)]) + (p.Excluded ? "-" : "") + ":";
    // Terms are joined with single spaces and nothing goes before the first term.
    for (size_t i = 0; i < p.Terms.size(); ++i) line += (i ? " " : "") + p.Terms[i];
    out.push_back(line);
  }
  return out;
}

using V = std::vector<std::string>;

// Some cases are easy to misread. A lone "-" or "+" is dropped. Inside a phrase, "C++" breaks into
// the word "c". A dotted or hyphened word becomes a phrase. A run of Chinese characters becomes a
// phrase of single characters.
TEST(SearchQuery, Forms) {
  const struct {
    std::string query;
    V expected;
  } cases[] = {
      {"Install  GUIDE", {"word:install", "word:guide"}},
      {"\"Getting Started\" now", {"phrase:getting started", "word:now"}},
      {"“typographic quotes”", {"phrase:typographic quotes"}},
      {"\"unclosed phrase", {"phrase:unclosed phrase"}},
      {"\"single\"", {"phrase:single"}},
      {"instal* web serv*", {"prefix:instal", "word:web", "prefix:serv"}},
      {"python -snake -\"monty python\" -instal*",
       {"word:python", "word-:snake", "phrase-:monty python", "prefix-:instal"}},
      {"+required - alone", {"word:required", "word:alone"}},
      {"C++ C# .NET operator<< --help",
       {"symbol:c++", "symbol:c#", "symbol:.net", "symbol:operator<<", "symbol:--help"}},
      {"-C++ \"C++ templates\"", {"symbol-:c++", "symbol:c++", "phrase:c templates"}},
      {"os.path e-mail", {"phrase:os path", "phrase:e mail"}},
      {"Café КНИГА", {"word:cafe", "word:книга"}},
      {"文档 中", {"phrase:文 档", "word:中"}},
      {"", {}},
      {"*** \"\" -", {}},
  };
  // Each list is compared whole, so the order of the parts counts as well.
  for (const auto& c : cases) EXPECT_EQ(parts(c.query), c.expected) << c.query;
  // A query whose parts are all excluded has nothing wanted to search for.
  EXPECT_FALSE(parseQuery("-a -b").hasWanted());
  EXPECT_TRUE(parseQuery("-a b").hasWanted());
}

TEST(SearchQuery, LimitsBoundTheWork) {
  std::string many;
  for (int i = 0; i < 100; ++i) many += "w" + std::to_string(i) + " ";
  // A hundred words are cut to the first kMaxQueryParts.
  EXPECT_EQ(parseQuery(many).Parts.size(), kMaxQueryParts);
  std::string phrase = "\"";
  for (int i = 0; i < 100; ++i) phrase += "p ";
  // A phrase of a hundred terms keeps only kMaxPhraseTerms of them.
  EXPECT_EQ(parseQuery(phrase).Parts.at(0).Terms.size(), kMaxPhraseTerms);
  // Text past the byte limit is not read.
  EXPECT_TRUE(parseQuery(std::string(kMaxQueryBytes, ' ') + "word").Parts.empty());
}

// The text with each hit in brackets.
std::string marked(std::string_view query, std::string_view text) {
  std::string out;
  // The end of the last hit copied; this works only if the hits come in order and do not overlap.
  size_t at = 0;
  for (const TTextRange& hit : THitFinder(query, "en").find(text)) {
    out.append(text.substr(at, hit.Start - at)) += "[";
    out.append(text.substr(hit.Start, hit.End - hit.Start)) += "]";
    at = hit.End;
  }
  return out.append(text.substr(at));
}

TEST(SearchQuery, HitsAsTheIndexFindsThem) {
  const struct {
    std::string query, text, expected;
  } cases[] = {
      {"installing", "Install it; it installs. Instantly?", "[Install] it; it [installs]. Instantly?"},
      {"cafe", "Le Café, le CAFE.", "Le [Café], le [CAFE]."},
      {"instal*", "Installation and installs", "[Installation] and [installs]"},
      {"\"getting started\" start", "Getting started: start getting", "[Getting started]: [start] getting"},
      {"C++ -templates", "C++ templates in C and C++.", "[C++] templates in C and [C++]."},
      {"--help", "Run prog --help, not help.", "Run prog [--help], not help."},
      {"文档", "本文档说明文", "本[文档]说明文"},
      {"-only", "only excluded words", "only excluded words"},
  };
  for (const auto& c : cases) EXPECT_EQ(marked(c.query, c.text), c.expected) << c.query;

  // In the engine's 16-bit text the ranges count 16-bit units (a character beyond the basic plane is two).
  const THitFinder finder("book", "en");
  // The book emoji takes units 0 and 1 and the space takes 2, so "Books" is {3, 8}. Then come a
  // space, "é" at 9, a space, and "book" at {11, 15}.
  const std::vector<TTextRange> hits = finder.find(std::u16string(u"\U0001F4D6 Books é book"));
  EXPECT_EQ(hits, (std::vector<TTextRange>{{3, 8}, {11, 15}}));
  // The excluded "d" gives no term, and the prefix is given without its star.
  EXPECT_EQ(THitFinder("a \"b c\" -d e*", "en").terms(), (V{"a", "b c", "e"}));
}

TEST(SearchQuery, SnippetAroundTheHits) {
  html::THtmlPageText page;
  // The 300 bytes before the hits push the snippet away from the start of the text, so it must
  // begin with the ellipsis mark.
  page.Text = std::string(300, 'x') + " intro\n" + "The reader <opens> books & finds words in books.\n" +
              std::string(300, 'y') + "\n";
  const std::vector<TTextRange> hits = THitFinder("books", "en").find(page.Text);
  TSnippetMarks marks;
  marks.Open = "<b>";
  marks.Close = "</b>";
  // The page's own "<", ">" and "&" are escaped, but the caller's marks are not.
  marks.EscapeHtml = true;
  const std::string snippet = makeSnippet(page, hits, marks);
  EXPECT_NE(snippet.find("The reader &lt;opens&gt; <b>books</b> &amp; finds words in <b>books</b>."), std::string::npos)
      << snippet;
  EXPECT_EQ(snippet.rfind("\xE2\x80\xA6", 0), 0u) << "starts in the middle";
  // The snippet may run up to 60 bytes past kSnippetBytes.
  EXPECT_LE(snippet.size(), kSnippetBytes + 60);

  // No hits: the start of the text, plain, with the caller's marks nowhere.
  page.Text = "Short page.\n";
  // With no hits and default marks, the snippet is the start of the text without its final
  // newline.
  EXPECT_EQ(makeSnippet(page, {}, {}), "Short page.");
}

}  // namespace
}  // namespace lumora::search

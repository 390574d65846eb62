// The words a page gives the search index: title, headings by level, body blocks, no script or style, the
// page's code page honoured.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "html/parse/html_lexer.h"
#include "html/parse/html_page_text.h"

namespace lumora::html {
namespace {

// The blocks as "level:text" ("0" for body text).
std::vector<std::string> blocks(const THtmlPageText& page) {
  // Heading holds 0 for body text or the heading level. Start and Length index into page.Text.
  std::vector<std::string> out;
  for (const TPageTextBlock& b : page.Blocks)
    out.push_back(std::to_string(b.Heading) + ":" + page.Text.substr(b.Start, b.Length));
  return out;
}

struct TCase {
  const char* name;
  std::string page;
  std::string title;
  std::vector<std::string> blocks;
};

TEST(HtmlPageText, TitleHeadingsAndBlocks) {
  // The title is trimmed and its inner whitespace collapsed. A block nested in a heading becomes
  // its own block at the heading's level. Inline tags join words without a space ("Website"),
  // while BR and IMG part them. Markup-like text inside SCRIPT adds neither text nor blocks.
  const TCase cases[] = {
      {"title apart from the body",
       "<html><head><title> Getting\n started </title></head><body><p>Hello</p></body></html>",
       "Getting started",
       {"0:Hello"}},
      {"headings keep their level, nested blocks inside them too",
       "<h1>Guide</h1><p>Intro</p><h3>Set <a href=x>up</a><div>now</div></h3><p>End",
       "",
       {"1:Guide", "0:Intro", "3:Set up", "3:now", "0:End"}},
      {"inline tags join, block and spacing tags part",
       "<p><b>Web</b>site and <i>e</i>-mail<br>next<img src=a.png>word</p><ul><li>one<li>two</ul>",
       "",
       {"0:Website and e-mail next word", "0:one", "0:two"}},
      {"script and style contents are left out, with their markup-like text",
       "<p>before<script>var s = '<p>secret</p>';</script>after</p><style>p { x: secret }</style><p>last",
       "",
       {"0:beforeafter", "0:last"}},
      {"spaces of every kind are one space; soft hyphens go",
       "<p>a&nbsp;&nbsp;b\n\tc&#x3000;d hy&shy;phen&#x200B;x</p>",
       "",
       {"0:a b c d hyphen x"}},
      {"entities", "<p>caf&eacute; &#x4E2D;&lt;</p>", "", {"0:café 中<"}},
  };
  for (const TCase& c : cases) {
    const THtmlPageText page = readPageText(c.page);
    EXPECT_EQ(page.Title, c.title) << c.name;
    EXPECT_EQ(blocks(page), c.blocks) << c.name;
  }
}

TEST(HtmlPageText, CodePagesAndLanguage) {
  // Windows-1251 announced by META: "Книга" in its bytes.
  const std::string cp1251 =
      "<html lang=\"RU\"><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
      "<title>\xCA\xED\xE8\xE3\xE0</title></head><body>\xEA\xED\xE8\xE3\xE0</body></html>";
  // The bytes are read in the code page that META names. The language comes from the HTML
  // element's lang, lower-cased.
  THtmlPageText page = readPageText(cp1251);
  EXPECT_EQ(page.Title, "Книга");
  EXPECT_EQ(blocks(page), std::vector<std::string>{"0:книга"});
  EXPECT_EQ(page.Language, "ru");

  // FONT CHARSET switches the code page of the text inside it, as the builder reads it.
  page = readPageText(
      "<meta http-equiv=content-type content=\"text/html; charset=windows-1252\">"
      "<p>caf\xE9 <font charset=russian>\xEA\xED\xE8\xE3\xE0</font> caf\xE9</p>");
  EXPECT_EQ(blocks(page), std::vector<std::string>{"0:café книга café"});

  // UTF-16 with a byte-order mark; META content-language when the HTML element says nothing.
  const std::u16string utf16 = u"\uFEFF<meta http-equiv=content-language content=\"fr-CA, en\"><p>Déjà</p>";
  // The raw bytes of the UTF-16 string, in the machine's byte order. The byte-order mark is what
  // lets the reader detect the encoding. Only the first language of META's list is taken,
  // lower-cased.
  page = readPageText(std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
  EXPECT_EQ(blocks(page), std::vector<std::string>{"0:Déjà"});
  EXPECT_EQ(page.Language, "fr-ca");
}

// What the index tells a page's own text by: navigation blocks, the text of links, a page that only sends
// the reader on.
TEST(HtmlPageText, NavigationLinksAndRedirects) {
  const auto navigation = [](const THtmlPageText& page) {
    std::vector<std::string> out;
    for (const TPageTextBlock& b : page.Blocks)
      if (b.Navigation) out.push_back(page.Text.substr(b.Start, b.Length));
    return out;
  };
  // Link text spans from Start to End in page.Text.
  const auto links = [](const THtmlPageText& page) {
    std::vector<std::string> out;
    for (const TPageTextLink& link : page.Links) out.push_back(page.Text.substr(link.Start, link.End - link.Start));
    return out;
  };
  // Navigation starts at NAV or at a role attribute holding the whole word navigation, matched
  // regardless of case and among other words. Every block nested inside is flagged. Stray end tags
  // of other elements inside it do not end it.
  const struct {
    const char* name;
    std::string page;
    std::vector<std::string> navigation;
  } cases[] = {
      {"NAV, apart from the text around it", "<p>before<nav><a href=a>Home</a> up</nav>after", {"Home up"}},
      {"ROLE among others, nested elements of its name counted",
       "<div role=\"menubar Navigation\"><div>one</div><ul><li>two</ul></div><p>own",
       {"one", "two"}},
      {"a role that only holds the word", "<div role=navigational>own</div><ul role=navigation><li>bar</ul>", {"bar"}},
      {"end tags of other elements do not end it", "<nav><div>in</div></p>still</nav>out", {"in", "still"}},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation(readPageText(c.page)), c.navigation) << c.name;

  // Inline tags inside a link join its text, and the trailing space of "Up " is trimmed. The empty
  // named anchor adds no link.
  THtmlPageText page = readPageText("<p>Next: <a href=n>The <b>next</b> one</a>, <a href=u>Up </a></p><a name=x></a>");
  EXPECT_EQ(blocks(page), std::vector<std::string>{"0:Next: The next one, Up"});
  EXPECT_EQ(links(page), (std::vector<std::string>{"The next one", "Up"}));
  EXPECT_FALSE(page.Redirect);

  // Only a refresh with a zero delay and a url counts as a redirect.
  for (const auto& [head, redirect] : {std::pair{"<meta http-equiv=Refresh content=\"0; url=b.html\">", true},
                                       std::pair{"<meta http-equiv=refresh content=\"5; url=b.html\">", false},
                                       std::pair{"<meta http-equiv=refresh content=0>", false}})
    EXPECT_EQ(readPageText(std::string(head) + "<p>Moved</p>").Redirect, redirect) << head;
}

TEST(HtmlPageText, PageCutShortKeepsWhatCameBefore) {
  // The unclosed comment swallows the rest of the page, while everything read before it is kept.
  const THtmlPageText page = readPageText("<title>T</title><p>kept</p><!-- never closed <p>lost");
  EXPECT_EQ(page.Title, "T");
  EXPECT_EQ(blocks(page), std::vector<std::string>{"0:kept"});
}

}  // namespace
}  // namespace lumora::html

namespace lumora::html {
namespace {

// Every token, with its text, as "symbol@position:text".
std::vector<std::string> tokens(const std::string& page, const std::bitset<SymbCount>* attributesOf) {
  // AttributesOf limits which tags' attributes the lexer reads, indexed by symbol. A null pointer
  // means all are read.
  THtmlLexer lexer;
  lexer.AttributesOf = attributesOf;
  lexer.setDocument(page, kUtf8CodePage);
  std::vector<std::string> out;
  lexer.begin();
  // NextToken is called once before the loop, so the first token is checked too. Reading stops at
  // EofSy.
  for (lexer.NextToken(); lexer.Sy != EofSy; lexer.NextToken())
    out.push_back(std::to_string(lexer.Sy) + "@" + std::to_string(lexer.TagPos) + ":" + wideToUtf8(lexer.Token.S()));
  return out;
}

// The page reader passes over the attributes of most tags; each tag must still end where reading its
// attributes would end it.
TEST(HtmlPageText, PassingOverAttributesEndsTagsAlike) {
  // The attributes are awkward on purpose: quoted '>', unquoted values with % and entities, a
  // comment inside an unquoted value, a bare '=', a trailing slash, a quote directly followed by
  // the next name, and a quote never closed.
  const std::string page =
      "<p title='a > b' class=x>one</p><td width=50% height = 3>two<img alt=\"&quot;>&gt;\" src=a.png>"
      "<a href=x<!--c-->y>three</a><span data-x=&amp;&lt; a:b.c-d=1 =odd>five"
      "<hr size=-2% noshade/>six<font color=red charset=koi8-r>seven</font><x y='1' z=\"2\"w=3>eight"
      "<div id=\"unclosed>nine</div>";
  const std::bitset<SymbCount> none;
  std::bitset<SymbCount> some;
  some.set(FontSy);
  const std::vector<std::string> all = tokens(page, nullptr);
  // The full read fixes the token count at 19 and prints the tokens if it differs.
  EXPECT_EQ(all.size(), 19u) << ::testing::PrintToString(all);
  // Whether no tag's attributes are read, or only FONT's, the tokens, their positions and their
  // text must match the full read.
  EXPECT_EQ(tokens(page, &none), all);
  EXPECT_EQ(tokens(page, &some), all);
}

}  // namespace
}  // namespace lumora::html

// Selectors beyond keys (child, adjacent sibling, attribute, :first-child), their place in the cascade,
// !important, @import and media lists, over pages the builder builds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "html/model/html_blocks.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/support/fixed_host.h"
#include "html_builder_support.h"

namespace lumora::html {
namespace {

using testing::build;
using Words = std::set<std::string>;

constexpr TColor kGreen = 0x00FF00;

void forEachSection(const TCellBasic& cell, const std::function<void(const TSection&)>& visit) {
  for (const auto& item : cell.Items) {
    if (const auto* section = dynamic_cast<const TSection*>(item.get())) visit(*section);
    if (const auto* table = dynamic_cast<const ThtmlTable*>(item.get())) {
      for (const auto& row : table->Rows)
        for (const auto& c : row->Cells)
          if (c && c->Cell) forEachSection(*c->Cell, visit);
    }
    if (const auto* block = dynamic_cast<const TBlock*>(item.get()); block && block->MyCell)
      forEachSection(*block->MyCell, visit);
  }
}

// The colour of every word of the page (words are ASCII and unique on the test pages).
std::map<std::string, TColor> wordColours(const TSectionList& doc) {
  std::map<std::string, TColor> out;
  forEachSection(doc, [&](const TSection& section) {
    const std::u16string& text = section.Buff;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && !(text[i] >= u'a' && text[i] <= u'z')) ++i;
      const size_t start = i;
      std::string word;
      while (i < text.size() && text[i] >= u'a' && text[i] <= u'z') word += static_cast<char>(text[i++]);
      if (word.empty()) break;
      const TFontObj* run = nullptr;
      for (const auto& f : section.Fonts)
        if (f->Pos <= static_cast<int>(start)) run = f.get();
      if (run) out[word] = run->TheFont.Color & 0xFFFFFF;
    }
  });
  return out;
}

Words greenWords(const TSectionList& doc) {
  Words green;
  for (const auto& [word, colour] : wordColours(doc))
    if (colour == kGreen) green.insert(word);
  return green;
}

// Each element holds one word of its own.
const char* const kPage =
    "<div id=top class=\"box main\" title=x>zero"
    "<p id=a lang=en-US>one</p>"
    "<p class=note data-k=\"v w\">two</p>"
    "<span>three<p>four</p></span>"
    "<h2>five</h2>"
    "<p>six</p>"
    "<ul><li>seven</li><li class=last>eight</li></ul>"
    "</div>"
    "<p>nine</p>";

TEST(StyleSelectors, EachKindStylesWhatItSelectsAndNothingElse) {
  struct Case {
    const char* selector;
    Words green;
  };
  const Case cases[] = {
      // Child: direct P children only, not the DIV, not the P inside the SPAN, not the P after the DIV.
      {"div > p", {"one", "two", "six"}},
      {"div>p", {"one", "two", "six"}},
      {"span > p", {"four"}},
      {"div > *", {"one", "two", "three", "four", "five", "six", "seven", "eight"}},
      {"#top > ul > li", {"seven", "eight"}},
      {"div > li", {}},
      // Descendant, as before.
      {"div p", {"one", "two", "four", "six"}},
      // An ancestor of several classes matches by any one of them, or by several.
      {"div.box p", {"one", "two", "four", "six"}},
      {"div.main li", {"seven", "eight"}},
      {".main.box li", {"seven", "eight"}},
      {"div.mai p", {}},
      {"div.main.other li", {}},
      // Adjacent sibling: text between elements does not count, only the element right before.
      {"p + p", {"two"}},
      {"h2 + p", {"six"}},
      {"span + h2", {"five"}},
      {"p + h2", {}},
      {"li + li", {"eight"}},
      {"p#a + p + span", {"three", "four"}},
      {"ul li:first-child + li", {"eight"}},
      {"div + p", {"nine"}},
      // :first-child: the first element child, whatever text is before it.
      {"p:first-child", {"one", "four"}},
      {"li:first-child", {"seven"}},
      {"h2:first-child", {}},
      {"#top > p:first-child + p", {"two"}},
      // Attributes: names in any case, values as written.
      {"[lang]", {"one"}},
      {"P[LANG]", {"one"}},
      {"p[lang|=en]", {"one"}},
      {"p[lang|=en-us]", {"one"}},  // LANG values compare without regard to case
      {"p[lang|=e]", {}},
      {"p[LANG=EN-us]", {"one"}},
      {"[lang=en]", {}},
      {"p[data-k~=w]", {"two"}},
      {"p[data-k~=\"v\"]", {"two"}},
      {"p[data-k~='v w']", {}},
      {"p[data-k=v]", {}},
      {"p[data-k='v w']", {"two"}},
      {"p[data-k=\"V w\"]", {}},
      {"div[title=x] > h2", {"five"}},
      {"[class~=main] ul", {"seven", "eight"}},
      {"p[id]", {"one"}},
      // Classes and IDs inside complex selectors, as the keys take them (any case).
      {".box > .note", {"two"}},
      {".BOX.main > P.Note", {"two"}},
      {".box.other > p", {}},
      // Without the page's tree (a page of no current standard) the general sibling looks back as far as a
      // selector reaches, and what needs later siblings holds for nothing.
      {"p ~ p", {"two", "six"}},
      {"p[data-k^=v]", {"two"}},
      {"p:nth-child(2)", {}},
      {"li:last-child", {}},
      // Selectors the engine cannot match style nothing, and their group's other selectors still apply.
      {"p::before", {}},
      {"p:first-line", {}},
      {"p[data-k=v\\ w]", {}},
      {"div > ", {}},
      {"p:nth-child(2), h2, li + li", {"five", "eight"}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<style>") + c.selector + " { color: #00ff00 }</style>" + kPage);
    EXPECT_EQ(greenWords(*doc), c.green) << c.selector;
  }
}

TEST(StyleSelectors, AttrValuesReadTheElementsAttributes) {
  // No complex rule asks for the elements' records here: attr() alone, in a rule or in the STYLE attribute.
  const auto doc = build(
      "<style>p { color: attr(data-c color, red) }</style>"
      "<p data-c=\"#00ff00\">one</p><p data-c=bogus>two</p><p>three</p>");
  EXPECT_EQ(greenWords(*doc), (Words{"one"}));
  EXPECT_EQ(wordColours(*doc)["two"], 0x0000FF);  // the fallback (red in the low byte)
  const auto inlineOnly = build("<p style=\"color: attr(data-c color)\" data-c=\"#00ff00\">four</p>");
  EXPECT_EQ(greenWords(*inlineOnly), (Words{"four"}));
}

TEST(StyleSelectors, PagesOfTodayMatchAgainstTheirWholeTree) {
  struct Case {
    const char* selector;
    Words green;
  };
  const Case cases[] = {
      {"p:last-child", {"four", "nine"}},
      {"li:last-child", {"eight"}},
      {"p:only-child", {"four"}},
      {"p:nth-child(2)", {"two", "nine"}},
      {"#top > :nth-child(odd)", {"one", "three", "four", "six"}},
      {"#top > :nth-child(2n + 1 )", {"one", "three", "four", "six"}},
      {"li:nth-child(-n+1)", {"seven"}},
      {"li:nth-child(n+2)", {"eight"}},
      {"#top > :nth-last-child(2)", {"six"}},
      {"p:nth-of-type(2)", {"two"}},
      {"p:nth-last-of-type(2)", {"two"}},
      {"p:first-of-type", {"one", "four", "nine"}},
      {"p:last-of-type", {"four", "six", "nine"}},
      {"h2:only-of-type", {"five"}},
      {"li:only-of-type", {}},
      {"h2 ~ p", {"six"}},
      {"p ~ ul li", {"seven", "eight"}},
      {"p#a ~ *", {"two", "three", "four", "five", "six", "seven", "eight"}},
      {"p:not(.note)", {"one", "four", "six", "nine"}},
      {"li:not(:first-child)", {"eight"}},
      {"p:not(#a, .note, span p)", {}},  // a combinator is not taken inside :not(): the rule is dropped
      {":root", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
      {"p:lang(en)", {"one"}},
      {"p:lang(en-us)", {"one"}},
      {"p:lang(e)", {}},
      {"[data-k^=v]", {"two"}},
      {"[data-k$=w]", {"two"}},
      {"[data-k*=' ']", {"two"}},
      {"[data-k^='']", {}},
      {"p:hover, p:focus, li:active", {}},
      {"li:focus, li:last-child", {"eight"}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<!DOCTYPE html><style>") + c.selector + " { color: #00ff00 }</style>" + kPage);
    EXPECT_EQ(greenWords(*doc), c.green) << c.selector;
  }
}

TEST(StyleSelectors, EmptyCheckedAndDisabledAndSpecificityOfNot) {
  const auto doc = build(
      "<!DOCTYPE html><style>"
      "span:empty + b, input:checked + b, option:checked, input:disabled + b, input:enabled + i { color: #00ff00 }"
      "p:not(#x) { color: #00ff00 } #x { color: red }"  // :not(#x) weighs as an ID and comes first
      "</style>"
      "<span></span><b>one</b> <span> </span><b>two</b> <span><!-- c --></span><b>three</b>"
      "<input type=checkbox checked><b>four</b> <input type=text checked><b>five</b>"
      "<input disabled><b>six</b> <input><i>seven</i> <p id=y>eight</p><p id=x>nine</p>");
  EXPECT_EQ(greenWords(*doc), (Words{"one", "three", "four", "six", "seven", "eight"}));
}

// A page of today is built from its element tree: an element ends where HTML ends it, whatever the
// markup left open, and one that display: none hides is not built.
TEST(TreeBuiltPages, ElementsEndWhereHtmlEndsThem) {
  constexpr TColor kRed = 0x0000FF, kBlack = 0;  // colours are stored blue first
  struct Case {
    const char* html;
    std::map<std::string, TColor> colours;  // words and the colour each must have; absent: not built
  };
  const Case cases[] = {
      {"<p><span style='color:red'>x</p><p>y", {{"x", kRed}, {"y", kBlack}}},
      {"<style>p{color:red}</style><p>x<div>y</div>z", {{"x", kRed}, {"y", kBlack}, {"z", kBlack}}},
      {"<em style='color:red'><p>x </em>y</p>z", {{"x", kRed}, {"y", kBlack}, {"z", kBlack}}},
      {"<b style='color:red'>x<p>y </b>z</p>", {{"x", kRed}, {"y", kRed}, {"z", kBlack}}},
      {"<style>h1{color:red}</style><h1>x<h2>y</h2>", {{"x", kRed}, {"y", kBlack}}},
      {"<table><tr><td>x</td></tr><span style='color:red'>y</span></table>", {{"x", kBlack}, {"y", kRed}}},
      {"before <body style='color:#00ff00'>x", {{"before", kGreen}, {"x", kGreen}}},
      {"<ul><li style='color:red'>x<li>y</ul>", {{"x", kRed}, {"y", kBlack}}},
      {"<p>x <span style='display:none'>gone <b>too</b></span> y", {{"x", kBlack}, {"y", kBlack}}},
      // A closed DETAILS shows its summary only; an open one all of it.
      {"<details><summary>s</summary>x<p>gone</details><details open><summary>t</summary>y</details>",
       {{"s", kBlack}, {"t", kBlack}, {"y", kBlack}}},
      {"<style>.h{display:none}</style><p>x</p><div class=h><p>gone</p></div><img class=h alt=no>y",
       {{"x", kBlack}, {"y", kBlack}}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<!DOCTYPE html>") + c.html);
    EXPECT_EQ(wordColours(*doc), c.colours) << c.html;
  }
}

TEST(TreeBuiltPages, TheRootElementIsStyledAndItsBackgroundIsTheCanvas) {
  const auto doc = build(
      "<!DOCTYPE html><style>html { font-size: 62.5%; color: #00ff00; background: #eeeeee } p { font-size: 2em }"
      "</style><p>twenty");
  EXPECT_EQ(wordColours(*doc), (std::map<std::string, TColor>{{"twenty", kGreen}}));
  EXPECT_EQ(doc->Background & 0xFFFFFF, 0xEEEEEEu);
  bool found = false;
  forEachSection(*doc, [&](const TSection& section) {
    for (const auto& f : section.Fonts) {
      EXPECT_NEAR(f->SizePoints, 15.0, 0.01);  // 20 px
      found = true;
    }
  });
  EXPECT_TRUE(found);
}

// The runs of the page's text, each as its text (ASCII, others as '?', blanks at its ends left out) and
// colour; blank runs are left out.
std::vector<std::pair<std::string, TColor>> colourRuns(const TSectionList& doc) {
  std::vector<std::pair<std::string, TColor>> out;
  forEachSection(doc, [&](const TSection& section) {
    for (size_t r = 0; r < section.Fonts.size(); ++r) {
      const size_t from = static_cast<size_t>(section.Fonts[r]->Pos);
      const size_t to =
          r + 1 < section.Fonts.size() ? static_cast<size_t>(section.Fonts[r + 1]->Pos) : section.Buff.size();
      std::string text;
      for (size_t i = from; i < to && i < section.Buff.size(); ++i)
        text += section.Buff[i] < 0x80 ? static_cast<char>(section.Buff[i]) : '?';
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (!text.empty()) out.emplace_back(text, section.Fonts[r]->TheFont.Color & 0xFFFFFF);
    }
  });
  return out;
}

TEST(PseudoElements, FirstLetterTakesThePunctuationAroundItsLetter) {
  using Runs = std::vector<std::pair<std::string, TColor>>;
  struct Case {
    const char* html;
    Runs runs;
  };
  const Case cases[] = {
      {"<style>p::first-letter { color: #00ff00 }</style><p>  (x) yz", {{"(x)", kGreen}, {"yz", 0}}},
      {"<style>p:first-letter { color: #00ff00 }</style><p>\u201cHi\u201d", {{"?H", kGreen}, {"i?", 0}}},
      {"<style>div::first-letter { color: #00ff00 }</style><div><p><b>Bold</b> x</p><p>Next</p></div>",
       {{"B", kGreen}, {"old", 0}, {"x", 0}, {"Next", 0}}},
      {"<style>span::first-letter, p.none::first-letter { color: #00ff00 }</style><span>ab</span><p>cd",
       {{"ab", 0}, {"cd", 0}}},
      {"<style>p::first-letter { color: #00ff00 }</style><p>... <p>ok", {{"...", 0}, {"o", kGreen}, {"k", 0}}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<!DOCTYPE html><meta charset=utf-8>") + c.html);
    EXPECT_EQ(colourRuns(*doc), c.runs) << c.html;
  }
}

TEST(TreeBuiltPages, RemSizesComeFromTheRootElement) {
  // A size in rem is the root's times the number, whatever the parent's size or family.
  const auto doc = build(
      "<!DOCTYPE html><style>html { font-size: 62.5% } div { font-size: 3em; font-family: monospace }"
      " p { font-size: 1.5rem }</style><div><p>rem</p></div>");
  std::vector<double> sizes;
  forEachSection(*doc, [&](const TSection& section) {
    for (const auto& f : section.Fonts) sizes.push_back(f->SizePoints);
  });
  EXPECT_EQ(sizes, std::vector<double>{11.25});  // 15 px
}

TEST(StyleSelectors, TablesAndLinks) {
  struct Case {
    const char* selector;
    Words green;
  };
  const Case cases[] = {
      {"td + td", {"two", "four"}},
      {"tr:first-child > td:first-child", {"one"}},
      {"tr + tr > td", {"three", "four"}},
      {"td > a[href=\"#x\"]", {"link"}},
      {"a:link", {"link"}},
      {"td > a:link", {"link"}},
      {"td > a:hover", {}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<style>") + c.selector +
                           " { color: #00ff00 }</style><table><tr><td>one<td>two<tr><td>three<td>four "
                           "<a href=\"#x\">link</a></table>");
    EXPECT_EQ(greenWords(*doc), c.green) << c.selector;
  }
}

TEST(StyleSelectors, CascadeOrder) {
  struct Case {
    const char* label;
    const char* sheet;
    const char* style;  // the STYLE attribute of the P
    TColor colour;
  };
  const Case cases[] = {
      {"complex rules come after keyed ones, the ID rule included", "div > p { color: #00ff00 } #x { color: red }", "",
       kGreen},
      {"after descendant rules too", "div > p { color: #00ff00 } div p { color: red }", "", kGreen},
      {"the more specific complex rule wins", "div > p#x { color: #00ff00 } div > p { color: red }", "", kGreen},
      {"over a later one", "div > p { color: #00ff00 } * > p { color: red }", "", kGreen},
      {"at equal specificity the later wins", "div > p { color: red } div > p { color: #00ff00 }", "", kGreen},
      {"the STYLE attribute wins over complex rules", "div > p { color: red }", "color: #00ff00", kGreen},
      {"important wins over an ID rule", "#x { color: red } p { color: #00ff00 ! Important }", "", kGreen},
      {"important wins over the STYLE attribute", "p { color: #00ff00 !important }", "color: red", kGreen},
      {"an important STYLE attribute wins over all", "p { color: red !important }", "color: #00ff00 !important",
       kGreen},
      {"important keyed rules keep the key order", "#x { color: #00ff00 !important } p { color: red !important }", "",
       kGreen},
      {"important rules in source order", "p { color: red !important } p { color: #00ff00 !important }", "", kGreen},
      {"important complex rules after important keyed ones",
       "div > p { color: #00ff00 !important } #x { color: red !important }", "", kGreen},
      {"a normal rule after an important one loses", "p { color: #00ff00 !important } p { color: red }", "", kGreen},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<style>") + c.sheet + "</style><div><p id=x style=\"" + c.style + "\">word");
    EXPECT_EQ(wordColours(*doc).at("word"), c.colour) << c.label;
  }
}

// Pages of today apply their rules as browsers do: by specificity, then order, whatever kind of selector.
TEST(StyleSelectors, PagesOfTodayCascadeBySpecificity) {
  struct Case {
    const char* label;
    const char* sheet;
    TColor colour;
  };
  const Case cases[] = {
      {"an ID rule outranks a child rule", "#x { color: #00ff00 } div > p { color: red }", kGreen},
      {"a class outranks two tags", ".c { color: #00ff00 } div p { color: red }", kGreen},
      {"a tag and class outrank two tags", "p.c { color: #00ff00 } div > p { color: red }", kGreen},
      {"at equal specificity the later wins", "div p { color: red } body p { color: #00ff00 }", kGreen},
      {"mixed-case classes and tags", "DIV P.C { color: #00ff00 } p { color: red }", kGreen},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<!DOCTYPE html><style>") + c.sheet + "</style><div><p id=x class=c>word");
    EXPECT_EQ(wordColours(*doc).at("word"), c.colour) << c.label;
  }
}

// Each state of a link is cascaded on its own on pages of today, so a rule without a pseudo-class that is
// more specific outranks a:visited (a menu bar's white links stay white once visited).
TEST(StyleSelectors, LinkStatesTakePartInTheCascadeBySpecificity) {
  struct Case {
    const char* label;
    const char* sheet;
    TColor normal, visited, hover, visitedHover;
  };
  constexpr TColor kWhite = 0xFFFFFF, kNavy = 0x800000, kRed = 0x0000FF;
  const Case cases[] = {
      {"a specific rule outranks a:visited", "a:visited { color: navy } div.bar a { color: white }", kWhite, kWhite,
       kWhite, kWhite},
      {"a:visited over a plain rule", "div a { color: white } div a:visited { color: navy }", kWhite, kNavy, kWhite,
       kNavy},
      {":link holds only for links not visited", "a:link { color: white } a { color: navy }", kWhite, kNavy, kWhite,
       kNavy},
      {"hover goes with either", "a { color: white } a:hover { color: red } a:visited:hover { color: navy }", kWhite,
       kWhite, kRed, kNavy},
  };
  for (const Case& c : cases) {
    const auto doc =
        build(std::string("<!DOCTYPE html><style>") + c.sheet + "</style><div class=bar><a href=\"#x\">link</a></div>");
    const TFontObj* run = nullptr;
    forEachSection(*doc, [&](const TSection& section) {
      for (const auto& f : section.Fonts)
        if (f->FIArray) run = f.get();
    });
    ASSERT_NE(run, nullptr) << c.label;
    const TFontInfoArray& states = *run->FIArray;
    EXPECT_EQ(states[LinkNormal].iColor & 0xFFFFFF, c.normal) << c.label;
    EXPECT_EQ(states[LinkVisited].iColor & 0xFFFFFF, c.visited) << c.label;
    EXPECT_EQ(states[LinkHover].iColor & 0xFFFFFF, c.hover) << c.label;
    EXPECT_EQ(states[LinkVisitedHover].iColor & 0xFFFFFF, c.visitedHover) << c.label;
  }
}

TEST(StyleSelectors, ImportantShorthandsAndStyleAttributes) {
  const auto doc = build(
      "<style>p { margin: 7px !important; padding: 1px 2px }</style>"
      "<p style=\"margin-left: 2px; margin-right: 3px ! important; padding-left: 4px\">word");
  const TBlock* paragraph = nullptr;
  std::function<void(const TCellBasic&)> walk = [&](const TCellBasic& cell) {
    for (const auto& item : cell.Items) {
      const auto* block = dynamic_cast<const TBlock*>(item.get());
      if (!block || !block->MyCell) continue;
      for (const auto& inner : block->MyCell->Items)
        if (dynamic_cast<const TSection*>(inner.get())) paragraph = block;
      walk(*block->MyCell);
    }
  };
  walk(*doc);
  ASSERT_NE(paragraph, nullptr);
  auto text = [&](int index) {
    const std::string* t = paragraph->MargArrayO.Text(index);
    return t ? *t : std::string("-");
  };
  EXPECT_EQ(text(MarginLeft), "7px");  // the sheet's important shorthand over the attribute's normal part
  EXPECT_EQ(text(MarginTop), "7px");
  EXPECT_EQ(text(MarginRight), "3px");  // the attribute's important part over the sheet's
  EXPECT_EQ(text(PaddingLeft), "4px");  // normal declarations as before
  EXPECT_EQ(text(PaddingRight), "2px");
}

// A page at /pub/page.htm with the host's fixed resources.
struct TPage {
  testing::TFixedHost host;
  std::unique_ptr<TSectionList> doc;
  void Build(const std::string& html, const std::string& path = "/pub/page.htm") {
    doc = std::make_unique<TSectionList>(&host.Host);
    doc->DocumentPath = path;
    doc->SetDefaults();
    ParseHtmlText(html, *doc);
  }
  TColor colour(const std::string& word) const { return wordColours(*doc).at(word); }
};

TEST(StyleImports, RelativeToTheImportingSheetAndBeforeItsRules) {
  TPage page;
  auto& files = page.host.Resources.Files;
  files["/pub/css/site.css"] =
      "@charset \"utf-8\";\n@media;\n# { color: red }\n:unknown { color: red }\n@import \"parts/a.css\";\n@IMPORT url( "
      "'../b.css' ) screen, print;\n"
      "@import url(c.css) print;\n@import url(d.css) all;\n"
      "h1 { color: #00ff00 }\n@import \"late.css\";\nh4 { color: red }";
  files["/pub/css/parts/a.css"] = "h1 { color: red } h2 { color: #00ff00 }";
  files["/pub/b.css"] = "h3 { color: #00ff00 }";
  files["/pub/css/c.css"] = "h4 { color: #00ff00 }";
  files["/pub/css/d.css"] = "h5 { color: #00ff00 }";
  files["/pub/css/late.css"] = "h4 { color: #00ff00 }";
  files["/pub/e.css"] = "h6 { color: #00ff00 }";
  page.Build(
      "<link rel=stylesheet href=css/site.css><style>@import 'e.css';</style>"
      "<h1>one</h1><h2>two</h2><h3>three</h3><h4>four</h4><h5>five</h5><h6>six</h6>");
  // Malformed statements and rules dropped for their selectors come before no import. The importing sheet's
  // own rule wins over the imported one; the print sheet and the late @import are not read; an import in a
  // STYLE element is relative to the page.
  EXPECT_EQ(page.host.Resources.Read, (std::vector<std::string>{"/pub/css/site.css", "/pub/css/parts/a.css",
                                                                "/pub/b.css", "/pub/css/d.css", "/pub/e.css"}));
  for (const char* word : {"one", "two", "three", "five", "six"}) EXPECT_EQ(page.colour(word), kGreen) << word;
  EXPECT_NE(page.colour("four"), kGreen);
}

// Pages of today: a sheet in the body applies to the whole page, elements before it and the body included,
// also when it sits in a hidden element; it comes after the head's sheets.
TEST(StyleSelectors, SheetsInTheBodyStyleTheWholePage) {
  TPage page;
  page.host.Resources.Files["/pub/late.css"] = ".three { color: #00ff00 }";
  page.Build(
      "<!DOCTYPE html><head><style>p { color: red } .two { color: red }</style></head><body>"
      "<p class=one>one</p><p class=two>two</p><p class=three>three</p>"
      "<div style=\"display: none\"><style>.two { color: #00ff00 }</style></div>"
      "<style>.one { color: #00ff00 }</style><link rel=stylesheet href=late.css>");
  for (const char* word : {"one", "two", "three"}) EXPECT_EQ(page.colour(word), kGreen) << word;
  EXPECT_EQ(page.host.Resources.Read, std::vector<std::string>{"/pub/late.css"});
}

TEST(StyleImports, LoopsAndDepthAreRefused) {
  TPage page;
  auto& files = page.host.Resources.Files;
  // a imports b, b imports a and itself: each is read once.
  files["/pub/a.css"] = "@import 'b.css'; p { color: #00ff00 }";
  files["/pub/b.css"] = "@import 'a.css'; @import 'b.css'; @import 'c.css'; p { color: red }";
  files["/pub/c.css"] = "p { margin-top: 1px }";
  page.Build("<link rel=stylesheet href=a.css><p>word");
  EXPECT_EQ(page.host.Resources.Read, (std::vector<std::string>{"/pub/a.css", "/pub/b.css", "/pub/c.css"}));
  EXPECT_EQ(page.colour("word"), kGreen);

  // A chain of twelve sheets: the page's sheet and eight levels of imports are read.
  TPage deep;
  for (int i = 0; i < 12; ++i)
    deep.host.Resources.Files["/pub/s" + std::to_string(i) + ".css"] =
        "@import 's" + std::to_string(i + 1) + ".css'; p { margin-left: " + std::to_string(i) + "px }";
  deep.Build("<link rel=stylesheet href=s0.css><p>word");
  ASSERT_EQ(deep.host.Resources.Read.size(), 9u);
  EXPECT_EQ(deep.host.Resources.Read.back(), "/pub/s8.css");

  // A sheet that imports the same sheet many times at every level reads a bounded number of sheets.
  TPage wide;
  for (int level = 0; level < 9; ++level) {
    std::string sheet;
    for (int k = 0; k < 4; ++k) sheet += "@import 'w" + std::to_string(level + 1) + "_" + std::to_string(k) + ".css';";
    for (int k = 0; k < 4; ++k)
      wide.host.Resources.Files["/pub/w" + std::to_string(level) + "_" + std::to_string(k) + ".css"] = sheet;
  }
  wide.Build("<link rel=stylesheet href=w0_0.css><p>word");
  EXPECT_EQ(wide.host.Resources.Read.size(), 1u + 64u);
}

TEST(StyleMedia, SheetsAndBlocksApplyOnlyForTheScreen) {
  struct Case {
    const char* markup;
    bool applies;
  };
  const Case cases[] = {
      {"<link rel=stylesheet href=s.css>", true},
      {"<link rel=stylesheet href=s.css media=\"\">", true},
      {"<link rel=stylesheet href=s.css media=print>", false},
      {"<link rel=stylesheet href=s.css media=all>", true},
      {"<link rel=stylesheet href=s.css media=\"Print, SCREEN\">", true},
      {"<link rel=stylesheet href=s.css media=\"handheld,tv\">", false},
      {"<style>p { color: #00ff00 }</style>", true},
      {"<style media=print>p { color: #00ff00 }</style>", false},
      {"<style media=\"all\">p { color: #00ff00 }</style>", true},
      {"<style media=\"screen and (color)\">p { color: #00ff00 }</style>", true},
      {"<style>@media all { p { color: #00ff00 } }</style>", true},
      {"<style>@media print { p { color: #00ff00 } }</style>", false},
      {"<style>@import url(s.css) screen;</style>", true},
      {"<style>@import url(s.css) print;</style>", false},
      {"<link rel=stylesheet href=m.css>", true},
  };
  for (const Case& c : cases) {
    TPage page;
    page.host.Resources.Files["/pub/s.css"] = "p { color: #00ff00 }";
    page.host.Resources.Files["/pub/m.css"] =
        "@media print { p { color: red } } @media screen { p { color: #00ff00 } }";
    page.Build(std::string(c.markup) + "<p>word</p><h1>after</h1>");
    EXPECT_EQ(page.colour("word") == kGreen, c.applies) << c.markup;
    // A sheet left out is still read to its end: what follows it is built.
    EXPECT_EQ(page.colour("after"), 0) << c.markup;
  }
}

// @media and @supports blocks nest, and the rules after a nested block still apply; @supports holds for
// what the reader does, so a sheet's fallbacks apply where it does not.
TEST(StyleMedia, ConditionalRulesNestAndSupportsTellsWhatTheReaderDoes) {
  struct Case {
    const char* sheet;
    bool applies;
  } cases[] = {
      {"@media screen { @media all { h1 { color: #00ff00 } } }", true},
      {"@media screen { @media print { h1 { color: #00ff00 } } }", false},
      {"@media print { @media screen { h1 { color: #00ff00 } } }", false},
      {"@supports (display: flex) { h1 { color: #00ff00 } }", true},
      {"@supports (display: grid) { h1 { color: #00ff00 } }", true},
      {"@supports (display: contents) { h1 { color: #00ff00 } }", false},
      {"@supports not (display: contents) { h1 { color: #00ff00 } }", true},
      {"@supports (color: red) and ((display: block) or (display: grid)) { h1 { color: #00ff00 } }", true},
      {"@supports (color: red) and (display: grid) or (color: blue) { h1 { color: #00ff00 } }", false},
      {"@supports (no-such-property: 1) { h1 { color: #00ff00 } }", false},
      {"@supports (width: calc(1px + 2px)) { h1 { color: #00ff00 } }", true},
      {"@supports (--Custom: 1) and (color: var(--Custom)) { h1 { color: #00ff00 } }", true},
      {"@supports selector(h1 + p) { h1 { color: #00ff00 } }", true},
      {"@supports selector(h1:::x) { h1 { color: #00ff00 } }", false},
      {"@supports (display: flex) { @media screen { h1 { color: #00ff00 } } }", true},
  };
  for (const Case& c : cases) {
    TPage page;
    page.Build(std::string("<style>") + c.sheet + " h2 { color: #00ff00 }</style><h1>inner</h1><h2>after</h2>");
    EXPECT_EQ(page.colour("inner") == kGreen, c.applies) << c.sheet;
    EXPECT_EQ(page.colour("after"), kGreen) << c.sheet;
  }
  // Deeper than the reader follows: the innermost rules are passed over, the sheet goes on after them.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "@media all { ";
  deep += "h1 { color: #00ff00 } ";
  for (int i = 0; i < 40; ++i) deep += "} ";
  TPage page;
  page.Build("<style>" + deep + "h2 { color: #00ff00 }</style><h1>inner</h1><h2>after</h2>");
  EXPECT_NE(page.colour("inner"), kGreen);
  EXPECT_EQ(page.colour("after"), kGreen);
}

// A page read as XML has its sheet's text inside a CDATA section; in HTML the section's start is markup the
// CSS reader does not know, which loses the rule it stands before, as in browsers. Only well-formed XHTML
// is read as XML.
TEST(StyleSheetText, CdataSectionsOfPagesReadAsXml) {
  const std::string sheet =
      "<style type=\"text/css\"><![CDATA[\n  h1 { color: #00ff00 }\n  p { color: #00ff00 }\n]]></style>";
  const std::string body = "<h1>first</h1><p>second</p><h2>after</h2>";
  const std::string xhtml = "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>";
  struct Case {
    std::string path, text;
    bool first;
  } cases[] = {
      {"/pub/test.xht", "<html><head>" + sheet + "</head><body>" + body + "</body></html>", true},
      {"/pub/test.XHTML", "<html><head>" + sheet + "</head><body>" + body + "</body></html>", true},
      {"/pub/test.htm", xhtml + sheet + "</head><body>" + body + "</body></html>", true},
      {"/pub/test.htm", "<!DOCTYPE html><html><head>" + sheet + "</head><body>" + body, false},
      // XHTML that is not well-formed (its elements left open) is read as HTML.
      {"/pub/test.xht", "<html><head>" + sheet + "</head><body>" + body, false},
  };
  for (const Case& c : cases) {
    TPage page;
    page.Build(c.text, c.path);
    EXPECT_EQ(page.colour("first") == kGreen, c.first) << c.path << " " << c.text.substr(0, 30);
    EXPECT_EQ(page.colour("second"), kGreen) << c.path;
    EXPECT_EQ(page.colour("after"), 0) << c.path;
  }
}

}  // namespace
}  // namespace lumora::html

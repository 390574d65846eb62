// The CSS reader: sheets into style-list keys, shorthands, at-rules, comments, STYLE elements read through the
// lexer, and STYLE attributes.
#include "html/style/css_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/parse/html_codepage.h"
#include "html/parse/html_lexer.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A property as the tests compare it: the stored text, an integer in decimal, or "-" when unset.
std::string Value(const TProperties* p, int index) {
  if (p == nullptr) return "<no rule>";
  const TPropValue& v = p->prop(index);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int>(&v)) return *i == kUnsetLength ? "-" : std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return "-";
}

void readSheet(TStyleList& list, const std::string& text, const std::string& base = "") {
  readLinkedStyleSheet(list, text, base);
}

struct RuleCase {
  const char* sheet;
  const char* key;
  int prop;
  std::string expected;
};

class CssSheet : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CssSheet, StoresDeclarationUnderKey) {
  const RuleCase& c = GetParam();
  TStyleList list;
  readSheet(list, c.sheet);
  EXPECT_EQ(Value(list.find(c.key), c.prop), c.expected) << c.sheet << " / " << c.key;
}

const std::string kRed = std::to_string(rgb(255, 0, 0));
const std::string kBlue = std::to_string(rgb(0, 0, 255));
const std::string kGreen = std::to_string(rgb(0, 128, 0));

INSTANTIATE_TEST_SUITE_P(
    Rules, CssSheet,
    ::testing::Values(
        // Comments, including a doubled closing star and a comment right after another.
        RuleCase{"p{color:red}/* c **/ h1 {margin-top:1px}", "h1", MarginTop, "1px"},
        RuleCase{"/* a *//* b */p/**/{margin-top:2px}", "p", MarginTop, "2px"},
        RuleCase{"p { margin-top: 1px /* x */ }", "p", MarginTop, "1px"},
        RuleCase{"p { margin-top: 1px/2px }", "p", MarginTop, "1px/2px"},
        // Names and values are lower-cased, one pair of quotes goes, "=" works as ":"; an important declaration
        // is not a normal one.
        RuleCase{"P { FONT-FAMILY: 'Courier New' }", "p", FontFamily, "courier new"},
        RuleCase{"p { margin-top = 4PX }", "p", MarginTop, "4px"},
        RuleCase{"p { margin-top: 3px !important; margin-left: 1px }", "p", MarginTop, "-"},
        RuleCase{"p { bogus: 1; margin-left: 5px }", "p", MarginLeft, "5px"},
        // Selector lists; child and attribute selectors are no keys (they were once read as their first word).
        RuleCase{"h1, h2 ,h3 { margin: 0 }", "h1", MarginLeft, "0"},
        RuleCase{"h1, h2 ,h3 { margin: 0 }", "h2", MarginTop, "0"},
        RuleCase{"h1, h2 ,h3 { margin: 0 }", "h3", MarginBottom, "0"},
        RuleCase{"div > p { color: red }", "div", Color, "<no rule>"},
        RuleCase{"div > p { color: red }", "p", Color, "<no rule>"},
        RuleCase{"a[href] { margin-top: 1px }", "a", MarginTop, "<no rule>"},
        // A selector the engine cannot match drops out of its group alone.
        RuleCase{"p:nth-child(2), h4 { color: red }", "h4", Color, kRed},
        RuleCase{"p:nth-child(2), h4 { color: red }", "p:nth-child", Color, "<no rule>"},
        RuleCase{"p::before, a:active, h4 { color: red }", "h4", Color, kRed},
        // Compound selectors are sorted into one key form.
        RuleCase{"A:hover#top { color: red }", "a#top:hover", Color, kRed},
        RuleCase{"#top.x { color: red }", ".x#top", Color, kRed},
        RuleCase{"p.note { color: red }", "p.note", Color, kRed},
        RuleCase{"P.Zeta.alpha { color: red }", "p.alpha.zeta", Color, kRed},
        // Box shorthands with one to four words.
        RuleCase{"p { margin: 1px 2px 3px }", "p", MarginTop, "1px"},
        RuleCase{"p { margin: 1px 2px 3px }", "p", MarginRight, "2px"},
        RuleCase{"p { margin: 1px 2px 3px }", "p", MarginBottom, "3px"},
        RuleCase{"p { margin: 1px 2px 3px }", "p", MarginLeft, "2px"},
        RuleCase{"p { padding: 1px 2px }", "p", PaddingBottom, "1px"},
        RuleCase{"p { padding: 1px 2px }", "p", PaddingLeft, "2px"},
        RuleCase{"p { padding: 1px 2px 3px 4px 5px }", "p", PaddingLeft, "4px"},
        RuleCase{"p { border-width: 1px  2px 3px 4px }", "p", BorderRightWidth, "2px"},
        RuleCase{"p { border-style: dashed solid }", "p", BorderLeftStyle, "solid"},
        // border and border-side.
        RuleCase{"div { border: 1px solid red }", "div", BorderTopWidth, "1px"},
        RuleCase{"div { border: 1px solid red }", "div", BorderLeftWidth, "1px"},
        RuleCase{"div { border: 1px solid red }", "div", BorderStyle, "solid"},
        RuleCase{"div { border: 1px solid red }", "div", BorderColor, kRed},
        RuleCase{"div { border: rgb(0, 0, 255) 2px }", "div", BorderColor,
                 std::to_string(rgb(0, 0, 255) | kPaletteRelative)},
        RuleCase{"div { border-left: thin dotted }", "div", BorderLeftWidth, "thin"},
        RuleCase{"div { border-left: thin dotted }", "div", BorderLeftStyle, "dotted"},
        RuleCase{"div { border-left: thin dotted }", "div", BorderTopWidth, "-"},
        // font.
        RuleCase{"p { font: bold 12px/1.5 arial, sans-serif }", "p", FontWeight, "bold"},
        RuleCase{"p { font: bold 12px/1.5 arial, sans-serif }", "p", FontSize, "12px"},
        RuleCase{"p { font: bold 12px/1.5 arial, sans-serif }", "p", LineHeight, "1.5"},
        RuleCase{"p { font: bold 12px/1.5 arial, sans-serif }", "p", FontFamily, "arial,sans-serif"},
        RuleCase{"p { font: italic small-caps 700 9 serif }", "p", FontSize, "9"},
        RuleCase{"p { font: italic small-caps 700 9 serif }", "p", FontWeight, "700"},
        RuleCase{"p { font: italic small-caps 700 9 serif }", "p", FontVariant, "small-caps"},
        RuleCase{"p { font: italic small-caps 700 9 serif }", "p", FontStyle, "italic"},
        RuleCase{"p { font: x-large \"Times New Roman\" }", "p", FontFamily, "\"times new roman\""},
        // What the shorthand leaves out is reset; the family is all that follows the size.
        RuleCase{"p { font: 200% sans-serif }", "p", LineHeight, "normal"},
        RuleCase{"p { font: 200% sans-serif }", "p", FontWeight, "normal"},
        RuleCase{"p { font: 200% sans-serif }", "p", FontStyle, "normal"},
        RuleCase{"p { font: 200% sans-serif }", "p", FontVariant, "normal"},
        RuleCase{"p { font: 12px / 2 Helvetica Neue, Arial }", "p", LineHeight, "2"},
        RuleCase{"p { font: 12px / 2 Helvetica Neue, Arial }", "p", FontFamily, "helvetica neue,arial"},
        RuleCase{"p { font: normal bold 1em serif }", "p", FontWeight, "bold"},
        // Colours whose spaces and commas must not split them.
        RuleCase{"p { background: url(a.png) rgba(114, 159, 207, .1) }", "p", BackgroundImage, "url(a.png)"},
        RuleCase{"p { background: rgb(114 159 207 / 10%) no-repeat }", "p", BackgroundRepeat, "no-repeat"},
        // background and list-style without a base leave url()s as written. The position words go out each
        // followed by a space; the style list stores values trimmed.
        RuleCase{"p { background: #ff0000 url(a.gif) repeat-x fixed center }", "p", BackgroundImage, "url(a.gif)"},
        RuleCase{"p { background: #ff0000 url(a.gif) repeat-x fixed center }", "p", BackgroundRepeat, "repeat-x"},
        RuleCase{"p { background: #ff0000 url(a.gif) repeat-x fixed center }", "p", BackgroundAttachment, "fixed"},
        RuleCase{"p { background: #ff0000 url(a.gif) repeat-x fixed center }", "p", BackgroundPosition, "center"},
        RuleCase{"p { background: none 10% 20px 30px }", "p", BackgroundPosition, "20px 30px"},
        RuleCase{"p { background: none 10% 20px 30px }", "p", BackgroundImage, "none"},
        RuleCase{"p { background: rgb(0,0,255) }", "p", BackgroundColor,
                 std::to_string(rgb(0, 0, 255) | kPaletteRelative)},
        RuleCase{"ul { list-style: square url(dot.gif) }", "ul", ListStyleImage, "url(dot.gif)"},
        RuleCase{"ul { list-style: square url(dot.gif) }", "ul", ListStyleType, "square"},
        // flex: none and auto, a number alone (a basis of zero), factors with a basis in either order; a value
        // of two bases or three numbers is dropped. flex-flow and gap.
        RuleCase{"p { flex: none }", "p", FlexShrink, "0"}, RuleCase{"p { flex: auto }", "p", FlexBasis, "auto"},
        RuleCase{"p { flex: 2 }", "p", FlexGrow, "2"}, RuleCase{"p { flex: 2 }", "p", FlexShrink, "1"},
        RuleCase{"p { flex: 2 }", "p", FlexBasis, "0%"}, RuleCase{"p { flex: 10em 3 }", "p", FlexGrow, "3"},
        RuleCase{"p { flex: 1 2 30px }", "p", FlexShrink, "2"},
        RuleCase{"p { flex: 1 2 30px }", "p", FlexBasis, "30px"}, RuleCase{"p { flex: 1 1 0 }", "p", FlexBasis, "0px"},
        RuleCase{"p { flex-grow: 4; flex: 1px 2px }", "p", FlexGrow, "4"},
        RuleCase{"p { flex-grow: 4; flex: 1 2 3 }", "p", FlexGrow, "4"},
        RuleCase{"p { flex-flow: wrap column }", "p", FlexDirection, "column"},
        RuleCase{"p { flex-flow: wrap column }", "p", FlexWrap, "wrap"},
        RuleCase{"p { gap: 4px 2em }", "p", ColumnGap, "2em"}, RuleCase{"p { gap: 5% }", "p", RowGap, "5%"},
        RuleCase{"p { order: -2; align-self: center }", "p", Order, "-2"},
        // At-rules: blocks for the screen or all media apply, other media and other at-rules are skipped.
        RuleCase{"@media print { p { color: red } } h1 { color: blue }", "p", Color, "<no rule>"},
        RuleCase{"@media print { p { color: red } } h1 { color: blue }", "h1", Color, kBlue},
        RuleCase{"@media screen, print { p { color: red } h2 {color:blue} } h1 { color: blue }", "h2", Color, kBlue},
        RuleCase{"@media Screen { p { color: red } }", "p", Color, kRed},
        RuleCase{"@media ALL { p { color: red } }", "p", Color, kRed},
        RuleCase{"@media print,all { p { color: red } }", "p", Color, kRed},
        RuleCase{"@media screen and (color) { p { color: red } }", "p", Color, kRed},
        RuleCase{"@media printer-screen { p { color: red } }", "p", Color, "<no rule>"},
        RuleCase{"@media tv, handheld { p { color: red } }", "p", Color, "<no rule>"},
        RuleCase{"@import url(x.css); @charset 'x'; p { color: red }", "p", Color, kRed},
        RuleCase{"@font-face { font-family: x; src: url(y) } @page { @top { x: y } } p { color: red }", "p", Color,
                 kRed},
        // attr() of a type the property does not take, or with a fallback not of its type, drops the
        // declaration as it is read; a unit's fallback is a bare number, as the attribute is. Generated text
        // keeps its own attr().
        RuleCase{"p { width: 7px; width: attr(data-x color) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x number) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x furlong) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x px, 30px) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x length, wide) }", "p", Width, "7px"},
        RuleCase{"p { width: 7px; width: attr(data-x px, 30) }", "p", Width, "attr(data-x px, 30)"},
        RuleCase{"p { width: 7px; width: calc(attr(data-x number) * 1px) }", "p", Width,
                 "calc(attr(data-x number) * 1px)"},
        RuleCase{"p { z-index: 1; z-index: attr(data-x number) }", "p", ZIndex, "1"},
        RuleCase{"p { color: attr(data-x length) }", "p", Color, "<no rule>"},
        RuleCase{"p { background: attr(data-x color, bogus) }", "p", BackgroundColor, "<no rule>"},
        RuleCase{"p { content: attr(title) }", "p", Content, "attr(title)"},
        // "all" gives its keyword to every property; another value drops it.
        RuleCase{"p { all: INHERIT }", "p", Color, "inherit"},
        RuleCase{"p { all: initial }", "p", CounterIncrement, "initial"},
        RuleCase{"p { margin-top: 1px; all: none }", "p", MarginTop, "1px"},
        // An HTML comment around the sheet is passed over.
        RuleCase{"<!--\r\np { color: red }\r\n-->", "p", Color, kRed},
        // Escapes stand for the character they name, in selectors, names and values; one blank after a hex
        // escape belongs to it. An escaped character no keyword has makes the value invalid.
        RuleCase{"p.c\\lass { bac\\kground-color: g\\r\\45\\65\\n }", "p.class", BackgroundColor, kGreen},
        RuleCase{"\\64\\69\\76 { \\63 \\6F \\6C \\6F \\72 : \\72 \\65 \\64 }", "div", Color, kRed},
        RuleCase{".c\\31 23 { color: red }", ".c123", Color, kRed},
        RuleCase{"p { color: red; color: red\\; }", "p", Color, kRed},
        RuleCase{"p { color: red; color:\\0020blue }", "p", Color, kRed},
        // Strings: an escaped quote or line end continues them, comment marks inside are text, and a line end
        // cuts an unclosed one, which drops its declaration alone.
        RuleCase{"p { font-family: \"\\\"\", serif; color: red }", "p", Color, kRed},
        RuleCase{"p { content: \"a\\\nb\" }", "p", Content, "\"ab\""},
        RuleCase{"p { content: \"/*\" } h1 { color: red }", "h1", Color, kRed},
        RuleCase{"p { font-family: \"x\n; color: red }", "p", Color, kRed},
        RuleCase{"p { font-family: \"x\n; color: red }", "p", FontFamily, "-"},
        // Unknown at-rules are passed over to their ";" or through their block, strings and all.
        RuleCase{"@foo \"}\" { \"}\" } p { color: red }", "p", Color, kRed},
        RuleCase{"@foo '{'; p { color: red }", "p", Color, kRed},
        // A comment parts two values.
        RuleCase{"p { margin: 1px/**/2px }", "p", MarginRight, "2px"},
        // Older pages keep what the program always read: "*name" and "_name" are the name.
        RuleCase{"p { *margin-top: 1px; _margin-left: 2px }", "p", MarginTop, "1px"},
        RuleCase{"p { *margin-top: 1px; _margin-left: 2px }", "p", MarginLeft, "2px"},
        RuleCase{"p{margin-top:1px}\n\n\tdiv\t{\tmargin-top :\t2px\t}", "div", MarginTop, "2px"}));

TEST(CssSheetKeys, DescendantRulesGetKeysOfTheirOwn) {
  TStyleList list;
  readSheet(list, "ul li { color: red }\nul  li { font-weight: bold }\nul li a { color: blue }");
  std::vector<std::string> keys;
  for (const auto& [key, rule] : list.descendantRules()) keys.emplace_back(key);
  ASSERT_EQ(keys.size(), 3u);
  // Subject, a space, the ancestor count followed by a sequence number, then the ancestors nearest first;
  // the sequence numbers follow the sheet.
  auto sequence = [](const std::string& key, const std::string& head, const std::string& tail) {
    EXPECT_TRUE(key.starts_with(head) && key.ends_with(tail)) << key;
    const std::string digits = key.substr(head.size(), key.size() - head.size() - tail.size());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << key;
    return std::stoi(digits);
  };
  const int first = sequence(keys[1], "li 1", "ul");
  EXPECT_EQ(sequence(keys[2], "li 1", "ul"), first + 1);
  EXPECT_EQ(sequence(keys[0], "a 2", "li ul"), first + 2);
  EXPECT_EQ(Value(list.find(keys[1]), Color), kRed);
  EXPECT_EQ(Value(list.find(keys[2]), FontWeight), "bold");
}

TEST(CssSheetKeys, LongSelectorListGetsEveryDeclaration) {
  std::string sheet;
  for (int i = 0; i < 300; ++i) sheet += ".c" + std::to_string(i) + ", ";
  sheet += "h6 {";
  for (int i = 0; i < 40; ++i) sheet += " border: " + std::to_string(i) + "px solid red; margin: 1px 2px;";
  sheet += " padding-top: 9px }";
  TStyleList list;
  readSheet(list, sheet);
  for (const char* key : {".c0", ".c299", "h6"}) {
    EXPECT_EQ(Value(list.find(key), BorderLeftWidth), "39px") << key;
    EXPECT_EQ(Value(list.find(key), PaddingTop), "9px") << key;
  }
}

// The sheet read into a document's style list, applied to elements the way the builder does.
class CssCascade : public ::testing::Test {
 protected:
  void SetUp() override {
    Styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3),
                         rgb(0, 0, 0), 12);
    Stack.push(std::make_unique<TProperties>(*Styles.find("default")));
  }
  TProperties& Open(const std::string& tag, const std::string& id = "", const std::string& pseudo = "",
                    std::shared_ptr<TProperties> inl = nullptr, const std::string& cls = "") {
    auto p = std::make_unique<TProperties>();
    p->InheritFrom(tag, Stack.last());
    p->ApplyRules(Styles, Stack, Stack.count() - 1, tag, cls, id, pseudo, "", inl);
    return Stack.push(std::move(p));
  }
  TStyleList Styles;
  TPropStack Stack;
};

TEST_F(CssCascade, DescendantRulesApplyInSheetOrder) {
  readSheet(Styles, "ul li { color: red; font-weight: bold } ul li { color: blue }");
  Open("ul");
  const TProperties& li = Open("li");
  EXPECT_EQ(li.colorValue(), rgb(0, 0, 255));
  EXPECT_EQ(Value(&li, FontWeight), "bold");
}

TEST_F(CssCascade, SheetOrderHoldsPastAHundredDescendantRules) {
  // Rule numbers 10 to 130: the last rule wins even where its number has more digits than an earlier one's.
  std::string sheet;
  for (int i = 0; i < 120; ++i) sheet += "ul li { z-index: " + std::to_string(i) + " }\n";
  // A page's own rule for P inside PRE comes after the built-in one.
  sheet += "pre p { margin-top: 7px }";
  readSheet(Styles, sheet);
  Open("ul");
  EXPECT_EQ(Value(&Open("li"), ZIndex), "119");
  Stack.pop();
  Stack.pop();
  Open("pre");
  EXPECT_EQ(Value(&Open("p"), MarginTop), "7px");
}

TEST_F(CssCascade, CompoundKeysAreFoundForIdAndPseudoClass) {
  readSheet(Styles, "a#top:hover { color: red } #top:hover { font-weight: bold } div > p { color: green }");
  const TProperties& a = Open("a", "top", "hover");
  EXPECT_EQ(a.colorValue(), rgb(255, 0, 0));
  EXPECT_EQ(Value(&a, FontWeight), "bold");
  Stack.pop();
  const TProperties& span = Open("span", "top", "hover");
  EXPECT_EQ(Value(&span, FontWeight), "bold");
  EXPECT_NE(span.colorValue(), rgb(255, 0, 0));
  Stack.pop();
  // Two classes written in any order: the element's sorted class list finds the rule.
  readSheet(Styles, "p.zeta.alpha { text-align: right }");
  EXPECT_EQ(Value(&Open("p", "", "", nullptr, "alpha.zeta"), TextAlign), "right");
  Stack.pop();
  // The child rule styles the P, not the DIV.
  EXPECT_FALSE(Open("div").setHere(Color));
  EXPECT_EQ(Open("p").colorValue(), rgb(0, 128, 0));
  EXPECT_TRUE(Stack.last().setHere(Color));
}

TEST_F(CssCascade, InlineStyleOverridesSheet) {
  readSheet(Styles, "p { color: blue; margin-left: 1px }");
  auto inl = std::make_shared<TProperties>();
  ReadInlineStyle("color: RED; FONT-SIZE: 12PT; margin: 1px 2px", *inl);
  const TProperties& p = Open("p", "", "", inl);
  EXPECT_EQ(p.colorValue(), rgb(255, 0, 0));
  EXPECT_EQ(p.fontSizePoints(), 12.0);
  EXPECT_EQ(Value(&p, MarginLeft), "2px");
}

// The colour a sheet read for a page written to a current standard gives a DIV.
TColor standardsDivColor(const std::string& sheet, const std::string& cls = "") {
  TStyleList styles;
  styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3),
                       rgb(0, 0, 0), 12);
  styles.setStandardsSpacing(true);
  readSheet(styles, sheet);
  TPropStack stack;
  stack.push(std::make_unique<TProperties>(*styles.find("default")));
  TProperties div;
  div.InheritFrom("div", stack.last());
  div.ApplyRules(styles, stack, 0, "div", cls, "", "", "", nullptr);
  return div.colorValue() & 0xFFFFFF;  // without the flag an rgb() colour carries
}

// Pages written to a current standard read sheets as CSS does: a rule with a malformed selector is dropped
// whole, blocks and strings stay balanced while a malformed declaration is passed over.
TEST_F(CssCascade, StandardsPagesRecoverFromMalformedRulesAsCssDoes) {
  const char* const sheets[] = {
      "div { color: green } .6x, div { color: red }",
      "div { color: green } #-1x, div { color: red }",
      "div { color: green } .--x, div { color: red }",
      "div { color: green } [1a=b], div { color: red }",
      "div { color: green } div,, p { color: red }",
      "div { color: green } div & p { color: red }",
      "div { color: red } .-\\31x, div { color: green }",
      "div { color: green; [color: red;] }",
      "div { color: green; {color: red;} }",
      "div { color: green; (color: red;) }",
      "div { color: red; (; color: red; } color: red) ; color: green }",
      "div { color: red; \"a}\" ; color: green }",
      "div { color: green; color: red) }",
      "div { color: green; color = red }",
      "div { color: green; @foo { color: red } color: red }",
      "div { color: red; @import 'x'; color: green }",
      "div { color: green } @foo { ; div { color: red } }",
      "div { color: green } @foo [; div { color: red } ] ; div { color: green }",
      "@media all { @foo ( } div { color: red } ) ; div { color: green } }",
      "div { color: red } div { color: gr\\65 en",
      "div { color: red } div { color: rgb(0, 128, 0",
      // Outside functions only properties of text take strings; "#" alone is no colour.
      "div { color: green; color: \"red\" }",
      "div { color: green; color: # ff0000 }",
  };
  for (const char* sheet : sheets) EXPECT_EQ(standardsDivColor(sheet), rgb(0, 128, 0)) << sheet;
  // A class name with an escaped character no name holds as it stands.
  EXPECT_EQ(standardsDivColor("div { color: red } .\\31st\\'Cl\\61ss\\27 { color: green }", "1st'class'"),
            rgb(0, 128, 0));
}

struct InlineCase {
  const char* style;
  int prop;
  std::string expected;
};

class CssInline : public ::testing::TestWithParam<InlineCase> {};

TEST_P(CssInline, SetsProperty) {
  TProperties p;
  ReadInlineStyle(GetParam().style, p);
  EXPECT_EQ(Value(&p, GetParam().prop), GetParam().expected) << GetParam().style;
}

INSTANTIATE_TEST_SUITE_P(Declarations, CssInline,
                         ::testing::Values(InlineCase{"color: RED; FONT-SIZE: 12PT", Color, kRed},
                                           InlineCase{"color: RED; FONT-SIZE: 12PT", FontSize, "12pt"},
                                           InlineCase{"color: nonsense", Color, "0"},
                                           InlineCase{"  ;;margin-top = 1px ; margin-left:'2px'", MarginLeft, "2px"},
                                           InlineCase{"margin-top: 1px }; padding-top: 2px", MarginTop, "1px }"},
                                           InlineCase{"font: bold 10pt/12pt courier", LineHeight, "12pt"},
                                           InlineCase{"background: url(a.gif) no-repeat", BackgroundImage,
                                                      "url(a.gif)"},
                                           InlineCase{"border: 2px\rdashed", BorderStyle, "dashed"},
                                           InlineCase{"margin-top", MarginTop, "-"},
                                           // A ";" in a string is the string's; escapes are decoded.
                                           InlineCase{"font-family: 'a;b'; color: red", FontFamily, "a;b"},
                                           InlineCase{"c\\olor: r\\65 d", Color, kRed}));

// Media lists as pages write them, for a screen 800 pixels wide (and one whose width is not known).
TEST(CssMedia, QueriesHoldForAScreenOfTheGivenWidth) {
  struct Case {
    const char* list;
    bool at800, unknownWidth;
  };
  const Case cases[] = {
      {"", true, true},
      {"all", true, true},
      {"SCREEN", true, true},
      {"print", false, false},
      {"print, screen", true, true},
      {"only screen", true, true},
      {"not print", true, true},
      {"not screen", false, false},
      {"screen and (color)", true, true},
      {"(max-width: 1023px)", true, false},
      {"(max-width: 799px)", false, false},
      {"(min-width: 800px)", true, false},
      {"screen and (min-width: 50em)", true, false},
      {"screen and (min-width: 51em)", false, false},
      {"only screen and (min-width: 600px) and (max-width: 900px)", true, false},
      {"print and (max-width: 2000px)", false, false},
      {"(prefers-color-scheme: dark)", false, false},
      {"(max-width: 1023px", false, false},
      {"screen and", false, false},
      {"(-webkit-min-device-pixel-ratio: 2)", false, false},
      {"not all and (monochrome)", true, true},
      // A desktop's mouse: a fine pointer that hovers, never a coarse one.
      {"(pointer: fine)", true, true},
      {"(pointer: coarse)", false, false},
      {"(any-pointer: coarse)", false, false},
      {"(pointer: none)", false, false},
      {"(hover: hover)", true, true},
      {"(hover: none)", false, false},
      {"(hover)", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mediaApplies(c.list, 800), c.at800) << c.list;
    EXPECT_EQ(mediaApplies(c.list, 0), c.unknownWidth) << c.list;
  }
  // On paper 700 pixels wide: print instead of screen, no hover, upright.
  const struct {
    const char* list;
    bool onPaper;
  } paper[] = {
      {"", true},
      {"all", true},
      {"print", true},
      {"screen", false},
      {"not screen", true},
      {"print and (max-width: 800px)", true},
      {"print and (min-width: 800px)", false},
      {"screen, print", true},
      {"(hover: hover)", false},
      {"(hover: none)", true},
      {"(orientation: portrait)", true},
      {"(color)", true},
  };
  for (const auto& c : paper) EXPECT_EQ(mediaApplies(c.list, 700, TMedium::Print), c.onPaper) << c.list;
  // A screen 800 by 600: heights, aspect ratios and calc() in lengths; a query not understood holds neither way.
  const struct {
    const char* list;
    bool holds;
  } sized[] = {
      {"(min-height: 600px)", true},
      {"(max-height: 599px)", false},
      {"(height: 600px)", true},
      {"(aspect-ratio: 4/3)", true},
      {"(aspect-ratio: 16/9)", false},
      {"(min-aspect-ratio: 59/79)", true},
      {"(max-aspect-ratio: 1/1)", false},
      {"(min-aspect-ratio: 0/1)", false},
      {"(min-width: calc(1px - 1px))", true},
      {"(max-width: calc(50em + 100px))", true},
      {"(max-width: calc(2 * 300px))", false},
      {"(min-width: calc(10px * 5px))", false},
      {"(min-width: calc(1ex))", true},
      {"(max-width: 100ch)", true},
      {"not or", false},
      {"not and (color)", false},
  };
  for (const auto& c : sized) EXPECT_EQ(mediaApplies(c.list, 800, TMedium::Screen, 600), c.holds) << c.list;
}

TEST(CssMedia, AtMediaBlocksFollowTheListsWidth) {
  TStyleList list;
  list.ViewportWidth = 800;
  readSheet(list, "@media (max-width: 1023px) { p { color: red } } @media (min-width: 1024px) { h1 { color: red } }");
  EXPECT_NE(list.find("p"), nullptr);
  EXPECT_EQ(list.find("h1"), nullptr);
}

TEST(CssStyleElement, ReadsThroughLexerAndHandsBackTheEndTag) {
  struct Case {
    const char* document;
    const char* key;
    int prop;
    std::string expected;
  };
  const Case cases[] = {
      {"<style type=\"text/css\"><!--\n p { color: red }\n--></style><b>x", "p", Color, kRed},
      {"<STYLE>\n\th1 {\tmargin-top: 2px }\n</STYLE><b>x", "h1", MarginTop, "2px"},
      // An unclosed comment stops at the end tag; the sheet ends there.
      {"<style>p { margin-top: 1px } /* open\n h1 { color: red }</style><b>x", "p", MarginTop, "1px"},
      {"<style>p { margin-top: 1px } /* open\n h1 { color: red }</style><b>x", "h1", Color, "<no rule>"},
      // "<" ends a declaration block and the sheet.
      {"<style>p { margin-top: 1px; color: red </style><b>x", "p", Color, kRed},
      // An empty element: the end tag stays whole.
      {"<style></style><b>x", "p", Color, "<no rule>"},
      // A "<" inside a string is the string's.
      {"<style>p { content: \"<\"; color: red }</style><b>x", "p", Color, kRed},
      // but the end tag ends a string left open.
      {"<style>p { color: red; content: \"a</style><b>x", "p", Color, kRed},
  };
  for (const Case& c : cases) {
    THtmlLexer lexer;
    lexer.setDocument(c.document, 1252);
    lexer.begin();
    lexer.NextToken();
    ASSERT_EQ(lexer.Sy, StyleSy) << c.document;
    TStyleList list;
    readStyleElement(list, lexer);
    EXPECT_EQ(Value(list.find(c.key), c.prop), c.expected) << c.document;
    lexer.NextToken();
    EXPECT_EQ(lexer.Sy, StyleEndSy) << c.document;
    lexer.NextToken();
    EXPECT_EQ(lexer.Sy, BSy) << c.document;
  }
}

TEST(CssStyleElement, CdataSectionsOfXmlPagesHoldRules) {
  // The section often stands in a comment; "<" inside it does not end the sheet, "]]>" is no part of it.
  const char* const documents[] = {
      "<style>/*<![CDATA[*/ p { color: red } h1 { content: \"<\" } /*]]>*/</style><b>x",
      "<style><![CDATA[ a < b { color: blue } p { color: red } ]]></style><b>x",
  };
  for (const char* document : documents) {
    THtmlLexer lexer;
    lexer.setDocument(document, 1252);
    lexer.begin();
    lexer.NextToken();
    TStyleList list;
    readStyleElement(list, lexer, nullptr, true);
    EXPECT_EQ(Value(list.find("p"), Color), kRed) << document;
    lexer.NextToken();
    EXPECT_EQ(lexer.Sy, StyleEndSy) << document;
  }
}

TEST(CssStyleElement, ImportedSheetsAreDecodedIntoThePagesCodePage) {
  TStyleImports imports;
  imports.Resolve = [](const std::string&, const std::string& href) { return href; };
  imports.Read = [](const std::string&) -> std::optional<std::string> {
    return std::string("@charset \"iso-8859-1\"; p { font-family: \"\xE9\" }");
  };
  THtmlLexer lexer;
  lexer.setDocument("<style>@import \"a.css\";</style><b>x", kUtf8CodePage);
  lexer.begin();
  lexer.NextToken();
  TStyleList list;
  readStyleElement(list, lexer, &imports);
  EXPECT_EQ(Value(list.find("p"), FontFamily), "\xC3\xA9");
}

TEST(CssStyleElement, EndOfInputEndsTheSheet) {
  char current = 'p';
  const std::string rest = " { margin-top: 1px }";
  size_t pos = 0;
  TStyleList list;
  ReadStyleSheet(
      list, current, [&]() -> char { return pos < rest.size() ? rest[pos++] : 0; }, false, "");
  EXPECT_EQ(current, 0);
  EXPECT_EQ(Value(list.find("p"), MarginTop), "1px");
}

TEST(CssStyleElement, ReturnsEndingCharacterUpperCased) {
  // In a STYLE element "<" ends the sheet and comes back as the current character.
  char current = ' ';
  const std::string rest = "p{margin-top:1px}</style>";
  size_t pos = 0;
  TStyleList list;
  ReadStyleSheet(
      list, current, [&]() -> char { return pos < rest.size() ? rest[pos++] : 0; }, false, "");
  EXPECT_EQ(current, '<');
  EXPECT_EQ(rest.substr(pos), "/style>");
}

TEST(CssLinkedSheet, RewritesUrlsAgainstItsBase) {
  struct Case {
    const char* base;
    const char* sheet;
    int prop;
    std::string expected;
  };
  const Case cases[] = {
      {"c:\\pub\\css\\", "div { background: url(img/a.gif) no-repeat top left }", BackgroundImage,
       "url(c:\\pub\\css\\img\\a.gif)"},
      {"c:\\pub\\css\\", "div { background: url(img/a.gif) no-repeat top left }", BackgroundRepeat, "no-repeat"},
      {"c:\\pub\\css\\", "div { background: url(img/a.gif) no-repeat top left }", BackgroundPosition, "top left"},
      {"c:\\pub\\css\\", "div { background-image: url('d:/x.gif') }", BackgroundImage, "url(d:\\x.gif)"},
      {"c:\\pub\\css\\", "div { list-style-image: url(\"a%20b.gif\") }", ListStyleImage, "url(c:\\pub\\css\\a b.gif)"},
      {"c:\\pub\\css\\", "div { list-style: url(dot.gif) }", ListStyleImage, "url(c:\\pub\\css\\dot.gif)"},
      {"http://h/a/css/", "div { background-image: url('../i/b.png') }", BackgroundImage, "url(http://h/a/i/b.png)"},
      {"http://h/a/css/", "div { background-image: url(http://x/y.png) }", BackgroundImage, "url(http://x/y.png)"},
      // A sheet without a base (a STYLE element) leaves addresses alone.
      {"", "div { background-image: url(img/a.gif) }", BackgroundImage, "url(img/a.gif)"},
      // In a linked sheet "<" does not end the sheet.
      {"", "<!-- x --> <b> p { margin-top: 1px } </x> div { margin-top: 2px }", MarginTop, "2px"},
  };
  for (const Case& c : cases) {
    TStyleList list;
    readSheet(list, c.sheet, c.base);
    const char* key = std::string(c.sheet).find("div") != std::string::npos ? "div" : "p";
    EXPECT_EQ(Value(list.find(key), c.prop), c.expected) << c.sheet;
  }
}

// The STYLE attribute is read directly, whether or not anything was parsed before.
// A linked sheet's encoding: its byte-order mark, else its own @charset, else the link's CHARSET, else the
// page's; the text comes out in the page's code page.
TEST(CssLinkedSheet, DecodedByMarkCharsetRuleLinkAndPage) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* charset;
    int page;
    std::string text;
  };
  const Case cases[] = {
      {"nothing declared: as the page's", ".\xE9 {}", "", kUtf8CodePage, ".\xE9 {}"},
      {"the link's charset", ".\xE9 {}", "iso-8859-1", kUtf8CodePage, ".\xC3\xA9 {}"},
      {"@charset wins over the link", "@charset \"windows-1252\";.\x80", "shift_jis", kUtf8CodePage,
       "@charset \"windows-1252\";.\xE2\x82\xAC"},
      {"a name with a hyphen", "@charset \"shift-jis\";.\x82\xA0", "", kUtf8CodePage,
       "@charset \"shift-jis\";.\xE3\x81\x82"},
      {"@charset only at the very start", " @charset \"iso-8859-1\";.\xE9", "", kUtf8CodePage,
       " @charset \"iso-8859-1\";.\xE9"},
      {"a UTF-8 mark", "\xEF\xBB\xBF.\xC3\xA9", "iso-8859-1", kUtf8CodePage, ".\xC3\xA9"},
      {"a UTF-16 mark", std::string("\xFF\xFE.\0\xE9\0", 6), "", kUtf8CodePage, ".\xC3\xA9"},
      {"UTF-16 declared without a mark reads as UTF-8", "@charset \"utf-16\";.\xC3\xA9", "iso-8859-1", kUtf8CodePage,
       "@charset \"utf-16\";.\xC3\xA9"},
      {"into a page of another code page", ".\xC3\xA9", "utf-8", 1252, ".\xE9"},
      // UTF-32 is no encoding of sheets: its little-endian mark is UTF-16's and more, the other none.
      {"a UTF-32LE mark reads as UTF-16LE", std::string("\xFF\xFE\0\0.\0", 6), "", kUtf8CodePage,
       std::string("\0.", 2)},
      {"a UTF-32BE mark is none", std::string("\0\0\xFE\xFF", 4), "", kUtf8CodePage, std::string("\0\0\xFE\xFF", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(sheetText(c.bytes, c.charset, c.page), c.text) << c.label;
}

TEST(CssInstall, AttributeListParsesItsStyle) {
  THtmlLexer lexer;
  lexer.setDocument("<p style=\"Color: Red; margin: 1px\"><p>", 1252);
  lexer.begin();
  lexer.NextToken();
  const std::shared_ptr<TProperties> style = parseStyleAttribute(lexer.Attributes);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->colorValue(), rgb(255, 0, 0));
  EXPECT_EQ(Value(style.get(), MarginRight), "1px");
  lexer.NextToken();
  EXPECT_EQ(parseStyleAttribute(lexer.Attributes), nullptr);
}

// Hostile shapes finish, and what follows them still reads.
TEST(CssHostile, LargeInputsStayLinear) {
  struct Case {
    std::string name;
    std::string sheet;
  };
  std::string deep = "@media print ";
  deep.append(200000, '{');
  deep.append(200000, '}');
  // Inside a screen block the rules are read flat: a run of "{" is one declaration block.
  std::string deepScreen = "@media screen ";
  deepScreen.append(200000, '{');
  deepScreen += "} } ";
  std::string longValue = "p { font-family: ";
  longValue.append(1 << 20, 'x');
  longValue += "; background: ";
  for (int i = 0; i < 20000; ++i) longValue += "url(a) ";
  longValue += "} ";
  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "p" + std::to_string(i) + ",";
  wide += "q{";
  for (int i = 0; i < 3000; ++i) wide += "margin-top:" + std::to_string(i) + "px;";
  wide += "} ";
  std::string comments;
  for (int i = 0; i < 100000; ++i) comments += "/* a *//**/";
  std::string descendant(200000, ' ');
  for (size_t i = 0; i < descendant.size(); i += 2) descendant[i] = 'a';
  descendant += "{margin-top:1px} ";
  const Case cases[] = {{"deep", deep}, {"deep screen", deepScreen}, {"long value", longValue},
                        {"wide", wide}, {"comments", comments},      {"descendant", descendant}};
  for (const Case& c : cases) {
    TStyleList list;
    readSheet(list, c.sheet + "h6 { margin-top: 7px }");
    EXPECT_EQ(Value(list.find("h6"), MarginTop), "7px") << c.name;
  }
  // Standards pages balance brackets and blocks: deep nesting costs neither time nor the call stack.
  const std::string opens(100000, '('), closes(100000, ')');
  std::string escapes, badStrings;
  for (int i = 0; i < 50000; ++i) escapes += "\\31 ";
  for (int i = 0; i < 50000; ++i) badStrings += "\"a\n";
  const Case standards[] = {
      {"brackets", "div { color: red " + opens + closes + " }"},
      {"blocks", std::string(100000, '{') + std::string(100000, '}')},
      {"selector brackets", "div" + std::string(100000, '[') + std::string(100000, ']') + "{ color: red }"},
      {"escapes", "div { color: " + escapes + "}"},
      {"bad strings", "div { " + badStrings + "}"},
  };
  for (const Case& c : standards)
    EXPECT_EQ(standardsDivColor(c.sheet + " div { color: green }"), rgb(0, 128, 0)) << c.name;
}

}  // namespace
}  // namespace lumora::html

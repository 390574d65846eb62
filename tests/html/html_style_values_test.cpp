// Values the cascade works out per element: inherit, initial and unset, custom properties and var().
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/style/css_parser.h"
#include "html/style/css_values.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16) | kPaletteRelative; }
constexpr TColor kText = 0x000000;

// A sheet and the builder's stack of open elements.
class Page {
 public:
  explicit Page(std::string_view sheet) {
    Styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, 1, 2, 3, kText, 12);
    readLinkedStyleSheet(Styles, sheet, std::string());
    Stack.push(std::make_unique<TProperties>(*Styles.find("default")));
  }
  // Attributes: the element's, as the builder records them (names in lower case).
  TProperties& Open(const std::string& tag, const std::string& cls = "", const std::string& style = "",
                    std::vector<std::pair<std::string, std::string>> attributes = {}) {
    auto p = std::make_unique<TProperties>();
    p->InheritFrom(tag, Stack.last());
    std::shared_ptr<TProperties> inl;
    if (!style.empty()) {
      inl = std::make_shared<TProperties>();
      ReadInlineStyle(style, *inl);
    }
    std::shared_ptr<TStyleElement> record;
    if (!attributes.empty()) {
      record = std::make_shared<TStyleElement>();
      record->Tag = tag;
      record->Attributes = std::move(attributes);
    }
    p->ApplyRules(Styles, Stack, Stack.count() - 1, tag, cls, "", "", "", inl, record);
    return Stack.push(std::move(p));
  }
  TStyleList Styles;
  TPropStack Stack;
};

std::string text(const TProperties& p, int index) {
  const std::string* s = std::get_if<std::string>(&p.prop(index));
  return s ? *s : std::string("<not text>");
}
int integer(const TProperties& p, int index) {
  const int* n = std::get_if<int>(&p.prop(index));
  return n ? *n : -1;
}

TEST(CssWideKeywords, InheritTakesTheParentsValue) {
  Page page(
      "div { color: #00ff00; font-family: Ahem; font-size: 20pt; margin-left: 2em; padding-top: 7px;"
      " border-top: 3px solid red; display: block }"
      "p { color: red; font-family: inherit; font-size: 10pt; margin-left: 1px }"
      "p.i { color: inherit; font-size: inherit; margin-left: inherit; display: inherit }"
      "p.s { padding: inherit; border: inherit; font: inherit }");
  page.Open("div");
  const TProperties& p = page.Open("p", "i");
  EXPECT_EQ(p.colorValue(), rgb(0, 255, 0));  // was the rule's red: the keyword was ignored
  EXPECT_EQ(text(p, FontFamily), "ahem");     // not a font named "inherit"
  EXPECT_EQ(p.fontSizePoints(), 20.0);
  EXPECT_EQ(text(p, MarginLeft), "53px");  // the parent's 2em of 20pt, not the child's em
  EXPECT_EQ(text(p, Display), "block");
  page.Stack.pop();
  const TProperties& s = page.Open("p", "s");
  EXPECT_EQ(text(s, PaddingTop), "7px");
  EXPECT_EQ(text(s, PaddingLeft), "<not text>");  // the parent's unset padding
  EXPECT_EQ(text(s, BorderTopWidth), "3px");
  EXPECT_EQ(text(s, BorderTopStyle), "solid");
  EXPECT_EQ(s.fontSizePoints(), 20.0);
  EXPECT_EQ(text(s, FontFamily), "ahem");
}

TEST(CssWideKeywords, InitialAndUnset) {
  Page page(
      "div { color: #00ff00; font-size: 20pt; margin-top: 5px; display: block; letter-spacing: 2px }"
      "p.a { color: initial; font-size: initial; margin: initial; display: initial }"
      "p.b { color: unset; margin-top: unset; display: unset; letter-spacing: unset }");
  page.Open("div");
  const TProperties& a = page.Open("p", "a");
  EXPECT_EQ(a.colorValue(), kText);
  EXPECT_EQ(a.fontSizePoints(), 12.0);
  EXPECT_EQ(integer(a, MarginTop), kUnsetLength);  // the P rule's paragraph space is gone
  EXPECT_EQ(integer(a, MarginBottom), kUnsetLength);
  EXPECT_EQ(text(a, Display), "inline");
  page.Stack.pop();
  const TProperties& b = page.Open("p", "b");
  EXPECT_EQ(b.colorValue(), rgb(0, 255, 0));  // inherited property: as inherit
  EXPECT_EQ(text(b, LetterSpacing), "2px");
  EXPECT_EQ(integer(b, MarginTop), kUnsetLength);  // the others: as initial
  EXPECT_EQ(text(b, Display), "inline");
}

TEST(CssWideKeywords, StyleAttributeAndImportant) {
  Page page("div { color: #00ff00 } p { color: #ff0000 !important; margin-left: 3px }");
  page.Open("div");
  const TProperties& p = page.Open("p", "", "color: blue; margin-left: INHERIT");
  EXPECT_EQ(p.colorValue(), rgb(255, 0, 0));
  EXPECT_EQ(integer(p, MarginLeft), kUnsetLength);
  page.Stack.pop();
  const TProperties& q = page.Open("p", "", "color: inherit !important");
  EXPECT_EQ(q.colorValue(), rgb(0, 255, 0));
  page.Stack.pop();
  const TProperties& v = page.Open("p", "", "--Gap: 5px; --gap: 1px; MARGIN-LEFT: var(--Gap); padding: var(--gap)");
  EXPECT_EQ(text(v, MarginLeft), "5px");
  EXPECT_EQ(text(v, PaddingBottom), "1px");
}

TEST(CssWideKeywords, AllSetsEveryPropertyButCustomOnes) {
  Page page(
      "div { color: #00ff00; margin-left: 3px; display: block; font-size: 20pt; --k: 4px }"
      "p.i { color: red; all: inherit } p.n { color: red; all: initial; margin-right: 2px; width: var(--k) }"
      "p.b { margin-left: 5px; all: bogus } .in { all: inherit }");
  page.Open("div");
  const TProperties& i = page.Open("p", "i");
  EXPECT_EQ(i.colorValue(), rgb(0, 255, 0));
  EXPECT_EQ(text(i, MarginLeft), "3px");  // not inherited by itself, inherited all the same
  EXPECT_EQ(text(i, Display), "block");
  EXPECT_EQ(i.fontSizePoints(), 20.0);
  page.Stack.pop();
  const TProperties& n = page.Open("p", "n");
  EXPECT_EQ(n.colorValue(), kText);
  EXPECT_EQ(integer(n, MarginTop), kUnsetLength);  // the P rule's paragraph space is gone
  EXPECT_EQ(text(n, Display), "inline");
  EXPECT_EQ(text(n, MarginRight), "2px");  // a later declaration wins over "all"
  EXPECT_EQ(text(n, Width), "4px");        // custom properties are not part of "all"
  page.Stack.pop();
  EXPECT_EQ(text(page.Open("p", "b"), MarginLeft), "5px");  // not a keyword: invalid
  page.Stack.pop();
  // An inline element's display is inline though its set holds none.
  page.Open("span");
  EXPECT_EQ(text(page.Open("div", "in"), Display), "inline");
}

TEST(CustomProperties, RootRulesReachTheTopElements) {
  // The builder does not style the HTML element: what ":root" and "html" declare reaches its children.
  Page page(":root { --a: #00ff00 } html { --b: 4px } p { color: var(--a); margin-left: var(--b) }");
  const TProperties& p = page.Open("p");
  EXPECT_EQ(p.colorValue(), rgb(0, 255, 0));
  EXPECT_EQ(text(p, MarginLeft), "4px");
}

TEST(CustomProperties, VarTakesTheInheritedValueAndCaseMatters) {
  Page page(
      ":root, html { --Main: #00ff00; --gap: 4px } div { --gap: 9px; --inner: var(--gap) }"
      "p { color: var(--Main); margin-left: var(--gap); padding-left: var(--inner) }"
      "p.lower { color: var(--main, #0000ff) } p.short { margin: var(--gap) 1px }"
      "p.border { border: var(--gap) solid var(--Main) }");
  page.Open("html");
  page.Open("div");
  const TProperties& p = page.Open("p");
  EXPECT_EQ(p.colorValue(), rgb(0, 255, 0));
  EXPECT_EQ(text(p, MarginLeft), "9px");
  EXPECT_EQ(text(p, PaddingLeft), "9px");
  ASSERT_NE(p.customProperties(), nullptr);
  EXPECT_EQ(*p.customProperties()->find("--gap"), "9px");  // inherited
  page.Stack.pop();
  EXPECT_EQ(page.Open("p", "lower").colorValue(), rgb(0, 0, 255));
  page.Stack.pop();
  const TProperties& shorthand = page.Open("p", "short");
  EXPECT_EQ(text(shorthand, MarginTop), "9px");
  EXPECT_EQ(text(shorthand, MarginRight), "1px");
  EXPECT_EQ(text(shorthand, MarginLeft), "1px");
  page.Stack.pop();
  const TProperties& border = page.Open("p", "border");
  EXPECT_EQ(text(border, BorderLeftWidth), "9px");
  EXPECT_EQ(text(border, BorderLeftStyle), "solid");
  EXPECT_EQ(integer(border, BorderLeftColor), rgb(0, 255, 0));
}

TEST(CustomProperties, InvalidReferencesActAsUnset) {
  Page page(
      "div { color: #00ff00; margin-left: 3px }"
      "p { color: #ff0000; margin-left: 5px; --a: var(--b); --b: var(--a); --c: var(--a, 2px); --d: 6px }"
      "p.cycle { color: var(--a); margin-left: var(--c, 8px) }"
      "p.missing { color: var(--nothing); margin-left: var(--nothing, var(--also-nothing, var(--d))) }"
      "p.bad { color: var(--d); --e: initial; margin-left: var(--e) }");
  page.Open("div");
  const TProperties& cycle = page.Open("p", "cycle");
  EXPECT_EQ(cycle.colorValue(), rgb(0, 255, 0));  // unset: inherited
  EXPECT_EQ(text(cycle, MarginLeft), "2px");      // --c is not on the cycle: it takes its own fallback
  EXPECT_EQ(cycle.customProperties()->find("--a"), nullptr);
  page.Stack.pop();
  const TProperties& missing = page.Open("p", "missing");
  EXPECT_EQ(missing.colorValue(), rgb(0, 255, 0));
  EXPECT_EQ(text(missing, MarginLeft), "6px");  // nested fallbacks
  page.Stack.pop();
  const TProperties& bad = page.Open("p", "bad");
  EXPECT_EQ(bad.colorValue(), rgb(0, 255, 0));  // "6px" is no colour: unset, not the earlier red
  EXPECT_EQ(integer(bad, MarginLeft), kUnsetLength);
}

TEST(CustomProperties, AReferenceDoesNotRunIntoTheWordBesideIt) {
  // What var() brings in stays a token of its own, as browsers keep it: "-" then "-" is not the word "--".
  const TVarLookup lookup = [](std::string_view name) -> const std::string* {
    static const std::string dash = "-", five = "5";
    return name == "--dash" ? &dash : name == "--n" ? &five : nullptr;
  };
  size_t budget = 1000;
  EXPECT_EQ(substituteVars("var(--dash)-", lookup, budget), "- -");
  EXPECT_EQ(substituteVars("a var(--dash)a", lookup, budget), "a - a");
  EXPECT_EQ(substituteVars("var(--n)px", lookup, budget), "5 px");
  EXPECT_EQ(substituteVars("calc(var(--n) * 2px)", lookup, budget), "calc(5 * 2px)");
  EXPECT_EQ(substituteVars("(var(--n),var(--n))", lookup, budget), "(5,5)");
}

TEST(AttrFunction, TheAttributeReadAsItsTypeOrTheFallback) {
  // Rule, attribute data-x (absent when null), property, its value as text ("#rrggbb" for a colour).
  struct Case {
    const char* rule;
    const char* attribute;
    int index;
    std::string expected;
  };
  const Case cases[] = {
      {"width: attr(data-x length)", "20PX", Width, "20px"},
      {"width: attr(data-x length)", "0", Width, "0"},
      {"width: attr(data-x px)", "20", Width, "20px"},
      {"width: attr(data-x %)", "20", Width, "20%"},
      {"width: attr(data-x px, 30)", "20px", Width, "30px"},  // not a bare number: the fallback
      {"width: attr(data-x length, 5em)", "wide", Width, "5em"},
      {"width: attr(data-x length)", "wide", Width, "0"},  // no fallback: the type's default
      {"width: attr(data-x px)", nullptr, Width, "0px"},
      {"width: calc(attr(data-x number) * 2px)", "3", Width, "calc(3 * 2px)"},
      {"line-height: attr(data-x number)", "1.5", LineHeight, "1.5"},
      {"font-family: attr(data-x string)", "Ahem", FontFamily, "\"Ahem\""},
      {"margin: attr(data-x px) 1px", "4", MarginTop, "4px"},
      {"margin: attr(data-x px) 1px", "4", MarginLeft, "1px"},
      {"--w: attr(data-x px); width: var(--w)", "6", Width, "6px"},
      {"background-color: attr(data-x color)", "Green", BackgroundColor, "#008000"},
      {"color: attr(data-x color, #00ff00)", "qqffuutt", Color, "#00ff00"},
      {"background: attr(data-x color, green)", "bogus", BackgroundColor, "#008000"},
      {"content: attr(data-x)", "1", Content, "attr(data-x)"},
  };
  const auto shown = [](const TProperties& p, int index) {
    if (const int* n = std::get_if<int>(&p.prop(index))) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", *n & 0xff, (*n >> 8) & 0xff, (*n >> 16) & 0xff);
      return std::string(hex);
    }
    return text(p, index);
  };
  for (const Case& c : cases) {
    Page page(std::string("p { ") + c.rule + " }");
    std::vector<std::pair<std::string, std::string>> attributes = {{"title", "t"}};
    if (c.attribute) attributes.emplace_back("data-x", c.attribute);
    EXPECT_EQ(shown(page.Open("p", "", "", attributes), c.index), c.expected) << c.rule << " / " << c.attribute;
  }
  // An attribute past the length bound is no value of any type (each reference would copy it).
  Page page("p { width: attr(data-x px, 5) }");
  EXPECT_EQ(text(page.Open("p", "", "", {{"data-x", std::string(9000, '1')}}), Width), "5px");
}

TEST(AttrFunction, ATypeThatDoesNotFitOnlyShowsOnceVarIsSubstituted) {
  // Through var() the sheet cannot see the type: the declaration becomes invalid when the element's cascade
  // ends, which makes it unset (not the earlier rule's value).
  Page page("div { color: #00ff00 } p { --c: attr(data-x color); width: 7px; width: var(--c); color: var(--c) }");
  page.Open("div");
  const TProperties& p = page.Open("p", "", "", {{"data-x", "#0000ff"}});
  EXPECT_EQ(integer(p, Width), kUnsetLength);
  EXPECT_EQ(p.colorValue(), rgb(0, 0, 255));
  page.Stack.pop();
  // A STYLE attribute reads the element's attributes too.
  EXPECT_EQ(text(page.Open("p", "", "width: attr(data-x px)", {{"data-x", "12"}}), Width), "12px");
}

TEST(CustomProperties, ExpansionIsBounded) {
  // Each property names the previous one ten times: the last would be 10^12 words long.
  std::string sheet = "p { --v0: x x x x x x x x x x;";
  for (int i = 1; i <= 12; ++i) {
    sheet += " --v" + std::to_string(i) + ":";
    for (int k = 0; k < 10; ++k) sheet += " var(--v" + std::to_string(i - 1) + ")";
    sheet += ";";
  }
  sheet += " margin-left: var(--v12, 1px); font-family: var(--v2) }";
  Page page(sheet);
  for (int i = 0; i < 50; ++i) {
    const TProperties& p = page.Open("p");
    EXPECT_EQ(text(p, MarginLeft), "1px");         // too long: invalid, so the fallback
    EXPECT_EQ(text(p, FontFamily).size(), 1999u);  // 1000 words fit, 10000 would not
  }
  EXPECT_LT(page.Styles.varBudget(), kVarDocumentBudget);
}

}  // namespace
}  // namespace lumora::html

namespace lumora::html {
namespace {

TEST(MathFunctions, LengthsInPixels) {
  // Text, base (the percentage's), expected pixels; em is 10, ex 5, 96 pixels per inch.
  struct Case {
    const char* text;
    double base;
    int pixels;
  };
  const Case cases[] = {
      {"calc(50% - 10px)", 200, 90},
      {"calc(50% - 10px)", 400, 190},  // the percentage waits for its base
      {"CALC( 2em + 1in / 4 )", 0, 44},
      {"calc((1px + 2px) * (3 - 1))", 0, 6},
      {"calc(2 * (10% + 1ch))", 100, 30},
      {"-webkit-calc(1pt * 72)", 0, 96},
      {"calc(1px + calc(2px * 3))", 0, 7},
      {"min(10px, 2em, 50%)", 100, 10},
      {"max(10px, 2em)", 0, 20},
      {"clamp(5px, 50%, 30px)", 100, 30},
      {"calc(1e1px + 1.5em)", 0, 25},
      {"calc(10px * 2px)", 0, -1},  // a length times a length
      {"calc(10px / 0)", 0, -1},
      {"calc(10px / 2px)", 0, -1},
      {"calc(10px + 2)", 0, -1},  // a length and a number
      {"calc(1px + 1furlong)", 0, -1},
      {"calc(1px 2px)", 0, -1},
      {"min(1px, 2)", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPixels(c.text, false, c.base, -1, 10, 5, 96), c.pixels) << c.text;
  // A bare number is a multiple of the base where numbers are (line-height).
  EXPECT_EQ(ToPixels("calc(1 + 0.5)", true, 20, -1, 10, 5, 96), 30);
}

TEST(MathFunctions, NestingIsBounded) {
  std::string deep = "1px";
  for (int i = 0; i < 40; ++i) deep = "calc(" + deep + " + 1px)";
  EXPECT_EQ(ToPixels(deep, false, 0, -1, 10, 5, 96), -1);
  std::string ok = "1px";
  for (int i = 0; i < 10; ++i) ok = "calc((" + ok + ") + 1px)";
  EXPECT_EQ(ToPixels(ok, false, 0, -1, 10, 5, 96), 11);
  // A million parentheses cost no stack.
  EXPECT_EQ(ToPixels("calc(" + std::string(1000000, '(') + "1px", false, 0, -1, 10, 5, 96), -1);
}

TEST(MathFunctions, FontSizesAgainstTheParent) {
  EXPECT_DOUBLE_EQ(ToPoints("calc(1em + 3pt)", 10, 12, 96), 13);
  EXPECT_DOUBLE_EQ(ToPoints("calc(50% + 12px)", 20, 12, 96), 19);
  EXPECT_DOUBLE_EQ(ToPoints("max(6pt, 2em)", 10, 12, 96), 20);
  EXPECT_DOUBLE_EQ(ToPoints("calc(3)", 10, 12, 96), 12);  // no length: the default
}

TEST(ContextUnits, RootAndViewport) {
  Page page(
      "html { font-size: 20pt } p { margin-left: 2rem; width: calc(50vw - 1rem); height: 10vh;"
      " padding-left: 10vmin; padding-right: 1vmax; font-size: 1.5rem } p.mention { font-family: vwrem 2vw }");
  page.Styles.ViewportWidth = 800;
  page.Styles.ViewportHeight = 600;
  const TProperties& top = page.Open("p");  // no HTML element styled: the default size
  EXPECT_EQ(text(top, MarginLeft), "32px");
  EXPECT_EQ(top.fontSizePoints(), 18.0);
  page.Stack.pop();
  page.Open("html");
  const TProperties& p = page.Open("p");
  EXPECT_EQ(text(p, MarginLeft), "53.3333px");
  EXPECT_EQ(text(p, Width), "calc(400px - 26.6667px)");
  EXPECT_EQ(text(p, Height), "60px");
  EXPECT_EQ(text(p, PaddingLeft), "60px");
  EXPECT_EQ(text(p, PaddingRight), "8px");
  EXPECT_EQ(p.fontSizePoints(), 30.0);
  page.Stack.pop();
  EXPECT_EQ(text(page.Open("p", "mention"), FontFamily), "vwrem 16px");  // numbers only
}

}  // namespace
}  // namespace lumora::html

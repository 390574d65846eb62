// The cascade: default rules, inheritance, selectors, inline styles and HTML attribute hints.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "html/style/css_parser.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A document's style sheet with the builder's stack of open elements.
class Cascade {
 public:
  // Builds the built-in rules, then seeds the stack. The arguments come back in the tests: 10 and
  // 15 are the document's left and top margins on entry 0. rgb(1,1,1), rgb(2,2,2) and rgb(3,3,3)
  // are the hover, visited and link colours. 12 points is the size BODY gets.
  Cascade() {
    Styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3),
                         rgb(0, 0, 0), 12);
    Reset();
  }
  // Drops every open element and pushes a copy of the sheet's "default" rule as entry 0. Tests
  // call this between scenarios, so each one starts from a fresh base entry.
  void Reset() {
    Stack.Clear();
    Stack.push(std::make_unique<TProperties>(*Styles.find("default")));
  }
  // Handles one start tag the way the document builder does. The new set first inherits from the
  // innermost open element. Then the sheet's rules and the optional inline set are applied over
  // it. The result is pushed, so later Opens nest inside it. Pseudo selects a link state such as
  // "link" or "hover".
  TProperties& Open(const std::string& tag, const std::string& cls = "", const std::string& id = "",
                    const std::string& pseudo = "", std::shared_ptr<TProperties> inl = nullptr) {
    auto p = std::make_unique<TProperties>();
    p->InheritFrom(tag, Stack.last());
    // count() - 1 is taken before the push, so it indexes the parent, not the element itself. The
    // whole stack is passed so that descendant keys can look further up than the parent.
    p->ApplyRules(Styles, Stack, Stack.count() - 1, tag, cls, id, pseudo, "", inl);
    return Stack.push(std::move(p));
  }
  // Pops only the innermost element; tests close in the reverse order of opening, as a document
  // would.
  void Close() { Stack.pop(); }
  TStyleList Styles;
  TPropStack Stack;
};

// Builds an inline style set from name/value pairs, set in the order they are listed.
std::shared_ptr<TProperties> Inline(std::initializer_list<std::pair<const char*, const char*>> decls) {
  auto p = std::make_shared<TProperties>();
  for (const auto& [n, v] : decls) p->SetInlineProperty(n, v);
  return p;
}

TEST(HtmlStyleCascade, PropertyTable) {
  EXPECT_EQ(PropertyName(0), "font-family");
  EXPECT_EQ(PropertyName(Color), "color");
  EXPECT_EQ(PropertyName(BorderLeftStyle), "border-left-style");
  EXPECT_EQ(PropertyName(Display), "display");
  EXPECT_EQ(propertyIndex("z-index"), 45);
  EXPECT_EQ(propertyIndex("word-wrap"), 55);
  EXPECT_EQ(propertyIndex("colour"), std::nullopt);
  // Round trip over every index from 0 to PropCount - 1: a name shared by two indexes, or one the
  // lookup cannot find, fails here.
  for (int i = 0; i < PropCount; ++i) EXPECT_EQ(propertyIndex(PropertyName(i)), i);
  TProperties fresh;
  // Lengths start as the kUnsetLength marker rather than 0, so an unset margin can be told from a
  // zero one; z-index starts at a plain 0.
  EXPECT_EQ(std::get<int>(fresh.prop(MarginTop)), kUnsetLength);
  EXPECT_EQ(std::get<int>(fresh.prop(Left)), kUnsetLength);
  EXPECT_EQ(std::get<int>(fresh.prop(ZIndex)), 0);
  EXPECT_TRUE(isEmpty(fresh.prop(Visibility)));
  // A copy gets a serial number of its own rather than its source's.
  EXPECT_NE(TProperties(fresh).serialNumber(), fresh.serialNumber());
}

TEST(HtmlStyleCascade, DefaultRules) {
  Cascade c;
  const TProperties& body = c.Open("body");
  EXPECT_EQ(body.fontSizePoints(), 12.0);
  EXPECT_EQ(std::get<std::string>(body.prop(FontFamily)), "Times New Roman");
  EXPECT_EQ(body.DefFontname, "Times New Roman");
  EXPECT_EQ(body.colorValue(), 0);
  EXPECT_EQ(std::get<int>(body.prop(MarginTop)), kUnsetLength);  // the document margins stay on entry 0
  EXPECT_EQ(std::get<int>(c.Stack[0].prop(MarginTop)), 15);
  EXPECT_EQ(std::get<int>(c.Stack[0].prop(MarginLeft)), 10);

  const TProperties& h1 = c.Open("h1");
  // Headings double the default: 24 points is 2 × 12.
  EXPECT_EQ(h1.fontSizePoints(), 24.0);
  EXPECT_EQ(std::get<int>(h1.prop(MarginBottom)), 19);
  EXPECT_EQ(std::get<std::string>(h1.prop(FontWeight)), "bold");
  const TProperties& code = c.Open("code");
  // 24 × 0.833 = 19.992 points: the monospace factor is applied to the heading's size, not to the
  // 12-point default.
  EXPECT_NEAR(*code.fontSizePoints(), 24 * 0.833, 1e-9);  // relative to the heading it sits in
  EXPECT_EQ(std::get<std::string>(code.prop(FontFamily)), "Courier New");
  c.Close();
  c.Close();

  const TProperties& p = c.Open("p");
  // P takes kParagraphSpace as its top margin from its built-in rule.
  EXPECT_EQ(std::get<int>(p.prop(MarginTop)), kParagraphSpace);
  const TProperties& sup = c.Open("sup");
  // 9 points is three quarters of the 12-point paragraph it sits in.
  EXPECT_EQ(sup.fontSizePoints(), 9.0);
  EXPECT_EQ(sup.verticalAlignment(), TVerticalAlign::Superscript);
  c.Close();
  c.Close();

  const TProperties& ul = c.Open("ul");
  // List elements get a left padding of 35 and the blank list style code.
  EXPECT_EQ(std::get<int>(ul.prop(PaddingLeft)), 35);
  EXPECT_EQ(ul.ListStyleCode(), lsBlank);
  c.Close();
  const TProperties& input = c.Open("input");
  // A form control takes neither the body size nor the body family: it gets 10 points and a family
  // list of its own.
  EXPECT_EQ(input.fontSizePoints(), 10.0);
  EXPECT_EQ(std::get<std::string>(input.prop(FontFamily)), "Arial Unicode MS, Arial");

  // The link colour given to BuildDefaults is stored with kPaletteRelative added, as colours read
  // from "#" or rgb() are.
  EXPECT_EQ(std::get<int>(c.Styles.find("::link")->prop(Color)), rgb(3, 3, 3) | kPaletteRelative);
  EXPECT_EQ(std::get<std::string>(c.Styles.find("::link")->prop(TextDecoration)), "underline");
  EXPECT_EQ(std::get<int>(c.Styles.find("::hover")->prop(Color)), rgb(1, 1, 1) | kPaletteRelative);
}

TEST(HtmlStyleCascade, Inheritance) {
  Cascade c;
  c.Styles.SetRuleProperty("p", "color", "red");
  c.Styles.SetRuleProperty("p", "background-color", "yellow");
  c.Styles.SetRuleProperty("p", "margin-left", "3px");
  c.Styles.SetRuleProperty("span", "background-color", "blue");
  c.Styles.SetRuleProperty("span", "border-style", "solid");
  c.Open("p");
  const TProperties& div = c.Open("div");
  // Colour reaches DIV from P's rule, while background colour and margins stay on P.
  EXPECT_EQ(div.colorValue(), rgb(255, 0, 0));
  EXPECT_TRUE(isEmpty(div.prop(BackgroundColor)));
  EXPECT_EQ(std::get<int>(div.prop(MarginLeft)), kUnsetLength);
  // An inherited value is not flagged as set here, and OwnColor gives kColorNone for it.
  EXPECT_FALSE(div.setHere(Color));
  EXPECT_EQ(div.OwnColor(), kColorNone);
  c.Close();
  c.Open("span");
  const TProperties& inSpan = c.Open("b");
  // A SPAN's background colour does reach the elements inside it, and FontBackground reports the
  // same value.
  EXPECT_EQ(std::get<int>(inSpan.prop(BackgroundColor)), rgb(0, 0, 255));
  EXPECT_EQ(inSpan.FontBackground(), rgb(0, 0, 255));
  EXPECT_TRUE(isEmpty(inSpan.prop(BorderStyle)));  // the one property a span keeps to itself
  c.Close();
  c.Close();

  c.Styles.SetRuleProperty("tbody", "background-color", "lime");
  c.Open("table");
  c.Open("tbody");
  const TProperties& tr = c.Open("tr");
  EXPECT_EQ(std::get<int>(tr.prop(BackgroundColor)), rgb(0, 255, 0));
  // A row group's background is taken over by the row, along with its set-here flag.
  EXPECT_TRUE(tr.setHere(BackgroundColor));  // taken over with its flag from a row group
  c.Reset();

  c.Styles.SetRuleProperty("div", "word-wrap", "break-word");
  c.Open("div");
  // word-wrap passes from DIV to P, yet TABLE in the same DIV reads "normal".
  EXPECT_EQ(c.Open("p").wordWrapValue(), "break-word");
  c.Close();
  EXPECT_EQ(c.Open("table").wordWrapValue(), "normal");
}

TEST(HtmlStyleCascade, AttributeHintsYieldToTheSheet) {
  Cascade c;
  c.Styles.SetRuleProperty("font.x", "color", "green");
  c.Styles.SetRuleProperty("p", "color", "red");
  c.Open("p");
  TProperties& plain = c.Open("font");
  // The hint is assigned after Open, once the rules are in place. Here the only colour in play is
  // the one inherited from P's rule, so the attribute's blue stands.
  plain.AssignHint(rgb(0, 0, 255), Color);
  EXPECT_EQ(plain.colorValue(), rgb(0, 0, 255));  // the P rule does not stop the FONT attribute
  c.Close();
  TProperties& styled = c.Open("font", "x");
  styled.AssignHint(rgb(0, 0, 255), Color);
  // A rule that matches the element itself, FONT with class x, keeps its green over the
  // attribute's blue.
  EXPECT_EQ(styled.colorValue(), rgb(0, 128, 0));
}

TEST(HtmlStyleCascade, SelectorOrder) {
  Cascade c;
  c.Styles.SetRuleProperty("p", "color", "red");
  c.Styles.SetRuleProperty(".note", "color", "green");
  c.Styles.SetRuleProperty("#top", "color", "blue");
  c.Styles.SetRuleProperty("p.note", "font-weight", "bold");
  c.Styles.SetRuleProperty("div.note", "font-style", "italic");
  c.Styles.SetRuleProperty("p#top", "text-align", "right");
  EXPECT_EQ(c.Open("p").colorValue(), rgb(255, 0, 0));
  c.Close();
  const TProperties& note = c.Open("p", "note");
  // The class rule outranks the tag rule for the same property, and the p.note rule adds bold on
  // top.
  EXPECT_EQ(note.colorValue(), rgb(0, 128, 0));
  EXPECT_EQ(std::get<std::string>(note.prop(FontWeight)), "bold");
  // FontStyle reads "none" when no rule sets it; div.note needs a DIV.
  EXPECT_EQ(std::get<std::string>(note.prop(FontStyle)), "none");  // the DIV rule does not apply
  c.Close();
  const TProperties& top = c.Open("p", "note", "top");
  // With tag, class and id all matching, the id's blue wins and the p#top rule adds right
  // alignment.
  EXPECT_EQ(top.colorValue(), rgb(0, 0, 255));
  EXPECT_EQ(std::get<std::string>(top.prop(TextAlign)), "right");
  c.Close();

  // Property names in inline sets are matched without regard to case, as "Font-Size" shows.
  auto inl = Inline({{"color", "#ff0"}, {"Font-Size", "2em"}});
  const TProperties& styled = c.Open("p", "note", "top", "", inl);
  // The inline colour beats even the id rule, and 2em is taken of the inherited 12 points, giving
  // 24.
  EXPECT_EQ(styled.colorValue(), rgb(255, 255, 0) | kPaletteRelative);
  EXPECT_EQ(styled.fontSizePoints(), 24.0);
  // The element holds the very inline set it was given, compared as a pointer.
  EXPECT_EQ(styled.InlineStyle, inl);
  c.Close();
  EXPECT_EQ(c.Open("p", "", "", "", Inline({{"color", "nonsense"}})).colorValue(), 0);  // unreadable inline: black
}

TEST(HtmlStyleCascade, SeveralClasses) {
  Cascade c;
  c.Styles.SetRuleProperty("p", "color", "green");
  c.Styles.SetRuleProperty(".a", "color", "red");
  c.Styles.SetRuleProperty(".b", "font-weight", "bold");
  c.Styles.SetRuleProperty(".a.b", "text-align", "center");
  // "a.b" passed as the class names two classes; the ".a.b" rule applies because both are present.
  const TProperties& p = c.Open("p", "a.b");
  EXPECT_EQ(p.colorValue(), rgb(0, 128, 0));  // the tag rule of the later pass wins over ".a"
  EXPECT_EQ(std::get<std::string>(p.prop(FontWeight)), "bold");
  EXPECT_EQ(std::get<std::string>(p.prop(TextAlign)), "center");
  c.Close();
  // DIV has no tag rule, so ".a" decides the colour.
  EXPECT_EQ(c.Open("div", "a.b").colorValue(), rgb(255, 0, 0));
}

TEST(HtmlStyleCascade, descendantRules) {
  Cascade c;
  // The styled element comes first in each key and its ancestors follow. "b 12div.box" reaches a B
  // with a DIV of class box anywhere above it, not only as its parent.
  c.Styles.SetRuleProperty("b 12div.box", "color", "red");
  c.Styles.SetRuleProperty("i 23span li", "color", "blue");
  c.Open("pre");
  c.Open("div");
  c.Open("span");
  const TProperties& pInPre = c.Open("p");
  // A P three levels below PRE loses its top margin but keeps its bottom one, so the built-in rule
  // looks past the nearer DIV and SPAN.
  EXPECT_EQ(std::get<int>(pInPre.prop(MarginTop)), 0);
  EXPECT_EQ(std::get<int>(pInPre.prop(MarginBottom)), kParagraphSpace);
  c.Reset();
  // Outside PRE the same P keeps kParagraphSpace at the top.
  EXPECT_EQ(std::get<int>(c.Open("p").prop(MarginTop)), kParagraphSpace);
  c.Reset();

  c.Open("div", "box");
  c.Open("p");
  EXPECT_EQ(c.Open("b").colorValue(), rgb(255, 0, 0));
  c.Reset();
  c.Open("div");
  // Without class box the DIV does not match, and B stays black.
  EXPECT_EQ(c.Open("b").colorValue(), 0);
  c.Reset();

  // Ancestors are matched nearest first: SPAN inside LI, not LI inside SPAN.
  c.Open("li");
  c.Open("span");
  EXPECT_EQ(c.Open("i").colorValue(), rgb(0, 0, 255));
  c.Reset();
  c.Open("span");
  c.Open("li");
  EXPECT_EQ(c.Open("i").colorValue(), 0);
}

TEST(HtmlStyleCascade, LinkPseudoClasses) {
  Cascade c;
  c.Styles.SetRuleProperty(":link", "color", "red");
  // A ":link" rule is also copied into the visited and hover states, so a sheet that styles only
  // links colours all three.
  EXPECT_EQ(std::get<int>(c.Styles.find("::visited")->prop(Color)), rgb(255, 0, 0));
  EXPECT_EQ(std::get<int>(c.Styles.find("::hover")->prop(Color)), rgb(255, 0, 0));
  c.Styles.SetRuleProperty(":visited", "color", "green");
  // A later ":visited" rule overrides hover as well, but ":link" keeps the default link colour it
  // already had.
  EXPECT_EQ(std::get<int>(c.Styles.find("::hover")->prop(Color)), rgb(0, 128, 0));
  EXPECT_EQ(std::get<int>(c.Styles.find("::link")->prop(Color)), rgb(3, 3, 3) | kPaletteRelative);

  c.Styles.SetRuleProperty("a", "font-weight", "bold");
  // A plain "a" rule reaches the link state set.
  EXPECT_EQ(std::get<std::string>(c.Styles.find("::link")->prop(FontWeight)), "bold");
  int hoverRules = 0;
  // The callback counts hover rules given to the sheet: exactly one for the a:hover rule below.
  c.Styles.OnHoverRule = [&] { ++hoverRules; };
  c.Styles.SetRuleProperty("a:hover", "color", "blue");
  EXPECT_EQ(hoverRules, 1);

  // The fourth argument picks the link state. The element gets the state's red, the default
  // underline and the bold of the "a" rule.
  const TProperties& link = c.Open("a", "", "", "link");
  EXPECT_EQ(link.colorValue(), rgb(255, 0, 0));
  EXPECT_EQ(std::get<std::string>(link.prop(TextDecoration)), "underline");
  EXPECT_EQ(std::get<std::string>(link.prop(FontWeight)), "bold");
  c.Close();
  // In the hover state the a:hover colour wins.
  EXPECT_EQ(c.Open("a", "", "", "hover").colorValue(), rgb(0, 0, 255));
}

TEST(HtmlStyleCascade, RulePropertyForms) {
  TStyleList s;
  // The border-style shorthand fills all four side properties, and BorderStyleCode then reports 6.
  s.SetRuleProperty("div", "border-style", "dashed");
  s.SetRuleProperty("div", "border-color", "red");
  // Values that cannot be read are dropped without touching what is already there. This covers the
  // bogus side colour, font-variant "oblique", word-wrap "sometimes" and the misspelt "colour"
  // name.
  s.SetRuleProperty("div", "border-left-color", "bogus");
  s.SetRuleProperty("div", "visibility", "hidden");
  s.SetRuleProperty("div", "text-transform", "uppercase");
  s.SetRuleProperty("div", "font-variant", "oblique");
  s.SetRuleProperty("div", "word-wrap", "sometimes");
  // An unreadable background colour, unlike an unreadable colour, is stored as kColorNone.
  s.SetRuleProperty("div", "background-color", "bogus");
  s.SetRuleProperty("div", "colour", "red");
  s.SetRuleProperty("div", "color", "bogus");
  s.SetRuleProperty("span", "border-top-style", "double");
  s.SetRuleProperty("span", "border-left-style", "none");
  const TProperties& d = *s.find("div");
  EXPECT_EQ(d.BorderStyleCode(), 6);
  for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) EXPECT_EQ(std::get<std::string>(d.prop(i)), "dashed");
  for (int i = BorderTopColor; i <= BorderLeftColor; ++i) EXPECT_EQ(std::get<int>(d.prop(i)), rgb(255, 0, 0));
  EXPECT_FALSE(d.isVisible());
  // "uppercase" is stored as the code 1.
  EXPECT_EQ(std::get<int>(d.prop(TextTransform)), 1);
  EXPECT_TRUE(isEmpty(d.prop(FontVariant)));
  EXPECT_EQ(d.wordWrapValue(), "normal");
  EXPECT_EQ(std::get<int>(d.prop(BackgroundColor)), kColorNone);
  EXPECT_TRUE(isEmpty(d.prop(Color)));  // an unreadable sheet colour leaves the property alone
  const TProperties& sp = *s.find("span");
  // With top double and left none the code is 8, the same as borderStyleCodeOf("double").
  EXPECT_EQ(sp.BorderStyleCode(), 8);
  EXPECT_EQ(std::get<std::string>(sp.prop(BorderLeftStyle)), "none");
}

TEST(HtmlStyleCascade, DuplicateKeysApplyInOrder) {
  Cascade c;
  TProperties first, second;
  first.SetInlineProperty("color", "red");
  first.SetInlineProperty("font-weight", "bold");
  second.SetInlineProperty("color", "blue");
  // Both sets go under the key of the built-in EM rule, and all three apply in the order they were
  // added. The second set's blue replaces the first set's red, while the first set's bold
  // survives.
  c.Styles.AddCopy("em", first);
  c.Styles.AddCopy("em", second);
  const TProperties& em = c.Open("em");
  EXPECT_EQ(em.colorValue(), rgb(0, 0, 255));
  EXPECT_EQ(std::get<std::string>(em.prop(FontWeight)), "bold");
  EXPECT_EQ(std::get<std::string>(em.prop(FontStyle)), "italic");  // the built-in rule, first under the key
}

TEST(HtmlStyleCascade, FontSizesAgainstTheParent) {
  Cascade c;
  c.Styles.SetRuleProperty("div", "font-size", "20pt");
  c.Styles.SetRuleProperty("span", "font-size", "50%");
  c.Styles.SetRuleProperty(".k", "font-size", "small");
  c.Styles.SetRuleProperty(".m", "font-size", "medium");
  // A bare 16 ends up as the same 12 points as "16px".
  c.Styles.SetRuleProperty(".n", "font-size", "16");
  c.Open("div");
  // 50% of the DIV's 20 points gives 10.
  EXPECT_EQ(c.Open("span").fontSizePoints(), 10.0);
  // Keywords scale from the default size, not the parent: small is the 12-point default itself.
  EXPECT_EQ(c.Open("b", "k").fontSizePoints(), 12.0);
  c.Close();
  // medium is 1.2 × 12 = 14.4.
  EXPECT_NEAR(*c.Open("b", "m").fontSizePoints(), 14.4, 1e-9);
  c.Close();
  EXPECT_EQ(c.Open("b", "n").fontSizePoints(), 12.0);  // a bare number is pixels
}

TEST(HtmlStyleCascade, MonospaceShrinksOnceHowEverItNests) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> open;  // tag and class, outermost first
    double points;
  };
  // Monospace tags in normal text shrink once by 0.833 (12 × 0.833 = 9.996). A monospace tag
  // inside PRE's 10 points, or inside another monospace element, does not shrink again. An em size
  // from a class still applies on top: 0.5 × 10 = 5.
  const Case cases[] = {
      {{{"p", ""}, {"code", ""}}, 12 * 0.833},  // in normal text as before
      {{{"h1", ""}, {"code", ""}}, 24 * 0.833},
      {{{"pre", ""}}, 10},
      {{{"pre", ""}, {"code", ""}}, 10},  // not 8.3
      {{{"pre", ""}, {"tt", ""}}, 10},
      {{{"p", ""}, {"code", ""}, {"code", ""}}, 12 * 0.833},
      {{{"p", ""}, {"kbd", ""}, {"b", ""}, {"samp", ""}}, 12 * 0.833},
      {{{"div", "mono"}, {"code", ""}}, 12},  // a sheet's monospace text is monospace too
      {{{"pre", ""}, {"var", "half"}}, 5},    // a sheet's own em still counts
      {{{"pre", ""}, {"code", "half"}}, 5},
  };
  // A fresh Cascade per case keeps rules and stack from leaking between cases; the tag path is
  // printed on failure.
  for (const Case& c : cases) {
    Cascade cascade;
    cascade.Styles.SetRuleProperty(".mono", "font-family", "monospace");
    cascade.Styles.SetRuleProperty(".half", "font-size", "0.5em");
    const TProperties* last = nullptr;
    std::string path;
    for (const auto& [tag, cls] : c.open) {
      last = &cascade.Open(tag, cls);
      path += std::string(" ") + tag;
    }
    EXPECT_NEAR(*last->fontSizePoints(), c.points, 1e-9) << path;
  }
}

// Standards pages size monospace text as browsers do: the generic family alone has a default of 13/16 of the
// normal one (9.75 points where the default is 12), which em, % and keyword sizes inside it scale from; any
// other family list keeps the normal default, and an absolute size is kept as it is.
TEST(HtmlStyleCascade, StandardsMonospaceDefaultSize) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> open;  // tag and class, outermost first
    double points;
  };
  // Worked sizes: half is 0.5 × 9.75 = 4.875; 200% and the heading's 2em are 2 × 9.75 = 19.5;
  // large is 1.5 × 9.75 = 14.625. 20px is 15 points, inherited as is, and halved to 7.5.
  const Case cases[] = {
      {{{"p", ""}, {"code", ""}}, 9.75},
      {{{"pre", ""}}, 9.75},
      {{{"pre", ""}, {"code", ""}}, 9.75},
      {{{"p", ""}, {"kbd", ""}, {"b", ""}, {"samp", ""}}, 9.75},
      {{{"div", "mono"}}, 9.75},                     // a sheet's monospace alone is small too
      {{{"div", "mono"}, {"span", "half"}}, 4.875},  // em inside it scales from the monospace default
      {{{"div", "mono"}, {"span", "pct"}}, 19.5},
      {{{"div", "mono"}, {"span", "big"}}, 9.75 * 1.5},  // a keyword too
      {{{"div", "monos"}}, 12},                          // "monospace, monospace" is another list: the normal size
      {{{"pre", "arial"}}, 12},                          // PRE in another family: the normal size
      {{{"code", "arial"}}, 12},
      {{{"h1", ""}, {"code", ""}}, 19.5},   // 2em of the monospace default
      {{{"div", "px"}, {"code", ""}}, 15},  // an absolute size is inherited as it is
      {{{"div", "px"}, {"code", "half"}}, 7.5},
      {{{"div", "half"}, {"code", ""}}, 4.875},
      {{{"dl", "x.y"}, {"code", ""}}, 4.875},  // several classes: a tag rule merged in each pass counts once
  };
  for (const Case& c : cases) {
    Cascade cascade;
    cascade.Styles.setStandardsSpacing(true);
    // Entry 0 is recopied from the sheet after the mode switch.
    cascade.Reset();
    cascade.Styles.SetRuleProperty(".mono", "font-family", "monospace");
    cascade.Styles.SetRuleProperty(".monos", "font-family", "monospace, monospace");
    cascade.Styles.SetRuleProperty(".arial", "font-family", "Arial");
    cascade.Styles.SetRuleProperty(".half", "font-size", "0.5em");
    cascade.Styles.SetRuleProperty(".pct", "font-size", "200%");
    cascade.Styles.SetRuleProperty(".big", "font-size", "large");
    cascade.Styles.SetRuleProperty(".px", "font-size", "20px");
    // The last case relies on this tag rule: with two classes on DL it must halve the size only
    // once.
    cascade.Styles.SetRuleProperty("dl", "font-size", "0.5em");
    const TProperties* last = nullptr;
    std::string path;
    for (const auto& [tag, cls] : c.open) {
      last = &cascade.Open(tag, cls);
      path += std::string(" ") + tag + (*cls ? "." : "") + cls;
    }
    EXPECT_NEAR(*last->fontSizePoints(), c.points, 1e-9) << path;
  }
}

TEST(HtmlStyleCascade, FontShorthandResetsWhatItLeavesOut) {
  Cascade c;
  // Parses a whole CSS text into the list; the last argument is left empty.
  readLinkedStyleSheet(c.Styles,
                       "body { line-height: 16px; font-weight: bold; font-style: italic; font-variant: small-caps }"
                       "h1 { font: 200% sans-serif } p { font: 12px/1.5 serif }",
                       "");
  c.Open("body");
  const TProperties& title = c.Open("h1");
  // -1 is how lineHeightPixels reports normal.
  EXPECT_EQ(title.lineHeightPixels(40), -1);  // normal: the title is not squeezed into 16 pixels
  // 200% of BODY's 12 points.
  EXPECT_EQ(title.fontSizePoints(), 24.0);
  EXPECT_EQ(title.fontInfo().iStyle, 0);  // neither bold nor italic
  EXPECT_EQ(std::get<std::string>(title.prop(FontVariant)), "normal");
  // sans-serif resolves to Arial.
  EXPECT_EQ(title.fontInfo().iName, "Arial");
  c.Close();
  const TProperties& p = c.Open("p");
  // A unitless 1.5 multiplies the argument: 1.5 × 20 = 30.
  EXPECT_EQ(p.lineHeightPixels(20), 30);
  // serif resolves to Times New Roman.
  EXPECT_EQ(p.fontInfo().iName, "Times New Roman");
}

TEST(HtmlStyleCascade, Readers) {
  struct Case {
    const char* lineHeight;
    int expected;
  };
  // Unitless values scale the argument (1.5 × 16 = 24), while em and % scale EmSize (2 × 10 = 20
  // and 150% of 10 = 15). px is taken as is, and normal gives -1.
  const Case cases[] = {{"1.5", 24}, {"20px", 20}, {"normal", -1}, {"2em", 20}, {"150%", 15}};
  for (const Case& k : cases) {
    TProperties p;
    p.EmSize = 10;
    p.SetInlineProperty("line-height", k.lineHeight);
    EXPECT_EQ(p.lineHeightPixels(16), k.expected) << k.lineHeight;
  }
  TProperties unset;
  // An unset line height also reads -1.
  EXPECT_EQ(unset.lineHeightPixels(16), -1);

  TProperties p;
  bool pct = false;
  p.SetInlineProperty("text-indent", "30%");
  // Returns the number and sets pct for a percentage; a later pixel value clears it again.
  EXPECT_EQ(p.textIndentValue(pct), 30);
  EXPECT_TRUE(pct);
  p.SetInlineProperty("text-indent", "12px");
  EXPECT_EQ(p.textIndentValue(pct), 12);
  EXPECT_FALSE(pct);
  p.SetInlineProperty("background-image", "url( img/a.gif )");
  // Spaces inside url( ) are trimmed off the address.
  EXPECT_EQ(p.BackgroundImageUrl(), "img/a.gif");
  // A page's own sheet keeps the address as written: quotes are not part of it.
  for (const char* quoted : {"url(\"img/a.gif\")", "url( 'img/a.gif' )"}) {
    p.SetInlineProperty("background-image", quoted);
    EXPECT_EQ(p.BackgroundImageUrl(), "img/a.gif") << quoted;
  }
  p.SetInlineProperty("background-image", "none");
  EXPECT_EQ(p.BackgroundImageUrl(), "");
  p.SetInlineProperty("display", "None");
  // The display keyword is read without regard to case.
  EXPECT_TRUE(p.NotDisplayed());
  p.SetInlineProperty("float", "right");
  EXPECT_EQ(p.FloatSide(), TSide::Right);
  p.SetInlineProperty("z-index", "5");
  EXPECT_EQ(p.ZIndexValue(), 5);
  bool before = true, after = true, avoid = false;
  // With no page-break properties set, all three outputs are written false rather than left as
  // they were.
  p.PageBreaks(before, after, avoid);
  EXPECT_FALSE(before || after || avoid);
  // "Always" counts regardless of case; "auto" leaves after false.
  p.SetInlineProperty("page-break-before", "Always");
  p.SetInlineProperty("page-break-after", "auto");
  p.SetInlineProperty("page-break-inside", "avoid");
  p.PageBreaks(before, after, avoid);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_TRUE(avoid);
}

TEST(HtmlStyleCascade, ReinheritFollowsTheNewParent) {
  Cascade c;
  c.Styles.SetRuleProperty("font", "color", "red");
  c.Styles.SetRuleProperty("font", "background-color", "red");
  c.Styles.SetRuleProperty("i", "text-align", "right");
  c.Open("font");
  TProperties& i = c.Open("i");
  EXPECT_EQ(i.colorValue(), rgb(255, 0, 0));
  // Reinherit swaps the parent: inherited colour now comes from entry 0, which is black, while the
  // element's own text-align rule still holds.
  i.Reinherit(c.Stack[0]);  // the FONT element below was closed early
  EXPECT_EQ(i.colorValue(), 0);
  EXPECT_EQ(std::get<std::string>(i.prop(TextAlign)), "right");
}

}  // namespace
}  // namespace lumora::html

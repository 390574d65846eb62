// Flexible boxes on pages of today, with the fixed metrics (16-pixel lines of 8-pixel characters). Every page
// here has a body without margins, so a container starts at 0, 0.

#include <gtest/gtest.h>

#include <string>

#include "html/html_layout_support.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

// Every case in the file goes through this, so each layout here is a page of today; the one look
// without the declaration, near the end, writes its markup by hand.
std::string page(const std::string& body) { return "<!DOCTYPE html><body style=\"margin:0\">" + body; }

// Keeps just where a line of text was laid: X is its left edge and Y its top, in pixels from the
// page's corner.
struct TPlace {
  int X, Y;
};

// The position of the line the layout reports for the given text; the rest of that line is
// dropped.
TPlace placeOf(const TLaidOut& laid, const std::string& text) {
  const testing::TLine line = laid.line(text);
  return {line.X, line.Y};
}

// A block's border box by its class, as "x,y wxh".
std::string boxOf(const TLaidOut& laid, const std::string& tag, const std::string& cls) {
  // Walks the blocks of that tag and answers for the first whose TagClass matches, so a class
  // given to two blocks reports only the earlier one.
  for (const TBlock* b : laid.blocks(tag)) {
    // TagClass joins tag and class with a dot, as "div.a"; a block with no class or another class
    // is passed over.
    if (b->TagClass != tag + "." + cls) continue;
    const TRect& r = b->BorderBox;
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Right - r.Left) + "x" +
           std::to_string(r.Bottom - r.Top);
  }
  // No block of that class: the string "none" then fails the comparison with the expected box and
  // shows in the message.
  return "none";
}

// Grow: the bases 100 and 100 leave 200 of the 400; shared 1 to 3, a gets 50 and b 150, so 150 and
// 250 wide. Shrink: bases of 200 and 200 miss 200 of the room; weighed by shrink times basis, 200
// against 600, a gives up 50 and b 150, leaving 150 and 50.
TEST(HtmlLayoutFlex, ItemsGrowAndShrinkFromTheirBasis) {
  struct Case {
    const char* label;
    std::string container, first, second;
    const char* a;  // border boxes
    const char* b;
  };
  // In the padding case both bases are zero, so the 400 less a's 20 of padding and b's 20 of
  // border, 360, is split evenly: 180 of content each, 200 wide with the padding or border.
  const Case cases[] = {
      {"the room left shared by the grow factors", "width:400px", "flex:1 1 100px", "flex:3 1 100px", "0,0 150x16",
       "150,0 250x16"},
      {"the room missing taken by shrink factors weighed by the basis", "width:200px", "flex:0 1 200px",
       "flex:0 3 200px", "0,0 150x16", "150,0 50x16"},
      {"a number alone makes the basis zero", "width:300px", "flex:2", "flex:1", "0,0 200x16", "200,0 100x16"},
      {"flex: none keeps the width", "width:100px", "flex:none;width:80px", "flex:none;width:80px", "0,0 80x16",
       "80,0 80x16"},
      {"auto takes the width as the basis", "width:400px", "flex:auto;width:100px", "flex:auto;width:200px",
       "0,0 150x16", "150,0 250x16"},
      {"the basis in percent of the container", "width:400px", "flex:0 0 25%", "flex:0 0 50%", "0,0 100x16",
       "100,0 200x16"},
      {"max-width freezes an item and the others take the rest", "width:400px", "flex:1;max-width:50px", "flex:1",
       "0,0 50x16", "50,0 350x16"},
      {"padding and borders stay outside the flexed size", "width:400px", "flex:1;padding:0 10px",
       "flex:1;border-left:20px solid", "0,0 200x16", "200,0 200x16"},
      {"a gap between the items comes off the room", "width:410px;column-gap:10px", "flex:1", "flex:1", "0,0 200x16",
       "210,0 200x16"},
      {"an auto margin takes the room left", "width:400px", "width:50px", "width:50px;margin-left:auto", "0,0 50x16",
       "350,0 50x16"},
      {"a border box's max-width holds its padding", "width:400px",
       "flex:1;box-sizing:border-box;max-width:50px;padding:0 10px", "flex:1", "0,0 50x16", "50,0 350x16"},
  };
  for (const Case& c : cases) {
    // Each item holds one letter, 8 wide, and the layout's 800 is wider than any container, so
    // only the container's width sets the room.
    const TLaidOut laid(page("<div style=\"display:flex;" + c.container + "\"><div class=a style=\"" + c.first +
                             "\">a</div><div class=b style=\"" + c.second + "\">b</div></div>"),
                        800);
    EXPECT_EQ(boxOf(laid, "div", "a"), c.a) << c.label;
    EXPECT_EQ(boxOf(laid, "div", "b"), c.b) << c.label;
  }
}

// The two items leave 200 of the 400. space-around puts 50 at each side of each item, a at 50 and
// b at 250; space-evenly cuts three gaps of 66.67, rounded to 67 and 233. Centred across, (100 -
// 16) / 2 gives 42.
TEST(HtmlLayoutFlex, JustifyContentAndAlignItems) {
  struct Case {
    const char* label;
    std::string style;
    const char* a;
    const char* b;
  };
  // Two items 100 pixels wide in a row 400 wide and 100 high.
  const Case cases[] = {
      {"flex-start", "justify-content:flex-start", "0,0 100x100", "100,0 100x100"},
      {"flex-end", "justify-content:flex-end", "200,0 100x100", "300,0 100x100"},
      {"center", "justify-content:center", "100,0 100x100", "200,0 100x100"},
      {"space-between", "justify-content:space-between", "0,0 100x100", "300,0 100x100"},
      {"space-around", "justify-content:space-around", "50,0 100x100", "250,0 100x100"},
      {"space-evenly", "justify-content:space-evenly", "67,0 100x100", "233,0 100x100"},
      {"align-items: flex-start keeps the content's height", "align-items:flex-start", "0,0 100x16", "100,0 100x16"},
      {"align-items: flex-end", "align-items:flex-end", "0,84 100x16", "100,84 100x16"},
      {"align-items: center", "align-items:center", "0,42 100x16", "100,42 100x16"},
      {"align-items: baseline, at the start", "align-items:baseline", "0,0 100x16", "100,0 100x16"},
      {"a row in reverse starts at the right", "flex-direction:row-reverse", "300,0 100x100", "200,0 100x100"},
  };
  for (const Case& c : cases) {
    // Cases that set no align-items stretch the items to the row's 100 pixels of height, hence the
    // 100x100 boxes.
    const TLaidOut laid(page("<div style=\"display:flex;width:400px;height:100px;" + c.style +
                             "\"><div class=a style=\"width:100px\">a</div><div class=b "
                             "style=\"width:100px\">b</div></div>"),
                        800);
    EXPECT_EQ(boxOf(laid, "div", "a"), c.a) << c.label;
    EXPECT_EQ(boxOf(laid, "div", "b"), c.b) << c.label;
  }
  // align-self over align-items, and auto margins across.
  const TLaidOut self(page("<div style=\"display:flex;width:400px;height:100px;align-items:flex-end\">"
                           "<div class=a style=\"align-self:center\">a</div>"
                           "<div class=b style=\"margin-top:auto;margin-bottom:auto\">b</div></div>"),
                      800);
  // With no width an item is as wide as its one letter, 8; align-self: center wins over the
  // container's flex-end.
  EXPECT_EQ(boxOf(self, "div", "a"), "0,42 8x16");
  // The two auto margins split the 84 pixels left across evenly, centring b at 42 as align-self
  // did for a.
  EXPECT_EQ(boxOf(self, "div", "b"), "8,42 8x16");
}

// The three lines are 16 high each, 48 of the 100, leaving 52. Centred they start at 26;
// space-between puts 26 between lines, giving 0, 42, 84. By default each line grows by a third of
// 52, to 33.33, and the tops 33.33 and 66.67 round to 33 and 67.
TEST(HtmlLayoutFlex, WrappedLinesAndAlignContent) {
  struct Case {
    const char* label;
    std::string style;
    int y[3];  // of the three lines' items
  };
  // Three items 120 wide in a box 200 wide and 100 high: a line each.
  const Case cases[] = {
      {"flex-start", "align-content:flex-start", {0, 16, 32}},
      {"center", "align-content:center", {26, 42, 58}},
      {"flex-end", "align-content:flex-end", {52, 68, 84}},
      {"space-between", "align-content:space-between", {0, 42, 84}},
      {"the lines share the room left by default", "", {0, 33, 67}},
      {"wrap-reverse puts the first line at the bottom",
       "flex-wrap:wrap-reverse;align-content:flex-start",
       {84, 68, 52}},
      {"a row gap between the lines", "align-content:flex-start;row-gap:4px", {0, 20, 40}},
  };
  for (const Case& c : cases) {
    // 120 plus 120 is more than 200, so each item wraps onto a line of its own.
    const TLaidOut laid(page("<div style=\"display:flex;flex-wrap:wrap;width:200px;height:100px;" + c.style +
                             "\"><div style=\"width:120px\">a</div><div style=\"width:120px\">b</div>"
                             "<div style=\"width:120px\">c</div></div>"),
                        800);
    EXPECT_EQ(placeOf(laid, "a").Y, c.y[0]) << c.label;
    EXPECT_EQ(placeOf(laid, "b").Y, c.y[1]) << c.label;
    EXPECT_EQ(placeOf(laid, "c").Y, c.y[2]) << c.label;
    // The middle line starts at the container's left whichever align-content is set.
    EXPECT_EQ(placeOf(laid, "b").X, 0) << c.label;
  }
  // Items that fit share a line; the page is no wider for the lines it wrapped.
  const TLaidOut wrapped(page("<div style=\"display:flex;flex-wrap:wrap;width:200px\"><div style=\"width:150px\">a"
                              "</div><div style=\"width:150px\">b</div><div style=\"width:150px\">c</div></div>"),
                         300);
  // Unwrapped, the three 150-pixel items would reach 450; the document's widest stays at the 300
  // it was laid out in.
  EXPECT_EQ(wrapped.doc->DocumentMaxWidth, 300);
  // Items that fit share a line.
  const TLaidOut two(page("<div style=\"display:flex;flex-wrap:wrap;width:200px\"><div style=\"width:90px\">a</div>"
                          "<div style=\"width:90px\">b</div><div style=\"width:90px\">c</div></div>"),
                     800);
  EXPECT_EQ(placeOf(two, "b").X, 90);
  EXPECT_EQ(placeOf(two, "b").Y, 0);
  EXPECT_EQ(placeOf(two, "c").X, 0);
  EXPECT_EQ(placeOf(two, "c").Y, 16);
}

TEST(HtmlLayoutFlex, ColumnsGrowDownAndStretchAcross) {
  const TLaidOut laid(page("<div style=\"display:flex;flex-direction:column;width:300px;height:200px\">"
                           "<div class=a style=\"flex:1\">a</div><div class=b style=\"height:40px\">b</div>"
                           "<div class=c style=\"flex:1;align-self:flex-end\">c</div></div>"),
                      800);
  // The 200 of height less b's 40 leaves 160, split 80 and 80 between a and c; c, at flex-end with
  // no width, is its letter's 8 wide at 300 - 8 = 292, while a and b stretch to 300.
  EXPECT_EQ(boxOf(laid, "div", "a"), "0,0 300x80");
  EXPECT_EQ(boxOf(laid, "div", "b"), "0,80 300x40");
  EXPECT_EQ(boxOf(laid, "div", "c"), "292,120 8x80");
  // Items of a given height shrink to the column's, down to their content's.
  const TLaidOut shrunk(page("<div style=\"display:flex;flex-direction:column;height:100px\"><div class=a "
                             "style=\"height:50px\">a</div><div class=b style=\"height:50px\">b</div><div class=c "
                             "style=\"height:50px\">c</div><div class=d style=\"height:50px\">d</div></div>"),
                        800);
  // Four items of 50 need 200 of the 100: equal shrink factors and bases take 25 from each,
  // leaving 25, still above a line's 16. With no width the column fills the 800 of the layout.
  EXPECT_EQ(boxOf(shrunk, "div", "b"), "0,25 800x25");
  EXPECT_EQ(boxOf(shrunk, "div", "d"), "0,75 800x25");
  // A column of no height is as high as its items; in reverse the last one comes first.
  const TLaidOut reversed(page("<div style=\"display:flex;flex-direction:column-reverse\"><div>a</div><div>b</div>"
                               "</div><p style=\"margin:0\">after</p>"),
                          800);
  // Reversed, b lies on top at 0 and a below at 16; the column is 32 high, so the P after it
  // starts at 32.
  EXPECT_EQ(placeOf(reversed, "b").Y, 0);
  EXPECT_EQ(placeOf(reversed, "a").Y, 16);
  EXPECT_EQ(placeOf(reversed, "after").Y, 32);
}

TEST(HtmlLayoutFlex, OrderPlacesItemsAndKeepsTheirText) {
  const TLaidOut laid(page("<div style=\"display:flex\"><div style=\"order:2\">aa</div><div style=\"order:-1\">bb</div>"
                           "<div>cc</div></div>"),
                      800);
  // Order -1 puts bb first, cc keeps the default 0, and aa at 2 goes last; each is two letters, 16
  // wide.
  EXPECT_EQ(placeOf(laid, "bb").X, 0);
  EXPECT_EQ(placeOf(laid, "cc").X, 16);
  EXPECT_EQ(placeOf(laid, "aa").X, 32);
  // An order that is no whole number is none.
  const TLaidOut invalid(page("<div style=\"display:flex\"><div style=\"order:1.5\">aa</div><div>bb</div></div>"), 800);
  // With 1.5 dropped, aa keeps order 0 and, by source order, stays ahead of bb at the left.
  EXPECT_EQ(placeOf(invalid, "aa").X, 0);
  // Character positions stay in source order whatever the order shown.
  const auto blocks = laid.blocks("div");
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_LT(blocks[1]->StartCurs, blocks[2]->StartCurs);
  EXPECT_LT(blocks[2]->StartCurs, blocks[3]->StartCurs);
}

// Both bases are 100 in a box of 100, so 100 must come off. a's automatic minimum is its ten
// letters, 80, so b, free to shrink to nothing, starts at 80; with min-width 0 or overflow hidden
// each gives up 50, and a minimum of 60 stops a at 60.
TEST(HtmlLayoutFlex, AnItemShrinksNoNarrowerThanItsContentUnlessMinWidthSaysSo) {
  struct Case {
    const char* label;
    std::string item;
    int bX;  // where the second item starts
  };
  const Case cases[] = {
      {"min-width auto: the longest word", "", 80},
      {"min-width 0", "min-width:0", 50},
      {"overflow hidden has no automatic minimum", "overflow:hidden", 50},
      {"a given min-width", "min-width:60px", 60},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(page("<div style=\"display:flex;width:100px\"><div style=\"flex-basis:100px;" + c.item +
                             "\">aaaaaaaaaa</div><div style=\"flex-basis:100px;min-width:0\">b</div></div>"),
                        800);
    EXPECT_EQ(placeOf(laid, "b").X, c.bX) << c.label;
  }
}

TEST(HtmlLayoutFlex, NestedContainersAndContentWidths) {
  const TLaidOut laid(page("<div style=\"display:flex;width:400px\"><div style=\"width:100px\">side</div>"
                           "<div style=\"display:flex;flex:1\"><div style=\"flex:1\">p</div><div style=\"flex:1\">q"
                           "</div></div></div>"),
                      800);
  // The side column takes 100, the inner flex box the other 300, and p and q split that into 150
  // each, so q starts at 100 + 150 = 250.
  EXPECT_EQ(placeOf(laid, "p").X, 100);
  EXPECT_EQ(placeOf(laid, "q").X, 250);
  // Items too wide for their box overflow it rather than widen it.
  const TLaidOut narrow(page("<div class=box style=\"display:flex;width:60px\"><div style=\"flex:none;width:60px\">a"
                             "</div><div style=\"flex:none;width:60px\">b</div></div>"),
                        800);
  // Items that keep their 60 each ask for 120; the box stays 60 wide and b starts at its right
  // edge, outside it.
  EXPECT_EQ(boxOf(narrow, "div", "box"), "0,0 60x16");
  EXPECT_EQ(placeOf(narrow, "b").X, 60);
  // A flex box in a float is as wide as its items side by side.
  const TLaidOut floated(page("<div style=\"float:left;display:flex;column-gap:4px;border:1px solid\">"
                              "<div>abc</div><div>de</div></div>"),
                         800);
  // Border 1, abc of 24 and the gap of 4 put de at 29; its 16 and the right border of 1 make the
  // float's right edge 46.
  EXPECT_EQ(placeOf(floated, "de").X, 1 + 24 + 4);
  EXPECT_EQ(floated.blocks("div")[0]->BorderBox.Right, 1 + 24 + 4 + 16 + 1);
  // So is an inline flex box, which stands in its line.
  const TLaidOut inlined(page("x<span style=\"display:inline-flex\"><span>ab</span><span>cd</span></span>y"), 800);
  // x takes 8 and ab 16, so cd starts at 24 on the first line.
  EXPECT_EQ(placeOf(inlined, "cd").X, 8 + 16);
  EXPECT_EQ(placeOf(inlined, "cd").Y, 0);
}

TEST(HtmlLayoutFlex, TextAndInlineElementsBecomeItems) {
  // Each run of text and each inline element is an item of its own; a run of blanks is none.
  const TLaidOut laid(page("<div style=\"display:flex;width:400px;justify-content:space-between\"> aa "
                           "<span style=\"padding-left:4px\">bb</span> <em>cc</em> </div>"),
                      800);
  EXPECT_EQ(placeOf(laid, "aa").X, 0);
  // The items are aa (16), the span (4 of padding and 16 of text) and cc (16), 52 in all, leaving
  // 348 for two gaps of 174; blank runs counted as items would add gaps and move bb. bb's text
  // starts past the span's padding.
  EXPECT_EQ(placeOf(laid, "bb").X, 4 + (400 - 16 - 20 - 16) / 2 + 16);
  // cc ends at the container's right edge: 400 - 16.
  EXPECT_EQ(placeOf(laid, "cc").X, 384);
  EXPECT_EQ(placeOf(laid, "cc").Y, 0);
  // Without the declaration the flex row keeps the program's own look: text and inline elements in one run.
  const TLaidOut old(
      "<body style=\"margin:0\"><div style=\"display:flex;width:400px\">aa <span>bb</span> "
      "<em>cc</em></div>",
      800);
  // Without the declaration the text and the elements form one run, starting at 0.
  EXPECT_EQ(old.line("aa bb cc").X, 0);
}

}  // namespace
}  // namespace lumora::html

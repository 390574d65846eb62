// Layout with the fixed metrics: the default font is 16 pixels high with a descent of 4 and every character
// 8 pixels wide; the body's margins are 10 pixels left and right and 5 above and below.

#include <gtest/gtest.h>

#include "html/html_layout_support.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

// One case of a table-driven test: the page, the window width it is laid out in, a function that
// reads one number from the laid-out page, and the number expected. Lambdas that capture locals by
// reference are used only while the test that built them is still running.
struct Expect {
  const char* label;
  std::string html;
  int width;
  std::function<int(const TLaidOut&)> value;
  int expected;
};

// Each helper reads one edge of the block's BorderBox rectangle. Width is Right minus Left, so a
// box from 10 to 210 is 200 wide.
int top(const TBlock& b) { return b.BorderBox.Top; }
int left(const TBlock& b) { return b.BorderBox.Left; }
int width(const TBlock& b) { return b.BorderBox.Right - b.BorderBox.Left; }
int bottom(const TBlock& b) { return b.BorderBox.Bottom; }

// Trace with a 300 window: the body's 5-pixel top margin puts the first line at 5. Paragraph
// margins collapse to 14, so the second paragraph starts at 5 + 16 + 14. A 20 below and a -10
// above add to 10, giving 31. In 620 the room is 600, so a 200-pixel centred block starts at 10 +
// 200 and its text at 210 + 96.
TEST(HtmlLayout, BlocksAndMargins) {
  const Expect cases[] = {
      {"an empty document is the body's margins", "", 300, [](const TLaidOut& l) { return l.height; }, 10},
      {"the first paragraph has no top margin", "<p>a<p>b", 300, [](const TLaidOut& l) { return top(l.block("p")); },
       5},
      {"paragraph margins collapse to 14", "<p>a<p>b", 300, [](const TLaidOut& l) { return top(l.block("p", 1)); },
       5 + 16 + 14},
      {"a negative margin takes off the other", "<p style=\"margin-bottom:20px\">a</p><p style=\"margin-top:-10px\">b",
       300, [](const TLaidOut& l) { return top(l.block("p", 1)); }, 21 + 10},
      {"text-align centres a narrower block", "<div style=\"width:200px;text-align:center\">x</div>", 620,
       [](const TLaidOut& l) { return left(l.block("div")); }, 10 + 200},
      {"auto margins centre", "<div style=\"width:300px;margin-left:auto;margin-right:auto\">x</div>", 620,
       [](const TLaidOut& l) { return left(l.block("div")); }, 10 + 150},
      {"a centred block keeps its width", "<div style=\"width:200px;text-align:center\">x</div>", 620,
       [](const TLaidOut& l) { return width(l.block("div")); }, 200},
      {"its text is centred in it", "<div style=\"width:200px;text-align:center\">x</div>", 620,
       [](const TLaidOut& l) { return l.line("x").X; }, 210 + (200 - 8) / 2},
      {"display none takes no room", "<p>a</p><p style=\"display:none\">b</p><p>c", 300,
       [](const TLaidOut& l) { return l.line("c").Y; }, 5 + 16 + 14},
      {"visibility hidden keeps its room", "<p>a</p><p style=\"visibility:hidden\">b</p><p>c", 300,
       [](const TLaidOut& l) { return l.line("c").Y; }, 5 + 16 + 14 + 16 + 14},
      {"text-indent moves the first line", "<p style=\"text-indent:20px\">a b", 300,
       [](const TLaidOut& l) { return l.line("a b").X; }, 30},
      {"a nested list right after text has no top margin", "<ul><li>text<ul><li>inner</ul></ul>", 300,
       [](const TLaidOut& l) { return top(l.block("ul", 1)); }, 5 + 16},
      {"nor a bottom margin where its item ends", "<ul><li>a<ul><li>inner</ul><li>b</ul>", 300,
       [](const TLaidOut& l) { return l.line("b").Y; }, 5 + 16 + 16},
      {"or where its item's text goes on", "<ul><li>a<ul><li>inner</ul>more</ul>", 300,
       [](const TLaidOut& l) { return l.line("more").Y; }, 5 + 16 + 16},
      {"the outer list keeps its own margin below", "<ul><li>a<ul><li>inner</ul></ul><p>after", 300,
       [](const TLaidOut& l) { return l.line("after").Y; }, 5 + 16 + 16 + 14},
      {"an LI outside a list is indented 16", "<li>x", 300, [](const TLaidOut& l) { return l.line("x").X; }, 26},
      {"HR WIDTH=50% ALIGN=right meets the right edge", "<hr width=50% align=right>", 420,
       [](const TLaidOut& l) { return left(l.block("hr")); }, 10 + 200},
      {"HR WIDTH=50% is half the width", "<hr width=50% align=right>", 420,
       [](const TLaidOut& l) { return width(l.block("hr")); }, 200},
  };
  // No try here. An exception from laying out or from a lookup ends the whole test at that case,
  // not just the one case.
  for (const Expect& c : cases) {
    // Each case is laid out anew, so no state passes from one case to the next.
    const TLaidOut laid(c.html, c.width);
    EXPECT_EQ(c.value(laid), c.expected) << c.label;
  }
}

// Margins meet through block edges that have no padding or border. The larger one stands; they do
// not add. The h2's 20 beats the body's 5, so it starts at 20. A div's 30 beats its last
// paragraph's 14, so y sits at 5 + 16 + 30. One pixel of padding or border keeps the child's
// margin inside the parent.
TEST(HtmlLayout, MarginsCollapseThroughTheEndsOfBlocks) {
  // A DocBook section: the heading three divisions deep, the text after them.
  const std::string section =
      "<div class=section><div class=titlepage><div><div><h2 style=\"margin:20px 0\">T</h2></div></div></div>"
      "<p>text</p></div>";
  // Most cases measure a difference between two positions, so they hold whatever the body's own
  // margin does.
  const Expect cases[] = {
      {"the heading's top margin meets the body's through its divisions", section, 300,
       [](const TLaidOut& l) { return top(l.block("h2")); }, 20},
      {"and its bottom margin the paragraph's: the larger stands between them", section, 300,
       [](const TLaidOut& l) { return l.line("text").Y - bottom(l.block("h2")); }, 20},
      {"the parent's bottom margin and its last paragraph's", "<div style=\"margin-bottom:30px\"><p>x</p></div><p>y",
       300, [](const TLaidOut& l) { return l.line("y").Y; }, 5 + 16 + 30},
      {"the parent's top margin and its first child's", "<p>a</p><div style=\"margin-top:10px\"><h2>T</h2></div>", 300,
       [](const TLaidOut& l) { return top(l.block("h2")) - top(l.block("div")); }, 0},
      {"an empty block's two margins and its neighbours' are one", "<p>a</p><div style=\"margin-top:30px\"></div><p>b",
       300, [](const TLaidOut& l) { return l.line("b").Y; }, 5 + 16 + 30},
      {"a top padding keeps the first child's margin inside",
       "<p>a</p><div style=\"padding-top:1px\"><h2 style=\"margin:20px 0\">T</h2></div>", 300,
       [](const TLaidOut& l) { return top(l.block("h2")) - top(l.block("div")); }, 1 + 20},
      {"a bottom border keeps the last paragraph's margin inside",
       "<div style=\"border-bottom:1px solid\"><p>a</p></div>", 300,
       [](const TLaidOut& l) { return bottom(l.block("div")) - top(l.block("div")); }, 16 + 14 + 1},
      {"a paragraph's margin at the start of a DD joins the DD's: space between term and text",
       "<dl><dt>t</dt><dd><p>d</p></dd></dl>", 300, [](const TLaidOut& l) { return l.line("d").Y; }, 5 + 16 + 14},
      {"a top border keeps the first paragraph's margin inside", "<div style=\"border-top:1px solid\"><p>a</p></div>",
       300, [](const TLaidOut& l) { return top(l.block("p")) - top(l.block("div")); }, 1 + 14},
      {"a paragraph's margin brought up to the start of the document vanishes", "<div><div><p>a</p></div></div>", 300,
       [](const TLaidOut& l) { return l.line("a").Y; }, 5},
      {"and so at the start of a table cell", "<table><tr><td><div><p>a</p></div></td></tr></table><p>b", 300,
       [](const TLaidOut& l) { return l.line("a").Y - top(l.block("div")); }, 0},
      {"sibling headings keep their collapsed margins", "<h2 style=\"margin:20px 0\">A</h2><p>b</p>", 300,
       [](const TLaidOut& l) { return l.line("b").Y - bottom(l.block("h2")); }, 20},
  };
  // Same loop as in BlocksAndMargins: an exception stops the test at that case.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    EXPECT_EQ(c.value(laid), c.expected) << c.label;
  }
}

TEST(HtmlLayout, PagesOfACurrentStandardGetTheSpacingBrowsersGive) {
  // Each page as an older publication writes it and with the declaration of a page written today.
  struct Case {
    // Names the case in failure messages, with the mode added after it.
    const char* label;
    std::string body;
    // Reads one number from a laid-out page, as Expect's value does.
    std::function<int(const TLaidOut&)> value;
    // The same case gives these two numbers, one for each mode.
    int old, standard;
  };
  // Measures from the bottom of line a (its Y plus the 16-pixel line height) to the top of line b.
  // It works for any two lines, wherever they sit. The inner lambda copies the two pointers; they
  // point at string literals.
  const auto gap = [](const char* a, const char* b) {
    return [=](const TLaidOut& l) { return l.line(b).Y - (l.line(a).Y + 16); };
  };
  // The DL and PRE case adds two differences that sum to line p's Y minus line a's. That is 46 (16
  // + 14 + 16) in the old mode and 64 (four times 16) in the standard one. Old lists indent 35 and
  // standard ones 40. Old mode adds an author's DD margin of 30 to the 35; standard mode uses the
  // 30 alone.
  const Case cases[] = {
      {"paragraph space: the program's 14 pixels, else 1em", "<p>a</p><p>b</p>", gap("a", "b"), 14, 16},
      {"an author's DD margin replaces the DD indent instead of adding to it",
       "<style>dd { margin-left: 30px }</style><dl><dt>t</dt><dd>d</dd></dl>",
       [](const TLaidOut& l) { return l.line("d").X; }, 10 + 35 + 30, 10 + 30},
      {"list indent", "<ul><li>a</li></ul>", [](const TLaidOut& l) { return l.line("a").X; }, 10 + 35, 10 + 40},
      {"a list inside a list item has no margins of its own", "<ul><li>a<ul><li>b</li></ul></li></ul><p>c</p>",
       gap("a", "b"), 0, 0},
      {"and the space after the outer list is the list's", "<ul><li>a<ul><li>b</li></ul></li></ul><p>c</p>",
       gap("b", "c"), 14, 16},
      {"DL and PRE are set off from their neighbours", "<p>a</p><dl><dt>t</dt></dl><pre>p</pre><p>b</p>",
       [](const TLaidOut& l) { return l.line("t").Y - l.line("a").Y + l.line("p").Y - l.line("t").Y; }, 16 + 14 + 16,
       16 + 16 + 16 + 16},
      {"an author's P margin is the margin", "<style>p { margin: 4px 0 }</style><p>a</p><p>b</p>", gap("a", "b"), 4, 4},
  };
  // Both the short HTML5 declaration and the XHTML 1.0 Strict one must switch on the standard
  // spacing. Each case is checked once per declaration.
  for (const char* declaration : {"<!DOCTYPE html>", "<!doctype HTML PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"}) {
    for (const Case& c : cases) {
      // The page without any declaration must give the old number.
      EXPECT_EQ(c.value(TLaidOut(c.body, 400)), c.old) << c.label << " (no declaration)";
      // The same body after a current declaration must give the standard number.
      EXPECT_EQ(c.value(TLaidOut(declaration + c.body, 400)), c.standard) << c.label << " after " << declaration;
      // An older declaration keeps the program's spacing.
      EXPECT_EQ(c.value(TLaidOut("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">" + c.body, 400)),
                c.old)
          << c.label << " (HTML 4.0)";
    }
  }
}

// Window 400, room 380. The table is 100 wide: a 100-pixel div with no spacing or padding. With
// both margins auto it starts at 10 + 140. With only the left one auto it starts at 10 + 280. With
// only the right one auto it stays at 10. A float ignores its auto margins.
TEST(HtmlLayout, AutoSideMarginsPlaceATable) {
  // Each case is a style for the TABLE and where the line x must start.
  const struct {
    const char* style;
    int x;
  } cases[] = {{"margin-left:auto;margin-right:auto", 10 + (380 - 100) / 2},
               {"margin-left:auto", 10 + 380 - 100},
               {"margin-right:auto", 10},
               {"margin:0 auto;float:left", 10}};
  // Each style is laid out alone in a 400 window.
  for (const auto& c : cases) {
    // The cell holds only a fixed-width div, so the table's width does not depend on text metrics.
    const TLaidOut l(std::string("<table style=\"") + c.style +
                         "\" cellspacing=0 cellpadding=0><tr><td><div style=\"width:100px\">x</div></td></tr></table>",
                     400);
    // Checks the text's X, which is the table's left edge, since spacing and padding are zero.
    EXPECT_EQ(l.line("x").X, c.x) << c.style;
  }
}

// The room is 300 - 20 = 280, and 35 characters of 8 pixels fill it exactly. Something too wide
// for the room must not widen the paragraphs after it. A box wider than the room starts at the
// left edge, not to the left of it.
TEST(HtmlLayout, TextKeepsToItsRoom) {
  // Words of three letters: nine of them (35 characters) fill 280 pixels.
  const std::string words = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk";
  // The first nine words with their eight spaces: 27 + 8 = 35 characters, 280 pixels.
  const std::string firstLine = "aaa bbb ccc ddd eee fff ggg hhh iii";
  // The lambdas capture firstLine by reference. They run only inside this test's loop, while
  // firstLine exists.
  const Expect cases[] = {
      {"a picture too wide for a division leaves the paragraph after it the room's width",
       "<div><img src=a.gif width=500 height=10><p>" + words + "</p></div>", 300,
       [](const TLaidOut& l) { return width(l.block("p")); }, 300 - 20},
      {"and its lines keep to that width", "<div><img src=a.gif width=500 height=10><p>" + words + "</p></div>", 300,
       [&](const TLaidOut& l) { return l.line(firstLine).W; }, 35 * 8},
      {"so does a word too long for the room", "<div><p>" + std::string(40, 'x') + "</p><p>" + words + "</p></div>",
       300, [&](const TLaidOut& l) { return l.line(firstLine).W; }, 35 * 8},
      {"a box wider than its room starts at the room's left edge", "<div style=\"width:400px;margin:0 auto\">x</div>",
       300, [](const TLaidOut& l) { return left(l.block("div")); }, 10},
      {"and so with one auto margin", "<div style=\"width:400px;margin-left:auto\">x</div>", 300,
       [](const TLaidOut& l) { return left(l.block("div")); }, 10},
  };
  // The page is built outside the try. A failure while laying out ends the test; a failed lookup
  // ends just its case.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    // Only reading the value is guarded, so one missing line fails its own case alone.
    try {
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Window 300, list indent 35. Inline items join one line, "A B", at 10 + 35, and leave no LI
// blocks, so the count is 0. A right float in a list with no margin or padding ends at the room's
// edge: 10 + 280 - 8 for one character. In the inline flex box, y follows "a " (16) and x (8).
TEST(HtmlLayout, DisplayOfBlocks) {
  const Expect cases[] = {
      {"list items shown inline make one line (a navigation bar)",
       "<ul class=nav><li style=\"display:inline\">A</li> <li style=\"display:inline\">B</li></ul>", 300,
       [](const TLaidOut& l) { return l.line("A B").X; }, 10 + 35},
      {"and have no markers",
       "<ul class=nav><li style=\"display:inline\">A</li> <li style=\"display:inline\">B</li></ul>", 300,
       [](const TLaidOut& l) { return static_cast<int>(l.blocks("li").size()); }, 0},
      {"a division shown inline goes on in its line", "x <div style=\"display:inline\">in div</div> y", 300,
       [](const TLaidOut& l) { return l.line("x in div y").X; }, 10},
      {"so does a paragraph", "x <p style=\"display:inline\">in p</p> y", 300,
       [](const TLaidOut& l) { return l.line("x in p y").X; }, 10},
      {"display: list-item gives a division a marker", "<div style=\"display:list-item\">item</div>", 300,
       [](const TLaidOut& l) {
         // dynamic_cast gives null if the div was not built as a TBlockLI, so the case reads 0
         // instead of failing to cast.
         const auto* item = dynamic_cast<const TBlockLI*>(&l.block("div"));
         // 1 only when the block is an item whose marker is a disc.
         return item && item->Marker == TBlockLI::TMarker::Disc ? 1 : 0;
       },
       1},
      {"display: block takes a list item's marker away", "<ul><li style=\"display:block\">x</ul>", 300,
       [](const TLaidOut& l) { return static_cast<const TBlockLI&>(l.block("li")).Marker == TBlockLI::TMarker::None; },
       1},
      {"an item shown inline that floats is a box of its own at its side",
       "<ul style=\"margin:0;padding:0\"><li style=\"display:inline;float:right\">R</li><li "
       "style=\"display:inline\">A</ul>",
       300, [](const TLaidOut& l) { return l.line("R").X; }, 10 + 280 - 8},
      {"beside the line of the others",
       "<ul style=\"margin:0;padding:0\"><li style=\"display:inline;float:right\">R</li><li "
       "style=\"display:inline\">A</ul>",
       300, [](const TLaidOut& l) { return l.line("R").Y - l.line("A").Y; }, 0},
      {"without a marker", "<ul><li style=\"display:inline;float:left\">x</ul>", 300,
       [](const TLaidOut& l) { return static_cast<const TBlockLI&>(l.block("li")).Marker == TBlockLI::TMarker::None; },
       1},
      {"an inline flex box stands in its line, its items in a row",
       "a <span style=\"display:inline-flex\"><div>x</div><div>y</div></span> b", 300,
       [](const TLaidOut& l) { return l.line("y").X; }, 10 + 2 * 8 + 8},
  };
  // Same loop as in TextKeepsToItsRoom.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    try {
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// The box is 50 + 2 × 3 + 2 × 2 = 60 wide and 30 + 10 high. The surrounding line "a  b" is 16 + 60
// + 16 = 92 wide and as high as the box. Without a width, "one two" is 56, plus a 1-pixel border
// on each side. In a 60 window the room is 40, so "aaa bbb ccc" breaks and bbb sits one 16-pixel
// line lower.
TEST(HtmlLayout, InlineBlocks) {
  // A box of 50 x 30 with padding 3 and border 2 between "a " and " b".
  const std::string box =
      "a <span style=\"display:inline-block;width:50px;height:30px;border:2px solid;padding:3px\">box</span> b";
  // "Home" is four characters, so the second item starts 32 pixels after the first, at the same
  // top.
  const std::string nav =
      "<ul><li style=\"display:inline-block\">Home</li><li style=\"display:inline-block\">About us</ul>";
  // The text inside the box counts as its own line, "box". The text around the box reads as one
  // line, "a  b", with both spaces kept.
  const Expect cases[] = {
      {"an inline block is as wide as its width, padding and border", box, 300,
       [](const TLaidOut& l) { return width(l.block("span")); }, 50 + 2 * 3 + 2 * 2},
      {"it stands after the text before it", box, 300, [](const TLaidOut& l) { return left(l.block("span")); },
       10 + 2 * 8},
      {"and the text after it follows it", box, 300, [](const TLaidOut& l) { return l.line("a  b").W; },
       2 * 8 + 60 + 2 * 8},
      {"its last line stands on the line's baseline", box, 300,
       [](const TLaidOut& l) { return l.line("box").Baseline - l.line("a  b").Baseline; }, 0},
      {"the line is as high as the box", box, 300, [](const TLaidOut& l) { return l.line("a  b").H; }, 30 + 2 * 5},
      {"without a width it is as wide as its content",
       "x <span style=\"display:inline-block;border:1px solid\">one two</span>", 300,
       [](const TLaidOut& l) { return width(l.block("span")); }, 7 * 8 + 2},
      {"and no wider than the room, where its content breaks",
       "<span style=\"display:inline-block\">aaa bbb ccc</span>", 60,
       [](const TLaidOut& l) { return l.line("bbb").Y - l.line("aaa").Y; }, 16},
      {"a SPAN inside a SPAN box leaves the box open to its own end tag",
       "<span style=\"display:inline-block\">a <span>b</span> c</span> d", 300,
       [](const TLaidOut& l) { return l.line("a b c").W; }, 5 * 8},
      {"list items as inline blocks stand side by side", nav, 300,
       [](const TLaidOut& l) { return top(l.block("li", 1)) - top(l.block("li", 0)); }, 0},
      {"the second after the first", nav, 300,
       [](const TLaidOut& l) { return left(l.block("li", 1)) - left(l.block("li", 0)); }, 4 * 8},
  };
  // Same loop as in TextKeepsToItsRoom.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    try {
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Window 70, room 50. "aaaa" plus a drawn hyphen is 32 + 8 = 40, and "bbbb" starts the next line
// at 21 (5 + 16). NOBR's 11 characters overflow to 88. "[Contents][Index]" is 17 characters, 136
// pixels, more than the 100 of a 120 window, so "[Index]" breaks off. Justifying "aa bb cc" (64)
// in 80 leaves Extra 16 spread over 2 spaces.
TEST(HtmlLayout, LinesAndBreaks) {
  // In a 30-pixel line a 16-pixel font gets (30 - 16) / 2 = 7 above. Its baseline is 5 + 7 + 16 -
  // 4 (the descent). A 17-pixel font gets 6, since 13 / 2 rounds down. Right alignment puts "abc"
  // (24) at 290 - 24.
  const Expect cases[] = {
      {"a word with a soft hyphen breaks there", "<p>aaaa&shy;bbbb", 70,
       [](const TLaidOut& l) { return l.line("aaaa").Hyphen ? l.line("aaaa").W : -1; }, 32 + 8},
      {"the rest of the word goes on the next line", "<p>aaaa&shy;bbbb", 70,
       [](const TLaidOut& l) { return l.line("bbbb").Y; }, 21},
      {"no hyphen where the word fits", "<p>aaaa&shy;bbbb", 300,
       [](const TLaidOut& l) { return l.line("aaaabbbb").Hyphen ? 1 : 0; }, 0},
      {"NOBR text overflows rather than breaks", "<nobr>aaa bbb ccc</nobr>", 60,
       [](const TLaidOut& l) { return l.line("aaa bbb ccc").W; }, 88},
      {"CJK breaks between any two characters",
       "<p>\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD", 60,
       [](const TLaidOut& l) { return static_cast<int>(l.lines().size()); }, 2},
      {"a line breaks between a closing and an opening bracket", "<p>[Contents][Index]", 120,
       [](const TLaidOut& l) { return l.line("[Index]").Y; }, 21},
      {"so a table as narrow as it goes holds the wider part", "<table width=1><tr><td>[Contents][Index]</table>", 300,
       [](const TLaidOut& l) { return static_cast<int>(l.lines().size()); }, 2},
      {"but not inside NOBR", "<nobr>[Contents][Index]</nobr>", 120,
       [](const TLaidOut& l) { return l.line("[Contents][Index]").W; }, 17 * 8},
      {"a BR ends the line", "a<br>b", 300, [](const TLaidOut& l) { return l.line("b").Y; }, 21},
      {"line-height 30 with a 16-pixel line: 7 above", "<p style=\"line-height:30px\">a", 300,
       [](const TLaidOut& l) { return l.line("a").Baseline; }, 5 + 7 + 16 - 4},
      {"line-height 30 with a 16-pixel line: 30 high", "<p style=\"line-height:30px\">a", 300,
       [](const TLaidOut& l) { return l.line("a").H; }, 30},
      {"line-height 30 with a 17-pixel line: 6 above", "<p style=\"line-height:30px; font-size:17px\">a", 300,
       [](const TLaidOut& l) { return l.line("a").Baseline; }, 5 + 6 + 17 - 4},
      {"justified lines spread the room over their spaces", "<p align=justify>aa bb cc dd ee ff", 100,
       [](const TLaidOut& l) { return l.line("aa bb cc").Extra; }, 80 - 64},
      {"over all spaces but the last character", "<p align=justify>aa bb cc dd ee ff", 100,
       [](const TLaidOut& l) { return l.line("aa bb cc").Spaces; }, 2},
      {"the last line is not stretched", "<p align=justify>aa bb cc dd ee ff", 100,
       [](const TLaidOut& l) { return l.line("dd ee ff").Extra; }, 0},
      {"right alignment", "<p align=right>abc", 300, [](const TLaidOut& l) { return l.line("abc").X; }, 290 - 24},
  };
  // Same loop as in TextKeepsToItsRoom.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    try {
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Fonts whose cell is taller than their size, as real fonts are: a 16-pixel font in a 20-pixel cell.
class TLeadingMetrics : public FixedMetricsPlatform {
 public:
  // The first request for a font stores a copy of the fixed metrics with a quarter of the cell
  // added as internal leading: 16 becomes 4 of leading and a 20-pixel cell. Later requests return
  // the stored copy, so the growth happens only once per handle.
  const TRealizedFont& fontMetrics(TFontHandle font) const override {
    // try_emplace builds the copy only when the handle is new. added tells whether the leading
    // still has to be applied.
    auto [it, added] = grown_.try_emplace(font, FixedMetricsPlatform::fontMetrics(font));
    if (added) {
      // Integer division: a 17-pixel cell gets 4 of leading, not 4.25.
      it->second.InternalLeading = it->second.CellHeight / 4;
      // Added after the leading is taken from the old height, so the leading is a quarter of the
      // font's own cell.
      it->second.CellHeight += it->second.InternalLeading;
    }
    // The reference points into a std::map, whose elements keep their place when other fonts are
    // inserted later.
    return it->second;
  }

 private:
  // mutable because fontMetrics is const but fills the cache on first use.
  mutable std::map<TFontHandle, TRealizedFont> grown_;
};

// The page is built by hand so that the taller-cell metrics are used both for parsing and for
// laying out. "a" and "b" are split by a BR, so the distance between their lines shows the line
// height.
TEST(HtmlLayout, ABareLineHeightMultipliesTheFontSizeNotItsCell) {
  // Declared before the document, so it outlives the document that points at it through the host.
  TLeadingMetrics metrics;
  testing::TFixedHost host;
  // Points the host at the growing metrics in place of the fixed ones.
  host.Host.Metrics = &metrics;
  TSectionList doc(&host.Host);
  // Defaults are set before parsing, so the parsed styles build on them.
  doc.SetDefaults();
  ParseHtmlText("<p style=\"font-size:16px; line-height:1.5\">a<br>b</p>", doc);
  int scrollWidth = 0;
  // scrollWidth is an output of LayOut and is not checked here.
  doc.LayOut(metrics, 600, 300, scrollWidth);
  std::vector<int> tops;
  // std::function lets the lambda call itself. It goes through every block that has a cell and
  // collects each section's line tops in document order.
  std::function<void(const TCellBasic&)> visit = [&](const TCellBasic& cell) {
    for (const auto& item : cell.Items) {
      // Nested blocks are visited before the items that follow them, so tops stay in reading
      // order.
      if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell) visit(*b->MyCell);
      if (const auto* s = dynamic_cast<const TSection*>(item.get()))
        for (const LineRec& l : s->Lines) tops.push_back(l.Y);
    }
  };
  visit(doc);
  // The BR must give at least two lines, or the difference below would read past the end.
  ASSERT_GE(tops.size(), 2u);
  // A bare 1.5 multiplies the 16-pixel size into 24. If it multiplied the 20-pixel cell from
  // TLeadingMetrics it would give 30.
  EXPECT_EQ(tops[1] - tops[0], 24);  // 1.5 x 16, where the 20-pixel cell would give 30
}

// In a 300 window, pre keeps "  a  b" at 6 × 8 = 48, and "    c" starts the next line at 21.
// nowrap turns the newline into a space: "aaa bbb ccc ddd", 15 × 8 = 120. In pre-wrap with a room
// of 80, "aaa  bbb ccc" (96) wraps before ccc at 21, and the kept line end puts "  d" at 37.
// "a\n\nb" keeps an empty 16-pixel line, so b is at 5 + 32.
TEST(HtmlLayout, WhiteSpace) {
  // The inherited case keeps all three spaces of "x  " and " y": "x   y", five characters, 40
  // pixels. The nowrap cell stays at 8 × 8 = 64 even though the table asks for 50.
  const Expect cases[] = {
      {"pre keeps the spaces of a DIV's listing", "<div style=\"white-space: pre\">  a  b\n    c</div>", 300,
       [](const TLaidOut& l) { return l.line("  a  b").W; }, 48},
      {"and its line ends", "<div style=\"white-space: pre\">  a  b\n    c</div>", 300,
       [](const TLaidOut& l) { return l.line("    c").Y; }, 21},
      {"and does not wrap", "<div style=\"white-space: pre\">aaa bbb ccc</div>", 60,
       [](const TLaidOut& l) { return l.line("aaa bbb ccc").W; }, 88},
      {"an empty line keeps its height", "<div style=\"white-space: pre\">a\n\nb</div>", 300,
       [](const TLaidOut& l) { return l.line("b").Y; }, 5 + 32},
      {"a child inherits it", "<div style=\"white-space: pre\"><p>x  <b> y</b></p></div>", 300,
       [](const TLaidOut& l) { return l.line("x   y").W; }, 40},
      {"nowrap collapses but does not wrap", "<div style=\"white-space: nowrap\">aaa   bbb ccc\nddd</div>", 60,
       [](const TLaidOut& l) { return l.line("aaa bbb ccc ddd").W; }, 120},
      {"pre-wrap keeps spaces and wraps at them", "<div style=\"white-space: pre-wrap\">aaa  bbb ccc\n  d</div>", 100,
       [](const TLaidOut& l) { return l.line("ccc").Y; }, 21},
      {"the kept line end starts a line with its indent",
       "<div style=\"white-space: pre-wrap\">aaa  bbb ccc\n  d</div>", 100,
       [](const TLaidOut& l) { return l.line("  d").Y; }, 37},
      {"pre-line collapses spaces and keeps line ends", "<div style=\"white-space: pre-line\">a   b  \n   c</div>", 300,
       [](const TLaidOut& l) { return l.line("c").Y - l.line("a b").Y; }, 16},
      {"PRE set to normal flows like text", "<style>pre { white-space: normal }</style><pre>a   b\nc</pre>", 300,
       [](const TLaidOut& l) { return l.line("a b c").X; }, 10},
      {"PRE set to pre-wrap wraps", "<pre style=\"white-space: pre-wrap; font-size: 16px\">aaaa  bbbb cccc</pre>", 100,
       [](const TLaidOut& l) { return l.line("cccc").Y - l.line("aaaa  bbbb").Y; }, 16},
      {"a nowrap cell keeps its text on one line",
       "<table cellspacing=0 cellpadding=0 width=50><tr><td style=\"white-space: nowrap\">aa bb cc</table>", 300,
       [](const TLaidOut& l) { return l.line("aa bb cc").W; }, 64},
  };
  // Unlike the loops above, construction is inside the try as well, so a failure while laying out
  // costs one case only.
  for (const Expect& c : cases) {
    try {
      const TLaidOut laid(c.html, c.width);
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Same BorderBox rule as the other helpers: bottom minus top.
int height(const TBlock& b) { return b.BorderBox.Bottom - b.BorderBox.Top; }

// Window 620, room 600. A border box of 200 holds 5 of border and 20 of padding on each side, so
// its text starts at 10 + 25. A content box adds them: 200 + 40 + 10 = 250. With 400 of room,
// calc(50% - 10px) is 190 and calc(1em + 5%) is 16 + 20.
TEST(HtmlLayout, BoxSizingAndCalc) {
  // The cell case puts b right after a 100-pixel border box, so the 20 of padding stays inside
  // that width.
  const Expect cases[] = {
      {"a border box is as wide as its width",
       "<div style=\"box-sizing: border-box; width: 200px; "
       "padding: 0 20px; border: 5px solid\">x</div>",
       620, [](const TLaidOut& l) { return width(l.block("div")); }, 200},
      {"its text inside the padding and border",
       "<div style=\"box-sizing: border-box; width: 200px; padding: 0 20px; border: 5px solid\">x</div>", 620,
       [](const TLaidOut& l) { return l.line("x").X; }, 10 + 25},
      {"a content box adds them",
       "<div style=\"box-sizing: content-box; width: 200px; padding: 0 20px; "
       "border: 5px solid\">x</div>",
       620, [](const TLaidOut& l) { return width(l.block("div")); }, 250},
      {"so a border box's height", "<div style=\"box-sizing: border-box; height: 100px; padding: 10px\"></div>", 620,
       [](const TLaidOut& l) { return height(l.block("div")); }, 100},
      {"a cell's border box",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"box-sizing: border-box; "
       "width: 100px; padding: 0 10px\">a<td>b</table>",
       620, [](const TLaidOut& l) { return l.line("b").X; }, 10 + 100},
      {"calc() mixes the containing width and pixels", "<div style=\"width: calc(50% - 10px)\">x</div>", 420,
       [](const TLaidOut& l) { return width(l.block("div")); }, 190},
      {"and ems in margins", "<div style=\"margin-left: calc(1em + 5%)\">x</div>", 420,
       [](const TLaidOut& l) { return left(l.block("div")); }, 10 + 16 + 20},
  };
  // Same loop as in BlocksAndMargins.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    EXPECT_EQ(c.value(laid), c.expected) << c.label;
  }
}

TEST(HtmlLayout, MinAndMaxSizes) {
  // The fetched pictures: a solid 400 × 200 picture under this key, which the wide.png cases load.
  // Its 2 : 1 proportions drive the image cases.
  const std::map<std::string, TImageAnswer> pictures{{"/PUB/WIDE.PNG", testing::solidPicture(400, 200)}};
  // Reads the first floating object. at(0) throws std::out_of_range if no image was laid out, and
  // the try in the loop below turns that into a failure of the one case.
  const auto image = [](const TLaidOut& l) -> const TFloatingObj& { return *l.images().at(0); };
  // Same shape as Expect. Its own type keeps the cases in this test together, since all of them
  // are built with the pictures.
  struct Case {
    const char* label;
    std::string html;
    int width;
    std::function<int(const TLaidOut&)> value;
    int expected;
  };
  // Worked numbers for the picture: a 100 max-width gives 100 / 2 = 50 high, and a 300 min-height
  // gives 600 wide. Width 300 capped at 50% of 400 gives 200 × 100. Packing two values as a × 1000
  // + b checks both at once while each stays below 1000.
  const Case cases[] = {
      {"max-width caps an auto width", "<div style=\"max-width: 200px\">x</div>", 620,
       [](const TLaidOut& l) { return width(l.block("div")); }, 200},
      {"and auto margins centre what is left", "<div style=\"max-width: 300px; margin: 0 auto\">x</div>", 620,
       [](const TLaidOut& l) { return left(l.block("div")); }, 10 + 150},
      {"max wins over width", "<div style=\"width: 400px; max-width: 200px\">x</div>", 620,
       [](const TLaidOut& l) { return width(l.block("div")); }, 200},
      {"min wins over max", "<div style=\"max-width: 100px; min-width: 150px\">x</div>", 620,
       [](const TLaidOut& l) { return width(l.block("div")); }, 150},
      {"a percentage of the containing width", "<div style=\"max-width: 50%\">x</div>", 420,
       [](const TLaidOut& l) { return width(l.block("div")); }, 200},
      {"ems of the element's font", "<div style=\"max-width: 10em\">x</div>", 420,
       [](const TLaidOut& l) { return width(l.block("div")); }, 160},
      {"min-width widens a float beyond its text", "<div style=\"float: left; min-width: 100px\">x</div>", 420,
       [](const TLaidOut& l) { return width(l.block("div")); }, 100},
      {"min-height", "<div style=\"min-height: 50px\">x</div>", 420,
       [](const TLaidOut& l) { return height(l.block("div")); }, 50},
      {"max-height wins over height", "<div style=\"height: 100px; max-height: 40px\"></div>", 420,
       [](const TLaidOut& l) { return height(l.block("div")); }, 40},
      {"max-height cuts hidden overflow",
       "<div style=\"width: 100px; overflow: hidden; max-height: 20px\">a<br>b<br>c</div>", 420,
       [](const TLaidOut& l) { return height(l.block("div")); }, 20},
      {"an image's natural size keeps its proportions under max-width", "<img src=wide.png style=\"max-width: 100px\">",
       420, [&](const TLaidOut& l) { return image(l).ImageHeight; }, 50},
      {"and over min-height", "<img src=wide.png style=\"min-height: 300px\">", 420,
       [&](const TLaidOut& l) { return image(l).ImageWidth; }, 600},
      {"a given width within a percentage, the height following",
       "<img src=wide.png width=300 style=\"max-width: 50%\">", 420,
       [&](const TLaidOut& l) { return image(l).ImageWidth * 1000 + image(l).ImageHeight; }, 200 * 1000 + 100},
      {"a picture limited to 100% keeps its width in a cell as wide as its content",
       "<table cellspacing=0 cellpadding=0><tr><td><img src=wide.png width=40 style=\"max-width: 100%\"><td>y</table>",
       420, [&](const TLaidOut& l) { return image(l).ImageWidth * 1000 + l.line("y").X; }, 40 * 1000 + 10 + 40},
      {"a cell's min-width widens its column",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"min-width: 100px\">x<td>y</table>", 420,
       [](const TLaidOut& l) { return l.line("y").X; }, 10 + 100},
      {"a cell's max-width wins over its width",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"width: 300px; max-width: 100px\">x<td>y</table>", 620,
       [](const TLaidOut& l) { return l.line("y").X; }, 10 + 100},
      {"a cell's min-height", "<table cellspacing=0 cellpadding=0><tr><td style=\"min-height: 50px\">x</table>", 420,
       [](const TLaidOut& l) { return static_cast<const TTableBlock&>(l.block("table")).Table->Rows.at(0)->Height; },
       50},
  };
  // The pictures map is passed to every case, whether or not it loads a picture.
  for (const Case& c : cases) {
    try {
      // Construction is inside the try, so a failing fetch or layout costs one case.
      const TLaidOut laid(c.html, c.width, pictures);
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// A left float of 100 has 3 of space each side, so text starts at 10 + 3 + 100 + 3 and the float
// at 13. The document reaches 5 + 50 + 5. A 240-pixel word cannot fit beside the float in 300, so
// it drops below the 40-pixel float to 45 and starts at 10. The 95-pixel float spans 5 to 100, so
// the cleared y starts at 21 + 79.
TEST(HtmlLayout, FloatsAndObjects) {
  // 30 characters of 8 pixels: 240, wider than the 280 - 106 left beside the float.
  const std::string word(30, 'x');
  // The clear: both case checks only that p starts at or below 65: the taller float's top at 5
  // plus its 60.
  const Expect cases[] = {
      {"text flows beside a left float (its spaces 3 each side)",
       "<img src=a.gif width=100 height=50 align=left>aaa bbb", 300,
       [](const TLaidOut& l) { return l.line("aaa bbb").X; }, 10 + 3 + 100 + 3},
      {"the float sits at the left edge plus its space", "<img src=a.gif width=100 height=50 align=left>aaa", 300,
       [](const TLaidOut& l) { return l.images().at(0)->DrawX; }, 13},
      {"the document reaches down to the float", "<img src=a.gif width=100 height=50 align=left>aaa", 300,
       [](const TLaidOut& l) { return l.height; }, 5 + 50 + 5},
      {"an overlong word moves below the float", "<img src=a.gif width=100 height=40 align=left>" + word, 300,
       [&](const TLaidOut& l) { return l.line(word).Y; }, 45},
      {"and starts at the left edge there", "<img src=a.gif width=100 height=40 align=left>" + word, 300,
       [&](const TLaidOut& l) { return l.line(word).X; }, 10},
      {"without floats it overflows", word, 100, [&](const TLaidOut& l) { return l.line(word).W; }, 240},
      {"a middle-aligned 40-pixel image adds 12 above and 12 below", "<img src=a.gif width=10 height=40 align=middle>x",
       300, [](const TLaidOut& l) { return l.line("x").H; }, 40},
      {"and sits at the line's top", "<img src=a.gif width=10 height=40 align=middle>x", 300,
       [](const TLaidOut& l) { return l.images().at(0)->DrawY; }, 5},
      {"BR CLEAR leaves the room down to the float (80 above its clear bottom: 79)",
       "<img src=a.gif width=10 height=95 align=left>x<br clear=left>y", 300,
       [](const TLaidOut& l) { return l.line("y").Y; }, 21 + 79},
      {"clear: both starts below the taller float",
       "<img src=a.gif width=50 height=30 align=left><img src=b.gif width=50 height=60 align=right>"
       "<p style=\"clear:both\">after",
       300, [](const TLaidOut& l) { return top(l.block("p")) >= 65 ? 1 : 0; }, 1},
  };
  // Same loop as in BlocksAndMargins.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    EXPECT_EQ(c.value(laid), c.expected) << c.label;
  }
}

// Tables and display: table boxes keep out of floats: beside them when their width fits the room the floats
// leave, below them when it does not (a percentage taken of the whole room).
TEST(HtmlLayout, BoxesBesideFloats) {
  // Both floats are 100 × 40. In a 300 window they leave 280 - 100 = 180 beside them.
  const std::string leftFloat = "<div style=\"float: left; width: 100px; height: 40px\"></div>";
  const std::string rightFloat = "<div style=\"float: right; width: 100px; height: 40px\"></div>";
  // X and Y are the two places the line "t" must reach.
  struct Case {
    const char* label;
    std::string html;
    int x, y;  // of the line "t"
  };
  // 100% of the whole room is 280, more than 180, so the table drops to 5 + 40 and starts at 10.
  // 50% is 140 and fits beside the float at 10 + 100. With a 50-pixel margin it needs 190, so it
  // drops to 45 at 10 + 50. An ordinary block keeps its width and lets the float into it.
  const Case cases[] = {
      {"a display: table box 100% wide goes below a left float",
       leftFloat + "<div style=\"display: table; width: 100%\">t</div>", 10, 5 + 40},
      {"and below a right float", rightFloat + "<div style=\"display: table; width: 100%\">t</div>", 10, 5 + 40},
      {"one that fits stays beside it", leftFloat + "<div style=\"display: table; width: 50%\">t</div>", 10 + 100, 5},
      {"its margins count", leftFloat + "<div style=\"display: table; width: 50%; margin-left: 50px\">t</div>", 10 + 50,
       5 + 40},
      {"an auto width narrows beside it", leftFloat + "<div style=\"display: table\">t</div>", 10 + 100, 5},
      {"a block in the flow lets the float into its box", leftFloat + "<div style=\"width: 100%\">t</div>", 10 + 100,
       5},
      {"a table 100% wide goes below the float",
       leftFloat + "<table width=100% cellspacing=0 cellpadding=0><tr><td>t</table>", 10, 5 + 40},
      {"a table of an auto width narrows beside it", leftFloat + "<table cellspacing=0 cellpadding=0><tr><td>t</table>",
       10 + 100, 5},
  };
  // Looking up "t" is not guarded, so a missing line ends the test.
  for (const Case& c : cases) {
    const TLaidOut laid(c.html, 300);
    const testing::TLine t = laid.line("t");
    EXPECT_EQ(t.X, c.x) << c.label;
    EXPECT_EQ(t.Y, c.y) << c.label;
  }
}

// Room 280 in a 300 window. "aaaa bbbb cccc dddd" is 19 characters, so x follows at 10 + 152. A
// sidebar with margin-left of -100% of 280 moves back to 10 over the column, which keeps its
// 100-pixel inner margin. Loose text becomes items: "aa" is 16 wide, and "bb cc" is 40.
TEST(HtmlLayout, FlexRows) {
  // Opening tag of a flex row. Each case closes it itself.
  const std::string row = "<div style=\"display:flex\">";
  struct Case {
    const char* label;
    std::string html;
    // The text of the line whose position is checked.
    std::string line;
    int x, y;  // of the line
  };
  // The float case: the row grows to the float's 40, so "after" starts at 5 + 40. The table case:
  // the cell is as wide as "aa" and "bb" together, 32, so "cc" starts at 10 + 32.
  const Case cases[] = {
      {"the items of a flex row stand side by side", row + "<div>aa</div><div>bb</div></div>", "bb", 10 + 2 * 8, 5},
      {"a column keeps them one below the other",
       "<div style=\"display:flex; flex-direction:column\"><div>aa</div><div>bb</div></div>", "bb", 10, 5 + 16},
      {"an item of auto width is as wide as its content", row + "<div>aaaa bbbb cccc dddd</div><div>x</div></div>", "x",
       10 + 19 * 8, 5},
      {"a sidebar with a negative margin goes over the start of a full-width column",
       row + "<div style=\"width:100%\"><div style=\"margin-left:100px\">body</div></div>"
             "<div style=\"width:100px; margin-left:-100%\">side</div></div>",
       "side", 10, 5},
      {"and the column keeps its place",
       row + "<div style=\"width:100%\"><div style=\"margin-left:100px\">body</div></div>"
             "<div style=\"width:100px; margin-left:-100%\">side</div></div>",
       "body", 10 + 100, 5},
      {"an item does not float", row + "<div style=\"float:right\">aa</div><div>bb</div></div>", "aa", 10, 5},
      {"the row reaches down to a float inside an item, which stays in it",
       row + "<div style=\"width:100px\"><div style=\"float:left; width:50px; height:40px\"></div></div>"
             "<div>bb</div></div><div>after</div>",
       "after", 10, 5 + 40},
      {"text straight inside the box is an item of its own", row + "aa<div>bb</div></div>", "bb", 10 + 2 * 8, 5},
      {"as wide as its text", row + "<div>aa</div>bb <b>cc</b><div>dd</div></div>", "dd", 10 + 2 * 8 + 5 * 8, 5},
      {"a table cell is as wide as the row's items together",
       "<table cellspacing=0 cellpadding=0><tr><td>" + row + "<div>aa</div><div>bb</div></div><td>cc</table>", "cc",
       10 + 4 * 8, 5},
  };
  // Built outside the try: only a failed line lookup is kept to its own case.
  for (const Case& c : cases) {
    const TLaidOut laid(c.html, 300);
    try {
      const testing::TLine t = laid.line(c.line);
      EXPECT_EQ(t.X, c.x) << c.label;
      EXPECT_EQ(t.Y, c.y) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Lengths and layers far beyond any page are taken at the largest the layout handles, so that its sums stay
// within an int (the sanitizer build stops at an overflow) and a layer written as 2147483647 stays on top.
TEST(HtmlLayout, HugeLengthsAndLayers) {
  // Eleven digits of pixels, in either sign, come back as the layout's largest length rather than
  // an overflowed int.
  EXPECT_EQ(ToPixels("99999999999px", false, 0, 0, 16, 8, 96), kMaxLengthPixels);
  EXPECT_EQ(ToPixels("-99999999999px", false, 0, 0, 16, 8, 96), -kMaxLengthPixels);
  // Used for widths, margins and padding in flex rows, one of them inside a table cell, so the
  // flex sums see clamped values.
  const std::string huge = "99999999999px";
  const TLaidOut laid("<div style=\"display:flex\"><div style=\"width:" + huge + ";margin:0 " + huge +
                          "\">a</div>"
                          "<div style=\"margin-left:-" +
                          huge + ";padding-left:" + huge +
                          "\">b</div></div>"
                          "<table><tr><td><div style=\"display:flex\"><div style=\"width:" +
                          huge + "\">c</div><div style=\"width:" + huge +
                          "\">d</div></div></table>"
                          "<div style=\"position:absolute;z-index:2147483647\">top</div><div "
                          "style=\"position:absolute;z-index:5\">low</div>",
                      300);
  // a's left margin is clamped to kMaxLengthPixels and added to the body's 10, with no
  // wrap-around.
  EXPECT_EQ(laid.line("a").X, 10 + kMaxLengthPixels);
  // Divs in order: the outer flex row 0, a 1, b 2, the flex row in the cell 3, c 4, d 5, so the
  // positioned ones are 6 and 7.
  const TBlock& top = laid.block("div", 6);
  const TBlock& low = laid.block("div", 7);
  // A z-index of 2147483647 still sorts above 5.
  EXPECT_GT(top.ZIndex, low.ZIndex);
}

// Numbers of attributes far beyond any page are taken at the largest length too: a page built of them is
// laid out with its sums within an int (the sanitizer build stops at an overflow).
TEST(HtmlLayout, HugeAttributeNumbers) {
  // Eleven digits with no unit, as attribute values are written.
  const std::string huge = "99999999999";
  // The SELECT case: each of the clamped rows counts 16, the frame adds 4, and the form is
  // followed by 16 before "after". That gives 5 + 16 × kMaxLengthPixels + 4 + 16.
  const Expect cases[] = {
      {"a table's WIDTH", "<table width=" + huge + "><tr><td>x</table>", 300,
       [](const TLaidOut& l) { return width(l.block("table")); }, kMaxLengthPixels},
      {"a picture's WIDTH and HEIGHT", "<p>a<img width=" + huge + " height=" + huge + " hspace=" + huge + ">b", 300,
       [](const TLaidOut& l) { return l.images().at(0)->ImageWidth; }, kMaxLengthPixels},
      {"a list box's SIZE in rows (16 pixels each, 4 of frame; 16 below the form)",
       "<form><select size=" + huge + "><option>a</select></form><p>after", 300,
       [](const TLaidOut& l) { return l.line("after").Y; }, 5 + 16 * kMaxLengthPixels + 4 + 16},
  };
  // Same loop as in BlocksAndMargins.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    EXPECT_EQ(c.value(laid), c.expected) << c.label;
  }
}

TEST(HtmlLayout, ListMarkers) {
  // Two lists in one page. blocks("li") returns their items across both, in document order.
  const TLaidOut roman("<ol start=5 type=I><li>a<li>b</ol><ol type=a start=25><li>y<li>z<li>beyond</ol>", 300);
  const auto items = roman.blocks("li");
  // Five items in all, two and three. Stopping here keeps the indexing below in range.
  ASSERT_EQ(items.size(), 5u);
  std::vector<std::string> markers;
  // static_cast assumes every LI block is a TBlockLI, as markerText needs.
  for (const TBlock* item : items) markers.push_back(static_cast<const TBlockLI*>(item)->markerText());
  EXPECT_EQ(markers, (std::vector<std::string>{"V.", "VI.", "y.", "z.", "z."}));
  // The marker stands on the item's first baseline.
  EXPECT_EQ(static_cast<const TBlockLI*>(items[0])->FirstLineHt, roman.line("a").Baseline);
}

// index counts TABLE blocks in document order. The cast assumes the block built for a TABLE is a
// TTableBlock.
const ThtmlTable& table(const TLaidOut& l, size_t index = 0) {
  // Returns a reference into the laid-out page, so it is valid only while that TLaidOut exists.
  return *static_cast<const TTableBlock&>(l.block("table", index)).Table;
}

// Ten characters per cell need 80 each, so 160 beats WIDTH=100. HEIGHT 301 over two rows gives 150
// each, and the last row takes the odd pixel: 151. In a 60-pixel row, bottom puts x at 5 + 44 and
// middle at 5 + 22. A 56-pixel row centres x at 5 + 20. COLSPAN=5 in a two-column grid is cut to
// 2.
TEST(HtmlLayout, Tables) {
  // Each 30% column of 620 would be 180, but the columns hold only the wider wish, 90, and the
  // table is 180.
  const std::string percentColumns =
      "<table cellspacing=0 cellpadding=0><tr><td width=30%><div style=\"width:60px\"></div>"
      "<td width=30%><div style=\"width:90px\"></div></table>";
  // The nested table adds 2 + 1 per level, once for the outer table and once for the inner one.
  // ALIGN=center in 600 of room puts a 200-pixel table at 10 + 200. A 100% cell in a 400 window
  // stretches the table to 380.
  const Expect cases[] = {
      {"minimums wider than WIDTH win", "<table width=100 cellpadding=0 cellspacing=0><tr><td>aaaaaaaaaa<td>bbbbbbbbbb",
       600, [](const TLaidOut& l) { return table(l).TableWidth; }, 160},
      {"HEIGHT is shared over the rows",
       "<table height=301 cellspacing=0 cellpadding=0><tr><td>"
       "<div style=\"height:50px\"></div><tr><td><div style=\"height:50px\"></div></table>",
       600, [](const TLaidOut& l) { return table(l).Rows.at(0)->Height; }, 150},
      {"the last row takes the odd pixel",
       "<table height=301 cellspacing=0 cellpadding=0><tr><td>"
       "<div style=\"height:50px\"></div><tr><td><div style=\"height:50px\"></div></table>",
       600, [](const TLaidOut& l) { return table(l).Rows.at(1)->Height; }, 151},
      {"COLSPAN beyond the grid leaves its columns", "<table><tr><td>a<td>b<tr><td colspan=5>c</table>", 600,
       [](const TLaidOut& l) { return table(l).ColumnCount; }, 2},
      {"and the cell spans them", "<table><tr><td>a<td>b<tr><td colspan=5>c</table>", 600,
       [](const TLaidOut& l) { return table(l).Rows.at(1)->Cells.at(0)->ColSpan; }, 2},
      {"VALIGN=bottom puts the content at the bottom",
       "<table cellspacing=0 cellpadding=0><tr><td>"
       "<div style=\"height:60px\"></div><td valign=bottom>x</table>",
       600, [](const TLaidOut& l) { return l.line("x").Y; }, 5 + 44},
      {"VALIGN=baseline as well",
       "<table cellspacing=0 cellpadding=0><tr><td><div style=\"height:60px\"></div>"
       "<td valign=baseline>x</table>",
       600, [](const TLaidOut& l) { return l.line("x").Y; }, 5 + 44},
      {"a row's CSS height is the least its cells get",
       "<table cellspacing=0 cellpadding=0><tr style=\"height: 56px\"><td>x</table>", 600,
       [](const TLaidOut& l) { return table(l).Rows.at(0)->Height; }, 56},
      {"and its text sits in the middle", "<table cellspacing=0 cellpadding=0><tr style=\"height: 56px\"><td>x</table>",
       600, [](const TLaidOut& l) { return l.line("x").Y; }, 5 + 20},
      {"border-spacing: 0 puts the cell at the table's edge",
       "<table style=\"border-spacing: 0\" cellpadding=0><tr><td>x</table>", 600,
       [](const TLaidOut& l) { return l.line("x").X; }, 10},
      {"border-spacing wins over CELLSPACING (its first length across)",
       "<table cellspacing=8 style=\"border-spacing: 4px 1px\" cellpadding=0><tr><td>x</table>", 600,
       [](const TLaidOut& l) { return l.line("x").X; }, 10 + 4},
      {"VALIGN=middle in the middle",
       "<table cellspacing=0 cellpadding=0><tr><td><div style=\"height:60px\"></div>"
       "<td valign=middle>x</table>",
       600, [](const TLaidOut& l) { return l.line("x").Y; }, 5 + 22},
      {"a nested table's text: x through two spacings and paddings",
       "<table><tr><td><table><tr><td>inner</table></table>", 600, [](const TLaidOut& l) { return l.line("inner").X; },
       10 + 2 + 1 + 2 + 1},
      {"and y", "<table><tr><td><table><tr><td>inner</table></table>", 600,
       [](const TLaidOut& l) { return l.line("inner").Y; }, 5 + 2 + 1 + 2 + 1},
      {"ALIGN=center centres the table by its left margin", "<table align=center width=200><tr><td>x</table>", 620,
       [](const TLaidOut& l) { return left(l.block("table")); }, 10 + 200},
      {"a cell of WIDTH=100% stretches its table over the room", "<table><tr><td width=100%>x</table>", 400,
       [](const TLaidOut& l) { return table(l).TableWidth; }, 400 - 20},
      {"and so does a cell of width:100%", "<table><tr><td style=\"width:100%\">x</table>", 400,
       [](const TLaidOut& l) { return table(l).TableWidth; }, 400 - 20},
      {"30% columns wanting 60 and 90 both hold 90", percentColumns, 620,
       [](const TLaidOut& l) { return table(l).Widths.at(0) * 1000 + table(l).Widths.at(1); }, 90 * 1000 + 90},
      {"and the table is no wider than the two", percentColumns, 620,
       [](const TLaidOut& l) { return table(l).TableWidth; }, 180},
  };
  // Same loop as in TextKeepsToItsRoom.
  for (const Expect& c : cases) {
    const TLaidOut laid(c.html, c.width);
    try {
      EXPECT_EQ(c.value(laid), c.expected) << c.label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

// Text of size 0 takes no room (and is not drawn); a negative size is dropped, the earlier one staying.
TEST(HtmlLayout, ZeroAndNegativeFontSizes) {
  // Every case checks the one line "abcdef".
  struct Case {
    const char* label;
    const char* html;
    // "ab" and "ef" take 32 between them.
    int width;  // of the line "abcdef"
  };
  // 32 means "cd" took no room. 64 means "cd" kept the earlier 32px size after the negative size
  // was dropped, whether it came from an inline style or from a later sheet rule.
  const Case cases[] = {
      {"zero", "<p>ab<span style=\"font-size: 0\">cd</span>ef", 32},
      {"minus zero is zero", "<p>ab<span style=\"font-size: -0px\">cd</span>ef", 32},
      {"negative dropped", "<p>ab<span style=\"font-size: 32px; font-size: -1px\">cd</span>ef", 64},
      {"negative from a sheet",
       "<style>span { font-size: 32px } span { font-size: -2em }</style><p>ab<span>cd</span>ef", 64},
  };
  // Each page must stay a single line, so lines()[0] is the whole "abcdef".
  for (const Case& c : cases) {
    TLaidOut page(c.html, 400);
    ASSERT_EQ(page.lines().size(), 1u) << c.label;
    EXPECT_EQ(page.lines()[0].W, c.width) << c.label;
  }
  // So are a negative padding and width.
  const TLaidOut plain("<p style=\"padding-left: 16px; width: 40px\">abc def", 400);
  // Each negative value comes after a valid one. If the negatives are dropped, the page matches
  // the plain one.
  const TLaidOut negative("<p style=\"padding-left: 16px; padding-left: -8px; width: 40px; width: -1px\">abc def", 400);
  // Both pages must break the same way before their first lines are compared.
  ASSERT_EQ(plain.lines().size(), 2u);
  ASSERT_EQ(negative.lines().size(), 2u);
  EXPECT_EQ(negative.lines()[0].X, plain.lines()[0].X);
}

// ::first-line: the first line is fitted in its own font (32-pixel characters here), the runs that inherit
// the block's font take it on that line only, and a narrower window splits the text anew.
TEST(HtmlLayout, FirstLineIsFittedInItsOwnFont) {
  // The style zeroes the body and P margins, so the room is the whole 168. The first line is
  // fitted in the first-line font, the rest in the block's own font.
  TLaidOut page(
      "<!DOCTYPE html><style>body, p { margin: 0 } p::first-line { font-size: 32px; color: #00ff00 }</style>"
      "<p>aa <b style=\"color: red\">bb</b> cccc dddd eeee ffff</p>",
      168);
  // Reads the lines anew on each call, so it also sees the page after the second layout.
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& l : page.lines()) out.push_back(l.Text);
    return out;
  };
  // In the larger font only "aa bb cccc" fits. The rest goes to the second line in the ordinary
  // font.
  EXPECT_EQ(texts(), (std::vector<std::string>{"aa bb cccc", "dddd eeee ffff"}));
  EXPECT_GE(page.lines()[0].H, 32);
  EXPECT_LT(page.lines()[1].H, 32);
  // The P's first TSection holds its text. Later items are skipped once one is found.
  const TSection* s = nullptr;
  for (const auto& item : page.block("p").MyCell->Items)
    if (!s) s = dynamic_cast<const TSection*>(item.get());
  ASSERT_NE(s, nullptr);
  // Finds the word in the section's UTF-16 buffer and reads the font in force there. The mask
  // keeps the 24 colour bits.
  const auto colourAt = [&](const char16_t* word) {
    return s->fontAt(static_cast<int>(s->Buff.find(word)))->TheFont.Color & 0xFFFFFF;
  };
  // aa inherits the block's font, so on the first line it takes the first-line green.
  EXPECT_EQ(colourAt(u"aa"), 0x00FF00u);
  EXPECT_EQ(colourAt(u"bb"), 0x0000FFu);  // its own colour (blue first: red)
  EXPECT_EQ(colourAt(u"cccc"), 0x00FF00u);
  // dddd is on the second line, with the block's own black.
  EXPECT_EQ(colourAt(u"dddd"), 0u);

  // Laying out the parsed page again at a narrower size refits the text without parsing it again.
  int scrollWidth = 0;
  page.doc->LayOut(page.host.Metrics, 600, 100, scrollWidth);
  // Now only "aa bb" fits in the first-line font. "cccc" moves down to the second line.
  EXPECT_EQ(texts(), (std::vector<std::string>{"aa bb", "cccc dddd", "eeee ffff"}));
  // cccc has left the first line, so it loses the first-line colour.
  EXPECT_EQ(colourAt(u"cccc"), 0u);
  // Both lines past the first use the block's own font, so neither keeps the first line's height.
  EXPECT_EQ(page.lines()[1].H, page.lines()[2].H);
}

}  // namespace
}  // namespace lumora::html

// The boxes of pages of today: the root and the body as boxes, overflow that clips, the block formatting
// contexts that hold their floats and keep out of others', the placement of floats and clearance. Fixed
// metrics: 16-pixel lines of 8-pixel characters; the body's default margins are 10 pixels across and 5 down.
// The same markup without the declaration keeps the program's own look.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "html/html_layout_support.h"
#include "html/model/html_document.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html>";

// A block's border box as "left,top width x height".
std::string box(const TBlock& b) {
  return std::to_string(b.BorderBox.Left) + "," + std::to_string(b.BorderBox.Top) + " " +
         std::to_string(b.BorderBox.Right - b.BorderBox.Left) + "x" +
         std::to_string(b.BorderBox.Bottom - b.BorderBox.Top);
}

std::string page(const std::string& style, const std::string& body) {
  return "<html><head><style>" + style + "</style></head><body>" + body + "</body></html>";
}

std::vector<std::string> painted(TLaidOut& laid, int width, int height) {
  testing::TRecordingCanvas canvas(laid.host.Metrics);
  laid.doc->Paint(canvas, laid.host.Metrics, {0, 0, width, height}, 0, 0);
  return canvas.Lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HtmlLayoutBox, TheBodyIsABoxWithItsWidthLimitsAndAutoMargins) {
  struct Case {
    const char* label;
    const char* style;
    std::string today;  // the body's border box at a width of 600
    std::string old;    // without the declaration
  };
  const Case cases[] = {
      {"a column centred by max-width and auto margins", "body { max-width: 200px; margin: 0 auto }", "200,0 200x16",
       "0,0 600x16"},
      {"a width with padding and border, centred",
       "body { width: 300px; margin: 0 auto; padding: 10px; border: 5px solid }", "135,0 330x46", "0,0 600x46"},
      {"one auto margin takes what is left", "body { width: 100px; margin: 0 0 0 auto }", "500,0 100x16", "0,0 600x16"},
      {"max-width in percent of the room", "body { max-width: 50%; margin: 0 auto }", "150,0 300x16", "0,0 600x16"},
      {"min-width wins over the room", "body { min-width: 700px; margin: 0 }", "0,0 700x16", "0,0 600x16"},
      {"a height the content does not fill", "body { height: 100px; margin: 0 }", "0,0 600x100", "0,0 600x100"},
      {"min-height", "body { min-height: 80px; margin: 0 }", "0,0 600x80", "0,0 600x16"},
  };
  for (const Case& c : cases) {
    const TLaidOut today(kToday + page(c.style, "<p style=\"margin:0\">text</p>"), 600);
    const TLaidOut old(page(c.style, "<p style=\"margin:0\">text</p>"), 600);
    EXPECT_EQ(box(*today.doc->BodyBlock), c.today) << c.label;
    EXPECT_EQ(box(*old.doc->BodyBlock), c.old) << c.label << " (no declaration)";
  }
  // The root is a box around the body: its margins, border, padding and width, centred by auto margins, and
  // drawn with its border.
  const std::string framed =
      page("html { width: 300px; margin: 10px auto; padding: 5px; border: 2px solid #0000ff } body { margin: 4px }",
           "<p style=\"margin:0\">text</p>");
  TLaidOut rooted(kToday + framed, 600);
  ASSERT_TRUE(rooted.doc->BodyBlock->Root);
  EXPECT_EQ(box(*rooted.doc->BodyBlock->Root), "143,10 314x38");
  EXPECT_EQ(box(*rooted.doc->BodyBlock), "154,21 292x16");
  EXPECT_EQ(rooted.height, 10 + 38 + 10);
  EXPECT_TRUE(has(painted(rooted, 600, 300), "drawPolygon 143,10 457,10 455,12 145,12 fill=#0000ff line=none"))
      << "the root's top border";
  EXPECT_FALSE(TLaidOut(framed, 600).doc->BodyBlock->Root);
  EXPECT_FALSE(TLaidOut(kToday + page("html { background: red }", "a"), 600).doc->BodyBlock->Root);
  // The content follows the body: the centred column's text starts at its left.
  const TLaidOut manual(kToday + page("body { max-width: 20em; margin: 0 auto }", "<p>a b</p>"), 600);
  EXPECT_EQ(manual.line("a b").X, 140);
}

TEST(HtmlLayoutBox, TheRootsOrElseTheBodysBackgroundPaintsTheCanvas) {
  struct Case {
    const char* label;
    std::string html;
    TColor canvas;  // blue-first
    bool bodyFill;  // the body's own box is filled red
  };
  const Case cases[] = {
      {"the root's colour is the canvas's and the body keeps its own",
       kToday + page("html { background: #00ff00 } body { background: red; margin: 20px }", "x"), 0x00FF00, true},
      {"without one on the root the body's is the canvas's, painted once",
       kToday + page("body { background: red; margin: 20px }", "x"), 0x0000FF, false},
      {"the same without the declaration: the body's on the canvas",
       page("html { background: #00ff00 } body { background: red; margin: 20px }", "x"), 0x0000FF, true},
  };
  for (const Case& c : cases) {
    TLaidOut laid(c.html, 400);
    EXPECT_EQ(laid.doc->Background & 0xFFFFFF, c.canvas) << c.label;
    // The body's box: 20 pixels in, one line of text.
    EXPECT_EQ(has(painted(laid, 400, 300), "fillRect 20,20-380,36 #ff0000"), c.bodyFill) << c.label;
  }
}

TEST(HtmlLayoutBox, OverflowClipsAtThePaddingBoxWithTheHeightsGiven) {
  // A section collapsed with max-height: 0 takes no room; what follows comes right after it.
  const std::string collapsed = "<div style=\"max-height:0;overflow:hidden;padding:0\">hidden text</div><p>after</p>";
  TLaidOut today(kToday + collapsed, 400);
  EXPECT_EQ(box(today.block("div")), "10,5 380x0");
  EXPECT_EQ(today.line("after").Y, 5 + 16);
  // Its content is drawn inside a clip of no height.
  EXPECT_TRUE(has(painted(today, 400, 300), "pushClip 10,5-390,5"));
  const TLaidOut old(collapsed, 400);
  EXPECT_EQ(old.line("after").Y, 5 + 16 + 14);

  struct Case {
    const char* label;
    std::string body;
    std::string today;  // the DIV's border box
    std::string old;
  };
  const Case cases[] = {
      {"a narrow width that clips is kept", "<div style=\"width:10px;overflow:hidden\">longword</div>", "10,5 10x16",
       "10,5 64x16"},
      // A box that scrolls grows by the scroll bar below a line too long for it.
      {"auto, scroll and clip clip too", "<div style=\"width:10px;overflow:auto\">longword</div>", "10,5 10x28",
       "10,5 64x16"},
      {"overflow-x clips both ways", "<div style=\"width:10px;overflow-x:auto\">longword</div>", "10,5 10x28",
       "10,5 64x16"},
      {"clip scrolls not", "<div style=\"width:10px;overflow:clip\">longword</div>", "10,5 10x16", "10,5 64x16"},
      {"a height given is the box's", "<div style=\"height:8px\">a</div><p>b</p>", "10,5 380x8", "10,5 380x16"},
      {"max-height holds the box even when it does not clip", "<div style=\"max-height:10px\">a<br>b</div>",
       "10,5 380x10", "10,5 380x32"},
      {"height: 0 with overflow hidden", "<div style=\"height:0;overflow:hidden\">a</div>", "10,5 380x0",
       "10,5 380x16"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box(TLaidOut(kToday + c.body, 400).block("div")), c.today) << c.label;
    EXPECT_EQ(box(TLaidOut(c.body, 400).block("div")), c.old) << c.label << " (no declaration)";
  }
  // The body's overflow is the view's: the body clips nothing.
  TLaidOut view(kToday + page("body { overflow: hidden; height: 10px }", "a<br>b"), 400);
  for (const std::string& line : painted(view, 400, 300)) EXPECT_FALSE(line.starts_with("pushClip")) << line;
  // A table and its caption keep their whole height, whatever height the table's style gives.
  const TLaidOut table(kToday +
                           "<table style=\"height:10px\"><caption>c</caption><tr><td>a<br>b</td></tr></table>"
                           "<p style=\"margin:0\">after</p>",
                       400);
  EXPECT_GE(table.line("after").Y, table.line("b").Y + 16);
  // An inline block keeps the narrow width given, clipping or not; without the declaration its content widens
  // it.
  for (const std::string overflow : {"hidden", "visible"}) {
    const std::string inline10 =
        "<p>a <span style=\"display:inline-block;width:10px;overflow:" + overflow + "\">longword</span></p>";
    for (const bool isToday : {true, false}) {
      const TLaidOut laid((isToday ? kToday : "") + inline10, 400);
      ASSERT_EQ(laid.images().size(), 1u);
      EXPECT_EQ(laid.images()[0]->ImageWidth, isToday ? 10 : 64) << overflow;
    }
  }
  // Text that overflows a box shows without the box's background (without the declaration the text's runs
  // carry the background too).
  const std::string spilled = "<div style=\"height:0;background:red\">Filler</div>";
  const auto reddened = [](TLaidOut& laid) {
    const std::vector<std::string> lines = painted(laid, 400, 300);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.find("#ff0000") != std::string::npos; });
  };
  TLaidOut spilledToday(kToday + spilled, 400), spilledOld(spilled, 400);
  EXPECT_FALSE(reddened(spilledToday));
  EXPECT_TRUE(reddened(spilledOld));
  // The clip is the padding box on pages of today, the content box on others.
  const std::string padded = "<div style=\"overflow:hidden;width:100px;height:20px;padding:4px\">a</div>";
  TLaidOut paddedToday(kToday + padded, 400), paddedOld(padded, 400);
  EXPECT_TRUE(has(painted(paddedToday, 400, 300), "pushClip 10,5-118,33"));
  EXPECT_TRUE(has(painted(paddedOld, 400, 300), "pushClip 14,9-114,29"));
}

TEST(HtmlLayoutBox, AFormattingContextHoldsItsFloatsAndKeepsOutOfOthers) {
  const std::string floated = "<div style=\"float:left;width:50px;height:40px\"></div>";
  struct Case {
    const char* label;
    std::string body;
    const char* tag;
    std::string today;  // that block's border box
    std::string old;
  };
  const Case cases[] = {
      {"a menu bar of floated items keeps its height",
       "<ul style=\"overflow:hidden;margin:0;padding:0;list-style:none\"><li style=\"float:left;height:30px\">a</li>"
       "</ul>",
       "ul", "10,5 380x30", "10,5 380x0"},
      {"display: flow-root", "<div style=\"display:flow-root\"><div style=\"float:left;height:30px\">a</div></div>",
       "div", "10,5 380x30", "10,5 380x0"},
      {"a float holds the floats inside it",
       "<div style=\"float:left\"><div style=\"float:left;width:20px;height:30px\"></div>b</div>", "div", "10,5 28x30",
       "10,5 20x46"},
      {"overflow: auto encloses a float that reaches below its text",
       "<div style=\"overflow:auto\">a<div style=\"float:right;width:20px;height:50px\"></div></div>", "div",
       "10,5 380x66", "10,5 380x16"},
      {"a box that clips goes beside a float, narrowed",
       "<div style=\"float:left;width:100px;height:50px\"></div><p style=\"overflow:hidden;margin:0\">text</p>", "p",
       "110,5 280x16", "10,5 380x16"},
      {"with a width too wide for the room beside it, it goes below",
       "<div style=\"float:left;width:100px;height:50px\"></div>"
       "<p style=\"overflow:hidden;margin:0;width:300px\">text</p>",
       "p", "10,55 300x16", "10,5 300x16"},
      {"between floats on both sides",
       "<div style=\"float:left;width:100px;height:50px\"></div><div style=\"float:right;width:80px;height:50px\">"
       "</div><p style=\"display:flow-root;margin:0\">text</p>",
       "p", "110,5 200x16", "110,5 200x16"},
  };
  for (const Case& c : cases) {
    const TLaidOut today(kToday + c.body, 400);
    const TLaidOut old(c.body, 400);
    try {
      EXPECT_EQ(box(today.block(c.tag)), c.today) << c.label;
      EXPECT_EQ(box(old.block(c.tag)), c.old) << c.label << " (no declaration)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
  // The text of a box in the flow beside a float still runs beside it, and a context's own floats do not
  // push the text after it aside.
  const TLaidOut held(kToday + "<div style=\"overflow:hidden\">" + floated + "a</div><p style=\"margin:0\">b</p>", 400);
  EXPECT_EQ(held.line("a").X, 60);
  EXPECT_EQ(held.line("b").X, 10);
  EXPECT_EQ(held.line("b").Y, 45);
}

TEST(HtmlLayoutBox, FloatsGoWhereTheyFit) {
  struct Case {
    const char* label;
    std::string body;
    std::vector<std::string> today;  // the DIVs' border boxes
    std::vector<std::string> old;
  };
  const Case cases[] = {
      {"a sidebar drawn over a full-width float with margin-left: -100%",
       "<div style=\"float:left;width:100%\"><div style=\"margin-left:230px;height:40px\"></div></div>"
       "<div style=\"float:left;width:230px;height:20px;margin-left:-100%\"></div>",
       {"10,5 380x40", "240,5 150x40", "10,5 230x20"},
       {"10,5 380x40", "240,5 150x40", "10,5 230x20"}},
      {"a float too wide for the room beside another goes below it",
       "<div style=\"float:left;width:250px;height:30px\"></div><div "
       "style=\"float:left;width:250px;height:20px\"></div>",
       {"10,5 250x30", "10,35 250x20"},
       {"10,5 250x30", "260,5 250x20"}},
      {"a later float goes no higher than an earlier one",
       "<div style=\"float:left;width:250px;height:30px\"></div><div "
       "style=\"float:left;width:250px;height:20px\"></div>"
       "<div style=\"float:right;width:50px;height:10px\"></div>",
       {"10,5 250x30", "10,35 250x20", "340,35 50x10"},
       {"10,5 250x30", "260,5 250x20", "340,5 50x10"}},
      {"a float shrinks to fit, never below its longest word",
       "<div style=\"width:40px\"><div style=\"float:left\">abcdefgh ij</div></div>",
       {"10,5 40x0", "10,5 64x32"},
       {"10,5 64x0", "10,5 64x32"}},
      {"the margins of a float stay its own",
       "<div style=\"float:left;width:20px;margin:10px\"><p style=\"margin:15px 0\">a</p></div>",
       {"20,15 20x46"},
       {"20,15 20x46"}},
  };
  for (const Case& c : cases) {
    for (const bool isToday : {true, false}) {
      const TLaidOut laid((isToday ? kToday : "") + c.body, 400);
      std::vector<std::string> boxes;
      for (const TBlock* b : laid.blocks("div")) boxes.push_back(box(*b));
      EXPECT_EQ(boxes, isToday ? c.today : c.old) << c.label << (isToday ? "" : " (no declaration)");
    }
  }
  // Text beside a float of a negative margin keeps to the room the float's margin box leaves.
  const TLaidOut pulled(
      kToday + "<div style=\"float:left;width:100px;height:40px;margin-right:-40px\"></div><p style=\"margin:0\">a</p>",
      400);
  EXPECT_EQ(pulled.line("a").X, 70);
  // A word too long for its line stays beside a float that does not narrow the line (the block's margin
  // clears it); beside one that does, it goes below the float.
  for (const int margin : {100, 50}) {
    const TLaidOut beside(kToday + "<div style=\"float:left;width:80px;height:200px\"></div><div style=\"margin-left:" +
                              std::to_string(margin) + "px\"><p style=\"margin:0\">ab " + std::string(60, 'w') +
                              "</p></div>",
                          400);
    EXPECT_EQ(beside.line(std::string(60, 'w')).Y, margin == 100 ? 21 : 205) << margin;
  }
}

TEST(HtmlLayoutBox, AnInlineElementThatFloatsIsABoxBesideTheLines) {
  // A SPAN with float: right at a line's start: a box of its own at the room's right edge (390 - 6 x 8), the
  // text beside it; without the declaration it stays in the line.
  const std::string body = "<p><span style=\"float:right\">Source</span>err :: Int</p>";
  const TLaidOut today(kToday + body, 400);
  const auto floats = today.images();
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_EQ(floats[0]->Floating, TSide::Right);
  EXPECT_EQ(floats[0]->DrawX, 342);
  EXPECT_EQ(floats[0]->ImageWidth, 48);
  EXPECT_EQ(today.line("err :: Int").X, 10);
  const TLaidOut old(body, 400);
  EXPECT_TRUE(old.images().empty());
  EXPECT_NO_THROW(old.line("Sourceerr :: Int"));
  // Met after text, it goes on the same line when the line leaves it room (CSS), else below the line.
  for (const int width : {400, 150}) {
    const TLaidOut later(kToday + "<p>err :: Int <span style=\"float:right\">Source</span></p>", width);
    ASSERT_EQ(later.images().size(), 1u);
    const auto lines = later.lines();
    const auto text = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.Text.starts_with("err"); });
    ASSERT_NE(text, lines.end());
    EXPECT_EQ(later.images()[0]->DrawY, width == 400 ? text->Y : text->Y + 16) << width;
    EXPECT_EQ(later.images()[0]->DrawX, width - 10 - 48) << width;
  }
}

TEST(HtmlLayoutBox, ABoxsBorderGoesUnderItsContent) {
  // A child pulled over its parent's border by a negative margin covers it.
  const std::string pulled =
      "<div style=\"border-left:2px solid red\"><div style=\"margin-left:-2px;"
      "border-left:2px solid #000080;height:10px\"></div></div>";
  for (const bool isToday : {true, false}) {
    TLaidOut laid((isToday ? kToday : "") + pulled, 400);
    const std::vector<std::string> lines = painted(laid, 400, 300);
    const auto first = [&](const std::string& colour) {
      return std::find_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(colour) != std::string::npos; }) -
             lines.begin();
    };
    ASSERT_LT(first("#ff0000"), static_cast<std::ptrdiff_t>(lines.size()));
    ASSERT_LT(first("#000080"), static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_EQ(first("#ff0000") < first("#000080"), isToday) << (isToday ? "" : "no declaration");
  }
}

TEST(HtmlLayoutBox, ClearancePutsTheBorderEdgeBelowTheFloats) {
  struct Case {
    const char* label;
    std::string body;
    int today, old;  // the top of the cleared P's border box
  };
  const std::string floatBox = "<div style=\"float:left;width:50px;height:60px\"></div>";
  const Case cases[] = {
      {"a margin smaller than the float's reach: at the float's bottom",
       floatBox + "<p style=\"clear:left;margin:10px 0 0\">a</p>", 65, 75},
      {"a margin that reaches below the float is kept", floatBox + "<p style=\"clear:both;margin:80px 0 0\">a</p>", 85,
       145},
      {"clear of the other side does nothing", floatBox + "<p style=\"clear:right;margin:10px 0 0\">a</p>", 15, 15},
      {"a float's own clear: its top margin goes below the float",
       floatBox + "<p style=\"float:left;clear:left;margin:10px 0 0\">a</p>", 75, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLaidOut(kToday + c.body, 400).block("p").BorderBox.Top, c.today) << c.label;
    EXPECT_EQ(TLaidOut(c.body, 400).block("p").BorderBox.Top, c.old) << c.label << " (no declaration)";
  }
}

TEST(HtmlLayoutBox, InlineElementsDisplayedAsBlocksAreBlocks) {
  // A link, a SPAN and an EM of display: block (a menu's entries) are boxes of their own: their padding on
  // every line, the text after them on a line of its own, the link still a link. Without the declaration
  // they stay in the line.
  const std::string body =
      "<div style=\"width:100px\"><a class=\"x\" href=\"#a\">aaaa bbbb cccc</a><span class=\"x\">dd</span>"
      "<em class=\"x\">ee</em>ff</div>";
  const std::string style = ".x { display: block; padding: 2px 10px }";
  const TLaidOut today(kToday + page(style, body), 400);
  for (const char* tag : {"a", "span", "em"}) EXPECT_NO_THROW(today.block(tag)) << tag;
  EXPECT_EQ(box(today.block("a")), "10,5 100x36");
  EXPECT_EQ(today.line("aaaa bbbb").X, 20);
  EXPECT_EQ(today.line("cccc").X, 20);  // the padding on every line
  EXPECT_EQ(today.line("dd").Y, 43);
  EXPECT_EQ(today.line("ff").X, 10);
  EXPECT_EQ(today.line("ff").Y, 81);
  const TLaidOut old(page(style, body), 400);
  EXPECT_TRUE(old.blocks("a").empty());
  // Inside PRE, read character by character, they stay in its lines.
  const TLaidOut pre(kToday + page("code { display: block }", "<pre><code>x\ny</code></pre><p>z</p>"), 400);
  EXPECT_TRUE(pre.blocks("code").empty());
  EXPECT_EQ(pre.line("z").Y - pre.line("y").Y, 29);
}

TEST(HtmlLayoutBox, BoxSizingHoldsForMinAndMaxSizesToo) {
  // With box-sizing: border-box the limits hold the padding and border, as width and height do.
  struct Case {
    const char* style;
    const char* box;
  };
  const Case cases[] = {
      {"max-width:200px;margin:0 auto", "100,5 200x46"},
      {"width:300px;max-width:200px", "10,5 200x46"},
      {"width:50px;min-width:120px", "10,5 120x46"},
      {"height:10px;min-height:60px", "10,5 380x60"},
      {"height:100px;max-height:30px;overflow:hidden", "10,5 380x30"},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(kToday + page("div { box-sizing: border-box; padding: 10px; border: 5px solid }",
                                      std::string("<div style=\"") + c.style + "\">x</div>"),
                        400);
    EXPECT_EQ(box(laid.block("div")), c.box) << c.style;
  }
}

TEST(HtmlLayoutBox, OutlinesAndEmptyBlocks) {
  // An outline is drawn outside the border box (past its offset), takes no room, and is not drawn without
  // a style; an inherited width of an outline without a style is 0.
  const std::string style = "#o { height: 20px; outline: 5px solid #00ff00; outline-offset: 3px }";
  for (const bool isToday : {true, false}) {
    TLaidOut laid((isToday ? kToday : "") + page(style, "<div id=\"o\"></div><p>after</p>"), 400);
    // The corners of the polygons the outline is drawn with.
    TRect drawn{10000, 10000, -10000, -10000};
    for (const std::string& line : painted(laid, 400, 300)) {
      if (!line.starts_with("drawPolygon") || line.find("fill=#00ff00") == std::string::npos) continue;
      std::istringstream words(line.substr(12));
      std::string point;
      int x = 0, y = 0;
      while (words >> point && std::sscanf(point.c_str(), "%d,%d", &x, &y) == 2)
        drawn = {std::min(drawn.Left, x), std::min(drawn.Top, y), std::max(drawn.Right, x), std::max(drawn.Bottom, y)};
    }
    if (isToday) {
      EXPECT_EQ(drawn, (TRect{2, -3, 398, 33}));
      EXPECT_EQ(laid.line("after").Y, 41);  // the outline took no room
    } else {
      EXPECT_EQ(drawn.Left, 10000) << "no declaration: no outline";
    }
  }
  TLaidOut inherited(kToday + page("#p { outline: none 20px } #c { outline-style: solid; outline-color: #00ff00; "
                                   "outline-width: inherit }",
                                   "<div id=\"p\"><div id=\"c\">x</div></div>"),
                     400);
  for (const std::string& line : painted(inherited, 400, 300))
    EXPECT_EQ(line.find("#00ff00"), std::string::npos) << line;
  // An empty block's border stands where its own top margin puts it, as if it had a bottom border; the
  // next block is placed by the margins that run through it.
  const std::string empty =
      "<p style=\"margin:0\">x</p><div style=\"margin-top:100px\"></div><div style=\"margin-top:200px\"></div>";
  for (const bool isToday : {true, false}) {
    const TLaidOut laid((isToday ? kToday : "") + empty, 400);
    const auto divs = laid.blocks("div");
    ASSERT_EQ(divs.size(), 2u);
    EXPECT_EQ(divs[0]->BorderBox.Top, isToday ? 121 : 21) << isToday;
    EXPECT_EQ(divs[1]->BorderBox.Top, isToday ? 221 : 121) << isToday;
  }
}

TEST(HtmlLayoutBox, RelativePositioningMovesAPictureFromItsPlaceInTheLine) {
  const std::string body =
      "<p><img src=\"a.png\" width=\"20\" height=\"20\" style=\"position:relative;left:5px;bottom:3px\">ab</p>";
  const TLaidOut today(kToday + body, 400), old(body, 400);
  ASSERT_EQ(today.images().size(), 1u);
  ASSERT_EQ(old.images().size(), 1u);
  EXPECT_EQ(today.images()[0]->DrawX, old.images()[0]->DrawX + 5);
  const TLaidOut still(kToday + "<p><img src=\"a.png\" width=\"20\" height=\"20\">ab</p>", 400);
  EXPECT_EQ(today.images()[0]->DrawY, still.images()[0]->DrawY - 3);
  // The line keeps the picture's room where it was.
  EXPECT_EQ(today.line("ab").X, still.line("ab").X);
}

TEST(HtmlLayoutBox, BoxesNestedInBoxesLaidOutTwiceTakeNoExponentialTime) {
  // Each level lays its content out more than once (a table for its row heights and for placing, an inline
  // block for its height and where its line puts it): twenty levels took seconds, each one more twice as
  // long. Bounded, the page takes a blink and its innermost text is still laid out.
  for (const std::string& level : {std::string("<span style=\"display:inline-block\"><table><tr><td>x "),
                                   std::string("<span style=\"display:inline-block\"><span "
                                               "style=\"display:table-cell\">x ")}) {
    std::string body;
    for (int i = 0; i < 20; ++i) body += level;
    body += "deep";
    const auto start = std::chrono::steady_clock::now();
    const TLaidOut laid(kToday + body, 800);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0) << level;
    EXPECT_NO_THROW(laid.line("x deep")) << level;
  }
}

}  // namespace
}  // namespace lumora::html

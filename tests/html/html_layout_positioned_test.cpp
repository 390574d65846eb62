// Positioned boxes on pages of today: the width and height equations of absolutely positioned boxes, their
// static position and containing block, relative offsets, fixed boxes, the order the stacking contexts paint
// them in and the hit tests that find their text. Fixed metrics: 16-pixel lines of 8-pixel characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_layout_support.h"
#include "html/model/html_document.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html><style>body{margin:0} p{margin:0}</style>";

// The containing block of the tables: its padding box is 420 x 320 at (5, 5), its content starts at (15, 15).
std::string inBlock(const std::string& style, const std::string& before = "") {
  return kToday + "<div style=\"position:relative;width:400px;height:300px;border:5px solid;padding:10px\">" + before +
         "<div id=abs style=\"position:absolute;" + style + "\">ab cd</div></div>";
}

const TBlock& placed(const TLaidOut& laid) { return laid.block("div", 1); }

TEST(HtmlLayoutPositioned, TheWidthEquation) {
  struct Case {
    const char* style;
    int left, width;  // of the border box; the content is 40 pixels at most, 16 at least
  };
  const Case cases[] = {
      {"", 15, 40},                                            // static place, shrink-to-fit
      {"left:20px", 25, 40},                                   // width and right auto: shrink-to-fit
      {"right:20px", 365, 40},                                 // left and width auto: from the right
      {"left:20px;right:30px", 25, 370},                       // width auto between two offsets
      {"left:20px;width:100px;right:30px", 25, 100},           // over-constrained: right gives way
      {"left:0;right:0;width:100px;margin:0 auto", 165, 100},  // auto margins centre
      {"left:0;right:0;width:100px;margin-left:auto", 325, 100},
      {"width:100px", 15, 100},         // left and right auto: static place
      {"left:10%;width:50%", 47, 210},  // of the padding box
      {"right:400px", 5, 20},           // shrinks below its widest, not its narrowest
      {"right:415px", -6, 16},          // and stands out to the left
      {"left:0;right:0;max-width:100px", 5, 100},
      {"left:0;width:10px;min-width:50px", 5, 50},
      {"left:0;right:0;width:500px;margin:0 auto", 5, 500},  // too wide to centre: starts at the left
      {"left:20px;width:100px;padding:0 4px;border:3px solid", 25, 114},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(inBlock(c.style), 800);
    const TBlock& b = placed(laid);
    EXPECT_EQ(b.BorderBox.Left, c.left) << c.style;
    EXPECT_EQ(b.BorderBox.Right - b.BorderBox.Left, c.width) << c.style;
  }
}

TEST(HtmlLayoutPositioned, TheHeightEquation) {
  struct Case {
    const char* style;
    int top, height;  // of the border box; the content is one 16-pixel line
  };
  const Case cases[] = {
      {"", 15, 16},                                             // static place, as high as the content
      {"top:20px;bottom:30px", 25, 270},                        // height between two offsets
      {"bottom:10px", 299, 16},                                 // from the bottom, as high as the content
      {"top:0;bottom:0;height:100px;margin:auto 0", 115, 100},  // auto margins centre
      {"top:0;bottom:0;height:100px;margin-top:auto", 225, 100},
      {"top:10%;height:50%", 37, 160},               // of the padding box
      {"top:10px;height:50px;bottom:10px", 15, 50},  // over-constrained: bottom gives way
      {"top:0;bottom:0;max-height:40px", 5, 40},
      {"bottom:0;height:0", 325, 0},  // a height of 0 is a height
  };
  for (const Case& c : cases) {
    const TLaidOut laid(inBlock(c.style), 800);
    const TBlock& b = placed(laid);
    EXPECT_EQ(b.BorderBox.Top, c.top) << c.style;
    EXPECT_EQ(b.BorderBox.Bottom - b.BorderBox.Top, c.height) << c.style;
  }
}

TEST(HtmlLayoutPositioned, TheStaticPlaceIsWhereTheFlowWouldPutTheBox) {
  // Below the text before it, at the left of its parent's content.
  const TLaidOut afterText(inBlock("", "line one"), 800);
  EXPECT_EQ(placed(afterText).BorderBox.Top, 31);
  EXPECT_EQ(placed(afterText).BorderBox.Left, 15);
  // Below the margin of the block before it, which the next block in the flow took over; the box takes no
  // room in the flow.
  const TLaidOut afterMargin(kToday +
                                 "<p style=\"margin-bottom:20px\">a</p><div style=\"position:absolute\">b</div>"
                                 "<p>c</p>",
                             800);
  EXPECT_EQ(afterMargin.block("div").BorderBox.Top, 36);
  EXPECT_EQ(afterMargin.line("c").Y, 36);
}

TEST(HtmlLayoutPositioned, ThePageScrollsToWhatABoxHoldsUnlessItClips) {
  // A box 100 pixels high (at 10) whose 20 lines of text run on below it: the page reaches their end, as a
  // documentation theme's box of the window's height holding the whole page needs.
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "<p>line</p>";
  const std::string box = "<div style=\"position:absolute;top:10px;height:100px;width:200px";
  EXPECT_EQ(TLaidOut(kToday + box + "\">" + lines + "</div>", 800).height, 10 + 20 * 16);
  // One that clips keeps its own height.
  EXPECT_EQ(TLaidOut(kToday + box + ";overflow:hidden\">" + lines + "</div>", 800).height, 110);
}

TEST(HtmlLayoutPositioned, TheContainingBlockIsTheNearestPositionedAncestor) {
  const TLaidOut nested(kToday +
                            "<div style=\"position:relative;margin-left:50px;margin-top:10px\">"
                            "<div style=\"margin-left:30px;padding-top:7px\">x"
                            "<div style=\"position:absolute;left:0;top:0\">in</div></div></div>",
                        800);
  EXPECT_EQ(nested.line("in").X, 50) << "the positioned one, not the static block around the box";
  EXPECT_EQ(nested.line("in").Y, 10);
  // Without a positioned ancestor: the viewport, whatever the body's margins.
  const TLaidOut none(
      "<!DOCTYPE html><style>body{margin:8px}</style><div style=\"margin:20px\">"
      "<div style=\"position:absolute;left:0;top:0\">in</div></div>",
      800);
  EXPECT_EQ(none.line("in").X, 0);
  EXPECT_EQ(none.line("in").Y, 0);
  // A fixed box is placed against the viewport (800 x 600) even inside a positioned block.
  const TLaidOut fixed(kToday +
                           "<div style=\"position:relative;left:30px;top:30px\">"
                           "<div style=\"position:fixed;right:0;bottom:0;width:10px;height:10px\"></div></div>",
                       800);
  const TBlock& box = fixed.block("div", 1);
  EXPECT_EQ(box.BorderBox.Left, 790);
  EXPECT_EQ(box.BorderBox.Top, 590);
  // A relatively positioned block moves the boxes it holds with it.
  const TLaidOut moved(kToday +
                           "<div style=\"position:relative;left:30px;top:40px;height:100px\">"
                           "<div style=\"position:absolute;right:0;bottom:0\">in</div></div>",
                       400);
  EXPECT_EQ(moved.line("in").X, 30 + 400 - 16);
  EXPECT_EQ(moved.line("in").Y, 40 + 100 - 16);
}

TEST(HtmlLayoutPositioned, RelativeOffsetsMoveABlockWithoutChangingTheFlow) {
  struct Case {
    const char* style;
    int dx, dy;
  };
  const Case cases[] = {
      {"left:10px;top:5px", 10, 5},
      {"right:-10px;bottom:5px", 10, -5},
      {"left:10px;right:50px;top:3px;bottom:50px", 10, 3},  // left and top win
      {"left:10%", 40, 0},                                  // of the containing block's width
      {"top:50%", 0, 0},                                    // of a height that is auto: none
  };
  for (const Case& c : cases) {
    const TLaidOut laid(kToday + "<div style=\"width:400px\"><p>a</p><div style=\"position:relative;" + c.style +
                            "\">moved</div><p>b</p></div>",
                        800);
    EXPECT_EQ(laid.line("moved").X, c.dx) << c.style;
    EXPECT_EQ(laid.line("moved").Y, 16 + c.dy) << c.style;
    EXPECT_EQ(laid.line("b").Y, 32) << c.style;
  }
  // Sticky is laid out where the flow puts it.
  const TLaidOut sticky(kToday + "<p>a</p><div style=\"position:sticky;top:100px;left:9px\">moved</div>", 800);
  EXPECT_EQ(sticky.line("moved").X, 0);
  EXPECT_EQ(sticky.line("moved").Y, 16);
}

TEST(HtmlLayoutPositioned, PagesWithoutTheDeclarationKeepTheirPlacing) {
  // The program's own placing: from the parent's content, the box's width reaching the right edge.
  const std::string body =
      "<div style=\"margin-left:40px\"><div style=\"position:absolute;left:5px;top:0\">in</div>"
      "</div>";
  const TLaidOut old(body, 800);
  const TLaidOut today(kToday + body, 800);
  EXPECT_EQ(old.line("in").X, 10 + 40 + 5);
  EXPECT_EQ(today.line("in").X, 5);
  EXPECT_EQ(old.block("div", 1).BorderBox.Right, 800 - 10);
  EXPECT_EQ(today.block("div", 1).BorderBox.Right, 5 + 16);
}

// The fills of a page in the order they are painted.
std::vector<std::string> fills(TLaidOut& laid) {
  testing::TRecordingCanvas canvas(laid.host.Metrics);
  laid.doc->Paint(canvas, laid.host.Metrics, {0, 0, 800, 600}, 0, 0);
  std::vector<std::string> out;
  for (const std::string& l : canvas.Lines)
    if (l.rfind("fillRect", 0) == 0) out.push_back(l.substr(l.rfind(' ') + 1));
  return out;
}

TEST(HtmlLayoutPositioned, StackingOrder) {
  // Colours name the boxes: negative z-index under the flow, then the flow with its float, then the
  // positioned boxes by z-index and page order (a z-index of 0 and auto alike).
  const std::string page =
      kToday +
      "<style>div{height:10px;width:10px}</style>"
      "<div style=\"position:absolute;z-index:3;background:#000003\"></div>"
      "<div style=\"position:relative;background:#000001\"></div>"
      "<div style=\"position:absolute;z-index:-1;background:#0000ff\"></div>"
      "<div style=\"background:#00ff00\"><div style=\"float:left;width:5px;background:#00fff0\"></div>"
      "<div style=\"position:relative;z-index:0;background:#000002\"></div></div>"
      "<div style=\"position:absolute;z-index:2;background:#ff0000\">"
      "<div style=\"position:absolute;z-index:9;background:#ff0009\"></div></div>"
      "<div style=\"position:absolute;z-index:1;background:#000004\"></div>";
  TLaidOut laid(page, 800);
  EXPECT_EQ(fills(laid), (std::vector<std::string>{"#0000ff", "#00ff00", "#00fff0", "#000001", "#000002", "#000004",
                                                   "#ff0000", "#ff0009", "#000003"}));
}

TEST(HtmlLayoutPositioned, AnEmptiedPageHasNoPositionedBoxesToPaint) {
  // The viewer may paint between emptying a page and laying the next one out.
  TLaidOut laid(kToday + "<div style=\"position:absolute;width:9px;height:9px;background:#ff0000\"></div>", 800);
  EXPECT_EQ(fills(laid), std::vector<std::string>{"#ff0000"});
  laid.doc->Clear();
  EXPECT_EQ(fills(laid), std::vector<std::string>{});
}

TEST(HtmlLayoutPositioned, HitTestsFindTextWherePositionedBoxesPaintIt) {
  // An absolutely positioned box over the flow's text, and a relatively positioned one moved away.
  const TLaidOut laid(kToday +
                          "<p>under under</p><div style=\"position:absolute;left:0;top:0;background:#fff\">over</div>"
                          "<div style=\"position:relative;left:200px;top:100px\">moved</div>",
                      800);
  const int over = laid.doc->PositionAtPoint(20, 8).Position;  // on its third character
  ASSERT_GE(over, 0);
  const auto overChar = laid.doc->CharAtPosition(over);
  ASSERT_TRUE(overChar);
  EXPECT_EQ(overChar->Char, u'e');
  const TPositionHit moved = laid.doc->PositionAtPoint(200 + 12, 16 + 100 + 8);
  ASSERT_GE(moved.Position, 0);
  EXPECT_TRUE(moved.InText);
  EXPECT_EQ(laid.doc->CharAtPosition(moved.Position)->Char, u'o');
}

}  // namespace
}  // namespace lumora::html

// Scroll boxes on pages of today: the extent of their content, their bars and the room those take, the offset
// kept within the extent, and hit tests, positions, painting and the wheel seeing the content where it is
// shown. Fixed metrics: 16-pixel lines of 8-pixel characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "html/hit/html_outline.h"
#include "html/html_layout_support.h"
#include "html/layout/html_layout_scroll.h"
#include "html/model/html_document.h"
#include "html/parse/html_parser.h"
#include "html/support/fixed_host.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html><style>body{margin:0} pre,div{margin:0;font:16px serif}</style>";
const std::string kLong(50, 'w');  // 400 pixels

TBlock& box(TLaidOut& laid, const std::string& tag = "pre") { return const_cast<TBlock&>(laid.block(tag)); }
TScrollBox& scrollOf(TLaidOut& laid, const std::string& tag = "pre") {
  TScrollBox* s = box(laid, tag).extras().Scroll.get();
  if (!s) throw std::runtime_error("no scroll box");
  return *s;
}

std::string size(const TRect& r) { return std::to_string(r.Right - r.Left) + "x" + std::to_string(r.Bottom - r.Top); }

std::vector<std::string> painted(TLaidOut& laid, int width, int height) {
  testing::TRecordingCanvas canvas(laid.host.Metrics);
  laid.doc->Paint(canvas, laid.host.Metrics, {0, 0, width, height}, 0, 0);
  return canvas.Lines;
}

bool has(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

TEST(HtmlScrollBox, ExtentsBarsAndTheRoomTheyTake) {
  struct Case {
    const char* style;
    std::string content;
    std::string border, content_box;  // border box and content box sizes
    bool barX, barY;
    int viewW, viewH, extentW, extentH;
  };
  const std::string fiveLines = "a\nb\nc\nd\ne";  // 80 pixels high
  const Case cases[] = {
      // A long line: a horizontal bar below it, the box growing by the bar as its height is its content's.
      {"overflow:auto;width:200px", kLong, "200x28", "200x16", true, false, 200, 16, 400, 16},
      // Padding belongs to the extent on both sides, and to the view.
      {"overflow:auto;width:200px;padding:10px", kLong, "220x48", "200x16", true, false, 220, 36, 420, 36},
      // Always both bars: the vertical one over the content's right edge, taking no room.
      {"overflow:scroll;width:200px", kLong, "200x28", "200x16", true, true, 200, 16, 400, 16},
      // A given height too low for the lines: a vertical bar over their right edge, no horizontal one.
      {"overflow:auto;width:200px;height:40px", fiveLines, "200x40", "200x40", false, true, 200, 40, 200, 80},
      // Both ways: the horizontal bar takes its room from the height given.
      {"overflow:auto;width:200px;height:40px", kLong + "\n" + fiveLines, "200x40", "200x28", true, true, 200, 28, 400,
       96},
      // A max-height the content reaches holds the box: the horizontal bar takes from it, and what it leaves
      // is too low for the line, which takes a vertical bar too.
      {"overflow:auto;width:200px;max-height:16px", kLong, "200x16", "200x4", true, true, 200, 4, 400, 16},
      // Hidden: no bars, the extent still measured (a jump or Find may scroll it).
      {"overflow:hidden;width:200px", kLong, "200x16", "200x16", false, false, 200, 16, 400, 16},
      // One axis that clips makes the other auto; a short line needs no bar.
      {"overflow-x:auto;width:200px", "short", "200x16", "200x16", false, false, 200, 16, 200, 16},
      {"overflow-y:hidden;width:200px", kLong, "200x28", "200x16", true, false, 200, 16, 400, 16},
  };
  for (const Case& c : cases) {
    TLaidOut laid(kToday + "<pre style=\"" + c.style + "\">" + c.content + "</pre>", 600);
    const TBlock& b = box(laid);
    const TScrollBox& s = scrollOf(laid);
    EXPECT_EQ(size(b.BorderBox), c.border) << c.style;
    EXPECT_EQ(size(b.ContentBox), c.content_box) << c.style;
    EXPECT_EQ(s.BarX, c.barX) << c.style;
    EXPECT_EQ(s.BarY, c.barY) << c.style;
    EXPECT_EQ(s.ViewW, c.viewW) << c.style;
    EXPECT_EQ(s.ViewH, c.viewH) << c.style;
    EXPECT_EQ(s.ExtentW, c.extentW) << c.style;
    EXPECT_EQ(s.ExtentH, c.extentH) << c.style;
  }
}

TEST(HtmlScrollBox, AnAbsolutelyPositionedBoxInsideMakesNoOverflow) {
  // Placed against the page, not where the flow met it: the box's content is its one line.
  TLaidOut laid(kToday +
                    "<div style=\"overflow:auto;width:200px;height:40px\"><div style=\"position:absolute;"
                    "top:0;left:0;width:10px;height:100px\"></div>x</div>",
                600);
  const TScrollBox& s = scrollOf(laid, "div");
  EXPECT_FALSE(s.BarY);
  EXPECT_EQ(s.ExtentH, 40);
}

TEST(HtmlScrollBox, AVerticalBarTakesNoRoomFromTheLines) {
  // Ten words of 4 characters: 49 characters, 392 pixels; in 200 pixels five words a line, with a vertical
  // bar over their right edge or not.
  std::string words;
  for (int i = 0; i < 10; ++i) words += (i ? " " : "") + std::string("word");
  for (const char* style : {"overflow:visible", "overflow-y:scroll", "height:24px;overflow:auto"}) {
    TLaidOut laid(kToday + "<div style=\"width:200px;" + style + "\">" + words + "</div>", 600);
    EXPECT_EQ(static_cast<int>(laid.lines().size()), 2) << style;
    EXPECT_EQ(laid.lines().back().Text, "word word word word word") << style;
  }
  TLaidOut laid(kToday + "<div style=\"width:200px;height:24px;overflow:auto\">" + words + "</div>", 600);
  EXPECT_TRUE(scrollOf(laid, "div").BarY);
}

TEST(HtmlScrollBox, TheOffsetStaysWithinTheExtentAcrossLayouts) {
  TLaidOut laid(kToday + "<pre style=\"overflow:auto;width:50%\">" + kLong + "</pre>", 400);
  TScrollBox& s = scrollOf(laid);
  EXPECT_TRUE(s.scrollTo(1000, 1000));
  EXPECT_EQ(s.OffsetX, 200);  // 400 of extent, 200 in view
  EXPECT_EQ(s.OffsetY, 0);
  EXPECT_FALSE(s.scrollTo(-5, 0) && s.OffsetX != 0);
  s.scrollTo(150, 0);
  int scrollWidth = 0;
  laid.doc->LayOut(laid.host.Metrics, 600, 400, scrollWidth);
  EXPECT_EQ(s.OffsetX, 150) << "kept where it still fits";
  EXPECT_EQ(scrollWidth, 400) << "what overflows the box does not widen the page";
  laid.doc->LayOut(laid.host.Metrics, 600, 700, scrollWidth);
  EXPECT_EQ(s.OffsetX, 50) << "within the wider box's extent";
}

TEST(HtmlScrollBox, HitsAndPositionsSeeTheContentWhereItIsShown) {
  // The link is 320 to 352 pixels into the line: out of the 200-pixel box until it is scrolled to its end
  // (152 pixels), where it shows from 168 to 200.
  TLaidOut laid(kToday + "<pre style=\"overflow:auto;width:200px\">" + std::string(40, 'a') +
                    "<a href=\"far.htm\">link</a></pre><p>after</p>",
                600);
  TBlock& b = box(laid);
  const auto linkAt = [&](int x, int y) { return laid.doc->LinkAtPoint(x, y).Flags & kHitLink; };
  EXPECT_FALSE(linkAt(330, 5)) << "the part that overflows is cut away";
  EXPECT_FALSE(linkAt(180, 5));
  b.extras().Scroll->scrollTo(1000, 0);
  EXPECT_EQ(b.extras().Scroll->OffsetX, 152);
  EXPECT_TRUE(linkAt(180, 5));
  EXPECT_EQ(laid.doc->LinkAtPoint(180, 5).Url.Url, "far.htm");
  EXPECT_FALSE(linkAt(330, 5));
  EXPECT_FALSE(linkAt(180, 20)) << "nothing is hit on the bar";
  const int link = 40;  // the character position of the link's first letter
  const auto point = laid.doc->PositionToPoint(link);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->X, 168);
  const TPositionHit hit = laid.doc->PositionAtPoint(170, 5);
  EXPECT_EQ(hit.Position, link);
  EXPECT_EQ(hit.X, 168);
  EXPECT_EQ(laid.doc->PositionAtPoint(2, 50).Position, 45) << "below the box, unmoved";
}

TEST(HtmlScrollBox, TheOutlineHasTheContentWhereItIsShown) {
  TLaidOut laid(kToday + "<pre style=\"overflow:auto;width:200px\">" + std::string(40, 'a') +
                    "<a href=\"far.htm\">link</a></pre>",
                600);
  const auto linkBox = [&] {
    const TOutline outline(*laid.doc);
    const TOutlineNode* found = nullptr;
    const std::function<void(const TOutlineNode&)> walk = [&](const TOutlineNode& node) {
      if (node.Role == TOutlineRole::Link) found = &node;
      for (const TOutlineNode& child : node.Children) walk(child);
    };
    walk(outline.root());
    return found ? found->Box : TRect{-1, -1, -1, -1};
  };
  EXPECT_EQ(linkBox(), (TRect{})) << "out of the box's view: nowhere on the screen";
  box(laid).extras().Scroll->scrollTo(1000, 0);
  EXPECT_EQ(linkBox(), (TRect{168, 0, 200, 16}));
}

TEST(HtmlScrollBox, PaintsTheContentShiftedInsideItsViewAndTheBars) {
  TLaidOut laid(kToday + "<pre style=\"overflow:auto;width:200px\">" + kLong + "</pre>", 600);
  scrollOf(laid).scrollTo(100, 0);
  const std::vector<std::string> lines = painted(laid, 600, 300);
  EXPECT_TRUE(has(lines, "pushClip 0,0-200,16"));
  EXPECT_TRUE(has(lines, "drawText -100,")) << "the line drawn moved by the offset";
  EXPECT_TRUE(has(lines, "fillRect 0,16-200,28 #f1f1f1")) << "the track below the content";
  // The thumb: half the track (200 of 400 in view), a quarter along it (100 of 200 scrolled), inset.
  EXPECT_TRUE(has(lines, "fillRect 51,18-149,26 #a8a8a8"));
}

TEST(HtmlScrollBox, TheWheelScrollsTheInnermostBoxThatCanMove) {
  TLaidOut laid(kToday +
                    "<div style=\"overflow:auto;height:40px;width:300px\"><pre style=\"overflow:auto;width:200px\">" +
                    kLong + "</pre>a\nb\nc\nd\ne</div>",
                600);
  TScrollBox& inner = scrollOf(laid);
  TScrollBox& outer = scrollOf(laid, "div");
  EXPECT_EQ(scrollBoxAt(*laid.doc, 10, 5), &box(laid));
  // A vertical turn over a box that only overflows sideways moves it sideways, to its end; then the box
  // around it; then nothing (the page's turn).
  EXPECT_TRUE(scrollBoxesAt(*laid.doc, 10, 5, 150, false));
  EXPECT_EQ(inner.OffsetX, 150);
  EXPECT_TRUE(scrollBoxesAt(*laid.doc, 10, 5, 150, false));
  EXPECT_EQ(inner.OffsetX, 200);
  EXPECT_TRUE(scrollBoxesAt(*laid.doc, 10, 5, 150, false));
  EXPECT_EQ(inner.OffsetX, 200);
  EXPECT_EQ(outer.OffsetY, outer.maxY());
  EXPECT_FALSE(scrollBoxesAt(*laid.doc, 10, 5, 150, false));
  EXPECT_FALSE(scrollBoxesAt(*laid.doc, 400, 5, 150, false)) << "outside every box";
}

TEST(HtmlScrollBox, ABarsPartsAndItsThumbDragged) {
  TLaidOut laid(kToday + "<pre style=\"overflow:auto;width:200px\">" + kLong + "</pre>", 600);
  TBlock& b = box(laid);
  EXPECT_EQ(scrollBarAt(*laid.doc, 10, 20).Part, TScrollPart::Thumb);
  EXPECT_EQ(scrollBarAt(*laid.doc, 150, 20).Part, TScrollPart::TrackAfter);
  EXPECT_EQ(scrollBarAt(*laid.doc, 150, 5).Part, TScrollPart::None);
  EXPECT_EQ(scrollOffsetForThumb(b, false, 50), 100);  // the thumb halfway along its 100 pixels of travel
  EXPECT_EQ(scrollOffsetForThumb(b, false, 500), 200);
}

TEST(HtmlScrollBox, AMatchIsScrolledIntoItsBoxes) {
  // "needle" starts 328 pixels into the first line of a box 200 pixels wide (its vertical bar over the edge), and
  // "deep" on the fourth line, below the 20 pixels the horizontal bar leaves of the 32.
  TLaidOut laid(kToday +
                    "<div style=\"overflow:auto;height:60px\">top<pre style=\"overflow:auto;width:200px;"
                    "height:32px\">" +
                    std::string(41, 'a') + "needle\nb\nc\ndeep</pre>a\nb\nc\nd\ne\nf</div>",
                600);
  TScrollBox& inner = scrollOf(laid);
  const int needle = 4 + 41, deep = needle + 11;
  ASSERT_EQ(scrollBoxHolding(*laid.doc, needle), &box(laid));
  EXPECT_TRUE(revealInBoxes(*laid.doc, needle));
  EXPECT_EQ(inner.OffsetX, 336 - 200) << "its first letter at the view's right edge";
  EXPECT_EQ(laid.doc->PositionToPoint(needle)->X, 192);
  EXPECT_FALSE(revealInBoxes(*laid.doc, needle)) << "shown already";
  EXPECT_TRUE(revealInBoxes(*laid.doc, deep));
  EXPECT_EQ(inner.OffsetX, 0);
  EXPECT_EQ(inner.OffsetY, 64 - 20);
  EXPECT_EQ(scrollOf(laid, "div").OffsetY, 0) << "the box around shows it already";
  EXPECT_EQ(laid.doc->PositionToPoint(deep)->Y, 16 + 48 - 44);
  EXPECT_EQ(scrollBoxHolding(*laid.doc, 0), &box(laid, "div"));
}

const TBlock* findPre(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    const TBlock* b = item->asBlock();
    if (!b) continue;
    if (b->TagClass.starts_with("pre")) return b;
    if (const TBlock* inner = findPre(*b->MyCell)) return inner;
  }
  return nullptr;
}

TEST(HtmlScrollBox, OnPaperWhatCouldBeScrolledToIsPrintedWhole) {
  const std::string page =
      kToday + "<pre style=\"overflow:auto;height:40px;width:200px\">" + kLong + "\nb\nc\nd\ne</pre><p>after</p>";
  for (const bool paper : {false, true}) {
    testing::TFixedHost host;
    host.Host.Medium = paper ? TMedium::Print : TMedium::Screen;
    TSectionList doc(&host.Host);
    doc.SetDefaults();
    ParseHtmlText(page, doc);
    int scrollWidth = 0;
    doc.LayOut(host.Metrics, 600, 600, scrollWidth);
    const TBlock* pre = findPre(doc);
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->extras().Scroll != nullptr, !paper);
    // As high as its five lines on paper, its long line whole (not cut by the box); the 40 pixels given on
    // screen.
    EXPECT_EQ(size(pre->BorderBox), paper ? "200x80" : "200x40");
    testing::TRecordingCanvas canvas(host.Metrics);
    doc.Paint(canvas, host.Metrics, {0, 0, 600, 300}, 0, 0);
    EXPECT_EQ(has(canvas.Lines, "pushClip 0,0-"), !paper) << (paper ? "paper" : "screen");
  }
}

TEST(HtmlScrollBox, PagesWithoutTheDeclarationKeepTheirClip) {
  TLaidOut laid(
      "<html><style>body{margin:0} pre{margin:0;font:16px serif}</style><pre style=\"overflow:auto;"
      "width:200px\">" +
          kLong + "</pre></html>",
      600);
  const TBlock& b = box(laid);
  EXPECT_EQ(b.extras().Scroll, nullptr);
  EXPECT_EQ(size(b.BorderBox), "400x16") << "as wide as its line, as such pages always had it";
  EXPECT_FALSE(has(painted(laid, 600, 300), "fillRect 0,16-"));
}

}  // namespace
}  // namespace lumora::html

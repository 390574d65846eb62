// Cutting laid-out pages into printed pages, with the fixed metrics: every line of the default font is 16
// pixels high, so each expected cut is a line edge counted from the top.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "html/html_layout_support.h"
#include "html/paint/html_pages.h"

namespace lumora::html {

void PrintTo(const TPageSlice& slice, std::ostream* out) { *out << "[" << slice.Top << ", " << slice.Bottom << ")"; }

namespace {

using testing::TLaidOut;

// Lines of text, one 16-pixel line each, with no margins anywhere.
std::string lines(int count, const std::string& word = "line") {
  std::string out;
  for (int i = 0; i < count; ++i) out += word + std::to_string(i) + "<br>";
  return out;
}

std::string page(const std::string& body) {
  return "<style>body, p, div, h1 { margin: 0; padding: 0 } h1 { font-size: 12pt }</style><body>" + body;
}

struct TCutCase {
  const char* Name;
  std::string Html;
  int PageHeight;
  std::vector<TPageSlice> Pages;
};

class HtmlPages : public ::testing::TestWithParam<TCutCase> {};

TEST_P(HtmlPages, CutsFallBetweenLinesAndWhereTheStyleAsks) {
  const TCutCase& c = GetParam();
  const TLaidOut laid(page(c.Html), 400);
  EXPECT_EQ(cutPages(*laid.doc, c.PageHeight), c.Pages) << c.Name;
}

std::string caseName(const ::testing::TestParamInfo<TCutCase>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlPages,
    ::testing::Values(
        // 40 pixels hold two whole lines: the third would be cut at 40, so each page ends at 32.
        TCutCase{"PlainText", lines(10), 40, {{0, 32}, {32, 64}, {64, 96}, {96, 128}, {128, 160}}},
        // Exactly two lines a page.
        TCutCase{"PageOfWholeLines", lines(4), 32, {{0, 32}, {32, 64}}},
        // A heading that asks for a new page starts one although the first page has room.
        TCutCase{"BreakBefore",
                 lines(2) + "<h1 style='page-break-before: always'>Title</h1>" + lines(2, "after"),
                 1000,
                 {{0, 32}, {32, 80}}},
        // A break asked for at the very top leaves no blank page; one after the last box no blank page at the end.
        TCutCase{"BreaksAtTheEdgesMakeNoBlankPages",
                 "<div style='page-break-before: always; page-break-after: always'>" + lines(3) + "</div>",
                 1000,
                 {{0, 48}}},
        TCutCase{"BreakAfter",
                 "<div style='page-break-after: always'>" + lines(1) + "</div>" + lines(3),
                 1000,
                 {{0, 16}, {16, 64}}},
        // A box that asks to stay whole moves to the next page when it fits on one...
        TCutCase{"AvoidMovesTheBox",
                 lines(2) + "<div style='page-break-inside: avoid'>" + lines(3, "kept") + "</div>" + lines(2),
                 64,
                 {{0, 32}, {32, 96}, {96, 112}}},
        // ...and breaks between its lines when it is taller than a page.
        TCutCase{"AvoidTallerThanAPageBreaksAnyway",
                 lines(1) + "<div style='page-break-inside: avoid'>" + lines(5, "kept") + "</div>",
                 64,
                 {{0, 64}, {64, 96}}},
        // A picture moves whole to the next page; one taller than a page is cut where the page ends.
        TCutCase{"PictureMovesWhole",
                 lines(1) + "<img src=a.png width=20 height=40><br>" + lines(1),
                 48,
                 {{0, 16}, {16, 60}, {60, 76}}},
        TCutCase{"PictureTallerThanAPage",
                 lines(1) + "<img src=a.png width=20 height=100><br>",
                 48,
                 {{0, 16}, {16, 64}, {64, 112}, {112, 120}}},
        // Table rows: the cut goes between the lines of the cells, and a row that asks stays whole.
        TCutCase{"TableRowsBreakBetweenLines",
                 "<table cellspacing=0 cellpadding=0><tr><td>" + lines(3, "a") + "<td>" + lines(2, "b") +
                     "<tr style='page-break-inside: avoid'><td>" + lines(3, "c") + "</table>",
                 64,
                 {{0, 48}, {48, 96}}},
        TCutCase{"PageElement", lines(1) + "<page>" + lines(1), 1000, {{0, 16}, {16, 32}}}),
    caseName);

// The marks themselves: a forced break at the heading's border box, every line a solid span.
TEST(HtmlPageMarks, LinesAreSolidAndHeadingsThatAskForAPageAreForced) {
  const TLaidOut laid(page(lines(2) + "<h1 style='page-break-before: always'>Title</h1>"), 400);
  const TPageMarks marks = collectPageMarks(*laid.doc);
  EXPECT_EQ(marks.Forced, std::vector<int>{laid.block("h1").BorderBox.Top});
  ASSERT_EQ(marks.Solid.size(), 3u);
  EXPECT_EQ(marks.Solid[2].Top, laid.line("Title").Y);
  EXPECT_EQ(marks.Solid[2].Bottom, laid.line("Title").Y + laid.line("Title").H);
  EXPECT_EQ(marks.DocumentHeight, laid.height);
}

// Links to names of the page itself become boxes on their lines with the named place's row; links to other
// files, to the web and to names the page lacks do not. A link wrapped over two lines has a box on each.
TEST(HtmlPageLinks, LinksIntoThePageHaveTheirBoxesAndTargets) {
  const TLaidOut laid(
      page("<a href='#end'>go</a> <a href='http://example.com/#end'>web</a> "
           "<a href='other.htm#end'>other</a> <a href='#nowhere'>lost</a> "
           "<a href='page.htm#end'>own</a><br>" +
           lines(3) + "<div style='width: 80px'>xxxxxx <a href='#end'>wrapped link</a></div>" + "<h1 id=end>End</h1>"),
      400);
  const int end = laid.block("h1").YPosition;
  const std::vector<TInternalLink> links = collectInternalLinks(*laid.doc);
  ASSERT_EQ(links.size(), 4u);
  // "go" at the start of the first line; "own" after "go web other lost " (18 characters of 8 pixels).
  EXPECT_EQ(links[0].Box, (core::TRect{0, 0, 16, 16}));
  EXPECT_EQ(links[1].Box, (core::TRect{8 * 18, 0, 8 * 21, 16}));
  // In the 80-pixel box: "xxxxxx" and "wrapped" would not fit together; "wrapped " then "link".
  EXPECT_EQ(links[2].Box.Top, laid.line("wrapped").Y);
  EXPECT_EQ(links[3].Box, (core::TRect{0, laid.line("link").Y, 32, laid.line("link").Y + 16}));
  for (const TInternalLink& l : links) EXPECT_EQ(l.TargetY, end);
  // The page that shows a row: the one whose slice holds it, the last for rows below.
  const std::vector<TPageSlice> pages{{0, 32}, {32, 64}, {64, 80}};
  EXPECT_EQ(pageOfRow(pages, 0), 0u);
  EXPECT_EQ(pageOfRow(pages, 32), 1u);
  EXPECT_EQ(pageOfRow(pages, 79), 2u);
  EXPECT_EQ(pageOfRow(pages, 500), 2u);
}

}  // namespace
}  // namespace lumora::html

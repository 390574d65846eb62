// Layout of pages that declare a current standard (or are XHTML), where blocks behave as browsers lay them
// out; the same markup without the declaration keeps the program's own look. Fixed metrics: 16-pixel lines
// of 8-pixel characters, the body 10 pixels in from the left.

#include <gtest/gtest.h>

#include "html/html_layout_support.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html>";

int height(const TBlock& b) { return b.BorderBox.Bottom - b.BorderBox.Top; }

TEST(HtmlLayoutStandards, AnEmptyItemHasNoLineUnlessItsMarkerShows) {
  struct Case {
    const char* label;
    std::string body;
    const char* tag;     // the empty item's
    size_t index;        // among the blocks of that tag
    int todayHeight;     // with the declaration
    int gapToday;        // from the bottom of line "a" to the top of line "b"
    int oldHeight = 16;  // without it
  };
  const Case cases[] = {
      {"an empty DD", "<dl><dt>a</dt><dd></dd><dd>b</dd></dl>", "dd", 0, 0, 0},
      {"a DD of blanks and empty elements", "<dl><dt>a</dt><dd> <span></span> <b> </b></dd><dd>b</dd></dl>", "dd", 0, 0,
       0},
      {"an empty DT", "<dl><dd>a</dd><dt></dt><dd>b</dd></dl>", "dt", 0, 0, 0},
      {"an LI without a marker", "<ul style=\"list-style:none\"><li>a<li> <span></span> <li>b</ul>", "li", 1, 0, 0},
      {"an LI shown as a block has none", "<ul><li>a<li style=\"display:block\"><li>b</ul>", "li", 1, 0, 0},
      {"an LI whose marker shows keeps the marker's line", "<ul><li>a<li> <span></span> <li>b</ul>", "li", 1, 16, 16},
      {"so does a numbered one", "<ol><li>a<li><li>b</ol>", "li", 1, 16, 16},
      {"an empty DD's margins still apply", "<dl><dt>a</dt><dd style=\"margin:10px 0 6px\"></dd><dd>b</dd></dl>", "dd",
       0, 0, 10},
      {"a margin passes through a run of empty blocks to join the next one's",
       "<p>a</p><div></div><dl><dd></dd></dl><p>b</p>", "dd", 0, 0, 16},
  };
  for (const Case& c : cases) {
    const TLaidOut today(kToday + c.body, 400);
    const TLaidOut old(c.body, 400);
    try {
      EXPECT_EQ(height(today.block(c.tag, c.index)), c.todayHeight) << c.label;
      EXPECT_EQ(today.line("b").Y - (today.line("a").Y + 16), c.gapToday) << c.label;
      // Without the declaration every empty item keeps its line.
      EXPECT_EQ(height(old.block(c.tag, c.index)), c.oldHeight) << c.label << " (no declaration)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
  // The marker of the empty item is drawn on the line it keeps, one line below the first item's.
  const TLaidOut marked(kToday + "<ul><li>a<li><li>b</ul>", 400);
  const auto* item = static_cast<const TBlockLI*>(marked.blocks("li")[1]);
  EXPECT_EQ(item->Marker, TBlockLI::TMarker::Disc);
  EXPECT_EQ(item->FirstLineHt - marked.line("a").Baseline, 16);
}

}  // namespace
}  // namespace lumora::html

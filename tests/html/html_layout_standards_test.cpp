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

TEST(HtmlLayoutStandards, APreInAnItemKeepsItsIndent) {
  // The DD's indent is 40 pixels (the program's own is 35, and there the PRE ends the item).
  struct Case {
    const char* label;
    std::string body;
    const char* line;
    int today, old;
  };
  const std::string dd = "<dl><dt>t</dt><dd>before<pre>in pre</pre>after<p>para</p></dd><dd>next</dd></dl>";
  const Case cases[] = {
      {"the text before the PRE", dd, "before", 10 + 40, 10 + 35},
      {"the PRE's own lines", dd, "in pre", 10 + 40, 10},
      {"the text after it in the same DD", dd, "after", 10 + 40, 10},
      {"a paragraph after it", dd, "para", 10 + 40, 10},
      {"the next DD", dd, "next", 10 + 40, 10 + 35},
      {"a PRE after a paragraph in a DD", "<dl><dd><p>a</p><pre>pre</pre>b</dd></dl>", "b", 10 + 40, 10},
      {"text after a rule in a DD", "<dl><dd>a<hr>b</dd></dl>", "b", 10 + 40, 10},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(TLaidOut(kToday + c.body, 400).line(c.line).X, c.today) << c.label;
      EXPECT_EQ(TLaidOut(c.body, 400).line(c.line).X, c.old) << c.label << " (no declaration)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
  // The PRE is a block of the DD, as wide as the DD's content.
  const TLaidOut laid(kToday + dd, 400);
  const TBlock& pre = laid.block("pre");
  EXPECT_EQ(pre.OwnerCell, laid.block("dd").MyCell.get());
  EXPECT_EQ(pre.BorderBox.Right - pre.BorderBox.Left, 380 - 40);
}

}  // namespace
}  // namespace lumora::html

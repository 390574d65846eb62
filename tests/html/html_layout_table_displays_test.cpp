// The table displays on pages that declare a current standard: elements other than TABLE's shown as tables,
// rows and cells with the anonymous boxes they need, table elements shown as blocks, two spacings. Fixed
// metrics: 16-pixel lines of 8-pixel characters, the body 10 pixels in from the left.

#include <gtest/gtest.h>

#include <string>

#include "html/html_layout_support.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html><style>p{margin:0}</style>";

struct TCase {
  const char* label;
  std::string body;
  const char* line;  // the line whose place is checked
  int x;
  int dy;  // below the line "top", which every case starts with
};

void expectPlaces(const TCase* begin, const TCase* end) {
  for (const TCase* c = begin; c != end; ++c) {
    try {
      const TLaidOut page(kToday + "<p>top</p>" + c->body, 400);
      const auto top = page.line("top");
      const auto line = page.line(c->line);
      EXPECT_EQ(line.X, c->x) << c->label;
      EXPECT_EQ(line.Y - top.Y, c->dy) << c->label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c->label << ": " << e.what();
    }
  }
}

std::string cell(const std::string& text, const std::string& tag = "div", const std::string& style = "") {
  return "<" + tag + " style=\"display:table-cell;" + style + "\">" + text + "</" + tag + ">";
}
std::string row(const std::string& cells, const std::string& tag = "div") {
  return "<" + tag + " style=\"display:table-row\">" + cells + "</" + tag + ">";
}
std::string table(const std::string& parts, const std::string& style = "") {
  return "<div style=\"display:table;" + style + "\">" + parts + "</div>";
}

TEST(HtmlLayoutTableDisplays, ElementsShownAsTablePartsGetTheAnonymousBoxesTheyNeed) {
  const TCase cases[] = {
      // A table of DIVs: the first column is as wide as "cccccc" (48), no spacing nor padding by default.
      {"rows and cells of DIVs", table(row(cell("aa") + cell("bbbb")) + "\n  " + row(cell("cccccc") + cell("d"))), "d",
       58, 32},
      // Cells side by side in a block get one row in one anonymous table; the blanks between them drop.
      {"lone cells share one row",
       "<div>" + cell("aa", "span", "padding:0 5px") + " \n " + cell("bb", "span") + "</div>", "bb", 36, 16},
      // Text directly in a row is a cell of its own after the row's cells.
      {"text in a row is a cell", row(cell("aa") + "text"), "text", 26, 16},
      // Text between cells ends their table: the cell after it is in a table of its own, below.
      {"text between cells", "<div>" + cell("aa", "span") + " mid " + cell("bb", "span") + "</div>", "bb", 10, 48},
      {"the text between them on its own line", "<div>" + cell("aa", "span") + " mid " + cell("bb", "span") + "</div>",
       "mid", 10, 32},
      // Cells inside a cell's block are a table in that cell, not cells of the outer row: "dd" stands in the
      // outer second column, after the inner table's 32 pixels.
      {"cells inside a cell", table(cell("aa<div>" + cell("bb", "span") + cell("cc", "span") + "</div>") + cell("dd")),
       "dd", 42, 16},
      {"the inner table's second cell", table(cell("aa<div>" + cell("bb", "span") + cell("cc", "span") + "</div>")),
       "cc", 26, 32},
      // Lists shown as tables: the DT's column is as wide as "aa".
      {"a definition list as a table",
       "<dl style=\"display:table;margin:0\">" + cell("aa", "dt") + cell("bbb", "dd", "margin:0") + "</dl>", "bbb", 26,
       16},
      {"a list as a row of cells",
       "<ul style=\"display:table;margin:0;padding:0\">" + cell("aa", "li") + cell("bb", "li") + "</ul>", "bb", 26, 16},
      // border-spacing on an element shown as a table, one value for both ways.
      {"spacing of a DIV table", table(row(cell("aa") + cell("bb")), "border-spacing:3px"), "bb", 10 + 3 + 16 + 3,
       16 + 3},
      // A row group's set reaches its rows and cells: "aa" in 32-pixel letters is 32 pixels wide.
      {"a row group's font",
       table("<div style=\"display:table-row-group;font-size:32px\">" + row(cell("aa") + cell("bb")) + "</div>"), "bb",
       10 + 32, 16},
      // A column shows none of its content.
      {"a column's content is not shown",
       table("<div style=\"display:table-column\">x</div>" + row(cell("aa") + cell("bb"))), "bb", 26, 16},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTableDisplays, AnInlineTableStandsInItsLine) {
  // "ab " is 24 pixels; the table's one cell "cd" 16; then " ef".
  const TLaidOut page(kToday + "<p>ab <span style=\"display:inline-table\">" + cell("cd", "span") + "</span> ef</p>",
                      400);
  // One line: the table stands in it.
  const auto ab = page.line("ab  ef");
  EXPECT_EQ(ab.X, 10);
  EXPECT_EQ(ab.W, 24 + 16 + 24);
  // The table's first row sits on the line's baseline: the line is no taller than its text.
  EXPECT_EQ(ab.H, 16);
  EXPECT_EQ(page.line("cd").X, 34);
  EXPECT_EQ(page.line("cd").Y, ab.Y);
}

TEST(HtmlLayoutTableDisplays, TableElementsShownAsBlocksAreLaidOutAsBlocks) {
  const std::string open = "<table cellspacing=0 cellpadding=0>";
  const TCase cases[] = {
      // The two cells shown as blocks share one anonymous cell after "aa", one below the other.
      {"cells shown as blocks",
       open + "<tr><td>aa</td><td style=\"display:block\">bb</td>" + "<td style=\"display:block\">cc</td></tr></table>",
       "cc", 26, 32},
      // A row shown as a block: its first cell is a table of its own in that block, the next block below.
      {"a row shown as a block",
       open + "<tr style=\"display:block\"><td>aa</td><td style=\"display:block\">bb</td></tr></table>", "bb", 10, 32},
      {"a row hidden", open + "<tr style=\"display:none\"><td>aa</td></tr><tr><td>bb</td></tr></table>", "bb", 10, 16},
      {"a cell hidden", open + "<tr><td style=\"display:none\">aa</td><td>bb</td></tr></table>", "bb", 10, 16},
      // A table shown as a block: its rows are still rows of a table, one no element stands for, without the
      // TABLE's spacing; the cells keep a TD's one-pixel padding.
      {"a table shown as a block", "<table style=\"display:block\"><tr><td>aa</td><td>bb</td></tr></table>", "bb",
       10 + 18 + 1, 17},
      // A cell shown inline runs in the line of the row's anonymous cell.
      {"cells shown inline",
       open + "<tr><td style=\"display:inline\">aa</td><td style=\"display:inline\">bb</td>" + "</tr></table>", "aabb",
       10, 16},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTableDisplays, TwoSpacingsSeparateColumnsAndRows) {
  // 4 pixels between columns, 10 between rows; "below" starts after 10 + 16 + 10 + 16 + 10.
  const std::string cells = "<tr><td>aa</td><td>bb</td></tr><tr><td>cc</td><td>dd</td></tr></table><p>below</p>";
  const TCase cases[] = {
      {"the second column", "<table cellpadding=0 style=\"border-spacing:4px 10px\">" + cells, "bb", 10 + 4 + 16 + 4,
       16 + 10},
      {"the second row", "<table cellpadding=0 style=\"border-spacing:4px 10px\">" + cells, "cc", 14, 16 + 36},
      {"what follows the table", "<table cellpadding=0 style=\"border-spacing:4px 10px\">" + cells, "below", 10,
       16 + 62},
      // CELLSPACING's bound of 40 pixels is no bound of border-spacing.
      {"more than 40 pixels", "<table cellpadding=0 style=\"border-spacing:50px 0\">" + cells, "bb", 10 + 50 + 16 + 50,
       16},
      {"a DIV table",
       table(row(cell("aa") + cell("bb")) + row(cell("cc") + cell("dd")), "border-spacing:0 5px") + "<p>below</p>",
       "below", 10, 16 + 5 + 16 + 5 + 16 + 5},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace lumora::html

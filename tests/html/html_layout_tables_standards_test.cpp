// Tables on pages that declare a current standard, laid out as browsers lay them out. Fixed metrics:
// 16-pixel lines of 8-pixel characters, the body 10 pixels in from the left.

#include <gtest/gtest.h>

#include <string>

#include "html/html_layout_support.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html>";

struct TPlaceCase {
  const char* label;
  std::string body;
  const char* line;  // the text of the line whose left edge is checked
  int x;             // with the declaration
};

void expectPlaces(const TPlaceCase* begin, const TPlaceCase* end, int width = 420) {
  for (const TPlaceCase* c = begin; c != end; ++c) {
    try {
      const TLaidOut today(kToday + c->body, width);
      EXPECT_EQ(today.line(c->line).X, c->x) << c->label;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c->label << ": " << e.what();
    }
  }
}

TEST(HtmlLayoutTablesStandards, AWideTableSharesItsSpareWidthAsBrowsersDo) {
  // The room is 400 pixels. "aa" wants 16 pixels and "bbbbbb" 48.
  const std::string cells = "<tr><td>aa</td><td>bbbbbb</td></tr></table>";
  const std::string plain = "<table style=\"width:100%\" cellspacing=0 cellpadding=0>";
  const TPlaceCase cases[] = {
      // 336 pixels beyond the maximums, shared 1 : 3 as the maximums are: columns of 100 and 300.
      {"auto columns in proportion to their maximums", plain + cells, "bbbbbb", 110},
      {"a fixed width", "<table style=\"width:300px\" cellspacing=0 cellpadding=0>" + cells, "bbbbbb", 10 + 75},
      // The percentage column takes its share first; the auto column the rest.
      {"a percentage column first", plain + "<tr><td style=\"width:50%\">aa</td><td>bbbbbb</td></tr></table>", "bbbbbb",
       210},
      // A fixed column keeps its width; the spare width goes to the auto column alone.
      {"a fixed column keeps its width", plain + "<tr><td style=\"width:40px\">aa</td><td>bbbbbb</td></tr></table>",
       "bbbbbb", 50},
      // Without auto columns the fixed ones grow in proportion to their widths: 40 : 120 of 400.
      {"fixed columns only",
       plain + "<tr><td style=\"width:40px\">aa</td><td style=\"width:120px\">bbbbbb</td></tr></table>", "bbbbbb", 110},
      // Spacing of 10 pixels: 370 pixels for the columns, 306 beyond the maximums: 77 + 229.
      {"spacing is not shared", "<table style=\"width:100%;border-spacing:10px\" cellpadding=0>" + cells, "bbbbbb",
       10 + 10 + 93 + 10},
      // The COL's width makes its column a fixed one.
      {"a COL's width",
       "<table style=\"width:100%\" cellspacing=0 cellpadding=0><col style=\"width:40px\"><col>" + cells, "bbbbbb", 50},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTablesStandards, ANarrowTableMovesEachColumnFromMinimumTowardsMaximum) {
  // "aa bb": minimum 16, maximum 40; "cccc dddd": 32 and 72. In 100 pixels 52 are shared over the columns'
  // ranges (24 : 40), so the first column is 16 + 20 wide.
  const std::string table =
      "<table style=\"width:100px\" cellspacing=0 cellpadding=0><tr><td>aa bb</td>"
      "<td>cccc dddd</td></tr></table>";
  const TPlaceCase cases[] = {
      {"the first column's lines", table, "aa", 10},
      {"the second column starts after 36 pixels", table, "cccc", 46},
      // A percentage column reaches its share before the auto columns grow: 50 % of 100 is 50 for "aa bb",
      // and the auto column is left the rest, 50.
      {"a percentage column first",
       "<table style=\"width:100px\" cellspacing=0 cellpadding=0><tr><td style=\"width:50%\">aa bb</td>"
       "<td>cccc dddd</td></tr></table>",
       "cccc", 60},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTablesStandards, AnAutoTableIsAsWideAsItsPercentagesAsk) {
  // A column of 25 % whose content wants 48 pixels makes the table 192 wide; the other column, 144. A column
  // of 75 % with a 16-pixel content leaves 96 pixels for the other one in a table of 384.
  const TPlaceCase cases[] = {
      {"a percentage column sets the table's width",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"width:25%\">bbbbbb</td><td>aa</td></tr></table>", "aa",
       10 + 48},
      {"the other columns fit in the rest",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"width:75%\">aa</td><td>bbbbbbbbbbbb</td></tr></table>",
       "bbbbbbbbbbbb", 10 + 288},
      // Percentages of 100 in all do not stretch the table over the room: 2 x 48 pixels.
      {"percentages of 100 in all",
       "<table cellspacing=0 cellpadding=0><tr><td style=\"width:50%\">bbbbbb</td><td style=\"width:50%\">aa</td>"
       "</tr></table>",
       "aa", 10 + 48},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTablesStandards, FixedLayoutTakesItsWidthsFromTheFirstRow) {
  const auto table = [](const std::string& width, const std::string& rows) {
    return "<table style=\"table-layout:fixed;width:" + width + "\" cellspacing=0 cellpadding=0>" + rows + "</table>";
  };
  const TPlaceCase cases[] = {
      // The columns without a width share the rest equally, whatever their content.
      {"the others share the rest equally",
       table("300px", "<tr><td style=\"width:100px\">aa</td><td>bbbbbbbbbb</td><td>cc</td></tr>"), "cc", 210},
      // The content does not widen its column.
      {"content does not widen a column", table("200px", "<tr><td style=\"width:40px\">aaaaaaaaaa</td><td>b</td></tr>"),
       "b", 50},
      {"a COL's width", table("200px", "<col style=\"width:60px\"><tr><td>a</td><td>b</td></tr>"), "b", 70},
      {"a percentage of the table", table("200px", "<tr><td style=\"width:25%\">a</td><td>b</td></tr>"), "b", 60},
      {"a spanning cell's width is divided over its columns",
       table("300px", "<tr><td colspan=2 style=\"width:100px\">a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"),
       "d", 60},
      // Later rows do not count.
      {"only the first row counts",
       table("200px",
             "<tr><td>a</td><td>b</td></tr><tr><td style=\"width:150px\">c</td>"
             "<td>d</td></tr>"),
       "d", 110},
      // With every column's width given, the spare width goes to them in proportion: 50 : 150 of 400.
      {"spare width in proportion",
       table("400px", "<tr><td style=\"width:50px\">a</td><td style=\"width:150px\">b</td></tr>"), "b", 110},
      // Padding counts in the column's width.
      {"padding is inside the width",
       "<table style=\"table-layout:fixed;width:200px\" cellspacing=0><tr><td style=\"width:40px;padding:0 5px\">a"
       "</td><td style=\"padding:0 5px\">b</td></tr></table>",
       "b", 10 + 50 + 5},
  };
  expectPlaces(std::begin(cases), std::end(cases));
}

TEST(HtmlLayoutTablesStandards, CaptionSideBottomPutsTheCaptionBelowTheTable) {
  for (const std::string body : {"<table><caption style=\"caption-side:bottom\">cap</caption><tr><td>x</td></tr>"
                                 "</table>",
                                 "<table style=\"caption-side:bottom\"><caption>cap</caption><tr><td>x</td></tr>"
                                 "</table>"}) {
    const TLaidOut today(kToday + body, 400);
    EXPECT_GT(today.line("cap").Y, today.line("x").Y) << body;
    // Pages without the declaration keep the caption above.
    const TLaidOut old(body, 400);
    EXPECT_LT(old.line("cap").Y, old.line("x").Y) << body;
  }
  const TLaidOut top(kToday +
                         "<table style=\"caption-side:bottom\"><caption style=\"caption-side:top\">cap"
                         "</caption><tr><td>x</td></tr></table>",
                     400);
  EXPECT_LT(top.line("cap").Y, top.line("x").Y);
}

const ThtmlTable* firstTable(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    if (const auto* t = dynamic_cast<const ThtmlTable*>(item.get())) return t;
    if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell)
      if (const ThtmlTable* t = firstTable(*b->MyCell)) return t;
  }
  return nullptr;
}

TEST(HtmlLayoutTablesStandards, CollapsedBordersResolveTheirConflicts) {
  constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000;
  struct Case {
    const char* label;
    std::string table;  // style of the table
    std::string a, b;   // styles of the two cells "a" and "b"
    int bX;             // where b's text starts
    int shared;         // the width of the border between them, as a's and b's halves add up
    int sharedStyle;    // its style (1 solid, 6 dashed, 7 dotted, 8 double)
    TColor sharedColor;
    int aLeft;  // a's left border: the table's edge
    TColor aLeftColor;
  };
  const Case cases[] = {
      // a's box: 4 + 16 + 5 (half of b's 10): b's text after its own half, 5.
      {"the wider wins", "", "border:4px solid red", "border:10px solid blue", 10 + 25 + 5, 10, 1, kBlue, 4, kRed},
      {"then double over solid", "", "border:6px double red", "border:6px solid blue", 10 + 25 + 3, 6, 8, kRed, 6,
       kRed},
      {"then solid over dashed", "", "border:6px dashed red", "border:6px solid blue", 10 + 25 + 3, 6, 1, kBlue, 6,
       kRed},
      {"then dashed over dotted", "", "border:6px dotted red", "border:6px dashed blue", 10 + 25 + 3, 6, 6, kBlue, 6,
       kRed},
      {"then the cell further left", "", "border:6px solid red", "border:6px solid blue", 10 + 25 + 3, 6, 1, kRed, 6,
       kRed},
      // An odd width: the cell on the right takes the larger half.
      {"an odd width", "", "border:5px solid red", "border:5px solid red", 10 + 5 + 16 + 2 + 3, 5, 1, kRed, 5, kRed},
      {"a cell over the table", "border:6px solid green", "border:6px solid red", "", 10 + 6 + 16 + 3 + 3, 6, 1, kRed,
       6, kRed},
      {"a wider table border", "border:8px solid green", "border:2px solid red", "", 10 + 8 + 16 + 1 + 1, 2, 1, kRed, 8,
       kGreen},
      {"no borders: no spacing either", "", "", "", 10 + 16, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string html = kToday + "<table style=\"border-collapse:collapse;" + c.table +
                             "\" cellpadding=0><tr><td style=\"" + c.a + "\">aa</td><td style=\"" + c.b +
                             "\">b</td></tr></table>";
    try {
      const TLaidOut today(html, 400);
      EXPECT_EQ(today.line("b").X, c.bX) << c.label;
      const ThtmlTable* t = firstTable(*today.doc);
      ASSERT_NE(t, nullptr);
      const TCellObj& a = *t->Rows[0]->Cells[0];
      const TCellObj& b = *t->Rows[0]->Cells[1];
      EXPECT_EQ(a.BorderWidths[1] + b.BorderWidths[3], c.shared) << c.label;
      EXPECT_EQ(a.BorderWidths[3], c.aLeft) << c.label;
      if (!a.collapsedSides() || !b.collapsedSides()) {
        ADD_FAILURE() << c.label << ": borders not collapsed";
        continue;
      }
      if (c.shared > 0) {
        // Both halves are drawn alike (sides in the order left, top, right, bottom).
        EXPECT_EQ(a.collapsedSides()->Styles[2], c.sharedStyle) << c.label;
        EXPECT_EQ(b.collapsedSides()->Styles[0], c.sharedStyle) << c.label;
        EXPECT_EQ(a.collapsedSides()->Colors[2], c.sharedColor) << c.label;
        EXPECT_EQ(b.collapsedSides()->Colors[0], c.sharedColor) << c.label;
      }
      if (c.aLeft > 0) {
        EXPECT_EQ(a.collapsedSides()->Colors[0], c.aLeftColor) << c.label;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
}

TEST(HtmlLayoutTablesStandards, ATableWhoseBordersCollapseDrawsNoBoxOfItsOwn) {
  // The table's border is drawn by its cells, and it has no padding: the first cell starts at its edge.
  const TLaidOut today(kToday +
                           "<table style=\"border-collapse:collapse;border:8px solid;padding:20px\" "
                           "cellpadding=0><tr><td>a</td></tr></table><p>after</p>",
                       400);
  EXPECT_EQ(today.line("a").X, 10 + 8);
  EXPECT_EQ(today.line("a").Y + 16 + 8, today.block("table").BorderBox.Bottom);
}

TEST(HtmlLayoutTablesStandards, VerticalAlignPlacesTheContentInItsCell) {
  // A row 100 pixels high; lines 16 high.
  const TLaidOut today(kToday +
                           "<table cellspacing=0 cellpadding=0><tr><td style=\"height:100px;vertical-align:top\">"
                           "t</td><td style=\"vertical-align:middle\">m</td><td style=\"vertical-align:bottom\">"
                           "b</td><td style=\"vertical-align:baseline;padding-top:30px\">p</td>"
                           "<td style=\"vertical-align:baseline\">q</td><td style=\"vertical-align:baseline;"
                           "font-size:32px\">BIG</td><td style=\"vertical-align:baseline\"><div>in a block</div>"
                           "</td></tr></table>",
                       800);
  const int top = today.line("t").Y;
  EXPECT_EQ(today.line("m").Y, top + 42);
  EXPECT_EQ(today.line("b").Y, top + 84);
  // The cells aligned on the baseline share the lowest first line's: the padded one's.
  const int baseline = today.line("p").Baseline;
  EXPECT_EQ(baseline, top + 30 + 12);
  EXPECT_EQ(today.line("q").Baseline, baseline);
  EXPECT_EQ(today.line("BIG").Baseline, baseline);
  EXPECT_EQ(today.line("in a block").Baseline, baseline);
}

TEST(HtmlLayoutTablesStandards, EmptyCellsHideLeavesAnEmptyCellUnpainted) {
  const auto fills = [](const std::string& html) {
    TLaidOut laid(html, 400);
    testing::TRecordingCanvas canvas(laid.host.Metrics);
    laid.doc->Paint(canvas, laid.host.Metrics, {0, 0, 400, 400}, 0, 0);
    int green = 0, red = 0;
    for (const std::string& l : canvas.Lines) {
      if (l.rfind("fillRect", 0) == 0 && l.find("#00ff00") != std::string::npos) ++green;
      if (l.find("#ff0000") != std::string::npos) ++red;
    }
    return std::pair{green, red};
  };
  const std::string cells =
      "<tr><td style=\"background:#00ff00;border:2px solid #ff0000;padding:4px\"> </td>"
      "<td style=\"background:#00ff00\">x</td></tr></table>";
  const auto shown = fills(kToday + "<table style=\"empty-cells:show\">" + cells);
  const auto hidden = fills(kToday + "<table style=\"empty-cells:hide\">" + cells);
  EXPECT_EQ(hidden.first, 1);  // the cell with text alone
  EXPECT_EQ(hidden.second, 0);
  EXPECT_EQ(shown.first, 2);
  EXPECT_GT(shown.second, 0);
  // Without the declaration the property is not read.
  EXPECT_EQ(fills("<table style=\"empty-cells:hide\">" + cells).first, 2);
}

}  // namespace
}  // namespace lumora::html

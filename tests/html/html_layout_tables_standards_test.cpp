// Tables on pages that declare a current standard, laid out as browsers lay them out. Fixed metrics:
// 16-pixel lines of 8-pixel characters, the body 10 pixels in from the left.

#include <gtest/gtest.h>

#include <string>

#include "html/html_layout_support.h"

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

}  // namespace
}  // namespace lumora::html

// Grid layout on pages of today: the style values of grids (track lists, areas, lines, shorthands), and
// where items land in exact pixels with the fixed metrics (16-pixel lines of 8-pixel characters). Every page
// here has a body without margins and a 400-pixel room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_layout_support.h"
#include "html/style/css_grid.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;
using TKind = TGridBreadth::TKind;

struct TBox {
  int X, Y, W, H;
  bool operator==(const TBox&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TBox& b) {
  return os << "{" << b.X << ", " << b.Y << ", " << b.W << ", " << b.H << "}";
}

// The border box of the block with class Name.
TBox boxOf(const TLaidOut& laid, const std::string& name) {
  for (const std::string tag : {"div", "span", "a", "p"})
    for (const TBlock* b : laid.blocks(tag))
      if (b->TagClass == tag + "." + name)
        return {b->BorderBox.Left, b->BorderBox.Top, b->BorderBox.Right - b->BorderBox.Left,
                b->BorderBox.Bottom - b->BorderBox.Top};
  throw std::runtime_error("no block of class " + name);
}

std::string page(const std::string& gridStyle, const std::string& items, const std::string& sheet = "") {
  return "<!DOCTYPE html><style>body{margin:0} .g{display:grid;" + gridStyle + "} " + sheet + "</style><div class=g>" +
         items + "</div>";
}

// --- Style values ---

TEST(CssGrid, TrackListsAreReadWithTheirNamesAndRepetitions) {
  TGridTrackList list;
  ASSERT_TRUE(parseGridTrackList("[a] 100px [b c] repeat(2, 1fr [d]) minmax(2em, max-content)", 16, 8, 96, list));
  ASSERT_EQ(list.Tracks.size(), 4u);
  EXPECT_EQ(list.Tracks[0], (TGridTrackSize{{TKind::Length, 100}, {TKind::Length, 100}}));
  EXPECT_EQ(list.Tracks[1], (TGridTrackSize{{TKind::Auto, 0}, {TKind::Flex, 1}}));
  EXPECT_EQ(list.Tracks[3], (TGridTrackSize{{TKind::Length, 32}, {TKind::MaxContent, 0}}));
  const std::vector<std::vector<std::string>> names{{"a"}, {"b", "c"}, {"d"}, {"d"}, {}};
  EXPECT_EQ(list.Names, names);

  // An auto repetition stays apart until layout knows the room; written out it keeps every line's names.
  ASSERT_TRUE(parseGridTrackList("[x] 10px repeat(auto-fill, [r] 20px) [y] 30px", 16, 8, 96, list));
  EXPECT_EQ(list.AutoAt, 1);
  EXPECT_FALSE(list.AutoFit);
  const TGridTrackList twice = list.repeated(2);
  ASSERT_EQ(twice.Tracks.size(), 4u);
  const std::vector<std::vector<std::string>> written{{"x"}, {"r"}, {"r"}, {"y"}, {}};
  EXPECT_EQ(twice.Names, written);

  for (const char* bad : {"", "10px -5px", "repeat(0, 10px)", "repeat(auto-fill, 1fr)", "minmax(1fr, 10px)", "12",
                          "[a 10px", "foo", "fit-content(auto)"}) {
    TGridTrackList kept;
    kept.Tracks.push_back({});
    EXPECT_FALSE(parseGridTrackList(bad, 16, 8, 96, kept)) << bad;
    EXPECT_EQ(kept.Tracks.size(), 1u) << bad;
  }
}

TEST(CssGrid, AreasAreRectanglesOfNames) {
  TGridAreas areas;
  ASSERT_TRUE(parseGridTemplateAreas("\"head head\" \"nav main\" \". main\"", areas));
  EXPECT_EQ(areas.Rows, 3);
  EXPECT_EQ(areas.Columns, 2);
  const TGridNamedArea* main = areas.find("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(std::vector<int>({main->RowStart, main->RowEnd, main->ColumnStart, main->ColumnEnd}),
            std::vector<int>({1, 3, 1, 2}));
  EXPECT_EQ(areas.find("head")->ColumnEnd, 2);
  // Rows of unequal length, and a name in two places, are no template.
  for (const char* bad : {"\"a b\" \"c\"", "\"a b a\"", "\"a b\" \"b a\"", "a b"})
    EXPECT_FALSE(parseGridTemplateAreas(bad, areas)) << bad;
}

TEST(CssGrid, LinesAndShorthands) {
  EXPECT_EQ(parseGridLine("-2"), (TGridLine{TGridLine::TKind::Line, -2, ""}));
  EXPECT_EQ(parseGridLine("span 3"), (TGridLine{TGridLine::TKind::Span, 3, ""}));
  EXPECT_EQ(parseGridLine("side 2"), (TGridLine{TGridLine::TKind::Line, 2, "side"}));
  EXPECT_EQ(parseGridLine("0").Kind, TGridLine::TKind::Auto);
  EXPECT_EQ(parseGridLine("span -1").Kind, TGridLine::TKind::Auto);

  using TPairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(*expandGridShorthand("grid-column", "2 / span 3"),
            (TPairs{{"grid-column-start", "2"}, {"grid-column-end", "span 3"}}));
  // A name alone stands for both ends, a number leaves the end auto.
  EXPECT_EQ(*expandGridShorthand("grid-row", "main"), (TPairs{{"grid-row-start", "main"}, {"grid-row-end", "main"}}));
  EXPECT_EQ(*expandGridShorthand("grid-row", "3"), (TPairs{{"grid-row-start", "3"}, {"grid-row-end", "auto"}}));
  EXPECT_EQ(
      *expandGridShorthand("grid-area", "1 / 2"),
      (TPairs{
          {"grid-row-start", "1"}, {"grid-column-start", "2"}, {"grid-row-end", "auto"}, {"grid-column-end", "auto"}}));
  EXPECT_EQ(*expandGridShorthand("gap", "4px 8px"), (TPairs{{"row-gap", "4px"}, {"column-gap", "8px"}}));
  EXPECT_EQ(*expandGridShorthand("grid-template", "\"a a\" 40px \"b c\" / 1fr 2fr"),
            (TPairs{{"grid-template-rows", "40px auto"},
                    {"grid-template-columns", "1fr 2fr"},
                    {"grid-template-areas", "\"a a\" \"b c\""}}));
  const auto flow = *expandGridShorthand("grid", "auto-flow dense 30px / 1fr 1fr");
  EXPECT_EQ(flow[3], (std::pair<std::string, std::string>{"grid-auto-flow", "row dense"}));
  EXPECT_EQ(flow[4], (std::pair<std::string, std::string>{"grid-auto-rows", "30px"}));
  EXPECT_FALSE(expandGridShorthand("margin", "1px"));
  EXPECT_TRUE(expandGridShorthand("grid-row", "1 / 2 / 3")->empty());
}

// --- Layout ---

TEST(GridLayout, ColumnsAreSizedByTheirFunctionsAndTheRoom) {
  struct Case {
    const char* style;
    std::string items;  // classes a and b
    TBox a, b;
  };
  const std::string two = "<div class=a>aaaa</div><div class=b>aa</div>";
  const Case cases[] = {
      {"grid-template-columns:100px 1fr", two, {0, 0, 100, 16}, {100, 0, 300, 16}},
      {"grid-template-columns:1fr 3fr", two, {0, 0, 100, 16}, {100, 0, 300, 16}},
      {"grid-template-columns:25% 1fr", two, {0, 0, 100, 16}, {100, 0, 300, 16}},
      {"grid-template-columns:repeat(2, 50px) 1fr", two, {0, 0, 50, 16}, {50, 0, 50, 16}},
      // The room left goes to a track up to its maximum before fr tracks share the rest.
      {"grid-template-columns:minmax(50px, 120px) 1fr", two, {0, 0, 120, 16}, {120, 0, 280, 16}},
      // Auto tracks take their content, then share the room left.
      {"grid-template-columns:auto auto", two, {0, 0, 32 + 176, 16}, {208, 0, 16 + 176, 16}},
      {"grid-template-columns:auto auto;justify-content:start", two, {0, 0, 32, 16}, {32, 0, 16, 16}},
      // Content keywords: the narrowest and the widest the content can be.
      {"grid-template-columns:min-content max-content;justify-content:start",
       "<div class=a>aa bbb</div><div class=b>aa bbb</div>",
       {0, 0, 24, 32},
       {24, 0, 48, 32}},
      {"grid-template-columns:fit-content(40px) 1fr",
       "<div class=a>aa aa aa aa</div><div class=b>b</div>",
       {0, 0, 40, 32},
       {40, 0, 360, 32}},
      {"grid-template-columns:fit-content(10%) auto",
       "<div class=a>aa aa aa aa</div><div class=b>b</div>",
       {0, 0, 40, 32},
       {40, 0, 360, 32}},
      {"grid-template-columns:fit-content(50%) auto",
       "<div class=a>aa aa aa aa</div><div class=b>b</div>",
       {0, 0, 88, 16},
       {88, 0, 312, 16}},
      // An fr track never goes below its content's narrowest.
      {"grid-template-columns:1fr 1fr;width:100px",
       "<div class=a>aaaaaaaaaa</div><div class=b>b</div>",
       {0, 0, 80, 16},
       {80, 0, 20, 16}},
      {"grid-template-columns:100px 100px;column-gap:10px", two, {0, 0, 100, 16}, {110, 0, 100, 16}},
      {"grid-template-columns:100px 100px;gap:0 5%", two, {0, 0, 100, 16}, {120, 0, 100, 16}},
      {"grid-template-columns:100px 100px;justify-content:center", two, {100, 0, 100, 16}, {200, 0, 100, 16}},
      {"grid-template-columns:100px 100px;justify-content:end", two, {200, 0, 100, 16}, {300, 0, 100, 16}},
      {"grid-template-columns:100px 100px;justify-content:space-between", two, {0, 0, 100, 16}, {300, 0, 100, 16}},
      {"grid-template-columns:100px 100px;justify-content:space-evenly", two, {67, 0, 100, 16}, {233, 0, 100, 16}},
      // auto-fill keeps its empty tracks, auto-fit lets them collapse.
      {"grid-template-columns:repeat(auto-fill, 100px);justify-content:center",
       two,
       {0, 0, 100, 16},
       {100, 0, 100, 16}},
      {"grid-template-columns:repeat(auto-fit, 100px);justify-content:center",
       two,
       {100, 0, 100, 16},
       {200, 0, 100, 16}},
      {"grid-template-columns:repeat(auto-fill, 90px);column-gap:10px", two, {0, 0, 90, 16}, {100, 0, 90, 16}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(page(c.style, c.items), 400);
    EXPECT_EQ(boxOf(laid, "a"), c.a) << c.style;
    EXPECT_EQ(boxOf(laid, "b"), c.b) << c.style;
  }
}

TEST(GridLayout, ItemsGoWhereTheirLinesAndAreasSay) {
  // Three 100-pixel columns, rows of 20 pixels; item x is placed, the others flow around it.
  const std::string grid =
      "grid-template-columns:[left] repeat(3, 100px [mid]) [right];grid-auto-rows:20px;"
      "grid-template-areas:'. top top' 'side . .';justify-content:start";
  struct Case {
    const char* place;
    TBox x;
  };
  const Case cases[] = {
      {"grid-column:2 / 4; grid-row:2", {100, 20, 200, 20}},
      {"grid-column:-2", {200, 0, 100, 20}},
      {"grid-column:1 / -1", {0, 0, 300, 20}},
      {"grid-column:span 2 / -1; grid-row:3", {100, 40, 200, 20}},
      {"grid-row:3 / span 2; grid-column:1", {0, 40, 100, 40}},
      {"grid-area:top", {100, 0, 200, 20}},
      {"grid-area:side", {0, 20, 100, 20}},
      {"grid-column:mid 2 / right; grid-row:1", {200, 0, 100, 20}},
      {"grid-column:left / mid; grid-row:2", {0, 20, 100, 20}},
      {"grid-column-start:top; grid-row:4", {100, 60, 100, 20}},
      {"grid-column-end:top; grid-row:4", {200, 60, 100, 20}},
      // Lines beyond the grid make implicit columns (auto: as wide as their content, here none).
      {"grid-column:5; grid-row:1", {300, 0, 8, 20}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(page(grid, "<div class=x style='" + std::string(c.place) + "'>x</div>"), 400);
    EXPECT_EQ(boxOf(laid, "x"), c.x) << c.place;
  }
  // A line before the explicit grid's first adds a column in front of it: the explicit ones move right.
  const TLaidOut before(page("grid-template-columns:100px 100px;grid-auto-columns:50px",
                             "<div class=x style='grid-column:-4'>x</div><div class=y style='grid-column:1'>y</div>"),
                        400);
  EXPECT_EQ(boxOf(before, "x").X, 0);
  EXPECT_EQ(boxOf(before, "x").W, 50);
  EXPECT_EQ(boxOf(before, "y").X, 50);
}

TEST(GridLayout, AutoPlacementFillsRowsColumnsAndHoles) {
  const auto items = [](std::vector<std::string> styles) {
    std::string out;
    for (size_t i = 0; i < styles.size(); ++i)
      out += "<div class=i" + std::to_string(i) + " style='" + styles[i] + "'>x</div>";
    return out;
  };
  struct Case {
    const char* flow;
    std::vector<std::string> styles;
    std::vector<std::pair<int, int>> at;  // column, row of each item (from 0)
  };
  const Case cases[] = {
      {"row", {"", "", "", "", ""}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      // A wide item that does not fit leaves a hole, which "dense" fills later.
      {"row", {"", "", "grid-column:span 2", ""}, {{0, 0}, {1, 0}, {0, 1}, {2, 1}}},
      {"row", {"", "grid-column:span 3", "", ""}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
      {"row dense", {"", "grid-column:span 3", "", ""}, {{0, 0}, {0, 1}, {1, 0}, {2, 0}}},
      // Items fixed to a row go first; the rest flow around them.
      {"row", {"", "grid-row:1;grid-column:1", ""}, {{1, 0}, {0, 0}, {2, 0}}},
      {"row", {"", "grid-row:1", "grid-row:1"}, {{2, 0}, {0, 0}, {1, 0}}},
      // A column given: the next row when the cursor has passed it.
      {"row", {"", "", "grid-column:1", ""}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"column", {"", "", "", ""}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      // The order property comes before the source.
      {"row", {"order:2", "", "order:-1"}, {{2, 0}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(page(std::string("grid-template-columns:repeat(3, 100px);grid-template-rows:repeat(2, 20px);"
                                         "grid-auto-columns:100px;grid-auto-rows:20px;grid-auto-flow:") +
                                 c.flow,
                             items(c.styles)),
                        400);
    for (size_t i = 0; i < c.at.size(); ++i) {
      const TBox b = boxOf(laid, "i" + std::to_string(i));
      EXPECT_EQ(std::make_pair(b.X / 100, b.Y / 20), c.at[i]) << c.flow << ", item " << i;
    }
  }
}

TEST(GridLayout, ItemsAlignInTheirAreas) {
  // A 100 x 40 area, an item two characters wide and one line high.
  struct Case {
    const char* style;
    TBox a;
  };
  const Case cases[] = {
      {"", {0, 0, 100, 40}},
      {"justify-self:start", {0, 0, 16, 40}},
      {"justify-self:end", {84, 0, 16, 40}},
      {"justify-self:center", {42, 0, 16, 40}},
      {"align-self:start", {0, 0, 100, 16}},
      {"align-self:end", {0, 24, 100, 16}},
      {"align-self:center", {0, 12, 100, 16}},
      {"align-self:center;justify-self:center", {42, 12, 16, 16}},
      {"width:50px;height:30px", {0, 0, 50, 30}},
      {"width:50px;justify-self:end", {50, 0, 50, 40}},
      {"width:50%;height:50%", {0, 0, 50, 20}},
      {"margin:5px", {5, 5, 90, 30}},
      {"width:50px;margin:0 auto", {25, 0, 50, 40}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(page("grid-template-columns:100px;grid-template-rows:40px",
                             "<div class=a style='" + std::string(c.style) + "'>aa</div>"),
                        400);
    EXPECT_EQ(boxOf(laid, "a"), c.a) << c.style;
  }
  // The container's defaults, and an item's own value over them.
  const TLaidOut laid(page("grid-template-columns:100px 100px;grid-template-rows:40px;justify-items:end;"
                           "align-items:center",
                           "<div class=a>aa</div><div class=b style='justify-self:stretch'>aa</div>"),
                      400);
  EXPECT_EQ(boxOf(laid, "a"), (TBox{84, 12, 16, 16}));
  EXPECT_EQ(boxOf(laid, "b"), (TBox{100, 12, 100, 16}));
}

TEST(GridLayout, RowsTakeTheirItemsHeights) {
  // Two 80-pixel columns: ten characters a line. The taller item makes the row; the other stretches to it.
  const TLaidOut laid(page("grid-template-columns:80px 80px;row-gap:4px",
                           "<div class=a>aaaa aaaa aaaa</div><div class=b>b</div><div class=c "
                           "style='grid-column:span 2'>c</div><div class=d style='padding:3px'>d</div>"),
                      400);
  EXPECT_EQ(boxOf(laid, "a"), (TBox{0, 0, 80, 32}));
  EXPECT_EQ(boxOf(laid, "b"), (TBox{80, 0, 80, 32}));
  EXPECT_EQ(boxOf(laid, "c"), (TBox{0, 36, 160, 16}));
  EXPECT_EQ(boxOf(laid, "d"), (TBox{0, 56, 80, 22}));
  EXPECT_EQ(laid.line("b").Y, 0);
  // The grid is as tall as its rows and gaps; what follows goes below it.
  EXPECT_EQ(laid.block("div", 0).BorderBox.Bottom, 78);

  // Rows of fr share the height the grid is given; percentages of an item's height are of its area.
  const TLaidOut given(page("height:100px;grid-template-rows:30px 1fr;grid-template-columns:100px",
                            "<div class=a>a</div><div class=b style='height:50%'>b</div>"),
                       400);
  EXPECT_EQ(boxOf(given, "b"), (TBox{0, 30, 100, 35}));
}

TEST(GridLayout, AGridIsAsWideAsItsTracksWhereItShrinks) {
  // Floated and inline grids take the widths of their tracks: auto columns of 32 and 16 pixels, a gap of 8.
  const std::string tracks = "grid-template-columns:auto auto;column-gap:8px";
  const TLaidOut floated(page(tracks, "<div class=a>aaaa</div><div class=b>aa</div>", ".g{float:left}"), 400);
  EXPECT_EQ(floated.block("div", 0).BorderBox.Right, 56);
  EXPECT_EQ(boxOf(floated, "b"), (TBox{40, 0, 16, 16}));
  const TLaidOut inlined("<!DOCTYPE html><style>body{margin:0} .g{display:inline-grid;" + tracks +
                             "}</style>x<div class=g><div class=a>aaaa</div><div class=b>aa</div></div>y",
                         400);
  EXPECT_EQ(boxOf(inlined, "g"), (TBox{8, 0, 56, 16}));
  EXPECT_EQ(boxOf(inlined, "a"), (TBox{8, 0, 32, 16}));
  // A grid given a width keeps it even when its tracks are wider.
  const TLaidOut narrow(page("width:100px;grid-template-columns:150px", "<div class=a>a</div>"), 400);
  EXPECT_EQ(narrow.block("div", 0).BorderBox.Right, 100);
  EXPECT_EQ(boxOf(narrow, "a").W, 150);
}

TEST(GridLayout, EveryChildIsAnItemAndTheOldPagesStayAsTheyWere) {
  // Runs of text and inline elements become items of their own.
  const std::string body = "<div class=g>one <span class=s>two</span> three<img src=x.png width=10 height=10></div>";
  const TLaidOut laid(
      "<!DOCTYPE html><style>body{margin:0} .g{display:grid;grid-template-columns:100px 100px}"
      "</style>" +
          body,
      400);
  EXPECT_EQ(laid.line("one").X, 0);
  EXPECT_EQ(boxOf(laid, "s"), (TBox{100, 0, 100, 16}));
  EXPECT_EQ(laid.line("three").X, 0);
  EXPECT_EQ(laid.line("three").Y, 16);
  ASSERT_EQ(laid.images().size(), 1u);
  EXPECT_EQ(laid.images()[0]->DrawX, 100);
  // Without the declaration the grid is a block as before: its text one line.
  const TLaidOut old("<style>.g{display:grid;grid-template-columns:100px 100px}</style>" + body, 400);
  EXPECT_NO_THROW(old.line("one two three"));
  EXPECT_THROW(boxOf(old, "s"), std::runtime_error);
}

TEST(GridLayout, AGridIsABoxOfItsOwnForMarginsAndFirstLetters) {
  // The body as a grid: its item's margin stays inside it instead of joining the body's.
  const std::string sheet = "<!DOCTYPE html><style>body{margin:8px} p{margin:16px 0}";
  EXPECT_EQ(TLaidOut(sheet + "</style><p>a</p>", 400).line("a").Y, 16);
  EXPECT_EQ(TLaidOut(sheet + "body{display:grid}</style><p>a</p>", 400).line("a").Y, 24);
  // The first letter of a block around a grid is not one of the grid's items.
  const auto letterRuns = [](const std::string& display) {
    const TLaidOut laid("<!DOCTYPE html><style>body::first-letter{color:red} .g{display:" + display +
                            "}</style><div class=g><div class=i>abc</div></div>",
                        400);
    for (const TBlock* b : laid.blocks("div"))
      if (b->TagClass == "div.i") return b->MyCell->Items.front()->asSection()->Fonts.size();
    return size_t{0};
  };
  EXPECT_EQ(letterRuns("block"), 2u);
  EXPECT_EQ(letterRuns("grid"), 1u);
}

}  // namespace
}  // namespace lumora::html

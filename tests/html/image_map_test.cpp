// Client-side image maps: area shapes, coordinates and the order in which areas answer a point.

#include <gtest/gtest.h>

#include "html/model/image_map.h"

namespace lumora::html {
namespace {

// Keeps the attributes in the order given, since HREF and NOHREF depend on their order. The tests
// pass names in upper and lower case alike.
std::vector<TAreaAttribute> area(std::initializer_list<std::pair<const char*, const char16_t*>> attributes) {
  std::vector<TAreaAttribute> out;
  for (const auto& [name, value] : attributes) out.push_back({name, value});
  return out;
}

// The pixels of the map's first area inside a 30 x 30 image, row by row.
std::vector<std::pair<int, int>> covered(const TMapItem& map) {
  std::vector<std::pair<int, int>> pixels;
  std::u16string title;
  TMapLink link;
  // Starting at -2 checks that no area answers at negative coordinates. title and link are scratch
  // outputs, overwritten on each hit and never read.
  for (int y = -2; y < 30; ++y)
    for (int x = -2; x < 30; ++x)
      if (map.AreaAtPoint(x, y, title, link)) pixels.push_back({x, y});
  return pixels;
}

TEST(ImageMap, ShapesCoverTheirPixels) {
  TMapItem rect(u"r");
  rect.AddArea(area({{"HREF", u"a.htm"}, {"SHAPE", u"rect"}, {"COORDS", u"0, 0, 9, 9"}}));
  auto pixels = covered(rect);
  // Both corners count, so 0 to 9 on each axis gives 10 by 10 = 100 pixels.
  EXPECT_EQ(pixels.size(), 100u);
  EXPECT_EQ(pixels.front(), std::make_pair(0, 0));
  EXPECT_EQ(pixels.back(), std::make_pair(9, 9));

  TMapItem circle(u"c");
  circle.AddArea(area({{"href", u"a.htm"}, {"shape", u"circle"}, {"coords", u"10,10,5"}}));
  pixels = covered(circle);
  auto inside = [&pixels](int x, int y) {
    return std::find(pixels.begin(), pixels.end(), std::make_pair(x, y)) != pixels.end();
  };
  // The ellipse inscribed in the box (5, 5) to (15, 15), both corners inclusive.
  for (auto [x, y] : {std::pair{5, 10}, {15, 10}, {10, 5}, {10, 15}, {10, 10}})
    EXPECT_TRUE(inside(x, y)) << x << "," << y;
  // (4,10) and (16,10) lie one pixel beyond the box, and its corners (5,5) and (15,15) lie outside
  // the ellipse.
  for (auto [x, y] : {std::pair{4, 10}, {16, 10}, {10, 16}, {5, 5}, {15, 15}})
    EXPECT_FALSE(inside(x, y)) << x << "," << y;
  // No pixel outside the bounding box is ever hit.
  for (const auto& [x, y] : pixels) EXPECT_TRUE(x >= 5 && x <= 15 && y >= 5 && y <= 15);

  TMapItem triangle(u"t");
  // Points may be separated by spaces as well as commas, and "polygon" is accepted as the shape
  // name.
  triangle.AddArea(area({{"HREF", u"a.htm"}, {"SHAPE", u"polygon"}, {"COORDS", u"0,0 20,0 0,20"}}));
  pixels = covered(triangle);
  EXPECT_EQ(pixels.size(), 190u);  // 19 + 18 + ... + 1 pixel centres strictly below the diagonal
  TMapItem bowtie(u"w");
  // Overlapping loops: the winding rule fills the doubly wound part too.
  bowtie.AddArea(
      area({{"HREF", u"a.htm"}, {"SHAPE", u"poly"}, {"COORDS", u"0,0,10,0,10,10,0,10,0,0,10,0,10,10,0,10"}}));
  // Tracing the same square twice gives every inside pixel a winding number of 2, so the count
  // matches the single rectangle's 100.
  EXPECT_EQ(covered(bowtie).size(), 100u);
}

TEST(ImageMap, ShapeNamesAndCoordinateCounts) {
  // Each case records whether AddArea kept the area. Too few numbers for the shape drop it: two
  // for a circle, five for a polygon, three for a rectangle. An empty or unknown shape name with
  // four numbers is still kept.
  struct Case {
    const char16_t* shape;
    const char16_t* coords;
    bool added;
  } cases[] = {
      {u"circ", u"10,10,5", true},          {u"CIRCLE", u"1,2", false},      {u"poly", u"1,2,3,4,5", false},
      {u"polygon", u"0,0,9,0,9,9,1", true}, {u"rectangle", u"1,2,3", false}, {u"", u"1,2,3,4", true},
      {u"star", u"1, 2, 3, 4", true},
  };
  for (const Case& c : cases) {
    TMapItem map(u"m");
    map.AddArea(area({{"HREF", u"x"}, {"SHAPE", c.shape}, {"COORDS", c.coords}}));
    // The failure message narrows each char16_t to a char, which is enough for these ASCII
    // coordinates.
    EXPECT_EQ(map.areaCount(), c.added ? 1u : 0u)
        << std::string(c.coords, c.coords + std::char_traits<char16_t>::length(c.coords));
  }
  // Seven numbers: the first three points.
  TMapItem seven(u"m");
  seven.AddArea(area({{"HREF", u"x"}, {"SHAPE", u"poly"}, {"COORDS", u"0,0,20,0,0,20,99"}}));
  // The trailing 99 is ignored, leaving the same triangle and the same 190 pixels as above.
  EXPECT_EQ(covered(seven).size(), 190u);
}

TEST(ImageMap, CoordinateParsing) {
  // Spaces and commas both separate numbers, and empty fields are skipped. A token that is not a
  // plain integer, such as "1.5" or "x", yields 0, and so does a number too long to fit.
  struct Case {
    const char16_t* text;
    std::vector<int> numbers;
  } cases[] = {
      {u"1,2,3", {1, 2, 3}},
      {u"  4 5  6 ", {4, 5, 6}},
      {u"7, ,8,,9", {7, 8, 9}},
      {u"1.5,x,-3", {0, 0, -3}},
      {u"", {}},
      {u"123456789012345678901234", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(TMapItem::parseCoords(c.text), c.numbers);
  std::u16string many;
  for (int i = 0; i < 400; ++i) many += u"1,";
  // Four hundred numbers come back as 301, so parseCoords keeps at most 301 values.
  EXPECT_EQ(TMapItem::parseCoords(many).size(), 301u);
}

TEST(ImageMap, FirstAreaDecidesAndNohrefHides) {
  TMapItem map(u"Nav");
  // The map name is stored upper-cased.
  EXPECT_EQ(map.MapName(), u"NAV");
  // This area covers 0 to 9 by 0 to 9 and comes first, so where it overlaps the second area (x 5
  // to 9) its NOHREF wins.
  map.AddArea(area({{"HREF", u"dead.htm"}, {"NOHREF", u""}, {"COORDS", u"0,0,9,9"}}));
  map.AddArea(area({{"HREF", u"b.htm"}, {"TARGET", u"main"}, {"TITLE", u"Bee"}, {"COORDS", u"5,0,19,9"}}));
  map.AddArea(area({{"NOHREF", u""}, {"HREF", u"c.htm"}, {"COORDS", u"0,10,9,19"}}));
  std::u16string title;
  TMapLink link;
  EXPECT_FALSE(map.AreaAtPoint(7, 5, title, link));  // the NOHREF area hides b.htm here
  ASSERT_TRUE(map.AreaAtPoint(12, 5, title, link));
  EXPECT_EQ(link.Url, u"b.htm");
  EXPECT_EQ(link.Target, u"main");
  EXPECT_EQ(title, u"Bee");
  ASSERT_TRUE(map.AreaAtPoint(0, 19, title, link));  // HREF after NOHREF sets the link again
  EXPECT_EQ(link.Url, u"c.htm");
  // A point outside every area returns false.
  EXPECT_FALSE(map.AreaAtPoint(25, 25, title, link));
}

TEST(ImageMap, AtMostAThousandAreas) {
  TMapItem map(u"m");
  // Of 1005 identical areas only the first 1000 are kept.
  for (int i = 0; i < 1005; ++i) map.AddArea(area({{"HREF", u"x"}, {"COORDS", u"0,0,1,1"}}));
  EXPECT_EQ(map.areaCount(), 1000u);
}

}  // namespace
}  // namespace lumora::html

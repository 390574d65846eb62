// Length, font-size, colour and keyword conversions of the style code.
#include <gtest/gtest.h>

#include <cmath>

#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

// Red in the low byte, green in the next, blue in the third.
constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(HtmlStyleConvert, ToPixelsUnits) {
  struct Case {
    const char* text;
    bool relative;
    double base;
    int expected;
  };
  // The trailing arguments make -7 the fallback, 10 pixels an em, 5 an ex and 96 pixels an inch,
  // so 72pt, 2.54cm and 25.4mm all give 96. A relative plain number multiplies base: 1.5 × 10 =
  // 15. Otherwise halves go to the even neighbour, so 1.5 and 2.5 both give 2.
  const Case cases[] = {
      {"12px", false, 0, 12},    {"2em", false, 0, 20},    {"3ex", false, 0, 15},    {"50%", false, 200, 100},
      {"1in", false, 0, 96},     {"2.54cm", false, 0, 96}, {"25.4mm", false, 0, 96}, {"72pt", false, 0, 96},
      {"1pc", false, 0, 16},     {"1.5", true, 10, 15},    {"1.5", false, 10, 2},    {"2.5", false, 0, 2},
      {" -4 px ", false, 0, -4}, {"auto", false, 0, -7},   {"12foo", false, 0, -7},  {"", false, 0, 0},
      {".5em", false, 0, 5},     {"7", false, 0, 7},       {"1e3", false, 0, -7},    {"33.3%", false, 300, 100},
      {"1.5rem", false, 0, 24},
  };
  // An empty string gives 0 rather than the fallback, and exponent notation is rejected. 33.3% of
  // 300 = 99.9 rounds to 100, and 1.5rem comes to 24.
  for (const Case& c : cases) EXPECT_EQ(ToPixels(c.text, c.relative, c.base, -7, 10, 5, 96), c.expected) << c.text;
}

TEST(HtmlStyleConvert, ToPixelsFollowsTheDisplayResolution) {
  // The last argument is the resolution: 1in is 120 pixels, and 6pt is 6 × 120 / 72 = 10.
  EXPECT_EQ(ToPixels("1in", false, 0, 0, 0, 0, 120), 120);
  EXPECT_EQ(ToPixels("6pt", false, 0, 0, 0, 0, 120), 10);
}

TEST(HtmlStyleConvert, ToPointsUnitsAndKeywords) {
  struct Case {
    const char* text;
    double expected;
  };
  // Parent size 10 points, default size 12 points.
  const Case cases[] = {
      {"small", 12},    {"medium", 14.4}, {"xx-small", 8},    {"x-small", 10}, {"large", 18}, {"x-large", 24},
      {"xx-large", 36}, {"smaller", 7.5}, {"larger", 12.5},   {"16", 12},      {"16px", 12},  {"10pt", 10},
      {"1in", 72},      {"2.54cm", 72},   {"1pc", 12},        {"2em", 20},     {"1ex", 5},    {"50%", 5},
      {"bogus", 12},    {"12 PT", 12},    {"0.875rem", 10.5},
  };
  // Keywords scale the default of 12 (medium 1.2 × 12 = 14.4, xx-large 3 × 12 = 36), while smaller
  // and larger scale the parent's 10 by 0.75 and 1.25. em, ex and % use the parent, with 1ex half
  // of it. rem uses the default: 0.875 × 12 = 10.5. Bare numbers are pixels, and unreadable text
  // falls back to the default.
  for (const Case& c : cases) EXPECT_NEAR(ToPoints(c.text, 10, 12, 96), c.expected, 1e-9) << c.text;
}

TEST(HtmlStyleConvert, ParseColorForms) {
  struct Case {
    const char* text;
    bool needPound;
    bool ok;
    TColor expected;
  };
  // Colours read from "#" or rgb() carry kPaletteRelative. Named colours do not, and system colour
  // names become kSystemColorFlag plus an index.
  const TColor P = kPaletteRelative;
  // Text before the '#' that starts the digits is skipped. rgb() percentages scale 255 and round,
  // so 50% gives 128. Components clamp to 0..255, and a missing or unreadable component reads 0.
  const Case cases[] = {
      {"#abc", true, true, rgb(0xaa, 0xbb, 0xcc) | P},
      {"abc", false, true, rgb(0xaa, 0xbb, 0xcc) | P},
      {"abc", true, false, 0},  // the same text again, now "#" is required: no answer from the cache
      {"#FF8000", true, true, rgb(255, 128, 0) | P},
      {"##fff", true, true, rgb(255, 255, 255) | P},
      {"foo#123456", true, true, rgb(0x12, 0x34, 0x56) | P},
      {"#", true, false, 0},
      {"#xyz", true, false, 0},
      {"#123456789", true, false, 0},
      {"", false, false, 0},
      {"   ", false, false, 0},
      {"rgb(100%, 0, 50%)", true, true, rgb(255, 0, 128) | P},
      {"RGB( 1 , 2 , 3 )", true, true, rgb(1, 2, 3) | P},
      {"rgb(300,-5, x)", true, true, rgb(255, 0, 0) | P},
      {"rgb(10, 20)", true, true, rgb(10, 20, 0) | P},
      {"rgb 1,2,3", false, false, 0},
      {"rgb(1,2,3", false, false, 0},
      {"  Red ", true, true, rgb(255, 0, 0)},
      {"grey", true, true, rgb(128, 128, 128)},
      {"DarkSlateGrey", true, true, rgb(47, 79, 79)},
      {"crimson", true, true, rgb(220, 20, 60)},
      {"transparent", true, true, kColorNone},
      {"yellowgreen", true, true, rgb(154, 205, 50)},
      {"aliceblue", true, true, rgb(240, 248, 255)},
      {"Window", true, true, kSystemColorFlag | 5},
      {"AppWorkSpace", true, true, kSystemColorFlag | 12},
      {"threedface", true, true, kSystemColorFlag | 15},
      {"infobackground", true, true, kSystemColorFlag | 24},
      {"notacolour", true, false, 0},
  };
  for (const Case& c : cases) {
    // The output starts at a marker so the check can see that a failed parse leaves it untouched.
    TColor got = 0x1234;
    EXPECT_EQ(ParseColor(c.text, c.needPound, got), c.ok) << c.text;
    EXPECT_EQ(got, c.ok ? c.expected : 0x1234) << c.text;
  }
}

TEST(HtmlStyleConvert, ColoursWithAlphaAndHsl) {
  struct Case {
    const char* text;
    TColor rgb;
    int alpha;  // 255 opaque (read with the palette mark, as "#" and "rgb(" colours are), 0 no colour at all
  };
  // Alpha 0.1 × 255 = 25.5 rounds to 26, and 50% gives 128. An alpha of 1 or more is opaque, while
  // 0 or below gives kColorNone. In short hex the alpha digit is doubled like the others: #0f08
  // gives 0x88.
  const Case cases[] = {
      {"rgba(114,159,207,0.1)", rgb(114, 159, 207), 26},  // not rgb(114, 159, 0)
      {"rgba( 100% , 0% , 50% , 50% )", rgb(255, 0, 128), 128},
      {"rgb(114 159 207 / 0.1)", rgb(114, 159, 207), 26},
      {"rgb(1 2 3)", rgb(1, 2, 3), 255},
      {"rgba(1, 2, 3, 1)", rgb(1, 2, 3), 255},
      {"rgba(1, 2, 3, 7)", rgb(1, 2, 3), 255},
      {"rgba(1, 2, 3, 0)", 0, 0},
      {"rgba(1, 2, 3, -1)", 0, 0},
      {"rgb(127.5, 0, 300)", rgb(128, 0, 255), 255},
      {"hsl(0, 100%, 50%)", rgb(255, 0, 0), 255},
      {"hsl(120, 100%, 25%)", rgb(0, 128, 0), 255},
      {"hsl(240deg 100% 50%)", rgb(0, 0, 255), 255},
      {"hsl(-120, 100%, 50%)", rgb(0, 0, 255), 255},
      {"hsl(0.5turn, 100%, 50%)", rgb(0, 255, 255), 255},
      {"hsl(0, 0%, 100%)", rgb(255, 255, 255), 255},
      {"hsla(60, 100%, 50%, 0.5)", rgb(255, 255, 0), 128},
      {"#0f08", rgb(0, 255, 0), 0x88},
      {"#11223380", rgb(0x11, 0x22, 0x33), 0x80},
      {"#112233ff", rgb(0x11, 0x22, 0x33), 255},
      {"#0000", 0, 0},
      {"transparent", 0, 0},
  };
  for (const Case& c : cases) {
    TColor got = 0x1234;
    ASSERT_TRUE(ParseColor(c.text, true, got)) << c.text;
    EXPECT_EQ(colorAlpha(got), c.alpha) << c.text;
    // A translucent colour is compared on its low 24 bits only, as the bits above them carry the
    // alpha.
    if (c.alpha == 0) EXPECT_EQ(got, kColorNone) << c.text;
    else if (c.alpha == 255) EXPECT_EQ(got, c.rgb | kPaletteRelative) << c.text;
    else EXPECT_EQ(got & 0xFFFFFF, c.rgb) << c.text;
  }
  // Two alphas would read as a flag: they move one step, and the colour stays a colour.
  EXPECT_EQ(colorAlpha(colorWithAlpha(rgb(1, 2, 3), 2)), 3);
  EXPECT_EQ(colorAlpha(colorWithAlpha(rgb(255, 255, 255), 31)), 32);
  EXPECT_NE(colorWithAlpha(rgb(255, 255, 255), 31), kColorNone);
  // gtk-doc's listing background over white.
  TColor listing = 0;
  ASSERT_TRUE(ParseColor("rgba(114,159,207,0.1)", true, listing));
  // Each channel moves alpha/255 of the way from white: red is 255 − 141 × 26 / 255 ≈ 240.6,
  // rounded to 241.
  EXPECT_EQ(blendColors(listing, rgb(255, 255, 255)), rgb(241, 245, 250));
  // An opaque colour comes back unchanged, palette mark included.
  EXPECT_EQ(blendColors(rgb(9, 9, 9) | kPaletteRelative, rgb(255, 255, 255)), rgb(9, 9, 9) | kPaletteRelative);
}

TEST(HtmlStyleConvert, BasicColourNames) {
  const std::pair<const char*, TColor> basics[] = {
      {"black", rgb(0, 0, 0)},       {"maroon", rgb(128, 0, 0)},    {"green", rgb(0, 128, 0)},
      {"olive", rgb(128, 128, 0)},   {"navy", rgb(0, 0, 128)},      {"purple", rgb(128, 0, 128)},
      {"teal", rgb(0, 128, 128)},    {"gray", rgb(128, 128, 128)},  {"silver", rgb(192, 192, 192)},
      {"red", rgb(255, 0, 0)},       {"lime", rgb(0, 255, 0)},      {"yellow", rgb(255, 255, 0)},
      {"blue", rgb(0, 0, 255)},      {"fuchsia", rgb(255, 0, 255)}, {"aqua", rgb(0, 255, 255)},
      {"white", rgb(255, 255, 255)},
  };
  // The sixteen basic names map to plain values without the palette mark.
  for (const auto& [name, value] : basics) {
    TColor c = -1;
    ASSERT_TRUE(ParseColor(name, true, c)) << name;
    EXPECT_EQ(c, value) << name;
  }
}

TEST(HtmlStyleConvert, KeywordTables) {
  const std::pair<const char*, int> align[] = {{"TOP", 1},      {"middle", 2},  {"absmiddle", 2}, {"center", 2},
                                               {"baseline", 3}, {"bottom", 4},  {"Left", 5},      {"right", 6},
                                               {"justify", 7},  {"texttop", 0}, {"", 0}};
  // Unknown or empty text gives 0, the same code as "texttop".
  for (const auto& [t, code] : align) EXPECT_EQ(AlignmentCode(t), code) << t;

  const std::pair<const char*, int> borders[] = {{"none", 0}, {"solid", 1}, {"ridge", 5}, {"double", 8}, {"wavy", 0}};
  // An unknown border style also gives 0, the code of "none".
  for (const auto& [t, code] : borders) EXPECT_EQ(borderStyleCodeOf(t), code) << t;

  EXPECT_EQ(listStyleCodeOf("upper-roman"), lsUpperRoman);
  EXPECT_EQ(listStyleCodeOf("disc"), lsDisc);
  EXPECT_EQ(listStyleCodeOf("armenian"), lsBlank);

  // Generic names match without regard to case; any other name passes through unchanged.
  EXPECT_EQ(mapGenericFamily("Sans-Serif"), "Arial");
  EXPECT_EQ(mapGenericFamily("monospace"), "Courier New");
  EXPECT_EQ(mapGenericFamily("serif"), "Times New Roman");
  EXPECT_EQ(mapGenericFamily("cursive"), "Lucida Handwriting");
  EXPECT_EQ(mapGenericFamily("Verdana"), "Verdana");

  EXPECT_EQ(verticalAlignOf("text-top"), TVerticalAlign::Top);
  EXPECT_EQ(verticalAlignOf("super"), TVerticalAlign::Superscript);
  EXPECT_EQ(verticalAlignOf("text-bottom"), std::nullopt);
  EXPECT_EQ(clearSideOf("both"), TSide::Both);
  // "both" is a clear side but not a float side; fixed positioning is reported as Absolute, and
  // sticky as Static.
  EXPECT_EQ(floatSideOf("both"), TSide::None);
  EXPECT_EQ(positionKindOf("fixed"), TPositionKind::Absolute);
  EXPECT_EQ(positionKindOf("sticky"), TPositionKind::Static);
  EXPECT_EQ(positionKindOf("Relative"), TPositionKind::Relative);
}

TEST(HtmlStyleConvert, HtmlFontSizesScaleWithTheDefault) {
  // Size 3 is the default itself and size 7 three times it. With the flag set, the top size is 30
  // and the bottom 7. With a 16-point default, size 5 is 1.5 × 16 = 24. Sizes outside 1..7 clamp
  // to the ends.
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(3, false, 12), 12);
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(7, false, 12), 36);
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(7, true, 12), 30);
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(1, true, 12), 7);
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(5, false, 16), 24);
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(0, false, 12), 8);  // out of range clamps
  EXPECT_DOUBLE_EQ(htmlFontSizePoints(9, false, 12), 36);
}

}  // namespace
}  // namespace lumora::html

/*
 * Checks hint layout and balloon geometry against fixed metrics, so every expected pixel can be
 * worked out by hand. Markup text becomes runs, each with its own font and position, line by line.
 * The extent of those runs sizes a comic-style balloon with a pointer. That balloon is then placed
 * beside an anchor point, turning away from the desktop edges, and given a shadow and a fade-in.
 */
#include "skin/hint_markup.h"

#include <gtest/gtest.h>

#include <string>

#include "skin/hint_geometry.h"

namespace lumora::skin {
namespace {

// Every character 6 pixels wide (7 bold), one more per point above 8; lines 13 pixels high at 8 points.
class FixedMetrics : public HintMetrics {
 public:
  // Width is character count times the per-character width: bold "Play" at 8 points is 4 × 7 = 28
  // pixels, while plain text at size 10 takes 8 pixels per character.
  int textWidth(const HintFont& font, std::string_view text) const override {
    return static_cast<int>(text.size()) * (6 + (font.Bold ? 1 : 0) + (font.Size - 8));
  }
  // A size of 8 gives the 13-pixel lines the expectations use.
  int lineHeight(const HintFont& font) const override { return font.Size + 5; }
};

HintLayout layout(const std::string& text) {
  HintFont font;
  font.Face = "MS Sans Serif";
  // Apart from the face, every run starts from the default HintFont; the expected 13-pixel lines
  // show its size is 8.
  return layoutHintMarkup(text, font, FixedMetrics());
}

// Joins the run texts so a case can compare everything drawn, however it was split into runs.
std::string shown(const HintLayout& l) {
  std::string s;
  for (const HintRun& r : l.Runs) s += r.Text;
  return s;
}

TEST(HintMarkup, TwoLinesTheFirstBoldTwoPixelsApart) {
  const HintLayout l = layout("<b>Play</b><br>Open the file and start to play it.");
  ASSERT_EQ(l.Runs.size(), 2u);
  EXPECT_EQ(l.Runs[0].Text, "Play");
  EXPECT_TRUE(l.Runs[0].Font.Bold);
  EXPECT_EQ(l.Runs[0].Y, 0);
  EXPECT_EQ(l.Runs[1].Text, "Open the file and start to play it.");
  EXPECT_FALSE(l.Runs[1].Font.Bold);
  EXPECT_EQ(l.Runs[1].X, 0);
  // The second line's top is the first line's 13-pixel height plus the 2 pixels a break adds.
  EXPECT_EQ(l.Runs[1].Y, 13 + 2);
  // The widest line sets the width: 35 plain characters × 6 = 210 pixels, which beats the 28 of
  // bold "Play".
  EXPECT_EQ(l.Width, 35 * 6);
  EXPECT_EQ(l.Height, 15 + 13);
}

TEST(HintMarkup, LineBreaksAndAngleBrackets) {
  struct Case {
    const char* text;
    const char* shown;
    int height;
  } cases[] = {
      // An empty line has no height: the second break adds only its 2 pixels.
      {"a<br><br>b", "ab", 13 + 2 + 2 + 13},
      {"a<p align=center>b", "ab", 13 + 2 + 13},
      {"a\r\nb", "ab", 13},
      {"1 <<<< 2", "1 << 2", 13},
      {"1 <<< 2", "1 <", 13},  // the third "<" opens a tag that never ends
      {"a<<b>c", "a<b>c", 13},
      {"shown <not shown at all", "shown ", 13},
      {"<br>", "", 2},
      {"&lt;i&gt; &amp; &quot;x&quot; &nbsp;", "<i> & \"x\" &nbsp;", 13},
  };
  // Per the cases, "<<" shows one "<", a leftover "<" opens a tag, an unclosed tag hides the rest,
  // "<p" breaks like "<br>", "\r\n" adds no line, and only &lt; &gt; &amp; &quot; are decoded.
  for (const Case& c : cases) {
    const HintLayout l = layout(c.text);
    EXPECT_EQ(shown(l), c.shown) << c.text;
    EXPECT_EQ(l.Height, c.height) << c.text;
  }
  // "a<<b" draws "a" and then "<b" right after it.
  const HintLayout l = layout("a<<b");
  ASSERT_EQ(l.Runs.size(), 2u);
  EXPECT_EQ(l.Runs[1].Text, "<b");
  // "a" is one 6-pixel character, so the next run starts at x 6.
  EXPECT_EQ(l.Runs[1].X, 6);
}

TEST(HintMarkup, OneLongLineIsNeverWrapped) {
  const std::string text(60, 'w');
  // Sixty characters at 6 pixels stay in one run on one 13-pixel line.
  const HintLayout l = layout(text);
  ASSERT_EQ(l.Runs.size(), 1u);
  EXPECT_EQ(l.Width, 360);  // past the 180 pixels of plain hints
  EXPECT_EQ(l.Height, 13);
}

TEST(HintMarkup, FontColorAndSizeUntilTheEndTag) {
  const HintLayout l =
      layout("a<font color=#FF0000>red<font size=+2 color=navy>big</font>red</FONT>b<FONT SIZE=\"-3\">s</font>");
  ASSERT_EQ(l.Runs.size(), 6u);
  EXPECT_EQ(l.Runs[0].Font.Color, 0u);
  EXPECT_EQ(l.Runs[1].Font.Color, 0x0000FFu);  // red as 0x00BBGGRR
  EXPECT_EQ(l.Runs[2].Font.Size, 10);
  EXPECT_EQ(l.Runs[2].Font.Color, 0x800000u);
  // "a" then "red" at 6 pixels each put the big run at 24; size +2 gives 10 points, which is 8
  // pixels per character.
  EXPECT_EQ(l.Runs[2].X, 6 + 3 * 6);
  EXPECT_EQ(l.Runs[2].Width, 3 * 8);
  // After the inner end tag, the outer font's size 8 and red come back, so font tags nest like a
  // stack.
  EXPECT_EQ(l.Runs[3].Font.Size, 8);
  EXPECT_EQ(l.Runs[3].Font.Color, 0x0000FFu);
  EXPECT_EQ(l.Runs[4].Font.Color, 0u);
  // Size -3 counts from 8, giving 5.
  EXPECT_EQ(l.Runs[5].Font.Size, 5);
  EXPECT_EQ(l.Height, 15);  // the tallest run of the line
  // A colour that cannot be read keeps the colour; sizes stay in range; a face is taken between quotes.
  const HintLayout odd = layout("<font color=#F0><font color=zz size=99999999999999 face=\"Arial Black\">x");
  ASSERT_EQ(odd.Runs.size(), 1u);
  // The unreadable "zz" leaves the colour set by the first tag in place.
  EXPECT_EQ(odd.Runs[0].Font.Color, 0x0000F0u);
  // The oversized number is clamped to kMaxHintFontSize.
  EXPECT_EQ(odd.Runs[0].Font.Size, kMaxHintFontSize);
  // The face loses its quotes and is upper-cased.
  EXPECT_EQ(odd.Runs[0].Font.Face, "ARIAL BLACK");
}

TEST(HintMarkup, TagsAreKnownByTheirFirstLetters) {
  struct Case {
    const char* text;
    bool bold, italic;
  } cases[] = {
      {"<a href=song.mp3>song.mp3</a>", false, false},  // a link is plain text
      {"<u>x</u>", false, false},
      {"<big>x", true, false},
      {"<img src=a.gif>x", false, true},
      {"<b><i>x", true, true},
      {"<b><i></i></b>x", false, false},
      {"<b></br>x", false, false},
  };
  // Only a tag's first letter matters: "big" turns bold on, "img" turns italic on, and any end tag
  // starting with that letter turns it off again, "</br>" included.
  for (const Case& c : cases) {
    const HintLayout l = layout(c.text);
    ASSERT_EQ(l.Runs.size(), 1u) << c.text;
    EXPECT_EQ(l.Runs[0].Font.Bold, c.bold) << c.text;
    EXPECT_EQ(l.Runs[0].Font.Italic, c.italic) << c.text;
  }
  // An empty line between two breaks draws nothing, and link text shows as ordinary text.
  EXPECT_EQ(shown(layout("<b>About file:</b><br><br>Link: <a href=x.mp3>x.mp3</a>")), "About file:Link: x.mp3");
}

TEST(HintMarkup, ColourWords) {
  struct Case {
    const char* word;
    int64_t value;
  } cases[] = {{"#FF0000", 0x0000FF}, {"#00FF80", 0x80FF00}, {"FF0000", 0xFF0000},
               {"RED", 0x0000FF},     {"AQUA", 0xFFFF00},    {"MAROON", 0x000080},
               {"#GG0000", -1},       {"ORANGE", -1},        {"123456789", -1}};
  // With "#", the digits are taken as RGB and stored as 0x00BBGGRR; bare hex digits are kept as
  // they are; names give the stored order; -1 marks an unreadable word, including one with too
  // many digits.
  for (const Case& c : cases) EXPECT_EQ(hintColorValue(c.word), c.value) << c.word;
}

TEST(HintGeometry, ProgramPresetSizeAndShape) {
  const THintKind kind;
  // The preset adds 39 by 44 pixels to a 100 by 28 text extent.
  EXPECT_EQ(hintSize(kind, {100, 28}), (TSize{139, 72}));
  const TComicShape below = comicShape(kind, {139, 72}, 0);
  // Corner 0 puts the pointer above the body, which starts at y 19 and leaves 7 pixels at the
  // right and bottom for the shadow.
  EXPECT_EQ(below.Body, (TRect{0, 19, 132, 65}));
  EXPECT_EQ(below.Tip, (TPoint{3, 3}));
  EXPECT_EQ(below.BaseLeft, (TPoint{50, 42}));
  EXPECT_EQ(below.BaseRight, (TPoint{82, 42}));
  // The text sits 16 pixels in from the body's left edge and 9 below its top.
  EXPECT_EQ(hintTextRect(kind, below), (TRect{16, 28, 116, 56}));
  const TComicShape aboveLeft = comicShape(kind, {139, 72}, 3);
  // Corner 3 moves the body to the top and the tip to the bottom-right, inside the shadow margin.
  EXPECT_EQ(aboveLeft.Body, (TRect{0, 0, 132, 46}));
  EXPECT_EQ(aboveLeft.Tip, (TPoint{136, 69}));
}

TEST(HintGeometry, OpensAwayFromTheDesktopEdges) {
  const TRect desktop{0, 0, 1000, 800};
  const TSize size{139, 72};
  struct Case {
    TPoint anchor;
    TRect bounds;
    int corner;
  } cases[] = {
      {{500, 300}, {500, 300, 639, 372}, 0},
      {{950, 300}, {811, 300, 950, 372}, 2},  // near the right edge: to the left, pointer on its right
      {{500, 780}, {500, 708, 639, 780}, 1},
      {{990, 790}, {851, 718, 990, 790}, 3},
  };
  // Corner 0 opens right and down from the anchor. If the balloon would cross the right edge it
  // flips left (2), the bottom edge flips it up (1), and both give 3. For example, 950 + 139 >
  // 1000, so the balloon spans 811 to 950.
  for (const Case& c : cases) {
    const THintPlacement p = placeHint(c.anchor, size, desktop);
    EXPECT_EQ(p.Bounds, c.bounds) << c.anchor.X << "," << c.anchor.Y;
    EXPECT_EQ(p.PointerCorner, c.corner) << c.anchor.X << "," << c.anchor.Y;
  }
  // A requested mouse position picks the corner even where corner 0 would fit.
  EXPECT_EQ(placeHint({500, 300}, size, desktop, TMousePos::mpRightBottom).PointerCorner, 3);
}

TEST(HintGeometry, ShadowAndTransparency) {
  const THintKind kind;
  std::vector<int> greys;
  for (int step = 0; step <= kind.ShadowBlur; ++step) greys.push_back(shadowGrey(kind, step));
  // One grey per blur step, from 229 down to 127; these five values show that ShadowBlur is 4.
  EXPECT_EQ(greys, (std::vector<int>{229, 204, 178, 153, 127}));
  EXPECT_EQ(hintOpacity(kind), 230);
  const std::vector<int> fade = fadeInSteps(kind);
  // Ten steps rise to the 230 opacity; the first is a tenth of it, 23.
  ASSERT_EQ(fade.size(), 10u);
  EXPECT_EQ(fade.front(), 23);
  EXPECT_EQ(fade.back(), 230);
  // Halves round to the even neighbour.
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
}

}  // namespace
}  // namespace lumora::skin

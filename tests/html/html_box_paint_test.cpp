// The boxes of pages of today: background layers (size, position, repeat, gradients), rounded corners,
// shadows and opacity, from the values read out of the style to the calls the recording canvas gets.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/paint/html_paint.h"
#include "html/parse/html_parser.h"
#include "html/style/css_box_paint.h"
#include "html/style/css_declarations.h"
#include "html/support/fixed_host.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TFixedHost;
using testing::TRecordingCanvas;

// A page built, laid out 600 pixels wide and painted; Pictures are the host's images by upper-cased path.
struct TPainted {
  explicit TPainted(const std::string& html, std::map<std::string, TImageAnswer> pictures = {})
      : doc(std::make_unique<TSectionList>(&host.Host)), canvas(host.Metrics) {
    host.Images.Images = std::move(pictures);
    doc->DocumentPath = "/pub/page.htm";
    doc->SetDefaults();
    ParseHtmlText(html, *doc);
    int scrollWidth = 0;
    doc->LayOut(host.Metrics, 600, 600, scrollWidth);
    doc->Paint(canvas, host.Metrics, {0, 0, 600, 600}, 0, 0);
  }
  // The calls from the first one that starts with From up to the last one that starts with To.
  std::vector<std::string> between(const std::string& from, const std::string& to) const {
    const std::vector<std::string>& l = canvas.Lines;
    size_t first = l.size(), last = 0;
    for (size_t i = 0; i < l.size(); ++i) {
      if (first == l.size() && l[i].starts_with(from)) first = i;
      if (l[i].starts_with(to)) last = i;
    }
    if (first == l.size() || last < first) return {};
    return {l.begin() + static_cast<std::ptrdiff_t>(first), l.begin() + static_cast<std::ptrdiff_t>(last) + 1};
  }
  std::vector<std::string> calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : canvas.Lines)
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }

  TFixedHost host;
  std::unique_ptr<TSectionList> doc;
  TRecordingCanvas canvas;
};

const std::string kPage = "<!DOCTYPE html><style>body { margin: 0 } div { width: 100px; height: 50px }</style>";

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view w : splitTopLevel(text, ' '))
    if (!w.empty()) out.push_back(w);
  return out;
}

TEST(BoxPaintValues, PositionsOfOneToFourWords) {
  struct Case {
    const char* text;
    std::optional<TBoxPosition> want;
  };
  const TLengthPercent p0{0, true}, p50{50, true}, p100{100, true};
  const Case cases[] = {
      {"center", TBoxPosition{p50, p50}},
      {"top", TBoxPosition{p50, p0}},
      {"right", TBoxPosition{p100, p50}},
      {"10px 20%", TBoxPosition{{10}, {20, true}}},
      {"bottom left", TBoxPosition{p0, p100}},  // keywords in either order
      {"left 10px", TBoxPosition{p0, {10}}},
      {"right 10px bottom 2em", TBoxPosition{{10}, {32}, true, true}},
      {"bottom 5px right", TBoxPosition{p0, {5}, true, true}},
      {"left 5% top", TBoxPosition{{5, true}, p0}},
      {"center bottom 4px", TBoxPosition{p50, {4}, false, true}},
      {"10px top", TBoxPosition{{10}, p0}},
      {"top 10px", std::nullopt},  // a length fixes the order: top cannot be horizontal
      {"left right", std::nullopt},
      {"right 10px 20px", std::nullopt},
      {"center 10px bottom", std::nullopt},
      {"a b c d e", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TBoxPosition> got = parseBoxPosition(words(c.text), 16, 8, 96);
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(BoxPaintValues, TileSizesFromBackgroundSizeAndWhatThePictureGives) {
  struct Case {
    const char* size;
    std::optional<double> ownW, ownH;
    double ratio;
    double w, h;
  };
  // A positioning area of 200 x 100.
  const Case cases[] = {
      {"auto", 40.0, 20.0, 2, 40, 20},                    // the picture's own size
      {"50%", 40.0, 20.0, 2, 100, 50},                    // a width, the height from the proportion
      {"auto 10px", 40.0, 20.0, 2, 20, 10},               // a height, the width from the proportion
      {"30px 40%", 40.0, 20.0, 2, 30, 40},                // both given
      {"cover", 40.0, 40.0, 1, 200, 200},                 // the whole area covered
      {"contain", 40.0, 40.0, 1, 100, 100},               // the whole picture inside
      {"auto", std::nullopt, std::nullopt, 4, 200, 50},   // only a proportion: contained
      {"auto", 30.0, std::nullopt, 0, 30, 100},           // a width, nothing else: the area's height
      {"auto", std::nullopt, std::nullopt, 0, 200, 100},  // a gradient: the area
      {"auto 20px", std::nullopt, std::nullopt, 0, 200, 20},
      {"cover", std::nullopt, std::nullopt, 0, 200, 100},
  };
  for (const Case& c : cases) {
    TProperties props;
    props.setProp(BackgroundImage, std::string("url(x.png)"));
    props.setProp(BackgroundSize, std::string(c.size));
    const std::vector<TBackgroundLayer> layers = backgroundLayersOf(props, 0);
    ASSERT_EQ(layers.size(), 1u);
    const TSize2D got = backgroundTileSize(layers[0], 200, 100, c.ownW, c.ownH, c.ratio);
    EXPECT_DOUBLE_EQ(got.W, c.w) << c.size << " ratio " << c.ratio;
    EXPECT_DOUBLE_EQ(got.H, c.h) << c.size << " ratio " << c.ratio;
  }
}

TEST(BoxPaintValues, GradientLinesAndStops) {
  struct Case {
    const char* gradient;
    const char* want;  // the fillGradient call for a tile 0,0-100,50
  };
  const Case cases[] = {
      {"linear-gradient(red, blue)", "linear 50,0 50,50 0:#ff0000 1:#0000ff"},
      {"linear-gradient(to right, red, lime 20%, blue)", "linear 0,25 100,25 0:#ff0000 0.2:#00ff00 1:#0000ff"},
      {"linear-gradient(90deg, red 10px, blue 60px)", "linear 0,25 100,25 0:#ff0000 0.1:#ff0000 0.6:#0000ff 1:#0000ff"},
      // Missing positions spread between their neighbours; none before an earlier one.
      {"linear-gradient(0.25turn, red, lime, white 80%, blue 40%)",
       "linear 0,25 100,25 0:#ff0000 0.4:#00ff00 0.8:#ffffff 0.8:#0000ff 1:#0000ff"},
      // Towards a corner: perpendicular to the other diagonal, long enough to reach both corners.
      {"linear-gradient(to bottom right, red, blue)", "linear 30,-15 70,65 0:#ff0000 1:#0000ff"},
      // Stops past the line's ends are cut there, the colour between them found.
      {"linear-gradient(to right, red -100px, blue 100px)", "linear 0,25 100,25 0:#800080 1:#0000ff"},
      {"repeating-linear-gradient(to right, red 10px, blue 30px)", "repeating-linear 10,25 30,25 0:#ff0000 1:#0000ff"},
      {"radial-gradient(circle closest-side at 20px 50%, red, blue)", "radial 20,25 20,20 0:#ff0000 1:#0000ff"},
      {"radial-gradient(farthest-side, red, blue)", "radial 50,25 50,25 0:#ff0000 1:#0000ff"},
      {"radial-gradient(10px 20px, red, rgba(0, 0, 255, 0.5))", "radial 50,25 10,20 0:#ff0000 1:#0000ff80"},
  };
  for (const Case& c : cases) {
    const std::optional<TGradientImage> g = parseGradient(c.gradient, 0, 16, 8, 96);
    ASSERT_TRUE(g) << c.gradient;
    TRecordingCanvas canvas(FixedMetricsPlatform{});
    canvas.fillGradient({0, 0, 100, 50}, gradientIn(*g, {0, 0, 100, 50}));
    EXPECT_EQ(canvas.Lines.front(), std::string("fillGradient 0,0-100,50 ") + c.want) << c.gradient;
  }
  for (const char* invalid :
       {"linear-gradient(red)", "linear-gradient(to middle, red, blue)", "radial-gradient(circle 10% , red, blue)",
        "conic-gradient(red, blue)", "linear-gradient(10px, red, blue)", "radial-gradient(circle ellipse, red, blue)"})
    EXPECT_FALSE(parseGradient(invalid, 0, 16, 8, 96)) << invalid;
}

TEST(BoxPaintValues, ShorthandsWriteTheirLonghandsPerLayerAndCorner) {
  struct TCapture : TDeclarationTarget {
    TCapture() : TDeclarationTarget(std::string()) {}
    void Set(std::string_view name, std::string_view value) override { Values[std::string(name)] = value; }
    std::map<std::string, std::string> Values;
  } t;
  declare(t, "background",
          "url(a.png) right 5px top / 10px auto no-repeat content-box, linear-gradient(red, blue) green");
  EXPECT_EQ(t.Values["background-image"], "url(a.png), linear-gradient(red, blue)");
  EXPECT_EQ(t.Values["background-position"], "right 5px top, 0% 0%");
  EXPECT_EQ(t.Values["background-size"], "10px auto, auto");
  EXPECT_EQ(t.Values["background-repeat"], "no-repeat, repeat");
  EXPECT_EQ(t.Values["background-origin"], "content-box, padding-box");
  EXPECT_EQ(t.Values["background-clip"], "content-box, border-box");
  EXPECT_EQ(t.Values["background-color"], "green");
  declare(t, "border-radius", "1px 2px 3px / 4px");
  EXPECT_EQ(t.Values["border-top-left-radius"], "1px 4px");
  EXPECT_EQ(t.Values["border-top-right-radius"], "2px 4px");
  EXPECT_EQ(t.Values["border-bottom-right-radius"], "3px 4px");
  EXPECT_EQ(t.Values["border-bottom-left-radius"], "2px 4px");
  // The one-layer forms older pages write leave the longhands they do not name alone.
  t.Values.clear();
  declare(t, "background", "red url(b.png) no-repeat");
  EXPECT_EQ(t.Values.count("background-size"), 0u);
  EXPECT_EQ(t.Values.count("background-position"), 0u);
}

TEST(BoxPaint, RoundedCornersClipTheBackgroundAndRoundTheBorder) {
  TPainted page(kPage + "<div style=\"background: #00ff00; border: 5px solid red; border-radius: 20px / 10%\"></div>");
  // Border box 110 x 60: vertical radii 6; the padding box's corners are what the 5-pixel border leaves.
  EXPECT_EQ(
      page.between("fillRoundedRect", "popClip"),
      (std::vector<std::string>{"fillRoundedRect 0,0-110,60 r=20/6,20/6,20/6,20/6 #00ff00",
                                "pushRoundedClip 0,0-110,60 r=20/6,20/6,20/6,20/6",
                                "pushRoundedClip 5,5-105,55 r=15/1,15/1,15/1,15/1 outside",
                                "fillRoundedRect 0,0-110,60 r=20/6,20/6,20/6,20/6 #ff0000", "popClip", "popClip"}));
  // Radii too large for the box shrink together.
  TPainted large(kPage + "<div style=\"background: blue; border-radius: 100px 0 0 300px\"></div>");
  EXPECT_EQ(large.calls("fillRoundedRect"),
            (std::vector<std::string>{"fillRoundedRect 0,0-100,50 r=12/12,0/0,0/0,37/37 #0000ff"}));
  // What the border leaves of a curve may be too tall for the padding box: made smaller likewise.
  TPainted deep(kPage + "<div style=\"border-bottom: 30px solid red; border-radius: 10px 0 0 0 / 70px 0 0 0\"></div>");
  EXPECT_EQ(deep.calls("pushRoundedClip"),
            (std::vector<std::string>{"pushRoundedClip 0,0-100,80 r=10/70,0/0,0/0,0/0",
                                      "pushRoundedClip 0,0-100,50 r=7/50,0/0,0/0,0/0 outside"}));
  // Sides of different colours: each its part of the ring.
  TPainted sides(kPage + "<div style=\"border: 4px solid red; border-left-color: blue; border-radius: 8px\"></div>");
  const std::vector<std::string> polygons = sides.calls("drawPolygon");
  ASSERT_EQ(polygons.size(), 4u);
  EXPECT_EQ(polygons[0], "drawPolygon 0,0 4,4 54,29 4,54 0,58 fill=#0000ff line=none");
}

TEST(BoxPaint, LayersArePaintedBottomFirstSizedPositionedAndClipped) {
  const std::map<std::string, TImageAnswer> pictures{{"/PUB/DOT.PNG", testing::solidPicture(20, 10)}};
  TPainted page(kPage +
                    "<div style=\"padding: 10px; background: url(dot.png) right 5px bottom 5px / 40px no-repeat "
                    "content-box, linear-gradient(to right, red, blue) padding-box yellow\"></div>",
                pictures);
  // The colour under the bottom layer's clip (the padding box); the gradient over the padding box; the
  // picture 40 x 20, 5 pixels in from the content box's bottom right corner, clipped to the content box.
  EXPECT_EQ(page.canvas.Lines,
            (std::vector<std::string>{"fillRect 0,0-120,70 #ffff00", "pushClip 0,0-120,70", "pushClip 0,0-120,70",
                                      "fillGradient 0,0-120,70 linear 0,35 120,35 0:#ff0000 "
                                      "1:#0000ff",
                                      "popClip", "popClip", "pushClip 10,10-110,60", "pushClip 10,10-110,60",
                                      "drawImage 20x10 nomask src=0,0-20,10 dest=65,35-105,55", "popClip", "popClip"}));
  // Repeated with space: whole tiles only, the first and last at the edges.
  TPainted spaced(kPage + "<div style=\"background: url(dot.png) space; width: 70px; height: 10px\"></div>", pictures);
  EXPECT_EQ(spaced.calls("drawImage"),
            (std::vector<std::string>{"drawImage 20x10 nomask src=0,0-20,10 dest=0,0-20,10",
                                      "drawImage 20x10 nomask src=0,0-20,10 dest=25,0-45,10",
                                      "drawImage 20x10 nomask src=0,0-20,10 dest=50,0-70,10"}));
  // Rounded to whole tiles: 70 / 20 is 3.5, so four tiles 17.5 wide.
  TPainted rounded(kPage + "<div style=\"background: url(dot.png) round no-repeat; width: 70px; height: 10px\"></div>",
                   pictures);
  EXPECT_EQ(rounded.calls("drawImage").size(), 4u);
  EXPECT_EQ(rounded.calls("drawImage")[1], "drawImage 20x10 nomask src=0,0-20,10 dest=18,0-35,9");
}

TEST(BoxPaint, TheBodysPictureIsTheCanvassAndItsGradientItsOwn) {
  const std::map<std::string, TImageAnswer> pictures{{"/PUB/DOT.PNG", testing::solidPicture(20, 10)}};
  // The picture is drawn once, under the whole page (paintBackground), not again in the body's box.
  TPainted picture("<!DOCTYPE html><body style=\"margin: 40px; background: red url(dot.png) no-repeat\">x", pictures);
  EXPECT_TRUE(picture.calls("drawImage").empty());
  EXPECT_TRUE(picture.calls("fillRect").empty());
  EXPECT_EQ(picture.doc->BackgroundUrl, "dot.png");
  TPainted gradient("<!DOCTYPE html><body style=\"background: linear-gradient(red, blue)\">x");
  EXPECT_EQ(gradient.calls("fillGradient").size(), 1u);
}

TEST(BoxPaint, ShadowsOutsideAndInsideTheBox) {
  TPainted page(kPage +
                "<div style=\"background: white; box-shadow: 4px 6px black, inset 0 0 0 3px rgba(0, 0, 255, 0.5)\">"
                "</div>");
  EXPECT_EQ(page.canvas.Lines,
            (std::vector<std::string>{// Outside: everywhere but the box, the box moved by the offsets.
                                      "pushRoundedClip 0,0-100,50 r=0/0,0/0,0/0,0/0 outside",
                                      "fillRect 4,6-104,56 #000000", "popClip", "fillRect 0,0-100,50 #ffffff",
                                      // Inside: the padding box but its part 3 pixels in (the spread).
                                      "pushClip 0,0-100,50", "pushRoundedClip 3,3-97,47 r=0/0,0/0,0/0,0/0 outside",
                                      "fillRect 0,0-100,50 #0000ff80", "popClip", "popClip"}));
  // A blur is drawn as a few shapes growing from inside the edge to outside it, each a share of the colour.
  TPainted soft(kPage + "<div style=\"box-shadow: 0 0 8px red\"></div>");
  const std::vector<std::string> steps = soft.calls("fillRect");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps.front(), "fillRect 5,5-95,45 #ff000040");
  EXPECT_EQ(steps.back(), "fillRect -5,-5-105,55 #ff000040");
}

TEST(BoxPaint, OpacityWrapsTheBoxAndItsContent) {
  TPainted page(kPage + "<div style=\"opacity: 0.5; background: red\">x</div>");
  ASSERT_FALSE(page.canvas.Lines.empty());
  EXPECT_EQ(page.canvas.Lines.front(), "pushOpacity 128");
  EXPECT_EQ(page.canvas.Lines.back(), "popOpacity");
  EXPECT_EQ(page.calls("drawText").size(), 1u);
}

TEST(BoxPaint, PagesWithoutACurrentStandardKeepTheirPlainBoxes) {
  TPainted page(
      "<div style=\"width: 100px; height: 50px; background: linear-gradient(red, blue) green; "
      "border-radius: 9px; box-shadow: 2px 2px black; opacity: 0.5; border: 2px solid red\"></div>");
  for (const char* call : {"fillGradient", "fillRoundedRect", "pushRoundedClip", "pushOpacity"})
    EXPECT_TRUE(page.calls(call).empty()) << call;
}

TEST(BoxPaint, TransparentBordersAndClippedBackgroundsLeaveTheBorderEmpty) {
  // A transparent border is no border colour on pages of today (older pages draw it in the text colour).
  TPainted today(kPage + "<div style=\"border: 4px solid transparent\"></div>");
  EXPECT_TRUE(today.calls("drawPolygon").empty());
  TPainted older("<div style=\"border: 4px solid transparent\"></div>");
  EXPECT_EQ(older.calls("drawPolygon").size(), 4u);
  // The gaps of a dashed border show what is under it: here nothing, the background being kept in the content box.
  TPainted dashed(kPage +
                  "<div style=\"border: 4px dashed black; padding: 2px; background: yellow content-box\"></div>");
  EXPECT_EQ(dashed.calls("fillRect"), (std::vector<std::string>{"fillRect 6,6-106,56 #ffff00"}));
}

TEST(BoxPaint, LongWordsBreakWhereTheRoomEndsWithOverflowWrapOrWordBreak) {
  for (const char* rule : {"overflow-wrap: anywhere", "overflow-wrap: break-word", "word-break: break-all"}) {
    const std::string div = std::string("<div style=\"width: 40px; ") + rule + "\">abcdefghij</div>";
    EXPECT_EQ(TPainted(kPage + div).calls("drawText").size(), 2u) << rule;  // five 8-pixel letters a line
    EXPECT_EQ(TPainted(div).calls("drawText").size(), 1u) << rule;
  }
}

TEST(BoxPaint, CapitalizeUpperCasesTheFirstLetterOfEachWordOnPagesOfToday) {
  const std::string text = "<p style=\"text-transform: capitalize\">hello <b>w</b>orld it's 2nd</p>";
  TPainted today("<!DOCTYPE html>" + text);
  std::string drawn;
  for (const std::string& call : today.calls("drawText")) drawn += call.substr(call.find('"'));
  EXPECT_EQ(drawn, "\"Hello \" 8,8,8,8,8,8 bg=none\"W\" 8 bg=none\"orld It's 2nd\" 8,8,8,8,8,8,8,8,8,8,8,8,8 bg=none");
  TPainted older(text);
  EXPECT_NE(older.calls("drawText").front().find("\"hello \""), std::string::npos);
}

}  // namespace
}  // namespace lumora::html

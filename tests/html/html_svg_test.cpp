// SVG pictures on a page, read from files by the file image host: laid out at the size the page gives them
// and drawn at that size (not stretched from their own), as images, OBJECT data and backgrounds; a damaged
// document shows the error sign. Fixed metrics, recording canvas.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_section.h"
#include "html/parse/html_parser.h"
#include "html/support/fixed_host.h"
#include "html/support/recording_canvas.h"
#include "image/svg_image.h"
#include "support/temp_dir.h"

namespace lumora::html {
namespace {

using lumora::testing::TempDir;

// Blue 20 x 10 with a red band from x 5 to 15.
const std::string kBands =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
    "<rect width=\"20\" height=\"10\" fill=\"#0000ff\"/><rect x=\"5\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
    "</svg>";

// A page in a folder holding bands.svg and damaged.svg, laid out 600 pixels wide and painted.
struct TSvgPage {
  explicit TSvgPage(const std::string& html) : canvas(metrics) {
    lumora::testing::writeFile(dir / "bands.svg", kBands);
    lumora::testing::writeFile(dir / "damaged.svg", kBands.substr(0, kBands.size() - 10));
    doc = std::make_unique<TSectionList>(&host);
    doc->DocumentPath = (dir / "page.htm").string();
    doc->SetDefaults();
    ParseHtmlText(html, *doc);
    int scrollWidth = 0;
    doc->LayOut(metrics, 600, 600, scrollWidth);
    doc->Paint(canvas, metrics, {0, 0, 600, 600}, 0, 0);
  }
  std::vector<std::string> calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : canvas.Lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  bool drewText(const std::string& text) const {
    for (const std::string& l : calls("drawText"))
      if (l.find("\"" + text + "\"") != std::string::npos) return true;
    return false;
  }
  TImageObj& image() const {
    for (const auto& item : doc->BodyBlock->MyCell->Items)
      if (const auto* section = dynamic_cast<const TSection*>(item.get()); section && !section->Images.empty())
        if (auto* image = dynamic_cast<TImageObj*>(section->Images.front().get())) return *image;
    throw std::runtime_error("no image");
  }
  // The image drawn width x height from a picture of that size, at the image's place.
  std::string drawnAt(int width, int height) const {
    const TImageObj& i = image();
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "drawImage " + w + "x" + h + " nomask src=0,0-" + w + "," + h +
           " dest=" + testing::rectText({i.DrawX, i.DrawY, i.DrawX + width, i.DrawY + height});
  }

  TempDir dir;
  FixedMetricsPlatform metrics;
  TFileImageHost images;
  testing::TFixedResources resources;
  THtmlHost host{&metrics, &images, &resources, &metrics, kDefaultPixelsPerInch};
  std::unique_ptr<TSectionList> doc;
  testing::TRecordingCanvas canvas;
};

TEST(HtmlSvg, ImagesLaidOutAndDrawnAtTheSizeThePageGives) {
  struct Case {
    std::string html;
    int width, height;
  } cases[] = {
      {"<img src=\"bands.svg\">", 20, 10},
      {"<img src=\"bands.svg\" width=60>", 60, 30},
      {"<img src=\"bands.svg\" height=5>", 10, 5},
      {"<img src=\"bands.svg\" width=60 height=60>", 60, 60},
      {"<img src=\"bands.svg\" style=\"width: 100px\">", 100, 50},
  };
  for (const Case& c : cases) {
    TSvgPage page(c.html);
    TImageObj& image = page.image();
    EXPECT_EQ(image.ImageWidth, c.width) << c.html;
    EXPECT_EQ(image.ImageHeight, c.height) << c.html;
    EXPECT_EQ(page.calls("drawImage"), std::vector<std::string>{page.drawnAt(c.width, c.height)}) << c.html;
  }
  // What was drawn is the document at that size: the band starts a quarter of the way across.
  TSvgPage wide("<img src=\"bands.svg\" width=80>");
  const auto raster = wide.image().Image.Svg->rasterAt(80, 40);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->at(19, 20), image::makePixel(0, 0, 255));
  EXPECT_EQ(raster->at(20, 20), image::makePixel(255, 0, 0));
}

TEST(HtmlSvg, DamagedDocumentShowsTheErrorSign) {
  TSvgPage page("<img src=\"damaged.svg\" width=40 height=40>");
  const TImageObj& image = page.image();
  EXPECT_FALSE(image.Image);
  EXPECT_EQ(page.calls("drawImage"), std::vector<std::string>{"drawImage 16x16 mask src=0,0-16,16 dest=" +
                                                              testing::rectText({image.DrawX + 4, image.DrawY + 4,
                                                                                 image.DrawX + 20, image.DrawY + 20})});
}

TEST(HtmlSvg, ObjectDataShowsThePictureOrElseItsContent) {
  struct Case {
    std::string html;
    bool picture;
  } cases[] = {
      {"<object data=\"bands.svg\" width=40 height=20>fallback</object>", true},
      {"<object data=\"bands.svg\" type=\"image/svg+xml\" width=40 height=20><p>fallback</p></object>", true},
      {"<object data=\"missing.svg\" width=40 height=20>fallback</object>", false},
      {"<object data=\"damaged.svg\" type=\"image/svg+xml\" width=40 height=20>fallback</object>", false},
      {"<object data=\"bands.svg\" type=\"text/html\" width=40 height=20>fallback</object>", false},
  };
  for (const Case& c : cases) {
    TSvgPage page(c.html);
    EXPECT_EQ(page.drewText("fallback"), !c.picture) << c.html;
    if (c.picture) EXPECT_EQ(page.calls("drawImage"), std::vector<std::string>{page.drawnAt(40, 20)}) << c.html;
    else EXPECT_TRUE(page.calls("drawImage").empty()) << c.html;
  }
}

TEST(HtmlSvg, BackgroundDrawnAtItsOwnSize) {
  TSvgPage page("<div style=\"height: 40px; background-image: url(bands.svg); background-repeat: no-repeat\"></div>");
  const std::vector<std::string> drawn = page.calls("drawImage");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].substr(0, drawn[0].find(" dest=")), "drawImage 20x10 nomask src=0,0-20,10");
}

}  // namespace
}  // namespace lumora::html

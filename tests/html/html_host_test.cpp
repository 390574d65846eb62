// What a document asks of its host and hears back: the display's resolution, linked style sheets, pictures
// that arrive later; and the document-wide tables the builder fills (keyboard order, text before an
// unterminated comment).

#include <gtest/gtest.h>

#include <functional>

#include "html/model/html_blocks.h"
#include "html/html_builder_support.h"
#include "html/model/html_forms.h"
#include "html/model/html_section.h"
#include "html/support/fixed_host.h"
#include "support/temp_dir.h"

namespace lumora::html {
namespace {

using testing::build;
using testing::sectionTexts;
using Texts = std::vector<std::string>;

// Every item of the document in order, blocks opened.
void forEachItem(const TCellBasic& cell, const std::function<void(TSectionBase&)>& visit) {
  for (const auto& item : cell.Items) {
    visit(*item);
    if (auto* block = dynamic_cast<TBlock*>(item.get()); block && block->MyCell) forEachItem(*block->MyCell, visit);
  }
}

std::vector<TImageObj*> imagesOf(const TSectionList& doc) {
  std::vector<TImageObj*> images;
  forEachItem(doc, [&](TSectionBase& item) {
    if (auto* section = dynamic_cast<TSection*>(&item))
      for (const auto& object : section->Images)
        if (auto* image = dynamic_cast<TImageObj*>(object.get())) images.push_back(image);
  });
  return images;
}

const TFontObj& firstRun(const TSectionList& doc) {
  const TFontObj* run = nullptr;
  forEachItem(doc, [&](TSectionBase& item) {
    if (auto* section = dynamic_cast<TSection*>(&item); section && !run && !section->Fonts.empty())
      run = section->Fonts.front().get();
  });
  if (!run) throw std::runtime_error("no text");
  return *run;
}

TEST(HtmlHost, PixelsPerInchTravelWithTheHost) {
  // Two documents side by side on displays of different resolution: each converts with its own.
  THtmlHost normal, fine;
  fine.PixelsPerInch = 120;
  const std::string page = "<p style=\"font-size: 12pt; margin-left: 1in\">x";
  const auto a = build(page, {}, &normal);
  const auto b = build(page, {}, &fine);
  EXPECT_EQ(firstRun(*a).TheFont.Height, 16);
  EXPECT_EQ(firstRun(*b).TheFont.Height, 20);
  EXPECT_EQ(firstRun(*a).TheFont.Height, 16);  // the first is not changed by the second
}

TEST(HtmlHost, LinkedStyleSheetsComeThroughTheResourceReader) {
  testing::TFixedHost host;
  host.Resources.Files["/pub/css/site.css"] = "p { color: #00ff00 }";
  auto doc = std::make_unique<TSectionList>(&host.Host);
  doc->DocumentPath = "/pub/page.htm";
  doc->SetDefaults();
  ParseHtmlText("<link rel=stylesheet href=css/site.css><link rel=stylesheet href=missing.css><p>green", *doc);
  EXPECT_EQ(host.Resources.Read, (Texts{"/pub/css/site.css", "/pub/missing.css"}));
  EXPECT_EQ(firstRun(*doc).TheFont.Color & 0xFFFFFF, 0x00FF00);
}

// A BMP of Width x Height black pixels, 24 bits a pixel.
std::string blackBmp(int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const int size = 54 + row * height;
  std::string b(static_cast<size_t>(size), '\0');
  const auto put = [&](size_t at, int value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return b;
}

// Sphinx links "_static/theme.css?2022.1" and pages add "?v=2" to pictures: the file read is the name
// without its "?" and "#" parts.
TEST(HtmlHost, FilesAreReadWithoutTheQueryOrFragmentOfTheirName) {
  const lumora::testing::TempDir dir;
  lumora::testing::writeFile(dir / "_static/theme.css", "p { color: #00ff00 }");
  lumora::testing::writeFile(dir / "frame.htm", "<p>frame");
  lumora::testing::writeFile(dir / "a.bmp", blackBmp(3, 2));
  const std::string folder = dir.path().string() + "/";

  TFileResourceReader resources;
  for (const std::string name : {"frame.htm", "frame.htm?x=1", "frame.htm#top", "frame.htm?x=1#top"}) {
    std::string error;
    EXPECT_EQ(resources.readResource(folder + name, TResourceKind::Frame, error), "<p>frame") << name << error;
  }
  std::string error;
  EXPECT_FALSE(resources.readResource(folder + "frame.htm?", TResourceKind::Frame, error) &&
               resources.readResource(folder + "nothing.htm?frame.htm", TResourceKind::Frame, error));

  FixedMetricsPlatform metrics;
  TFileImageHost images;
  THtmlHost host{&metrics, &images, &resources, &metrics, kDefaultPixelsPerInch};
  auto doc = std::make_unique<TSectionList>(&host);
  doc->DocumentPath = folder + "page.htm";
  doc->SetDefaults();
  ParseHtmlText("<link rel=stylesheet href=\"_static/theme.css?2022.1\"><p>green<img src=\"a.bmp?v=2#x\">", *doc);
  EXPECT_EQ(firstRun(*doc).TheFont.Color & 0xFFFFFF, 0x00FF00);
  const std::vector<TImageObj*> pictures = imagesOf(*doc);
  ASSERT_EQ(pictures.size(), 1u);
  pictures[0]->loadImage();
  ASSERT_TRUE(pictures[0]->Image.Bitmap);
  EXPECT_EQ(pictures[0]->Image.Bitmap->Width, 3);
  // Kept under the file's name, and given back under it.
  ASSERT_EQ(images.Cache.count(), 1);
  EXPECT_EQ(images.Cache.Key(0), image::TStringBitmapList::makeKey(folder + "a.bmp"));
  EXPECT_EQ(images.Cache.Item(0).UsageCount, 1);
  doc->Clear();
  EXPECT_EQ(images.Cache.Item(0).UsageCount, 0);
}

TEST(HtmlHost, DeferredPicturesReachEveryElementWaitingForThem) {
  testing::TFixedHost host;
  host.Images.Images["/PUB/NOW.PNG"] = testing::solidPicture(4, 3);
  host.Images.Deferred.insert("/PUB/LATER.GIF");
  int arrivals = 0;
  auto doc = std::make_unique<TSectionList>(&host.Host);
  doc->DocumentPath = "/pub/page.htm";
  doc->Events.OnImagesArrived = [&] { ++arrivals; };
  doc->SetDefaults();
  ParseHtmlText("<img src=now.png><img src=later.gif><img src=LATER.GIF><img src=gone.bmp>", *doc);
  const std::vector<TImageObj*> images = imagesOf(*doc);
  ASSERT_EQ(images.size(), 4u);
  for (TImageObj* image : images) image->loadImage();
  for (TImageObj* image : images) image->loadImage();  // asked once only

  // Sources the host still owes are asked for once: the second element waits for the first one's answer.
  EXPECT_EQ(host.Images.Requested, (Texts{"/pub/now.png", "/pub/later.gif", "/pub/gone.bmp"}));
  EXPECT_TRUE(images[0]->Image);
  EXPECT_TRUE(images[1]->Missing && images[2]->Missing);
  EXPECT_FALSE(images[3]->Image || images[3]->Missing);  // no picture: the error picture's case
  EXPECT_EQ(doc->MissingImages.size(), 2u);

  doc->imageArrived("/pub/unknown.gif", testing::solidPicture(1, 1));
  EXPECT_EQ(arrivals, 0);
  doc->imageArrived("/pub/Later.gif", testing::solidPicture(8, 8));
  EXPECT_EQ(arrivals, 1);
  for (TImageObj* image : {images[1], images[2]}) {
    EXPECT_FALSE(image->Missing);
    ASSERT_TRUE(image->Image.Bitmap);
    EXPECT_EQ(image->Image.Bitmap->Width, 8);
  }
  EXPECT_TRUE(doc->MissingImages.empty());

  // Clearing gives every picture back, once per element that showed it.
  doc->Clear();
  EXPECT_EQ(host.Images.Released, (Texts{"/pub/now.png", "/pub/Later.gif", "/pub/Later.gif"}));
}

TEST(HtmlHost, KeyboardOrderKeepsDocumentOrderPastAThousandStops) {
  std::string page = "<form>";
  for (int i = 0; i < 1100; ++i) page += "<input name=f" + std::to_string(i) + " tabindex=1>";
  page += "<input name=first tabindex=0></form>";
  const auto doc = build(page);
  ASSERT_EQ(doc->TabOrderList.size(), 1100u);
  int expected = 0;
  for (const auto& [key, stop] : doc->TabOrderList) {
    const auto* control = dynamic_cast<const TFormControlObj*>(stop.Control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Name, "f" + std::to_string(expected)) << "stop " << expected;
    ++expected;
  }
}

TEST(HtmlHost, TextBeforeAnUnterminatedCommentStays) {
  EXPECT_EQ(sectionTexts(*build("<P>kept<!-- never closed")), (Texts{"kept "}));
  EXPECT_EQ(sectionTexts(*build("<P>kept</P><P>more <!-- x")), (Texts{"kept ", "more "}));
  EXPECT_EQ(sectionTexts(*build("<P>kept<!--#include file=x")), (Texts{"kept "}));
}

}  // namespace
}  // namespace lumora::html

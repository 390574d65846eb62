// SVG documents: recognised by content, sized as the page sees them, drawn by librsvg at the size asked for,
// refused when damaged, when they embed pictures beyond the limits, and never reading another file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/image_cache.h"
#include "image/image_loader.h"
#include "image/png_writer.h"
#include "image/svg_embedded.h"
#include "image/svg_image.h"
#include "image_test_support.h"

namespace lumora::image {
namespace {

using lumora::testing::TempDir;

// This views the string's characters as bytes without copying, so the string must outlive the
// pointer.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Default limits apply unless a test passes its own, and a refused document surfaces as ESvgError.
std::shared_ptr<TSvgImage> svgOf(const std::string& text, const DecodeLimits& limits = {}) {
  return readSvg(bytesOf(text), text.size(), limits);
}

// The xlink namespace is declared as well, so tests can use both href and xlink:href.
std::string svgDocument(const std::string& attributes, const std::string& content = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + attributes + ">" +
         content + "</svg>";
}

// This is standard base64 with '=' padding, three bytes to four digits. For example, the single
// byte 0x4D gives v = 0x4D0000 and so 'T', 'Q', '=', '='.
std::string base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// A solid green picture is encoded by the project's own PNG writer.
std::vector<uint8_t> greenPng(int width, int height) { return encodePng(TBitmap(width, height, makePixel(0, 255, 0))); }

// A PNG whose header declares width x height and holds no pixels: enough for the header check.
std::vector<uint8_t> declaredPng(int width, int height) {
  // IHDR width and height sit at bytes 16 to 23, after the 8-byte signature and the chunk's length
  // and type, and are rewritten here big-endian.
  std::vector<uint8_t> png = greenPng(1, 1);
  for (int i = 0; i < 4; ++i) {
    png[16 + size_t(i)] = uint8_t(uint32_t(width) >> (24 - 8 * i));
    png[20 + size_t(i)] = uint8_t(uint32_t(height) >> (24 - 8 * i));
  }
  return png;
}

// Blue 20 x 10 with a red band from x 5 to 15 and a red line half a unit wide at x 17.
const std::string kBands = svgDocument(
    "width=\"20\" height=\"10\" viewBox=\"0 0 20 10\"",
    "<rect width=\"20\" height=\"10\" fill=\"#0000ff\"/><rect x=\"5\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
    "<rect x=\"17\" width=\"0.5\" height=\"10\" fill=\"#ff0000\"/>");

constexpr Pixel kRed = makePixel(255, 0, 0), kBlue = makePixel(0, 0, 255);

TEST(Svg, DrawnAtTheSizeAskedForNotStretched) {
  std::shared_ptr<TSvgImage> svg = svgOf(kBands);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->Width, 20);
  EXPECT_EQ(svg->Height, 10);

  const std::shared_ptr<const TBitmap> own = svg->rasterAt(20, 10);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->Width, 20);
  ASSERT_EQ(own->Height, 10);
  EXPECT_FALSE(own->HasAlpha);
  // At this size the band spans x 5 to 14, so 4 and 15 are the blue on either side.
  EXPECT_EQ(own->at(4, 5), kBlue);
  EXPECT_EQ(own->at(5, 5), kRed);
  EXPECT_EQ(own->at(14, 9), kRed);
  EXPECT_EQ(own->at(15, 0), kBlue);
  // The half-unit line covers half of pixel 17: a blend at this size.
  EXPECT_NE(own->at(17, 5), kRed);
  EXPECT_NE(own->at(17, 5), kBlue);

  // Twice the size: the line is a whole pixel of its own, which no stretching of the small picture gives.
  const std::shared_ptr<const TBitmap> twice = svg->rasterAt(40, 20);
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice->Width, 40);
  ASSERT_EQ(twice->Height, 20);
  // Doubled, the band spans 10 to 29 and the line at 17 covers exactly pixel 34.
  EXPECT_EQ(twice->at(9, 10), kBlue);
  EXPECT_EQ(twice->at(10, 10), kRed);
  EXPECT_EQ(twice->at(29, 19), kRed);
  EXPECT_EQ(twice->at(30, 0), kBlue);
  EXPECT_EQ(twice->at(33, 10), kBlue);
  EXPECT_EQ(twice->at(34, 10), kRed);
  EXPECT_EQ(twice->at(35, 10), kBlue);

  // A box of other proportions: the document keeps its own, centred, and the rest stays transparent.
  const std::shared_ptr<const TBitmap> square = svg->rasterAt(40, 40);
  ASSERT_TRUE(square);
  EXPECT_TRUE(square->HasAlpha);
  // The 2:1 document fills 40 x 20 centred in the box, rows 10 to 29, so rows 5 and 35 stay empty.
  // x 5 maps to document x 2.5, inside the blue.
  EXPECT_EQ(pixelAlpha(square->at(20, 5)), 0);
  EXPECT_EQ(square->at(20, 20), kRed);
  EXPECT_EQ(square->at(5, 20), kBlue);
  EXPECT_EQ(pixelAlpha(square->at(20, 35)), 0);

  // Sizes already drawn come back as they were; an empty size draws nothing.
  EXPECT_EQ(svg->rasterAt(40, 20), twice);
  EXPECT_EQ(svg->rasterAt(20, 10), own);
  EXPECT_FALSE(svg->rasterAt(0, 10));
}

// Lengths convert at 96 pixels per inch: 2in is 192, 15pt is 15 * 96 / 72 = 20, and 1cm is 37.8,
// rounded to 38. A missing side follows the other through the viewBox proportion, else 300 x 150
// is used. Percentages here and negative widths count as missing, and huge values clamp to
// kMaxSvgSide.
TEST(Svg, SizeFromWidthHeightAndViewBox) {
  struct Case {
    std::string attributes;
    int width, height;
  } cases[] = {
      {"width=\"20\" height=\"10\"", 20, 10},
      {"width=\"2in\" height=\"1in\"", 192, 96},
      {"width=\"15pt\" height=\"1cm\"", 20, 38},
      {"width=\"40\" viewBox=\"0 0 20 10\"", 40, 20},
      {"height=\"30\" viewBox=\"0 0 20 10\"", 60, 30},
      {"viewBox=\"0 0 20 10\"", 300, 150},
      {"viewBox=\"0 0 10 20\"", 300, 600},
      {"width=\"100%\" height=\"50%\" viewBox=\"0 0 40 10\"", 300, 75},
      {"width=\"50\"", 50, 150},
      {"height=\"50\"", 300, 50},
      {"", 300, 150},
      {"width=\"-5\" height=\"10\"", 300, 10},
      {"width=\"1e9\" height=\"10\"", kMaxSvgSide, 10},
      {"viewBox=\"0 0 1 100000\"", 300, kMaxSvgSide},
  };
  for (const Case& c : cases) {
    std::shared_ptr<TSvgImage> svg = svgOf(svgDocument(c.attributes));
    ASSERT_TRUE(svg) << c.attributes;
    EXPECT_EQ(svg->Width, c.width) << c.attributes;
    EXPECT_EQ(svg->Height, c.height) << c.attributes;
  }
}

// Detection skips a byte-order mark, the XML declaration, comments and a DOCTYPE whose internal
// subset holds a quoted '>'. The root element must then be named exactly svg, so an unclosed
// comment, another root and gzip-compressed bytes are not SVG.
TEST(Svg, RecognisedByContent) {
  struct Case {
    std::string bytes;
    bool svg;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<svg>", true},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"
       "<svg width=\"1\">",
       true},
      {"<!DOCTYPE svg [ <!ENTITY a \"x>y\"> ]><svg>", true},
      {"<svg\n>", true},
      {"<svgx>", false},
      {"<html><svg>", false},
      {"<!-- never closed <svg>", false},
      {"\x1F\x8B\x08\x00<svg>", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectImageFormat(bytesOf(c.bytes), c.bytes.size()) == TImageFormat::Svg, c.svg) << c.bytes;
}

// Groups nested far deeper than the XML parser allows.
std::string deepGroups() {
  // There are 100000 opening tags and as many closing ones, so the document is well formed and
  // only too deep.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  return svgDocument("width=\"20\"", deep);
}

// Entities of ten entities each, nine deep: a billion characters from a few hundred bytes.
std::string laughingEntities() {
  // Each level names the one below ten times, so a9 expands a0 10^9 times.
  std::string entities = "<!ENTITY a0 \"lollollol\">";
  for (int i = 1; i < 10; ++i) {
    entities += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) entities += "&a" + std::to_string(i - 1) + ";";
    entities += "\">";
  }
  return "<!DOCTYPE svg [" + entities + "]>" + svgDocument("width=\"20\"", "<text>&a9;</text>");
}

TEST(Svg, DamagedDocumentsGiveNoPicture) {
  // The cases are a truncated document, a closing tag never opened, an undefined entity, over-deep
  // nesting and runaway entity expansion.
  const std::string damaged[] = {
      kBands.substr(0, kBands.size() / 2),
      svgDocument("width=\"20\" height=\"10\"", "<rect width=\"5\" height=\"5\"></g>"),
      svgDocument("width=\"20\"", "<rect fill=\"&undefined;\"/>"),
      deepGroups(),
      laughingEntities(),
  };
  TempDir dir;
  // Each text must fail at every entry point: readSvg throws, ReadImageStream and ReadImageFile
  // return false, and ReadImageInfo reports the damage message.
  for (const std::string& text : damaged) {
    EXPECT_THROW(svgOf(text), ESvgError) << text.substr(0, 80);
    int transparency = 0;
    std::shared_ptr<TMask> mask;
    EXPECT_FALSE(ReadImageStream(bytesOf(text), text.size(), transparency, mask));
    lumora::testing::writeFile(dir / "damaged.svg", text);
    EXPECT_FALSE(ReadImageFile(dir / "damaged.svg", transparency, mask));
    std::string error;
    EXPECT_FALSE(ReadImageInfo(bytesOf(text), text.size(), {}, &error));
    EXPECT_NE(error.find("SVG document is damaged"), std::string::npos) << error;
  }
  // Past the size limit a document is not read at all.
  std::string large = svgDocument("width=\"20\" height=\"10\"", "<!--" + std::string(kMaxSvgBytes, ' ') + "-->");
  EXPECT_THROW(svgOf(large), ESvgError);
}

// Groups l1 to l<levels> that each use the level below ten times, over a rectangle l0. With `back`, the first
// use of l2 names that group instead.
std::string useLevels(int levels, const std::string& back = "") {
  // Level n reaches 10^n rectangles when drawn.
  std::string defs = "<rect id=\"l0\" width=\"1\" height=\"1\"/>";
  for (int level = 1; level <= levels; ++level) {
    defs += "<g id=\"l" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k) {
      // back replaces only the first use inside l2, so with "l4" the chain from l4 through l3 and
      // l2 leads back into l4.
      const std::string below = level == 2 && k == 0 && !back.empty() ? back : "l" + std::to_string(level - 1);
      defs += "<use href=\"#" + below + "\"/>";
    }
    defs += "</g>";
  }
  return defs;
}

// The limit on drawn uses falls between ten thousand, which is read, and a hundred thousand, which
// is refused. It counts after entities expand, while a group using itself and uses of missing ids
// still read without error.
TEST(Svg, WhatUseDrawsWithinALimit) {
  const auto document = [](const std::string& defs, const std::string& top, const std::string& prologue = "") {
    return prologue + svgDocument("width=\"20\" height=\"10\"", "<defs>" + defs + "</defs>" + top);
  };
  // The fifth level is single-quoted so that it fits inside the double-quoted entity value.
  std::string fifth = "<g id='l5'>";
  for (int k = 0; k < 10; ++k) fifth += "<use href='#l4'/>";
  fifth += "</g>";
  struct Case {
    const char* label;
    std::string text;
    bool read;
  } cases[] = {
      {"ten thousand rectangles through four levels", document(useLevels(4), "<use href=\"#l4\"/>"), true},
      {"a hundred thousand through five", document(useLevels(5), "<use href=\"#l5\"/>"), false},
      {"the fifth level written in an entity",
       document(useLevels(4) + "&five;", "<use href=\"#l5\"/>", "<!DOCTYPE svg [<!ENTITY five \"" + fifth + "\">]>"),
       false},
      // l4 drawn inside l2 draws the levels again: a million rectangles.
      {"four levels, one of them using the top again", document(useLevels(4, "l4"), "<use href=\"#l4\"/>"), false},
      {"a group that uses itself", document("", "<g id=\"a\"><use href=\"#a\"/><rect width=\"5\"/></g>"), true},
      {"uses of nothing", document("", "<use href=\"#none\"/><use href=\"#\"/><use href=\"\"/>"), true},
  };
  for (const Case& c : cases) {
    if (c.read) {
      EXPECT_NO_THROW(svgOf(c.text)) << c.label;
    } else {
      EXPECT_THROW(svgOf(c.text), ESvgError) << c.label;
    }
  }
}

// Each reference is used through both href and xlink:href. The first image stretches over the
// whole 20 x 10 and the second keeps its square centred over x 5 to 15, so (10, 5) turns green if
// either is drawn.
TEST(Svg, OtherFilesAreNeverRead) {
  TempDir dir;
  testing::writeBytes(dir / "beside.png", greenPng(4, 4));
  const std::string absolute = "file://" + (dir / "beside.png").string();
  struct Case {
    std::string reference;
    bool drawn;
  } cases[] = {
      {"beside.png", false},
      {"./beside.png", false},
      {absolute, false},
      {(dir / "beside.png").string(), false},
      // The same picture inside the document is drawn: the references above would show if they were read.
      {"data:image/png;base64," + base64(greenPng(4, 4)), true},
  };
  for (const Case& c : cases) {
    const std::string text =
        svgDocument("width=\"20\" height=\"10\"", "<image href=\"" + c.reference +
                                                      "\" width=\"20\" height=\"10\" preserveAspectRatio=\"none\"/>"
                                                      "<image xlink:href=\"" +
                                                      c.reference + "\" width=\"20\" height=\"10\"/>");
    lumora::testing::writeFile(dir / "page.svg", text);
    int transparency = 0;
    std::shared_ptr<TMask> mask;
    const TImage image = ReadImageFile(dir / "page.svg", transparency, mask);
    ASSERT_TRUE(image.Svg) << c.reference;
    const std::shared_ptr<const TBitmap> raster = image.Svg->rasterAt(20, 10);
    ASSERT_TRUE(raster) << c.reference;
    // Pixel(0) means nothing at all was drawn there.
    EXPECT_EQ(raster->at(10, 5), c.drawn ? makePixel(0, 255, 0) : Pixel(0)) << c.reference;
  }
  // An entity's text joins the document; an outside entity's file is never opened (the document is then
  // refused, or drawn without it).
  lumora::testing::writeFile(dir / "green.css", "rect { fill: #00ff00 }");
  // The style sheet comes from the entity css, given either as literal text or as a SYSTEM file
  // reference.
  const auto styled = [](const std::string& declaration) {
    return "<!DOCTYPE svg [<!ENTITY css " + declaration + ">]>" +
           svgDocument("width=\"20\" height=\"10\"", "<style>&css;</style><rect width=\"20\" height=\"10\"/>");
  };
  const std::shared_ptr<TSvgImage> inside = svgOf(styled("\"rect { fill: #00ff00 }\""));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->rasterAt(20, 10)->at(10, 5), makePixel(0, 255, 0));
  // Refusing the document and drawing it without the file both pass; only green, which could come
  // only from the file, fails.
  try {
    const std::shared_ptr<TSvgImage> outside = svgOf(styled("SYSTEM \"file://" + (dir / "green.css").string() + "\""));
    EXPECT_NE(outside->rasterAt(20, 10)->at(10, 5), makePixel(0, 255, 0));
  } catch (const ESvgError&) {}
}

TEST(Svg, EmbeddedPicturesWithinTheLimitsOnly) {
  const std::string small = base64(greenPng(8, 8));
  const auto image = [](const std::string& href) { return "<image href=\"" + href + "\" width=\"4\" height=\"4\"/>"; };
  struct Case {
    std::string prologue, content;
    bool read;
  } cases[] = {
      {"", image("data:image/png;base64," + small), true},
      {"", image("data:;base64," + small), true},
      {"", image("  data:image/png;base64,\n" + small + "\n"), true},
      {"", "<style>rect { fill: url( 'data:image/png;base64," + small + "' ) }</style>", true},
      {"", "<metadata about=\"metadata:none\"/>", true},
      // Twice the 100 pixels the limits below allow, in two pictures of 64.
      {"", image("data:image/png;base64," + small) + image("data:image/png;base64," + small), false},
      {"", image("data:image/png;base64," + base64(declaredPng(20000, 20000))), false},
      {"", image("data:image/gif;base64," + small), false},
      {"", image("data:image/tiff;base64,SUkqAA=="), false},
      {"", image("data:image/svg+xml," + std::string("%3Csvg xmlns='http://www.w3.org/2000/svg'/%3E")), false},
      {"", image("data:image/png;base64,@@@"), false},
      {"", image("data:image/png;base64" + small), false},
      // Written so that only an XML reader sees the address.
      {"", image("&#100;ata:image/tiff;base64,SUkqAA=="), false},
      {"<!DOCTYPE svg [<!ENTITY pic \"data:image/tiff;base64,SUkqAA==\">]>", image("&pic;"), false},
      {"", "<style>rect { fill: url(da<![CDATA[ta:image/tiff;base64,SUkqAA==)]]> }</style>", false},
      {"<?xml-stylesheet href=\"data:text/css,rect{}\"?>", "", false},
  };
  // MaxPixels 100 counts embedded pictures together: one 8 x 8 picture (64) is read, two (128) are
  // not. Only PNG data is accepted, with or without a stated type. Data hidden from a plain text
  // scan by a character reference, an entity or a CDATA split must still be refused, as must a
  // stylesheet processing instruction.
  DecodeLimits limits;
  limits.MaxPixels = 100;
  for (const Case& c : cases) {
    const std::string text = c.prologue + svgDocument("width=\"20\" height=\"10\"", c.content);
    if (c.read) {
      EXPECT_NO_THROW(svgOf(text, limits)) << c.content.substr(0, 100);
    } else {
      EXPECT_THROW(svgOf(text, limits), ESvgError) << c.content.substr(0, 100);
    }
  }
}

// MaxPixels 10000 shrinks the 1000 x 500 request while keeping 2:1. 141 x 70 = 9870 fits, while
// 142 x 71 = 10082 does not, and (70, 35) falls at document x 9.9, in the red band.
TEST(Svg, LargeSizesDrawnWithinThePixelLimit) {
  DecodeLimits limits;
  limits.MaxPixels = 10000;
  std::shared_ptr<TSvgImage> svg = svgOf(kBands, limits);
  ASSERT_TRUE(svg);
  const std::shared_ptr<const TBitmap> raster = svg->rasterAt(1000, 500);
  ASSERT_TRUE(raster);
  EXPECT_LE(uint64_t(raster->Width) * uint64_t(raster->Height), limits.MaxPixels);
  EXPECT_EQ(raster->Width, 141);
  EXPECT_EQ(raster->Height, 70);
  EXPECT_EQ(raster->at(70, 35), kRed);
  // With default limits a 1000000 x 1 request clamps only the width, to kMaxSvgSide.
  const TImageSize thin = svgOf(kBands)->rasterSizeFor(1000000, 1);
  EXPECT_EQ(thin.Width, kMaxSvgSide);
  EXPECT_EQ(thin.Height, 1);
}

// An SVG is cached as the shared document, not a raster: the second load returns the same
// TSvgImage and again reports kOpaque with no mask.
TEST(Svg, KeptInTheCacheAsADocument) {
  TempDir dir;
  lumora::testing::writeFile(dir / "bands.svg", kBands);
  TStringBitmapList cache;
  int transparency = kLowerLeftColor;
  bool fromCache = true;
  std::shared_ptr<TMask> mask;
  const TImage first = loadImageWithCache(cache, (dir / "bands.svg").string(), transparency, fromCache, mask);
  ASSERT_TRUE(first.Svg);
  EXPECT_FALSE(fromCache);
  EXPECT_EQ(transparency, kOpaque);
  EXPECT_FALSE(mask);
  EXPECT_EQ(GetImageWidth(first), 20);
  EXPECT_EQ(GetImageHeight(first), 10);
  // transparency is reset so that the second load must set kOpaque itself, not just keep the first
  // value.
  transparency = kLowerLeftColor;
  const TImage second = loadImageWithCache(cache, (dir / "bands.svg").string(), transparency, fromCache, mask);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(second.Svg, first.Svg);
  EXPECT_EQ(transparency, kOpaque);
  EXPECT_FALSE(mask);
}

}  // namespace
}  // namespace lumora::image

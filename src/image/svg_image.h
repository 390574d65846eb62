#pragma once
// SVG pictures through librsvg. The document is read once and kept; it is drawn at the size the page shows
// it, not drawn once and stretched, and the last few sizes drawn are kept for the next paint.
//
// Nothing outside the bytes is ever read: the document is loaded from memory without a base file, so
// librsvg refuses every reference to another file or address, and the XML parser's external entities load
// nothing. Pictures the document embeds itself (data: addresses) are drawn by librsvg's own decoders,
// outside our limits, so they are checked first: only PNG, JPEG, GIF and BMP pictures, whose headers our
// decoders read, within the pixel limit between them all (see svg_embedded.h). An SVG embedded in an SVG
// is refused: librsvg draws it at a size of its own reckoning (its viewBox, or the extent of its shapes)
// that no limit of ours bounds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "image/image_types.h"

namespace lumora::image {

// SVG documents are read up to this size. What librsvg spends grows with the document, not with the pixels,
// and cannot be interrupted: 10 MB of plain shapes (180,000 rectangles) take 0.8 s to read, 0.7 s to draw
// at 1200 x 600 and 420 MB while kept; illustrations, embedded photographs included, stay below 8 MB.
inline constexpr size_t kMaxSvgBytes = size_t(8) << 20;
// Elements drawn through <use> besides the document's own, at most. A few levels of references drawing
// ten each reach millions from a kilobyte, and a reference back to an element that holds it draws the
// levels again (librsvg stops only at an element it is already drawing): 100,000 take about a second, a
// sprite sheet's icons a few thousand. librsvg's own bound, half a million, is reached only after seconds.
inline constexpr uint64_t kMaxSvgUseElements = 100000;
// The size of a document that names none (nor a proportion): the default size of a replaced element.
inline constexpr int kDefaultSvgWidth = 300;
inline constexpr int kDefaultSvgHeight = 150;
// Sizes are cut to this many pixels a side, cairo's largest surface.
inline constexpr int kMaxSvgSide = 32767;

class ESvgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the bytes start as an SVG document does: a byte-order mark, an XML declaration, comments and a
// document type may come before the <svg> element.
bool looksLikeSvg(const uint8_t* data, size_t size);

class TSvgImage {
 public:
  struct TDocument;  // librsvg's handle
  TSvgImage(std::unique_ptr<TDocument> document, int width, int height, const DecodeLimits& limits);
  ~TSvgImage();
  TSvgImage(const TSvgImage&) = delete;
  TSvgImage& operator=(const TSvgImage&) = delete;

  // The size the document gives itself in CSS pixels: its width and height; one of them and the
  // proportion of its viewBox; 300 pixels wide with that proportion; or 300 x 150.
  int Width = 0, Height = 0;
  // What the document gives of that itself (CSS backgrounds size a picture from these): a width and a height
  // in absolute units, and the proportion of its viewBox (0 when it has none).
  bool OwnWidth = false, OwnHeight = false;
  double Ratio = 0;

  // The document drawn to fill width x height (its own preserveAspectRatio decides how it fits), shared
  // and kept for the next request of that size. A size beyond the limits is drawn smaller, in proportion,
  // for the painter to stretch. Null for an empty size or when librsvg could not draw it.
  std::shared_ptr<const TBitmap> rasterAt(int width, int height);
  // The pixels rasterAt draws for a wanted width x height.
  TImageSize rasterSizeFor(int width, int height) const;

 private:
  struct TRaster {
    TImageSize Size;
    std::shared_ptr<const TBitmap> Bitmap;  // null when librsvg could not draw that size
  };
  std::unique_ptr<TDocument> document_;
  DecodeLimits limits_;
  std::vector<TRaster> rasters_;  // the most recently used last
};

// Reads an SVG document of at most kMaxSvgBytes. Throws ESvgError for a damaged document, one that embeds
// a picture it may not (see above), one that draws too much through <use>, or one larger than the limit.
std::shared_ptr<TSvgImage> readSvg(const uint8_t* data, size_t size, const DecodeLimits& limits = {});

}  // namespace lumora::image

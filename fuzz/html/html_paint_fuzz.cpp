// Whole pages built, laid out and painted: any bytes are painted at two widths (800 pixels and one of 0, 37
// and 5000, which goes with the input's size) and a few scroll positions onto a canvas that checks what it
// is asked to do (clips pushed and popped in pairs, texts with one advance a character), cut into printed
// pages, and asked what lies under a few points, without a crash, a hang or a runaway. The window painted
// is small and the pages are no more than a few dozen: more of them only repeat the same paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/model/html_document.h"
#include "html/html_fixed_metrics.h"
#include "html/paint/html_pages.h"
#include "html/parse/html_parser.h"

namespace {

using namespace lumora::html;

class TCheckingCanvas : public ICanvas {
 public:
  void fillRect(const TRect&, TColor) override { ++calls; }
  void frameRect(const TRect&, TColor, int Width, TPenStyle) override {
    if (Width < 0) std::abort();
    ++calls;
  }
  void drawLine(TPoint, TPoint, TColor, int Width, TPenStyle) override {
    if (Width < 0) std::abort();
    ++calls;
  }
  void drawPolygon(const std::vector<TPoint>& Points, TColor, TColor) override {
    if (Points.size() < 3) std::abort();
    ++calls;
  }
  void drawEllipse(const TRect&, TColor, TColor) override { ++calls; }
  void drawText(int, int, TFontHandle Font, TColor, std::u16string_view Text, const int* Advances, TColor) override {
    if (Font == kNoFont || (!Text.empty() && !Advances)) std::abort();
    for (size_t i = 0; i < Text.size(); ++i) sink += Advances[i];  // every advance is there to read
    ++calls;
  }
  void drawImage(const lumora::image::TBitmap& Image, const lumora::image::TMask* Mask, const TRect& Source,
                 const TRect&) override {
    if (Source.Left < 0 || Source.Top < 0 || Source.Right > Image.Width || Source.Bottom > Image.Height) std::abort();
    if (Mask && (Mask->Width != Image.Width || Mask->Height != Image.Height)) std::abort();
    ++calls;
  }
  void pushClip(const std::vector<TRect>&) override { ++depth; }
  void popClip() override {
    if (--depth < 0) std::abort();
  }
  void pushRoundedClip(const TRoundedRect& Shape, bool) override {
    checkRadii(Shape);
    ++depth;
  }
  void fillRoundedRect(const TRoundedRect& Shape, TColor) override {
    checkRadii(Shape);
    ++calls;
  }
  void fillGradient(const TRect&, const TGradient& Gradient) override {
    // At least two stops, their offsets from 0 to 1 in order; a radial gradient's radii not negative.
    if (Gradient.Stops.size() < 2) std::abort();
    double last = 0;
    for (const TGradientStop& stop : Gradient.Stops) {
      if (!(stop.Offset >= last && stop.Offset <= 1)) std::abort();
      last = stop.Offset;
    }
    if (Gradient.Radial && !(Gradient.X1 >= 0 && Gradient.Y1 >= 0)) std::abort();
    ++calls;
  }
  void pushOpacity(int Alpha) override {
    if (Alpha < 0 || Alpha > 255) std::abort();
    ++opacityDepth;
  }
  void popOpacity() override {
    if (--opacityDepth < 0) std::abort();
  }
  // Corners never overlap: the radii of a side fit in it.
  static void checkRadii(const TRoundedRect& Shape) {
    const auto& r = Shape.Radii;
    const int w = Shape.Box.Right - Shape.Box.Left, h = Shape.Box.Bottom - Shape.Box.Top;
    for (const TPoint& c : r)
      if (c.X < 0 || c.Y < 0) std::abort();
    if (r[0].X + r[1].X > w + 1 || r[3].X + r[2].X > w + 1 || r[0].Y + r[3].Y > h + 1 || r[1].Y + r[2].Y > h + 1)
      std::abort();
  }
  int depth = 0;
  int opacityDepth = 0;
  long calls = 0;
  long sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pages beyond this size only repeat what smaller ones reach, at the price of the fuzzer's speed.
  if (size > 16 * 1024) return 0;
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  TSectionList doc(&host);
  doc.DocumentPath = "/nonexistent/page.htm";
  doc.SetDefaults();
  ParseHtmlText(std::string(reinterpret_cast<const char*>(data), size), doc);
  // A selection over part of the page, so selected runs are painted too.
  doc.Interaction->SelStart = static_cast<int>(size % 7);
  doc.Interaction->SelEnd = doc.Interaction->SelStart + static_cast<int>(size % 50);
  static constexpr int kOtherWidths[] = {0, 37, 5000};
  for (const int width : {800, kOtherWidths[size % 3]}) {
    int scrollWidth = 0;
    const int height = doc.LayOut(metrics, 600, width, scrollWidth);
    // Printed pages: they follow one another from the top to the bottom, none taller than asked. Short
    // pages (some lines and pictures taller than a page) on a page of any height, but a few dozen at most.
    for (const int pageHeight : {1000, std::max(17, height / 40)}) {
      const std::vector<TPageSlice> pages = cutPages(doc, pageHeight);
      int top = 0;
      for (const TPageSlice& page : pages) {
        if (page.Top != top || page.Bottom - page.Top > pageHeight || (page.Bottom <= page.Top && pages.size() > 1))
          std::abort();
        top = page.Bottom;
      }
      if (top != std::max(0, doc.DocumentHeight)) std::abort();
    }
    for (const int y : {0, height / 2, height - 100, -50}) {
      TCheckingCanvas canvas;
      doc.paintBackground(canvas, {0, 0, 400, 300}, 0, y);
      doc.Paint(canvas, metrics, {0, 0, 400, 300}, 0, y);
      if (canvas.depth != 0 || canvas.opacityDepth != 0) std::abort();
      // What lies under a few points of what was just painted.
      for (const int py : {y + 10, y + 290}) {
        doc.LinkAtPoint(50, py);
        doc.PositionAtPoint(300, py);
      }
    }
  }
  return 0;
}

#pragma once
// The HTML engine's host on Qt: installed fonts realised into handles with their metrics and advances, and
// a canvas that draws through a QPainter following the pixel rules of html/html_host.h.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "html/html_host.h"
#include "html/style/html_style_font.h"

namespace lumora::viewer {

// The engine's colour as a Qt colour: red in the low byte; system colours through the application
// palette; "none" is transparent.
QColor toQColor(html::TColor color, const QPalette& palette = QPalette());

// Maps the Windows font names publications and windows ask for to the metric-compatible fonts of Linux
// (Liberation, DejaVu). QtTextMetrics installs them when the first one is made.
void installFontSubstitutes();

// The Qt font for an engine font request (pixel size is the character height, as the engine asks).
QFont toQFont(const html::TFontRequest& request);

// Fonts through Qt. Each distinct request is realised once; its metrics and the advances of the
// characters measured in it are kept with its handle for the life of this object.
class QtTextMetrics : public html::ITextMetrics {
 public:
  QtTextMetrics();
  // A family is installed when Qt knows it, directly or through the program's substitutions (so pages that
  // ask for "Arial" or "Times New Roman" find the metric twins installed here).
  bool isFontInstalled(std::string_view family) const override;
  // Only the families the system has by that name: neither the program's substitutions nor fontconfig's
  // look-alikes count.
  bool hasFamily(std::string_view family) const override;
  // A page's font goes into Qt's database for the application until removeFont.
  std::optional<html::TAddedFont> addFont(std::string_view sfnt) override;
  void removeFont(int id) override;
  html::TFontHandle realizeFont(const html::TFontRequest& request) override;
  const html::TRealizedFont& fontMetrics(html::TFontHandle font) const override;
  int textAdvances(html::TFontHandle font, std::u16string_view text, int* advances) override;

  // The Qt font and its raw form (for drawing glyph runs) behind a handle.
  const QFont& qtFont(html::TFontHandle Font) const { return entry(Font).font; }
  const QRawFont& rawFont(html::TFontHandle font) const { return entry(font).raw; }

 private:
  struct Entry {
    html::TFontRequest request;
    QFont font;
    QFontMetricsF qtMetrics;
    QRawFont raw;
    html::TRealizedFont metrics;
    // Advances in 64ths of a pixel: U+0000..U+00FF (-1 until measured) and the other characters met.
    std::array<int, 256> latin;
    std::unordered_map<char16_t, int> others;
  };
  struct RequestHash {
    size_t operator()(const html::TFontRequest& r) const;
  };
  const Entry& entry(html::TFontHandle font) const;
  // The advance in 64ths of the character at I that the Latin table does not hold yet (measured and kept),
  // of any other character, or of a surrogate pair (I then moves to its second half). Apart from
  // textAdvances, whose loop over cached Latin text stays small.
  static int measureAdvance(Entry& e, std::u16string_view text, size_t& i);
  void forgetFamilies(const QStringList& families);

  std::deque<Entry> fonts_;  // handle - 1; a deque keeps entries in place as it grows
  // Asking Qt's font database is slow and pages ask for the same few families for every element.
  mutable std::unordered_map<std::string, bool> installed_;
  // The system's family names in lower case, read on first use and again after a page's font came or went.
  mutable std::optional<std::unordered_set<std::string>> families_;
  std::unordered_map<html::TFontRequest, html::TFontHandle, RequestHash> handles_;
};

class QtCanvas : public html::ICanvas {
 public:
  QtCanvas(QPainter& Painter, QtTextMetrics& Metrics) : painter_(Painter), metrics_(Metrics), fonts_(&Metrics) {}
  // Text in fonts realised by any other metrics (the fixed ones) is drawn as one filled box a character,
  // its advance wide and the font's cell high, so a page looks the same on every machine.
  QtCanvas(QPainter& Painter, html::ITextMetrics& Metrics) : painter_(Painter), metrics_(Metrics), fonts_(nullptr) {}
  ~QtCanvas() override;

  void fillRect(const html::TRect& rect, html::TColor color) override;
  void frameRect(const html::TRect& rect, html::TColor color, int width, html::TPenStyle style) override;
  void drawLine(html::TPoint from, html::TPoint to, html::TColor color, int width, html::TPenStyle style) override;
  void drawPolygon(const std::vector<html::TPoint>& points, html::TColor fill, html::TColor outline) override;
  void drawEllipse(const html::TRect& box, html::TColor fill, html::TColor outline) override;
  void drawText(int x, int y, html::TFontHandle font, html::TColor color, std::u16string_view text, const int* advances,
                html::TColor background) override;
  void drawImage(const image::TBitmap& Image, const image::TMask* mask, const html::TRect& source,
                 const html::TRect& dest) override;
  void pushClip(const std::vector<html::TRect>& rects) override;
  void popClip() override;
  void pushRoundedClip(const html::TRoundedRect& shape, bool outside) override;
  void fillRoundedRect(const html::TRoundedRect& shape, html::TColor color) override;
  void fillGradient(const html::TRect& rect, const html::TGradient& gradient) override;
  void pushOpacity(int alpha) override;
  void popOpacity() override;
  html::TColor resolveColor(html::TColor color) const override;

 private:
  void setPenAndBrush(html::TColor fill, html::TColor outline);
  // Text as one box a character, for fonts this canvas cannot draw.
  void drawTextBoxes(int x, int y, int cellHeight, html::TColor color, std::u16string_view text, const int* advances);
  // The characters themselves, `Fallback` for those the font lacks.
  void drawGlyphs(int x, int baseline, html::TFontHandle font, const QFont& fallback, std::u16string_view text,
                  const int* advances);

  QPainter& painter_;
  html::ITextMetrics& metrics_;
  QtTextMetrics* fonts_;  // null: text as boxes
  int saved_ = 0;         // clip levels pushed
};

}  // namespace lumora::viewer

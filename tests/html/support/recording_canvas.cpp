/*
 * Turns each canvas call into one text line appended to Lines, in call order, so painting tests
 * can compare a drawing as a list of strings. Shared formatters render colours, rectangles,
 * points, pen styles, rounded shapes and gradient numbers. colorText and rectText are also
 * exported so tests can build the lines they expect. drawText is the only call that needs outside
 * state: it asks the metrics given at construction which request a font handle was realised from,
 * and names the font by that request.
 */
#include "html/support/recording_canvas.h"

#include <cmath>
#include <cstdio>

#include "html/parse/html_codepage.h"
#include "html/support/fixed_host.h"

namespace lumora::html::testing {
namespace {

std::string pointText(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

const char* penText(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::Dash: return "dash";
    case TPenStyle::Dot: return "dot";
    case TPenStyle::Clear: return "clear";
    case TPenStyle::Solid: break;
  }
  // Solid, and any value outside the listed ones, prints as "solid".
  return "solid";
}

}  // namespace

std::string colorText(TColor Color) {
  if (Color == kColorNone) return "none";
  const auto bits = static_cast<uint32_t>(Color);
  // A top byte of 0xFF marks a system colour, identified by its low byte alone.
  if ((bits & 0xFF000000u) == 0xFF000000u) return "sys:" + std::to_string(bits & 0xFF);
  char text[10];
  // Red sits in the low byte, so the value 0x0000FF prints as "#ff0000".
  std::snprintf(text, sizeof text, "#%02x%02x%02x", bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
  // The alpha digits overwrite the terminator at offset 7. snprintf's limit of 3 writes two digits
  // and a new terminator, which fills the 10-byte buffer exactly.
  if (const int alpha = colorAlpha(Color); alpha < 255) std::snprintf(text + 7, 3, "%02x", alpha);
  return text;
}

std::string rectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

void TRecordingCanvas::fillRect(const TRect& Rect, TColor Color) {
  Lines.push_back("fillRect " + rectText(Rect) + " " + colorText(Color));
}

void TRecordingCanvas::frameRect(const TRect& Rect, TColor Color, int Width, TPenStyle Style) {
  Lines.push_back("frameRect " + rectText(Rect) + " " + colorText(Color) + " w=" + std::to_string(Width) + " " +
                  penText(Style));
}

void TRecordingCanvas::drawLine(TPoint From, TPoint To, TColor Color, int Width, TPenStyle Style) {
  Lines.push_back("drawLine " + pointText(From) + " " + pointText(To) + " " + colorText(Color) +
                  " w=" + std::to_string(Width) + " " + penText(Style));
}

void TRecordingCanvas::drawPolygon(const std::vector<TPoint>& Points, TColor Fill, TColor Outline) {
  std::string line = "drawPolygon";
  for (const TPoint& p : Points) line += " " + pointText(p);
  Lines.push_back(line + " fill=" + colorText(Fill) + " line=" + colorText(Outline));
}

void TRecordingCanvas::drawEllipse(const TRect& Box, TColor Fill, TColor Outline) {
  Lines.push_back("drawEllipse " + rectText(Box) + " fill=" + colorText(Fill) + " line=" + colorText(Outline));
}

void TRecordingCanvas::drawText(int X, int Y, TFontHandle Font, TColor Color, std::u16string_view Text,
                                const int* Advances, TColor Background) {
  // The handle alone carries no name, so the request it was realised from supplies the name,
  // height and style flags.
  const TFontRequest& f = metrics_.request(Font);
  std::string font = f.Name + "/" + std::to_string(f.Height);
  if (f.Style & kFontBold) font += "/b";
  if (f.Style & kFontItalic) font += "/i";
  if (f.Style & kFontUnderline) font += "/u";
  if (f.Style & kFontStrikeOut) font += "/s";
  std::string advances;
  // One advance is printed per UTF-16 unit of Text. A null Advances prints "-" instead of an empty
  // list.
  for (size_t i = 0; Advances && i < Text.size(); ++i) advances += (i ? "," : "") + std::to_string(Advances[i]);
  Lines.push_back("drawText " + pointText({X, Y}) + " " + font + " " + colorText(Color) + " \"" + wideToUtf8(Text) +
                  "\" " + (Advances ? advances : "-") + " bg=" + colorText(Background));
}

void TRecordingCanvas::drawImage(const image::TBitmap& Image, const image::TMask* Mask, const TRect& Source,
                                 const TRect& Dest) {
  // Only the bitmap's size and whether a mask was given are recorded, not its pixels.
  Lines.push_back("drawImage " + std::to_string(Image.Width) + "x" + std::to_string(Image.Height) +
                  (Mask ? " mask" : " nomask") + " src=" + rectText(Source) + " dest=" + rectText(Dest));
}

void TRecordingCanvas::pushClip(const std::vector<TRect>& Rects) {
  std::string line = "pushClip";
  for (const TRect& r : Rects) line += " " + rectText(r);
  Lines.push_back(line);
}

void TRecordingCanvas::popClip() { Lines.push_back("popClip"); }

namespace {

std::string shapeText(const TRoundedRect& Shape) {
  std::string text = rectText(Shape.Box) + " r=";
  // The four corner radii print in stored order, each as X/Y, separated by commas.
  for (size_t i = 0; i < 4; ++i)
    text += (i ? "," : "") + std::to_string(Shape.Radii[i].X) + "/" + std::to_string(Shape.Radii[i].Y);
  return text;
}

std::string numberText(double v) {
  char text[32];
  // %.4g keeps lines short, for example 70.7107 prints as "70.71". Values below 5e-5 in magnitude
  // print as "0", so rounding noise and negative zero do not change the expected text.
  std::snprintf(text, sizeof text, "%.4g", std::abs(v) < 5e-5 ? 0.0 : v);
  return text;
}

}  // namespace

void TRecordingCanvas::pushRoundedClip(const TRoundedRect& Shape, bool Outside) {
  Lines.push_back("pushRoundedClip " + shapeText(Shape) + (Outside ? " outside" : ""));
}

void TRecordingCanvas::fillRoundedRect(const TRoundedRect& Shape, TColor Color) {
  Lines.push_back("fillRoundedRect " + shapeText(Shape) + " " + colorText(Color));
}

void TRecordingCanvas::fillGradient(const TRect& Rect, const TGradient& Gradient) {
  std::string line = "fillGradient " + rectText(Rect) + " " + (Gradient.Repeating ? "repeating-" : "") +
                     (Gradient.Radial ? "radial " : "linear ") + numberText(Gradient.X0) + "," +
                     numberText(Gradient.Y0) + " " + numberText(Gradient.X1) + "," + numberText(Gradient.Y1);
  // Each stop prints as offset:colour, so 0.5 and green give "0.5:#00ff00".
  for (const TGradientStop& stop : Gradient.Stops) line += " " + numberText(stop.Offset) + ":" + colorText(stop.Color);
  Lines.push_back(line);
}

void TRecordingCanvas::pushOpacity(int Alpha) { Lines.push_back("pushOpacity " + std::to_string(Alpha)); }

void TRecordingCanvas::popOpacity() { Lines.push_back("popOpacity"); }

}  // namespace lumora::html::testing

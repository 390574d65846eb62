#pragma once
// Painting a laid-out document onto an ICanvas: what one paint carries down the item tree, and the drawing
// helpers blocks, cells, rules and frames share.
//
// Layout leaves every item in document coordinates; a paint shows the part of the document inside a clip
// rectangle (document coordinates) and draws it moved by (DX, DY), so the canvas pixel of document point
// (x, y) is (x + DX, y + DY). Only what meets the clip rectangle is drawn: sections and lines within 40
// pixels of it, table rows by their tallest cell, cell content within 200 pixels.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/html_host.h"
#include "html/style/css_box_paint.h"
#include "html/style/html_reading_theme.h"
#include "html/style/html_style_box.h"

namespace lumora::html {

class TImageObj;
class TFontObj;
class TSection;
class TFormControlObj;
class TSectionList;

// Border style codes.
enum TBorderStyleCode : int {
  kBorderNone = 0,
  kBorderSolid = 1,
  kBorderInset = 2,
  kBorderOutset = 3,
  kBorderGroove = 4,
  kBorderRidge = 5,
  kBorderDashed = 6,
  kBorderDotted = 7,
  kBorderDouble = 8,
};

// A background picture of a block, a cell or the document: requested from the host on first paint.
struct TBackgroundPicture {
  std::string Url;
  bool Requested = false;
  image::TImage Image;
  std::shared_ptr<image::TMask> Mask;
  std::shared_ptr<const image::TBitmap> Raster;  // an SVG picture, drawn at its own size
};

// What a colour stands for, for the reading theme: text, a link's text, a background, or a border or rule.
enum class TColorRole { Text, Link, Background, Line };

// Draws through another canvas with every colour taken in one role of a reading theme (borders and rules
// that mix system colours and the page's own).
class TThemedCanvas : public ICanvas {
 public:
  TThemedCanvas(ICanvas& inner, const TReadingTheme& theme, TColorRole role)
      : inner_(inner), theme_(theme), role_(role) {}
  void fillRect(const TRect& rect, TColor color) override { inner_.fillRect(rect, map(color)); }
  void frameRect(const TRect& rect, TColor color, int width, TPenStyle style) override {
    inner_.frameRect(rect, map(color), width, style);
  }
  void drawLine(TPoint from, TPoint to, TColor color, int width, TPenStyle style) override {
    inner_.drawLine(from, to, map(color), width, style);
  }
  void drawPolygon(const std::vector<TPoint>& points, TColor fill, TColor outline) override {
    inner_.drawPolygon(points, map(fill), map(outline));
  }
  void drawEllipse(const TRect& box, TColor fill, TColor outline) override {
    inner_.drawEllipse(box, map(fill), map(outline));
  }
  void drawText(int x, int y, TFontHandle font, TColor color, std::u16string_view text, const int* advances,
                TColor background) override {
    inner_.drawText(x, y, font, map(color), text, advances, theme_.background(inner_.resolveColor(background)));
  }
  void drawImage(const image::TBitmap& image, const image::TMask* mask, const TRect& source,
                 const TRect& dest) override {
    inner_.drawImage(image, mask, source, dest);
  }
  void pushClip(const std::vector<TRect>& rects) override { inner_.pushClip(rects); }
  void popClip() override { inner_.popClip(); }
  void pushRoundedClip(const TRoundedRect& shape, bool outside) override { inner_.pushRoundedClip(shape, outside); }
  void fillRoundedRect(const TRoundedRect& shape, TColor color) override { inner_.fillRoundedRect(shape, map(color)); }
  void fillGradient(const TRect& rect, const TGradient& gradient) override {
    TGradient themed = gradient;
    for (TGradientStop& stop : themed.Stops) stop.Color = map(stop.Color);
    inner_.fillGradient(rect, themed);
  }
  void pushOpacity(int alpha) override { inner_.pushOpacity(alpha); }
  void popOpacity() override { inner_.popOpacity(); }
  TColor resolveColor(TColor color) const override { return inner_.resolveColor(color); }
  TColor map(TColor color) const;

 private:
  ICanvas& inner_;
  const TReadingTheme& theme_;
  TColorRole role_;
};

struct TPaintContext {
  TPaintContext(ICanvas& Canvas, ITextMetrics& Metrics, const TRect& Clip, int DX, int DY)
      : Canvas(Canvas), Metrics(Metrics), Clip(Clip), DX(DX), DY(DY) {}
  ICanvas& Canvas;
  ITextMetrics& Metrics;
  TRect Clip;          // document coordinates
  int DX = 0, DY = 0;  // document to canvas
  // Floating images met in the text (with the section they sit in), drawn after everything else.
  struct TFloat {
    TImageObj* Image;
    const TSection* Section;
  };
  std::vector<TFloat> Floats;
  // Form controls placed by this paint (the rest are hidden when the view scrolled).
  std::vector<TFormControlObj*> PlacedControls;
  int TableDepth = 0;
  // The reader's theme, or null for the page as written.
  const TReadingTheme* Theme = nullptr;

  // Color as the theme shows it in Role.
  TColor themed(TColor color, TColorRole role) const {
    return Theme ? TThemedCanvas(Canvas, *Theme, role).map(color) : color;
  }

  TRect toCanvas(const TRect& r) const { return {r.Left + DX, r.Top + DY, r.Right + DX, r.Bottom + DY}; }
  TPoint toCanvas(TPoint p) const { return {p.X + DX, p.Y + DY}; }
  // Whether document rows [Top, Bottom) come within Margin pixels of the clip rectangle.
  bool meetsVertically(int top, int bottom, int margin = 0) const {
    return bottom + margin > Clip.Top && top - margin < Clip.Bottom;
  }
};

// Each of red, green and blue times 0.75, rounded (system colours resolved first).
TColor Darken(const ICanvas& Canvas, TColor Color);

// The four sides of a border between Outer and Inner (canvas coordinates), each as the mitred
// quadrilateral of its side. Styles and Colors are in the order left, top, right, bottom. Very tall boxes are
// clamped to -200 .. 5000 first, which keeps coordinates small.
void DrawBorder(ICanvas& Canvas, TRect Outer, TRect Inner, TColor Background, const std::array<int, 4>& Styles,
                const std::array<TColor, 4>& Colors);

// A 3D frame: Width 1 is a rectangle of lines (left and top in the first colour, right and bottom in the
// second; raised puts Light first); wider frames are solid borders grown outward from Rect.
void DrawRaisedFrame(ICanvas& Canvas, TRect Rect, int Width, bool Raised, TColor Dark, TColor Light);
// DrawRaisedFrame in the document's default 3D colours.
void DrawDefaultFrame(const TSectionList& Document, ICanvas& Canvas, const TRect& Rect, int Width, bool Raised);

// Tiles Picture over Box (canvas coordinates; the part inside Visible is drawn) from the position records:
// repeat in a direction tiles from an origin left of (above) the box; otherwise one column (row) at the
// position. A picture 1 pixel wide or high is stretched over the extent it covers instead of tiled.
void drawBackgroundTiles(ICanvas& canvas, const TRect& box, const TRect& visible, const image::TBitmap& picture,
                         const image::TMask* mask, const TBackgroundPosition& horizontal,
                         const TBackgroundPosition& vertical);

// An image of Section in its box where layout put it: the picture stretched to the box (inside its border),
// the placeholder with the ALT text while there is none, the border in its run's text colour and the focus
// rectangle of a focused link.
void paintImageObject(TPaintContext& context, TImageObj& image, const TSection& section);

// Where a form control sits while no native one is shown there: a sunken box (white unless the control
// has a background colour of its own).
void paintControlStandIn(const TSectionList& document, ICanvas& canvas, const TRect& box, TColor background);

// The picture of Url through the document's host (requested once; nothing when images are off, the host
// has none or owes it still).
const image::TBitmap* backgroundBitmap(TSectionList& document, std::shared_ptr<TBackgroundPicture>& picture,
                                       const std::string& url, const image::TMask*& mask);

// --- Boxes of pages of today (html_paint_box.cpp) ---

// The border, padding and content boxes of a block in canvas coordinates.
struct TBoxGeometry {
  TRect Border, Padding, Content;
};
struct TSize2D {
  double W = 0, H = 0;
};
// The border box with the corners Paint asks for, in pixels: percentages of the box's width (horizontal
// radii) and height (vertical ones), curves that would overlap made smaller together.
TRoundedRect roundedBorderBox(const TBoxPaint& paint, const TRect& border);
// Gradient as the canvas draws it in Tile: the gradient line (or ray) from the box, the stops placed on it
// (missing positions filled in) as offsets from 0 to 1.
TGradient gradientIn(const TGradientImage& gradient, const TRect& tile);
// The size of one tile of Layer in a positioning area AreaW x AreaH, for a picture of its own width, height
// and proportion (width / height, 0 for none) where it has them; a gradient has none.
TSize2D backgroundTileSize(const TBackgroundLayer& layer, double areaW, double areaH, std::optional<double> ownW,
                           std::optional<double> ownH, double ratio);
// The outer (or inset) shadows of Paint, around Border (inside Padding), the first one on top.
void paintBoxShadows(ICanvas& canvas, const TBoxPaint& paint, const TBoxGeometry& box, bool inset);
// The background colour and layers of a box, each layer clipped to its box (rounded) and tiled from its origin
// box; Pictures keeps the pictures of the layers between paints.
void paintBoxBackground(TPaintContext& context, TSectionList& document, const TBoxPaint& paint,
                        std::vector<std::shared_ptr<TBackgroundPicture>>& pictures, const TBoxGeometry& box,
                        TColor color);
// A border along rounded corners: the ring between the rounded border box and the padding box (its corners
// what the border leaves of the curves), each side in its colour (every style drawn solid).
void paintRoundedBorder(ICanvas& canvas, const TBoxPaint& paint, const TRect& border, const TRect& padding,
                        const std::array<int, 4>& styles, const std::array<TColor, 4>& colors);

// The scroll bars of a scroll box of a page of today, inside its padding box: a track and a thumb sized by the
// share of the content in view.
class TBlock;
void paintScrollBars(TPaintContext& context, const TBlock& block);

}  // namespace lumora::html

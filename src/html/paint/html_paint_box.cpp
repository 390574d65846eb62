// Painting the boxes of pages of today: shadows, background layers (pictures and gradients sized,
// positioned, repeated and clipped), rounded corners and borders along them.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "html/model/html_document.h"
#include "html/layout/html_layout_scroll.h"
#include "html/paint/html_paint.h"
#include "html/paint/html_paint_internal.h"
#include "image/svg_image.h"

namespace lumora::html {
namespace {

// Tiles of one layer drawn at most: a picture of a pixel repeated over a page would make a call of each.
constexpr long kMaxTiles = 20000;

// Clamps to ±1e6 before rounding, so lround and the int cast always get a value well inside int
// range; halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int px(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); }

TRect boxOf(const TBoxGeometry& g, TBackgroundBox box) {
  // Any value other than Border or Padding selects the content rectangle.
  return box == TBackgroundBox::Border ? g.Border : box == TBackgroundBox::Padding ? g.Padding : g.Content;
}

// Curves that would overlap along a side made smaller together, in proportion.
void fitRadii(TRoundedRect& shape) {
  auto& r = shape.Radii;
  // A negative extent counts as zero; then any curve on that side gives a factor of 0, and every
  // corner becomes square.
  const double w = std::max(0, shape.Box.Right - shape.Box.Left), h = std::max(0, shape.Box.Bottom - shape.Box.Top);
  // One factor, the smallest over the four sides, scales every corner so each keeps its
  // proportion: width 100 with top radii 80 and 60 gives f = 100/140, so 80 becomes 57 and 60
  // becomes 42 after truncation.
  double f = 1;
  const auto limit = [&](double side, double a, double b) {
    if (a + b > side) f = std::min(f, side / (a + b));
  };
  // Radii run top-left, top-right, bottom-right, bottom-left: the top side sums X of 0 and 1, the
  // right side Y of 1 and 2.
  limit(w, r[0].X, r[1].X);
  limit(h, r[1].Y, r[2].Y);
  limit(w, r[2].X, r[3].X);
  limit(h, r[3].Y, r[0].Y);
  // No side overflowing leaves the radii exactly as given.
  if (f >= 1) return;
  for (TPoint& c : r) {
    // Truncation can bring one axis to 0; such a corner is made square in both axes, so no curve
    // is flat on one side.
    c = {static_cast<int>(c.X * f), static_cast<int>(c.Y * f)};
    if (c.X == 0 || c.Y == 0) c = {0, 0};
  }
}

// The radii of a box inside Outer by the widths between them (a corner keeps what its border leaves).
TRoundedRect shrink(const TRoundedRect& outer, const TRect& inner) {
  // The four gaps between the outer and inner edges, that is, the border widths on each side.
  const int l = inner.Left - outer.Box.Left, t = inner.Top - outer.Box.Top;
  const int r = outer.Box.Right - inner.Right, b = outer.Box.Bottom - inner.Bottom;
  TRoundedRect out{inner, outer.Radii};
  // Each corner loses the widths of the two sides meeting there: top-left loses left and top,
  // bottom-right loses right and bottom. A 10x10 radius with left 4 and top 12 gives 6 and 0, so a
  // square corner.
  const int dx[4] = {l, r, r, l}, dy[4] = {t, t, b, b};
  for (size_t i = 0; i < 4; ++i) {
    out.Radii[i].X = std::max(0, out.Radii[i].X - dx[i]);
    out.Radii[i].Y = std::max(0, out.Radii[i].Y - dy[i]);
    if (out.Radii[i].X == 0 || out.Radii[i].Y == 0) out.Radii[i] = {0, 0};
  }
  // Refitted in case the smaller inner box still cannot hold the curves left.
  fitRadii(out);
  return out;
}

// A shape grown by D pixels on every side, its curves with it (a square corner stays square).
TRoundedRect grow(const TRoundedRect& shape, int d) {
  // The box moves outward by D on each side; a negative D moves it inward, as the inset shadows
  // use it.
  TRoundedRect out{{shape.Box.Left - d, shape.Box.Top - d, shape.Box.Right + d, shape.Box.Bottom + d}, shape.Radii};
  for (TPoint& r : out.Radii) {
    // Square corners stay square; a curved one grows or shrinks by D, never below zero.
    if (r.X == 0 || r.Y == 0) continue;
    r.X = std::max(0, r.X + d);
    r.Y = std::max(0, r.Y + d);
  }
  // An inward D can leave curves larger than the box, so they are scaled down together.
  fitRadii(out);
  return out;
}

void pushShapeClip(ICanvas& canvas, const TRoundedRect& shape) {
  // By its uses here, false keeps what lies inside the shape and true keeps what lies outside it;
  // a box with no curves takes the plain rectangle clip.
  if (shape.rounded()) canvas.pushRoundedClip(shape, false);
  else canvas.pushClip({shape.Box});
}

void fillShape(ICanvas& canvas, const TRoundedRect& shape, TColor color) {
  // Square boxes take the plain rectangle fill.
  if (shape.rounded()) canvas.fillRoundedRect(shape, color);
  else canvas.fillRect(shape.Box, color);
}

TColor scaledAlpha(TColor color, double share) {
  // Transparent stays transparent whatever the share.
  if (color == kColorNone) return color;
  // The alpha is multiplied and rounded: alpha 200 at share 1/4 gives 50. Anything that rounds to
  // 0 becomes kColorNone; the low 24 bits keep the colour.
  const int alpha = static_cast<int>(std::lround(colorAlpha(color) * share));
  return alpha <= 0 ? kColorNone : colorWithAlpha(color & 0xFFFFFF, std::min(alpha, 255));
}

// A colour between A and B (Share of the way to B), alpha included.
TColor mix(TColor a, TColor b, double share) {
  // Transparent takes the colour of the other side (a fade, not a turn towards black or white).
  if (a == kColorNone && b == kColorNone) return kColorNone;
  // The transparent side takes the other side's colour at alpha 1, so only opacity changes.
  // Halfway from transparent to a colour of alpha 255 gives alpha lround(1 + 254 × 0.5) = 128 in
  // that colour.
  if (a == kColorNone) a = colorWithAlpha(b & 0xFFFFFF, 1);
  if (b == kColorNone) b = colorWithAlpha(a & 0xFFFFFF, 1);
  // The three channels sit at bits 0, 8 and 16, and each is interpolated on its own.
  const auto part = [&](TColor c, int shift) { return (c >> shift) & 0xFF; };
  const int alphaA = colorAlpha(a), alphaB = colorAlpha(b);
  const auto lerp = [&](double x, double y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
  const int alpha = lerp(alphaA, alphaB);
  // An alpha that reaches 0 gives kColorNone rather than a colour with no opacity.
  if (alpha <= 0) return kColorNone;
  const TColor rgb =
      lerp(part(a, 0), part(b, 0)) | lerp(part(a, 8), part(b, 8)) << 8 | lerp(part(a, 16), part(b, 16)) << 16;
  // Full opacity is returned as the bare colour, without an alpha.
  return alpha >= 255 ? rgb : colorWithAlpha(rgb, alpha);
}

// Draws a soft edge as Steps shapes, each a little larger and fainter: a blur at the cost of a few fills.
int blurSteps(double blur) { return blur <= 0 ? 1 : std::clamp(static_cast<int>(blur / 2), 2, 8); }

}  // namespace

// X radii resolve against the border box's width and Y radii against its height; negatives count
// as 0, and a corner zero on either axis is square.
TRoundedRect roundedBorderBox(const TBoxPaint& paint, const TRect& border) {
  TRoundedRect shape{border, {}};
  const double w = std::max(0, border.Right - border.Left), h = std::max(0, border.Bottom - border.Top);
  std::array<double, 4> rx{}, ry{};
  for (size_t i = 0; i < 4; ++i) {
    rx[i] = std::max(0.0, paint.Radii[i].X.resolve(w));
    ry[i] = std::max(0.0, paint.Radii[i].Y.resolve(h));
    if (rx[i] <= 0 || ry[i] <= 0) rx[i] = ry[i] = 0;
  }
  // Curves that would overlap shrink together, in proportion.
  double f = 1;
  // The same proportional limit as fitRadii, but taken on unrounded values, with truncation only
  // at the end.
  const auto limit = [&](double side, double a, double b) {
    if (a + b > side) f = std::min(f, side / (a + b));
  };
  limit(w, rx[0], rx[1]);
  limit(h, ry[1], ry[2]);
  limit(w, rx[2], rx[3]);
  limit(h, ry[3], ry[0]);
  // Truncation can turn 0.6 into 0 on one axis, so the next loop squares such corners.
  for (size_t i = 0; i < 4; ++i) shape.Radii[i] = {static_cast<int>(rx[i] * f), static_cast<int>(ry[i] * f)};
  for (TPoint& r : shape.Radii)
    if (r.X == 0 || r.Y == 0) r = {0, 0};
  return shape;
}

// Builds the canvas gradient for one tile: the start and end points (or centre and radii) in
// canvas pixels, and stops given as offsets from 0 to 1.
TGradient gradientIn(const TGradientImage& g, const TRect& tile) {
  TGradient out;
  out.Radial = g.Radial;
  out.Repeating = g.Repeating;
  const double w = tile.Right - tile.Left, h = tile.Bottom - tile.Top;
  double length = 0;  // of the gradient line (linear) or ray (radial), in pixels
  double dirX = 0, dirY = 0;
  if (!g.Radial) {
    if (g.CornerX != 0) {
      // Towards a corner: perpendicular to the diagonal between the two corners beside it.
      const double n = std::hypot(w, h);
      // With CornerX 1 and CornerY -1 on a 200x100 tile, the direction is (100, -200)/223.6, about
      // (0.447, -0.894).
      dirX = n > 0 ? g.CornerX * h / n : 0;
      dirY = n > 0 ? g.CornerY * w / n : 0;
    } else {
      // An angle of 0 points up and 90 points right, so the direction is (sin, -cos) with y
      // growing downward.
      const double a = g.Angle * std::numbers::pi / 180;
      dirX = std::sin(a);
      dirY = -std::cos(a);
    }
    // The gradient line's length is such that the lines at right angles to it through its ends
    // touch the farthest corners. Traced: 200x100 at 90 degrees gives 200, so the start is the
    // middle of the left edge.
    length = std::abs(w * dirX) + std::abs(h * dirY);
    out.X0 = tile.Left + w / 2 - dirX * length / 2;
    out.Y0 = tile.Top + h / 2 - dirY * length / 2;
  } else {
    const double cx = g.Centre.x(w), cy = g.Centre.y(h);
    // Distances from the centre to each side of the tile, which the extent keywords choose among.
    const double left = std::abs(cx), right = std::abs(w - cx), top = std::abs(cy), bottom = std::abs(h - cy);
    double rx = 0, ry = 0;
    using E = TGradientImage::TExtent;
    switch (g.Extent) {
      case E::ClosestSide:
        rx = std::min(left, right);
        ry = std::min(top, bottom);
        if (g.Circle) rx = ry = std::min(rx, ry);
        break;
      case E::FarthestSide:
        rx = std::max(left, right);
        ry = std::max(top, bottom);
        if (g.Circle) rx = ry = std::max(rx, ry);
        break;
      case E::ClosestCorner:
      case E::FarthestCorner: {
        const bool closest = g.Extent == E::ClosestCorner;
        const double sx = closest ? std::min(left, right) : std::max(left, right);
        const double sy = closest ? std::min(top, bottom) : std::max(top, bottom);
        if (g.Circle) {
          rx = ry = std::hypot(sx, sy);
        } else {
          // The ellipse of the sides' proportion through that corner.
          rx = sx * std::numbers::sqrt2;
          ry = sy * std::numbers::sqrt2;
        }
        break;
      }
      case E::Explicit:
        rx = g.RadiusX.resolve(w);
        // A circle takes the X radius for both axes.
        ry = g.Circle ? rx : g.RadiusY.resolve(h);
        break;
    }
    out.X0 = tile.Left + cx;
    out.Y0 = tile.Top + cy;
    // For radial, stops are measured along the X radius, and X1/Y1 carry the two radii rather than
    // an end point.
    length = rx;
    out.X1 = rx;
    out.Y1 = ry;
  }
  // Stop positions in pixels: missing ends at 0 and the full length, missing middles spread evenly, none
  // before an earlier one.
  const size_t n = g.Stops.size();
  // -1 marks a position not given.
  std::vector<double> at(n, -1);
  std::vector<bool> given(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (g.Stops[i].Position) {
      at[i] = g.Stops[i].Position->resolve(length);
      given[i] = true;
    }
  }
  // A missing first stop goes to 0; a missing last stop goes to the full length, or to the first
  // stop if that lies further.
  if (!given[0]) at[0] = 0, given[0] = true;
  if (!given[n - 1]) at[n - 1] = std::max(length, at[0]), given[n - 1] = true;
  for (size_t i = 1; i < n; ++i)
    if (given[i]) at[i] = std::max(at[i], at[i - 1] >= 0 ? at[i - 1] : at[i]);
  // Runs of missing stops are spread evenly between the stops around them: 0, unset, unset, 90
  // gives 30 and 60.
  for (size_t i = 1; i < n; ++i) {
    if (given[i]) continue;
    size_t j = i;
    while (!given[j]) ++j;
    for (size_t k = i; k < j; ++k)
      at[k] = at[i - 1] + (at[j] - at[i - 1]) * static_cast<double>(k - i + 1) / static_cast<double>(j - i + 1);
    i = j;
  }
  // A last pass keeps every position at least as far as the one before.
  for (size_t i = 1; i < n; ++i) at[i] = std::max(at[i], at[i - 1]);
  double from = 0, span = length;
  // A repeating gradient's pattern spans from its first stop to its last.
  if (g.Repeating) {
    from = at.front();
    span = at.back() - at.front();
  }
  // Spans of half a pixel or less cannot hold a gradient, so a plain one of the last colour is
  // drawn.
  if (span <= 0.5) {
    // Nothing to spread over: the last colour everywhere (a repeating one as its average would be).
    out.Stops = {{0, g.Stops.back().Color}, {1, g.Stops.back().Color}};
    out.Repeating = false;
    if (!g.Radial) {
      // The ends get one pixel of the direction (or a radius of 1), so the gradient still has a
      // shape.
      out.X1 = out.X0 + dirX;
      out.Y1 = out.Y0 + dirY;
    } else {
      out.X1 = out.Y1 = 1;
    }
    return out;
  }
  if (!g.Radial) {
    // The linear line starts at the first stop when repeating (from is 0 otherwise) and runs one
    // span further.
    out.X0 += dirX * from;
    out.Y0 += dirY * from;
    out.X1 = out.X0 + dirX * span;
    out.Y1 = out.Y0 + dirY * span;
  } else if (g.Repeating) {
    // A repeating radial gradient is drawn from the centre: its stops keep their offsets along the ray.
    from = 0;
    span = at.back();
    // The radii are scaled to the last stop's distance: length 100 with the last stop at 25 scales
    // them by 0.25, and stops 0 to 25 map to offsets 0 to 1.
    const double scale = length > 0 ? span / length : 1;
    out.X1 *= scale;
    out.Y1 *= scale;
  }
  // Offsets from 0 to 1; what lies outside that range is cut at its edge, the colour there found between
  // the stops around it.
  std::vector<TGradientStop> stops;
  // Offsets may fall below 0 or above 1 where given stops lie outside the line.
  for (size_t i = 0; i < n; ++i) stops.push_back({(at[i] - from) / span, g.Stops[i].Color});
  std::vector<TGradientStop> cut;
  const auto colorAt = [&](double offset) {
    if (offset <= stops.front().Offset) return stops.front().Color;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (offset <= stops[i].Offset) {
        const double d = stops[i].Offset - stops[i - 1].Offset;
        // Two stops at the same offset make a hard edge: the later colour wins.
        return d <= 0 ? stops[i].Color : mix(stops[i - 1].Color, stops[i].Color, (offset - stops[i - 1].Offset) / d);
      }
    }
    return stops.back().Color;
  };
  // A first stop past 0 leaves its own colour at 0; otherwise the colour at 0 is taken between the
  // stops around it.
  if (stops.front().Offset > 0) cut.push_back({0, stops.front().Color});
  else cut.push_back({0, colorAt(0)});
  for (const TGradientStop& s : stops)
    if (s.Offset > 0 && s.Offset < 1) cut.push_back(s);
  // Only stops strictly inside the range are kept, and the end at 1 takes the colour found there.
  cut.push_back({1, colorAt(1)});
  out.Stops = std::move(cut);
  return out;
}

TSize2D backgroundTileSize(const TBackgroundLayer& layer, double areaW, double areaH, std::optional<double> ownW,
                           std::optional<double> ownH, double ratio) {
  double w = 0, h = 0;
  if (layer.Cover || layer.Contain) {
    // Without a known proportion, cover and contain fill the area.
    if (ratio <= 0) return {areaW, areaH};
    // Cover fits the width when the area is wider than the picture, contain when it is not. Area
    // 300x100 with ratio 1.5: cover gives 300x200, contain gives 150x100.
    const bool byWidth = layer.Cover ? areaW / areaH > ratio : areaW / areaH <= ratio;
    // An area of no height is sized by its width.
    if (areaH <= 0) return {areaW, areaW / ratio};
    if (byWidth) return {areaW, areaW / ratio};
    return {areaH * ratio, areaH};
  }
  const bool autoW = layer.Width.Auto, autoH = layer.Height.Auto;
  if (!autoW) w = layer.Width.resolve(areaW);
  if (!autoH) h = layer.Height.resolve(areaH);
  // Both auto: the picture's own sizes, one own size with the ratio, the contain size when only a
  // ratio is known, or else the area.
  if (autoW && autoH) {
    if (ownW && ownH) return {*ownW, *ownH};
    if (ownW) return {*ownW, ratio > 0 ? *ownW / ratio : areaH};
    if (ownH) return {ratio > 0 ? *ownH * ratio : areaW, *ownH};
    if (ratio > 0) {
      TBackgroundLayer contain = layer;
      contain.Contain = true;
      return backgroundTileSize(contain, areaW, areaH, ownW, ownH, ratio);
    }
    return {areaW, areaH};
  }
  // Only one side can be auto here: it follows the ratio, or the picture's own size, or the area.
  if (autoW) w = ratio > 0 ? h * ratio : ownW ? *ownW : areaW;
  if (autoH) h = ratio > 0 ? w / ratio : ownH ? *ownH : areaH;
  return {w, h};
}

void paintBoxShadows(ICanvas& canvas, const TBoxPaint& paint, const TBoxGeometry& box, bool inset) {
  const TRoundedRect border = roundedBorderBox(paint, box.Border);
  const TRoundedRect padding = shrink(border, box.Padding);
  // Walked from the last shadow to the first, so the first listed is drawn on top.
  for (auto it = paint.Shadows.rbegin(); it != paint.Shadows.rend(); ++it) {
    const TBoxShadow& s = *it;
    if (s.Inset != inset || s.Color == kColorNone) continue;
    const int dx = px(s.X), dy = px(s.Y), blur = px(s.Blur), spread = px(s.Spread);
    // A blur of 0 or less is a single hard fill.
    const int steps = blurSteps(blur);
    if (!inset) {
      // Outer shadows are clipped away inside the border shape, so they never show under the box.
      canvas.pushRoundedClip(border, true);
      for (int k = 0; k < steps; ++k) {
        // From blur pixels inside the edge out to blur pixels outside it.
        const int d = steps == 1 ? spread : px(spread - blur + 2.0 * blur * (k + 1) / (steps + 1));
        TRoundedRect shape = grow(border, d);
        shape.Box = {shape.Box.Left + dx, shape.Box.Top + dy, shape.Box.Right + dx, shape.Box.Bottom + dy};
        if (!isEmpty(shape.Box)) fillShape(canvas, shape, scaledAlpha(s.Color, 1.0 / steps));
      }
      canvas.popClip();
      continue;
    }
    // Inset shadows stay within the padding shape and fill what lies outside a hole grown inward
    // by each step.
    pushShapeClip(canvas, padding);
    for (int k = 0; k < steps; ++k) {
      const int d = steps == 1 ? spread : px(spread - blur + 2.0 * blur * (k + 1) / (steps + 1));
      TRoundedRect hole = grow(padding, -d);
      hole.Box = {hole.Box.Left + dx, hole.Box.Top + dy, hole.Box.Right + dx, hole.Box.Bottom + dy};
      // A hole that vanished leaves the whole padding box filled at that step.
      if (isEmpty(hole.Box)) {
        canvas.fillRect(padding.Box, scaledAlpha(s.Color, 1.0 / steps));
        continue;
      }
      canvas.pushRoundedClip(hole, true);
      canvas.fillRect(padding.Box, scaledAlpha(s.Color, 1.0 / steps));
      canvas.popClip();
    }
    canvas.popClip();
  }
}

void paintBoxBackground(TPaintContext& context, TSectionList& document, const TBoxPaint& paint,
                        std::vector<std::shared_ptr<TBackgroundPicture>>& pictures, const TBoxGeometry& box,
                        TColor color) {
  ICanvas& canvas = context.Canvas;
  const TRoundedRect border = roundedBorderBox(paint, box.Border);
  const auto clipShape = [&](TBackgroundBox which) { return shrink(border, boxOf(box, which)); };
  // The colour fills the clip box of the bottom layer.
  if (color != kColorNone) {
    // With no layers, the colour fills the border shape.
    const TRoundedRect shape = clipShape(paint.Layers.empty() ? TBackgroundBox::Border : paint.Layers.back().Clip);
    if (!isEmpty(shape.Box)) fillShape(canvas, shape, color);
  }
  // One picture slot per layer, kept by the caller between calls.
  pictures.resize(paint.Layers.size());
  const TRect visible = context.toCanvas(context.Clip);
  // The last layer is the bottom one, so layers are drawn from last to first.
  for (size_t n = paint.Layers.size(); n-- > 0;) {
    const TBackgroundLayer& layer = paint.Layers[n];
    if (layer.Url.empty() && !layer.Gradient) continue;
    const TRect area = boxOf(box, layer.Origin);
    const TRoundedRect clip = clipShape(layer.Clip);
    // Only the clip box's visible part gets tiles.
    const TRect shown{std::max(clip.Box.Left, visible.Left), std::max(clip.Box.Top, visible.Top),
                      std::min(clip.Box.Right, visible.Right), std::min(clip.Box.Bottom, visible.Bottom)};
    if (isEmpty(shown)) continue;
    const double areaW = area.Right - area.Left, areaH = area.Bottom - area.Top;
    // The picture and what it says of its size.
    const image::TBitmap* bitmap = nullptr;
    const image::TMask* mask = nullptr;
    image::TSvgImage* svg = nullptr;
    std::optional<double> ownW, ownH;
    double ratio = 0;
    if (!layer.Url.empty()) {
      bitmap = backgroundBitmap(document, pictures[n], layer.Url, mask);
      // A layer whose bitmap is not to be had is skipped.
      if (!bitmap) continue;
      if (pictures[n] && pictures[n]->Image.Svg) {
        svg = pictures[n]->Image.Svg.get();
        // An SVG gives only the sizes it sets itself, and its own ratio.
        if (svg->OwnWidth) ownW = svg->Width;
        if (svg->OwnHeight) ownH = svg->Height;
        ratio = svg->Ratio;
      } else {
        ownW = bitmap->Width;
        ownH = bitmap->Height;
        ratio = bitmap->Height > 0 ? double(bitmap->Width) / bitmap->Height : 0;
      }
    }
    TSize2D size = backgroundTileSize(layer, areaW, areaH, ownW, ownH, ratio);
    // round: as many whole tiles as come nearest, stretched to fill the area.
    const bool roundX = layer.RepeatX == TBackgroundRepeat::Round, roundY = layer.RepeatY == TBackgroundRepeat::Round;
    // Whole tiles nearest the area, stretched to fit: area 250 with tile 100 gives round(2.5) = 3
    // tiles of 83.33.
    if (roundX && size.W > 0) size.W = areaW / std::max(1.0, std::round(areaW / size.W));
    if (roundY && size.H > 0) size.H = areaH / std::max(1.0, std::round(areaH / size.H));
    // Rounded along one axis only, an auto size along the other keeps the picture's proportion.
    if (roundX && !roundY && layer.Height.Auto && ratio > 0) size.H = size.W / ratio;
    if (roundY && !roundX && layer.Width.Auto && ratio > 0) size.W = size.H * ratio;
    // Tiles under half a pixel on either axis are skipped.
    if (size.W < 0.5 || size.H < 0.5) continue;
    // Where the tiles go along one axis: their starts and their step.
    struct TAxis {
      double First = 0, Step = 0;
      long Count = 1;
    };
    const auto axis = [&](TBackgroundRepeat repeat, double start, double end, double areaStart, double areaLen,
                          double tile, double position) {
      TAxis a;
      a.Step = tile;
      switch (repeat) {
        // No repeat: a single tile at the layer's position.
        case TBackgroundRepeat::NoRepeat: a.First = position; return a;
        case TBackgroundRepeat::Space: {
          const long fit = static_cast<long>(std::floor(areaLen / tile));
          // Space with room for one tile or none: one tile at the position, or nothing at all when
          // fit is 0.
          if (fit <= 1) {
            a.First = position;
            a.Count = fit;
            return a;
          }
          // The leftover room is shared between the gaps, and the first tile sits at the area's
          // start: area 250 with tile 100 gives a step of 150, so tiles at 0 and 150.
          a.Step = tile + (areaLen - fit * tile) / static_cast<double>(fit - 1);
          position = areaStart;
          break;
        }
        default: break;
      }
      // The first tile is moved back by whole steps to at or before the visible start, and the
      // count reaches past the end: position 30, step 100, span 0 to 300 gives tiles at -70, 30,
      // 130 and 230.
      a.First = position - std::ceil((position - start) / a.Step) * a.Step;
      a.Count = static_cast<long>(std::ceil((end - a.First) / a.Step));
      return a;
    };
    // Positions resolve against the room left beside the tile.
    const double x = area.Left + layer.Position.x(areaW - size.W), y = area.Top + layer.Position.y(areaH - size.H);
    const TAxis ax = axis(layer.RepeatX, shown.Left, shown.Right, area.Left, areaW, size.W, x);
    const TAxis ay = axis(layer.RepeatY, shown.Top, shown.Bottom, area.Top, areaH, size.H, y);
    // Layers with no tile, or more than kMaxTiles, are skipped.
    if (ax.Count <= 0 || ay.Count <= 0 || ax.Count * ay.Count > kMaxTiles) continue;
    std::shared_ptr<const image::TBitmap> raster;
    if (svg) {
      // An SVG is drawn from a raster at the tile's own size; the mask from backgroundBitmap does
      // not apply to it.
      raster = svg->rasterAt(px(size.W), px(size.H));
      if (!raster) continue;
      bitmap = raster.get();
      mask = nullptr;
    }
    pushShapeClip(canvas, clip);
    canvas.pushClip({shown});
    for (long j = 0; j < ay.Count; ++j) {
      // Each edge is rounded from its own exact value; for a plain repeat, where the step equals
      // the tile size, one tile's bottom edge is the next one's top, so there is no gap.
      const int top = px(ay.First + static_cast<double>(j) * ay.Step);
      const int bottom = px(ay.First + static_cast<double>(j) * ay.Step + size.H);
      for (long i = 0; i < ax.Count; ++i) {
        const int left = px(ax.First + static_cast<double>(i) * ax.Step);
        const int right = px(ax.First + static_cast<double>(i) * ax.Step + size.W);
        const TRect tile{left, top, right, bottom};
        if (isEmpty(tile)) continue;
        // Each gradient tile gets its gradient laid out for that tile.
        if (layer.Gradient) canvas.fillGradient(tile, gradientIn(*layer.Gradient, tile));
        else canvas.drawImage(*bitmap, mask, {0, 0, bitmap->Width, bitmap->Height}, tile);
      }
    }
    canvas.popClip();
    canvas.popClip();
  }
}

void paintRoundedBorder(ICanvas& canvas, const TBoxPaint& paint, const TRect& border, const TRect& padding,
                        const std::array<int, 4>& styles, const std::array<TColor, 4>& colors) {
  const TRoundedRect outer = roundedBorderBox(paint, border);
  const TRoundedRect inner = shrink(outer, padding);
  // The two clips leave only the ring between the outer and inner shapes.
  canvas.pushRoundedClip(outer, false);
  canvas.pushRoundedClip(inner, true);
  const std::array<int, 4> widths = {padding.Left - border.Left, padding.Top - border.Top, border.Right - padding.Right,
                                     border.Bottom - padding.Bottom};
  // A single fill serves every side only when none has the style none and each one with width
  // shows the first side's colour.
  bool same = true;
  for (size_t s = 0; s < 4; ++s)
    same = same && (widths[s] <= 0 || styles[s] == kBorderNone || colors[s] == colors[0]) && styles[s] != kBorderNone;
  if (same) {
    canvas.fillRoundedRect(outer, colors[0]);
  } else {
    // Each side as the part of the ring between the lines from its outer corners through the inner ones.
    const TPoint c{(padding.Left + padding.Right) / 2, (padding.Top + padding.Bottom) / 2};
    const TPoint oTL{border.Left, border.Top}, oTR{border.Right, border.Top}, oBR{border.Right, border.Bottom},
        oBL{border.Left, border.Bottom};
    const TPoint iTL{padding.Left, padding.Top}, iTR{padding.Right, padding.Top}, iBR{padding.Right, padding.Bottom},
        iBL{padding.Left, padding.Bottom};
    const std::array<std::vector<TPoint>, 4> sides = {
        std::vector<TPoint>{oTL, iTL, c, iBL, oBL}, std::vector<TPoint>{oTL, oTR, iTR, c, iTL},
        std::vector<TPoint>{oTR, oBR, iBR, c, iTR}, std::vector<TPoint>{oBL, iBL, c, iBR, oBR}};
    for (size_t s = 0; s < 4; ++s)
      if (widths[s] > 0 && styles[s] != kBorderNone && colors[s] != kColorNone)
        canvas.drawPolygon(sides[s], colors[s], kColorNone);
  }
  canvas.popClip();
  canvas.popClip();
}

}  // namespace lumora::html

namespace lumora::html {

void paintScrollBars(TPaintContext& context, const TBlock& block) {
  // Grey as classic scroll bars are: a light track, a darker thumb inset by a pixel.
  const TColor track = context.themed(0xF1F1F1, TColorRole::Background);
  const TColor thumb = context.themed(0xA8A8A8, TColorRole::Line);
  for (const bool vertical : {true, false}) {
    const TRect bar = scrollTrackOf(block, vertical);
    if (bar.Right <= bar.Left || bar.Bottom <= bar.Top || !context.meetsVertically(bar.Top, bar.Bottom)) continue;
    context.Canvas.fillRect(context.toCanvas(bar), track);
    const TRect t = scrollThumbOf(block, vertical);
    // The thumb is inset two pixels across the bar and one along it.
    const TRect inner = vertical ? TRect{t.Left + 2, t.Top + 1, t.Right - 2, t.Bottom - 1}
                                 : TRect{t.Left + 1, t.Top + 2, t.Right - 1, t.Bottom - 2};
    // A thumb the inset emptied is not drawn.
    if (inner.Right > inner.Left && inner.Bottom > inner.Top) context.Canvas.fillRect(context.toCanvas(inner), thumb);
  }
  // The corner where both bars meet.
  const TRect v = scrollTrackOf(block, true), h = scrollTrackOf(block, false);
  // The corner is filled only when both tracks exist: the vertical track's columns and the
  // horizontal track's rows.
  if (v.Right > v.Left && h.Right > h.Left)
    context.Canvas.fillRect(context.toCanvas(TRect{v.Left, h.Top, v.Right, h.Bottom}), track);
}

}  // namespace lumora::html

// Painting: the document, cells, blocks with their backgrounds and borders, list markers, rules, tables
// and their cells. Text sections are painted in html_paint_section.cpp.

#include "html/paint/html_paint.h"

#include <algorithm>
#include <optional>
#include <climits>
#include <cmath>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/layout/html_layout_table.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/paint/html_paint_internal.h"
#include "image/builtin_images.h"
#include "image/gif_image.h"
#include "image/svg_image.h"

namespace lumora::html {
namespace {

TRect intersection(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

constexpr TColor kSilver = 12632256;  // 0xC0C0C0
constexpr TColor kButtonShadow = kSystemColorFlag | 16;
constexpr TColor kButtonHighlight = kSystemColorFlag | 20;

// Clamps a rectangle's vertical extent as borders and frames do: very tall boxes keep small coordinates.
TRect clampTall(TRect r) {
  r.Top = std::max(r.Top, -200);
  r.Bottom = std::min(r.Bottom, 5000);
  return r;
}

void fillQuad(ICanvas& canvas, TPoint a, TPoint b, TPoint c, TPoint d, TColor color) {
  canvas.drawPolygon({a, b, c, d}, color, kColorNone);
}

// One side (0 left, 1 top, 2 right, 3 bottom) of the ring between O and I, filled.
void fillSide(ICanvas& canvas, int side, const TRect& o, const TRect& i, TColor color) {
  const int width = side == 0   ? i.Left - o.Left
                    : side == 1 ? i.Top - o.Top
                    : side == 2 ? o.Right - i.Right
                                : o.Bottom - i.Bottom;
  if (width <= 0 || color == kColorNone) return;
  if (width == 1) {
    // One pixel thick: a line along the side, so no mitre leaves a corner pixel out.
    switch (side) {
      case 0: canvas.fillRect({o.Left, o.Top, o.Left + 1, o.Bottom}, color); break;
      case 1: canvas.fillRect({o.Left, o.Top, o.Right, o.Top + 1}, color); break;
      case 2: canvas.fillRect({o.Right - 1, o.Top, o.Right, o.Bottom}, color); break;
      default: canvas.fillRect({o.Left, o.Bottom - 1, o.Right, o.Bottom}, color); break;
    }
    return;
  }
  switch (side) {
    case 0: fillQuad(canvas, {o.Left, o.Top}, {i.Left, i.Top}, {i.Left, i.Bottom}, {o.Left, o.Bottom}, color); break;
    case 1: fillQuad(canvas, {o.Left, o.Top}, {o.Right, o.Top}, {i.Right, i.Top}, {i.Left, i.Top}, color); break;
    case 2:
      fillQuad(canvas, {o.Right, o.Top}, {o.Right, o.Bottom}, {i.Right, i.Bottom}, {i.Right, i.Top}, color);
      break;
    default:
      fillQuad(canvas, {o.Left, o.Bottom}, {i.Left, i.Bottom}, {i.Right, i.Bottom}, {o.Right, o.Bottom}, color);
      break;
  }
}

std::array<int, 4> sideWidths(const TRect& o, const TRect& i) {
  return {i.Left - o.Left, i.Top - o.Top, o.Right - i.Right, o.Bottom - i.Bottom};
}

// The border values of a box in the order left, top, right, bottom; unset colours are Default. A colour
// given as transparent is kept so on pages of today (KeepTransparent); older pages draw it in Default.
void borderOf(const TMarginArray& m, const TVMarginArray& given, TColor fallback, std::array<int, 4>& styles,
              std::array<TColor, 4>& colors, bool keepTransparent = false) {
  static constexpr int kStyle[] = {BorderLeftStyle, BorderTopStyle, BorderRightStyle, BorderBottomStyle};
  static constexpr int kColor[] = {BorderLeftColor, BorderTopColor, BorderRightColor, BorderBottomColor};
  for (size_t i = 0; i < 4; ++i) {
    styles[i] = m[kStyle[i]];
    const int* c = given.integer(kColor[i]);
    colors[i] = c && (*c != kColorNone || keepTransparent) ? static_cast<TColor>(*c) : fallback;
  }
}

}  // namespace

// --- Shared drawing ---

TColor Darken(const ICanvas& Canvas, TColor Color) {
  const TColor c = Canvas.resolveColor(Color);
  if (c == kColorNone) return c;
  const auto part = [&](int shift) { return static_cast<TColor>(std::lround(((c >> shift) & 0xFF) * 0.75)) << shift; };
  return part(0) | part(8) | part(16) | (c & kSystemColorFlag);  // a translucent colour keeps its alpha
}

void DrawBorder(ICanvas& Canvas, TRect Outer, TRect Inner, TColor Background, const std::array<int, 4>& Styles,
                const std::array<TColor, 4>& Colors) {
  Outer = clampTall(Outer);
  Inner = clampTall(Inner);
  const std::array<int, 4> w = sideWidths(Outer, Inner);
  bool patterned = false;
  for (int s : Styles) patterned = patterned || s == kBorderDashed || s == kBorderDotted || s == kBorderDouble;
  // The gaps of dashed, dotted and double sides show the background.
  if (Background != kColorNone && patterned) {
    for (int side = 0; side < 4; ++side) fillSide(Canvas, side, Outer, Inner, Background);
  }
  // Halfway and third-way rectangles for the styles drawn in parts.
  const TRect middle{Outer.Left + w[0] / 2, Outer.Top + w[1] / 2, Outer.Right - w[2] / 2, Outer.Bottom - w[3] / 2};
  const auto third = [](int v) { return v / 3 + (v % 3 == 2 ? 1 : 0); };
  const TRect outerThird{Outer.Left + third(w[0]), Outer.Top + third(w[1]), Outer.Right - third(w[2]),
                         Outer.Bottom - third(w[3])};
  const TRect innerThird{Inner.Left - third(w[0]), Inner.Top - third(w[1]), Inner.Right + third(w[2]),
                         Inner.Bottom + third(w[3])};
  for (int side = 0; side < 4; ++side) {
    const size_t s = static_cast<size_t>(side);
    if (w[s] <= 0) continue;
    const TColor color = Colors[s];
    const TColor dark = Darken(Canvas, color);
    const bool leftTop = side == 0 || side == 1;
    switch (Styles[s]) {
      case kBorderSolid: fillSide(Canvas, side, Outer, Inner, color); break;
      case kBorderInset: fillSide(Canvas, side, Outer, Inner, leftTop ? dark : color); break;
      case kBorderOutset: fillSide(Canvas, side, Outer, Inner, leftTop ? color : dark); break;
      case kBorderGroove:
        fillSide(Canvas, side, Outer, middle, leftTop ? dark : color);
        fillSide(Canvas, side, middle, Inner, leftTop ? color : dark);
        break;
      case kBorderRidge:
        fillSide(Canvas, side, Outer, middle, leftTop ? color : dark);
        fillSide(Canvas, side, middle, Inner, leftTop ? dark : color);
        break;
      case kBorderDouble:
        fillSide(Canvas, side, Outer, outerThird, color);
        fillSide(Canvas, side, innerThird, Inner, color);
        break;
      case kBorderDashed:
      case kBorderDotted: {
        // A line of the side's width along the side (drawLine centres it on the coordinate given).
        const TPenStyle pen = Styles[s] == kBorderDashed ? TPenStyle::Dash : TPenStyle::Dot;
        const int width = w[s];
        switch (side) {
          case 0:
            Canvas.drawLine({Outer.Left + width / 2, Outer.Top}, {Outer.Left + width / 2, Outer.Bottom}, color, width,
                            pen);
            break;
          case 1:
            Canvas.drawLine({Outer.Left, Outer.Top + width / 2}, {Outer.Right, Outer.Top + width / 2}, color, width,
                            pen);
            break;
          case 2:
            Canvas.drawLine({Outer.Right - width + width / 2, Outer.Top},
                            {Outer.Right - width + width / 2, Outer.Bottom}, color, width, pen);
            break;
          default:
            Canvas.drawLine({Outer.Left, Outer.Bottom - width + width / 2},
                            {Outer.Right, Outer.Bottom - width + width / 2}, color, width, pen);
            break;
        }
        break;
      }
      default: break;  // none
    }
  }
}

void DrawRaisedFrame(ICanvas& Canvas, TRect Rect, int Width, bool Raised, TColor Dark, TColor Light) {
  if (Width <= 0 || isEmpty(Rect)) return;
  const TColor first = Raised ? Light : Dark, second = Raised ? Dark : Light;
  if (Width == 1) {
    Rect = clampTall(Rect);
    Canvas.fillRect({Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1}, first);
    Canvas.fillRect({Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom}, first);
    Canvas.fillRect({Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom}, second);
    Canvas.fillRect({Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom}, second);
    return;
  }
  const TRect outer{Rect.Left - Width, Rect.Top - Width, Rect.Right + Width, Rect.Bottom + Width};
  DrawBorder(Canvas, outer, Rect, kColorNone, {kBorderSolid, kBorderSolid, kBorderSolid, kBorderSolid},
             {first, first, second, second});
}

void DrawDefaultFrame(const TSectionList& Document, ICanvas& Canvas, const TRect& Rect, int Width, bool Raised) {
  const TColor background = Canvas.resolveColor(Document.Background);
  const TColor light = background == 0xFFFFFF ? kSilver : kButtonHighlight;
  DrawRaisedFrame(Canvas, Rect, Width, Raised, kButtonShadow, light);
}

void paintControlStandIn(const TSectionList& document, ICanvas& canvas, const TRect& box, TColor background) {
  canvas.fillRect(box, background == kColorNone ? 0xFFFFFF : background);
  DrawDefaultFrame(document, canvas, box, 1, false);
}

void drawBackgroundTiles(ICanvas& canvas, const TRect& box, const TRect& visible, const image::TBitmap& picture,
                         const image::TMask* mask, const TBackgroundPosition& horizontal,
                         const TBackgroundPosition& vertical) {
  const int W = box.Right - box.Left, H = box.Bottom - box.Top;
  const int IW = picture.Width, IH = picture.Height;
  const TRect area = intersection(box, visible);
  if (W <= 0 || H <= 0 || IW <= 0 || IH <= 0 || isEmpty(area)) return;
  const auto position = [](const TBackgroundPosition& p, int room, int size) {
    int v = 0;
    switch (p.PosType) {
      case TBackgroundPosition::Kind::Top:
      case TBackgroundPosition::Kind::LeftSide: v = 0; break;
      case TBackgroundPosition::Kind::Center: v = (room - size) / 2; break;
      case TBackgroundPosition::Kind::Bottom:
      case TBackgroundPosition::Kind::RightSide: v = room - size; break;
      case TBackgroundPosition::Kind::Percentage:
        v = static_cast<int>(static_cast<long long>(room - size) * p.Value / 100);
        break;
      case TBackgroundPosition::Kind::Length: v = p.Value; break;
    }
    return std::clamp(v, -size, room);
  };
  // A 1-pixel strip is stretched over what it covers instead of drawn pixel by pixel.
  const bool stretchX = IW == 1 && horizontal.RepeatD, stretchY = IH == 1 && vertical.RepeatD;
  const int tileW = stretchX ? W : IW, tileH = stretchY ? H : IH;
  int x0 = stretchX ? 0 : position(horizontal, W, IW);
  int y0 = stretchY ? 0 : position(vertical, H, IH);
  const bool repeatX = horizontal.RepeatD && !stretchX, repeatY = vertical.RepeatD && !stretchY;
  // Only the tiles inside the visible part are drawn: a tall box costs no more than a short one.
  int xFirst = x0, yFirst = y0;
  if (repeatX) {
    const int from = area.Left - box.Left;
    xFirst = x0 - ((x0 - from) / tileW + 1) * tileW;
    while (xFirst + tileW <= from) xFirst += tileW;
  }
  if (repeatY) {
    const int from = area.Top - box.Top;
    yFirst = y0 - ((y0 - from) / tileH + 1) * tileH;
    while (yFirst + tileH <= from) yFirst += tileH;
  }
  canvas.pushClip({area});
  const TRect source{0, 0, IW, IH};
  for (int y = yFirst; y < H && box.Top + y < area.Bottom; y += tileH) {
    if (box.Top + y + tileH > area.Top) {
      for (int x = xFirst; x < W && box.Left + x < area.Right; x += tileW) {
        if (box.Left + x + tileW > area.Left)
          canvas.drawImage(picture, mask, source,
                           {box.Left + x, box.Top + y, box.Left + x + tileW, box.Top + y + tileH});
        if (!repeatX) break;
      }
    }
    if (!repeatY) break;
  }
  canvas.popClip();
}

const image::TBitmap* backgroundBitmap(TSectionList& document, std::shared_ptr<TBackgroundPicture>& picture,
                                       const std::string& url, const image::TMask*& mask) {
  mask = nullptr;
  if (url.empty() || !document.ShowImages) return nullptr;
  if (!picture || picture->Url != url) {
    picture = std::make_shared<TBackgroundPicture>();
    picture->Url = url;
  }
  TBackgroundPicture& p = *picture;
  if (!p.Requested) {
    p.Requested = true;
    if (document.Host && document.Host->Images) {
      const std::string name = document.ExpandName(url);
      TImageAnswer answer = document.Host->Images->requestImage(name, image::kOpaque);
      if (!answer.Deferred && answer.Image) {
        document.imageRequested(name);
        p.Image = answer.Image;
        p.Mask = answer.Mask;
      }
    }
  }
  if (!p.Image) return nullptr;
  if (p.Image.Bitmap) {
    mask = p.Mask.get();
    return p.Image.Bitmap.get();
  }
  // An SVG background tiles at the size the document gives itself.
  if (p.Image.Svg) {
    if (!p.Raster) p.Raster = p.Image.Svg->rasterAt(p.Image.Svg->Width, p.Image.Svg->Height);
    return p.Raster.get();
  }
  // An animated picture as a background shows its first frame.
  const std::shared_ptr<const image::TBitmap> first = p.Image.Gif->FirstFrameBitmap();
  mask = p.Image.Gif->FirstFrameMask().get();
  return first.get();
}

// --- Cells and the document ---

namespace {

// Items far outside the clip rectangle are passed over without a call: a long page has many.
bool outOfSight(const TPaintContext& context, const TSectionBase& item) {
  return item.DrawBot + 200 < context.Clip.Top || item.DrawTop - 200 > context.Clip.Bottom;
}

}  // namespace

TColor TThemedCanvas::map(TColor color) const {
  if (color == kColorNone) return color;
  const TColor plain = inner_.resolveColor(color);
  switch (role_) {
    case TColorRole::Text: return theme_.text(plain);
    case TColorRole::Link: return theme_.link(plain);
    case TColorRole::Background: return theme_.background(plain);
    default: return theme_.line(plain);
  }
}

void TCellBasic::paintItems(TPaintContext& context) {
  for (const auto& item : Items)
    if (!outOfSight(context, *item)) item->Paint(context);
}

int TSectionList::Paint(ICanvas& Canvas, ITextMetrics& Metrics, const TRect& Clip, int XOffset, int YOffset) {
  TPaintContext context(Canvas, Metrics,
                        {Clip.Left + XOffset, Clip.Top + YOffset, Clip.Right + XOffset, Clip.Bottom + YOffset},
                        -XOffset, -YOffset);
  if (!Theme.isOriginal()) context.Theme = &Theme;
  // On a page of today the positioned boxes paint over the flow (those with a negative z-index under it).
  TBlock::paintStacked(context, Positioned.Stacked, true);
  paintItems(context);
  TBlock::paintStacked(context, Positioned.Stacked, false);
  // Floating images after all text.
  for (const TPaintContext::TFloat& f : context.Floats) paintImageObject(context, *f.Image, *f.Section);
  // After a scroll the controls this paint did not place may be out of sight.
  if (Host && Host->Controls && YOffset != LastPaintYOffset) Host->Controls->hideControlsOutOfView();
  LastPaintYOffset = YOffset;
  return DocumentHeight - YOffset;
}

void TSectionList::paintBackground(ICanvas& canvas, const TRect& clip, int xOffset, int yOffset) {
  if (!Theme.isOriginal()) {
    // Under a theme the page's picture is left out: nothing bounds the contrast of text laid over it.
    canvas.fillRect(clip, Theme.background(canvas.resolveColor(Background)));
    return;
  }
  canvas.fillRect(clip, Background);
  const image::TMask* mask = nullptr;
  const image::TBitmap* picture = backgroundBitmap(*this, BgPicture, BackgroundUrl, mask);
  if (!picture) return;
  // A fixed picture is laid over the view; a scrolling one over the whole document.
  const bool fixed = BackgroundPosH.Fixed || BackgroundPosV.Fixed;
  const int width = std::max(clip.Right, DocumentMaxWidth - xOffset);
  const TRect box = fixed ? TRect{0, 0, clip.Right, clip.Bottom}
                          : TRect{-xOffset, -yOffset, -xOffset + std::max(width, 1),
                                  -yOffset + std::max(DocumentHeight, clip.Bottom + yOffset)};
  drawBackgroundTiles(canvas, box, clip, *picture, mask, BackgroundPosH, BackgroundPosV);
}

// --- Blocks ---

int TBlock::Paint(TPaintContext& Context) {
  const int bottom = ContentTop + SectionHeight;
  if (DisplayNone) return YPosition;
  // A positioned box of a page of today is painted by its stacking context, over the flow.
  if (positionedToday() && extras().StackEpoch != 0 && !extras().PaintingStacked) return bottom;
  if (!Visible) return bottom;
  // Relative positioning moves the box with its content (layout already moved the content).
  const int dx = relativeShift().X, dy = relativeShift().Y;
  const TRect border{BorderBox.Left + dx, BorderBox.Top + dy, BorderBox.Right + dx, BorderBox.Bottom + dy};
  const int drawBottom = std::max(border.Bottom, DrawBot + dy);
  if (!Context.meetsVertically(std::min(border.Top, DrawTop + dy), drawBottom)) return bottom;
  const int bl = orZero(MargArray[BorderLeftWidth]), bt = orZero(MargArray[BorderTopWidth]);
  const int br = orZero(MargArray[BorderRightWidth]), bb = orZero(MargArray[BorderBottomWidth]);
  const TRect padding = inset(border, bl, bt, br, bb);
  ICanvas& canvas = Context.Canvas;
  // A positioned block inside a table cell paints outside the cell's clip.
  const bool unclip = Positioning != TPositionKind::Static && Context.TableDepth > 0;
  if (unclip) canvas.pushClip({{-32000, -32000, 32000, 32000}});
  const bool table = MarginRole == TMarginRole::Table;
  // Pages of today: layers, rounded corners, shadows and opacity (the reader's theme shows the plain box).
  const TBoxPaint* decor = Context.Theme ? nullptr : extras().BoxPaint.get();
  if (decor && decor->Opacity < 255) canvas.pushOpacity(decor->Opacity);
  const int pl = orZero(MargArray[PaddingLeft]), pt = orZero(MargArray[PaddingTop]);
  const int pr = orZero(MargArray[PaddingRight]), pb = orZero(MargArray[PaddingBottom]);
  if (decor && (table ? Document->PaintTableBackgrounds : Document->PaintBackgrounds)) {
    const TBoxGeometry box{Context.toCanvas(border), Context.toCanvas(padding),
                           Context.toCanvas(inset(padding, pl, pt, pr, pb))};
    paintBoxShadows(canvas, *decor, box, false);
    // The body's colour and picture are the canvas's (TSectionList::paintBackground); gradients it draws itself.
    const bool body = MarginRole == TMarginRole::Body;
    if (!body || Document->BackgroundUrl.empty())
      paintBoxBackground(Context, *Document, *decor, extrasToSet().LayerPictures, box,
                         body ? kColorNone : MargArray[BackgroundColor]);
    paintBoxShadows(canvas, *decor, box, true);
  } else if ((table ? Document->PaintTableBackgrounds : Document->PaintBackgrounds) &&
             Context.meetsVertically(border.Top, border.Bottom)) {
    // Pages of today have the colour under the border too (its gaps, a transparent one show it).
    const TRect& area = Document->Styles.standardsSpacing() ? border : padding;
    const TRect visible = intersection(area, {area.Left, Context.Clip.Top - 2, area.Right, Context.Clip.Bottom + 2});
    const TColor background = Context.themed(MargArray[BackgroundColor], TColorRole::Background);
    if (background != kColorNone && !isEmpty(visible)) canvas.fillRect(Context.toCanvas(visible), background);
    const image::TMask* mask = nullptr;
    if (const image::TBitmap* picture =
            Context.Theme ? nullptr : backgroundBitmap(*Document, BgPicture, BgImageUrl, mask))
      drawBackgroundTiles(canvas, Context.toCanvas(padding), Context.toCanvas(visible), *picture, mask, BgPosH, BgPosV);
  }
  const auto paintBorder = [&] {
    if (decor && decor->rounded() && border != padding) {
      std::array<int, 4> styles{};
      std::array<TColor, 4> colors{};
      borderOf(MargArray, MargArrayO, BorderColor, styles, colors, true);
      paintRoundedBorder(canvas, *decor, Context.toCanvas(border), Context.toCanvas(padding), styles, colors);
    } else {
      PaintBorder(Context, Context.toCanvas(border), Context.toCanvas(padding));
    }
  };
  // On pages of today the border goes under the content, as browsers paint it (a child pulled over it by a
  // negative margin covers it); older pages draw it last.
  const bool today = Document->Styles.standardsSpacing();
  if (today) paintBorder();
  const bool clip = HideOverflow;
  // A scroll box shows its content moved by its offset, inside its padding box less its bars.
  const TScrollBox* scroll = today ? extras().Scroll.get() : nullptr;
  if (clip) {
    // Pages of today clip at the padding box, as browsers do; older ones at the content box.
    const TRect clipped = scroll ? scrollViewOf(*this) : today ? padding : inset(padding, pl, pt, pr, pb);
    TRect content = Context.toCanvas(clipped);
    content.Top = std::max(content.Top, -32000);
    content.Bottom = std::min(content.Bottom, 32000);
    canvas.pushClip({content});
  }
  const TPoint offset = scroll ? TPoint{scroll->OffsetX, scroll->OffsetY} : TPoint{0, 0};
  const TRect sight = Context.Clip;
  Context.DX -= offset.X;
  Context.DY -= offset.Y;
  Context.Clip = {sight.Left + offset.X, sight.Top + offset.Y, sight.Right + offset.X, sight.Bottom + offset.Y};
  if (StackRoot) paintStacked(Context, extras().Stacked, true);
  if (DrawList.empty()) {
    MyCell->paintItems(Context);
  } else {
    for (TSectionBase* item : DrawList)
      if (item->ZIndex != 0 || !outOfSight(Context, *item)) item->Paint(Context);
  }
  if (StackRoot) paintStacked(Context, extras().Stacked, false);
  Context.DX += offset.X;
  Context.DY += offset.Y;
  Context.Clip = sight;
  if (clip) canvas.popClip();
  if (scroll) paintScrollBars(Context, *this);
  if (!today) paintBorder();
  if (const auto& outline = extras().Outline) {
    // Over the content, outside the border box; it takes no room.
    const int offset = outline->Offset, width = outline->Width;
    const TRect inner = inset(border, -offset, -offset, -offset, -offset);
    const TRect outer = inset(inner, -width, -width, -width, -width);
    const TColor color = Context.themed(outline->Color, TColorRole::Line);
    DrawBorder(canvas, Context.toCanvas(outer), Context.toCanvas(inner), kColorNone,
               {outline->Style, outline->Style, outline->Style, outline->Style}, {color, color, color, color});
  }
  if (decor && decor->Opacity < 255) canvas.popOpacity();
  if (unclip) canvas.popClip();
  return bottom;
}

int TBodyBlock::Paint(TPaintContext& Context) {
  if (Root && Document->Styles.standardsSpacing() &&
      Context.meetsVertically(Root->BorderBox.Top, Root->BorderBox.Bottom)) {
    const TMarginArray& m = Root->MargArray;
    const TRect padding = inset(Root->BorderBox, orZero(m[BorderLeftWidth]), orZero(m[BorderTopWidth]),
                                orZero(m[BorderRightWidth]), orZero(m[BorderBottomWidth]));
    Root->PaintBorder(Context, Context.toCanvas(Root->BorderBox), Context.toCanvas(padding));
  }
  return TBlock::Paint(Context);
}

void TBlock::PaintBorder(TPaintContext& Context, const TRect& BorderRect, const TRect& PaddingRect) {
  if (BorderRect.Left == PaddingRect.Left && BorderRect.Top == PaddingRect.Top &&
      BorderRect.Right == PaddingRect.Right && BorderRect.Bottom == PaddingRect.Bottom)
    return;
  std::array<int, 4> styles{};
  std::array<TColor, 4> colors{};
  borderOf(MargArray, MargArrayO, BorderColor, styles, colors, Document->Styles.standardsSpacing());
  if (Context.Theme) {
    TThemedCanvas lines(Context.Canvas, *Context.Theme, TColorRole::Line);
    DrawBorder(lines, BorderRect, PaddingRect, kColorNone, styles, colors);
    return;
  }
  // The gaps of a patterned border show the background; on pages of today it is painted under the border already
  // (or clipped away from there).
  const bool painted = extras().BoxPaint || Document->Styles.standardsSpacing();
  DrawBorder(Context.Canvas, BorderRect, PaddingRect, painted ? kColorNone : MargArray[BackgroundColor], styles,
             colors);
}

void TTableBlock::PaintBorder(TPaintContext& Context, const TRect& BorderRect, const TRect& PaddingRect) {
  if (!Table3D) {
    TBlock::PaintBorder(Context, BorderRect, PaddingRect);
    return;
  }
  const int width = Table->BorderWidth;
  const TColor light = Table->BorderColorLight, dark = Table->BorderColorDark;
  const bool defaults = light == (kSystemColorFlag | 20) && dark == (kSystemColorFlag | 16);
  std::optional<TThemedCanvas> lines;
  if (Context.Theme) lines.emplace(Context.Canvas, *Context.Theme, TColorRole::Line);
  ICanvas& canvas = lines ? static_cast<ICanvas&>(*lines) : Context.Canvas;
  if (defaults) DrawDefaultFrame(*Document, canvas, PaddingRect, width, true);
  else DrawRaisedFrame(canvas, PaddingRect, width, true, dark, light);
}

int TBlockLI::Paint(TPaintContext& Context) {
  const int bottom = TBlock::Paint(Context);
  if (DisplayNone || !Visible || Marker == TMarker::None) return bottom;
  const int dx = relativeShift().X, dy = relativeShift().Y;
  const int baseline = FirstLineHt + dy;
  if (FirstLineHt == 0 || !Context.meetsVertically(baseline, baseline, 50)) return bottom;
  const int x = ContentBox.Left + dx + Context.DX, y = baseline + Context.DY;
  // The marker is in the item's font: the first run of its first section.
  const TFontObj* run = nullptr;
  for (const auto& item : MyCell->Items) {
    if (const auto* s = dynamic_cast<const TSection*>(item.get()); s && !s->Fonts.empty()) {
      run = s->Fonts.front().get();
      break;
    }
  }
  const TColor color = Context.themed(run ? run->TheFont.Color : BorderColor, TColorRole::Text);
  ICanvas& canvas = Context.Canvas;
  switch (Marker) {
    case TMarker::Circle: canvas.drawEllipse({x - 16, y - 7, x - 9, y}, kColorNone, color); break;
    case TMarker::Disc: canvas.drawEllipse({x - 15, y - 6, x - 10, y - 1}, color, color); break;
    case TMarker::Square: canvas.fillRect({x - 15, y - 6, x - 10, y - 1}, color); break;
    case TMarker::Image: {
      std::shared_ptr<TBackgroundPicture>& picture = BgPicture;  // a list item's background is its marker
      const image::TMask* mask = nullptr;
      if (const image::TBitmap* bitmap = backgroundBitmap(*Document, picture, MarkerImageUrl, mask))
        canvas.drawImage(*bitmap, mask, {0, 0, bitmap->Width, bitmap->Height},
                         {x - 16, y - bitmap->Height, x - 16 + bitmap->Width, y});
      break;
    }
    default: {
      if (!run) break;
      const std::string text = markerText();
      const std::u16string wide(text.begin(), text.end());
      std::vector<int> advances;
      const int width = textExtent(Context.Metrics, run->TheFont, wide, &advances);
      const TFontHandle font = Context.Metrics.realizeFont(fontRequestOf(run->TheFont));
      const TRealizedFont& m = Context.Metrics.fontMetrics(font);
      canvas.drawText(x - 10 - width, y - (m.CellHeight - m.Descent), font, color, wide, advances.data(), kColorNone);
      break;
    }
  }
  return bottom;
}

int THorzLine::Paint(TPaintContext& Context) {
  const int bottom = ContentTop + SectionHeight;
  if (!Context.meetsVertically(YPosition, YPosition + VSize) || HRWidth <= 0) return bottom;
  const TRect r = Context.toCanvas({XPosition, YPosition, XPosition + HRWidth, YPosition + VSize});
  std::optional<TThemedCanvas> lines;
  if (Context.Theme) lines.emplace(Context.Canvas, *Context.Theme, TColorRole::Line);
  ICanvas& canvas = lines ? static_cast<ICanvas&>(*lines) : Context.Canvas;
  if (Color != kColorNone) {
    canvas.fillRect(r, Color);
    return bottom;
  }
  // Etched: light on the right and bottom, shadow on the left and top.
  const bool white = canvas.resolveColor(Document->Background) == 0xFFFFFF;
  const TColor light = NoShade ? 0 : white ? kSilver : kButtonHighlight;
  const TColor shadow = NoShade ? 0 : kButtonShadow;
  canvas.fillRect({r.Left, r.Top, r.Right, r.Top + 1}, shadow);
  canvas.fillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, shadow);
  canvas.fillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, light);
  canvas.fillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, light);
  return bottom;
}

// --- Tables ---

namespace {

// Whether a cell holds nothing that shows: no items, or sections of blanks only.
bool cellIsEmpty(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    const auto* s = dynamic_cast<const TSection*>(item.get());
    if (!s || !s->isBlank() || !s->Images.empty()) return false;
  }
  return true;
}

void paintCell(TPaintContext& context, const ThtmlTable& table, TCellObj& cell, int x, int rowTop) {
  const TRect box{x, rowTop + table.rowSpacing(), x + cell.SpannedWidth - table.CellSpacing,
                  rowTop + cell.SpannedHeight};
  if (isEmpty(box) || !context.meetsVertically(box.Top, box.Bottom)) return;
  TSectionList& document = *cell.Cell->Document;
  // empty-cells: hide draws neither border nor background around a cell without content.
  if (cell.HideWhenEmpty && !cell.collapsedSides() && cellIsEmpty(*cell.Cell)) return;
  ICanvas& canvas = context.Canvas;
  const auto& bw = cell.BorderWidths;  // top, right, bottom, left
  const TRect padding = inset(box, bw[3], bw[0], bw[1], bw[2]);
  const bool ownBorder = cell.BorderStyle != 0 && !cell.collapsedSides();
  // Background colour: the cell's, else the one the table hands down.
  TColor background = cell.Cell->BkGnd ? cell.Cell->BkColor : kColorNone;
  if (background == kColorNone && table.PropagateBackground) background = table.BkColor;
  if (!document.PaintTableBackgrounds) background = kColorNone;
  background = context.themed(background, TColorRole::Background);
  if (background != kColorNone) {
    TRect fill = padding;
    if (ownBorder) {
      if (bw[1] > 0) ++fill.Right;
      if (bw[2] > 0) ++fill.Bottom;
    } else if (table.BorderWidth > 0) {
      --fill.Left;
      --fill.Top;
    }
    canvas.fillRect(context.toCanvas(fill), background);
  }
  const image::TMask* mask = nullptr;
  if (const image::TBitmap* picture = document.PaintTableBackgrounds && !context.Theme
                                          ? backgroundBitmap(document, cell.BgPicture, cell.BGImageUrl, mask)
                                          : nullptr)
    drawBackgroundTiles(canvas, context.toCanvas(padding), context.toCanvas(context.Clip), *picture, mask, cell.BgPosH,
                        cell.BgPosV);
  const bool hasContent = !cell.Cell->Items.empty();
  if (hasContent && document.Styles.standardsSpacing()) {
    // On pages of today a cell shows what overflows it, as any box whose overflow is visible.
    cell.Cell->paintItems(context);
  } else if (hasContent && context.meetsVertically(box.Top, box.Bottom, 200)) {
    TRect clip = context.toCanvas(box);
    clip.Top = std::clamp(clip.Top, -32000, 32000);
    clip.Bottom = std::clamp(clip.Bottom, -32000, 32000);
    canvas.pushClip({clip});
    cell.Cell->paintItems(context);
    canvas.popClip();
  }
  const TRect onCanvas = context.toCanvas(box);
  std::optional<TThemedCanvas> lines;
  if (context.Theme) lines.emplace(context.Canvas, *context.Theme, TColorRole::Line);
  ICanvas& frames = lines ? static_cast<ICanvas&>(*lines) : canvas;
  if (const TBorderSides* collapsed = cell.collapsedSides()) {
    DrawBorder(frames, onCanvas, context.toCanvas(padding), kColorNone, collapsed->Styles, collapsed->Colors);
  } else if (ownBorder) {
    TMarginArray m;
    int autoCount = 0;
    ConvertBoxArray(cell.MargArrayO, 0, 0, 16, 8, m, autoCount);
    std::array<int, 4> styles{};
    std::array<TColor, 4> colors{};
    borderOf(m, cell.MargArrayO, 0, styles, colors);
    const bool plain = bw[0] == 1 && bw[1] == 1 && bw[2] == 1 && bw[3] == 1 &&
                       std::all_of(styles.begin(), styles.end(), [](int s) { return s == kBorderSolid; }) &&
                       std::all_of(colors.begin(), colors.end(), [&](TColor c) { return c == colors[0]; });
    if (plain) DrawRaisedFrame(frames, onCanvas, 1, false, colors[0], colors[0]);
    else DrawBorder(frames, onCanvas, context.toCanvas(padding), kColorNone, styles, colors);
  } else if (table.BorderWidth > 0 && hasContent) {
    const bool defaults =
        table.BorderColorLight == (kSystemColorFlag | 20) && table.BorderColorDark == (kSystemColorFlag | 16);
    if (defaults) DrawDefaultFrame(document, frames, onCanvas, 1, false);
    else DrawRaisedFrame(frames, onCanvas, 1, false, table.BorderColorDark, table.BorderColorLight);
  }
}

}  // namespace

int ThtmlTable::Paint(TPaintContext& Context) {
  const int bottom = ContentTop + SectionHeight;
  if (!Context.meetsVertically(DrawTop, DrawBot) || Rows.empty()) return bottom;
  ++Context.TableDepth;
  const std::vector<int> lefts = columnLefts(*this);
  int rowTop = ContentTop;
  for (const auto& row : Rows) {
    if (rowTop > Context.Clip.Bottom) break;
    if (rowTop + row->TallestSpan > Context.Clip.Top || rowTop + row->Height > Context.Clip.Top) {
      for (size_t c = 0; c < row->Cells.size() && c + 1 < lefts.size(); ++c) {
        TCellObj& cell = *row->Cells[c];
        if (cell.isSpacer()) continue;
        paintCell(Context, *this, cell, TableLeft + lefts[c], rowTop);
      }
    }
    rowTop += row->Height;
  }
  --Context.TableDepth;
  return bottom;
}

}  // namespace lumora::html

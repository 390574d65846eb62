/*
 * Builds the table model from parsed HTML attributes and computed style. The table item takes its
 * border, padding, spacing, colours and layout mode; each row (TCellList) takes a background and a
 * height; each cell (TCellObj) takes its spans, width, height, alignment, padding, border and
 * background. Style values are read after attributes, so a usable style value replaces the
 * attribute's. TCellList::add passes the row's height down to each cell and gathers the cells'
 * page-break flags into the row. On standards-spacing pages, border sides are also read side by
 * side for the collapsing border model.
 */
#include "html/model/html_table.h"

#include <algorithm>

namespace lumora::html {

namespace {

// HEIGHT of rows and cells: "%" gives a percentage 0..100, otherwise pixels.
void heightAttr(const TAttribute& a, int& pixels, int& percent) {
  // A '%' anywhere in the attribute text marks a percentage, e.g. a Value of 150 with '%' gives
  // percent 100 and leaves pixels as it was; a negative pixel value becomes 0.
  if (a.Name.find('%') != std::string::npos) percent = std::clamp(a.Value, 0, 100);
  else pixels = std::max(0, a.Value);
}

}  // namespace

namespace {

// The border sides of a box as its style gives them (top, right, bottom, left): a side without a style has
// no width; a side without a colour takes the text's.
void ownBorderSides(const TProperties& props, TBorderSides& sides) {
  TVMarginArray given;
  getVMarginArray(props, given);
  TMarginArray values;
  int autoCount = 0;
  // Lengths are resolved against the em and ex sizes with 0 as the base for percentages.
  ConvertBoxArray(given, 0, 0, props.EmSize, props.ExSize, values, autoCount);
  const int* text = std::get_if<int>(&props.prop(Color));
  for (int i = 0; i < 4; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A negative style code counts as no style, and a width only counts on a side that has a
    // style.
    sides.Styles[k] = std::max(0, values[BorderTopStyle + i]);
    sides.Widths[k] = sides.Styles[k] > 0 ? std::max(0, values[BorderTopWidth + i]) : 0;
    const int* c = given.integer(BorderTopColor + i);
    // The colour falls back from the side's own colour to the text colour (when Color holds an
    // int), then to 0.
    sides.Colors[k] = c && *c != kColorNone ? static_cast<TColor>(*c) : text ? static_cast<TColor>(*text) : 0;
  }
}

// The most border-spacing a page of today may ask for, one way.
constexpr int kMaxSpacing = 1000;

// The second of border-spacing's two lengths, in pixels; -1 when it has one.
int verticalSpacing(const TProperties& props) {
  const std::string* s = std::get_if<std::string>(&props.prop(BorderSpacing));
  if (!s) return -1;
  const std::string_view v = trimAscii(*s);
  const size_t gap = v.find_first_of(" \t");
  // A single length means the same spacing both ways, so -1 lets rowSpacing() fall back to
  // CellSpacing.
  if (gap == std::string_view::npos) return -1;
  // E.g. "2px 8px": the gap is found at 3, the trimmed rest "8px" gives 8, and anything above
  // kMaxSpacing is capped.
  const int second = ToPixels(trimAscii(v.substr(gap)), false, 0, -1, props.EmSize, props.ExSize, props.PixelsPerInch);
  return second < 0 ? -1 : std::min(second, kMaxSpacing);
}

}  // namespace

// --- ThtmlTable ---

ThtmlTable::ThtmlTable(TSectionList* Doc, const TAttributeList& Attributes, TProperties& Props) : TSectionBase(Doc) {
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case BorderSy:
        HasBorder = true;
        // A bare BORDER (empty text) means width 1; HasBorder is set even for BORDER=0.
        BorderWidth = a.Name.empty() ? 1 : std::clamp(a.Value, 0, 100);
        break;
      case CellPaddingSy:
        // Negative padding is ignored; anything larger is capped at 50.
        if (a.Value >= 0) CellPadding = std::min(a.Value, 50);
        break;
      case CellSpacingSy:
        // -1 is let through, the same value collapsed borders set below; anything above 40 is
        // capped.
        if (a.Value >= -1) CellSpacing = std::min(a.Value, 40);
        break;
      case BorderColorSy: {
        TColor c;
        // BORDERCOLOR sets both the light and the dark colour, and only when it parses.
        if (ParseColor(a.Name, false, c)) BorderColorLight = BorderColorDark = c;
        break;
      }
      case BorderColorLightSy: ParseColor(a.Name, false, BorderColorLight); break;
      case BorderColorDarkSy: ParseColor(a.Name, false, BorderColorDark); break;
      default: break;
    }
  }
  // CELLSPACING's bound of 40 pixels holds for border-spacing too, except on pages of today.
  const bool today = Doc && Doc->Styles.standardsSpacing();
  // E.g. border-spacing of 60px gives 60 on a standards page and 40 otherwise.
  if (const auto spacing = Props.borderSpacingPixels()) CellSpacing = std::min(*spacing, today ? kMaxSpacing : 40);
  // Collapse leaves RowSpacing at -1, so rowSpacing() follows CellSpacing; this must come before
  // the block below, which resets it to 0 on standards pages.
  if (Props.CollapsesBorders()) CellSpacing = -1;
  else if (today) RowSpacing = verticalSpacing(Props);
  // Only here are the table's own sides kept, for the cells to resolve against.
  if (Doc && Doc->Styles.standardsSpacing() && Props.CollapsesBorders()) {
    CellSpacing = 0;
    CollapsedBorders = std::make_unique<TBorderSides>();
    TBorderSides& sides = *CollapsedBorders;
    ownBorderSides(Props, sides);
    // E.g. BORDER=2 with no CSS border: all four sides get width 2, style 3 and colour 0x808080;
    // sides that have a style keep it.
    if (BorderWidth > 0)
      for (size_t i = 0; i < 4; ++i)
        if (sides.Styles[i] == 0) {
          // BORDER draws an outset frame around the table.
          sides.Widths[i] = BorderWidth;
          sides.Styles[i] = 3;
          sides.Colors[i] = 0x808080;
        }
  }
  // table-layout is compared trimmed and lower-cased, and only on standards pages.
  if (Doc && Doc->Styles.standardsSpacing())
    if (const std::string* layout = std::get_if<std::string>(&Props.prop(html::TableLayout)))
      FixedLayout = lowerAscii(trimAscii(*layout)) == "fixed";
}

void ThtmlTable::AddColumnSpec(int Width, bool IsPercent, const std::string& AlignText, int VAlign) {
  // TColObj's field order puts the vertical alignment before the align text, hence the argument
  // order here.
  ColSpecs.push_back(TColObj{Width, IsPercent, VAlign, AlignText});
}

// --- TCellList ---

TCellList::TCellList(const TAttributeList* Attributes, TProperties* Props) {
  // Attributes and Props may each be null; the step for a null one is skipped.
  if (Attributes) {
    for (size_t i = 0; i < Attributes->count(); ++i) {
      const TAttribute& a = (*Attributes)[i];
      switch (a.Which) {
        // Once set, BkGnd stays true; a colour that fails to parse keeps the earlier state.
        case BgColorSy: BkGnd = ParseColor(a.Name, false, BkColor) || BkGnd; break;
        case BackgroundSy: BkImage = a.Name; break;
        case HeightSy: heightAttr(a, RowHeight, RowHeightPercent); break;
        default: break;
      }
    }
  }
  if (Props) {
    // A row's CSS height is the least each of its cells gets, as its HEIGHT attribute is.
    if (const std::string* h = std::get_if<std::string>(&Props->prop(html::Height))) {
      const std::string t(trimAscii(*h));
      if (!t.empty() && t.back() == '%') {
        // With 100 as the base, "50%" gives 50, clamped to 0..100; a pixel height of 0 or less is
        // ignored.
        RowHeightPercent =
            std::clamp(ToPixels(t, false, 100, 0, Props->EmSize, Props->ExSize, Props->PixelsPerInch), 0, 100);
      } else if (const int v = ToPixels(t, false, 0, 0, Props->EmSize, Props->ExSize, Props->PixelsPerInch); v > 0) {
        RowHeight = v;
      }
    }
    if (const int* bg = std::get_if<int>(&Props->prop(BackgroundColor)); bg && *bg != kColorNone) {
      BkColor = *bg;
      BkGnd = true;
    }
    // Background positions are read only for a style image; an image from BACKGROUND keeps the
    // default positions.
    if (const std::string url = Props->BackgroundImageUrl(); !url.empty()) {
      BkImage = url;
      backgroundPositionOf(*Props, Props->EmSize, Props->ExSize, BgPosH, BgPosV);
    }
    Props->PageBreaks(BreakBefore, BreakAfter, KeepIntact);
  }
}

void TCellList::add(std::unique_ptr<TCellObj> cell) {
  // A single cell with a break or keep flag marks the whole row.
  BreakBefore = BreakBefore || cell->BreakBefore;
  BreakAfter = BreakAfter || cell->BreakAfter;
  KeepIntact = KeepIntact || cell->KeepIntact;
  // A pixel row height wins over a percentage one and only raises the cell's own, e.g. row 40 with
  // cell 30 gives 40, row 40 with cell 60 keeps 60.
  if (RowHeight > 0) cell->SpecHt = std::max(cell->SpecHt, RowHeight);
  else if (RowHeightPercent > 0) cell->SpecHtPercent = std::max(cell->SpecHtPercent, RowHeightPercent);
  Cells.push_back(std::move(cell));
}

// --- TCellObj ---

TCellObj::TCellObj(TSectionList* Document, TProperties& Props, const TAttributeList& Attributes, int DefaultVAlign,
                   bool AnIsTH)
    : VAlign(DefaultVAlign), IsTH(AnIsTH) {
  // The content cell exists before the loop, since HREF, TARGET and BGCOLOR are written into it.
  Cell = std::make_unique<TCellObjCell>(Document, nullptr);
  Cell->OwnersTag = Props.PropTag;
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case HrefSy: Cell->Url = a.Name; break;
      case TargetSy: Cell->Target = a.Name; break;
      case BgColorSy: Cell->BkGnd = ParseColor(a.Name, false, Cell->BkColor) || Cell->BkGnd; break;
      case BackgroundSy: BGImageUrl = a.Name; break;
      case ColSpanSy:
        // Spans of 1 or less keep the default 1; larger ones are capped by the header's limits.
        if (a.Value > 1) ColSpan = std::min(a.Value, kMaxColSpan);
        break;
      case RowSpanSy:
        if (a.Value > 1) RowSpan = std::min(a.Value, kMaxRowSpan);
        break;
      case WidthSy:
        if (a.Name.find('%') != std::string::npos) {
          if (a.Value >= 1 && a.Value <= 100) {
            // Percent widths are kept per mille, e.g. WIDTH="50%" gives 500; a percentage outside
            // 1..100 is ignored.
            WidthAttr = a.Value * 10;
            AsPercent = true;
          }
        } else if (a.Value > 0) {
          WidthAttr = a.Value;
          AsPercent = false;
        }
        break;
      case HeightSy: heightAttr(a, SpecHt, SpecHtPercent); break;
      default: break;
    }
  }
  // Other vertical-align values, and baseline off standards pages, leave the default VAlign.
  if (const auto va = Props.verticalAlignment()) {
    if (*va == TVerticalAlign::Top) VAlign = 1;
    else if (*va == TVerticalAlign::Middle) VAlign = 2;
    else if (*va == TVerticalAlign::Bottom) VAlign = 4;
    else if (*va == TVerticalAlign::Baseline && Document && Document->Styles.standardsSpacing())
      VAlign = kVAlignBaseline;
  }
  // The cell paints its own background: a translucent one drawn again behind its text would be darker there.
  if (colorAlpha(Props.FontBackground()) < 255) Props.setFontBackground(kColorNone);
  // The font is made after the translucent background is cleared, so it carries the cleared one.
  Props.MakeFont();
  if (const std::string* w = std::get_if<std::string>(&Props.prop(html::Width))) {
    const std::string t(trimAscii(*w));
    // The style's width replaces WIDTH only when valid, in the same per mille or pixel form.
    if (!t.empty() && t.back() == '%') {
      const int v = ToPixels(t, false, 100, 0, Props.EmSize, Props.ExSize, Props.PixelsPerInch);
      if (v >= 1 && v <= 100) {
        WidthAttr = v * 10;
        AsPercent = true;
      }
    } else if (const int v = ToPixels(t, false, 0, 0, Props.EmSize, Props.ExSize, Props.PixelsPerInch); v > 0) {
      WidthAttr = v;
      AsPercent = false;
    }
  }
  if (const std::string* h = std::get_if<std::string>(&Props.prop(html::Height))) {
    if (const int v = ToPixels(*h, false, 0, 0, Props.EmSize, Props.ExSize, Props.PixelsPerInch); v > 0) SpecHt = v;
  }
  if (const std::unique_ptr<TSizeLimits> limits = sizeLimitsOf(Props)) {
    // Lengths only (the columns are worked out from lengths): max-width bounds a width and min-width wins;
    // a cell's height is the least its row gets, and min-height is one too.
    if (WidthAttr > 0 && !AsPercent) WidthAttr = std::max(1, limits->clamp(html::Width, WidthAttr, -1));
    MinContentWidth = limits->pixels(html::MinWidth, -1).value_or(0);
    if (SpecHt > 0) SpecHt = std::max(1, limits->clamp(html::Height, SpecHt, -1));
    else if (const auto least = limits->pixels(html::MinHeight, -1); least && *least > 0) SpecHt = *least;
  }
  if (const int* bg = std::get_if<int>(&Props.prop(BackgroundColor)); bg && *bg != kColorNone) {
    Cell->BkColor = *bg;
    Cell->BkGnd = true;
  }
  if (const std::string url = Props.BackgroundImageUrl(); !url.empty()) BGImageUrl = url;
  if (!BGImageUrl.empty()) backgroundPositionOf(Props, Props.EmSize, Props.ExSize, BgPosH, BgPosV);
  BorderStyle = Props.BorderStyleCode();
  getVMarginArray(Props, MargArrayO);
  TMarginArray values;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, 0, 0, Props.EmSize, Props.ExSize, values, autoCount);
  for (int i = 0; i < 4; ++i) {
    const int index = PaddingTop + i;
    // A side whose padding the style leaves unset keeps -1, meaning the table's padding.
    if (!MargArrayO.holds(index, kUnsetLength)) Padding[static_cast<size_t>(i)] = values[index];
    // Border widths are taken only when the cell has a border style.
    if (BorderStyle != 0) BorderWidths[static_cast<size_t>(i)] = values[BorderTopWidth + i];
  }
  if (MargArrayO.borderBox()) {
    // The cell's width and height hold its padding and border: the column and row take the content's.
    const auto extra = [&](int first, int second) {
      // Unset padding (-1) counts as 0 here.
      return std::max(0, Padding[static_cast<size_t>(first)]) + std::max(0, Padding[static_cast<size_t>(second)]) +
             BorderWidths[static_cast<size_t>(first)] + BorderWidths[static_cast<size_t>(second)];
    };
    // E.g. width 100 with padding 5 and border 1 on each side gives 100 - 12 = 88, never below 1.
    if (WidthAttr > 0 && !AsPercent) WidthAttr = std::max(1, WidthAttr - extra(1, 3));
    if (SpecHt > 0) SpecHt = std::max(1, SpecHt - extra(0, 2));
  }
  if (Document && Document->Styles.standardsSpacing()) {
    TBorderSides own;
    ownBorderSides(Props, own);
    // Sides is allocated only when at least one side has a style.
    if (own.Styles != std::array<int, 4>{}) Sides = std::make_unique<TSides>(TSides{own, std::nullopt});
    if (const std::string* empty = std::get_if<std::string>(&Props.prop(EmptyCells)))
      HideWhenEmpty = lowerAscii(trimAscii(*empty)) == "hide";
  }
  Props.PageBreaks(BreakBefore, BreakAfter, KeepIntact);
  Cell->Title = Props.PropTitle;
  if (const std::string* ta = std::get_if<std::string>(&Props.prop(html::TextAlign))) TextAlign = *ta;
  Document->BoxPool.share(MargArrayO);
}

}  // namespace lumora::html

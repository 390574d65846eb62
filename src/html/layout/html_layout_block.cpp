// Layout of cells and blocks: items one below the other, block boxes with their margins, borders, padding,
// widths, clear, floats and positioning; the body, list items and horizontal rules; the document's layout
// entry point and its position list.

#include <algorithm>
#include <optional>
#include <climits>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/layout/html_layout_grid.h"
#include "html/layout/html_layout_flex.h"
#include "html/layout/html_layout_indent.h"
#include "html/layout/html_layout_scroll.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

// A margin given as "auto" in the converted box values.
bool isAuto(int v) { return v == kAutoLength; }

// Whether the block is on a page of today, laid out as browsers lay blocks out.
bool isToday(const TBlock& b) { return b.Document->Styles.standardsSpacing(); }

bool floats(const TBlock& b) { return b.FloatLR == TSide::Left || b.FloatLR == TSide::Right; }

// A height given as a length (not auto, not a percentage, which stays the least height it always was). The
// blocks around a table hold it whole, whatever height its style gives.
bool exactHeight(const TBlock& b) {
  if (b.MarginRole == TBlock::TMarginRole::Table) return false;
  if (const int* n = b.MargArrayO.integer(html::Height)) return *n >= 0;
  const std::string* text = b.MargArrayO.Text(html::Height);
  if (!text) return false;
  const std::string value = lowerAscii(trimAscii(*text));
  return !value.empty() && value != "auto" && value.find('%') == std::string::npos;
}

// The lowest a scroll box's content is drawn, without the absolutely positioned boxes in it: those are placed
// against their containing block, not where the flow met them.
int scrolledContentBottom(const TCellBasic& cell, int bottom) {
  for (const auto& item : cell.Items) {
    const TBlock* b = item->asBlock();
    if (b && (b->DisplayNone || (b->positionedToday() && b->Positioning == TPositionKind::Absolute))) continue;
    bottom = std::max(bottom, item->DrawBot);
  }
  return bottom;
}

int horizontalExtras(const TMarginArray& m) {
  return orZero(m[PaddingLeft]) + orZero(m[PaddingRight]) + orZero(m[BorderLeftWidth]) + orZero(m[BorderRightWidth]);
}

int verticalExtras(const TMarginArray& m) {
  return orZero(m[PaddingTop]) + orZero(m[PaddingBottom]) + orZero(m[BorderTopWidth]) + orZero(m[BorderBottomWidth]);
}

// What min- and max-width or -height hold besides the content: with box-sizing: border-box on a page of
// today, the padding and border (Edges) too, as width and height do.
int limitEdges(const TBlock& b, int edges) { return isToday(b) && b.MargArrayO.borderBox() ? edges : 0; }

// Size (of the content) within the block's limits of Axis.
int clampContent(const TBlock& b, int axis, int size, int base, int edges) {
  const int sizing = limitEdges(b, edges);
  return std::max(0, b.Limits->clamp(axis, size + sizing, base) - sizing);
}

// One limit for the content, when given.
std::optional<int> contentLimit(const TBlock& b, int propIndex, int base, int edges) {
  const auto limit = b.Limits->pixels(propIndex, base);
  if (!limit) return limit;
  return std::max(0, *limit - limitEdges(b, edges));
}

// A block's margins (left and right), padding and border widths in pixels, once its width is resolved.
struct TBoxSides {
  int Ml, Mr;
  int Pl, Pr, Pt, Pb;
  int Bl, Br, Bt, Bb;
};

TBoxSides boxSides(const TMarginArray& m) {
  return {m[MarginLeft],
          m[MarginRight],
          orZero(m[PaddingLeft]),
          orZero(m[PaddingRight]),
          orZero(m[PaddingTop]),
          orZero(m[PaddingBottom]),
          orZero(m[BorderLeftWidth]),
          orZero(m[BorderRightWidth]),
          orZero(m[BorderTopWidth]),
          orZero(m[BorderBottomWidth])};
}

// The block's clear, its box values in pixels for the room and its positioning offsets; returns how many of
// width and the horizontal margins are auto.
int resolveBoxValues(TBlock& b, const TLayoutRoom& room, int y) {
  // Clear: below the floats of that side.
  b.ClearAddon = 0;
  if (b.ClearAttr != TSide::None) {
    int l = 0, r = 0;
    room.IMgr.ClearBottoms(l, r);
    const int bottom = b.ClearAttr == TSide::Left ? l : b.ClearAttr == TSide::Right ? r : std::max(l, r);
    // On pages of today clearance puts the top border edge of a box in the flow at the floats' bottom, or
    // leaves it where its margin put it if that is lower already; a float's top margin edge goes there.
    const int margin = isToday(b) && b.FloatLR == TSide::None ? b.TopMargin : 0;
    if (bottom > 0) b.ClearAddon = std::max(0, bottom - 1 - y - margin);
  }
  int autoCount = 0;
  TMarginArray& m = b.MargArray;
  ConvertBoxArray(b.MargArrayO, room.Width, room.AvailableHeight, b.EmSize, b.ExSize, m, autoCount);
  m[MarginTop] = b.TopMargin;
  m[MarginBottom] = b.BottomMargin;
  b.TopP = b.LeftP = 0;
  if (b.Positioning != TPositionKind::Static) {
    b.TopP = orZero(m[Top]);
    b.LeftP = orZero(m[Left]);
    if (b.Positioning == TPositionKind::Absolute && isAuto(m[Left]) && !isAuto(m[Right]) && autoCount == 0) {
      b.LeftP =
          room.Width - m[Right] - m[html::Width] - orZero(m[MarginLeft]) - orZero(m[MarginRight]) - horizontalExtras(m);
    }
  }
  return autoCount;
}

// On pages of today, the height of a box's margin box when a height is given as a length (the band it needs
// beside floats); 0 when it waits for the content.
int knownOuterHeight(const TBlock& b) {
  if (!isToday(b) || !exactHeight(b)) return 0;
  const TMarginArray& m = b.MargArray;
  return std::max(0, m[html::Height]) + orZero(m[PaddingTop]) + orZero(m[PaddingBottom]) + orZero(m[BorderTopWidth]) +
         orZero(m[BorderBottomWidth]) + std::max(0, b.TopMargin) + std::max(0, b.BottomMargin);
}

// X of the content relative to the block's X: a float goes beside the floats already at YClear on its side.
int contentIndent(const TBlock& b, const TLayoutRoom& room, const TBoxSides& s, int x, int yClear) {
  const int bottom = yClear + knownOuterHeight(b);
  if (b.FloatLR == TSide::Left) return std::max(x, room.IMgr.LeftEdgeOver(yClear, bottom)) + s.Ml + s.Pl + s.Bl - x;
  if (b.FloatLR == TSide::Right)
    return std::min(x + room.Width, room.IMgr.RightEdgeOver(yClear, bottom)) - s.Mr - s.Pr - s.Br - b.NewWidth - x;
  return s.Ml + s.Pl + s.Bl;
}

// The room the block takes in the flow and the height it draws: floats are recorded beside the flow and
// positioned blocks take none.
void takeFlowRoom(TBlock& b, const TLayoutRoom& room, const TBoxSides& s, int contentX, int y) {
  if (floats(b) && isToday(b)) {
    // The float's margin box, from its top margin edge (below any float it had to pass) to its bottom one.
    const int top = y + b.ClearAddon;
    const int outer = std::max(0, b.BorderBox.Bottom + b.BottomMargin - top);
    if (b.FloatLR == TSide::Left) {
      room.IMgr.AddFloatRecord(top, contentX + b.NewWidth + s.Pr + s.Br + s.Mr, IndentManager::TSide::Left, outer);
    } else {
      room.IMgr.AddFloatRecord(top, b.NewWidth + s.Ml + s.Mr + s.Pl + s.Pr + s.Bl + s.Br, IndentManager::TSide::Right,
                               outer);
    }
    b.DrawHeight = b.DrawBot - y;
    b.SectionHeight = 0;
  } else if (b.FloatLR == TSide::Left || b.FloatLR == TSide::Right) {
    const int fullHeight = b.DrawBot - y;
    if (b.FloatLR == TSide::Left) {
      room.IMgr.AddFloatRecord(y, contentX + b.NewWidth + s.Pr + s.Br + s.Mr, IndentManager::TSide::Left, fullHeight);
    } else {
      room.IMgr.AddFloatRecord(y, b.NewWidth + s.Ml + s.Mr + s.Pl + s.Pr + s.Bl + s.Br, IndentManager::TSide::Right,
                               fullHeight);
    }
    b.DrawHeight = fullHeight;
    b.SectionHeight = 0;
  } else if (b.Positioning == TPositionKind::Absolute) {
    b.DrawHeight = b.SectionHeight = 0;
  } else {
    b.DrawHeight = std::max(b.SectionHeight, room.IMgr.LowestFloat() - y);
  }
}

// Where a flex row stops adding up its items' widths.
constexpr int kMaxRowPixels = 100 * kMaxLengthPixels;

// Whether a flex row's items can stand side by side: every item is a block or a run of text (the text
// and inline elements between blocks, one item). Anything else in the box (a page break) leaves its items
// one below the other.
bool flexItemsOnly(const TCellBasic& cell) {
  if (cell.Items.empty()) return false;
  return std::all_of(cell.Items.begin(), cell.Items.end(),
                     [](const auto& item) { return item->asBlock() || item->asSection(); });
}

// The items of a flex row side by side from the row's top, in source order. A block is a box of its own
// (its floats stay inside it): a length in percent is of the row's width, an auto width its content's within
// the room left on the row (never below its narrowest), and a negative margin draws the next item back (a
// sidebar laid over the start of a full-width column). A run of text is as wide as its content within the
// room left. Items keep their own heights.
TLayoutResult layOutFlexRow(TCellBasic& cell, TLayoutPass& pass, const TLayoutRoom& room, int y) {
  cell.StartCurs = pass.CharPosition;
  cell.tcDrawTop = INT_MAX;
  cell.tcDrawBot = INT_MIN;
  int x = room.X, bottom = y, maxWidth = 0;
  // Very many wide items end the row far out rather than past what an int holds.
  const auto advance = [&](int to, const TLayoutResult& laid) {
    x = std::clamp(to, -kMaxRowPixels, kMaxRowPixels);
    bottom = std::max(bottom, y + laid.Height);
    maxWidth = std::min(maxWidth + std::max(0, laid.MaxWidth), kMaxRowPixels);
  };
  for (const auto& item : cell.Items) {
    if (TBlock* b = item->asBlock()) {
      b->InFlexRow = !b->DisplayNone && b->Positioning != TPositionKind::Absolute;
      b->FlexRoom = room.X + room.Width - x;
      const TLayoutResult laid = b->LayOut(
          pass, {b->InFlexRow ? x : room.X, room.Width, room.AvailableHeight, room.BlockHeight, room.IMgr}, y);
      if (b->InFlexRow) advance(b->BorderBox.Right + b->MargArray[MarginRight], laid);
    } else {
      int narrowest = 0, widest = 0;
      item->MeasureWidths(pass.Metrics, narrowest, widest);
      const int width = std::max({0, narrowest, std::min(widest, room.X + room.Width - x)});
      const IndentManager::TEdgeMark edges = room.IMgr.PushEdges(x, x + width, y);
      const TLayoutResult laid = item->LayOut(pass, {x, width, room.AvailableHeight, room.BlockHeight, room.IMgr}, y);
      room.IMgr.PopEdges(edges);
      advance(x + width, laid);
    }
    cell.tcDrawTop = std::min(cell.tcDrawTop, item->DrawTop);
    cell.tcDrawBot = std::max(cell.tcDrawBot, item->DrawBot);
  }
  if (cell.tcDrawTop == INT_MAX) cell.tcDrawTop = y;
  if (cell.tcDrawBot == INT_MIN) cell.tcDrawBot = y;
  cell.tcContentBot = bottom;
  return {bottom - y, maxWidth};
}

}  // namespace

// --- Cells ---

TLayoutResult TCellBasic::DoLayout(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  StartCurs = Pass.CharPosition;
  tcDrawTop = INT_MAX;
  tcDrawBot = INT_MIN;
  int maxWidth = 0;
  int y = Y;
  for (const auto& item : Items) {
    const TLayoutResult laid = item->LayOut(Pass, Room, y);
    maxWidth = std::max(maxWidth, laid.MaxWidth);
    y += std::max(0, laid.Height);
    tcDrawTop = std::min(tcDrawTop, item->DrawTop);
    tcDrawBot = std::max(tcDrawBot, item->DrawBot);
  }
  if (tcDrawTop == INT_MAX) tcDrawTop = Y;
  if (tcDrawBot == INT_MIN) tcDrawBot = Y;
  tcContentBot = y;
  return {y - Y, maxWidth};
}

void TCellBasic::MinMaxWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  MinWidth = MaxWidth = 0;
  // On pages of today what follows floats stands beside them at its widest: their widths add to its own.
  const bool today = Document && Document->Styles.standardsSpacing();
  int beside = 0;
  for (const auto& item : Items) {
    int mn = 0, mx = 0;
    item->MeasureWidths(Metrics, mn, mx);
    MinWidth = std::max(MinWidth, mn);
    const TBlock* b = today ? item->asBlock() : nullptr;
    if (b && floats(*b) && b->Positioning != TPositionKind::Absolute) {
      beside = std::min(beside + std::max(0, mx), kMaxLengthPixels);
      MaxWidth = std::max(MaxWidth, beside);
      continue;
    }
    if (b && b->ClearAttr != TSide::None) beside = 0;
    MaxWidth = std::max(MaxWidth, mx + (b && b->Positioning == TPositionKind::Absolute ? 0 : beside));
  }
}

TCell::TCell(TSectionList* Document, TBlock* OwnerBlock) : TCellBasic(Document, OwnerBlock) {}

TCell::~TCell() = default;

TLayoutResult TCell::DoLayout(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  IndentManager& im = IMgr ? *IMgr : Room.IMgr;
  im.ResetEdges(Room.X, Room.X + Room.Width);
  TLayoutResult laid = TCellBasic::DoLayout(Pass, {Room.X, Room.Width, Room.AvailableHeight, Room.BlockHeight, im}, Y);
  // The cell reaches down to its lowest float.
  laid.Height = std::max(laid.Height, im.LowestFloat() - Y);
  tcContentBot = std::max(tcContentBot, Y + laid.Height);
  return laid;
}

// --- Blocks ---

int TBlock::ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int AutoCount, int) {
  int mn = 0, mx = 0;
  contentWidths(Metrics, mn, mx);
  if (extras().Grid) mn = 0;  // a grid's tracks overflow its box rather than widen it
  // A flex box's items overflow a width too narrow for them rather than widen it.
  if (isFlexContainer()) mn = 0;
  const int h = horizontalExtras(MargArray);
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  int& width = MargArray[html::Width];
  if (InFlexRow) {
    // The row places its items one after the other: an auto margin has no room of its own to take.
    if (isAuto(ml)) ml = 0;
    if (isAuto(mr)) mr = 0;
    AutoCount = isAuto(width) ? 1 : 0;
  }
  const auto autoWidth = [&] {
    int w = AvailableWidth - h - orZero(ml) - orZero(mr);
    if (Positioning == TPositionKind::Absolute) w -= orZero(LeftP);
    if (InFlexRow) return std::max({0, mn, std::min(mx, FlexRoom - h - orZero(ml) - orZero(mr))});
    // A float shrinks to fit: its widest content within the room, never below its narrowest on pages of today.
    if (FloatLR != TSide::None) return std::max({0, std::min(mx, w), isToday(*this) ? mn : 0});
    // A block in the flow is as wide as its room: a word or picture too wide for it overflows, and the
    // text beside it keeps to the room.
    if (Positioning != TPositionKind::Absolute) return std::max(0, w);
    return std::max(mn, w);
  };
  if (Limits) {
    // A width beyond max-width or below min-width is worked out again as if that limit were the width given.
    const int tentative = isAuto(width) ? autoWidth() : width;
    if (const int limited = clampContent(*this, html::Width, tentative, AvailableWidth, h); limited != tentative) {
      if (isAuto(width)) --AutoCount;
      width = limited;
    }
  }
  // On pages of today a width given is the box's whatever its content, which overflows it. Elsewhere only a
  // box that clips keeps it, when it is over 20 pixels (a narrower one is no clipping box at all).
  const bool today = isToday(*this);
  const bool keep = (HideOverflow || today) && !isAuto(width) && (today || width > 20);
  if (!keep && !today) HideOverflow = false;
  int result;
  if (AutoCount == 0) {
    result = keep ? width : std::max(mn, width);
    const int leftover = std::max(0, AvailableWidth - result - h);
    const std::string align = lowerAscii(trimAscii(TextAlign));
    if ((align == "center" || align == "right") && Positioning == TPositionKind::Static && FloatLR == TSide::None &&
        !InFlexRow && !extras().GridItem && ml == 0 && mr == 0) {
      if (align == "center") {
        ml = mr = leftover / 2;
      } else {
        ml = leftover;
      }
    }
  } else if (AutoCount == 1) {
    if (isAuto(width)) {
      result = autoWidth();
    } else {
      result = keep ? width : std::max(width, mn);
      // A box wider than its room starts at the room's left edge: its auto margin is none.
      const int leftover = std::max(0, AvailableWidth - result - h - orZero(ml) - orZero(mr));
      if (isAuto(ml)) ml = leftover;
      if (isAuto(mr)) mr = FloatLR != TSide::None ? 0 : leftover;
    }
  } else if (AutoCount == 2) {
    if (isAuto(width)) {
      if (isAuto(ml)) ml = 0;
      if (isAuto(mr)) mr = 0;
      result = autoWidth();
    } else {
      result = keep ? width : std::max(width, mn);
      const int leftover = std::max(0, AvailableWidth - result - h);
      ml = mr = leftover / 2;
    }
  } else {
    ml = mr = 0;
    result = autoWidth();
  }
  ml = orZero(ml);
  mr = orZero(mr);
  return std::max(0, result);
}

int TBlock::widthBesideFloats(int) const {
  if (!AvoidsFloats) return -1;
  const int width = MargArray[html::Width];
  if (isAuto(width)) return 0;
  return width + horizontalExtras(MargArray) + std::max(0, orZero(MargArray[MarginLeft])) +
         std::max(0, orZero(MargArray[MarginRight]));
}

void TBlock::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  MinWidth = MaxWidth = 0;
  // An absolutely positioned box of a page of today takes no room in its parent's content.
  if (DisplayNone || (positionedToday() && Positioning == TPositionKind::Absolute)) return;
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, 0, 0, EmSize, ExSize, m, autoCount);
  const int extras = orZero(m[MarginLeft]) + orZero(m[MarginRight]) + horizontalExtras(m);
  int mn = 0, mx = 0;
  contentWidths(Metrics, mn, mx);
  const int width = m[html::Width];
  const bool percent = MargArrayO.Text(html::Width) && MargArrayO.Text(html::Width)->find('%') != std::string::npos;
  if (!isAuto(width) && width > 0 && !percent) {
    const int given = Limits ? clampContent(*this, html::Width, width, -1, horizontalExtras(m)) : width;
    MinWidth = (isToday(*this) ? given : std::max(mn, given)) + extras;
    MaxWidth = MinWidth;
  } else {
    MinWidth = mn + extras;
    MaxWidth = std::max(mx, mn) + extras;
    if (Limits) {
      // Lengths only: a percentage limit waits for the room the block gets.
      MaxWidth =
          std::max(MinWidth, clampContent(*this, html::Width, MaxWidth - extras, -1, horizontalExtras(m)) + extras);
      if (const auto least = contentLimit(*this, html::MinWidth, -1, horizontalExtras(m))) {
        MinWidth = std::max(MinWidth, *least + extras);
        MaxWidth = std::max(MaxWidth, MinWidth);
      }
    }
  }
}

void TBlock::contentWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  if (extras().Grid) return gridContentWidths(*this, Metrics, MinWidth, MaxWidth);
  if (isFlexContainer()) return flexContentWidths(*this, Metrics, MinWidth, MaxWidth);
  if (!FlexRow || !flexItemsOnly(*MyCell)) return MyCell->MinMaxWidths(Metrics, MinWidth, MaxWidth);
  // Items in a row: their widths add up.
  MinWidth = MaxWidth = 0;
  for (const auto& item : MyCell->Items) {
    if (const TBlock* b = item->asBlock(); b && b->Positioning == TPositionKind::Absolute) continue;
    int mn = 0, mx = 0;
    item->MeasureWidths(Metrics, mn, mx);
    MinWidth = std::min(MinWidth + std::max(0, mn), kMaxRowPixels);
    MaxWidth = std::min(MaxWidth + std::max(0, mx), kMaxRowPixels);
  }
}

void TBlock::buildDrawList() {
  DrawList.clear();
  for (const auto& item : MyCell->Items) DrawList.push_back(item.get());
  // Negative z-index first, then the flow, then positive z-index; equal ones keep the flow order (a grid's
  // items by their order first).
  const auto order = [](const TSectionBase* item) {
    const TBlock* b = item->asBlock();
    return b && b->extras().GridItem ? b->extras().GridItem->Order : 0;
  };
  std::stable_sort(DrawList.begin(), DrawList.end(), [&](const TSectionBase* a, const TSectionBase* b) {
    return a->ZIndex != b->ZIndex ? a->ZIndex < b->ZIndex : order(a) < order(b);
  });
}

TLayoutResult TBlock::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  if (positionedToday() && !DisplayNone) return layOutPositioned(Pass, Room, Y);
  return layOutBox(Pass, Room, Y);
}

TLayoutResult TBlock::layOutBox(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  int maxWidth = 0;
  StartCurs = Pass.CharPosition;
  YPosition = Y;
  if (DisplayNone) {
    SectionHeight = DrawHeight = 0;
    ContentTop = ContentBot = DrawTop = DrawBot = Y;
    BorderBox = ContentBox = {Room.X, Y, Room.X, Y};
    return {0, maxWidth};
  }
  const int autoCount = resolveBoxValues(*this, Room, Y);
  if (positionedToday()) offsetsToday(Room);
  const int shift = extras().EmptyShift;
  int x = Room.X, y = Y + shift, roomWidth = Room.Width;
  if (extras().Placed) {
    x = extras().Placed->X;
    y = extras().Placed->Y;
  } else if (Positioning == TPositionKind::Absolute) {
    x = Room.X + LeftP;
    y = OwnerCell->CellTop + TopP;
  } else if (const int needed = FloatLR == TSide::None && !InFlexRow && !extras().GridItem && !extras().FlexPlaced
                                    ? widthBesideFloats(Room.Width)
                                    : -1;
             needed >= 0) {
    // Beside the floats when it fits there (narrowed to their room), else below them; its lengths keep
    // taking their percentages of the whole room.
    const int top = y + ClearAddon + std::max(0, TopMargin);
    const int band = std::max(0, knownOuterHeight(*this) - std::max(0, TopMargin));
    const int at = Room.IMgr.FitBesideFloats(top, Room.X, Room.Width, needed, band);
    ClearAddon += at - top;
    x = std::max(Room.X, Room.IMgr.LeftEdgeOver(at, at + band));
    roomWidth = std::max(0, std::min(Room.X + Room.Width, Room.IMgr.RightEdgeOver(at, at + band)) - x);
  }
  if (extras().Placed) {
    NewWidth = extras().Placed->Width;
    MargArray[MarginLeft] = extras().Placed->MarginLeft;
    MargArray[MarginRight] = extras().Placed->MarginRight;
  } else {
    NewWidth = ResolveWidth(Pass.Metrics, roomWidth, autoCount, Room.AvailableHeight);
  }
  if (extras().FlexPlaced) {
    // An item of a flex box: its container gave its width and margins.
    NewWidth = extras().FlexPlaced->Width;
    MargArray[MarginLeft] = extras().FlexPlaced->MarginLeft;
    MargArray[MarginRight] = extras().FlexPlaced->MarginRight;
  }
  TBoxSides b = boxSides(MargArray);
  const bool today = isToday(*this);
  if (!extras().Placed && !extras().FlexPlaced && MargArrayO.Text(html::Width) &&
      MargArrayO.Text(html::Width)->find('%') != std::string::npos && !(today && floats(*this)))
    NewWidth = std::min(NewWidth, std::max(0, roomWidth - b.Ml - b.Mr - b.Pl - b.Pr - b.Bl - b.Br));
  if (today && floats(*this) && Positioning != TPositionKind::Absolute) {
    // As high as it fits beside the floats before it (its margins may be negative), never above one of them.
    const int top = std::max(y + ClearAddon, Room.IMgr.FloatTop());
    const int outer = NewWidth + b.Ml + b.Mr + b.Pl + b.Pr + b.Bl + b.Br;
    ClearAddon = Room.IMgr.FitBesideFloats(top, Room.X, Room.Width, outer, knownOuterHeight(*this)) - y;
  }
  IndentManager* im = &Room.IMgr;
  // A positioned box, a flex item, a grid and its items are each a context of their own for the floats
  // inside them; on pages of today so are floats, flow roots and boxes that clip.
  const bool ownFloats = Positioning == TPositionKind::Absolute || InFlexRow || extras().FlexPlaced.has_value() ||
                         extras().Grid || extras().GridItem || OwnFloats;
  if (ownFloats) {
    std::unique_ptr<IndentManager>& own = extrasToSet().MyIMgr;
    if (!own) own = std::make_unique<IndentManager>();
    im = own.get();
  }
  DrawTop = y + ClearAddon + std::min(0, TopMargin);
  const int yClear = y + ClearAddon;
  Indent = contentIndent(*this, Room, b, x, yClear);
  ContentTop = yClear + TopMargin + b.Pt + b.Bt;
  YPosition = ContentTop;
  const int contentX = x + Indent;
  const TBlock* savedOwner = im->CurrentID;
  // A scroll box's bars take their room from its content: a vertical one narrows it, which takes another
  // layout when the content turns out to need one it was not laid out beside (the last layout's is the guess).
  TScrollBox* const scroll = today && Extras ? Extras->Scroll.get() : nullptr;
  const int fullWidth = NewWidth, startChar = Pass.CharPosition, savedScroll = Pass.ScrollWidth;
  int barY = scroll ? scrollBarGuessY(*scroll) : 0;
  const TScrollUndo undo = scroll ? scrollUndoMark(*Document) : TScrollUndo{};
  int contentMax = 0;
  for (int round = 0;; ++round) {
    NewWidth = std::max(0, fullWidth - barY);
    if (im != &Room.IMgr) im->ResetEdges(contentX, contentX + NewWidth);
    im->CurrentID = this;
    // On pages of today relative positioning moves the edges the lines keep to with the content.
    const TPoint moved = positionedToday() ? relativeShift() : TPoint{0, 0};
    const IndentManager::TEdgeMark edges =
        im->PushEdges(contentX + moved.X, contentX + moved.X + NewWidth, ContentTop + moved.Y);
    int height = extras().Placed ? extras().Placed->Height : MargArray[html::Height];
    // On pages of today a height given as a length is the box's, whatever its content (which overflows).
    const bool exact = !extras().Placed && today && exactHeight(*this) && !WholeOnPaper;
    if (Limits && !extras().Placed && !isAuto(height) && (height > 0 || exact))
      height = clampContent(*this, html::Height, height, Room.AvailableHeight, verticalExtras(MargArray));
    if (extras().FlexPlaced && extras().FlexPlaced->Height >= 0) height = extras().FlexPlaced->Height;
    const int childHeight = !isAuto(height) && height > 0 ? height : Room.AvailableHeight;
    const int relative = Positioning == TPositionKind::Relative ? TopP : 0;
    const int relativeLeft = Positioning == TPositionKind::Relative ? LeftP : 0;
    MyCell->CellTop = ContentTop;
    const TLayoutRoom inner{contentX + relativeLeft, NewWidth, childHeight, Room.BlockHeight, *im};
    contentMax = (extras().Grid                       ? layOutGrid(*this, Pass, inner, ContentTop + relative)
                  : isFlexContainer()                 ? layOutFlexBox(*this, Pass, inner, ContentTop + relative)
                  : FlexRow && flexItemsOnly(*MyCell) ? layOutFlexRow(*MyCell, Pass, inner, ContentTop + relative)
                                                      : MyCell->DoLayout(Pass, inner, ContentTop + relative))
                     .MaxWidth;
    ContentBot = std::max(ContentTop, MyCell->tcContentBot - relative);
    // The floats of its own context are in its content's height (which a height or max-height may cut).
    if (today && ownFloats) ContentBot = std::max(ContentBot, im->LowestFloat());
    const int flowBot = ContentBot;
    bool capped = false;  // max-height holds the box
    if (exact) {
      ContentBot = ContentTop + std::max(0, height);
    } else if (!isAuto(height) && height > 0 && ((HideOverflow && height > 3) || ContentBot - ContentTop < height)) {
      ContentBot = ContentTop + height;
    }
    if (Limits) {
      // Like height, max-height cuts the content only where the overflow is hidden (on pages of today the box
      // keeps to it anyway, its content overflowing); min-height wins over it.
      if (const auto most = contentLimit(*this, html::MaxHeight, Room.AvailableHeight, verticalExtras(MargArray));
          most && !WholeOnPaper && (HideOverflow || (today && MarginRole != TMarginRole::Table))) {
        ContentBot = std::min(ContentBot, ContentTop + std::max(0, *most));
        capped = ContentBot == ContentTop + std::max(0, *most);
      }
      if (const auto least = contentLimit(*this, html::MinHeight, Room.AvailableHeight, verticalExtras(MargArray)))
        ContentBot = std::max(ContentBot, ContentTop + *least);
    }
    // A grid item stretched to its area's height.
    if (extras().GridStretch > ContentBot - ContentTop) ContentBot = ContentTop + extras().GridStretch;
    if (ownFloats && !today) ContentBot = std::max(ContentBot, im->LowestFloat());
    if (extras().Placed && extras().Placed->Height >= 0) ContentBot = ContentTop + extras().Placed->Height;
    if (extras().FlexPlaced && extras().FlexPlaced->Height >= 0) ContentBot = ContentTop + extras().FlexPlaced->Height;
    if (scroll) {
      const int natural =
          scrolledContentBottom(*MyCell, std::max({ContentTop, MyCell->tcContentBot - relative, im->LowestFloat()}));
      const TScrollBars bars = settleScrollBars(
          *scroll, {b.Pl, b.Pr, b.Pt, b.Pb, fullWidth, ContentBot - ContentTop, std::max(0, natural - ContentTop),
                    contentMax, barY, ContentBot != flowBot || capped});
      if (bars.BarY != barY && round < 2) {
        // Laid out again beside the bar (or without it): what this layout counted and listed is undone.
        im->PopEdges(edges);
        Pass.CharPosition = startChar;
        scrollUndo(*Document, undo);
        barY = bars.BarY;
        continue;
      }
      b.Pr += barY;
      b.Pb += bars.BarX;
      ContentBot = std::max(ContentTop, ContentBot - bars.TakenFromHeight);
      contentMax = std::min(contentMax, NewWidth);
      scroll->CharsFrom = startChar;
      scroll->CharsTo = Pass.CharPosition;
      // What overflows the box shows only in it: the page is not wider for it.
      Pass.ScrollWidth = savedScroll;
    }
    im->PopEdges(edges);
    break;
  }
  const int blockBottom = ContentBot + b.Pb + b.Bb + BottomMargin;
  // What a box that clips holds draws nowhere below it.
  DrawBot = (today && HideOverflow ? ContentBot : std::max(ContentBot, MyCell->tcDrawBot)) + b.Pb + b.Bb;
  if (today && !HideOverflow && ownFloats) DrawBot = std::max(DrawBot, im->LowestFloat());
  SectionHeight = blockBottom - shift - Y;
  maxWidth = b.Ml + b.Mr + b.Pl + b.Pr + b.Bl + b.Br + contentMax;
  if (Positioning != TPositionKind::Static) maxWidth += LeftP - b.Mr;
  Pass.ScrollWidth = std::max(Pass.ScrollWidth, contentX + NewWidth + b.Pr + b.Br);
  im->CurrentID = savedOwner;
  BorderBox = {contentX - b.Pl - b.Bl, ContentTop - b.Pt - b.Bt, contentX + NewWidth + b.Pr + b.Br,
               ContentBot + b.Pb + b.Bb};
  ContentBox = {contentX, ContentTop, contentX + NewWidth, ContentBot};
  takeFlowRoom(*this, Room, b, contentX, Y);
  if (DrawList.empty() && !MyCell->Items.empty()) buildDrawList();
  return {SectionHeight, maxWidth};
}

void TBlock::RegisterPositions() {
  Document->PositionList.push_back(this);
  for (const auto& item : MyCell->Items) item->RegisterPositions();
}

// --- Body ---

TLayoutResult TBodyBlock::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  if (!Root || !Document->Styles.standardsSpacing()) return layOutBody(Pass, Room, Y);
  // The root's box: its margins never join the body's.
  TBlock& root = *Root;
  int autoCount = 0;
  ConvertBoxArray(root.MargArrayO, Room.Width, Room.AvailableHeight, root.EmSize, root.ExSize, root.MargArray,
                  autoCount);
  root.MargArray[BackgroundColor] = kColorNone;
  root.MargArray[MarginTop] = root.TopMargin;
  root.MargArray[MarginBottom] = root.BottomMargin;
  root.NewWidth = root.ResolveWidth(Pass.Metrics, Room.Width, autoCount, Room.AvailableHeight);
  const TBoxSides s = boxSides(root.MargArray);
  const int x = Room.X + s.Ml + s.Bl + s.Pl;
  root.ContentTop = Y + root.TopMargin + s.Bt + s.Pt;
  const IndentManager::TEdgeMark edges = Room.IMgr.PushEdges(x, x + root.NewWidth, root.ContentTop);
  TLayoutResult laid =
      layOutBody(Pass, {x, root.NewWidth, Room.AvailableHeight, Room.BlockHeight, Room.IMgr}, root.ContentTop);
  Room.IMgr.PopEdges(edges);
  root.ContentBot = root.ContentTop + laid.Height;
  if (const int height = root.MargArray[html::Height]; exactHeight(root))
    root.ContentBot = std::max(root.ContentBot, root.ContentTop + height);
  root.BorderBox = {x - s.Pl - s.Bl, root.ContentTop - s.Pt - s.Bt, x + root.NewWidth + s.Pr + s.Br,
                    root.ContentBot + s.Pb + s.Bb};
  root.ContentBox = {x, root.ContentTop, x + root.NewWidth, root.ContentBot};
  SectionHeight = root.BorderBox.Bottom + root.BottomMargin - Y;
  DrawTop = std::min(DrawTop, root.BorderBox.Top);
  DrawBot = std::max(DrawBot, root.BorderBox.Bottom);
  DrawHeight = SectionHeight;
  return {SectionHeight, std::max(laid.MaxWidth + s.Ml + s.Mr + s.Pl + s.Pr + s.Bl + s.Br, Room.Width)};
}

TLayoutResult TBodyBlock::layOutBody(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  int maxWidth = 0;
  StartCurs = Pass.CharPosition;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, Room.Width, Room.AvailableHeight, EmSize, ExSize, MargArray, autoCount);
  MargArray[MarginTop] = TopMargin;
  MargArray[MarginBottom] = BottomMargin;
  // On pages of today the body is a box like any other: its width, limits and auto margins (a column
  // centred with max-width and margin: 0 auto). Elsewhere it fills the room inside its margins.
  const bool box = Document->Styles.standardsSpacing();
  const bool sized = box && (!isAuto(MargArray[html::Width]) || Limits || autoCount > 0);
  if (sized) NewWidth = ResolveWidth(Pass.Metrics, Room.Width, autoCount, Room.AvailableHeight);
  const int ml = orZero(MargArray[MarginLeft]), mr = orZero(MargArray[MarginRight]);
  const int pl = orZero(MargArray[PaddingLeft]), pr = orZero(MargArray[PaddingRight]);
  const int pt = orZero(MargArray[PaddingTop]), pb = orZero(MargArray[PaddingBottom]);
  const int bl = orZero(MargArray[BorderLeftWidth]), br = orZero(MargArray[BorderRightWidth]);
  const int bt = orZero(MargArray[BorderTopWidth]), bb = orZero(MargArray[BorderBottomWidth]);
  if (!sized) NewWidth = std::max(0, Room.Width - ml - mr - pl - pr - bl - br);
  Indent = ml + pl + bl;
  ContentTop = Y + TopMargin + pt + bt;
  YPosition = ContentTop;
  const int contentX = Room.X + Indent;
  const TBlock* savedOwner = Room.IMgr.CurrentID;
  Room.IMgr.CurrentID = this;
  const IndentManager::TEdgeMark edges = Room.IMgr.PushEdges(contentX, contentX + NewWidth, ContentTop);
  MyCell->CellTop = ContentTop;
  const TLayoutRoom inner{contentX, NewWidth, Room.AvailableHeight, Room.BlockHeight, Room.IMgr};
  const int contentMax = (extras().Grid       ? layOutGrid(*this, Pass, inner, ContentTop)
                          : isFlexContainer() ? layOutFlexBox(*this, Pass, inner, ContentTop)
                                              : MyCell->DoLayout(Pass, inner, ContentTop))
                             .MaxWidth;
  Room.IMgr.PopEdges(edges);
  Room.IMgr.CurrentID = savedOwner;
  ContentBot = std::max(ContentTop, MyCell->tcContentBot);
  ContentBot = std::max(ContentBot, Room.IMgr.LowestFloat());
  int height = MargArray[html::Height];
  if (box && Limits && !isAuto(height) && height > 0)
    height = Limits->clamp(html::Height, height, Room.AvailableHeight);
  if (!isAuto(height) && height > 0 && ContentBot - ContentTop < height) ContentBot = ContentTop + height;
  if (box && Limits) {
    if (const auto least = Limits->pixels(html::MinHeight, Room.AvailableHeight))
      ContentBot = std::max(ContentBot, ContentTop + *least);
  }
  SectionHeight = ContentBot + pb + bb + BottomMargin - Y;
  // The body is drawn wherever its items draw: positioned boxes reach beyond its flow, and an empty body
  // with no margins has no height at all.
  DrawTop = std::min(Y, MyCell->tcDrawTop);
  DrawBot = std::max(Y + SectionHeight, MyCell->tcDrawBot);
  // Everything in the body is drawn, whatever its items say of their extents.
  MyCell->tcDrawTop = 0;
  MyCell->tcDrawBot = 999000;
  DrawHeight = SectionHeight;
  maxWidth = std::max(Room.Width, contentMax + ml + mr + pl + pr + bl + br);
  BorderBox = {contentX - pl - bl, ContentTop - pt - bt, contentX + NewWidth + pr + br, ContentBot + pb + bb};
  ContentBox = {contentX, ContentTop, contentX + NewWidth, ContentBot};
  if (DrawList.empty() && !MyCell->Items.empty()) buildDrawList();
  return {SectionHeight, maxWidth};
}

// --- List items ---

TLayoutResult TBlockLI::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  // The marker sits on the first baseline of the content.
  int* const saved = Document->FirstLineHtPtr;
  FirstLineHt = 0;
  Document->FirstLineHtPtr = &FirstLineHt;
  const TLayoutResult laid = TBlock::LayOut(Pass, Room, Y);
  Document->FirstLineHtPtr = saved;
  return laid;
}

// --- Horizontal rules ---

int THRBlock::ResolveWidth(ITextMetrics&, int AvailableWidth, int, int) {
  const THorzLine* line = MyCell->Items.empty() ? nullptr : dynamic_cast<THorzLine*>(MyCell->Items.front().get());
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  ml = orZero(ml);
  mr = orZero(mr);
  const int available = AvailableWidth - ml - mr - horizontalExtras(MargArray);
  int given = -1;
  if (!isAuto(MargArray[html::Width]) && MargArray[html::Width] > 0) {
    given = MargArray[html::Width];
  } else if (line && line->WidthAttr >= 0) {
    given = line->PercentWidth ? std::max(0, available) * line->WidthAttr / 100 : line->WidthAttr;
  }
  const int width = given >= 0 ? std::min(given, std::max(0, available)) : std::max(15, available);
  const int leftover = std::max(0, available - width);
  if (Positioning != TPositionKind::Absolute) {
    if (Align == 6) ml += leftover;
    else if (Align == 2) ml += leftover / 2;
  }
  return width;
}

TLayoutResult THorzLine::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  StartCurs = Pass.CharPosition;
  YPosition = ContentTop = DrawTop = Y;
  XPosition = std::max(Room.X, Room.IMgr.LeftEdge(Y));
  HRWidth = std::max(0, std::min(Room.X + Room.Width - XPosition, Room.IMgr.RightEdge(Y) - XPosition));
  SectionHeight = DrawHeight = VSize;
  ContentBot = DrawBot = Y + VSize;
  return {VSize, HRWidth};
}

// --- The document ---

int TSectionList::LayOut(ITextMetrics& Metrics, int ClientHeight, int Width, int& ScrollWidth) {
  ++CycleNumber;
  TableNestLevel = 0;
  InLogic2 = false;
  FirstLineHtPtr = nullptr;
  CellTop = 0;
  if (!IMgr) IMgr = std::make_unique<IndentManager>();
  // The native controls' sizes first: lines are measured with them.
  for (const auto& form : htmlFormList) form->SizeControls();
  TLayoutPass pass{Metrics};
  beginPositioned(std::max(0, Width), ClientHeight);
  TLayoutResult laid = DoLayout(pass, {0, std::max(0, Width), ClientHeight, 0, *IMgr}, 0);
  laid.Height = std::max(laid.Height, endPositioned(pass));
  ScrollWidth = std::max(pass.ScrollWidth, laid.MaxWidth);
  if (PositionList.empty())
    for (const auto& item : Items) item->RegisterPositions();
  DocumentHeight = laid.Height;
  DocumentMaxWidth = laid.MaxWidth;
  return laid.Height;
}

TSectionBase* TSectionList::FindItemAtY(int Y, int& Index) const {
  Index = -1;
  // The list is in document order, so tops grow (floats and positioned blocks aside).
  for (size_t i = 0; i < PositionList.size(); ++i) {
    if (PositionList[i]->YPosition > Y) break;
    Index = static_cast<int>(i);
  }
  return Index < 0 ? nullptr : PositionList[static_cast<size_t>(Index)];
}

void TSectionList::reportLayoutProgress(int sectionNumber) {
  if (!OnLayoutProgress || SectionCount <= 0 || sectionNumber % 50 != 0) return;
  if (ProgressReportedCycle == CycleNumber && sectionNumber <= lastReportedSection_) return;
  ProgressReportedCycle = CycleNumber;
  lastReportedSection_ = sectionNumber;
  OnLayoutProgress(ProgressStart + sectionNumber * (100 - ProgressStart) / SectionCount);
}

}  // namespace lumora::html

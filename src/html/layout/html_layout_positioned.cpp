// Positioned boxes on pages of today. An absolutely positioned box is laid out where the flow meets it
// first, for its characters' numbers and its static position only; its containing block (the padding box
// of the nearest positioned ancestor, or the viewport) holds it until its own layout is done and its size
// known, and then places it with the width and height equations. A relatively positioned box moves with
// its content from where the flow put it. Each stacking context (the page, a positioned box with a
// z-index) lists the positioned boxes inside it, which it paints over its flow by z-index and page order.

#include "html/layout/html_layout_positioned.h"

#include <algorithm>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"

namespace lumora::html {
namespace {

bool isAuto(int v) { return v == kAutoLength; }

// A length of the box (an offset, a margin, the height) in pixels; auto when not given or "auto", and a
// percentage of a base that is not known (below 0) is auto too.
int boxLength(const TVMarginArray& box, int index, int base, double em, double ex) {
  if (const std::string* s = box.Text(index)) {
    const std::string v = lowerAscii(trimAscii(*s));
    if (v.empty() || v == "auto" || (base < 0 && v.find('%') != std::string::npos)) return kAutoLength;
    return ToPixels(v, false, std::max(0, base), kAutoLength, em, ex, box.pixelsPerInch());
  }
  if (const int* n = box.integer(index); n && *n != kUnsetLength && *n != kAutoLength) return *n;
  return kAutoLength;
}

// One axis of an absolutely positioned box: offsets from both sides of the containing block, size and
// margins (auto as kAutoLength), the paddings and borders, the containing block's size and the static
// start. An auto size that is not solved from the rest shrinks to fit the room left (Fit).
struct TAxis {
  int Start, End, Size, MarginStart, MarginEnd;
};

template <typename FitFn>
TAxis solveAxis(TAxis a, int extras, int room, int staticStart, bool across, FitFn fit) {
  const auto rest = [&](int size) { return room - size - extras; };
  if (isAuto(a.Start) && isAuto(a.Size) && isAuto(a.End)) {
    a.MarginStart = orZero(a.MarginStart);
    a.MarginEnd = orZero(a.MarginEnd);
    a.Start = staticStart;
    a.Size = fit(rest(0) - a.Start - a.MarginStart - a.MarginEnd);
    a.End = rest(a.Size) - a.Start - a.MarginStart - a.MarginEnd;
    return a;
  }
  if (!isAuto(a.Start) && !isAuto(a.Size) && !isAuto(a.End)) {
    const int free = rest(a.Size) - a.Start - a.End;
    if (isAuto(a.MarginStart) && isAuto(a.MarginEnd)) {
      // Centred; across, a box too wide for the room keeps its start side.
      if (across && free < 0) {
        a.MarginStart = 0;
        a.MarginEnd = free;
      } else {
        a.MarginStart = free / 2;
        a.MarginEnd = free - a.MarginStart;
      }
    } else if (isAuto(a.MarginStart)) {
      a.MarginStart = free - a.MarginEnd;
    } else if (isAuto(a.MarginEnd)) {
      a.MarginEnd = free - a.MarginStart;
    }
    // Over-constrained: the end offset gives way.
    a.End = free - a.MarginStart - a.MarginEnd;
    return a;
  }
  a.MarginStart = orZero(a.MarginStart);
  a.MarginEnd = orZero(a.MarginEnd);
  const int margins = a.MarginStart + a.MarginEnd;
  if (isAuto(a.Start) && isAuto(a.Size)) {
    a.Size = fit(rest(0) - a.End - margins);
    a.Start = rest(a.Size) - a.End - margins;
  } else if (isAuto(a.Start) && isAuto(a.End)) {
    a.Start = staticStart;
    a.End = rest(a.Size) - a.Start - margins;
  } else if (isAuto(a.Size) && isAuto(a.End)) {
    a.Size = fit(rest(0) - a.Start - margins);
    a.End = rest(a.Size) - a.Start - margins;
  } else if (isAuto(a.Start)) {
    a.Start = rest(a.Size) - a.End - margins;
  } else if (isAuto(a.Size)) {
    a.Size = std::max(0, rest(0) - a.Start - a.End - margins);
  } else {
    a.End = rest(a.Size) - a.Start - margins;
  }
  return a;
}

}  // namespace

void sortStacked(std::vector<TBlock*>& boxes) {
  std::stable_sort(boxes.begin(), boxes.end(), [](const TBlock* a, const TBlock* b) {
    return a->StackZ != b->StackZ ? a->StackZ < b->StackZ : a->StartCurs < b->StartCurs;
  });
}

void appendPaintOrder(const std::vector<TBlock*>& stacked, std::vector<TBlock*>& order, int depth) {
  if (depth > 200) return;
  for (TBlock* b : stacked) {
    order.push_back(b);
    if (b->StackRoot) appendPaintOrder(b->extras().Stacked, order, depth + 1);
  }
}

TRect TBlock::shownBorderBox() const {
  const TPoint shift = relativeShift();
  return {BorderBox.Left + shift.X, BorderBox.Top + shift.Y, BorderBox.Right + shift.X, BorderBox.Bottom + shift.Y};
}

TRect TBlock::paddingBoxShown() const {
  const TRect box = shownBorderBox();
  return {box.Left + orZero(MargArray[BorderLeftWidth]), box.Top + orZero(MargArray[BorderTopWidth]),
          box.Right - orZero(MargArray[BorderRightWidth]), box.Bottom - orZero(MargArray[BorderBottomWidth])};
}

void TBlock::initPositioning(const TProperties& props) {
  if (!Document->Styles.standardsSpacing()) return;
  const std::string* given = std::get_if<std::string>(&props.prop(html::Position));
  const std::string kind = given ? lowerAscii(trimAscii(*given)) : std::string();
  if (kind == "sticky") {
    // The page does not scroll under it here: it stays where the flow put it, as a positioned box.
    Positioning = TPositionKind::Relative;
    StickyPosition = true;
  }
  if (Positioning == TPositionKind::Static) return;
  PositionedToday = true;
  FixedPosition = kind == "fixed";
  // A box out of the flow does not float.
  if (Positioning == TPositionKind::Absolute) FloatLR = TSide::None;
  const TPropValue& z = props.prop(html::ZIndex);
  const std::string* zText = std::get_if<std::string>(&z);
  StackRoot = std::holds_alternative<int>(z) ||
              (zText && !trimAscii(*zText).empty() && lowerAscii(trimAscii(*zText)) != "auto");
  StackZ = StackRoot ? props.ZIndexValue() : 0;
}

void TBlock::noteMarginAbove() {
  if (!PositionedToday) return;
  for (auto it = OwnerCell->Items.rbegin(); it != OwnerCell->Items.rend(); ++it) {
    const TBlock* b = (*it)->asBlock();
    if (b && (b->DisplayNone || b->Positioning == TPositionKind::Absolute)) continue;
    if (b && b->FloatLR == TSide::None) {
      extrasToSet().BlockAbove = b;
      extrasToSet().MarginAbove = b->BottomMargin;
    }
    return;
  }
}

void TBlock::offsetsToday(const TLayoutRoom& room) {
  if (extras().Placed) {
    ClearAddon = 0;
    TopP = LeftP = 0;
    return;
  }
  if (Positioning != TPositionKind::Relative) return;
  TopP = LeftP = 0;
  if (StickyPosition) return;
  const int left = boxLength(MargArrayO, html::Left, room.Width, EmSize, ExSize);
  const int right = boxLength(MargArrayO, html::Right, room.Width, EmSize, ExSize);
  LeftP = !isAuto(left) ? left : !isAuto(right) ? -right : 0;
  // A percentage down is of a containing block whose height is given; of any other it is auto.
  int base = -1;
  if (const TBlock* parent = OwnerCell->OwnerBlock; parent && parent->MarginRole != TMarginRole::Body) {
    const std::string* h = parent->MargArrayO.Text(html::Height);
    if (h && h->find('%') == std::string::npos && parent->MargArray[html::Height] > 0)
      base = parent->MargArray[html::Height];
  }
  const int top = boxLength(MargArrayO, html::Top, base, EmSize, ExSize);
  const int bottom = boxLength(MargArrayO, html::Bottom, base, EmSize, ExSize);
  TopP = !isAuto(top) ? top : !isAuto(bottom) ? -bottom : 0;
}

void TBlock::listStacked() {
  std::vector<TPositionedLayout::TRoot>& roots = Document->Positioned.Roots;
  if (roots.empty() || extras().StackEpoch == roots.back().Epoch) return;
  extrasToSet().StackEpoch = roots.back().Epoch;
  roots.back().Boxes->push_back(this);
}

TLayoutResult TBlock::layOutPositioned(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  TPositionedLayout& state = Document->Positioned;
  if (Positioning != TPositionKind::Absolute || extras().Placed) {
    if (!extras().Placed && state.Provisional == 0) listStacked();
    return layOutHolding(Pass, Room, Y);
  }
  // Met in the flow: where it would have stood, and its characters numbered in their place. It is laid out
  // for that alone; its containing block places it once laid out itself.
  extrasToSet().StaticX = Room.X;
  extrasToSet().StaticY = Y;
  if (extras().BlockAbove)
    extrasToSet().StaticY += std::max(0, extras().MarginAbove - std::max(0, extras().BlockAbove->BottomMargin));
  if (state.Provisional == 0 && !state.Holders.empty()) {
    listStacked();
    (FixedPosition ? state.Holders.front() : state.Holders.back()).Waiting.push_back(this);
  }
  int* const firstLine = Document->FirstLineHtPtr;
  Document->FirstLineHtPtr = nullptr;
  const int scrollWidth = Pass.ScrollWidth;
  ++state.Provisional;
  layOutHolding(Pass, Room, Y);
  --state.Provisional;
  Pass.ScrollWidth = scrollWidth;
  Document->FirstLineHtPtr = firstLine;
  SectionHeight = DrawHeight = 0;
  return {0, 0};
}

TLayoutResult TBlock::layOutHolding(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  TPositionedLayout& state = Document->Positioned;
  const bool final = state.Provisional == 0;
  const size_t holder = state.Holders.size();
  state.Holders.push_back({this, {}});
  const bool root = StackRoot && final;
  if (root) {
    extrasToSet().Stacked.clear();
    state.Roots.push_back({&extrasToSet().Stacked, ++state.Epochs});
  }
  const TLayoutResult laid = layOutBox(Pass, Room, Y);
  const std::vector<TBlock*> waiting = std::move(state.Holders[holder].Waiting);
  state.Holders.resize(holder);
  if (final) {
    const TRect block = paddingBoxShown();
    for (TBlock* b : waiting) b->placeAbsolute(Pass, block);
  }
  if (root) {
    state.Roots.pop_back();
    sortStacked(extrasToSet().Stacked);
  }
  return laid;
}

void TBlock::placeAbsolute(TLayoutPass& Pass, const TRect& Block) {
  TPositionedLayout& state = Document->Positioned;
  const int roomWidth = std::max(0, Block.Right - Block.Left), roomHeight = std::max(0, Block.Bottom - Block.Top);
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, roomWidth, roomHeight, EmSize, ExSize, m, autoCount);
  const int across =
      orZero(m[PaddingLeft]) + orZero(m[PaddingRight]) + orZero(m[BorderLeftWidth]) + orZero(m[BorderRightWidth]);
  const int down =
      orZero(m[PaddingTop]) + orZero(m[PaddingBottom]) + orZero(m[BorderTopWidth]) + orZero(m[BorderBottomWidth]);
  const auto margin = [&](int index, int built) {
    const std::string* s = MargArrayO.Text(index);
    return s ? boxLength(MargArrayO, index, roomWidth, EmSize, ExSize) : built;
  };

  // Across: the content's widths bound an auto width (shrink-to-fit).
  int narrowest = 0, widest = 0;
  bool measured = false;
  const auto shrink = [&](int room) {
    if (!measured) contentWidths(Pass.Metrics, narrowest, widest);
    measured = true;
    return std::max(0, std::min(std::max(narrowest, room), widest));
  };
  const TAxis givenX{boxLength(MargArrayO, html::Left, roomWidth, EmSize, ExSize),
                     boxLength(MargArrayO, html::Right, roomWidth, EmSize, ExSize), m[html::Width], m[MarginLeft],
                     m[MarginRight]};
  TAxis x = solveAxis(givenX, across, roomWidth, extras().StaticX - Block.Left, true, shrink);
  if (Limits) {
    // Beyond max-width or below min-width the equation is solved again with that limit as the width.
    if (const int limited = Limits->clamp(html::Width, x.Size, roomWidth); limited != x.Size) {
      TAxis again = givenX;
      again.Size = limited;
      x = solveAxis(again, across, roomWidth, extras().StaticX - Block.Left, true, shrink);
    }
  }

  // Down: an auto height not solved from the rest is the content's, which takes a layout to know.
  int height = boxLength(MargArrayO, html::Height, roomHeight, EmSize, ExSize);
  if (!isAuto(height) && MargArrayO.borderBox()) height = std::max(0, height - down);
  const TAxis givenY{boxLength(MargArrayO, html::Top, roomHeight, EmSize, ExSize),
                     boxLength(MargArrayO, html::Bottom, roomHeight, EmSize, ExSize), height,
                     margin(MarginTop, TopMargin), margin(MarginBottom, BottomMargin)};
  bool needsContent = false;
  TAxis y = solveAxis(givenY, down, roomHeight, extras().StaticY - Block.Top, false, [&](int) {
    needsContent = true;
    return 0;
  });

  const int savedTop = TopMargin, savedChars = Pass.CharPosition, savedScroll = Pass.ScrollWidth;
  int* const firstLine = Document->FirstLineHtPtr;
  Document->FirstLineHtPtr = nullptr;
  IndentManager floats;
  const auto layOutAt = [&](const TAxis& down, int contentHeight) {
    extrasToSet().Placed =
        TAbsolutePlace{Block.Left + x.Start, Block.Top + down.Start, x.Size, contentHeight, x.MarginStart,
                       x.MarginEnd,          down.MarginStart};
    TopMargin = down.MarginStart;
    Pass.CharPosition = StartCurs;
    layOutHolding(Pass, {Block.Left, roomWidth, roomHeight, 0, floats}, extras().Placed->Y);
  };
  if (needsContent) {
    // Laid out as high as its content where the start is known (or the static place), then placed.
    TAxis first = y;
    if (isAuto(givenY.Start) && !isAuto(givenY.End)) first.Start = extras().StaticY - Block.Top;
    first.MarginStart = orZero(first.MarginStart);
    // Measured only: the boxes it holds are placed by the layout that follows.
    ++state.Provisional;
    layOutAt(first, -1);
    --state.Provisional;
    const int content = ContentBot - ContentTop;
    y = solveAxis(givenY, down, roomHeight, extras().StaticY - Block.Top, false, [&](int) { return content; });
  }
  int contentHeight = isAuto(y.Size) ? -1 : std::max(0, y.Size);
  if (Limits && contentHeight >= 0) {
    if (const int limited = Limits->clamp(html::Height, contentHeight, roomHeight); limited != contentHeight) {
      TAxis again = givenY;
      again.Size = limited;
      y = solveAxis(again, down, roomHeight, extras().StaticY - Block.Top, false, [&](int) { return limited; });
      contentHeight = limited;
    }
  }
  layOutAt(y, contentHeight);
  extrasToSet().Placed.reset();
  TopMargin = savedTop;
  Pass.CharPosition = savedChars;
  Document->FirstLineHtPtr = firstLine;
  SectionHeight = DrawHeight = 0;
  if (FixedPosition) Pass.ScrollWidth = savedScroll;
  // The page scrolls to the box's end, and to what overflows it unless it clips (a box of the viewport's
  // height holding a whole documentation page).
  else state.Lowest = std::max({state.Lowest, BorderBox.Bottom + std::max(0, y.MarginEnd), DrawBot});
}

void TBlock::paintStacked(TPaintContext& Context, const std::vector<TBlock*>& Boxes, bool Negative) {
  for (TBlock* b : Boxes) {
    if ((b->StackZ < 0) != Negative) continue;
    b->extrasToSet().PaintingStacked = true;
    b->Paint(Context);
    b->extrasToSet().PaintingStacked = false;
  }
}

// --- The page ---

void TSectionList::beginPositioned(int viewWidth, int viewHeight) {
  const uint64_t epochs = Positioned.Epochs;
  Positioned = TPositionedLayout();
  Positioned.Epochs = epochs;
  if (!Styles.standardsSpacing()) return;
  Positioned.ViewWidth = viewWidth;
  Positioned.ViewHeight = viewHeight;
  Positioned.Holders.emplace_back();
  Positioned.Roots.push_back({&Positioned.Stacked, ++Positioned.Epochs});
}

int TSectionList::endPositioned(TLayoutPass& pass) {
  if (Positioned.Holders.empty()) return 0;
  const TRect view{0, 0, Positioned.ViewWidth, Positioned.ViewHeight};
  // Placing one may add a fixed box inside it to the list.
  for (size_t i = 0; i < Positioned.Holders.front().Waiting.size(); ++i)
    Positioned.Holders.front().Waiting[i]->placeAbsolute(pass, view);
  Positioned.Holders.clear();
  Positioned.Roots.clear();
  sortStacked(Positioned.Stacked);
  return Positioned.Lowest;
}

}  // namespace lumora::html

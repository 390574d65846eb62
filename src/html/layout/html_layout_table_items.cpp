// The table as a document item: its layout and measurement through the grid algorithms of
// html_layout_table.h, with the cells' content laid out as cells; the block around the table and the
// container that holds it with its caption.

#include <algorithm>

#include "core/scoped_level.h"
#include "html/model/html_blocks.h"
#include "html/layout/html_layout_budget.h"
#include "html/layout/html_layout_indent.h"
#include "html/layout/html_layout_table.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

// The baseline of the first line in a cell's content, in its sections or the blocks it holds.
std::optional<int> firstLineBaseline(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    if (const auto* s = dynamic_cast<const TSection*>(item.get())) {
      for (const LineRec& l : s->Lines)
        if (l.Ln > 0) return l.Y + l.SpaceBefore + l.LineHt - l.Descent;
    } else if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell) {
      if (const std::optional<int> inner = firstLineBaseline(*b->MyCell)) return inner;
    }
  }
  return std::nullopt;
}

// The cells' content as the grid algorithms see it: measured and laid out as the cells they are.
class TCellContent : public ITableCellContent {
 public:
  // Measuring: its layouts only find the cells' heights (the placing lays them out again).
  TCellContent(ITextMetrics& Metrics, int TableX, int& CharPosition, bool Measuring = false)
      : metrics_(Metrics), tableX_(TableX), charPosition_(CharPosition), measuring_(Measuring) {}

  TWidths measureContent(TCellObj& cell) override {
    TWidths w;
    cell.Cell->MinMaxWidths(metrics_, w.Min, w.Max);
    return w;
  }

  int layOutContent(TCellObj& cell, const TBox& box) override {
    if (measuring_) {
      // Measured again at the same width in the same layout (a table inside boxes laid out more than once)
      // only within the bound on repeated layouts.
      const TSectionList* document = cell.Cell->Document;
      const auto cycle = static_cast<uint16_t>(document->CycleNumber);
      if (cell.MeasuredCycle == cycle && cell.MeasuredWidth == box.Width && !mayLayOutAgain(document))
        return cell.ContentHeight;
      cell.MeasuredCycle = cycle;
      cell.MeasuredWidth = box.Width;
    }
    // A cell's content reaches no further than its cell: it leaves the document's scroll width alone.
    TLayoutPass pass{metrics_, charPosition_};
    cell.Cell->CellTop = box.Y;
    const int height = cell.Cell->DoLayout(pass, {tableX_ + box.X, box.Width, box.MinHeight, 0, edges_}, box.Y).Height;
    charPosition_ = pass.CharPosition;
    return height;
  }

  std::optional<int> firstBaseline(TCellObj& cell) override {
    const std::optional<int> line = firstLineBaseline(*cell.Cell);
    if (!line) return std::nullopt;
    return *line - cell.Cell->CellTop;
  }

 private:
  // Each cell has a float context of its own; the cell resets it, so one serves every cell of the table.
  IndentManager edges_;
  ITextMetrics& metrics_;
  int tableX_;
  int& charPosition_;
  bool measuring_;
};

}  // namespace

// --- The table ---

TLayoutResult ThtmlTable::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  const core::ScopedLevel nest(Document->TableNestLevel);
  StartCurs = Pass.CharPosition;
  YPosition = ContentTop = DrawTop = Y;
  TableLeft = Room.X;
  // Measuring and the row heights lay the cells out where they will not stay; their positions come from
  // the placing below.
  int scratch = Pass.CharPosition;
  TCellContent measuring(Pass.Metrics, Room.X, scratch, true);
  findColumnWidths(*this, measuring, Room.IMgr.RightEdge(Y) - Room.IMgr.LeftEdge(Y), Document->CycleNumber);
  if (rowHeightsDue(*this, Document->InLogic2, Document->TableNestLevel))
    ComputeRowHeights(*this, measuring, Room.BlockHeight, Y);
  spanRows(*this);
  const std::vector<int> lefts = columnLefts(*this);
  // Nested tables are placed while the outermost table places its rows.
  const bool outermost = Document->TableNestLevel == 1;
  int position = Pass.CharPosition;
  TCellContent placing(Pass.Metrics, Room.X, position);
  int rowTop = Y;
  for (size_t r = 0; r < Rows.size(); ++r) {
    if (outermost) Document->InLogic2 = true;
    if (Document->InLogic2) placeRowCells(*this, lefts, r, rowTop, placing);
    if (outermost) Document->InLogic2 = false;
    rowTop += Rows[r]->Height;
  }
  Pass.CharPosition = std::max(Pass.CharPosition, position);
  SectionHeight = TableHeight;
  ContentBot = DrawBot = Y + TableHeight;
  DrawHeight = TableHeight;
  Pass.ScrollWidth = std::max(Pass.ScrollWidth, Room.X + TableWidth);
  if (Document->FirstLineHtPtr && *Document->FirstLineHtPtr == 0) *Document->FirstLineHtPtr = Y + TableHeight;
  return {TableHeight, TableWidth};
}

void ThtmlTable::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  int scratch = 0;
  TCellContent content(Metrics, 0, scratch);
  const ITableCellContent::TWidths w = measureTableWidths(*this, content, Document->CycleNumber);
  MinWidth = w.Min;
  MaxWidth = w.Max;
}

void ThtmlTable::RegisterPositions() {
  Document->PositionList.push_back(this);
  for (const auto& row : Rows)
    for (const auto& cell : row->Cells)
      if (cell && cell->Cell)
        for (const auto& item : cell->Cell->Items) item->RegisterPositions();
}

// --- The block around the table ---

int TTableBlock::tableContentWidth(ITextMetrics& metrics, int availableWidth, int outer) {
  const int padBorder = orZero(MargArray[PaddingLeft]) + orZero(MargArray[PaddingRight]) +
                        orZero(MargArray[BorderLeftWidth]) + orZero(MargArray[BorderRightWidth]);
  int mn = 0, mx = 0;
  if (TableIndent && WidthAttr > 0 && Table->SpecifiedWidth > 0)
    return Table->SpecifiedWidth;  // as the container found it
  if (WidthAttr <= 0) {
    Table->MeasureWidths(metrics, mn, mx);
    return mx <= availableWidth - outer && !percentagesFillRoom(*Table) ? mx : std::max(mn, availableWidth - outer);
  }
  const int w = AsPercent ? static_cast<int>(static_cast<long long>(availableWidth) * WidthAttr / 1000) - outer
                          : WidthAttr - padBorder;
  Table->SpecifiedWidth = std::max(0, w);
  Table->MeasureWidths(metrics, mn, mx);
  Table->SpecifiedWidth = std::max(mn, w);
  return Table->SpecifiedWidth;
}

int TTableBlock::ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int, int) {
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  // Auto side margins place a table as they place any block: both centre it, the left one alone moves it right.
  const bool autoLeft = ml == kAutoLength && !TableIndent && FloatLR == TSide::None;
  const bool autoRight = mr == kAutoLength && !TableIndent && FloatLR == TSide::None;
  if (TableIndent) {
    ml = mr = 0;
  } else {
    ml = orZero(ml);
    mr = orZero(mr);
    if (FloatLR != TSide::None) {
      if (ml == 0) ml = HSpace;
      if (mr == 0) mr = HSpace;
      if (TopMargin == 0) TopMargin = VSpace;
      if (BottomMargin == 0) BottomMargin = VSpace;
    }
  }
  if (Table->CollapsedBorders) {
    // The cells draw the table's border, and a table whose borders collapse has no padding.
    for (int i : {PaddingLeft, PaddingRight, PaddingTop, PaddingBottom, BorderLeftWidth, BorderRightWidth,
                  BorderTopWidth, BorderBottomWidth})
      MargArray[i] = 0;
    for (int i : {BorderLeftStyle, BorderRightStyle, BorderTopStyle, BorderBottomStyle}) MargArray[i] = 0;
  }
  // The HTML background colour stands in for a CSS one; cells without a colour take it.
  TColor background = MargArray[BackgroundColor];
  if ((background == kColorNone || background == 0) && BkGnd) {
    background = BkColor;
    MargArray[BackgroundColor] = BkColor;
  }
  // A translucent colour is not given to the cells as well: painted twice, it would be darker there.
  Table->PropagateBackground = colorAlpha(background) == 255 && BkGnd && BgImageUrl.empty();
  Table->BkColor = background;
  const int L = ml + orZero(MargArray[BorderLeftWidth]) + orZero(MargArray[PaddingLeft]);
  const int R = mr + orZero(MargArray[BorderRightWidth]) + orZero(MargArray[PaddingRight]);
  if (!TableIndent) Table->SpecifiedWidth = 0;
  const int width = std::max(0, tableContentWidth(Metrics, AvailableWidth, L + R));
  if (ml == 0 && mr == 0 && width + L + R < AvailableWidth) {
    const int leftover = AvailableWidth - width - L - R;
    if (autoLeft && autoRight) ml = leftover / 2;
    else if (autoLeft) ml = leftover;
    else if (!autoRight && Justify == 3) ml = leftover;
    else if (!autoRight && Justify == 2) ml = leftover / 2;
  }
  return width;
}

void TTableBlock::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, 0, 0, EmSize, ExSize, m, autoCount);
  const int padBorder = Table->CollapsedBorders ? 0
                                                : orZero(m[PaddingLeft]) + orZero(m[PaddingRight]) +
                                                      orZero(m[BorderLeftWidth]) + orZero(m[BorderRightWidth]);
  Table->SpecifiedWidth = WidthAttr > 0 && !AsPercent ? std::max(0, WidthAttr - padBorder) : 0;
  TBlock::MeasureWidths(Metrics, MinWidth, MaxWidth);
  if (Table->SpecifiedWidth > 0) MinWidth = MaxWidth = std::max(MinWidth, Table->SpecifiedWidth);
}

int TTableBlock::widthBesideFloats(int RoomWidth) const {
  // Floats beside the table push it right and narrow it; one with a width they leave no room for goes below
  // them.
  if (WidthAttr <= 0) return 0;
  return AsPercent ? static_cast<int>(static_cast<long long>(RoomWidth) * WidthAttr / 1000) : WidthAttr;
}

TLayoutResult TTableBlock::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  // The table's rows share out the block's own height.
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(MargArrayO, Room.Width, Room.AvailableHeight, EmSize, ExSize, m, autoCount);
  const int height = m[html::Height] != kAutoLength && m[html::Height] > 0 ? m[html::Height] : 0;
  return TBlock::LayOut(Pass, {Room.X, Room.Width, Room.AvailableHeight, height, Room.IMgr}, Y);
}

void TTableBlock::RegisterPositions() { Table->RegisterPositions(); }

// --- The table with its caption ---

int TTableAndCaptionBlock::ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int, int) {
  // The container only places the pair: no box of its own.
  for (int i : {PaddingLeft, PaddingRight, PaddingTop, PaddingBottom, BorderLeftWidth, BorderRightWidth, BorderTopWidth,
                BorderBottomWidth})
    MargArray[i] = 0;
  MargArray[BackgroundColor] = kColorNone;
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  ml = orZero(ml);
  mr = orZero(mr);
  TableBlock->FloatLR = TSide::None;
  TableBlock->Justify = 0;
  int capMin = 0, capMax = 0;
  CaptionBlock->MeasureWidths(Metrics, capMin, capMax);
  // The table's outer width with margins 0; a percentage of the smaller of its share and the room.
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(TableBlock->MargArrayO, AvailableWidth, 0, TableBlock->EmSize, TableBlock->ExSize, m, autoCount);
  TableBlock->MargArray = m;
  const int padBorder =
      orZero(m[PaddingLeft]) + orZero(m[PaddingRight]) + orZero(m[BorderLeftWidth]) + orZero(m[BorderRightWidth]);
  int room = AvailableWidth;
  if (TableBlock->AsPercent && TableBlock->WidthAttr > 0)
    room = std::min(static_cast<int>(static_cast<long long>(AvailableWidth) * TableBlock->WidthAttr / 1000),
                    AvailableWidth - ml - mr);
  TableBlock->Table->SpecifiedWidth = 0;
  // A percentage becomes that many pixels of the room for the table's own rule.
  const int savedWidth = TableBlock->WidthAttr;
  const bool savedPercent = TableBlock->AsPercent;
  if (savedPercent && savedWidth > 0) {
    TableBlock->AsPercent = false;
    TableBlock->WidthAttr = room;
  }
  TableBlock->TableIndent = false;  // measured as a table of its own here
  const int outer = TableBlock->tableContentWidth(Metrics, AvailableWidth, padBorder) + padBorder;
  TableBlock->TableIndent = true;
  TableBlock->WidthAttr = savedWidth;
  TableBlock->AsPercent = savedPercent;
  const int result = std::max(outer, capMin);
  if (result < AvailableWidth && ml == 0 && mr == 0) {
    if (Justify == 2) ml = (AvailableWidth - result) / 2;
    else if (Justify == 3) ml = AvailableWidth - result;
  }
  TableBlock->Justify = 2;
  return result;
}

void TTableAndCaptionBlock::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  int tableMin = 0, tableMax = 0, capMin = 0, capMax = 0;
  TableBlock->MeasureWidths(Metrics, tableMin, tableMax);
  CaptionBlock->MeasureWidths(Metrics, capMin, capMax);
  MinWidth = std::max(tableMin, capMin);
  MaxWidth = std::max(tableMax, capMin);
}

}  // namespace lumora::html

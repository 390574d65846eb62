// Layout of inline blocks: their width (given, or shrunk to the room), their height and baseline from a
// layout at the origin while the line is fitted, and their layout where the line put them.

#include <algorithm>
#include <optional>

#include "html/layout/html_layout_budget.h"
#include "html/layout/html_layout_indent.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

// A table's baseline (an inline table's): the first line in its first row's cells.
std::optional<int> firstRowBaseline(const ThtmlTable& table) {
  if (table.Rows.empty()) return std::nullopt;
  for (const auto& c : table.Rows.front()->Cells)
    for (const auto& item : c->Cell->Items)
      if (const auto* section = dynamic_cast<const TSection*>(item.get()))
        for (const LineRec& line : section->Lines)
          if (line.Ln > 0) return line.Y + line.SpaceBefore + line.LineHt - line.Descent;
  return std::nullopt;
}

// The baseline of the last line in the cell, from its last item that has lines; nothing when none has. On
// pages of today a table's is its first row's.
std::optional<int> lastBaseline(const TCellBasic& cell, bool today) {
  for (auto it = cell.Items.rbegin(); it != cell.Items.rend(); ++it) {
    if (const auto* table = today ? dynamic_cast<const ThtmlTable*>(it->get()) : nullptr) {
      if (const std::optional<int> first = firstRowBaseline(*table)) return first;
      continue;
    }
    if (const auto* section = dynamic_cast<const TSection*>(it->get())) {
      for (auto line = section->Lines.rbegin(); line != section->Lines.rend(); ++line)
        if (line->Ln > 0) return line->Y + line->SpaceBefore + line->LineHt - line->Descent;
    } else if (const auto* block = dynamic_cast<const TBlock*>(it->get())) {
      if (block->DisplayNone || block->FloatLR != TSide::None || block->Positioning == TPositionKind::Absolute)
        continue;
      if (const std::optional<int> inner = lastBaseline(*block->MyCell, today)) return inner;
    }
  }
  return std::nullopt;
}

bool percentage(const std::string* text) { return text && text->find('%') != std::string::npos; }

}  // namespace

void TInlineBlockObj::sizeFor(ITextMetrics& metrics, int availableWidth, int availableHeight, bool) {
  const bool measuring = availableWidth <= 0;
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(Block->MargArrayO, std::max(0, availableWidth), availableHeight, Block->EmSize, Block->ExSize, m,
                  autoCount);
  const int extras = orZero(m[MarginLeft]) + orZero(m[MarginRight]) + orZero(m[PaddingLeft]) + orZero(m[PaddingRight]) +
                     orZero(m[BorderLeftWidth]) + orZero(m[BorderRightWidth]);
  const int width = m[html::Width];
  const bool percent = percentage(Block->MargArrayO.Text(html::Width));
  resolvedWidth_ = -1;
  int mn = 0, mx = 0;
  // A grid's content is its tracks', which never widen a width it is given.
  if (Block->extras().Grid) Block->contentWidths(metrics, mn, mx);
  else Block->MyCell->MinMaxWidths(metrics, mn, mx);
  mx = std::max(mn, mx);
  int content = 0;
  if (width != kAutoLength && width > 0 && !(percent && measuring)) {
    // As the block resolves it: content wider than the width widens it, unless the overflow is clipped or
    // the page is of today (where the content overflows the width given).
    const bool kept =
        Document->Styles.standardsSpacing() || (Block->HideOverflow && width > 20) || Block->extras().Grid;
    content = kept ? width : std::max(width, mn);
    if (percent) resolvedWidth_ = width;
  } else {
    content = measuring ? mx : std::min(std::max(mn, availableWidth - extras), mx);
  }
  ImageWidth = std::max(0, content + extras);
  // While a line's widths are measured only the width counts: the layout keeps its height and place.
  if (measuring) return;
  // Sized again for the same width in the same layout (a table around it lays its cells out more than once)
  // only within the bound on repeated layouts.
  const bool again =
      sizedCycle_ == Document->CycleNumber && sizedWidth_ == ImageWidth && availableHeight_ == availableHeight;
  if (again && !mayLayOutAgain(Document)) return;
  sizedCycle_ = Document->CycleNumber;
  sizedWidth_ = ImageWidth;
  availableHeight_ = availableHeight;
  TLayoutPass pass{metrics};
  ImageHeight = std::max(0, layOutAt(pass, 0, 0).Height);
  BaselineDrop = 0;
  if (VertAlign == 3 && !Block->HideOverflow) {
    if (const std::optional<int> baseline = lastBaseline(*Block->MyCell, Document->Styles.standardsSpacing()))
      BaselineDrop = std::clamp(ImageHeight - *baseline, 0, ImageHeight);
  }
}

void TInlineBlockObj::placeBlock(TLayoutPass& pass) { layOutAt(pass, DrawX, DrawY); }

TLayoutResult TInlineBlockObj::layOutAt(TLayoutPass& pass, int x, int y) {
  // A list item's marker waits for the item's own first line, not for one inside this box.
  int* const firstLine = Document->FirstLineHtPtr;
  Document->FirstLineHtPtr = nullptr;
  // A percentage width was taken of the line's room; the block is laid out in its own box only.
  const TVMarginArray given = Block->MargArrayO;
  if (resolvedWidth_ >= 0) Block->MargArrayO.Set(html::Width, resolvedWidth_);
  Content->CellTop = y;
  const TLayoutResult laid = Content->DoLayout(pass, {x, ImageWidth, availableHeight_, 0, *Content->IMgr}, y);
  Block->MargArrayO = given;
  Document->FirstLineHtPtr = firstLine;
  return laid;
}

}  // namespace lumora::html

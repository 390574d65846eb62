// Table layout, the vertical part: the row heights from the cells' contents and the heights asked for, the
// rows' spans, and placing each row's cells where they end up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "html/layout/html_layout_table.h"
#include "html/layout/html_layout_table_internal.h"

namespace lumora::html {

using namespace tableGrid;

namespace {

// Tables nested deeper than this keep their row heights in the positioning pass.
constexpr int kMaxRowHeightDepth = 5;

// a * b / c rounded to the nearest integer, halves to even; 0 when c is 0.
int64_t mulDivEven(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  __int128 n = static_cast<__int128>(a) * b, d = c;
  if (d < 0) n = -n, d = -d;
  __int128 q = n / d, r = n % d;
  if (r < 0) r += d, --q;  // floor division
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return static_cast<int64_t>(q);
}

// The real cells in row order, then stably ordered by their row span (limited to the grid), rows ascending
// within a span.
std::pmr::vector<TPlaced> cellsByRowSpan(const ThtmlTable& t, std::pmr::memory_resource* r) {
  std::pmr::vector<TPlaced> out(r);
  const size_t rows = t.Rows.size();
  const size_t n = static_cast<size_t>(t.ColumnCount);
  for (size_t i = 0; i < rows; ++i) {
    const auto& cells = t.Rows[i]->Cells;
    for (size_t c = 0; c < cells.size() && c < n; ++c) {
      TCellObj& cell = *cells[c];
      if (cell.isSpacer()) continue;
      out.push_back({&cell, i, c, std::clamp<size_t>(static_cast<size_t>(cell.RowSpan), 1, rows - i)});
    }
  }
  orderBySpan(out);
  return out;
}

// The left edge of every column and, last, the right edge of the last one.
template <class Vector>
void fillColumnLefts(const ThtmlTable& t, Vector& lefts) {
  const size_t n = static_cast<size_t>(t.ColumnCount);
  lefts.resize(n + 1);
  int64_t x = t.CellSpacing;
  for (size_t c = 0; c < n; ++c) {
    lefts[c] = stored(x);
    x += c < t.Widths.size() ? t.Widths[c] : 0;
  }
  lefts.back() = stored(x);
}

// What the cells ask of the rows' heights, the cell spacing included: their natural heights, the heights
// percentages would make them, and whether a cell gave a row a height.
struct TRowNeeds {
  TRowNeeds(size_t Rows, int64_t Spacing, std::pmr::memory_resource* R)
      : Natural(Rows, Spacing, R), Desired(Rows, Spacing, R), HasHeight(Rows, 0, R) {}
  std::pmr::vector<int64_t> Natural, Desired;
  std::pmr::vector<char> HasHeight;
};

// What laying the cells out for their heights shares: the contents are laid out as if their row began at the
// table's top Y; Base is what percentage heights take their share of.
struct TRowCellPass {
  ThtmlTable& T;
  ITableCellContent& Content;
  const std::pmr::vector<int>& Lefts;
  int64_t Base;
  int Y;
};

// What one row's cells of one row span ask for, the cell spacing not included.
struct TSpanNeed {
  int64_t Natural = 0, Desired = 0;
  bool Marked = false;  // one of them has a height of its own
};

// Lays out the cells from G on that start in the same row with the same row span, and moves G past them.
TSpanNeed layOutSpanGroup(const TRowCellPass& p, const std::pmr::vector<TPlaced>& cells, size_t& g) {
  const int64_t spacing = p.T.rowSpacing();
  const size_t i = cells[g].Row, s = cells[g].Span;
  TSpanNeed need;
  int64_t& nat = need.Natural;
  int64_t& des = need.Desired;
  for (; g < cells.size() && cells[g].Row == i && cells[g].Span == s; ++g) {
    TCellObj& cell = *cells[g].Cell;
    const size_t c = cells[g].Col;
    const size_t span = std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, p.Lefts.size() - 1 - c);
    cell.SpannedWidth = stored(int64_t{p.Lefts[c + span]} - p.Lefts[c]);
    const int64_t f = cell.SpecHt > 0          ? extent(cell.SpecHt)
                      : cell.SpecHtPercent > 0 ? mulDivRound(cell.SpecHtPercent, p.Base, 100)
                                               : 0;
    ITableCellContent::TBox box;
    box.X = stored(int64_t{p.Lefts[c]} + extent(cell.Padding[3]) + extent(cell.BorderWidths[3]));
    box.Y = stored(int64_t{p.Y} + spacing + extent(cell.Padding[0]) + extent(cell.BorderWidths[0]));
    box.Width = stored(std::max<int64_t>(0, int64_t{cell.SpannedWidth} - cell.HorizontalExtra - p.T.CellSpacing));
    box.MinHeight = stored(std::max<int64_t>(0, f - cell.VerticalExtra));
    cell.ContentHeight = static_cast<int>(extent(p.Content.layOutContent(cell, box)));
    nat = std::max(nat, int64_t{cell.ContentHeight} + cell.VerticalExtra);
    if (cell.SpecHt > 0) {
      nat = std::max({nat, int64_t{cell.ContentHeight}, f});
      need.Marked = true;
    } else if (cell.SpecHtPercent > 0) {
      des = std::max(des, f);
      need.Marked = true;
    }
  }
  return need;
}

// A cell spanning rows [I, I + S) that are together lower than Want makes each of them higher.
void raiseSpannedRows(std::pmr::vector<int64_t>& v, size_t i, size_t s, int64_t want) {
  int64_t have = 0;
  for (size_t r = i; r < i + s; ++r) have += v[r];
  if (have >= want) return;
  const int64_t each = (want - have) / static_cast<int64_t>(s);
  for (size_t r = i; r < i + s; ++r) v[r] += each;
  v[i + s - 1] += want - have - each * static_cast<int64_t>(s);
}

// Takes what the cells of row I with row span S ask for into the rows' needs.
void addSpanNeed(TRowNeeds& n, size_t i, size_t s, const TSpanNeed& need, int64_t spacing) {
  const int64_t des = std::max(need.Natural, need.Desired);
  const int64_t fNat = need.Natural + spacing, fDes = des + spacing;
  if (s == 1) {
    n.Natural[i] = fNat;
    n.Desired[i] = fDes;
    n.HasHeight[i] |= need.Marked ? 1 : 0;
    return;
  }
  if (fNat <= spacing) return;
  for (size_t r = i; r < i + s; ++r) n.HasHeight[r] |= need.Marked ? 1 : 0;
  raiseSpannedRows(n.Natural, i, s, fNat);
  raiseSpannedRows(n.Desired, i, s, fDes);
}

// Stretches the rows' Heights (their natural ones coming in) towards the table height H (0 or less: none):
// by the desired heights, and the rows without a height of their own take what those leave.
void stretchRows(const TRowNeeds& n, int64_t h, std::pmr::vector<int64_t>& heights) {
  const size_t rows = heights.size();
  const std::pmr::vector<int64_t>& natural = n.Natural;
  const std::pmr::vector<int64_t>& desired = n.Desired;
  int64_t tn = 0, td = 0, unmarked = 0;
  for (size_t r = 0; r < rows; ++r) {
    tn += natural[r];
    td += desired[r];
    unmarked += n.HasHeight[r] ? 0 : 1;
  }
  // The last row takes what rounding left of H.
  const auto finish = [&] {
    int64_t given = 0;
    for (size_t r = 0; r + 1 < rows; ++r) given += heights[r];
    heights[rows - 1] = h - given;
  };
  if (h <= 0 || tn >= h) {
    // natural heights
  } else if (td < h) {
    if (unmarked == 0 && td > 0) {
      for (size_t r = 0; r + 1 < rows; ++r) heights[r] = mulDivEven(desired[r], h, td);
      finish();
    } else if (unmarked == 0) {
      // Nothing to scale by: the rows share the height evenly.
      for (size_t r = 0; r + 1 < rows; ++r) heights[r] = h / static_cast<int64_t>(rows);
      finish();
    } else {
      heights = desired;
      const int64_t each = (h - td) / unmarked;
      size_t lastUnmarked = 0;
      for (size_t r = 0; r < rows; ++r) {
        if (n.HasHeight[r]) continue;
        heights[r] += each;
        lastUnmarked = r;
      }
      int64_t total = 0;
      for (int64_t v : heights) total += v;
      heights[lastUnmarked] += h - total;
    }
  } else {
    for (size_t r = 0; r + 1 < rows; ++r)
      heights[r] = natural[r] + mulDivEven(desired[r] - natural[r], h - tn, td - tn);
    finish();
  }
}

}  // namespace

bool rowHeightsDue(const ThtmlTable& t, bool positioningPass, int nestingDepth) {
  return t.RowHeights.size() != t.Rows.size() || t.Rows.empty() ||
         (positioningPass && nestingDepth <= kMaxRowHeightDepth);
}

std::vector<int> columnLefts(const ThtmlTable& t) {
  std::vector<int> lefts;
  fillColumnLefts(t, lefts);
  return lefts;
}

void ComputeRowHeights(ThtmlTable& T, ITableCellContent& Content, int BlockHeight, int Y) {
  const size_t rows = T.Rows.size();
  const int64_t spacing = T.rowSpacing();
  T.RowHeights.clear();
  if (rows == 0) return;
  const int64_t h = BlockHeight > 0 ? extent(BlockHeight) - spacing : 0;
  const int64_t base = std::max<int64_t>(0, h - static_cast<int64_t>(rows) * spacing);
  TScratch scratch;
  TRowNeeds needs(rows, spacing, scratch.get());
  std::pmr::vector<int> lefts(scratch.get());
  fillColumnLefts(T, lefts);
  const std::pmr::vector<TPlaced> cells = cellsByRowSpan(T, scratch.get());
  const TRowCellPass pass{T, Content, lefts, base, Y};
  for (size_t g = 0; g < cells.size();) {
    const size_t i = cells[g].Row, s = cells[g].Span;
    const TSpanNeed need = layOutSpanGroup(pass, cells, g);
    addSpanNeed(needs, i, s, need, spacing);
  }
  std::pmr::vector<int64_t> heights(needs.Natural, scratch.get());
  stretchRows(needs, h, heights);
  T.RowHeights.resize(rows);
  for (size_t r = 0; r < rows; ++r) T.RowHeights[r] = stored(heights[r]);
}

void spanRows(ThtmlTable& t) {
  const size_t rows = t.Rows.size();
  TScratch scratch;
  std::pmr::vector<int64_t> top(rows + 1, 0, scratch.get());
  for (size_t r = 0; r < rows; ++r) top[r + 1] = top[r] + (r < t.RowHeights.size() ? t.RowHeights[r] : 0);
  for (size_t r = 0; r < rows; ++r) {
    TCellList& row = *t.Rows[r];
    row.Height = stored(top[r + 1] - top[r]);
    row.TallestSpan = 0;
    for (const auto& cell : row.Cells) {
      if (cell->isSpacer()) continue;
      const size_t span = std::clamp<size_t>(static_cast<size_t>(cell->RowSpan), 1, rows - r);
      cell->SpannedHeight = stored(top[r + span] - top[r]);
      row.TallestSpan = std::max(row.TallestSpan, cell->SpannedHeight);
    }
  }
  t.TableHeight = stored(top[rows] + t.rowSpacing());
}

void placeRowCells(ThtmlTable& t, const std::vector<int>& lefts, size_t row, int rowTop, ITableCellContent& content) {
  if (row >= t.Rows.size() || lefts.empty()) return;
  const int64_t spacing = t.rowSpacing();
  const size_t n = lefts.size() - 1;
  const auto& cells = t.Rows[row]->Cells;
  // Cells aligned on their baseline (pages of today) share the row's: the lowest of their first lines.
  const auto baselineOf = [&](TCellObj& cell) {
    return int64_t{extent(cell.Padding[0])} + extent(cell.BorderWidths[0]) +
           content.firstBaseline(cell).value_or(cell.ContentHeight);
  };
  int64_t rowBaseline = 0;
  for (size_t c = 0; c < cells.size() && c < n; ++c)
    if (!cells[c]->isSpacer() && cells[c]->VAlign == kVAlignBaseline && !cells[c]->Cell->Items.empty())
      rowBaseline = std::max(rowBaseline, baselineOf(*cells[c]));
  for (size_t c = 0; c < cells.size() && c < n; ++c) {
    TCellObj& cell = *cells[c];
    if (cell.isSpacer() || cell.Cell->Items.empty()) continue;
    const size_t span = std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, n - c);
    cell.SpannedWidth = stored(int64_t{lefts[c + span]} - lefts[c]);
    const int64_t room = int64_t{cell.SpannedHeight} - cell.ContentHeight - spacing - cell.VerticalExtra;
    switch (cell.VAlign) {
      case 1: cell.VerticalOffset = 0; break;
      case 2: cell.VerticalOffset = stored(room / 2); break;
      case 3:
      case 4: cell.VerticalOffset = stored(room); break;
      case kVAlignBaseline: cell.VerticalOffset = stored(rowBaseline - baselineOf(cell)); break;
      default: break;
    }
    ITableCellContent::TBox box;
    box.X = stored(int64_t{lefts[c]} + extent(cell.Padding[3]) + extent(cell.BorderWidths[3]));
    box.Y = stored(int64_t{rowTop} + spacing + extent(cell.Padding[0]) + extent(cell.BorderWidths[0]) +
                   cell.VerticalOffset);
    box.Width = stored(std::max<int64_t>(0, int64_t{cell.SpannedWidth} - t.CellSpacing - cell.HorizontalExtra));
    box.MinHeight = stored(std::max<int64_t>(0, int64_t{cell.SpannedHeight} - cell.VerticalExtra - spacing));
    content.layOutContent(cell, box);
  }
}

}  // namespace lumora::html

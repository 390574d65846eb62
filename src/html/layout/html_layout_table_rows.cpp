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
std::pmr::vector<TPlaced> cellsByRowSpan(const ThtmlTable& T, std::pmr::memory_resource* R) {
  std::pmr::vector<TPlaced> out(R);
  const size_t rows = T.Rows.size();
  const size_t n = static_cast<size_t>(T.ColumnCount);
  for (size_t i = 0; i < rows; ++i) {
    const auto& cells = T.Rows[i]->Cells;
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
void fillColumnLefts(const ThtmlTable& T, Vector& lefts) {
  const size_t n = static_cast<size_t>(T.ColumnCount);
  lefts.resize(n + 1);
  int64_t x = T.CellSpacing;
  for (size_t c = 0; c < n; ++c) {
    lefts[c] = stored(x);
    x += c < T.Widths.size() ? T.Widths[c] : 0;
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
TSpanNeed layOutSpanGroup(const TRowCellPass& P, const std::pmr::vector<TPlaced>& Cells, size_t& G) {
  const int64_t spacing = P.T.CellSpacing;
  const size_t i = Cells[G].Row, s = Cells[G].Span;
  TSpanNeed need;
  int64_t& nat = need.Natural;
  int64_t& des = need.Desired;
  for (; G < Cells.size() && Cells[G].Row == i && Cells[G].Span == s; ++G) {
    TCellObj& cell = *Cells[G].Cell;
    const size_t c = Cells[G].Col;
    const size_t span = std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, P.Lefts.size() - 1 - c);
    cell.SpannedWidth = stored(int64_t{P.Lefts[c + span]} - P.Lefts[c]);
    const int64_t f = cell.SpecHt > 0            ? extent(cell.SpecHt)
                      : cell.SpecHtPercent > 0 ? mulDivRound(cell.SpecHtPercent, P.Base, 100)
                                               : 0;
    ITableCellContent::TBox box;
    box.X = stored(int64_t{P.Lefts[c]} + extent(cell.Padding[3]) + extent(cell.BorderWidths[3]));
    box.Y = stored(int64_t{P.Y} + spacing + extent(cell.Padding[0]) + extent(cell.BorderWidths[0]));
    box.Width = stored(std::max<int64_t>(0, int64_t{cell.SpannedWidth} - cell.HorizontalExtra - spacing));
    box.MinHeight = stored(std::max<int64_t>(0, f - cell.VerticalExtra));
    cell.ContentHeight = static_cast<int>(extent(P.Content.layOutContent(cell, box)));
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
void raiseSpannedRows(std::pmr::vector<int64_t>& V, size_t I, size_t S, int64_t Want) {
  int64_t have = 0;
  for (size_t r = I; r < I + S; ++r) have += V[r];
  if (have >= Want) return;
  const int64_t each = (Want - have) / static_cast<int64_t>(S);
  for (size_t r = I; r < I + S; ++r) V[r] += each;
  V[I + S - 1] += Want - have - each * static_cast<int64_t>(S);
}

// Takes what the cells of row I with row span S ask for into the rows' needs.
void addSpanNeed(TRowNeeds& N, size_t I, size_t S, const TSpanNeed& Need, int64_t Spacing) {
  const int64_t des = std::max(Need.Natural, Need.Desired);
  const int64_t fNat = Need.Natural + Spacing, fDes = des + Spacing;
  if (S == 1) {
    N.Natural[I] = fNat;
    N.Desired[I] = fDes;
    N.HasHeight[I] |= Need.Marked ? 1 : 0;
    return;
  }
  if (fNat <= Spacing) return;
  for (size_t r = I; r < I + S; ++r) N.HasHeight[r] |= Need.Marked ? 1 : 0;
  raiseSpannedRows(N.Natural, I, S, fNat);
  raiseSpannedRows(N.Desired, I, S, fDes);
}

// Stretches the rows' Heights (their natural ones coming in) towards the table height H (0 or less: none):
// by the desired heights, and the rows without a height of their own take what those leave.
void stretchRows(const TRowNeeds& N, int64_t H, std::pmr::vector<int64_t>& Heights) {
  const size_t rows = Heights.size();
  const std::pmr::vector<int64_t>& natural = N.Natural;
  const std::pmr::vector<int64_t>& desired = N.Desired;
  int64_t tn = 0, td = 0, unmarked = 0;
  for (size_t r = 0; r < rows; ++r) {
    tn += natural[r];
    td += desired[r];
    unmarked += N.HasHeight[r] ? 0 : 1;
  }
  // The last row takes what rounding left of H.
  const auto finish = [&] {
    int64_t given = 0;
    for (size_t r = 0; r + 1 < rows; ++r) given += Heights[r];
    Heights[rows - 1] = H - given;
  };
  if (H <= 0 || tn >= H) {
    // natural heights
  } else if (td < H) {
    if (unmarked == 0 && td > 0) {
      for (size_t r = 0; r + 1 < rows; ++r) Heights[r] = mulDivEven(desired[r], H, td);
      finish();
    } else if (unmarked == 0) {
      // Nothing to scale by: the rows share the height evenly.
      for (size_t r = 0; r + 1 < rows; ++r) Heights[r] = H / static_cast<int64_t>(rows);
      finish();
    } else {
      Heights = desired;
      const int64_t each = (H - td) / unmarked;
      size_t lastUnmarked = 0;
      for (size_t r = 0; r < rows; ++r) {
        if (N.HasHeight[r]) continue;
        Heights[r] += each;
        lastUnmarked = r;
      }
      int64_t total = 0;
      for (int64_t v : Heights) total += v;
      Heights[lastUnmarked] += H - total;
    }
  } else {
    for (size_t r = 0; r + 1 < rows; ++r)
      Heights[r] = natural[r] + mulDivEven(desired[r] - natural[r], H - tn, td - tn);
    finish();
  }
}

}  // namespace

bool rowHeightsDue(const ThtmlTable& T, bool PositioningPass, int NestingDepth) {
  return T.RowHeights.size() != T.Rows.size() || T.Rows.empty() ||
         (PositioningPass && NestingDepth <= kMaxRowHeightDepth);
}

std::vector<int> columnLefts(const ThtmlTable& T) {
  std::vector<int> lefts;
  fillColumnLefts(T, lefts);
  return lefts;
}

void ComputeRowHeights(ThtmlTable& T, ITableCellContent& Content, int BlockHeight, int Y) {
  const size_t rows = T.Rows.size();
  const int64_t spacing = T.CellSpacing;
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

void spanRows(ThtmlTable& T) {
  const size_t rows = T.Rows.size();
  TScratch scratch;
  std::pmr::vector<int64_t> top(rows + 1, 0, scratch.get());
  for (size_t r = 0; r < rows; ++r) top[r + 1] = top[r] + (r < T.RowHeights.size() ? T.RowHeights[r] : 0);
  for (size_t r = 0; r < rows; ++r) {
    TCellList& row = *T.Rows[r];
    row.Height = stored(top[r + 1] - top[r]);
    row.TallestSpan = 0;
    for (const auto& cell : row.Cells) {
      if (cell->isSpacer()) continue;
      const size_t span = std::clamp<size_t>(static_cast<size_t>(cell->RowSpan), 1, rows - r);
      cell->SpannedHeight = stored(top[r + span] - top[r]);
      row.TallestSpan = std::max(row.TallestSpan, cell->SpannedHeight);
    }
  }
  T.TableHeight = stored(top[rows] + T.CellSpacing);
}


void placeRowCells(ThtmlTable& T, const std::vector<int>& Lefts, size_t Row, int RowTop, ITableCellContent& Content) {
  if (Row >= T.Rows.size() || Lefts.empty()) return;
  const int64_t spacing = T.CellSpacing;
  const size_t n = Lefts.size() - 1;
  const auto& cells = T.Rows[Row]->Cells;
  for (size_t c = 0; c < cells.size() && c < n; ++c) {
    TCellObj& cell = *cells[c];
    if (cell.isSpacer() || cell.Cell->Items.empty()) continue;
    const size_t span = std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, n - c);
    cell.SpannedWidth = stored(int64_t{Lefts[c + span]} - Lefts[c]);
    const int64_t room = int64_t{cell.SpannedHeight} - cell.ContentHeight - spacing - cell.VerticalExtra;
    switch (cell.VAlign) {
      case 1: cell.VerticalOffset = 0; break;
      case 2: cell.VerticalOffset = stored(room / 2); break;
      case 3:
      case 4: cell.VerticalOffset = stored(room); break;
      default: break;
    }
    ITableCellContent::TBox box;
    box.X = stored(int64_t{Lefts[c]} + extent(cell.Padding[3]) + extent(cell.BorderWidths[3]));
    box.Y = stored(int64_t{RowTop} + spacing + extent(cell.Padding[0]) + extent(cell.BorderWidths[0]) +
                   cell.VerticalOffset);
    box.Width = stored(std::max<int64_t>(0, int64_t{cell.SpannedWidth} - spacing - cell.HorizontalExtra));
    box.MinHeight = stored(std::max<int64_t>(0, int64_t{cell.SpannedHeight} - cell.VerticalExtra - spacing));
    Content.layOutContent(cell, box);
  }
}

}  // namespace lumora::html

// The collapsing border model on pages of today: every grid line between two cells (or a cell and the
// table's edge) has one border, the one that wins the conflict of the sides that meet there: the wider,
// then the style that ranks higher (double, solid, dashed, dotted, ridge, outset, groove, inset), then the
// cell's over the table's, then the one further left or up. A shared border is drawn half by each cell
// (the cell right of or below the line takes the larger half); a border on the table's edge belongs to the
// cell alone, so the table's own box has none.

#include <algorithm>
#include <vector>

#include "html/layout/html_layout_table.h"
#include "html/layout/html_layout_table_internal.h"

namespace lumora::html {

using namespace tableGrid;

namespace {

struct TSideValue {
  int Width = 0, Style = 0;
  TColor Color = 0;
  bool FromCell = true;
};

int styleRank(int style) {
  // Style codes: none, solid, inset, outset, groove, ridge, dashed, dotted, double.
  static constexpr int kRank[] = {0, 7, 1, 3, 2, 4, 6, 5, 8};
  return style >= 0 && style < 9 ? kRank[style] : 0;
}

// The winner of two sides; First is the side further left or up, which wins a tie.
TSideValue winner(const TSideValue& first, const TSideValue& second) {
  const int w1 = first.Style > 0 ? first.Width : 0, w2 = second.Style > 0 ? second.Width : 0;
  if (w1 != w2) return w1 > w2 ? first : second;
  if (styleRank(first.Style) != styleRank(second.Style))
    return styleRank(first.Style) > styleRank(second.Style) ? first : second;
  if (first.FromCell != second.FromCell) return first.FromCell ? first : second;
  return first;
}

}  // namespace

void collapseBorders(ThtmlTable& T) {
  const size_t n = static_cast<size_t>(T.ColumnCount), rows = T.Rows.size();
  if (n == 0 || rows == 0) return;
  // Which real cell covers each grid slot.
  std::vector<TCellObj*> owner(rows * n, nullptr);
  for (size_t r = 0; r < rows; ++r) {
    const auto& cells = T.Rows[r]->Cells;
    for (size_t c = 0; c < cells.size() && c < n; ++c) {
      TCellObj* cell = cells[c].get();
      if (cell->isSpacer()) continue;
      const size_t rs = static_cast<size_t>(std::max(1, cell->RowSpan)),
                   cs = static_cast<size_t>(std::max(1, cell->ColSpan));
      for (size_t i = r; i < std::min(rows, r + rs); ++i)
        for (size_t j = c; j < std::min(n, c + cs); ++j) owner[i * n + j] = cell;
    }
  }
  const auto side = [&](const TCellObj& cell, size_t k) {
    TSideValue v =
        cell.Sides ? TSideValue{cell.Sides->Own.Widths[k], cell.Sides->Own.Styles[k], cell.Sides->Own.Colors[k], true}
                   : TSideValue{0, 0, 0, true};
    // BORDER on the table gives its cells a one-pixel inset frame.
    if (v.Style == 0 && T.BorderWidth > 0) v = {1, 2, 0x808080, true};
    return v;
  };
  const auto tableSide = [&](size_t k) {
    const TBorderSides& table = *T.CollapsedBorders;
    return TSideValue{table.Widths[k], table.Styles[k], table.Colors[k], false};
  };
  const auto at = [&](size_t r, size_t c) { return r < rows && c < n ? owner[r * n + c] : nullptr; };
  for (size_t r = 0; r < rows; ++r) {
    const auto& cells = T.Rows[r]->Cells;
    for (size_t c = 0; c < cells.size() && c < n; ++c) {
      TCellObj& cell = *cells[c];
      if (cell.isSpacer()) continue;
      const size_t last = std::min(n, c + static_cast<size_t>(std::max(1, cell.ColSpan))) - 1;
      const size_t bottom = std::min(rows, r + static_cast<size_t>(std::max(1, cell.RowSpan))) - 1;
      // top, right, bottom, left: the resolved side and the share of its width this cell takes.
      std::array<TSideValue, 4> resolved;
      std::array<int, 4> width{};
      const auto shared = [&](size_t k, const TCellObj* other, size_t otherSide, bool firstIsOther) {
        if (!other) {
          resolved[k] = winner(side(cell, k), tableSide(k));
          width[k] = resolved[k].Style > 0 ? resolved[k].Width : 0;
          return;
        }
        resolved[k] = firstIsOther ? winner(side(*other, otherSide), side(cell, k))
                                   : winner(side(cell, k), side(*other, otherSide));
        const int w = resolved[k].Style > 0 ? resolved[k].Width : 0;
        width[k] = firstIsOther ? (w + 1) / 2 : w / 2;
      };
      shared(0, r > 0 ? at(r - 1, c) : nullptr, 2, true);
      shared(1, at(r, last + 1), 3, false);
      shared(2, at(bottom + 1, c), 0, false);
      shared(3, c > 0 ? at(r, c - 1) : nullptr, 1, true);
      if (!cell.Sides) cell.Sides = std::make_unique<TCellObj::TSides>();
      TBorderSides& drawn = cell.Sides->Collapsed.emplace();
      for (size_t k = 0; k < 4; ++k) cell.BorderWidths[k] = width[k];
      // Drawn in the order left, top, right, bottom.
      static constexpr size_t kDrawn[] = {3, 0, 1, 2};
      for (size_t i = 0; i < 4; ++i) {
        drawn.Styles[i] = width[kDrawn[i]] > 0 ? resolved[kDrawn[i]].Style : 0;
        drawn.Colors[i] = resolved[kDrawn[i]].Color;
      }
      const auto& p = cell.Padding;
      const auto& b = cell.BorderWidths;
      cell.HorizontalExtra = static_cast<int>(extent(extent(p[3]) + extent(b[3]) + extent(b[1]) + extent(p[1])));
      cell.VerticalExtra = static_cast<int>(extent(extent(p[0]) + extent(b[0]) + extent(b[2]) + extent(p[2])));
    }
  }
}

}  // namespace lumora::html

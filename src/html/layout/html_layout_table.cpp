#include "html/layout/html_layout_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <set>

#include "html/layout/html_layout_table_internal.h"

namespace lumora::html {

using namespace tableGrid;

namespace {

// Spacer slots a table may add: this many per row and real cell, plus a fixed allowance for small tables.
constexpr int64_t kSpacersPerItem = 8;
constexpr int64_t kSpacerAllowance = 256;
// The natural spreading scales percentages until they fit beside the fixed columns. At large widths the
// per-mille rounding can keep the sum a few pixels too wide for a long time; after this many rounds the
// percentages are taken as they are and the final correction absorbs the difference.
constexpr int kMaxPercentRounds = 64;

bool hasPixelWidth(const TCellObj& c) { return c.WidthAttr > 0 && !c.AsPercent; }

// The real cells in row order, then stably ordered by their column span (limited to the grid), so that
// narrower spans are measured before the wider ones that are distributed over them.
std::pmr::vector<TPlaced> cellsByColumnSpan(const ThtmlTable& t, std::pmr::memory_resource* r) {
  std::pmr::vector<TPlaced> out(r);
  const size_t n = static_cast<size_t>(t.ColumnCount);
  for (size_t i = 0; i < t.Rows.size(); ++i) {
    const auto& cells = t.Rows[i]->Cells;
    for (size_t c = 0; c < cells.size() && c < n; ++c) {
      TCellObj& cell = *cells[c];
      if (cell.isSpacer()) continue;
      out.push_back({&cell, i, c, std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, n - c)});
    }
  }
  orderBySpan(out);
  return out;
}

int64_t sum(const std::vector<int>& v, size_t from, size_t count) {
  int64_t s = 0;
  for (size_t k = from; k < from + count; ++k) s += v[k];
  return s;
}

TColumnTotals totals(const ThtmlTable& t) {
  return {sum(t.MinWidths, 0, t.MinWidths.size()), sum(t.MaxWidths, 0, t.MaxWidths.size())};
}

int64_t cellExtra(const ThtmlTable& t, const TCellObj& c) { return int64_t{c.HorizontalExtra} + t.CellSpacing; }

// The first part of preparing a cell: what it inherits from its row and table, and its extras.
void prepareCell(ThtmlTable& t, const TCellList& row, TCellObj& c) {
  if (row.BkGnd && !c.Cell->BkGnd) {
    c.Cell->BkColor = row.BkColor;
    c.Cell->BkGnd = true;
  }
  for (int& p : c.Padding)
    if (p < 0) p = t.CellPadding;
  if (t.BorderWidth > 0 && c.BorderStyle == 0)
    for (int& b : c.BorderWidths) b = std::max(b, 1);
  const auto& p = c.Padding;
  const auto& b = c.BorderWidths;
  c.HorizontalExtra = static_cast<int>(extent(extent(p[3]) + extent(b[3]) + extent(b[1]) + extent(p[1])));
  c.VerticalExtra = static_cast<int>(extent(extent(p[0]) + extent(b[0]) + extent(b[2]) + extent(p[2])));
  if (c.BGImageUrl.empty() && !row.BkImage.empty()) {
    c.BGImageUrl = row.BkImage;
    c.BgPosH = row.BgPosH;
    c.BgPosV = row.BgPosV;
  }
  if (hasPixelWidth(c)) t.HasAbsoluteWidth = true;
  if (t.PropagateBackground && !c.Cell->BkGnd) {
    c.Cell->BkColor = t.BkColor;
    c.Cell->BkGnd = true;
  }
}

std::unique_ptr<TCellObj> spacer(const ThtmlTable& t, int rowSpan) {
  return std::make_unique<TCellObj>(t.Document, TSpacerSlot{rowSpan});
}

// Row spans, one row at a time: a slot whose row span reaches below its row covers its column there, and
// every covered row gets a spacer slot at that column (rows that end before it are padded). The same grid
// comes out as when the columns are visited one by one, and columns that spans pushed right are included.
void fillRowSpans(ThtmlTable& t, int64_t& budget) {
  struct TCover {
    int64_t RowsLeft = 0;
    TCellObj* Origin = nullptr;
  };
  std::vector<TCover> cover;
  std::set<size_t> active;  // columns with RowsLeft > 0
  const size_t rows = t.Rows.size();
  const auto start = [&](size_t c, TCellObj& slot, size_t row) {
    const int r = std::clamp(slot.RowSpan, 1, static_cast<int>(rows - row));
    slot.RowSpan = r;
    if (r < 2) return;
    if (cover.size() <= c) cover.resize(c + 1);
    cover[c] = {r - 1, &slot};
    active.insert(c);
  };
  for (size_t i = 0; i < rows; ++i) {
    auto& cells = t.Rows[i]->Cells;
    const size_t length = cells.size();
    if (!active.empty()) {
      // The row becomes as long as its slots plus the covered columns, or reaches the last covered column.
      const size_t grown = std::max(length + active.size(), *active.rbegin() + 1);
      if (static_cast<int64_t>(grown - length) > budget) {
        // Out of spacer slots: the spans stop above this row.
        for (size_t c : active) {
          cover[c].Origin->RowSpan -= static_cast<int>(cover[c].RowsLeft);
          cover[c].RowsLeft = 0;
        }
        active.clear();
      } else {
        budget -= static_cast<int64_t>(grown - length);
      }
    }
    if (active.empty()) {
      for (size_t c = 0; c < length; ++c) start(c, *cells[c], i);
      continue;
    }
    std::vector<std::unique_ptr<TCellObj>> out;
    out.reserve(length + active.size());
    const size_t covered = active.size();
    size_t k = 0, seen = 0;
    for (size_t c = 0; k < length || seen < covered; ++c) {
      if (c < cover.size() && cover[c].RowsLeft > 0) {
        out.push_back(spacer(t, 1));
        ++seen;
        if (--cover[c].RowsLeft == 0) active.erase(c);
      } else if (k < length) {
        out.push_back(std::move(cells[k++]));
        start(c, *out.back(), i);
      } else {
        out.push_back(spacer(t, 1));
      }
    }
    cells = std::move(out);
  }
}

// Trailing spacer columns: while every row of the grid's full length ends with a spacer slot, that slot
// goes, the nearest cell before it with a column span above 1 spans one column less, and the grid is one
// column narrower.
size_t dropTrailingSpacerColumns(ThtmlTable& t, size_t count) {
  const size_t rows = t.Rows.size();
  // Nothing to drop unless some row of the full length ends with a spacer slot.
  const bool any = std::any_of(t.Rows.begin(), t.Rows.end(), [&](const auto& row) {
    return row->Cells.size() == count && count > 0 && row->Cells.back()->isSpacer();
  });
  if (!any) return count;
  std::vector<size_t> order(rows);
  for (size_t i = 0; i < rows; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return t.Rows[a]->Cells.size() > t.Rows[b]->Cells.size(); });
  // Where the search for the cell to narrow resumes in each row: cells after it no longer qualify, since
  // spans only shrink.
  std::vector<size_t> resume(rows);
  for (size_t i = 0; i < rows; ++i) resume[i] = t.Rows[i]->Cells.size();
  std::vector<size_t> current;  // the rows of length Count
  size_t next = 0;
  while (count > 0) {
    while (next < order.size() && t.Rows[order[next]]->Cells.size() == count) current.push_back(order[next++]);
    if (current.empty()) break;
    const bool allSpacers =
        std::all_of(current.begin(), current.end(), [&](size_t r) { return t.Rows[r]->Cells.back()->isSpacer(); });
    if (!allSpacers) break;
    for (size_t r : current) {
      auto& cells = t.Rows[r]->Cells;
      cells.pop_back();
      size_t j = std::min(resume[r], cells.size());
      while (j > 0 && cells[j - 1]->ColSpan <= 1) --j;
      if (j > 0) --cells[j - 1]->ColSpan;
      resume[r] = j;
    }
    --count;
  }
  return count;
}

// What the percentage columns of a table without a width of its own ask for.
struct TPercentDemand {
  int64_t Percent = 0;   // all the columns' percentages, per mille
  int64_t PlainMax = 0;  // the maximums of the columns without a percentage
  int64_t Desired = 0;   // the table width at which every share holds its column's maximum
};

TPercentDemand percentDemand(const ThtmlTable& t) {
  const size_t n = static_cast<size_t>(t.ColumnCount);
  TPercentDemand d;
  d.Percent = sum(t.Percentages, 0, n);
  if (d.Percent <= 0 || d.Percent > 1000) return d;
  int64_t a = 0;
  for (size_t c = 0; c < n; ++c) {
    if (t.Percentages[c] > 0) a = std::max(a, mulDivRound(t.MaxWidths[c], 1000, t.Percentages[c]));
    else d.PlainMax += t.MaxWidths[c];
  }
  const int64_t b = d.Percent > 999 ? (d.PlainMax >= 1 ? 30000 : 0) : mulDivRound(d.PlainMax, 1000, 1000 - d.Percent);
  d.Desired = std::max(a, b);
  return d;
}

// The columns at their shares of a table TableWidth wide: the percentage columns at their percentages, the
// plain ones sharing the rest by their maximums. Returns the sum of the widths.
int64_t desiredWidths(const ThtmlTable& t, const TPercentDemand& d, int64_t tableWidth, std::vector<int>& widths) {
  const size_t n = static_cast<size_t>(t.ColumnCount);
  const int64_t plainShare = mulDivRound(tableWidth, 1000 - d.Percent, 1000);
  int64_t total = 0;
  for (size_t c = 0; c < n; ++c) {
    const int pct = t.Percentages[c];
    widths[c] = stored(pct > 0 ? mulDivRound(tableWidth, pct, 1000)
                               : (d.PlainMax < 1 ? 0 : mulDivRound(t.MaxWidths[c], plainShare, d.PlainMax)));
    total += widths[c];
  }
  return total;
}

}  // namespace

int64_t mulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  __int128 n = static_cast<__int128>(a) * b, d = c;
  const bool negative = (n < 0) != (d < 0);
  if (n < 0) n = -n;
  if (d < 0) d = -d;
  const __int128 q = (n + d / 2) / d;
  return static_cast<int64_t>(negative ? -q : q);
}

int64_t spacerBudget(const ThtmlTable& t) {
  int64_t items = static_cast<int64_t>(t.Rows.size());
  for (const auto& row : t.Rows)
    for (const auto& c : row->Cells) items += c->isSpacer() ? 0 : 1;
  return kSpacerAllowance + kSpacersPerItem * items;
}

void PrepareGrid(ThtmlTable& T) {
  if (T.GridPrepared) return;
  int64_t budget = spacerBudget(T);
  const size_t rows = T.Rows.size();
  T.HasAbsoluteWidth = false;
  for (size_t i = 0; i < rows; ++i) {
    TCellList& row = *T.Rows[i];
    const auto prepare = [&](TCellObj& c) {
      prepareCell(T, row, c);
      c.RowSpan = std::clamp(c.RowSpan, 1, static_cast<int>(rows - i));
    };
    // A row without column spans keeps its list as it is.
    if (std::none_of(row.Cells.begin(), row.Cells.end(), [](const auto& c) { return c->ColSpan > 1; })) {
      for (auto& c : row.Cells) {
        if (c->isSpacer()) continue;
        prepare(*c);
        c->ColSpan = 1;
      }
      continue;
    }
    std::vector<std::unique_ptr<TCellObj>> slots;
    slots.reserve(row.Cells.size());
    for (auto& owned : row.Cells) {
      TCellObj& c = *owned;
      slots.push_back(std::move(owned));
      if (c.isSpacer()) continue;
      prepare(c);
      const int64_t extra = std::min<int64_t>(std::max(c.ColSpan, 1) - 1, budget);
      budget -= extra;
      c.ColSpan = static_cast<int>(1 + extra);
      for (int64_t k = 0; k < extra; ++k) slots.push_back(spacer(T, c.RowSpan >= 2 ? c.RowSpan : 1));
    }
    row.Cells = std::move(slots);
  }
  fillRowSpans(T, budget);
  size_t count = 0;
  for (const auto& row : T.Rows) count = std::max(count, row->Cells.size());
  count = dropTrailingSpacerColumns(T, count);
  count = 0;
  for (const auto& row : T.Rows) count = std::max(count, row->Cells.size());
  if (!T.ColSpecs.empty()) {
    for (const auto& row : T.Rows) {
      const size_t upTo = std::min({row->Cells.size(), T.ColSpecs.size(), count});
      for (size_t c = 0; c < upTo; ++c) {
        const TColObj& column = T.ColSpecs[c];
        if (column.colWidth <= 0) continue;
        row->Cells[c]->WidthAttr = column.colWidth;
        row->Cells[c]->AsPercent = column.colAsPercent;
      }
    }
    T.HasAbsoluteWidth = false;
    for (const auto& row : T.Rows)
      for (const auto& c : row->Cells)
        if (!c->isSpacer() && hasPixelWidth(*c)) T.HasAbsoluteWidth = true;
    T.ColSpecs.clear();
    T.ColSpecs.shrink_to_fit();
  }
  T.ColumnCount = static_cast<int>(count);
  T.Widths.assign(count, 0);
  T.MaxWidths.assign(count, 0);
  T.MinWidths.assign(count, 0);
  T.Percentages.assign(count, 0);
  T.RowHeights.clear();
  if (T.CollapsedBorders) collapseBorders(T);
  T.GridPrepared = true;
}

ITableCellContent::TWidths measureCell(const ThtmlTable& t, TCellObj& cell, ITableCellContent& content) {
  const ITableCellContent::TWidths w = content.measureContent(cell);
  const int64_t e = cellExtra(t, cell);
  const int64_t least = std::max(extent(w.Min), extent(cell.MinContentWidth));  // min-width
  return {static_cast<int>(least + e), static_cast<int>(std::max(extent(w.Max), least) + e)};
}

TColumnTotals MeasurePlainColumns(ThtmlTable& T, ITableCellContent& Content) {
  PrepareGrid(T);
  const size_t n = static_cast<size_t>(T.ColumnCount);
  auto& mins = T.MinWidths;
  auto& maxs = T.MaxWidths;
  mins.assign(n, 0);
  maxs.assign(n, 0);
  T.RowHeights.clear();
  // The arrays no longer hold the percentage measurement.
  T.MeasurementKey = ThtmlTable::kNoMeasurement;
  TScratch scratch;
  for (const TPlaced& p : cellsByColumnSpan(T, scratch.get())) {
    TCellObj& cell = *p.Cell;
    const ITableCellContent::TWidths m = measureCell(T, cell, Content);
    int64_t mn = m.Min, mx = m.Max;
    const size_t c = p.Col, s = p.Span;
    if (s == 1) {
      if (hasPixelWidth(cell)) mn = mx = std::max(mn, extent(cell.WidthAttr) + cellExtra(T, cell));
      mins[c] = std::max<int>(mins[c], static_cast<int>(mn));
      maxs[c] = std::max<int>(maxs[c], static_cast<int>(mx));
      continue;
    }
    if (hasPixelWidth(cell)) mn = mx = std::max(mn, extent(cell.WidthAttr));
    // A span wider than its columns widens each in proportion to what it already has.
    const auto widen = [&](std::vector<int>& v, int64_t want) {
      const int64_t have = sum(v, c, s);
      if (have >= want) return;
      if (have <= 0) {
        v[c] = static_cast<int>(want);
        return;
      }
      for (size_t k = c; k < c + s; ++k) v[k] = stored(v[k] + mulDivRound(v[k], want - have, have));
    };
    widen(mins, mn);
    widen(maxs, mx);
  }
  return totals(T);
}

TColumnTotals MeasurePercentColumns(ThtmlTable& T, ITableCellContent& Content, int LayoutPass) {
  PrepareGrid(T);
  const size_t n = static_cast<size_t>(T.ColumnCount);
  if (T.MeasurementKey == LayoutPass && T.MinWidths.size() == n) return totals(T);
  auto& mins = T.MinWidths;
  auto& maxs = T.MaxWidths;
  auto& pcts = T.Percentages;
  mins.assign(n, 0);
  maxs.assign(n, 0);
  pcts.assign(n, 0);
  T.RowHeights.clear();
  const int64_t width = extent(T.SpecifiedWidth);
  TScratch scratch;
  for (const TPlaced& pl : cellsByColumnSpan(T, scratch.get())) {
    TCellObj& cell = *pl.Cell;
    const ITableCellContent::TWidths m = measureCell(T, cell, Content);
    const int64_t mn = m.Min, mx = m.Max;
    int64_t p = 0;
    if (cell.AsPercent) p = std::clamp(cell.WidthAttr, 0, 1000);
    else if (hasPixelWidth(cell) && width > 0)
      p = std::min<int64_t>(1000, mulDivRound(extent(cell.WidthAttr), 1000, width));
    const size_t c = pl.Col, s = pl.Span;
    if (s == 1) {
      maxs[c] = std::max<int>(maxs[c], static_cast<int>(mx));
      mins[c] = std::max<int>(mins[c], static_cast<int>(mn));
      pcts[c] = std::max<int>(pcts[c], static_cast<int>(p));
      continue;
    }
    int64_t sMin = 0, sMax = 0, sP = 0, without = 0;
    for (size_t k = c; k < c + s; ++k) {
      sMin += mins[k];
      sMax += maxs[k];
      if (pcts[k] < 1) ++without;
      else sP += pcts[k];
    }
    if (c == 0 && s == n) {
      sMin = std::max(sMin, width);
      sMax = std::max(sMax, width);
    }
    const int64_t dMin = mn - sMin, dMax = mx - sMax;
    if (p > 0 || sP > 0) {
      const int64_t share = without > 0 ? std::max<int64_t>(0, (p - sP) / without) : 0;
      if (without == 0 && sP < p) {
        for (size_t k = c; k < c + s; ++k) pcts[k] = static_cast<int>(mulDivRound(pcts[k], p, sP));
      } else if (share > 0) {
        for (size_t k = c; k < c + s; ++k)
          if (pcts[k] < 1) pcts[k] = static_cast<int>(share);
      }
      const int64_t g = std::max(sP, p);
      if (dMin > 0) {
        for (size_t k = c; k < c + s; ++k)
          mins[k] = stored(
              mins[k] + (without <= 0 || sMax <= 0 ? mulDivRound(dMin, pcts[k], g) : mulDivRound(dMin, maxs[k], sMax)));
      }
      if (dMax > 0)
        for (size_t k = c; k < c + s; ++k) maxs[k] = stored(maxs[k] + mulDivRound(dMax, pcts[k], g));
    } else {
      // No percentages: the span's size is shared in proportion to the columns' own.
      const auto share = [&](std::vector<int>& v, int64_t want, int64_t have) {
        int64_t given = 0;
        for (size_t k = c; k < c + s; ++k) {
          v[k] = stored(have > 0 ? mulDivRound(want, v[k], have) : want / static_cast<int64_t>(s));
          given += v[k];
        }
        if (given < want) v[c] = stored(v[c] + want - given);
      };
      if (dMin > 0) share(mins, mn, sMin);
      if (dMax > 0) share(maxs, mx, sMax);
    }
  }
  T.MeasurementKey = LayoutPass;
  return totals(T);
}

void SpreadPlainWidths(ThtmlTable& T, int64_t W, TColumnTotals Totals) {
  const size_t n = static_cast<size_t>(T.ColumnCount);
  auto& widths = T.Widths;
  widths.assign(n, 0);
  const auto& mins = T.MinWidths;
  const auto& maxs = T.MaxWidths;
  if (W < Totals.Min) {
    widths = mins;
    return;
  }
  if (W >= Totals.Max) {
    widths = maxs;
    return;
  }
  const int64_t room = W - Totals.Min, range = Totals.Max - Totals.Min;
  int64_t total = 0;
  for (size_t c = 0; c < n; ++c) {
    widths[c] = stored(range <= 0 ? mins[c] + mulDivRound(mins[c], room, Totals.Min)
                                  : mins[c] + mulDivRound(maxs[c] - mins[c], room, range));
    total += widths[c];
  }
  // Rounding leaves the sum a few pixels off: one pixel per column, from the first, makes it exact.
  int64_t d = total - W;
  for (size_t c = 0; c < n && d != 0; ++c) {
    if (d < 0) {
      ++widths[c];
      ++d;
    } else if (mins[c] < maxs[c]) {
      --widths[c];
      --d;
    }
  }
}

void SpreadSpecifiedWidth(ThtmlTable& T, int64_t W) {
  const size_t n = static_cast<size_t>(T.ColumnCount);
  auto& widths = T.Widths;
  widths.assign(n, 0);
  const auto& mins = T.MinWidths;
  const auto& maxs = T.MaxWidths;
  const auto& pcts = T.Percentages;
  TScratch scratch;
  std::pmr::vector<char> fixed(n, 0, scratch.get());
  int64_t plain = 0, slack = 0, pu = 0;  // columns without a percentage; their room to grow; unfixed per mille
  size_t last = 0;
  for (size_t c = 0; c < n; ++c) {
    if (pcts[c] <= 0) {
      widths[c] = mins[c];
      ++plain;
      last = c;
      slack += std::max(0, maxs[c] - mins[c]);
    } else if (const int64_t share = mulDivRound(W, pcts[c], 1000); share > mins[c]) {
      widths[c] = stored(share);
      pu += pcts[c];
    } else {
      widths[c] = mins[c];
      fixed[c] = 1;
    }
  }
  const auto unfixedPercent = [&](size_t c) { return pcts[c] > 0 && !fixed[c]; };
  int64_t d = sum(widths, 0, n) - W;
  if (d < 0) {
    if (plain == 0) {
      // With every percentage column at its minimum nothing is unfixed; the final step spreads the rest.
      if (pu > 0)
        for (size_t c = 0; c < n; ++c)
          if (unfixedPercent(c)) widths[c] = stored(widths[c] + mulDivRound(-d, pcts[c], pu));
    } else if (slack > 0 && slack >= -d / 4) {
      for (size_t c = 0; c < n; ++c)
        if (pcts[c] <= 0) widths[c] = stored(widths[c] + mulDivRound(-d, std::max(0, maxs[c] - mins[c]), slack));
    } else {
      for (size_t c = 0; c < n; ++c)
        if (pcts[c] <= 0) widths[c] = stored(widths[c] + -d / plain);
    }
  } else if (d > 0) {
    for (int pass = 0; pass < 4; ++pass) {
      bool fixedOne = false;
      for (size_t c = 0; c < n; ++c) {
        if (!unfixedPercent(c) || widths[c] - mulDivRound(d, pcts[c], pu) >= mins[c]) continue;
        d -= widths[c] - mins[c];
        pu -= pcts[c];
        widths[c] = mins[c];
        fixed[c] = 1;
        fixedOne = true;
      }
      if (!fixedOne) break;
    }
    if (pu > 0)
      for (size_t c = 0; c < n; ++c)
        if (unfixedPercent(c)) widths[c] = stored(widths[c] - mulDivRound(d, pcts[c], pu));
  }
  d = sum(widths, 0, n) - W;
  if (d > 0) {
    for (size_t c = 0; c < n; ++c) {
      if (fixed[c]) continue;
      widths[c] = stored(widths[c] - d);
      break;
    }
  } else if (plain > 0) {
    widths[last] = stored(widths[last] - d);
  } else if (n > 0) {
    int64_t rest = -d;
    const int64_t columns = static_cast<int64_t>(n);
    if (rest > columns) {
      const int64_t each = rest / columns;
      for (int& w : widths) w = stored(w + each);
      rest -= each * columns;
    }
    for (size_t c = 0; c < n && rest > 0; ++c, --rest) ++widths[c];
  }
}

void SpreadNaturalWidth(ThtmlTable& T, int64_t W, TColumnTotals Totals) {
  const size_t n = static_cast<size_t>(T.ColumnCount);
  auto& widths = T.Widths;
  widths.assign(n, 0);
  auto& mins = T.MinWidths;
  auto& maxs = T.MaxWidths;
  auto& pcts = T.Percentages;
  const TPercentDemand demand = percentDemand(T);
  if (demand.Percent > 0 && demand.Percent <= 1000) {
    // Percentages that take the whole table spread it over the whole room.
    const bool fill = demand.Percent == 1000 && demand.Desired <= W;
    const int64_t natural = desiredWidths(T, demand, fill ? W : demand.Desired, widths);
    if (fill) {
      // Rounding leaves the sum a pixel or two off the room: the last percentage column makes it exact.
      for (size_t c = n; c-- > 0;) {
        if (pcts[c] <= 0) continue;
        widths[c] = stored(widths[c] + W - natural);
        break;
      }
      return;
    }
    // As wide as the percentages ask for their columns' maximums, and no wider.
    if (W >= natural) return;
    widths.assign(n, 0);
    // Too narrow: columns whose share is below their minimum give up their percentage, and the others are
    // scaled down until they fit beside the fixed ones.
    int64_t bound = 268435455;
    std::vector<size_t> percent;
    for (size_t c = 0; c < n; ++c)
      if (pcts[c] > 0) percent.push_back(c);
    for (int round = 1;; ++round) {
      int64_t fixedMin = 0, shares = 0;
      std::vector<size_t> kept;
      for (size_t c = 0; c < n; ++c)
        if (pcts[c] <= 0) fixedMin += mins[c];
      for (size_t c : percent) {
        if (pcts[c] <= 0) continue;
        const int64_t share = mulDivRound(W, pcts[c], 1000);
        if (share < mins[c]) {
          pcts[c] = 0;
          fixedMin += mins[c];
        } else {
          shares += share;
          kept.push_back(c);
        }
      }
      percent = std::move(kept);
      if (percent.empty()) break;
      if (W < fixedMin + shares && round < kMaxPercentRounds) {
        const int64_t room = std::max<int64_t>(0, std::min(W - fixedMin, bound - 1));
        for (size_t c : percent) pcts[c] = static_cast<int>(mulDivRound(pcts[c], room, shares));
        bound = room;
        continue;
      }
      for (size_t c : percent) mins[c] = maxs[c] = stored(mulDivRound(W, pcts[c], 1000));
      Totals = totals(T);
      break;
    }
  }
  if (n == 0) return;
  size_t remainder = 0;
  const int64_t room = W - Totals.Min, range = Totals.Max - Totals.Min;
  if (range == 0) {
    for (size_t c = 0; c < n; ++c) widths[c] = stored(mins[c] + room / static_cast<int64_t>(n));
  } else {
    for (size_t c = 0; c < n; ++c) {
      widths[c] = stored(mins[c] + mulDivRound(maxs[c] - mins[c], room, range));
      if (maxs[c] - mins[c] > maxs[remainder] - mins[remainder]) remainder = c;
    }
  }
  widths[remainder] = stored(widths[remainder] + W - sum(widths, 0, n));
}

int findColumnWidths(ThtmlTable& T, ITableCellContent& content, int availableWidth, int layoutPass) {
  PrepareGrid(T);
  const int64_t specified = extent(T.SpecifiedWidth);
  const int64_t w = (specified > 0 ? specified : extent(availableWidth)) - T.CellSpacing;
  if (laysOutFixed(T)) {
    shareFixedLayout(T, w);
  } else if (sharesAsBrowsers(T)) {
    const TColumnTotals t = measureColumnsAsBrowsers(T, content);
    if (t.Min < w) shareWidthAsBrowsers(T, w);
    else T.Widths = T.MinWidths;
  } else if (T.HasAbsoluteWidth && specified == 0) {
    SpreadPlainWidths(T, w, MeasurePlainColumns(T, content));
  } else {
    const TColumnTotals t = MeasurePercentColumns(T, content, layoutPass);
    if (t.Min < w) {
      if (specified == 0) SpreadNaturalWidth(T, w, t);
      else SpreadSpecifiedWidth(T, w);
    } else {
      T.Widths = T.MinWidths;
    }
  }
  T.TableWidth = stored(T.CellSpacing + sum(T.Widths, 0, T.Widths.size()));
  return T.TableWidth;
}

ITableCellContent::TWidths measureTableWidths(ThtmlTable& T, ITableCellContent& content, int layoutPass) {
  PrepareGrid(T);
  if (sharesAsBrowsers(T)) return tableWidthsAsBrowsers(T, content);
  const int64_t specified = extent(T.SpecifiedWidth);
  const bool plain = T.HasAbsoluteWidth && specified == 0;
  const TColumnTotals t = plain ? MeasurePlainColumns(T, content) : MeasurePercentColumns(T, content, layoutPass);
  int64_t max = t.Max;
  if (!plain && specified == 0) {
    // Percentage columns widen the table until each share holds its column's maximum.
    if (const TPercentDemand demand = percentDemand(T); demand.Percent > 0 && demand.Percent <= 1000) {
      std::vector<int> widths(static_cast<size_t>(T.ColumnCount));
      max = std::max(max, desiredWidths(T, demand, demand.Desired, widths));
    }
  }
  return {stored(std::max(t.Min + T.CellSpacing, specified)), stored(std::max(max + T.CellSpacing, specified))};
}

bool percentagesFillRoom(const ThtmlTable& table) {
  // On pages of today the table's maximum width holds what its percentages ask for.
  if (sharesAsBrowsers(table)) return false;
  return !table.HasAbsoluteWidth && sum(table.Percentages, 0, table.Percentages.size()) >= 1000;
}

}  // namespace lumora::html

// Column widths on pages of today, shared out as browsers share a table's width: every column has its
// minimum and maximum content widths, a percentage or a fixed width from its cells (or its COL); a width
// between the table's minimum and maximum is reached through the successive guesses (all minimums, then the
// percentage columns at their share, then the fixed columns at their width, then every column at its
// maximum), each column moving from one guess to the next in proportion to what it gains; the space beyond
// the last guess goes to the auto columns in proportion to their maximums (or, without such columns, to the
// fixed ones, then to the percentage ones by their percentages).
//
// Widths here include one cell spacing each, as everywhere in the table's layout; the sharing itself is
// done on the widths without it, so a column's share does not depend on the spacing.

#include <algorithm>
#include <array>
#include <vector>

#include "html/layout/html_layout_table.h"
#include "html/layout/html_layout_table_internal.h"
#include "html/model/html_document.h"

namespace lumora::html {

using namespace tableGrid;

namespace {

bool hasPixelWidth(const TCellObj& c) { return c.WidthAttr > 0 && !c.AsPercent; }

int64_t sumOf(const std::vector<int64_t>& v) {
  int64_t s = 0;
  for (const int64_t x : v) s += x;
  return s;
}

// Percentages of the columns in per mille, trimmed from the left so that together they never pass 100 %.
std::vector<int64_t> trimmedPercentages(const ThtmlTable& t) {
  std::vector<int64_t> p(t.Percentages.size(), 0);
  int64_t left = 1000;
  for (size_t c = 0; c < p.size(); ++c) {
    p[c] = std::clamp<int64_t>(t.Percentages[c], 0, left);
    left -= p[c];
  }
  return p;
}

// Adds Amount to the columns that Weight picks (weight above 0), in proportion to the weights; the rounding
// is given to the last of them so the sum is exact.
void spreadByWeight(std::vector<int64_t>& widths, const std::vector<int64_t>& weight, int64_t amount) {
  const int64_t total = sumOf(weight);
  if (total <= 0) return;
  int64_t given = 0;
  size_t last = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    if (weight[c] <= 0) continue;
    const int64_t share = mulDivRound(amount, weight[c], total);
    widths[c] += share;
    given += share;
    last = c;
  }
  widths[last] += amount - given;
}

}  // namespace

bool sharesAsBrowsers(const ThtmlTable& table) {
  return table.Document != nullptr && table.Document->Styles.standardsSpacing();
}

TColumnTotals measureColumnsAsBrowsers(ThtmlTable& T, ITableCellContent& Content) {
  PrepareGrid(T);
  const size_t n = static_cast<size_t>(T.ColumnCount);
  auto& mins = T.MinWidths;
  auto& maxs = T.MaxWidths;
  auto& pcts = T.Percentages;
  auto& fixed = T.FixedWidths;
  mins.assign(n, 0);
  maxs.assign(n, 0);
  pcts.assign(n, 0);
  fixed.assign(n, 0);
  T.RowHeights.clear();
  T.MeasurementKey = ThtmlTable::kNoMeasurement;
  TScratch scratch;
  const std::pmr::vector<TPlaced> cells = [&] {
    std::pmr::vector<TPlaced> out(scratch.get());
    for (size_t i = 0; i < T.Rows.size(); ++i) {
      const auto& row = T.Rows[i]->Cells;
      for (size_t c = 0; c < row.size() && c < n; ++c)
        if (!row[c]->isSpacer())
          out.push_back({row[c].get(), i, c, std::clamp<size_t>(static_cast<size_t>(row[c]->ColSpan), 1, n - c)});
    }
    orderBySpan(out);
    return out;
  }();
  std::pmr::vector<ITableCellContent::TWidths> measured(cells.size(), scratch.get());
  for (size_t k = 0; k < cells.size(); ++k) measured[k] = measureCell(T, *cells[k].Cell, Content);
  // Cells of one column first: their widths make the columns' kinds.
  for (size_t k = 0; k < cells.size() && cells[k].Span == 1; ++k) {
    const TCellObj& cell = *cells[k].Cell;
    const size_t c = cells[k].Col;
    mins[c] = std::max(mins[c], measured[k].Min);
    maxs[c] = std::max(maxs[c], measured[k].Max);
    if (cell.AsPercent && cell.WidthAttr > 0) pcts[c] = std::max(pcts[c], std::min(cell.WidthAttr, 1000));
    else if (hasPixelWidth(cell))
      fixed[c] = std::max(fixed[c], stored(extent(cell.WidthAttr) + int64_t{cell.HorizontalExtra} + T.CellSpacing));
  }
  for (size_t c = 0; c < n; ++c) {
    if (pcts[c] > 0) fixed[c] = 0;
    // A fixed width is the column's maximum, even below its content's, never below its minimum.
    else if (fixed[c] > 0) maxs[c] = std::max(mins[c], fixed[c]);
  }
  // A spanning cell wider than its columns widens them in proportion to their maximums.
  for (size_t k = 0; k < cells.size(); ++k) {
    const size_t c = cells[k].Col, s = cells[k].Span;
    if (s == 1) continue;
    int64_t mn = measured[k].Min, mx = measured[k].Max;
    if (hasPixelWidth(*cells[k].Cell)) mx = std::max(mn, extent(cells[k].Cell->WidthAttr));
    std::vector<int64_t> weight(n, 0);
    for (size_t j = c; j < c + s; ++j) weight[j] = std::max(1, maxs[j]);
    const auto widen = [&](std::vector<int>& v, int64_t want) {
      int64_t have = 0;
      for (size_t j = c; j < c + s; ++j) have += v[j];
      if (have >= want) return;
      std::vector<int64_t> wide(v.begin(), v.end());
      spreadByWeight(wide, weight, want - have);
      for (size_t j = c; j < c + s; ++j) v[j] = stored(wide[j]);
    };
    widen(mins, mn);
    widen(maxs, mx);
    for (size_t j = c; j < c + s; ++j) maxs[j] = std::max(maxs[j], mins[j]);
  }
  TColumnTotals t;
  for (size_t c = 0; c < n; ++c) {
    t.Min += mins[c];
    t.Max += maxs[c];
  }
  return t;
}

void shareWidthAsBrowsers(ThtmlTable& T, int64_t W) {
  const size_t n = static_cast<size_t>(T.ColumnCount);
  T.Widths.assign(n, 0);
  if (n == 0) return;
  const int64_t spacing = T.CellSpacing;
  const int64_t room = W - spacing * static_cast<int64_t>(n);
  std::vector<int64_t> mn(n), mx(n);
  for (size_t c = 0; c < n; ++c) {
    mn[c] = T.MinWidths[c] - spacing;
    mx[c] = std::max<int64_t>(mn[c], T.MaxWidths[c] - spacing);
  }
  const std::vector<int64_t> pct = trimmedPercentages(T);
  const auto isPercent = [&](size_t c) { return pct[c] > 0; };
  const auto isFixed = [&](size_t c) { return !isPercent(c) && T.FixedWidths[c] > 0; };
  // The guesses, each at least as wide as the one before in every column.
  std::array<std::vector<int64_t>, 4> guess;
  guess[0] = mn;
  guess[1] = mn;
  for (size_t c = 0; c < n; ++c)
    if (isPercent(c)) guess[1][c] = std::max(mn[c], mulDivRound(std::max<int64_t>(room, 0), pct[c], 1000));
  guess[2] = guess[1];
  for (size_t c = 0; c < n; ++c)
    if (isFixed(c)) guess[2][c] = mx[c];
  guess[3] = guess[2];
  for (size_t c = 0; c < n; ++c)
    if (!isPercent(c)) guess[3][c] = mx[c];
  std::vector<int64_t> widths;
  if (room <= sumOf(guess[0])) {
    widths = guess[0];
  } else if (room >= sumOf(guess[3])) {
    widths = guess[3];
    const int64_t excess = room - sumOf(widths);
    std::vector<int64_t> weight(n, 0);
    const auto pick = [&](auto rule) {
      bool any = false;
      for (size_t c = 0; c < n; ++c) {
        weight[c] = rule(c);
        any = any || weight[c] > 0;
      }
      return any;
    };
    const auto isAuto = [&](size_t c) { return !isPercent(c) && !isFixed(c); };
    if (!pick([&](size_t c) { return isAuto(c) ? mx[c] : 0; }) && !pick([&](size_t c) { return isAuto(c) ? 1 : 0; }) &&
        !pick([&](size_t c) { return isFixed(c) ? mx[c] : 0; }) && !pick([&](size_t c) { return pct[c]; }))
      pick([](size_t) { return 1; });
    spreadByWeight(widths, weight, excess);
  } else {
    size_t k = 0;
    while (k + 1 < guess.size() && sumOf(guess[k + 1]) < room) ++k;
    const std::vector<int64_t>& low = guess[k];
    const std::vector<int64_t>& high = guess[k + 1];
    widths = low;
    std::vector<int64_t> gain(n);
    for (size_t c = 0; c < n; ++c) gain[c] = high[c] - low[c];
    spreadByWeight(widths, gain, room - sumOf(low));
  }
  for (size_t c = 0; c < n; ++c) T.Widths[c] = stored(widths[c] + spacing);
}

bool laysOutFixed(const ThtmlTable& table) {
  return table.FixedLayout && table.SpecifiedWidth > 0 && sharesAsBrowsers(table);
}

void shareFixedLayout(ThtmlTable& T, int64_t W) {
  PrepareGrid(T);
  const size_t n = static_cast<size_t>(T.ColumnCount);
  T.RowHeights.clear();
  T.MeasurementKey = ThtmlTable::kNoMeasurement;
  T.Widths.assign(n, 0);
  T.FixedWidths.assign(n, 0);
  T.Percentages.assign(n, 0);
  if (n == 0) return;
  const int64_t spacing = T.CellSpacing;
  const int64_t room = std::max<int64_t>(0, W - spacing * static_cast<int64_t>(n));
  // The columns' widths from the first row (a COL's width has been given to its column's cells): a cell's
  // width holds its padding and border, and a spanning one's is divided over its columns.
  std::vector<int64_t> widths(n, -1);
  if (!T.Rows.empty()) {
    const auto& cells = T.Rows.front()->Cells;
    for (size_t c = 0; c < cells.size() && c < n; ++c) {
      const TCellObj& cell = *cells[c];
      if (cell.isSpacer() || cell.WidthAttr <= 0) continue;
      const size_t span = std::clamp<size_t>(static_cast<size_t>(cell.ColSpan), 1, n - c);
      const int64_t content =
          cell.AsPercent ? mulDivRound(room, std::min(cell.WidthAttr, 1000), 1000) : extent(cell.WidthAttr);
      const int64_t total = content + cell.HorizontalExtra + spacing * static_cast<int64_t>(span - 1);
      const int64_t each =
          std::max<int64_t>(0, total - spacing * static_cast<int64_t>(span - 1)) / static_cast<int64_t>(span);
      for (size_t j = c; j < c + span; ++j) widths[j] = each;
    }
  }
  int64_t given = 0, open = 0;
  for (const int64_t w : widths) {
    if (w >= 0) given += w;
    else ++open;
  }
  if (open > 0) {
    // The columns without a width share what the others leave equally.
    const int64_t rest = std::max<int64_t>(0, room - given);
    int64_t k = 0;
    for (int64_t& w : widths)
      if (w < 0) w = rest / open + (k++ >= open - rest % open ? 1 : 0);  // the odd pixels to the last ones
  } else if (given < room) {
    spreadByWeight(widths, given > 0 ? widths : std::vector<int64_t>(n, 1), room - given);
  }
  for (size_t c = 0; c < n; ++c) T.Widths[c] = stored(widths[c] + spacing);
  T.MinWidths = T.Widths;
  T.MaxWidths = T.Widths;
}

ITableCellContent::TWidths tableWidthsAsBrowsers(ThtmlTable& T, ITableCellContent& Content) {
  if (laysOutFixed(T)) {
    // The content does not widen a table of fixed layout; only the widths of its first row do.
    shareFixedLayout(T, extent(T.SpecifiedWidth) - T.CellSpacing);
    int64_t sum = T.CellSpacing;
    for (const int w : T.Widths) sum += w;
    const int w = stored(std::max(sum, extent(T.SpecifiedWidth)));
    return {w, w};
  }
  const TColumnTotals t = measureColumnsAsBrowsers(T, Content);
  const size_t n = static_cast<size_t>(T.ColumnCount);
  const int64_t spacing = T.CellSpacing;
  const std::vector<int64_t> pct = trimmedPercentages(T);
  // Percentage columns widen the table until each one's share holds its maximum, and the other columns fit
  // in what the percentages leave.
  int64_t max = t.Max - spacing * static_cast<int64_t>(n), rest = 0, percent = 0;
  for (size_t c = 0; c < n; ++c) {
    const int64_t m = T.MaxWidths[c] - spacing;
    if (pct[c] > 0) {
      max = std::max(max, mulDivRound(m, 1000, pct[c]));
      percent += pct[c];
    } else {
      rest += m;
    }
  }
  if (percent > 0) {
    if (percent < 1000) max = std::max(max, mulDivRound(rest, 1000, 1000 - percent));
    else if (rest > 0) max = kMaxTableExtent;
  }
  max = extent(max + spacing * static_cast<int64_t>(n));
  const int64_t specified = extent(T.SpecifiedWidth);
  return {stored(std::max(t.Min + spacing, specified)), stored(std::max(std::max(max, t.Max) + spacing, specified))};
}

}  // namespace lumora::html

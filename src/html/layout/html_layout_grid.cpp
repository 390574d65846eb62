// Grid layout: the items of a grid box placed in its rows and columns, the tracks sized, the items laid out
// in their areas (see html_layout_grid.h).
#include "html/layout/html_layout_grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "html/layout/html_layout_indent.h"
#include "html/model/html_section.h"

namespace lumora::html {
namespace {

using TKind = TGridBreadth::TKind;
constexpr double kInfinite = std::numeric_limits<double>::infinity();
// Lines an item can name on either side of the explicit grid: far beyond any page's, and a bound on the
// tracks a few bytes of style can make.
constexpr int kMaxLine = 1000;

bool isAuto(int v) { return v == kAutoLength; }

// --- Items and their places ---

// One item's place in one axis: its first track (counted from the first track of the final grid once
// placed; -1 while auto) and how many tracks it spans.
struct TSpan {
  int Start = -1;
  int Count = 1;
};

struct TItem {
  TSectionBase* Box = nullptr;
  TBlock* Block = nullptr;  // null for a run of text (an anonymous item)
  size_t Source = 0;        // its place among the box's items
  TSpan Row, Column;
  int MinWidth = 0, MaxWidth = 0;  // outer min- and max-content widths
  int Height = 0;                  // outer height laid out at its columns' width
  int ContentHeight = 0;
};

// The names of the lines of one axis (from the track list and the named areas) and its explicit tracks.
struct TAxisLines {
  int Explicit = 0;  // explicit tracks
  std::vector<std::vector<std::string>> Names;
  const TGridAreas* Areas = nullptr;
  bool Rows = false;

  bool lineHas(int line, std::string_view name) const {
    if (line < 0 || line > Explicit) return false;
    if (line < static_cast<int>(Names.size())) {
      const auto& names = Names[static_cast<size_t>(line)];
      if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    }
    // An area "a" names its edges "a-start" and "a-end".
    for (const TGridNamedArea& a : Areas->Areas) {
      if (name.size() != a.Name.size() + 6 && name.size() != a.Name.size() + 4) continue;
      if (!name.starts_with(a.Name)) continue;
      const std::string_view suffix = name.substr(a.Name.size());
      const int start = Rows ? a.RowStart : a.ColumnStart, end = Rows ? a.RowEnd : a.ColumnEnd;
      if ((suffix == "-start" && line == start) || (suffix == "-end" && line == end)) return true;
    }
    return false;
  }
  bool anyLine(std::string_view name) const {
    for (int l = 0; l <= Explicit; ++l)
      if (lineHas(l, name)) return true;
    return false;
  }
  // The Nth line named Name, from the start (N > 0) or the end (N < 0); lines past the explicit grid all
  // count as having every name.
  int named(std::string_view name, int nth) const {
    if (nth > 0) {
      for (int l = 0; l <= Explicit; ++l)
        if (lineHas(l, name) && --nth == 0) return l;
      return Explicit + nth;
    }
    for (int l = Explicit; l >= 0; --l)
      if (lineHas(l, name) && ++nth == 0) return l;
    return nth;
  }
  // A line of an item's start or end (0 is the explicit grid's first line).
  int line(const TGridLine& g, bool start) const {
    if (g.Name.empty()) return g.Number > 0 ? g.Number - 1 : Explicit + 1 + g.Number;
    if (g.Number != 0) return named(g.Name, g.Number);
    // A name alone: the edge of the area of that name, else the first line of that name.
    const std::string edge = g.Name + (start ? "-start" : "-end");
    if (anyLine(edge)) return named(edge, 1);
    return named(g.Name, 1);
  }
  // The item's first line and span in this axis (lines relative to the explicit grid), or its span alone.
  std::pair<std::optional<int>, int> resolve(const TGridLine& s, const TGridLine& e) const {
    using K = TGridLine::TKind;
    const auto spanOf = [](const TGridLine& g) { return std::clamp(g.Number, 1, kMaxLine); };
    const auto clampLine = [&](int l) { return std::clamp(l, -kMaxLine, Explicit + kMaxLine); };
    if (s.Kind == K::Line && e.Kind == K::Line) {
      int a = clampLine(line(s, true)), b = clampLine(line(e, false));
      if (a > b) std::swap(a, b);
      return {a, std::max(1, b - a)};
    }
    if (s.Kind == K::Line) return {clampLine(line(s, true)), e.Kind == K::Span ? spanOf(e) : 1};
    if (e.Kind == K::Line) {
      const int span = s.Kind == K::Span ? spanOf(s) : 1;
      return {clampLine(line(e, false)) - span, span};
    }
    if (s.Kind == K::Span) return {std::nullopt, spanOf(s)};
    return {std::nullopt, e.Kind == K::Span ? spanOf(e) : 1};
  }
};

// The track sizes of one axis: the explicit ones, and the implicit ones before (Before of them) and after,
// which take the auto sizes in turn.
std::vector<TGridTrackSize> axisSizes(const std::vector<TGridTrackSize>& explicitSizes, int explicitCount,
                                      const std::vector<TGridTrackSize>& autoSizes, int before, int count) {
  std::vector<TGridTrackSize> sizes(static_cast<size_t>(std::max(0, count)));
  const int n = static_cast<int>(autoSizes.size());
  for (int i = 0; i < count; ++i) {
    const int e = i - before;
    if (e >= 0 && e < static_cast<int>(explicitSizes.size())) {
      sizes[static_cast<size_t>(i)] = explicitSizes[static_cast<size_t>(e)];
    } else if (e >= 0 && e < explicitCount) {
      sizes[static_cast<size_t>(i)] = autoSizes[0];  // a row or column only the areas make
    } else if (e >= 0) {
      sizes[static_cast<size_t>(i)] = autoSizes[static_cast<size_t>((e - explicitCount) % n)];
    } else {
      sizes[static_cast<size_t>(i)] = autoSizes[static_cast<size_t>(((e % n) + n) % n)];
    }
  }
  return sizes;
}

// How often an auto repetition fits in Room: the largest count whose tracks and gaps stay inside it, at
// least one; one when the room is not known.
int autoRepetitions(const TGridTrackList& list, std::optional<double> room, double gap) {
  if (list.AutoAt < 0) return 0;
  if (!room) return 1;
  const auto fixedSize = [&](const TGridTrackSize& t) {
    const auto px = [&](const TGridBreadth& b) -> std::optional<double> {
      if (b.Kind == TKind::Length) return b.Value;
      if (b.Kind == TKind::Percent) return *room * b.Value / 100;
      return std::nullopt;
    };
    if (const auto max = px(t.Max)) return std::max(*max, px(t.Min).value_or(0));
    return px(t.Min).value_or(0);
  };
  double fixed = 0, repeat = 0;
  for (const TGridTrackSize& t : list.Tracks) fixed += fixedSize(t) + gap;
  for (const TGridTrackSize& t : list.AutoTracks) repeat += fixedSize(t) + gap;
  if (repeat <= 0) return 1;
  const double left = *room + gap - fixed;
  const int most = std::max(1, kMaxGridTracks / static_cast<int>(list.AutoTracks.size()));
  return static_cast<int>(std::clamp(std::floor(left / repeat), 1.0, double(most)));
}

// The grid of one layout or measurement: the items placed, the tracks' sizing functions.
struct TGridModel {
  std::vector<TItem> Items;
  std::vector<TGridTrackSize> Rows, Columns;
  std::vector<bool> CollapsedColumns, CollapsedRows;  // auto-fit repetitions without items
};

// Places the items (auto-placement in the flow's direction, "dense" filling holes) and makes the tracks.
void placeItems(const TGridContainerStyle& g, TGridModel& m, std::optional<double> width, std::optional<double> height,
                double columnGap, double rowGap) {
  const int columnRepeats = autoRepetitions(g.Columns, width, columnGap);
  const int rowRepeats = autoRepetitions(g.Rows, height, rowGap);
  const TGridTrackList columns = g.Columns.repeated(columnRepeats);
  const TGridTrackList rows = g.Rows.repeated(rowRepeats);
  TAxisLines rowLines{std::max(static_cast<int>(rows.Tracks.size()), g.Areas.Rows), rows.Names, &g.Areas, true};
  TAxisLines columnLines{std::max(static_cast<int>(columns.Tracks.size()), g.Areas.Columns), columns.Names, &g.Areas,
                         false};
  // In the flow's terms: the major axis is the one auto-placement moves along line by line (rows for a row
  // flow), the minor one the one it fills first.
  const bool byColumn = g.FlowColumn;
  struct TPlace {
    std::optional<int> Major, Minor;
    int MajorSpan = 1, MinorSpan = 1;
  };
  std::vector<TPlace> places(m.Items.size());
  int majorLow = 0, minorLow = 0;
  for (size_t i = 0; i < m.Items.size(); ++i) {
    static const TGridItemStyle kAuto;
    const TGridItemStyle& s =
        m.Items[i].Block && m.Items[i].Block->extras().GridItem ? *m.Items[i].Block->extras().GridItem : kAuto;
    auto [r, rs] = rowLines.resolve(s.RowStart, s.RowEnd);
    auto [c, cs] = columnLines.resolve(s.ColumnStart, s.ColumnEnd);
    TPlace& p = places[i];
    if (byColumn) p = {c, r, cs, rs};
    else p = {r, c, rs, cs};
    if (p.Major) majorLow = std::min(majorLow, *p.Major);
    if (p.Minor) minorLow = std::min(minorLow, *p.Minor);
  }
  // Lines before the explicit grid's start make implicit tracks there: count from the first of them.
  int minorCount = (byColumn ? rowLines.Explicit : columnLines.Explicit) - minorLow;
  for (TPlace& p : places) {
    if (p.Major) *p.Major -= majorLow;
    if (p.Minor) *p.Minor -= minorLow;
    minorCount = std::max(minorCount, p.Minor ? *p.Minor + p.MinorSpan : p.MinorSpan);
  }
  minorCount = std::max(minorCount, 1);
  std::vector<std::vector<char>> taken;  // [major][minor]
  const auto fits = [&](int major, int minor, const TPlace& p) {
    if (minor < 0 || minor + p.MinorSpan > minorCount) return false;
    for (int a = major; a < major + p.MajorSpan && a < static_cast<int>(taken.size()); ++a)
      for (int b = minor; b < minor + p.MinorSpan; ++b)
        if (taken[static_cast<size_t>(a)][static_cast<size_t>(b)]) return false;
    return true;
  };
  const auto take = [&](int major, int minor, TPlace& p) {
    p.Major = major;
    p.Minor = minor;
    if (static_cast<int>(taken.size()) < major + p.MajorSpan)
      taken.resize(static_cast<size_t>(major + p.MajorSpan), std::vector<char>(static_cast<size_t>(minorCount), 0));
    for (int a = major; a < major + p.MajorSpan; ++a)
      for (int b = minor; b < minor + p.MinorSpan; ++b) taken[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
  };
  // Items fixed in both axes, then those fixed in the major axis, then the rest in order.
  for (TPlace& p : places)
    if (p.Major && p.Minor) take(*p.Major, *p.Minor, p);
  std::vector<int> rowCursor;
  for (TPlace& p : places) {
    if (!p.Major || p.Minor) continue;
    const auto at = static_cast<size_t>(*p.Major);
    if (rowCursor.size() <= at) rowCursor.resize(at + 1, 0);
    int minor = g.Dense ? 0 : rowCursor[at];
    while (!fits(*p.Major, minor, p) && minor + p.MinorSpan <= minorCount) ++minor;
    if (minor + p.MinorSpan > minorCount) {
      // No room left in its line: the grid grows in the minor axis.
      minor = minorCount;
      minorCount += p.MinorSpan;
      for (auto& line : taken) line.resize(static_cast<size_t>(minorCount), 0);
    }
    take(*p.Major, minor, p);
    rowCursor[at] = minor + p.MinorSpan;
  }
  int curMajor = 0, curMinor = 0;
  for (TPlace& p : places) {
    if (p.Major) continue;
    if (g.Dense) curMajor = curMinor = 0;
    if (p.Minor) {
      if (!g.Dense && *p.Minor < curMinor) ++curMajor;
      curMinor = *p.Minor;
      while (!fits(curMajor, curMinor, p)) ++curMajor;
      take(curMajor, curMinor, p);
      continue;
    }
    p.MinorSpan = std::min(p.MinorSpan, minorCount);
    while (!fits(curMajor, curMinor, p)) {
      if (++curMinor + p.MinorSpan > minorCount) {
        ++curMajor;
        curMinor = 0;
      }
    }
    take(curMajor, curMinor, p);
    curMinor += p.MinorSpan;
  }
  int majorCount = (byColumn ? columnLines.Explicit : rowLines.Explicit) - majorLow;
  for (const TPlace& p : places) majorCount = std::max(majorCount, *p.Major + p.MajorSpan);
  for (size_t i = 0; i < places.size(); ++i) {
    const TPlace& p = places[i];
    const TSpan major{*p.Major, p.MajorSpan}, minor{*p.Minor, p.MinorSpan};
    m.Items[i].Row = byColumn ? minor : major;
    m.Items[i].Column = byColumn ? major : minor;
  }
  const int rowCount = byColumn ? minorCount : majorCount, columnCount = byColumn ? majorCount : minorCount;
  const int rowsBefore = -(byColumn ? minorLow : majorLow), columnsBefore = -(byColumn ? majorLow : minorLow);
  m.Rows = axisSizes(rows.Tracks, rowLines.Explicit, g.AutoRows, rowsBefore, rowCount);
  m.Columns = axisSizes(columns.Tracks, columnLines.Explicit, g.AutoColumns, columnsBefore, columnCount);
  // auto-fit: the repeated tracks no item is in collapse.
  const auto collapse = [&](const TGridTrackList& list, int repeats, int before, int count, bool rowAxis) {
    std::vector<bool> collapsed(static_cast<size_t>(count), false);
    if (list.AutoAt < 0 || !list.AutoFit) return collapsed;
    const int first = before + list.AutoAt, last = first + repeats * static_cast<int>(list.AutoTracks.size());
    for (int t = std::max(0, first); t < std::min(last, count); ++t) collapsed[static_cast<size_t>(t)] = true;
    for (const TItem& item : m.Items) {
      const TSpan& s = rowAxis ? item.Row : item.Column;
      for (int t = s.Start; t < s.Start + s.Count && t < count; ++t) collapsed[static_cast<size_t>(t)] = false;
    }
    return collapsed;
  };
  m.CollapsedColumns = collapse(g.Columns, columnRepeats, columnsBefore, columnCount, false);
  m.CollapsedRows = collapse(g.Rows, rowRepeats, rowsBefore, rowCount, true);
}

// --- Track sizing ---

struct TTrack {
  TGridTrackSize Size;
  double Base = 0, Limit = 0;
  bool Collapsed = false;
  bool flexible() const { return Size.Max.Kind == TKind::Flex; }
  bool intrinsicMin() const { return Size.Min.intrinsic(); }
  bool intrinsicMax() const { return Size.Max.intrinsic() || Size.Max.Kind == TKind::FitContent; }
};

// An item's contribution to the tracks it spans in one axis.
struct TContribution {
  int Start, Count;
  double Min, Max;  // min- and max-content contributions
};

enum class TConstraint { Room, MinContent, MaxContent };

// Shares Extra out equally among the tracks Picked: first up to their growth limits when Capped, the rest
// over them all.
void distribute(std::vector<TTrack>& tracks, const std::vector<int>& picked, double extra, bool toLimit, bool capped) {
  if (picked.empty() || extra <= 0) return;
  const auto value = [&](int t) -> double& {
    return toLimit ? tracks[static_cast<size_t>(t)].Limit : tracks[static_cast<size_t>(t)].Base;
  };
  std::vector<int> open = picked;
  while (capped && extra > 1e-9 && !open.empty()) {
    const double share = extra / static_cast<double>(open.size());
    std::vector<int> still;
    for (int t : open) {
      const double room = tracks[static_cast<size_t>(t)].Limit - value(t);
      const double add = std::min(share, std::max(0.0, room));
      value(t) += add;
      extra -= add;
      if (room > share) still.push_back(t);
    }
    if (still.size() == open.size()) break;
    open = std::move(still);
  }
  if (extra > 1e-9) {
    if (capped) {
      // Past the limits: the tracks whose size is set by their content grow on.
      std::vector<int> grow;
      for (int t : picked)
        if (tracks[static_cast<size_t>(t)].intrinsicMax()) grow.push_back(t);
      if (grow.empty()) grow = picked;
      for (int t : grow) value(t) += extra / static_cast<double>(grow.size());
    } else {
      for (int t : picked) value(t) += extra / static_cast<double>(picked.size());
    }
  }
}

// The size of 1fr for the flexible tracks among [Start, Start + Count) to fill Space (all tracks when
// Count is 0).
double frSize(const std::vector<TTrack>& tracks, int start, int count, double space) {
  std::vector<bool> inflexible(tracks.size(), false);
  for (;;) {
    double leftover = space, factors = 0;
    for (int t = start; t < start + count; ++t) {
      const TTrack& k = tracks[static_cast<size_t>(t)];
      if (k.flexible() && !inflexible[static_cast<size_t>(t)]) factors += k.Size.Max.Value;
      else leftover -= k.Base;
    }
    const double fr = std::max(0.0, leftover) / std::max(1.0, factors);
    bool again = false;
    for (int t = start; t < start + count; ++t) {
      const TTrack& k = tracks[static_cast<size_t>(t)];
      if (k.flexible() && !inflexible[static_cast<size_t>(t)] && fr * k.Size.Max.Value < k.Base) {
        inflexible[static_cast<size_t>(t)] = true;
        again = true;
      }
    }
    if (!again) return fr;
  }
}

// Sizes the tracks of one axis for the items' contributions in Room (nothing: the room is not known, and
// the constraint says how to size).
std::vector<TTrack> sizeTracks(const std::vector<TGridTrackSize>& sizes, const std::vector<bool>& collapsed,
                               const std::vector<TContribution>& items, std::optional<double> room, double gap,
                               TConstraint constraint, bool stretch) {
  std::vector<TTrack> tracks(sizes.size());
  // Percentages of a room not known are auto (a fit-content limit: none).
  const auto resolve = [&](TGridBreadth b) {
    if (b.Kind == TKind::Percent) {
      if (room) return TGridBreadth{TKind::Length, *room * b.Value / 100};
      return TGridBreadth{TKind::Auto, 0};
    }
    if (b.Kind == TKind::FitContentPercent) {
      if (room) return TGridBreadth{TKind::FitContent, *room * b.Value / 100};
      return TGridBreadth{TKind::MaxContent, 0};
    }
    return b;
  };
  for (size_t t = 0; t < sizes.size(); ++t) {
    TTrack& k = tracks[t];
    k.Size = {resolve(sizes[t].Min), resolve(sizes[t].Max)};
    k.Collapsed = collapsed[t];
    if (k.Size.Min.Kind == TKind::Flex) k.Size.Min = {TKind::Auto, 0};
    k.Base = k.Size.Min.Kind == TKind::Length ? k.Size.Min.Value : 0;
    k.Limit = k.Size.Max.Kind == TKind::Length ? std::max(k.Base, k.Size.Max.Value) : kInfinite;
    if (k.Collapsed) k.Base = k.Limit = 0;
  }
  const int count = static_cast<int>(tracks.size());
  const double gaps = gap * std::max(0, count - 1);
  const auto crossesFlex = [&](const TContribution& c) {
    for (int t = c.Start; t < c.Start + c.Count; ++t)
      if (tracks[static_cast<size_t>(t)].flexible()) return true;
    return false;
  };
  // Content-sized tracks: items in one track first, then the spanning ones by their span.
  std::vector<const TContribution*> spanning;
  for (const TContribution& c : items) {
    if (c.Count > 1) {
      spanning.push_back(&c);
      continue;
    }
    TTrack& k = tracks[static_cast<size_t>(c.Start)];
    if (k.Collapsed) continue;
    const bool maxFirst = constraint == TConstraint::MaxContent;
    if (k.Size.Min.Kind == TKind::MinContent || (k.Size.Min.Kind == TKind::Auto && !maxFirst))
      k.Base = std::max(k.Base, c.Min);
    else if (k.Size.Min.Kind == TKind::MaxContent || k.Size.Min.Kind == TKind::Auto) k.Base = std::max(k.Base, c.Max);
    const double limit = k.Limit == kInfinite ? 0 : k.Limit;
    if (k.Size.Max.Kind == TKind::MinContent) k.Limit = std::max(limit, c.Min);
    else if (k.Size.Max.Kind == TKind::MaxContent || k.Size.Max.Kind == TKind::Auto) k.Limit = std::max(limit, c.Max);
    else if (k.Size.Max.Kind == TKind::FitContent) k.Limit = std::max(limit, std::min(c.Max, k.Size.Max.Value));
  }
  for (TTrack& k : tracks)
    if (k.Limit != kInfinite && k.Limit < k.Base) k.Limit = k.Base;
  std::stable_sort(spanning.begin(), spanning.end(), [](auto* a, auto* b) { return a->Count < b->Count; });
  for (const TContribution* c : spanning) {
    double bases = gap * (c->Count - 1), limits = bases;
    std::vector<int> minTracks, maxTracks, flexTracks;
    for (int t = c->Start; t < c->Start + c->Count; ++t) {
      const TTrack& k = tracks[static_cast<size_t>(t)];
      bases += k.Base;
      limits += k.Limit == kInfinite ? k.Base : k.Limit;
      if (k.Collapsed) continue;
      if (k.flexible()) flexTracks.push_back(t);
      if (k.intrinsicMin()) minTracks.push_back(t);
      if (k.intrinsicMax()) maxTracks.push_back(t);
    }
    const double least = constraint == TConstraint::MaxContent ? c->Max : c->Min;
    if (crossesFlex(*c)) {
      distribute(tracks, flexTracks, least - bases, false, false);
      continue;
    }
    distribute(tracks, minTracks, least - bases, false, true);
    for (int t : maxTracks)
      if (tracks[static_cast<size_t>(t)].Limit == kInfinite)
        tracks[static_cast<size_t>(t)].Limit = tracks[static_cast<size_t>(t)].Base;
    distribute(tracks, maxTracks, c->Max - limits, true, false);
  }
  for (TTrack& k : tracks)
    if (k.Limit == kInfinite || k.Limit < k.Base) k.Limit = std::max(k.Base, k.Limit == kInfinite ? 0 : k.Limit);
  const auto used = [&] {
    double sum = gaps;
    for (const TTrack& k : tracks) sum += k.Base;
    return sum;
  };
  // The room left goes to the tracks up to their limits; without a room they take their limits.
  if (constraint == TConstraint::MaxContent) {
    for (TTrack& k : tracks)
      if (!k.flexible()) k.Base = k.Limit;
  } else if (room && constraint == TConstraint::Room) {
    std::vector<int> all;
    for (int t = 0; t < count; ++t)
      if (!tracks[static_cast<size_t>(t)].flexible() && !tracks[static_cast<size_t>(t)].Collapsed) all.push_back(t);
    std::vector<int> open = all;
    double free = *room - used();
    while (free > 1e-9 && !open.empty()) {
      const double share = free / static_cast<double>(open.size());
      std::vector<int> still;
      for (int t : open) {
        TTrack& k = tracks[static_cast<size_t>(t)];
        const double add = std::min(share, k.Limit - k.Base);
        k.Base += add;
        free -= add;
        if (k.Limit - k.Base > 1e-9) still.push_back(t);
      }
      if (still.size() == open.size()) break;
      open = std::move(still);
    }
  }
  // Flexible tracks: the room left shared by their factors, or without a room the fr that gives each its
  // content.
  bool anyFlex = false;
  for (const TTrack& k : tracks) anyFlex = anyFlex || (k.flexible() && !k.Collapsed);
  if (anyFlex && constraint != TConstraint::MinContent) {
    double fr = 0;
    if (room && constraint == TConstraint::Room) {
      fr = frSize(tracks, 0, count, *room - gaps);
    } else {
      for (const TTrack& k : tracks)
        if (k.flexible()) fr = std::max(fr, k.Size.Max.Value > 1 ? k.Base / k.Size.Max.Value : k.Base);
      for (const TContribution& c : items)
        if (crossesFlex(c)) fr = std::max(fr, frSize(tracks, c.Start, c.Count, c.Max - gap * (c.Count - 1)));
    }
    for (TTrack& k : tracks)
      if (k.flexible() && !k.Collapsed) k.Base = std::max(k.Base, fr * k.Size.Max.Value);
  }
  // Tracks of auto size stretch to the room left.
  if (stretch && room && constraint == TConstraint::Room) {
    std::vector<int> autos;
    for (int t = 0; t < count; ++t)
      if (tracks[static_cast<size_t>(t)].Size.Max.Kind == TKind::Auto && !tracks[static_cast<size_t>(t)].Collapsed)
        autos.push_back(t);
    const double free = *room - used();
    if (free > 0)
      for (int t : autos) tracks[static_cast<size_t>(t)].Base += free / static_cast<double>(autos.size());
  }
  for (TTrack& k : tracks) k.Base = std::min(k.Base, double(kMaxLengthPixels));
  return tracks;
}

// Where each track starts and how long it is, from Origin, with the content distribution's spacing.
struct TPlacedTracks {
  std::vector<int> Start, Size;
  int Total = 0;  // from the first track's start to the last one's end
};

TPlacedTracks placeTracks(const std::vector<TTrack>& tracks, double gap, std::optional<double> room, TGridAlign align) {
  const int count = static_cast<int>(tracks.size());
  double total = 0;
  int visible = 0;
  for (const TTrack& k : tracks) {
    total += k.Base;
    if (!k.Collapsed) ++visible;
  }
  total += gap * std::max(0, visible - 1);
  double offset = 0, between = gap;
  if (room && visible > 0) {
    const double free = *room - total;
    const double n = visible;
    switch (align) {
      case TGridAlign::End: offset = free; break;
      case TGridAlign::Center: offset = free / 2; break;
      case TGridAlign::SpaceBetween:
        if (free > 0 && visible > 1) between += free / (n - 1);
        break;
      case TGridAlign::SpaceAround:
        if (free > 0) {
          offset = free / n / 2;
          between += free / n;
        } else {
          offset = free / 2;
        }
        break;
      case TGridAlign::SpaceEvenly:
        if (free > 0) {
          offset = free / (n + 1);
          between += free / (n + 1);
        } else {
          offset = free / 2;
        }
        break;
      default: break;
    }
  }
  TPlacedTracks out;
  out.Start.resize(static_cast<size_t>(count));
  out.Size.resize(static_cast<size_t>(count));
  double at = offset;
  bool first = true;
  for (int t = 0; t < count; ++t) {
    const TTrack& k = tracks[static_cast<size_t>(t)];
    if (!k.Collapsed && !first) at += between;
    const int start = static_cast<int>(std::lround(at));
    out.Start[static_cast<size_t>(t)] = start;
    out.Size[static_cast<size_t>(t)] = static_cast<int>(std::lround(at + k.Base)) - start;
    at += k.Base;
    if (!k.Collapsed) first = false;
  }
  out.Total = static_cast<int>(std::lround(total));
  return out;
}

// --- The grid's items ---

int orderOf(const TItem& item) {
  return item.Block && item.Block->extras().GridItem ? item.Block->extras().GridItem->Order : 0;
}

// The items in the order they are placed in: by their order, then as in the source.
TGridModel gridModel(TBlock& grid) {
  TGridModel m;
  const auto& items = grid.MyCell->Items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (TBlock* b = items[i]->asBlock()) {
      if (b->DisplayNone || b->Positioning == TPositionKind::Absolute) continue;
      m.Items.push_back({b, b, i});
    } else if (TSection* s = items[i]->asSection()) {
      if (!s->isBlank()) m.Items.push_back({s, nullptr, i});
    } else {
      m.Items.push_back({items[i].get(), nullptr, i});
    }
  }
  std::stable_sort(m.Items.begin(), m.Items.end(),
                   [](const TItem& a, const TItem& b) { return orderOf(a) < orderOf(b); });
  return m;
}

double gapPixels(const TGridBreadth& gap, std::optional<double> room) {
  if (gap.Kind == TKind::Percent) return room ? *room * gap.Value / 100 : 0;
  return gap.Value;
}

std::vector<TContribution> widthContributions(TGridModel& m, ITextMetrics& metrics) {
  std::vector<TContribution> out;
  out.reserve(m.Items.size());
  for (TItem& item : m.Items) {
    item.Box->MeasureWidths(metrics, item.MinWidth, item.MaxWidth);
    out.push_back(
        {item.Column.Start, item.Column.Count, double(item.MinWidth), double(std::max(item.MinWidth, item.MaxWidth))});
  }
  return out;
}

// Whether the item's height is auto: not given, or given as auto.
bool autoHeight(const TBlock& b) {
  if (const std::string* h = b.MargArrayO.Text(html::Height)) return lowerAscii(trimAscii(*h)) == "auto";
  const int* n = b.MargArrayO.integer(html::Height);
  return !n || *n == kUnsetLength || *n == kAutoLength;
}

bool contentStretches(TGridAlign a) { return a == TGridAlign::Normal || a == TGridAlign::Stretch; }

TGridAlign selfAlign(TGridAlign self, TGridAlign items) {
  const TGridAlign a = self == TGridAlign::Normal ? items : self;
  return a == TGridAlign::Normal ? TGridAlign::Stretch : a;
}

}  // namespace

void gridContentWidths(TBlock& grid, ITextMetrics& metrics, int& minWidth, int& maxWidth) {
  const TGridContainerStyle& g = *grid.extras().Grid;
  TGridModel m = gridModel(grid);
  const double gap = gapPixels(g.ColumnGap, std::nullopt);
  placeItems(g, m, std::nullopt, std::nullopt, gap, gapPixels(g.RowGap, std::nullopt));
  const std::vector<TContribution> widths = widthContributions(m, metrics);
  const auto total = [&](TConstraint c) {
    const auto tracks = sizeTracks(m.Columns, m.CollapsedColumns, widths, std::nullopt, gap, c, false);
    return std::min(placeTracks(tracks, gap, std::nullopt, TGridAlign::Start).Total, kMaxLengthPixels);
  };
  minWidth = total(TConstraint::MinContent);
  maxWidth = std::max(minWidth, total(TConstraint::MaxContent));
}

TLayoutResult layOutGrid(TBlock& grid, TLayoutPass& pass, const TLayoutRoom& room, int y) {
  TCellBasic& cell = *grid.MyCell;
  const TGridContainerStyle& g = *grid.extras().Grid;
  cell.StartCurs = pass.CharPosition;
  const int startPosition = pass.CharPosition;
  const std::optional<double> width = room.Width;
  const int givenHeight = grid.MargArray[html::Height];
  const std::optional<double> height =
      !isAuto(givenHeight) && givenHeight > 0 ? std::optional<double>(givenHeight) : std::nullopt;
  const double columnGap = gapPixels(g.ColumnGap, width), rowGap = gapPixels(g.RowGap, height);
  TGridModel m = gridModel(grid);
  placeItems(g, m, width, height, columnGap, rowGap);
  // Columns from the items' widths.
  const std::vector<TContribution> widths = widthContributions(m, pass.Metrics);
  const std::vector<TTrack> columnTracks = sizeTracks(m.Columns, m.CollapsedColumns, widths, width, columnGap,
                                                      TConstraint::Room, contentStretches(g.JustifyContent));
  const TPlacedTracks columns = placeTracks(columnTracks, columnGap, width, g.JustifyContent);
  const auto areaX = [&](const TItem& item) { return room.X + columns.Start[static_cast<size_t>(item.Column.Start)]; };
  const auto areaWidth = [&](const TItem& item) {
    const int last = item.Column.Start + item.Column.Count - 1;
    return columns.Start[static_cast<size_t>(last)] + columns.Size[static_cast<size_t>(last)] -
           columns.Start[static_cast<size_t>(item.Column.Start)];
  };
  // Each item across its area, or as wide as its content within it, aligned.
  const auto horizontal = [&](const TItem& item) -> std::pair<int, int> {
    const int x = areaX(item), w = std::max(0, areaWidth(item));
    const TGridAlign align = selfAlign(
        item.Block && item.Block->extras().GridItem ? item.Block->extras().GridItem->JustifySelf : TGridAlign::Normal,
        g.JustifyItems);
    if (!item.Block || align == TGridAlign::Stretch) return {x, w};
    const std::string* given = item.Block->MargArrayO.Text(html::Width);
    if (given && given->find('%') != std::string::npos) return {x, w};
    const int outer = std::min(item.MaxWidth, std::max(item.MinWidth, w));
    const int free = w - outer;
    return {x + (align == TGridAlign::End ? free : align == TGridAlign::Center ? free / 2 : 0), outer};
  };
  // Percentages of an item's height are of its area's; 0 (as auto) while the area's height depends on the items.
  const auto layOutItem = [&](TItem& item, int top, int areaHeight, int stretch) {
    const auto [x, w] = horizontal(item);
    const TLayoutRoom inner{x, w, areaHeight, room.BlockHeight, room.IMgr};
    if (item.Block) {
      item.Block->extrasToSet().GridStretch = stretch;
      return item.Block->LayOut(pass, inner, top);
    }
    const IndentManager::TEdgeMark edges = room.IMgr.PushEdges(x, x + w, top);
    const TLayoutResult laid = item.Box->LayOut(pass, inner, top);
    room.IMgr.PopEdges(edges);
    return laid;
  };
  const auto fixedRows = [&](const TItem& item) {
    double sum = rowGap * (item.Row.Count - 1);
    for (int t = item.Row.Start; t < item.Row.Start + item.Row.Count; ++t) {
      const TGridTrackSize& k = m.Rows[static_cast<size_t>(t)];
      if (k.Min != k.Max || k.Min.Kind != TKind::Length) return 0;
      sum += k.Min.Value;
    }
    return static_cast<int>(std::lround(sum));
  };
  // Rows from the items' heights at their columns' widths.
  std::vector<TContribution> heights;
  heights.reserve(m.Items.size());
  std::vector<TItem*> bySource(cell.Items.size(), nullptr);
  for (TItem& item : m.Items) {
    bySource[item.Source] = &item;
    item.Height = std::max(0, layOutItem(item, y, fixedRows(item), -1).Height);
    item.ContentHeight = item.Block ? item.Block->ContentBot - item.Block->ContentTop : item.Height;
    heights.push_back({item.Row.Start, item.Row.Count, double(item.Height), double(item.Height)});
  }
  const std::vector<TTrack> rowTracks =
      sizeTracks(m.Rows, m.CollapsedRows, heights, height, rowGap, TConstraint::Room, contentStretches(g.AlignContent));
  const TPlacedTracks rows = placeTracks(rowTracks, rowGap, height, g.AlignContent);
  // The items again, now in their areas, in source order (their text positions follow it).
  pass.CharPosition = startPosition;
  cell.tcDrawTop = INT_MAX;
  cell.tcDrawBot = INT_MIN;
  for (size_t i = 0; i < cell.Items.size(); ++i) {
    TSectionBase* box = cell.Items[i].get();
    if (bySource[i]) {
      TItem& item = *bySource[i];
      const int top = rows.Start[static_cast<size_t>(item.Row.Start)];
      const int last = item.Row.Start + item.Row.Count - 1;
      const int areaHeight = rows.Start[static_cast<size_t>(last)] + rows.Size[static_cast<size_t>(last)] - top;
      const TGridAlign align = selfAlign(
          item.Block && item.Block->extras().GridItem ? item.Block->extras().GridItem->AlignSelf : TGridAlign::Normal,
          g.AlignItems);
      const int free = areaHeight - item.Height;
      int offset = 0, stretch = -1;
      if (align == TGridAlign::End) offset = free;
      else if (align == TGridAlign::Center) offset = free / 2;
      else if (align == TGridAlign::Stretch && item.Block && free > 0 && autoHeight(*item.Block))
        stretch = item.ContentHeight + free;
      layOutItem(item, y + top + offset, areaHeight, stretch);
      if (item.Block) item.Block->extrasToSet().GridStretch = -1;
    } else {
      // Positioned blocks, and the blank text between the items, at the box's start.
      const IndentManager::TEdgeMark edges = room.IMgr.PushEdges(room.X, room.X + room.Width, y);
      box->LayOut(pass, room, y);
      room.IMgr.PopEdges(edges);
    }
    cell.tcDrawTop = std::min(cell.tcDrawTop, box->DrawTop);
    cell.tcDrawBot = std::max(cell.tcDrawBot, box->DrawBot);
  }
  const int bottom = y + std::max(0, rows.Total);
  if (cell.tcDrawTop == INT_MAX) cell.tcDrawTop = y;
  if (cell.tcDrawBot == INT_MIN) cell.tcDrawBot = y;
  cell.tcContentBot = bottom;
  return {bottom - y, std::min(columns.Total, kMaxLengthPixels)};
}

}  // namespace lumora::html

#pragma once
// Grid layout's style values: track lists (grid-template-columns/-rows, grid-auto-*), named areas, the lines
// an item names (grid-column/-row), alignment keywords, and the grid shorthands split into their longhands.
// The values are read once, when the block is made; layout/html_layout_grid.cpp places and sizes with them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::html {

class TProperties;

// One end of a track's size.
struct TGridBreadth {
  enum class TKind : uint8_t { Length, Percent, Flex, Auto, MinContent, MaxContent, FitContent, FitContentPercent };
  TKind Kind = TKind::Auto;
  double Value = 0;  // pixels (Length, FitContent's limit), percent (Percent, FitContentPercent's limit) or fr
  bool intrinsic() const { return Kind == TKind::Auto || Kind == TKind::MinContent || Kind == TKind::MaxContent; }
  bool operator==(const TGridBreadth&) const = default;
};

// A track's sizing function: minmax(Min, Max); a single breadth B is minmax(B, B), a flexible one
// minmax(auto, B), fit-content(L) minmax(auto, fit-content L).
struct TGridTrackSize {
  TGridBreadth Min, Max;
  bool operator==(const TGridTrackSize&) const = default;
};

// A track list with the names of the lines between its tracks (Names has one entry more than Tracks).
// repeat(auto-fill | auto-fit, ...) is kept apart: layout repeats it as often as the room allows, before
// track AutoAt; Names then has one entry more, Names[AutoAt + 1] being the line after the repetitions.
struct TGridTrackList {
  std::vector<TGridTrackSize> Tracks;
  std::vector<std::vector<std::string>> Names{{}};
  int AutoAt = -1;
  bool AutoFit = false;
  std::vector<TGridTrackSize> AutoTracks;
  std::vector<std::vector<std::string>> AutoNames;  // AutoTracks.size() + 1 entries
  // The list with the auto repetition written out Times times (the list itself when it has none).
  TGridTrackList repeated(int times) const;
};

// The tracks of a list, at most this many (repeat() counts are cut so that a page cannot ask for millions).
inline constexpr int kMaxGridTracks = 1000;

// grid-template-columns/-rows ("none" is an empty list). Lengths become pixels with the element's em and ex
// sizes; false (Out unchanged) for a value that is not a track list.
bool parseGridTrackList(std::string_view text, double em, double ex, int pixelsPerInch, TGridTrackList& out);
// grid-auto-columns/-rows: one or more track sizes, no names or repeat().
bool parseGridTrackSizes(std::string_view text, double em, double ex, int pixelsPerInch,
                         std::vector<TGridTrackSize>& out);

// A named area of grid-template-areas: its lines, counted from 0.
struct TGridNamedArea {
  std::string Name;
  int RowStart = 0, RowEnd = 0, ColumnStart = 0, ColumnEnd = 0;
};
struct TGridAreas {
  int Rows = 0, Columns = 0;
  std::vector<TGridNamedArea> Areas;
  const TGridNamedArea* find(std::string_view name) const;
};
// grid-template-areas: one string per row, every row as many cells; each name a rectangle. False for a value
// that breaks these rules (the property is then "none").
bool parseGridTemplateAreas(std::string_view text, TGridAreas& out);

// One end of an item's place in an axis: auto, a line (its number, counted from -1 backwards when negative,
// the Nth line of a name, or an area's edge), or a span.
struct TGridLine {
  enum class TKind : uint8_t { Auto, Line, Span };
  TKind Kind = TKind::Auto;
  int Number = 0;    // line number or span count; 0 with a name means the first line of that name
  std::string Name;  // a line or area name
  bool operator==(const TGridLine&) const = default;
};
TGridLine parseGridLine(std::string_view text);

// Where an item and its content go in their area or the tracks in the grid.
enum class TGridAlign : uint8_t {
  Normal,
  Stretch,
  Start,
  End,
  Center,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly,
};
// justify-/align-items, -self and -content keywords ("left", "flex-start", "self-start" count as start);
// nothing for an empty value or one not understood.
std::optional<TGridAlign> parseGridAlign(std::string_view text);

// The grid of a display: grid or inline-grid block.
struct TGridContainerStyle {
  TGridTrackList Columns, Rows;
  TGridAreas Areas;
  std::vector<TGridTrackSize> AutoColumns{TGridTrackSize{}}, AutoRows{TGridTrackSize{}};
  bool FlowColumn = false, Dense = false;
  TGridBreadth ColumnGap{TGridBreadth::TKind::Length, 0}, RowGap{TGridBreadth::TKind::Length, 0};
  TGridAlign JustifyItems = TGridAlign::Normal, AlignItems = TGridAlign::Normal;
  TGridAlign JustifyContent = TGridAlign::Normal, AlignContent = TGridAlign::Normal;
};

// The place and alignment an element's style gives it as a grid item.
struct TGridItemStyle {
  TGridLine RowStart, RowEnd, ColumnStart, ColumnEnd;
  TGridAlign JustifySelf = TGridAlign::Normal, AlignSelf = TGridAlign::Normal;  // Normal: the container's
  int Order = 0;  // items are placed and painted by it, then in source order
};

// display: grid or inline-grid.
bool displaysAsGrid(const TProperties& props);
// The container's and the item's values of a property set (its fonts realised for em and ex).
std::unique_ptr<TGridContainerStyle> gridContainerOf(TProperties& props);
std::unique_ptr<TGridItemStyle> gridItemOf(const TProperties& props);

// The longhands a grid shorthand sets (grid-row, grid-column, grid-area, gap, grid-gap, grid-row-gap,
// grid-column-gap, grid-template, grid) with their values; nothing when Name is none of them. A value the
// shorthand does not take sets nothing (an empty list).
std::optional<std::vector<std::pair<std::string, std::string>>> expandGridShorthand(std::string_view name,
                                                                                    std::string_view value);

}  // namespace lumora::html

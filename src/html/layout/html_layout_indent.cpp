/*
 * IndentManager tracks the left and right edges that text and blocks flow between, as lists of
 * records stored as offsets from LfEdge, each with a top, a bottom, an owner and a float flag.
 * Edge queries take the innermost record that applies at a row or over a band. A block pushes its
 * own edges with PushEdges and removes them with PopEdges. Float records added through
 * AddFloatRecord and PlaceImageFloat stay in the lists, and FitBesideFloats, NextChange and
 * LowestFloat read them to move content down past floats.
 */
#include "html/layout/html_layout_indent.h"

#include <algorithm>
#include <climits>

#include "html/model/html_section.h"

namespace lumora::html {

void IndentManager::ResetEdges(int LeftX, int RightLimit) {
  L.clear();
  R.clear();
  LfEdge = LeftX;
  Width = RightLimit;
  floatTop_ = INT_MIN;
  CurrentID = nullptr;
}

int IndentManager::LeftEdge(int Y) const {
  int best = INT_MIN;
  for (const IndentRec& r : L)
    if (applies(r, Y)) best = std::max(best, r.X);
  // The rightmost applying record wins: LfEdge 10 with records 5 and 30 gives 40.
  return best == INT_MIN ? LfEdge : LfEdge + best;
}

int IndentManager::RightEdge(int Y) const {
  int best = INT_MAX;
  for (const IndentRec& r : R)
    if (applies(r, Y)) best = std::min(best, r.X);
  // With no applying record, Width is returned unshifted; otherwise the smallest offset is added
  // to LfEdge.
  return best == INT_MAX ? Width : LfEdge + best;
}

bool IndentManager::EdgesSteadyBelow(int Y) const {
  const auto steady = [&](const IndentRec& r) {
    if (r.Owner != nullptr && r.Owner != CurrentID) return true;  // never applies
    // Edges are steady only when every record that can apply is a non-float block edge already
    // started by Y and left open at the bottom.
    return !r.Float && r.YT <= Y && r.YB >= kOpenBottom;
  };
  return std::all_of(L.begin(), L.end(), steady) && std::all_of(R.begin(), R.end(), steady);
}

IndentManager::TEdgeMark IndentManager::PushEdges(int LeftX, int RightX, int Y) {
  // The mark holds the indexes the new records take, so PopEdges can find exactly these two.
  TEdgeMark mark{L.size(), R.size()};
  L.push_back({LeftX - LfEdge, Y, kOpenBottom, CurrentID, false});
  R.push_back({RightX - LfEdge, Y, kOpenBottom, CurrentID, false});
  return mark;
}

void IndentManager::PopEdges(TEdgeMark Mark) {
  // A block's own records, and nothing a float left after them, go.
  const auto drop = [](std::vector<IndentRec>& list, size_t at) {
    // If a float record sits at the marked slot, nothing is erased from that list.
    if (at < list.size() && !list[at].Float) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  };
  drop(R, Mark.Right);
  drop(L, Mark.Left);
}

void IndentManager::AddFloatRecord(int Y, int XOrWidth, TSide Side, int Height) {
  // Heights that would reach kOpenBottom are clamped to it, so Y + Height cannot overflow; a
  // negative height gives a zero-height record.
  const int bottom = Height >= kOpenBottom - Y ? kOpenBottom : Y + std::max(0, Height);
  floatTop_ = std::max(floatTop_, Y);
  if (Side == TSide::Left) {
    L.push_back({XOrWidth - LfEdge, Y, bottom, nullptr, true});
  } else {
    // A right float is stored by its left side: right edge 500 and width 120 store 380 - LfEdge.
    R.push_back({RightEdge(Y) - XOrWidth - LfEdge, Y, bottom, nullptr, true});
  }
}

void IndentManager::PlaceImageFloat(int Y, TFloatingObj& Image) {
  const int outerWidth = Image.ImageWidth + Image.HSpaceL + Image.HSpaceR;
  const int height = Image.ImageHeight + Image.VSpaceT + Image.VSpaceB;
  // The float's outer box includes both spacings; Indent is where the image itself starts inside
  // it.
  if (Image.Floating == html::TSide::Left) {
    const int left = LeftEdge(Y);
    Image.Indent = left + Image.HSpaceL;
    AddFloatRecord(Y, left + outerWidth, TSide::Left, height);
  } else {
    const int x = RightEdge(Y) - outerWidth;
    Image.Indent = x + Image.HSpaceL;
    AddFloatRecord(Y, outerWidth, TSide::Right, height);
  }
  Image.DrawYY = Y;
}

int IndentManager::LowestFloat() const {
  // Starting at 0 means floats ending above 0 still report 0.
  int lowest = 0;
  for (const std::vector<IndentRec>* list : {&L, &R})
    for (const IndentRec& r : *list)
      if (r.Float) lowest = std::max(lowest, r.YB);
  return lowest;
}

void IndentManager::ClearBottoms(int& Left, int& Right) const {
  const auto bottom = [](const std::vector<IndentRec>& list) {
    int b = -1;
    for (const IndentRec& r : list)
      if (r.Float) b = std::max(b, r.YB);
    return b + 1;  // 0 when there is none
  };
  Left = bottom(L);
  Right = bottom(R);
}

int IndentManager::LeftEdgeOver(int Y, int Bottom) const {
  // A band one row high or less reduces to the single-row query.
  if (Bottom <= Y + 1) return LeftEdge(Y);
  int best = INT_MIN;
  for (const IndentRec& r : L)
    if (appliesOver(r, Y, Bottom)) best = std::max(best, r.X);
  return best == INT_MIN ? LfEdge : LfEdge + best;
}

int IndentManager::RightEdgeOver(int Y, int Bottom) const {
  if (Bottom <= Y + 1) return RightEdge(Y);
  int best = INT_MAX;
  for (const IndentRec& r : R)
    if (appliesOver(r, Y, Bottom)) best = std::min(best, r.X);
  return best == INT_MAX ? Width : LfEdge + best;
}

int IndentManager::FitBesideFloats(int Y, int RoomX, int RoomWidth, int Needed, int Height) const {
  for (;;) {
    const int bottom = Y + std::max(1, Height);
    const int left = std::max(RoomX, LeftEdgeOver(Y, bottom)),
              right = std::min(RoomX + RoomWidth, RightEdgeOver(Y, bottom));
    // Y is returned once the gap holds Needed, or when the room is not narrowed at all; otherwise
    // the search moves down to the next float bottom.
    if (Needed <= right - left || (left == RoomX && right == RoomX + RoomWidth)) return Y;
    const int next = NextChange(Y);
    // No float ends below Y, so nothing further down can widen the gap.
    if (next <= Y) return Y;
    Y = next;
  }
}

int IndentManager::NextChange(int Y) const {
  int next = INT_MAX;
  for (const std::vector<IndentRec>* list : {&L, &R})
    for (const IndentRec& r : *list)
      if (r.Float && r.YB > Y) next = std::min(next, r.YB);
  return next == INT_MAX ? Y : next;
}

}  // namespace lumora::html

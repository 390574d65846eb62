#pragma once
// Scroll boxes on pages of today (html_layout_scroll.cpp): a block whose overflow is not visible keeps the
// extent of its content and a scroll offset into it; with overflow auto or scroll it shows scroll bars
// inside its padding box: a horizontal one below the content, a vertical one over its right edge. Layout measures the
// extent and settles the bars; painting, hit tests and the viewer shift the content by the offset.

#include <cstddef>
#include <memory>

#include "core/geometry.h"

namespace lumora::html {

class TBlock;
class TProperties;
class TSectionList;

using core::TPoint;
using core::TRect;

// The thickness of a scroll bar, in CSS pixels.
inline constexpr int kScrollBarSize = 12;

struct TScrollBox {
  // What the style asks of one axis: no bar (hidden, clip), a bar when the content overflows (auto), a bar
  // always (scroll).
  enum class TBar : unsigned char { None, Auto, Always };
  TBar AskX = TBar::None, AskY = TBar::None;
  // From the last layout: the padding box less the bars (the part the content shows in), the extent of the
  // content from the padding box's top left corner (never smaller than the view), and the bars shown.
  int ViewW = 0, ViewH = 0;
  int ExtentW = 0, ExtentH = 0;
  bool BarX = false, BarY = false;
  // The character positions its content holds, from the last layout.
  int CharsFrom = 0, CharsTo = 0;
  // How far the content is scrolled; kept within 0 .. extent - view.
  int OffsetX = 0, OffsetY = 0;

  int maxX() const { return ExtentW > ViewW ? ExtentW - ViewW : 0; }
  int maxY() const { return ExtentH > ViewH ? ExtentH - ViewH : 0; }
  bool hasBars() const { return AskX != TBar::None || AskY != TBar::None; }
  // Scrolls to (X, Y) within the extent; whether the offset changed.
  bool scrollTo(int x, int y);
};

// The scroll box a block of a page of today with this style is (null when its overflow is visible).
std::unique_ptr<TScrollBox> scrollBoxOf(const TProperties& props);

// How far the scroll boxes around a block move it from where layout put it (its own offset not included).
TPoint scrollShiftAround(const TBlock& block);
// A block's padding box where it is shown (the offsets of the scroll boxes around it applied).
TRect shownPaddingBox(const TBlock& block);
// The part of a scroll box's padding box its content shows in (the bars left out), document coordinates
// where layout put it.
TRect scrollViewOf(const TBlock& block);

// The parts of a scroll bar: its thumb and the track before and after it.
enum class TScrollPart { None, Thumb, TrackBefore, TrackAfter };
struct TScrollBarHit {
  TBlock* Box = nullptr;
  bool Vertical = false;
  TScrollPart Part = TScrollPart::None;
};
// A bar's track and thumb in document coordinates where layout put the box (empty when it shows none).
TRect scrollTrackOf(const TBlock& block, bool vertical);
TRect scrollThumbOf(const TBlock& block, bool vertical);
// The offset that puts a thumb's start at Along pixels from its track's start.
int scrollOffsetForThumb(const TBlock& block, bool vertical, int along);

// The innermost scroll box of the page under a document point (as shown), that can scroll; null for none.
TBlock* scrollBoxAt(TSectionList& document, int x, int y);
// The scroll bar under a document point, if any.
TScrollBarHit scrollBarAt(TSectionList& document, int x, int y);
// Scrolls Pixels (positive: down or right) the innermost box under the point that can move that way, the
// boxes around it next when it cannot; whether one moved.
bool scrollBoxesAt(TSectionList& document, int x, int y, int pixels, bool horizontal);
// Scrolls the boxes that hold a document rectangle (as laid out) so that it shows in each, innermost first;
// returns the rectangle where it is then shown. Whether a box moved is reported in Moved.
TRect scrollIntoBoxes(const TBlock* innermost, TRect rect, bool* moved = nullptr);
// The scroll box that holds a character position (innermost), null for none.
TBlock* scrollBoxHolding(TSectionList& document, int position);
// Scrolls the boxes that hold a character position so that it shows in them (Find, a jump to a place);
// whether one moved.
bool revealInBoxes(TSectionList& document, int position);

// --- For the block layout (layout/html_layout_block.cpp) ---

// The vertical bar's room to lay the content out beside at first: the last layout's.
int scrollBarGuessY(const TScrollBox& box);
// What a layout measured of a scroll box: its padding, its content width (the vertical bar's room
// included) and height as the box's height rules left it, the content's own height and widest line or
// box, the vertical bar's room it was laid out with, and whether a height rule set the box's height.
struct TScrollMeasure {
  int Pl, Pr, Pt, Pb;
  int Width, Height;
  int ContentHeight, ContentWidth;
  int BarY;
  bool HeightGiven;
};
// The bars the box shows: their room (0 when not shown) and how much of the content's height the
// horizontal one takes (its room when the height was given, else none: the box grows by it).
struct TScrollBars {
  int BarX = 0, BarY = 0, TakenFromHeight = 0;
};
// Sets the box's view, extent and bars from a layout and keeps its offset within the new extent.
TScrollBars settleScrollBars(TScrollBox& box, const TScrollMeasure& m);
// The lists of positioned boxes a layout of a scroll box's content adds to, to undo when it is laid out
// again.
struct TScrollUndo {
  size_t Waiting = 0, Stacked = 0;
  bool Valid = false;
};
TScrollUndo scrollUndoMark(TSectionList& document);
void scrollUndo(TSectionList& document, const TScrollUndo& mark);

}  // namespace lumora::html

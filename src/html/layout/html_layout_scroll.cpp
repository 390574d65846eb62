/*
 * Implements the scroll boxes the header declares: each axis's bar request from the style, the
 * view, track and thumb geometry, hit tests, scrolling by wheel or to reveal a place, and the
 * settling of bars during layout. Layout calls settleScrollBars to store a box's view, extent and
 * bars, and brackets each new layout of a box's content with scrollUndoMark and scrollUndo.
 * Painting and input then work only from those stored numbers and the offsets. Nesting is found by
 * walking OwnerCell and OwnerBlock up to the next block that has a scroll box. A box is shown
 * shifted from where layout put it by the offsets of every scroll box around it, and scrollTo
 * keeps each offset within 0 .. extent - view.
 */
#include "html/layout/html_layout_scroll.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"

namespace lumora::html {

namespace {

using TBar = TScrollBox::TBar;

// An axis's overflow value: empty when the style gives none.
std::string overflowValue(const TProperties& props, int index) {
  // A property that does not hold a string yields an empty value, the same as no value; a string
  // is trimmed and lowercased before it is compared.
  const auto* s = std::get_if<std::string>(&props.prop(index));
  return s ? lowerAscii(trimAscii(*s)) : std::string();
}

bool inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

TRect moved(const TRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The scroll box a block is, on a page of today.
TScrollBox* scrollOf(const TBlock& block) {
  // A block has no scroll box unless its document uses standards spacing and it is displayed; even
  // then extras().Scroll may be null.
  return block.Document->Styles.standardsSpacing() && !block.DisplayNone ? block.extras().Scroll.get() : nullptr;
}

// The next scroll box around a block, in the blocks that hold it.
const TBlock* scrollBoxAround(const TBlock& block) {
  // The walk goes up through the cells that own blocks and stops at the first block with a scroll
  // box, or where a cell or its owner block is missing.
  for (const TCellBasic* cell = block.OwnerCell; cell && cell->OwnerBlock; cell = cell->OwnerBlock->OwnerCell)
    if (scrollOf(*cell->OwnerBlock)) return cell->OwnerBlock;
  return nullptr;
}

int trackLength(const TRect& track, bool vertical) {
  return vertical ? track.Bottom - track.Top : track.Right - track.Left;
}

// The thumb's length and where along its track it starts.
void thumbSpan(const TScrollBox& box, bool vertical, int length, int& thumb, int& start) {
  const int view = vertical ? box.ViewH : box.ViewW, extent = vertical ? box.ExtentH : box.ExtentW;
  const int most = vertical ? box.maxY() : box.maxX(), offset = vertical ? box.OffsetY : box.OffsetX;
  // The thumb is to the track as the view is to the extent: a 200-pixel track with view 100 and
  // extent 400 gives a 50-pixel thumb. The products are taken in long long so that they cannot
  // overflow int.
  thumb = extent > 0 ? static_cast<int>(static_cast<long long>(length) * view / extent) : length;
  // The thumb is kept at least 16 pixels long, or the whole track when the track is shorter than
  // that.
  thumb = std::clamp(thumb, std::min(length, 16), length);
  // The start divides the free track as the offset divides the scroll range: with a 150-pixel free
  // track, offset 150 and range 300, the thumb starts at 75.
  start = most > 0 ? static_cast<int>(static_cast<long long>(length - thumb) * offset / most) : 0;
}

// Scrolls one box by Pixels along an axis; whether it moved.
bool scrollAlong(TScrollBox& box, int pixels, bool horizontal) {
  return horizontal ? box.scrollTo(box.OffsetX + pixels, box.OffsetY) : box.scrollTo(box.OffsetX, box.OffsetY + pixels);
}

}  // namespace

bool TScrollBox::scrollTo(int x, int y) {
  // maxX and maxY are never negative, so each clamp has a valid range even when the content fits.
  x = std::clamp(x, 0, maxX());
  y = std::clamp(y, 0, maxY());
  if (x == OffsetX && y == OffsetY) return false;
  OffsetX = x;
  OffsetY = y;
  return true;
}

std::unique_ptr<TScrollBox> scrollBoxOf(const TProperties& props) {
  const std::string both = overflowValue(props, html::Overflow);
  std::string x = overflowValue(props, html::OverflowX), y = overflowValue(props, html::OverflowY);
  // An empty per-axis value falls back to overflow; when both axes end up visible or empty, the
  // block gets no scroll box.
  if (x.empty()) x = both;
  if (y.empty()) y = both;
  const auto visible = [](const std::string& v) { return v.empty() || v == "visible"; };
  if (visible(x) && visible(y)) return nullptr;
  // Scroll always shows a bar; auto, overlay and visible show one only on overflow; hidden, clip
  // and any other value show none.
  const auto ask = [&](const std::string& v) {
    if (v == "scroll") return TBar::Always;
    // Visible beside an axis that does not show its overflow is auto.
    if (v == "auto" || v == "overlay" || visible(v)) return TBar::Auto;
    return TBar::None;
  };
  auto box = std::make_unique<TScrollBox>();
  box->AskX = ask(x);
  box->AskY = ask(y);
  return box;
}

TPoint scrollShiftAround(const TBlock& block) {
  TPoint shift;
  // Every enclosing scroll box's offset is subtracted, the nearest first; the block's own offset
  // is not included.
  for (const TBlock* around = scrollBoxAround(block); around; around = scrollBoxAround(*around)) {
    shift.X -= around->extras().Scroll->OffsetX;
    shift.Y -= around->extras().Scroll->OffsetY;
  }
  return shift;
}

TRect shownPaddingBox(const TBlock& block) {
  const TPoint shift = scrollShiftAround(block);
  return moved(block.paddingBoxShown(), shift.X, shift.Y);
}

TRect scrollViewOf(const TBlock& block) {
  TRect view = block.paddingBoxShown();
  if (const TScrollBox* box = scrollOf(block)) {
    // Only the horizontal bar takes room from the view; the vertical bar lies over the content, so
    // the view keeps its full width.
    if (box->BarX) view.Bottom = std::max(view.Top, view.Bottom - kScrollBarSize);
  }
  return view;
}

TRect scrollTrackOf(const TBlock& block, bool vertical) {
  const TScrollBox* box = scrollOf(block);
  if (!box || !(vertical ? box->BarY : box->BarX)) return {};
  const TRect pad = block.paddingBoxShown();
  // When both bars show, each track stops short of the corner square, so no point lies in both
  // tracks.
  if (vertical)
    return {std::max(pad.Left, pad.Right - kScrollBarSize), pad.Top, pad.Right,
            box->BarX ? std::max(pad.Top, pad.Bottom - kScrollBarSize) : pad.Bottom};
  return {pad.Left, std::max(pad.Top, pad.Bottom - kScrollBarSize),
          box->BarY ? std::max(pad.Left, pad.Right - kScrollBarSize) : pad.Right, pad.Bottom};
}

TRect scrollThumbOf(const TBlock& block, bool vertical) {
  TRect track = scrollTrackOf(block, vertical);
  // An empty track means the bar is not shown; a non-empty one implies scrollOf found a box, so
  // the dereference below has a box to read.
  if (track.Right <= track.Left || track.Bottom <= track.Top) return {};
  int thumb = 0, start = 0;
  thumbSpan(*block.extras().Scroll, vertical, trackLength(track, vertical), thumb, start);
  if (vertical) {
    track.Top += start;
    track.Bottom = track.Top + thumb;
  } else {
    track.Left += start;
    track.Right = track.Left + thumb;
  }
  return track;
}

int scrollOffsetForThumb(const TBlock& block, bool vertical, int along) {
  const TScrollBox* box = scrollOf(block);
  if (!box) return 0;
  const int length = trackLength(scrollTrackOf(block, vertical), vertical);
  int thumb = 0, start = 0;
  thumbSpan(*box, vertical, length, thumb, start);
  const int room = length - thumb, most = vertical ? box->maxY() : box->maxX();
  if (room <= 0) return 0;
  // This inverts thumbSpan's start: a free track of 150 with range 300 and along 75 gives offset
  // 150. Without a bar, the length, thumb and room are all 0, and the result is 0.
  return static_cast<int>(static_cast<long long>(std::clamp(along, 0, room)) * most / room);
}

TBlock* scrollBoxAt(TSectionList& document, int x, int y) {
  // PositionList is walked from its end, so the last listed box that contains the point is the one
  // returned.
  for (auto it = document.PositionList.rbegin(); it != document.PositionList.rend(); ++it) {
    TBlock* block = (*it)->asBlock();
    const TScrollBox* box = block ? scrollOf(*block) : nullptr;
    // A box counts only if its style asks for a bar and its content can move on some axis; the
    // test uses where the box is shown.
    if (box && box->hasBars() && (box->maxX() > 0 || box->maxY() > 0) && inside(shownPaddingBox(*block), x, y))
      return block;
  }
  return nullptr;
}

TScrollBarHit scrollBarAt(TSectionList& document, int x, int y) {
  TBlock* block = scrollBoxAt(document, x, y);
  if (!block) return {};
  const TPoint shift = scrollShiftAround(*block);
  // The vertical track is tested first; the tracks exclude the corner, so the order decides
  // nothing there.
  for (const bool vertical : {true, false}) {
    const TRect track = moved(scrollTrackOf(*block, vertical), shift.X, shift.Y);
    if (!inside(track, x, y)) continue;
    const TRect thumb = moved(scrollThumbOf(*block, vertical), shift.X, shift.Y);
    TScrollBarHit hit{block, vertical, TScrollPart::Thumb};
    const int at = vertical ? y : x;
    // Points before the thumb's start are the track before it; points at or past its end are the
    // track after it; anything between is the thumb.
    if (at < (vertical ? thumb.Top : thumb.Left)) hit.Part = TScrollPart::TrackBefore;
    else if (at >= (vertical ? thumb.Bottom : thumb.Right)) hit.Part = TScrollPart::TrackAfter;
    return hit;
  }
  return {};
}

bool scrollBoxesAt(TSectionList& document, int x, int y, int pixels, bool horizontal) {
  // Boxes are tried from the innermost outward; an outer box moves only when the inner ones are
  // clamped at their edge and scrollTo reports no change.
  for (const TBlock* block = scrollBoxAt(document, x, y); block; block = scrollBoxAround(*block)) {
    TScrollBox& box = *block->extras().Scroll;
    if (!box.hasBars() || !inside(shownPaddingBox(*block), x, y)) continue;
    // A vertical turn of the wheel scrolls a box that cannot move vertically sideways.
    const bool sideways = horizontal || box.maxY() == 0;
    // A vertical wheel turn over a box that has no vertical range goes to the horizontal axis.
    if (scrollAlong(box, pixels, sideways)) return true;
  }
  return false;
}

TRect scrollIntoBoxes(const TBlock* innermost, TRect rect, bool* movedAny) {
  for (const TBlock* block = innermost; block; block = scrollBoxAround(*block)) {
    TScrollBox* box = scrollOf(*block);
    if (!box) continue;
    const TRect view = scrollViewOf(*block);
    const auto place = [](int from, int to, int viewFrom, int viewTo, int offset) {
      // The end is fitted first and the start second, so the start wins when the rectangle is
      // larger than the view. With view 0..100, offset 0 and rect 150..170, the offset becomes 70.
      if (to - offset > viewTo) offset = to - viewTo;
      if (from - offset < viewFrom) offset = from - viewFrom;
      return offset;
    };
    const bool changed = box->scrollTo(place(rect.Left, rect.Right, view.Left, view.Right, box->OffsetX),
                                       place(rect.Top, rect.Bottom, view.Top, view.Bottom, box->OffsetY));
    if (changed && movedAny) *movedAny = true;
    // The rectangle is moved by this box's offset so that the next box out sees it where it shows
    // inside this one.
    rect = moved(rect, -box->OffsetX, -box->OffsetY);
  }
  return rect;
}

TBlock* scrollBoxHolding(TSectionList& document, int position) {
  for (auto it = document.PositionList.rbegin(); it != document.PositionList.rend(); ++it) {
    TBlock* block = (*it)->asBlock();
    const TScrollBox* box = block ? scrollOf(*block) : nullptr;
    if (box && position >= box->CharsFrom && position < box->CharsTo) return block;
  }
  return nullptr;
}

bool revealInBoxes(TSectionList& document, int position) {
  TBlock* holder = scrollBoxHolding(document, position);
  if (!holder) return false;
  const std::optional<TPoint> at = document.PositionToPoint(position);
  if (!at) return false;
  // Back to where layout put it: the shown place less the offsets of the boxes that hold it.
  TPoint shift = scrollShiftAround(*holder);
  // The holder's own offset is added to the shift as well; subtracting the shift from the shown
  // point then gives the layout coordinates that scrollIntoBoxes expects.
  shift.X -= holder->extras().Scroll->OffsetX;
  shift.Y -= holder->extras().Scroll->OffsetY;
  const std::optional<TPoint> next = document.PositionToPoint(position + 1);
  // The character's width is the step to the next character when that one is further right on the
  // same line; otherwise an 8 by 16 rectangle is used.
  const int width = next && next->Y == at->Y && next->X > at->X ? next->X - at->X : 8;
  const int x = at->X - shift.X, y = at->Y - shift.Y;
  bool movedAny = false;
  scrollIntoBoxes(holder, {x, y, x + width, y + 16}, &movedAny);
  return movedAny;
}

// --- Layout ---

// A vertical bar lies over the right edge of the content, as an overlay scroll bar does: it takes no room,
// so a box's lines break where a browser without room for bars breaks them (a sidebar's lines, mostly
// short, end before it). A horizontal bar keeps the room below the content, where it would cover a line.
int scrollBarGuessY(const TScrollBox&) { return 0; }

TScrollBars settleScrollBars(TScrollBox& box, const TScrollMeasure& m) {
  const int wantW = m.Pl + m.ContentWidth + m.Pr, wantH = m.Pt + m.ContentHeight + m.Pb;
  const int padW = m.Pl + m.Width + m.Pr, padH = m.Pt + m.Height + m.Pb;
  // The horizontal bar is decided first: its room can shorten the view height, and the vertical
  // decision below depends on that height.
  const bool x = box.AskX == TBar::Always || (box.AskX == TBar::Auto && wantW > padW - m.BarY);
  // A horizontal bar takes its room from a height that was given; a box as high as its content grows by it.
  const int taken = x && m.HeightGiven ? std::min(kScrollBarSize, m.Height) : 0;
  // An example: height given as 100, with a horizontal bar, gives taken 12 and viewH 88, so
  // content 90 high also needs a vertical bar.
  const int viewH = padH - taken;
  const bool y = box.AskY == TBar::Always || (box.AskY == TBar::Auto && wantH > viewH);
  box.BarX = x;
  box.BarY = y;
  box.ViewW = padW - m.BarY;
  box.ViewH = viewH;
  // The extents are never smaller than the view, which keeps maxX and maxY at 0 or above.
  box.ExtentW = std::max(box.ViewW, wantW);
  box.ExtentH = std::max(box.ViewH, wantH);
  // This clamps the old offset into the new range, so a box that shrank does not stay scrolled
  // past its end.
  box.scrollTo(box.OffsetX, box.OffsetY);
  // The vertical bar reports no room, because it lies over the content.
  return {x ? kScrollBarSize : 0, 0, taken};
}

TScrollUndo scrollUndoMark(TSectionList& document) {
  const TPositionedLayout& state = document.Positioned;
  // No mark is taken during provisional layouts or when there is no holder or stacking list on
  // top; an invalid mark makes scrollUndo do nothing.
  if (state.Provisional != 0 || state.Holders.empty() || state.Roots.empty() || !state.Roots.back().Boxes) return {};
  return {state.Holders.back().Waiting.size(), state.Roots.back().Boxes->size(), true};
}

void scrollUndo(TSectionList& document, const TScrollUndo& mark) {
  TPositionedLayout& state = document.Positioned;
  if (!mark.Valid || state.Holders.empty() || state.Roots.empty() || !state.Roots.back().Boxes) return;
  std::vector<TBlock*>& waiting = state.Holders.back().Waiting;
  // The lists are only cut back to their sizes at the mark, never grown. The sizes refer to
  // whichever holder and root are on top at the time of the call.
  if (waiting.size() > mark.Waiting) waiting.resize(mark.Waiting);
  std::vector<TBlock*>& stacked = *state.Roots.back().Boxes;
  if (stacked.size() > mark.Stacked) stacked.resize(mark.Stacked);
}

}  // namespace lumora::html

#pragma once
// Line geometry that the point hit tests and the position queries share: which characters of a line exist
// and how wide each is drawn. Only for the files of hit/.

#include <algorithm>

#include "html/layout/html_layout_scroll.h"
#include "html/model/html_blocks.h"
#include "html/model/html_section.h"

namespace lumora::html {
namespace {

inline bool isJustifiedSpace(char16_t c) { return c == u' ' || c == kNoBreakSpace; }

// The characters of a line that exist in the text (a line never outlives its text, but stay inside it).
inline int lineLength(const TSection& s, const LineRec& l) {
  return std::clamp(static_cast<int>(s.Buff.size()) - l.Start, 0, std::max(0, l.Ln));
}

// The width character I of line L is drawn with; Spaces counts the justified spaces walked so far.
inline int drawnCharWidth(const TSection& s, const LineRec& l, int i, int& spaces) {
  int w = s.piecesWidth(i, i + 1);
  if (l.Spaces > 0 && i < l.Start + l.Ln - 1 && isJustifiedSpace(s.Buff[static_cast<size_t>(i)]))
    w += TSection::justifiedSpaceExtra(l, spaces++);
  return w;
}

// The scroll box a block of a page of today is, or null.
inline const TScrollBox* scrolledBox(const TBlock& b) {
  return b.Document->Styles.standardsSpacing() ? b.extras().Scroll.get() : nullptr;
}

// A point over a scroll box taken to where its content was laid out; false when the point is outside the
// part the content shows in (its bars included), where nothing of the content can be hit.
inline bool intoScrolled(const TBlock& b, int& x, int& y) {
  const TScrollBox* box = scrolledBox(b);
  if (!box) return true;
  const TRect view = scrollViewOf(b);
  if (x < view.Left || x >= view.Right || y < view.Top || y >= view.Bottom) return false;
  x += box->OffsetX;
  y += box->OffsetY;
  return true;
}

}  // namespace
}  // namespace lumora::html

#pragma once
// Line geometry that the point hit tests and the position queries share: which characters of a line exist
// and how wide each is drawn. Only for the files of hit/.

#include <algorithm>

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

}  // namespace
}  // namespace lumora::html

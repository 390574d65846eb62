#pragma once
// Line geometry that the point hit tests and the position queries share: which characters of a line exist
// and how wide each is drawn. Only for the files of hit/.

#include <algorithm>

#include "html/model/html_section.h"

namespace lumora::html {
namespace {

inline bool isJustifiedSpace(char16_t c) { return c == u' ' || c == kNoBreakSpace; }

// The characters of a line that exist in the text (a line never outlives its text, but stay inside it).
inline int lineLength(const TSection& S, const LineRec& L) {
  return std::clamp(static_cast<int>(S.Buff.size()) - L.Start, 0, std::max(0, L.Ln));
}

// The width character I of line L is drawn with; Spaces counts the justified spaces walked so far.
inline int drawnCharWidth(const TSection& S, const LineRec& L, int I, int& Spaces) {
  int w = S.piecesWidth(I, I + 1);
  if (L.Spaces > 0 && I < L.Start + L.Ln - 1 && isJustifiedSpace(S.Buff[static_cast<size_t>(I)]))
    w += TSection::justifiedSpaceExtra(L, Spaces++);
  return w;
}

}  // namespace
}  // namespace lumora::html

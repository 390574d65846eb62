#pragma once
// Rectangle and colour helpers the painting files share. Only for the files of paint/.

#include "html/html_host.h"

namespace lumora::html {
namespace {

inline TRect inset(const TRect& R, int L, int T, int Rt, int B) { return {R.Left + L, R.Top + T, R.Right - Rt, R.Bottom - B}; }

inline bool isEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The colour that stands out on Color: its inverse, for selected text that has no background of its own.
inline TColor inverseOf(const ICanvas& Canvas, TColor Color) { return ~Canvas.resolveColor(Color) & 0xFFFFFF; }

}  // namespace
}  // namespace lumora::html

#pragma once
// Rectangle and colour helpers the painting files share. Only for the files of paint/.

#include "html/html_host.h"

namespace lumora::html {
namespace {

inline TRect inset(const TRect& r, int l, int t, int rt, int b) {
  return {r.Left + l, r.Top + t, r.Right - rt, r.Bottom - b};
}

inline bool isEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The colour that stands out on Color: its inverse, for selected text that has no background of its own.
inline TColor inverseOf(const ICanvas& canvas, TColor color) { return ~canvas.resolveColor(color) & 0xFFFFFF; }

}  // namespace
}  // namespace lumora::html

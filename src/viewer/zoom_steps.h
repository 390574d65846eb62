#pragma once
// The page zoom's steps, in percent, as browsers offer them: Ctrl+plus and Ctrl+minus (and Ctrl+wheel) move
// one step, Ctrl+0 goes back to 100.

#include <algorithm>
#include <array>
#include <iterator>

namespace lumora::viewer {

inline constexpr std::array<int, 14> kZoomSteps = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};
inline constexpr int kZoomDefault = 100;

// The step Steps away from Percent (positive: larger), held at the first and last. A percent between two
// steps (a hand-edited setting) moves to the next step in that direction.
inline int zoomStep(int percent, int steps) {
  const auto* at = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
  int index = static_cast<int>(at - kZoomSteps.begin());
  if (steps < 0 && (at == kZoomSteps.end() || *at != percent)) {
    --index;  // between two steps: the lower one is the first step down
    ++steps;
  }
  index = std::clamp(index + steps, 0, static_cast<int>(kZoomSteps.size()) - 1);
  return kZoomSteps[static_cast<size_t>(index)];
}

// A stored percent taken back: within the steps' range, else 100.
inline int validZoom(int percent) {
  return percent >= kZoomSteps.front() && percent <= kZoomSteps.back() ? percent : kZoomDefault;
}

}  // namespace lumora::viewer

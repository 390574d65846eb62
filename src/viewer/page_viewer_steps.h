#pragma once
// Steps and limits the page viewer's files share.

namespace lumora::viewer {

inline constexpr int kLineStep = 16;        // one line of the vertical bar
inline constexpr int kHorizontalStep = 15;  // one step of the horizontal bar
inline constexpr int kMaxScrollWidth = 6000;
inline constexpr int kImageCacheCount = 5;       // documents an unused picture stays cached for
inline constexpr int kTrialLayoutLimit = 10000;  // characters from which the trial layout without a bar is skipped

}  // namespace lumora::viewer

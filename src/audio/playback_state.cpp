/*
 * Keeps one process-wide playback state and converts stream byte counts into what the player shows
 * or sets: a status line with total and remaining time, and a seek slider position and its
 * inverse. Only loopTick reads shared state; the other functions are pure conversions.
 */
#include "audio/playback_state.h"

#include "core/program_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace lumora::audio {

PlaybackState& playback() {
  // A function-local static, built on the first call and shared by every later caller.
  static PlaybackState state;
  return state;
}

std::string statusText(uint32_t totalSeconds, uint32_t remainingSeconds) {
  char text[64];
  // %.2u zero-pads the seconds to two digits, so 125 and 65 seconds give "Playing  2:05 (1:05).".
  std::snprintf(text, sizeof text, "Playing  %u:%.2u (%u:%.2u).", totalSeconds / 60, totalSeconds % 60,
                remainingSeconds / 60, remainingSeconds % 60);
  return text;
}

std::string statusTextFor(HSTREAM handle, uint64_t length, uint64_t position) {
  // Only the low 32 bits of the length take part here, as the seconds have always been computed.
  const uint32_t low = static_cast<uint32_t>(length);
  const double total = SND_ChannelBytes2Seconds(handle, low);
  const double remaining = SND_ChannelBytes2Seconds(handle, static_cast<uint32_t>(low - position));
  // NaN, negative, zero and values of 2^32 or more become 0, and the rest truncate, so 3.9 seconds
  // shows as 3.
  auto seconds = [](double s) { return s > 0 && s < 4294967296.0 ? static_cast<uint32_t>(s) : 0u; };
  return statusText(seconds(total), seconds(remaining));
}

int sliderPositionFor(uint64_t position, uint64_t length) {
  // An empty or unknown length has no meaningful position; the slider stays at the start.
  if (length == 0) return 0;
  // Capping the position keeps p * kSeekRange inside int64, and the final clamp turns a position
  // past the length into kSeekRange.
  const int64_t p = static_cast<int64_t>(std::min<uint64_t>(position, INT64_MAX / kSeekRange));
  const int64_t value = p * kSeekRange / static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX));
  return static_cast<int>(std::clamp<int64_t>(value, 0, kSeekRange));
}

uint64_t seekBytesFor(int sliderPosition, uint64_t length) {
  // Capping the length at INT64_MAX / 1024 keeps the product in range for slider positions up to
  // 1024, and a negative slider position ends as 0 bytes.
  const double bytes = static_cast<double>(static_cast<int64_t>(sliderPosition) *
                                           static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX / 1024))) /
                       kSeekRange;
  return static_cast<uint64_t>(std::max(bytes, 0.0));
}

void loopTick() {
  const HSTREAM handle = playback().ChannelHandle;
  if (SND_ChannelIsActive(handle) == kStateStopped && core::programValues().LoopEnabled) {
    SND_ChannelPlay(handle, -1);
  }
}

int deviceSelectionFor(int storedDevice, int deviceCount) {
  // An out-of-range stored index, such as 5 with 3 devices, falls back to 1.
  return storedDevice >= 0 && storedDevice < deviceCount ? storedDevice : 1;
}

}  // namespace lumora::audio

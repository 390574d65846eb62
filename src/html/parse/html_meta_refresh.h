#pragma once
// The CONTENT of <meta http-equiv="Refresh">: a delay in seconds and, after ";" or ",", the page to go to,
// written as "url=Name", "URL='Name'" or the bare name.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::html {

// Longer delays are taken as "never": a reader does not keep a page open for a day, and the timers that
// follow a refresh count milliseconds in an int.
constexpr int kMaxRefreshSeconds = 24 * 60 * 60;

struct TMetaRefresh {
  int Seconds = 0;
  std::string Target;  // as the page writes it, without quotes; empty: the page itself
};

// Nothing when HttpEquiv is not "refresh" (any case, spaces around), when the content does not start with a
// delay of whole seconds (a fraction is dropped), or when the delay is past kMaxRefreshSeconds.
std::optional<TMetaRefresh> parseMetaRefresh(std::string_view httpEquiv, std::string_view content);

}  // namespace lumora::html

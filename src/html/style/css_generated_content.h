#pragma once
// The text ::before and ::after put into a page: the `content` property's strings, attr(), counter(),
// counters() and quotes, with the counters that `counter-reset` and `counter-increment` keep as the page is
// built in document order.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::html {

// A counter number in a list style ("decimal", "lower-roman", "upper-alpha", "disc", "none", ...).
std::string counterText(long long value, std::string_view style);

// The counters of a page being built. An instance made by counter-reset lasts while the element's parent is
// open (its scope: the element, what follows it and its descendants). Scopes are named by numbers the caller
// gives (the builder gives where the parent ends), and IsOpen tells whether a scope is still open; 0 names a
// scope that never closes.
class TCounters {
 public:
  // "name [n] name [n] ..." of counter-reset (default 0) on an element whose parent is Scope.
  void reset(std::string_view value, uint64_t scope, const std::function<bool(uint64_t)>& isOpen);
  // "name [n] ..." of counter-increment (default 1); a counter not yet made is made at the top.
  void increment(std::string_view value, const std::function<bool(uint64_t)>& isOpen);
  // The innermost value of Name (0 when there is none), and all of them outermost first.
  long long value(std::string_view name) const;
  std::vector<long long> values(std::string_view name) const;

 private:
  struct TInstance {
    long long Value = 0;
    uint64_t Scope = 0;
  };
  void dropClosed(const std::function<bool(uint64_t)>& isOpen);
  std::map<std::string, std::vector<TInstance>, std::less<>> counters_;
};

struct TGeneratedContext {
  std::function<std::optional<std::string>(std::string_view)> Attribute;  // attr(NAME): the element's value
  const TCounters* Counters = nullptr;
  std::string_view Quotes;    // the quotes property: pairs of strings, or "none"; empty for the default
  int* QuoteDepth = nullptr;  // open-quote and close-quote nesting, kept across the page
};

// Whether a `content` value is one CSS reads (normal, none, or a list of strings, url(), attr(), counter(),
// counters() and quotes); a declaration with any other is dropped.
bool isContentValue(std::string_view content);

// What a `content` value shows: its text (UTF-8) and the pictures of its url()s, each at the byte of the
// text it stands before.
struct TContentImage {
  size_t At = 0;
  std::string Url;
};
struct TContentValue {
  std::string Text;
  std::vector<TContentImage> Images;
  bool empty() const { return Text.empty() && Images.empty(); }
};

// Nothing for "normal", "none" and values not understood.
std::optional<TContentValue> contentValue(std::string_view content, const TGeneratedContext& context);
// The text alone; nothing also for a value with pictures.
std::optional<std::string> generatedText(std::string_view content, const TGeneratedContext& context);

}  // namespace lumora::html

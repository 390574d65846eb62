#include "html/style/css_media.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A media feature test "(name: value)" or "(name)" for a screen viewportWidth pixels wide (0: not known, so
// width tests fail). Widths in px, em and rem (16 px, as media queries count them), pt, in, cm, mm.
bool mediaFeatureHolds(std::string_view test, int viewportWidth, TMedium medium) {
  test = trimAscii(test);
  const size_t colon = test.find(':');
  const std::string name = lowerAscii(trimAscii(test.substr(0, colon)));
  const std::string value =
      colon == std::string_view::npos ? std::string() : lowerAscii(trimAscii(test.substr(colon + 1)));
  const bool paper = medium == TMedium::Print;
  if (name == "hover" || name == "pointer" || name == "any-hover" || name == "any-pointer")
    return paper ? value == "none" : value.empty() || (value != "0" && value != "none");
  if (name == "color") return value.empty() || (value != "0" && value != "none");
  if (name == "prefers-color-scheme") return value == "light";
  if (name == "orientation") return value == (paper ? "portrait" : "landscape");
  const bool min = name == "min-width", max = name == "max-width";
  if (!min && !max && name != "width") return false;  // an unknown feature: the query does not hold
  if (viewportWidth <= 0 || value.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  const std::string_view unit = trimAscii(std::string_view(end));
  double px = number;
  if (unit == "em" || unit == "rem") px = number * 16;
  else if (unit == "pt") px = number * 96 / 72;
  else if (unit == "in") px = number * 96;
  else if (unit == "cm") px = number * 96 / 2.54;
  else if (unit == "mm") px = number * 96 / 25.4;
  else if (unit != "px" && !(unit.empty() && number == 0)) return false;
  return min ? viewportWidth >= px : max ? viewportWidth <= px : std::abs(viewportWidth - px) < 0.5;
}

// One query of a media list: [only | not] type [and (feature)]..., or (feature) [and (feature)]...
bool mediaQueryHolds(std::string_view query, int viewportWidth, TMedium medium) {
  query = trimAscii(query);
  bool negate = false;
  bool holds = true;
  bool first = true;
  bool wantsFeature = false;  // after "and"
  while (!query.empty()) {
    if (query.front() == '(') {
      wantsFeature = false;
      const size_t close = query.find(')');
      if (close == std::string_view::npos) return false;
      holds = holds && mediaFeatureHolds(query.substr(1, close - 1), viewportWidth, medium);
      query = trimAscii(query.substr(close + 1));
    } else {
      size_t n = 0;
      while (n < query.size() && (isLetter(query[n]) || isDigit(query[n]) || query[n] == '-')) ++n;
      if (n == 0) return false;  // a character no query has: the whole query is not understood
      const std::string word = lowerAscii(query.substr(0, n));
      query = trimAscii(query.substr(n));
      if (word == "and" && !first && !wantsFeature) {
        wantsFeature = true;
        continue;
      }
      if (first && word == "only") continue;
      if (first && word == "not") {
        negate = true;
        continue;
      }
      if (word == "and") return false;
      holds = holds && (word == (medium == TMedium::Print ? "print" : "screen") || word == "all");
    }
    first = false;
  }
  if (wantsFeature) return false;
  return negate ? !holds : holds;
}

}  // namespace

bool mediaApplies(std::string_view mediaList, int viewportWidth, TMedium medium) {
  if (trimAscii(mediaList).empty()) return true;
  size_t start = 0;
  while (start <= mediaList.size()) {
    const size_t comma = std::min(mediaList.find(',', start), mediaList.size());
    if (mediaQueryHolds(mediaList.substr(start, comma - start), viewportWidth, medium)) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace lumora::html

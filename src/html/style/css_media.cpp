#include "html/style/css_media.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"
#include "html/style/html_style_select.h"
#include "html/style/css_values.h"

namespace lumora::html {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A length of a media feature in pixels: px, em and rem (16 px, as media queries count them), ex and ch (8 px),
// pt, in, cm, mm, a bare 0, or calc() of them; nothing for anything else.
std::optional<double> featureLength(const std::string& value) {
  const auto perUnit = [](std::string_view unit) -> std::optional<double> {
    if (unit == "px") return 1.0;
    if (unit == "em" || unit == "rem") return 16.0;
    if (unit == "ex" || unit == "ch") return 8.0;  // half the initial font's em, as with no font at hand
    if (unit == "pt") return 96.0 / 72;
    if (unit == "in") return 96.0;
    if (unit == "cm") return 96 / 2.54;
    if (unit == "mm") return 96 / 25.4;
    return std::nullopt;
  };
  if (isMathFunction(value)) {
    const auto result = evaluateMath(value, [&](double v, std::string_view unit) -> std::optional<double> {
      if (unit.empty()) return v;
      const auto k = perUnit(unit);
      return k ? std::optional<double>(v * *k) : std::nullopt;
    });
    if (!result || (result->Number && result->Value != 0)) return std::nullopt;
    return result->Value;
  }
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return std::nullopt;
  const std::string_view unit = trimAscii(std::string_view(end));
  if (unit.empty()) return number == 0 ? std::optional<double>(0) : std::nullopt;
  const auto k = perUnit(unit);
  return k ? std::optional<double>(number * *k) : std::nullopt;
}

// A ratio "a/b" (or a bare number) as a number; nothing for a bad one.
std::optional<double> featureRatio(const std::string& value) {
  char* end = nullptr;
  const double a = std::strtod(value.c_str(), &end);
  if (end == value.c_str() || a <= 0) return std::nullopt;
  std::string_view rest = trimAscii(std::string_view(end));
  if (rest.empty()) return a;
  if (rest.front() != '/') return std::nullopt;
  const std::string divisor(trimAscii(rest.substr(1)));
  const double b = std::strtod(divisor.c_str(), &end);
  if (end == divisor.c_str() || *end != '\0' || b <= 0) return std::nullopt;
  return a / b;
}

// A media feature test "(name: value)" or "(name)" for a screen viewport.Width by viewport.Height pixels
// (0: not known, so tests of it fail).
bool mediaFeatureHolds(std::string_view test, int viewportWidth, int viewportHeight, TMedium medium) {
  test = trimAscii(test);
  const size_t colon = test.find(':');
  const std::string name = lowerAscii(trimAscii(test.substr(0, colon)));
  const std::string value =
      colon == std::string_view::npos ? std::string() : lowerAscii(trimAscii(test.substr(colon + 1)));
  const bool paper = medium == TMedium::Print;
  // The screen is a desktop's, with a mouse: a fine pointer that hovers. Paper has neither.
  if (name == "hover" || name == "any-hover") return paper ? value == "none" : value.empty() || value == "hover";
  if (name == "pointer" || name == "any-pointer") return paper ? value == "none" : value.empty() || value == "fine";
  if (name == "color") return value.empty() || (value != "0" && value != "none");
  if (name == "prefers-color-scheme") return value == "light";
  if (name == "orientation") return value == (paper ? "portrait" : "landscape");
  // min- and max- prefixes, and the feature itself for an exact match.
  std::string_view feature = name;
  int compare = 0;
  if (feature.starts_with("min-")) compare = 1, feature.remove_prefix(4);
  else if (feature.starts_with("max-")) compare = -1, feature.remove_prefix(4);
  const auto holds = [&](double actual, double wanted) {
    return compare > 0   ? actual >= wanted - 1e-9
           : compare < 0 ? actual <= wanted + 1e-9
                         : std::abs(actual - wanted) < 0.5;
  };
  if (feature == "width" || feature == "height") {
    const int size = feature == "width" ? viewportWidth : viewportHeight;
    if (size <= 0) return false;
    if (value.empty()) return compare == 0;
    const auto px = featureLength(value);
    return px && holds(size, *px);
  }
  if (feature == "aspect-ratio") {
    if (viewportWidth <= 0 || viewportHeight <= 0) return false;
    if (value.empty()) return compare == 0;
    const auto ratio = featureRatio(value);
    const double actual = static_cast<double>(viewportWidth) / viewportHeight;
    return ratio && (compare == 0 ? std::abs(actual - *ratio) < 1e-9 : holds(actual, *ratio));
  }
  return false;  // an unknown feature: the query does not hold
}

// One query of a media list: [only | not] type [and (feature)]..., or (feature) [and (feature)]...
bool mediaQueryHolds(std::string_view query, int viewportWidth, int viewportHeight, TMedium medium) {
  query = trimAscii(query);
  bool negate = false;
  bool holds = true;
  bool first = true;
  bool wantsFeature = false;  // after "and"
  while (!query.empty()) {
    if (query.front() == '(') {
      wantsFeature = false;
      // The bracket that closes this one (a calc() inside has its own).
      size_t close = std::string_view::npos;
      for (size_t i = 1, depth = 1; i < query.size(); ++i) {
        if (query[i] == '(') ++depth;
        else if (query[i] == ')' && --depth == 0) {
          close = i;
          break;
        }
      }
      if (close == std::string_view::npos) return false;
      holds = holds && mediaFeatureHolds(query.substr(1, close - 1), viewportWidth, viewportHeight, medium);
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
      // Words a media type cannot be: the query is not understood, and "not" does not turn it round.
      if (word == "and" || word == "or" || word == "not" || word == "only") return false;
      holds = holds && (word == (medium == TMedium::Print ? "print" : "screen") || word == "all");
    }
    first = false;
  }
  if (wantsFeature) return false;
  return negate ? !holds : holds;
}

// The displays the layout does.
bool displayDone(std::string_view value) {
  static constexpr std::string_view kDone[] = {"none",
                                               "block",
                                               "inline",
                                               "inline-block",
                                               "list-item",
                                               "table",
                                               "inline-table",
                                               "table-row",
                                               "table-cell",
                                               "table-row-group",
                                               "table-header-group",
                                               "table-footer-group",
                                               "table-caption",
                                               "table-column",
                                               "table-column-group",
                                               "flex",
                                               "inline-flex",
                                               "grid",
                                               "inline-grid",
                                               "flow-root"};
  return std::find(std::begin(kDone), std::end(kDone), value) != std::end(kDone);
}

bool declarationSupported(std::string_view declaration) {
  const size_t colon = declaration.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view given = trimAscii(declaration.substr(0, colon));
  const std::string name = lowerAscii(given);
  const std::string value = lowerAscii(trimAscii(declaration.substr(colon + 1)));
  if (isCustomPropertyName(given)) return true;  // any value, an empty one included
  if (value.empty() || !propertyIndex(name)) return false;
  return name != "display" || displayDone(value);
}

// Feature queries nest at most this deep; deeper ones are false.
constexpr int kMaxConditionDepth = 16;

// A reader of one @supports condition over its text.
class TSupportsReader {
 public:
  explicit TSupportsReader(std::string_view text) : text_(text) {}

  // condition := "not" in-parens | in-parens (("and" | "or") in-parens)*
  bool condition(int depth) {
    skipBlanks();
    if (word("not")) return !inParens(depth);
    bool holds = inParens(depth);
    std::string_view joiner;
    for (;;) {
      skipBlanks();
      const std::string_view next = word("and") ? "and" : word("or") ? "or" : "";
      if (next.empty()) return holds;
      // "and" and "or" may not be mixed without brackets: such a condition is not understood.
      if (!joiner.empty() && joiner != next) valid_ = false;
      joiner = next;
      const bool right = inParens(depth);
      holds = next == "and" ? holds && right : holds || right;
    }
  }

  bool understood() {
    skipBlanks();
    return valid_ && pos_ == text_.size();
  }

 private:
  bool inParens(int depth) {
    skipBlanks();
    if (depth >= kMaxConditionDepth) return valid_ = false;
    if (word("selector(")) {
      const std::string_view inside = bracketed();
      return !inside.empty() && parseSelector(trimAscii(inside)).Valid;
    }
    if (pos_ >= text_.size() || text_[pos_] != '(') return valid_ = false;
    const size_t start = pos_;
    const std::string_view inside = bracketed();
    TSupportsReader nested(inside);
    nested.skipBlanks();
    const bool startsNested = nested.pos_ < inside.size() &&
                              (inside[nested.pos_] == '(' || nested.peekWord("not") || nested.peekWord("selector("));
    if (startsNested) {
      const bool holds = nested.condition(depth + 1);
      if (nested.understood()) return holds;
    }
    pos_ = start;
    return declarationSupported(bracketed());
  }

  // The text inside the bracket at pos_ (whose opening is just before or at pos_), pos_ moved past its end.
  std::string_view bracketed() {
    if (pos_ < text_.size() && text_[pos_] == '(') ++pos_;
    const size_t start = pos_;
    int open = 1;
    for (; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '(') ++open;
      else if (text_[pos_] == ')' && --open == 0) break;
    }
    if (pos_ >= text_.size()) {
      valid_ = false;
      return text_.substr(start);
    }
    return text_.substr(start, pos_++ - start);
  }

  bool peekWord(std::string_view w) const {
    if (text_.size() - pos_ < w.size() || lowerAscii(text_.substr(pos_, w.size())) != w) return false;
    // A word ends at a blank or a bracket ("not(" is a function, as CSS reads it, unless it is "selector(").
    return w.back() == '(' || pos_ + w.size() == text_.size() || text_[pos_ + w.size()] == ' ' ||
           text_[pos_ + w.size()] == '(';
  }
  bool word(std::string_view w) {
    if (!peekWord(w)) return false;
    pos_ += w.back() == '(' ? w.size() - 1 : w.size();
    return true;
  }
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool valid_ = true;
};

}  // namespace

bool mediaApplies(std::string_view mediaList, int viewportWidth, TMedium medium, int viewportHeight) {
  if (trimAscii(mediaList).empty()) return true;
  size_t start = 0;
  while (start <= mediaList.size()) {
    const size_t comma = std::min(mediaList.find(',', start), mediaList.size());
    if (mediaQueryHolds(mediaList.substr(start, comma - start), viewportWidth, viewportHeight, medium)) return true;
    start = comma + 1;
  }
  return false;
}

bool supportsConditionHolds(std::string_view condition) {
  TSupportsReader reader(condition);
  const bool holds = reader.condition(0);
  return reader.understood() && holds;
}

}  // namespace lumora::html

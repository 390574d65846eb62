#include "html/style/css_media.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"
#include "html/style/html_style_select.h"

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
                                               "inline-flex"};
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

bool supportsConditionHolds(std::string_view condition) {
  TSupportsReader reader(condition);
  const bool holds = reader.condition(0);
  return reader.understood() && holds;
}

}  // namespace lumora::html

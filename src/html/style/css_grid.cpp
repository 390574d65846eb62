/*
 * Parses the CSS grid properties from their string values into the structures the grid layout
 * uses, and expands the grid shorthands into longhand declarations. valueWords splits a value into
 * words at top-level blanks, keeping brackets, parentheses and quotes whole and making "/" a word
 * of its own; track lists, track sizes, lines and alignment are each built from those words.
 * gridContainerOf and gridItemOf read an element's properties and keep the defaults wherever a
 * value is missing or does not parse. expandGridShorthand maps grid-row, grid-column, grid-area,
 * the gap shorthands, grid-template and grid into name/value pairs; an empty list marks an invalid
 * value, and nothing means the name is not a grid shorthand.
 */
#include "html/style/css_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "html/style/css_values.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

using TKind = TGridBreadth::TKind;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The words of a value: split at blanks outside brackets and parentheses; "/" is a word of its own.
std::vector<std::string_view> valueWords(std::string_view text) {
  // For example, "[a] 1fr / repeat(2, 10px)" gives "[a]", "1fr", "/" and "repeat(2, 10px)".
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  int depth = 0;
  char quote = 0;
  const auto end = [&](size_t i) {
    if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
    start = std::string_view::npos;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes nothing is special, so an area string such as "a b" stays one word.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (depth == 0 && (isBlank(c) || c == '/')) {
      end(i);
      if (c == '/') words.push_back(text.substr(i, 1));
      continue;
    }
    if (start == std::string_view::npos) start = i;
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    // A closing bracket ends a word: "[a]100px" is two.
    if (depth == 0 && (c == ']' || (c == ')' && i + 1 < text.size() && text[i + 1] == '['))) end(i + 1);
  }
  end(text.size());
  return words;
}

// The arguments of "name(...)", split at top-level commas; nothing when Word is not that function.
std::optional<std::vector<std::string_view>> functionArguments(std::string_view word, std::string_view name) {
  // The name is matched case-sensitively, and the word must end with ")", so "repeat(2,1fr)x" is
  // not a call.
  if (word.size() < name.size() + 2 || word.substr(0, name.size()) != name || word[name.size()] != '(' ||
      word.back() != ')')
    return std::nullopt;
  const std::string_view inside = word.substr(name.size() + 1, word.size() - name.size() - 2);
  std::vector<std::string_view> args;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    // Commas inside nested parentheses stay in their argument, so repeat(2, minmax(10px, 1fr))
    // gives "2" and "minmax(10px, 1fr)".
    if (inside[i] == '(') ++depth;
    else if (inside[i] == ')' && depth > 0) --depth;
    else if (inside[i] == ',' && depth == 0) {
      args.push_back(trimAscii(inside.substr(start, i - start)));
      start = i + 1;
    }
  }
  args.push_back(trimAscii(inside.substr(start)));
  return args;
}

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80; }
// A digit cannot start an identifier, and "-" alone is not one, but "-a" and "--a" are.
bool isIdent(std::string_view w) {
  return !w.empty() && (isIdentStart(w[0]) || static_cast<unsigned char>(w[0]) >= 0x80) &&
         std::all_of(w.begin(), w.end(), isIdentChar) && w != "-";
}

// A number at the start of Word and the unit after it.
std::optional<std::pair<double, std::string_view>> numberUnit(std::string_view w) {
  // strtod reads the longest leading number, so "1.5fr" gives 1.5 and "fr", and "10px" gives 10
  // and "px". A word with no leading number, or an infinite or NaN one, gives nothing.
  if (w.empty()) return std::nullopt;
  const std::string text(w);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
  return std::make_pair(v, w.substr(static_cast<size_t>(end - text.c_str())));
}

// Bundles the em size, ex size and pixels per inch that are passed to ToPixels.
struct TUnits {
  double Em, Ex;
  int Ppi;
};

// A length or percentage, never negative.
std::optional<TGridBreadth> lengthBreadth(std::string_view w, const TUnits& u) {
  // A math function is converted to whole pixels here. A negative result, or one ToPixels cannot
  // resolve, is rejected.
  if (isMathFunction(w)) {
    const int px = ToPixels(w, false, 0, kUnsetLength, u.Em, u.Ex, u.Ppi);
    if (px == kUnsetLength || px < 0) return std::nullopt;
    return TGridBreadth{TKind::Length, double(px)};
  }
  const auto nu = numberUnit(w);
  if (!nu || nu->first < 0) return std::nullopt;
  if (nu->second == "%") return TGridBreadth{TKind::Percent, nu->first};
  // A unitless number is allowed only when it is zero: "0" is a length, but "10" is not.
  if (nu->second.empty() && nu->first != 0) return std::nullopt;
  const int px = ToPixels(w, false, 0, kUnsetLength, u.Em, u.Ex, u.Ppi);
  if (px == kUnsetLength) return std::nullopt;
  return TGridBreadth{TKind::Length, double(std::max(0, px))};
}

// Keywords are matched case-sensitively. fr is allowed only where FlexAllowed is true; minmax()
// passes false for its minimum, so minmax(1fr, 2fr) fails.
std::optional<TGridBreadth> breadth(std::string_view w, const TUnits& u, bool flexAllowed) {
  if (w == "auto") return TGridBreadth{TKind::Auto, 0};
  if (w == "min-content") return TGridBreadth{TKind::MinContent, 0};
  if (w == "max-content") return TGridBreadth{TKind::MaxContent, 0};
  if (const auto nu = numberUnit(w); nu && nu->second == "fr") {
    if (!flexAllowed || nu->first < 0) return std::nullopt;
    return TGridBreadth{TKind::Flex, nu->first};
  }
  return lengthBreadth(w, u);
}

std::optional<TGridTrackSize> trackSize(std::string_view w, const TUnits& u) {
  if (const auto args = functionArguments(w, "minmax")) {
    if (args->size() != 2) return std::nullopt;
    const auto min = breadth((*args)[0], u, false);
    const auto max = breadth((*args)[1], u, true);
    if (!min || !max) return std::nullopt;
    return TGridTrackSize{*min, *max};
  }
  if (const auto args = functionArguments(w, "fit-content")) {
    // fit-content(L) becomes an auto minimum with a limited maximum. A percentage limit keeps its
    // kind, so fit-content(50%) gives FitContentPercent 50.
    const auto limit = args->size() == 1 ? lengthBreadth((*args)[0], u) : std::nullopt;
    if (!limit) return std::nullopt;
    const TKind kind = limit->Kind == TKind::Percent ? TKind::FitContentPercent : TKind::FitContent;
    return TGridTrackSize{{TKind::Auto, 0}, {kind, limit->Value}};
  }
  const auto b = breadth(w, u, true);
  if (!b) return std::nullopt;
  // A bare flex size such as 2fr gets an auto minimum. Any other size uses the same breadth for
  // both ends, so 100px gives {100, 100}.
  if (b->Kind == TKind::Flex) return TGridTrackSize{{TKind::Auto, 0}, *b};
  return TGridTrackSize{*b, *b};
}

// "[a b]": the names inside.
std::optional<std::vector<std::string>> lineNames(std::string_view w) {
  // "[a b]" gives a and b, and "[]" gives no names. span or auto inside makes the whole value
  // invalid.
  if (w.size() < 2 || w.front() != '[' || w.back() != ']') return std::nullopt;
  std::vector<std::string> names;
  for (std::string_view n : valueWords(w.substr(1, w.size() - 2))) {
    if (!isIdent(n) || n == "span" || n == "auto") return std::nullopt;
    names.emplace_back(n);
  }
  return names;
}

void addNames(std::vector<std::string>& to, const std::vector<std::string>& names) {
  to.insert(to.end(), names.begin(), names.end());
}

// Tracks and names of Words into Tracks/Names (Names always one longer). Repeat: whether repeat() may stand
// here (not inside another repeat()).
bool readTrackWords(const std::vector<std::string_view>& words, const TUnits& u, TGridTrackList& out, bool repeat) {
  // Names in a "[...]" word join the line after the last track, so "[a] 10px [b c]" gives the
  // lines {a} and {b, c}. Out.Names must already hold at least one list on entry, because names
  // and repeat() start from Names.back().
  for (std::string_view w : words) {
    if (auto names = lineNames(w)) {
      addNames(out.Names.back(), *names);
      continue;
    }
    if (const auto args = functionArguments(w, "repeat")) {
      if (!repeat || args->size() != 2) return false;
      TGridTrackList inner;
      // The inner list is read with repeat() forbidden, so repeat() cannot nest, and it must
      // contain at least one track.
      if (!readTrackWords(valueWords((*args)[1]), u, inner, false) || inner.Tracks.empty()) return false;
      const std::string_view count = (*args)[0];
      if (count == "auto-fill" || count == "auto-fit") {
        // Only one auto-fill or auto-fit is allowed per list.
        if (out.AutoAt >= 0) return false;
        // Only fixed sizes can be repeated to fill the room.
        for (const TGridTrackSize& t : inner.Tracks) {
          // minmax(100px, 1fr) qualifies through its fixed minimum, while auto or 1fr alone does
          // not.
          const bool minFixed = t.Min.Kind == TKind::Length || t.Min.Kind == TKind::Percent;
          const bool maxFixed = t.Max.Kind == TKind::Length || t.Max.Kind == TKind::Percent;
          if (!minFixed && !maxFixed) return false;
        }
        // AutoAt is the number of tracks before the repeat. The repeated tracks and names are kept
        // aside and expanded later by repeated().
        out.AutoAt = static_cast<int>(out.Tracks.size());
        out.AutoFit = count == "auto-fit";
        out.AutoTracks = inner.Tracks;
        out.AutoNames = inner.Names;
        // The line after the repetitions has a name list of its own (see TGridTrackList).
        out.Names.emplace_back();
        continue;
      }
      const auto n = numberUnit(count);
      // A fixed count must be a whole number of at least 1. It is capped at kMaxGridTracks, and
      // copying stops once the list reaches that many tracks.
      if (!n || !n->second.empty() || n->first < 1 || n->first != std::floor(n->first)) return false;
      const int times = static_cast<int>(std::min<double>(n->first, kMaxGridTracks));
      for (int k = 0; k < times && static_cast<int>(out.Tracks.size()) < kMaxGridTracks; ++k) {
        // Each copy merges its leading names into the current last line, so repeat(2, [a] 10px
        // [b]) gives the lines {a}, {b, a} and {b}.
        addNames(out.Names.back(), inner.Names.front());
        for (size_t t = 0; t < inner.Tracks.size(); ++t) {
          out.Tracks.push_back(inner.Tracks[t]);
          out.Names.push_back(inner.Names[t + 1]);
        }
      }
      continue;
    }
    const auto t = trackSize(w, u);
    if (!t) return false;
    // Tracks beyond kMaxGridTracks are still checked, but they are dropped.
    if (static_cast<int>(out.Tracks.size()) < kMaxGridTracks) {
      out.Tracks.push_back(*t);
      out.Names.emplace_back();
    }
  }
  return true;
}

// The contents of the quoted strings of Text, in order; nothing when anything else stands between them.
std::optional<std::vector<std::string_view>> quotedStrings(std::string_view text) {
  // No escapes are read; a string ends at the next matching quote.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    const char q = text[i];
    if (q != '"' && q != '\'') return std::nullopt;
    const size_t close = text.find(q, i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    out.push_back(text.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  return out;
}

// The cells of one row of grid-template-areas: names, and "" for a run of dots.
std::optional<std::vector<std::string>> areaRow(std::string_view row) {
  // For example, "a a . ..b" gives a, a, "", "" and b: each run of dots is one empty cell, even
  // when a name touches it.
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < row.size()) {
    if (isBlank(row[i])) {
      ++i;
    } else if (row[i] == '.') {
      while (i < row.size() && row[i] == '.') ++i;
      cells.emplace_back();
    } else if (isIdentChar(row[i])) {
      const size_t start = i;
      while (i < row.size() && isIdentChar(row[i])) ++i;
      cells.emplace_back(row.substr(start, i - start));
    } else {
      return std::nullopt;
    }
  }
  return cells;
}

bool areasOfRows(const std::vector<std::string_view>& rows, TGridAreas& out) {
  TGridAreas areas;
  std::map<std::string, size_t, std::less<>> index;
  for (std::string_view text : rows) {
    const auto cells = areaRow(text);
    if (!cells || cells->empty()) return false;
    // The first row fixes the column count, and every later row must match it. Rows grows by one
    // per row and is capped at kMaxGridTracks.
    if (areas.Rows == 0) areas.Columns = static_cast<int>(cells->size());
    if (static_cast<int>(cells->size()) != areas.Columns || areas.Columns > kMaxGridTracks ||
        areas.Rows >= kMaxGridTracks)
      return false;
    const int r = areas.Rows++;
    for (int c = 0; c < areas.Columns; ++c) {
      const std::string& name = (*cells)[static_cast<size_t>(c)];
      if (name.empty()) continue;
      // index maps each name to its area, and a name's first cell starts a 1×1 rectangle.
      auto [it, added] = index.try_emplace(name, areas.Areas.size());
      if (added) {
        areas.Areas.push_back({name, r, r + 1, c, c + 1});
        continue;
      }
      // For example, with the rows "a a" and "a a", row 0 widens a to columns 0..2, row 1 column 0
      // extends it down, and row 1 column 1 falls inside it.
      TGridNamedArea& a = areas.Areas[it->second];
      // A name grows its rectangle to the right along its first row, then down whole rows.
      if (a.RowStart == r && a.ColumnEnd == c) a.ColumnEnd = c + 1;
      else if (a.RowEnd == r && c == a.ColumnStart) a.RowEnd = r + 1;
      else if (!(a.RowEnd == r + 1 && c >= a.ColumnStart && c < a.ColumnEnd)) return false;
    }
  }
  // Every rectangle must be whole: each of its cells named by it.
  std::vector<std::vector<std::string>> grid;
  // Each row is parsed again; each one already succeeded above, so dereferencing is valid.
  for (std::string_view text : rows) grid.push_back(*areaRow(text));
  // This catches shapes the growth rules let through. For example, the rows "a a" and "a ." fail
  // at the cell under the second a.
  for (const TGridNamedArea& a : areas.Areas)
    for (int r = a.RowStart; r < a.RowEnd; ++r)
      for (int c = a.ColumnStart; c < a.ColumnEnd; ++c)
        if (grid[static_cast<size_t>(r)][static_cast<size_t>(c)] != a.Name) return false;
  out = std::move(areas);
  return true;
}

// Joins the words from From up to, but not including, To with single blanks; the original spacing
// is lost.
std::string join(const std::vector<std::string_view>& words, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < words.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += words[i];
  }
  return s;
}

// std::get_if gives null when the property holds a type other than a string, so such a value is
// read as missing.
const std::string* stringProp(const TProperties& p, int index) { return std::get_if<std::string>(&p.prop(index)); }

// Declarations of grid-row/-column: "a / b"; one value alone: a name stands for both ends, anything else
// leaves the end auto.
std::vector<std::pair<std::string, std::string>> lineShorthand(const std::vector<std::string_view>& words,
                                                               const std::vector<std::string>& longhands) {
  // Words between slashes are rejoined into parts, so "span 2 / 4" gives "span 2" and "4". More
  // parts than longhands, an empty part, or a part parseGridLine rejects makes the declaration
  // invalid.
  std::vector<std::string> parts(1);
  for (std::string_view w : words) {
    if (w == "/") parts.emplace_back();
    else parts.back() += (parts.back().empty() ? "" : " ") + std::string(w);
  }
  if (parts.size() > longhands.size() || std::any_of(parts.begin(), parts.end(), [](auto& p) { return p.empty(); }))
    return {};
  for (const std::string& p : parts)
    if (parseGridLine(p).Kind == TGridLine::TKind::Auto && p != "auto") return {};
  const auto ident = [](const std::string& p) { return isIdent(p) && p != "auto" && p != "span"; };
  // grid-area's missing ends: the column start copies the row start, each end its start, when a name.
  while (parts.size() < longhands.size()) {
    const size_t k = parts.size();
    const std::string& from = parts[k >= 2 ? k - 2 : 0];
    parts.push_back(ident(from) ? from : "auto");
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t k = 0; k < longhands.size(); ++k) out.emplace_back(longhands[k], parts[k]);
  return out;
}

// grid-template's value: "none", "rows / columns", or rows of area strings, each with its names and size.
std::optional<std::vector<std::pair<std::string, std::string>>> templateShorthand(std::string_view value) {
  using TOut = std::vector<std::pair<std::string, std::string>>;
  if (value == "none")
    return TOut{{"grid-template-rows", "none"}, {"grid-template-columns", "none"}, {"grid-template-areas", "none"}};
  const std::vector<std::string_view> words = valueWords(value);
  const auto slash = std::find(words.begin(), words.end(), std::string_view("/"));
  // A word starting with a quote marks the form that has area strings.
  const bool areas =
      std::any_of(words.begin(), words.end(), [](std::string_view w) { return w[0] == '"' || w[0] == '\''; });
  const std::string columns =
      slash == words.end() ? std::string() : join(words, size_t(slash - words.begin()) + 1, words.size());
  if (!areas) {
    // Without area strings, a slash with columns after it is required, so "100px 1fr / auto" gives
    // the rows "100px 1fr" and the columns "auto".
    if (slash == words.end() || columns.empty()) return TOut{};
    return TOut{{"grid-template-rows", join(words, 0, size_t(slash - words.begin()))},
                {"grid-template-columns", columns},
                {"grid-template-areas", "none"}};
  }
  // [names] "cells" size? [names] ...: the sizes default to auto.
  std::string rows, strings;
  bool sized = true;
  // Only the words before the slash are walked. For example, "[top] "a" 50px "b" / 1fr" gives the
  // rows "[top] 50px auto", the areas "a" "b", and the columns "1fr".
  for (auto it = words.begin(); it != slash; ++it) {
    const std::string_view w = *it;
    if (w[0] == '"' || w[0] == '\'') {
      if (!sized) rows += " auto";
      strings += (strings.empty() ? "" : " ") + std::string(w);
      sized = false;
    } else if (w[0] == '[') {
      rows += (rows.empty() ? "" : " ") + std::string(w);
    } else {
      // A size before any string, or two sizes in a row, is invalid.
      if (sized) return TOut{};
      rows += (rows.empty() ? "" : " ") + std::string(w);
      sized = true;
    }
  }
  if (!sized) rows += " auto";
  return TOut{{"grid-template-rows", rows},
              {"grid-template-columns", slash == words.end() ? "none" : columns},
              {"grid-template-areas", strings}};
}

// grid's value: a template, or "rows / auto-flow [dense] sizes?", or "auto-flow [dense] sizes? / columns".
std::optional<std::vector<std::pair<std::string, std::string>>> gridShorthand(std::string_view value) {
  using TOut = std::vector<std::pair<std::string, std::string>>;
  const std::vector<std::string_view> words = valueWords(value);
  const auto slash = std::find(words.begin(), words.end(), std::string_view("/"));
  const auto flowAt = std::find(words.begin(), words.end(), std::string_view("auto-flow"));
  // Without auto-flow, the value is read as grid-template, and the implicit-grid longhands are set
  // to auto and row.
  if (flowAt == words.end()) {
    auto t = templateShorthand(value);
    if (!t || t->empty()) return TOut{};
    for (auto [name, v] :
         {std::pair{"grid-auto-rows", "auto"}, {"grid-auto-columns", "auto"}, {"grid-auto-flow", "row"}})
      t->emplace_back(name, v);
    return t;
  }
  if (slash == words.end()) return TOut{};
  // auto-flow after the slash makes items flow in columns, so "100px / auto-flow dense 50px" gives
  // the rows 100px, the flow "column dense" and the auto columns 50px.
  const bool columnFlow = flowAt > slash;
  const auto from = flowAt + 1;
  const auto to = columnFlow ? words.end() : slash;
  const bool dense = from != to && *from == "dense";
  const std::string sizes = join(words, size_t((dense ? from + 1 : from) - words.begin()), size_t(to - words.begin()));
  if (columnFlow) {
    return TOut{{"grid-template-rows", join(words, 0, size_t(slash - words.begin()))},
                {"grid-template-columns", "none"},
                {"grid-template-areas", "none"},
                {"grid-auto-flow", dense ? "column dense" : "column"},
                {"grid-auto-rows", "auto"},
                {"grid-auto-columns", sizes.empty() ? "auto" : sizes}};
  }
  // In the row form, auto-flow must be the first word, so "auto-flow 40px / 1fr 1fr" gives the
  // auto rows 40px and the columns "1fr 1fr".
  if (flowAt != words.begin()) return TOut{};
  return TOut{{"grid-template-rows", "none"},
              {"grid-template-columns", join(words, size_t(slash - words.begin()) + 1, words.size())},
              {"grid-template-areas", "none"},
              {"grid-auto-flow", dense ? "row dense" : "row"},
              {"grid-auto-rows", sizes.empty() ? "auto" : sizes},
              {"grid-auto-columns", "auto"}};
}

}  // namespace

bool parseGridTrackList(std::string_view text, double em, double ex, int pixelsPerInch, TGridTrackList& out) {
  text = trimAscii(text);
  if (text == "none") {
    out = TGridTrackList{};
    return true;
  }
  TGridTrackList list;
  if (!readTrackWords(valueWords(text), {em, ex, pixelsPerInch}, list, true)) return false;
  // A list with no tracks is accepted only when it has an auto repeat, so "[a]" alone fails. On
  // failure, Out is left unchanged.
  if (list.Tracks.empty() && list.AutoAt < 0) return false;
  out = std::move(list);
  return true;
}

// Expands the auto repeat Times times. The extra line stored after AutoAt joins the last copy. For
// "[x] repeat(auto-fill, [a] 10px [b]) [y] 20px" with Times 2, this gives the tracks 10, 10 and 20
// and the lines {x, a}, {b, a}, {b, y} and {}. With Times 0, it gives {x, y}, then 20, then {}.
TGridTrackList TGridTrackList::repeated(int times) const {
  if (AutoAt < 0) return *this;
  TGridTrackList out;
  const auto at = static_cast<size_t>(AutoAt);
  out.Tracks.assign(Tracks.begin(), Tracks.begin() + AutoAt);
  out.Names.assign(Names.begin(), Names.begin() + AutoAt + 1);
  for (int k = 0; k < times; ++k) {
    addNames(out.Names.back(), AutoNames.front());
    for (size_t t = 0; t < AutoTracks.size(); ++t) {
      out.Tracks.push_back(AutoTracks[t]);
      out.Names.push_back(AutoNames[t + 1]);
    }
  }
  addNames(out.Names.back(), Names[at + 1]);
  out.Tracks.insert(out.Tracks.end(), Tracks.begin() + AutoAt, Tracks.end());
  out.Names.insert(out.Names.end(), Names.begin() + AutoAt + 2, Names.end());
  return out;
}

bool parseGridTrackSizes(std::string_view text, double em, double ex, int pixelsPerInch,
                         std::vector<TGridTrackSize>& out) {
  // repeat() and line names are not accepted here. An empty or invalid list returns false and
  // leaves Out unchanged.
  std::vector<TGridTrackSize> sizes;
  for (std::string_view w : valueWords(trimAscii(text))) {
    const auto t = trackSize(w, {em, ex, pixelsPerInch});
    if (!t) return false;
    sizes.push_back(*t);
  }
  if (sizes.empty()) return false;
  out = std::move(sizes);
  return true;
}

// Names are unique, because areasOfRows makes one area per name.
const TGridNamedArea* TGridAreas::find(std::string_view name) const {
  for (const TGridNamedArea& a : Areas)
    if (a.Name == name) return &a;
  return nullptr;
}

bool parseGridTemplateAreas(std::string_view text, TGridAreas& out) {
  text = trimAscii(text);
  if (text == "none") {
    out = TGridAreas{};
    return true;
  }
  // Each quoted string is one row, and anything but blanks between the strings fails.
  const auto rows = quotedStrings(text);
  return rows && !rows->empty() && areasOfRows(*rows, out);
}

// Accepts at most one span, one integer and one name, in any order, such as "2 a", "span a" or
// "-1". A zero, a fraction, a number beyond ±10000, a repeated word or "auto" gives the default
// line, which lineShorthand reads as auto.
TGridLine parseGridLine(std::string_view text) {
  TGridLine line;
  bool span = false, number = false;
  for (std::string_view w : valueWords(trimAscii(text))) {
    if (w == "span" && !span) {
      span = true;
    } else if (const auto nu = numberUnit(w); nu && nu->second.empty() && !number) {
      if (nu->first != std::floor(nu->first) || nu->first == 0 || std::abs(nu->first) > 10000) return {};
      line.Number = static_cast<int>(nu->first);
      number = true;
    } else if (isIdent(w) && w != "auto" && line.Name.empty()) {
      line.Name = std::string(w);
    } else {
      return {};
    }
  }
  if (span) {
    if (line.Number < 0) return {};
    line.Kind = TGridLine::TKind::Span;
    // span alone means span 1, and "span a" keeps Number 0 with its name. A negative span is
    // rejected above.
    if (line.Number == 0) line.Number = line.Name.empty() ? 1 : 0;
    return line;
  }
  if (!number && line.Name.empty()) return {};
  line.Kind = TGridLine::TKind::Line;
  return line;
}

std::optional<TGridAlign> parseGridAlign(std::string_view text) {
  std::string_view word;
  for (std::string_view w : valueWords(trimAscii(text))) {
    // Modifier words are skipped, so "safe center" reads as center and "last baseline" as start.
    // Two remaining keywords, or none, give nothing.
    if (w == "safe" || w == "unsafe" || w == "legacy" || w == "first" || w == "last") continue;
    if (!word.empty()) return std::nullopt;
    word = w;
  }
  if (word == "normal") return TGridAlign::Normal;
  if (word == "stretch") return TGridAlign::Stretch;
  if (word == "start" || word == "flex-start" || word == "self-start" || word == "left" || word == "baseline")
    return TGridAlign::Start;
  if (word == "end" || word == "flex-end" || word == "self-end" || word == "right") return TGridAlign::End;
  if (word == "center") return TGridAlign::Center;
  if (word == "space-between") return TGridAlign::SpaceBetween;
  if (word == "space-around") return TGridAlign::SpaceAround;
  if (word == "space-evenly") return TGridAlign::SpaceEvenly;
  return std::nullopt;
}

bool displaysAsGrid(const TProperties& props) {
  const std::string* d = stringProp(props, Display);
  if (!d) return false;
  const std::string v = lowerAscii(trimAscii(*d));
  return v == "grid" || v == "inline-grid";
}

// Each property is parsed on its own. The parse functions write their output only on success, so a
// bad value leaves that field at its default.
std::unique_ptr<TGridContainerStyle> gridContainerOf(TProperties& props) {
  auto g = std::make_unique<TGridContainerStyle>();
  const double em = props.EmSize, ex = props.ExSize;
  const int ppi = props.PixelsPerInch;
  if (const std::string* s = stringProp(props, GridTemplateColumns)) parseGridTrackList(*s, em, ex, ppi, g->Columns);
  if (const std::string* s = stringProp(props, GridTemplateRows)) parseGridTrackList(*s, em, ex, ppi, g->Rows);
  if (const std::string* s = stringProp(props, GridTemplateAreas)) parseGridTemplateAreas(*s, g->Areas);
  if (const std::string* s = stringProp(props, GridAutoColumns)) parseGridTrackSizes(*s, em, ex, ppi, g->AutoColumns);
  if (const std::string* s = stringProp(props, GridAutoRows)) parseGridTrackSizes(*s, em, ex, ppi, g->AutoRows);
  if (const std::string* s = stringProp(props, GridAutoFlow)) {
    // Only column and dense are looked for, so "row" or an unknown word leaves the defaults.
    for (std::string_view w : valueWords(*s)) {
      if (w == "column") g->FlowColumn = true;
      else if (w == "dense") g->Dense = true;
    }
  }
  // normal keeps the gap's default, and a negative or unreadable gap is ignored.
  const auto gap = [&](int index, TGridBreadth& to) {
    const std::string* s = stringProp(props, index);
    if (!s || trimAscii(*s) == "normal") return;
    if (const auto b = lengthBreadth(trimAscii(*s), {em, ex, ppi})) to = *b;
  };
  gap(ColumnGap, g->ColumnGap);
  gap(RowGap, g->RowGap);
  const auto align = [&](int index, TGridAlign& to) {
    if (const std::string* s = stringProp(props, index))
      if (const auto a = parseGridAlign(*s)) to = *a;
  };
  align(JustifyItems, g->JustifyItems);
  align(AlignItems, g->AlignItems);
  align(JustifyContent, g->JustifyContent);
  align(AlignContent, g->AlignContent);
  return g;
}

std::unique_ptr<TGridItemStyle> gridItemOf(const TProperties& props) {
  auto item = std::make_unique<TGridItemStyle>();
  const auto line = [&](int index, TGridLine& to) {
    if (const std::string* s = stringProp(props, index)) to = parseGridLine(*s);
  };
  line(GridRowStart, item->RowStart);
  line(GridRowEnd, item->RowEnd);
  line(GridColumnStart, item->ColumnStart);
  line(GridColumnEnd, item->ColumnEnd);
  const auto align = [&](int index, TGridAlign& to) {
    if (const std::string* s = stringProp(props, index))
      if (const auto a = parseGridAlign(*s)) to = *a;
  };
  align(JustifySelf, item->JustifySelf);
  align(AlignSelf, item->AlignSelf);
  if (const std::string* s = stringProp(props, Order)) {
    // order must be a unitless integer, so "2" is accepted but "2.5" and "2px" are not; it is
    // clamped to ±1,000,000.
    if (const auto n = numberUnit(trimAscii(*s)); n && n->second.empty() && n->first == std::floor(n->first))
      item->Order = static_cast<int>(std::clamp(n->first, -1e6, 1e6));
  }
  return item;
}

std::optional<std::vector<std::pair<std::string, std::string>>> expandGridShorthand(std::string_view name,
                                                                                    std::string_view value) {
  using TOut = std::vector<std::pair<std::string, std::string>>;
  value = trimAscii(value);
  if (name == "grid-row") return lineShorthand(valueWords(value), {"grid-row-start", "grid-row-end"});
  if (name == "grid-column") return lineShorthand(valueWords(value), {"grid-column-start", "grid-column-end"});
  if (name == "grid-area")
    return lineShorthand(valueWords(value), {"grid-row-start", "grid-column-start", "grid-row-end", "grid-column-end"});
  if (name == "grid-row-gap") return TOut{{"row-gap", std::string(value)}};
  if (name == "grid-column-gap") return TOut{{"column-gap", std::string(value)}};
  // A single value sets both gaps, so "10px" gives 10px rows and columns, while "10px 20px" gives
  // 10px rows and 20px columns. The values themselves are not checked here.
  if (name == "gap" || name == "grid-gap") {
    const std::vector<std::string_view> words = valueWords(value);
    if (words.empty() || words.size() > 2) return TOut{};
    return TOut{{"row-gap", std::string(words[0])}, {"column-gap", std::string(words.back())}};
  }
  if (name == "grid-template") {
    auto t = templateShorthand(value);
    return t ? *t : TOut{};
  }
  if (name == "grid") {
    auto t = gridShorthand(value);
    return t ? *t : TOut{};
  }
  return std::nullopt;
}

}  // namespace lumora::html

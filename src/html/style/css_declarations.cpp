#include "html/style/css_declarations.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "html/style/css_attr.h"
#include "html/style/css_grid.h"
#include "html/style/css_values.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"
#include "url/url_utils.h"

namespace lumora::html {
namespace {

// --- Character classes (ASCII only; bytes above 127 belong to none) ---

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// --- Tables ---

enum Shorthand : int {
  shMargin,
  shPadding,
  shBorderWidth,
  shBorder,
  shBorderTop,
  shBorderRight,
  shBorderBottom,
  shBorderLeft,
  shFont,
  shBackground,
  shListStyle,
  shBorderColor,
  shBorderStyle,
  shFlex,
  shFlexFlow,
  shGap,
  shBorderRadius,
  shOutline
};
constexpr std::array<std::string_view, 18> kShorthands = {
    "margin",        "padding",     "border-width", "border",     "border-top",    "border-right",
    "border-bottom", "border-left", "font",         "background", "list-style",    "border-color",
    "border-style",  "flex",        "flex-flow",    "gap",        "border-radius", "outline"};

int shorthandCode(std::string_view name) {
  for (size_t i = 0; i < kShorthands.size(); ++i)
    if (kShorthands[i] == name) return static_cast<int>(i);
  return -1;
}

// The longhands each shorthand sets, in the order of kShorthands.
// clang-format off
#define LUMORA_SIDES(prefix, suffix) prefix "top" suffix, prefix "right" suffix, prefix "bottom" suffix, prefix "left" suffix
const std::array<std::vector<std::string_view>, 18> kLonghands = {{
    {LUMORA_SIDES("margin-", "")},
    {LUMORA_SIDES("padding-", "")},
    {LUMORA_SIDES("border-", "-width")},
    {"border-style", "border-color", LUMORA_SIDES("border-", "-width"), LUMORA_SIDES("border-", "-style"),
     LUMORA_SIDES("border-", "-color")},
    {"border-top-width", "border-top-style", "border-top-color"},
    {"border-right-width", "border-right-style", "border-right-color"},
    {"border-bottom-width", "border-bottom-style", "border-bottom-color"},
    {"border-left-width", "border-left-style", "border-left-color"},
    {"font-style", "font-variant", "font-weight", "font-size", "line-height", "font-family"},
    {"background-color", "background-image", "background-repeat", "background-attachment", "background-position",
     "background-size", "background-origin", "background-clip"},
    {"list-style-type", "list-style-image"},
    {"border-color", LUMORA_SIDES("border-", "-color")},
    {"border-style", LUMORA_SIDES("border-", "-style")},
    {"flex-grow", "flex-shrink", "flex-basis"},
    {"flex-direction", "flex-wrap"},
    {"row-gap", "column-gap"},
    {"border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius", "border-bottom-left-radius"},
    {"outline-style", "outline-width", "outline-color"},
}};
#undef LUMORA_SIDES
// clang-format on

constexpr std::array<std::string_view, 16> kFontKeywords = {
    "italic",  "oblique",  "normal",  "bolder", "lighter", "bold",  "small-caps", "larger",
    "smaller", "xx-small", "x-small", "small",  "medium",  "large", "x-large",    "xx-large"};

int fontKeyword(std::string_view word) {
  for (size_t i = 0; i < kFontKeywords.size(); ++i)
    if (kFontKeywords[i] == word) return static_cast<int>(i);
  return -1;
}

constexpr std::array<std::string_view, 9> kBorderStyles = {"none",   "solid", "dashed", "dotted", "double",
                                                           "groove", "inset", "outset", "ridge"};
bool isBorderStyle(std::string_view word) {
  return std::find(kBorderStyles.begin(), kBorderStyles.end(), word) != kBorderStyles.end();
}

// --- Value helpers ---

// At most MaxIndex + 1 words. Double spaces count as one, a space after a comma is dropped (so rgb() colours
// and family lists stay one word), quotes hold spaces, and "12px/1.5" splits before the slash.
std::vector<std::string> SplitValueWords(std::string_view value, size_t maxIndex) {
  value = trimAscii(value);
  std::string s;
  s.reserve(value.size());
  for (char c : value) {
    if (c == ' ' && !s.empty() && (s.back() == ' ' || s.back() == ',')) continue;
    s += c;
  }
  std::vector<std::string> words;
  const size_t limit = maxIndex + 1;
  auto add = [&](std::string_view w) {
    if (words.size() >= limit) return;
    const size_t slash = w.size() > 1 ? w.find('/', 1) : std::string_view::npos;
    if (slash == std::string_view::npos) {
      words.emplace_back(w);
      return;
    }
    words.emplace_back(w.substr(0, slash));
    if (words.size() < limit) words.emplace_back(w.substr(slash));
  };
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < s.size() && words.size() < limit; ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ' ') {
      if (i > start) add(std::string_view(s).substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < s.size()) add(std::string_view(s).substr(start));
  return words;
}

// Where the first colour function (rgb, rgba, hsl, hsla) of Value starts.
size_t colorFunctionStart(const std::string& value) {
  size_t start = std::string::npos;
  for (const char* name : {"rgb(", "rgba(", "hsl(", "hsla("}) start = std::min(start, value.find(name));
  return start;
}

bool isColorFunction(std::string_view group) { return !group.starts_with("url("); }

// Takes up to seven url(...) groups (then colour functions) out of Value: their spaces must not split them.
std::vector<std::string> ExtractFunctionGroups(std::string& value) {
  std::vector<std::string> groups;
  while (groups.size() < 7) {
    size_t start = value.find("url(");
    if (start == std::string::npos) start = colorFunctionStart(value);
    if (start == std::string::npos) break;
    const size_t close = value.find(')', start);
    if (close == std::string::npos) break;
    groups.push_back(value.substr(start, close - start + 1));
    value.erase(start, close - start + 1);
  }
  return groups;
}

// "url(address)" with a relative address made absolute against Base (a URL or a local directory).
std::string ResolveStyleUrl(std::string_view value, const std::string& base) {
  const size_t open = value.find("url(");
  std::string_view url = value.substr(open == std::string_view::npos ? std::min<size_t>(4, value.size()) : open + 4);
  url = trimAscii(url.substr(0, url.find(')')));
  if (url.size() > 2 && (url.front() == '"' || url.front() == '\'')) url = url.substr(1, url.size() - 2);
  std::string address;
  if (contains(base, "://")) {
    address = url::IsFullURL(url) ? std::string(url) : url::CombineURL(base, url);
  } else {
    address = url::UrlToDosPath(url);
    const bool absolute = (address.size() > 1 && address[1] == ':') || address.starts_with("\\\\");
    if (!absolute) address = base + address;
  }
  return "url(" + address + ")";
}

// --- Shorthands ---

void ExpandBoxShorthand(TDeclarationTarget& t, std::string_view prefix, std::string_view suffix,
                        std::string_view value) {
  const std::vector<std::string> w = SplitValueWords(value, 3);
  if (w.empty()) return;
  auto set = [&](std::string_view side, const std::string& v) {
    std::string name(prefix);
    name += side;
    name += suffix;
    t.Set(name, v);
  };
  const std::string& top = w[0];
  const std::string& right = w.size() > 1 ? w[1] : w[0];
  const std::string& bottom = w.size() > 2 ? w[2] : w[0];
  const std::string& left = w.size() > 3 ? w[3] : right;
  set("top", top);
  if (w.size() == 4) {
    set("right", right);
    set("bottom", bottom);
    set("left", left);
  } else if (w.size() == 1) {
    set("right", right);
    set("bottom", bottom);
    set("left", left);
  } else {
    set("bottom", bottom);
    set("right", right);
    set("left", left);
  }
}

void ExpandBorderShorthand(TDeclarationTarget& t, const std::string& name, std::string_view value) {
  std::string rest(value);
  TColor color = 0;
  for (const std::string& g : ExtractFunctionGroups(rest))
    if (ParseColor(g, true, color)) t.Set(name + "-color", g);
  for (const std::string& w : SplitValueWords(rest, 6)) {
    if (ParseColor(w, true, color)) {
      t.Set(name + "-color", w);
    } else if (isBorderStyle(w)) {
      t.Set(name + "-style", w);
    } else if (name == "border") {
      for (const char* side : {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"})
        t.Set(side, w);
    } else {
      t.Set(name + "-width", w);
    }
  }
}

// Words of a font value in no order CSS knows: each sets what it looks like.
void expandFontWordsLeniently(TDeclarationTarget& t, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (w[0] == '/') {
      t.Set("line-height", std::string_view(w).substr(1));
      continue;
    }
    const int k = fontKeyword(w);
    if (k >= 0) {
      t.Set(k <= 1 ? "font-style" : k <= 5 ? "font-weight" : k == 6 ? "font-variant" : "font-size", w);
    } else if (!isDigit(w[0])) {
      t.Set("font-family", w);
    } else {
      // A bare number of 100 or more is a weight, which this form does not take.
      int n = 0;
      const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
      const bool whole = ec == std::errc() && end == w.data() + w.size();
      if (!whole || n < 100) t.Set("font-size", w);
    }
  }
}

bool isFontWeightNumber(std::string_view w) {
  return w.size() == 3 && w[0] >= '1' && w[0] <= '9' && w[1] == '0' && w[2] == '0';
}

bool looksLikeFontSize(std::string_view w) {
  return !w.empty() && (isDigit(w[0]) || w[0] == '.' || fontKeyword(w) >= 7);
}

// [style || variant || weight]? size [/ line-height]? family: what the value leaves out is reset to normal,
// line-height included. A value without a size in its place is not that form; its words are read leniently.
void ExpandFontShorthand(TDeclarationTarget& t, std::string_view value) {
  const std::vector<std::string> words = SplitValueWords(value, 63);
  std::string style = "normal", variant = "normal", weight = "normal", lineHeight = "normal", family;
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    const int k = fontKeyword(w);
    if (k == 0 || k == 1) style = w;
    else if (k >= 3 && k <= 5) weight = w;
    else if (k == 6) variant = w;
    else if (isFontWeightNumber(w)) weight = w;
    else if (k != 2) break;  // "normal" may stand for any of the three
  }
  if (i == words.size() || !looksLikeFontSize(words[i])) return expandFontWordsLeniently(t, words);
  const std::string size = words[i++];
  if (i < words.size() && words[i] == "/" && i + 1 < words.size()) {
    lineHeight = words[i + 1];
    i += 2;
  } else if (i < words.size() && words[i].size() > 1 && words[i][0] == '/') {
    lineHeight = words[i++].substr(1);
  }
  for (; i < words.size(); ++i) family += (family.empty() ? "" : " ") + words[i];
  t.Set("font-style", style);
  t.Set("font-variant", variant);
  t.Set("font-weight", weight);
  t.Set("font-size", size);
  t.Set("line-height", lineHeight);
  if (!family.empty()) t.Set("font-family", family);
}

// The url() of a picture made absolute against the target's base; anything else as it is.
std::string resolvedImage(const TDeclarationTarget& t, std::string_view image) {
  return t.Base().empty() || !image.starts_with("url(") ? std::string(image) : ResolveStyleUrl(image, t.Base());
}

bool isImageWord(std::string_view w) {
  return w == "none" || w.starts_with("url(") ||
         (w.back() == ')' &&
          (w.starts_with("linear-gradient(") || w.starts_with("radial-gradient(") ||
           w.starts_with("repeating-linear-gradient(") || w.starts_with("repeating-radial-gradient(")));
}

bool isRepeatWord(std::string_view w) {
  return w == "repeat" || w == "no-repeat" || w == "repeat-x" || w == "repeat-y" || w == "space" || w == "round";
}

bool isBoxWord(std::string_view w) { return w == "border-box" || w == "padding-box" || w == "content-box"; }

// The words of a background layer outside parentheses, a "/" made a word of its own.
std::vector<std::string> backgroundWords(std::string_view layer) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (char c : layer) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      flush();
    } else if (depth == 0 && c == '/') {
      flush();
      words.emplace_back("/");
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

// A background of several layers, sizes, boxes or gradients: every longhand gets its list, layers that do not
// give one taking its initial value; the colour comes from the last layer.
bool expandBackgroundLayers(TDeclarationTarget& t, std::string_view value) {
  const std::vector<std::string_view> layers = splitTopLevel(value, ',');
  std::array<std::string, 7> lists;  // image, position, size, repeat, attachment, origin, clip
  std::string color = "transparent";
  for (size_t n = 0; n < layers.size(); ++n) {
    std::string image = "none", position, size, repeat, attachment = "scroll", origin, clip;
    bool afterSlash = false;
    for (const std::string& w : backgroundWords(layers[n])) {
      TColor c = 0;
      if (w == "/") {
        if (position.empty() || afterSlash) return false;
        afterSlash = true;
      } else if (afterSlash && size.find(' ') == std::string::npos &&
                 (w == "auto" || w == "cover" || w == "contain" || (!w.empty() && (isDigit(w[0]) || w[0] == '.')))) {
        size += (size.empty() ? "" : " ") + w;
      } else if (isImageWord(w)) {
        image = resolvedImage(t, w);
      } else if (isRepeatWord(w)) {
        repeat += (repeat.empty() ? "" : " ") + w;
      } else if (w == "scroll" || w == "fixed" || w == "local") {
        attachment = w;
      } else if (isBoxWord(w)) {
        (origin.empty() ? origin : clip) = w;
      } else if (n + 1 == layers.size() && ParseColor(w, true, c)) {
        color = w;
      } else {
        position += (position.empty() ? "" : " ") + w;
      }
    }
    if (afterSlash && size.empty()) return false;
    if (clip.empty()) clip = origin.empty() ? "border-box" : origin;
    const std::array<std::string, 7> items = {image,
                                              position.empty() ? "0% 0%" : position,
                                              size.empty() ? "auto" : size,
                                              repeat.empty() ? "repeat" : repeat,
                                              attachment,
                                              origin.empty() ? "padding-box" : origin,
                                              clip};
    for (size_t k = 0; k < items.size(); ++k) lists[k] += (n ? ", " : "") + items[k];
  }
  t.Set("background-color", color);
  t.Set("background-image", lists[0]);
  t.Set("background-position", lists[1]);
  t.Set("background-size", lists[2]);
  t.Set("background-repeat", lists[3]);
  t.Set("background-attachment", lists[4]);
  t.Set("background-origin", lists[5]);
  t.Set("background-clip", lists[6]);
  return true;
}

void ExpandBackgroundShorthand(TDeclarationTarget& t, std::string_view value) {
  // What older pages write (one layer of colour, picture, repeat, attachment and position) keeps the reading
  // it always had; the forms of today take the layered one.
  const std::vector<std::string> words = backgroundWords(value);
  const bool layered =
      splitTopLevel(value, ',').size() > 1 || std::any_of(words.begin(), words.end(), [](const auto& w) {
        return w == "/" || w == "space" || w == "round" || isBoxWord(w) ||
               (isImageWord(w) && !w.starts_with("url(") && w != "none");
      });
  if (layered && expandBackgroundLayers(t, value)) return;
  std::string rest(value);
  for (const std::string& g : ExtractFunctionGroups(rest)) {
    if (isColorFunction(g)) {
      t.Set("background-color", g);
    } else {
      t.Set("background-image", t.Base().empty() ? g : ResolveStyleUrl(g, t.Base()));
    }
  }
  std::vector<std::string> left;
  TColor color = 0;
  for (const std::string& w : SplitValueWords(rest, 6)) {
    if (ParseColor(w, true, color)) {
      t.Set("background-color", w);
    } else if (w == "none") {
      t.Set("background-image", "none");
    } else if (contains(w, "repeat")) {
      t.Set("background-repeat", w);
    } else if (w == "fixed" || w == "scroll") {
      t.Set("background-attachment", w);
    } else {
      left.push_back(w);
    }
  }
  if (left.empty()) return;
  std::string position;
  for (size_t i = left.size() >= 2 ? left.size() - 2 : 0; i < left.size(); ++i) position += left[i] + " ";
  t.Set("background-position", position);
}

// One to four radii for the corners (top-left, top-right, bottom-right, bottom-left), then after "/" as many
// vertical ones; without "/" each corner is round.
void ExpandBorderRadiusShorthand(TDeclarationTarget& t, std::string_view value) {
  const size_t slash = value.find('/');
  const auto corners = [](std::string_view part) -> std::optional<std::array<std::string, 4>> {
    std::vector<std::string> w;
    for (std::string_view word : splitTopLevel(trimAscii(part), ' '))
      if (!trimAscii(word).empty()) w.emplace_back(trimAscii(word));
    if (w.empty() || w.size() > 4) return std::nullopt;
    const size_t n = w.size();
    return std::array<std::string, 4>{w[0], w[n > 1 ? 1 : 0], w[n > 2 ? 2 : 0], w[n > 3 ? 3 : n > 1 ? 1 : 0]};
  };
  const auto x = corners(value.substr(0, slash));
  const auto y = slash == std::string_view::npos ? x : corners(value.substr(slash + 1));
  if (!x || !y) return;
  static constexpr std::array<std::string_view, 4> kNames = {"border-top-left-radius", "border-top-right-radius",
                                                             "border-bottom-right-radius", "border-bottom-left-radius"};
  for (size_t i = 0; i < 4; ++i) t.Set(kNames[i], (*x)[i] + " " + (*y)[i]);
}

void ExpandListStyleShorthand(TDeclarationTarget& t, std::string_view value) {
  for (const std::string& w : SplitValueWords(value, 6)) {
    if (contains(w, "url(")) {
      t.Set("list-style-image", t.Base().empty() ? w : ResolveStyleUrl(w, t.Base()));
    } else {
      t.Set("list-style-type", w);
    }
  }
}

bool isFlexNumber(std::string_view w) {
  if (w.empty()) return false;
  double n = 0;
  const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), n);
  return error == std::errc() && end == w.data() + w.size() && n >= 0;
}

// flex: none, auto, or up to two numbers (grow, shrink) and a basis in any order; a number alone makes the
// basis zero. A value that is none of these leaves the longhands as they were.
void ExpandFlexShorthand(TDeclarationTarget& t, std::string_view value) {
  const std::vector<std::string> words = SplitValueWords(value, 3);
  if (words.size() == 1 && (words[0] == "none" || words[0] == "auto")) {
    const bool none = words[0] == "none";
    t.Set("flex-grow", none ? "0" : "1");
    t.Set("flex-shrink", none ? "0" : "1");
    t.Set("flex-basis", "auto");
    return;
  }
  if (words.empty() || words.size() > 3) return;
  std::vector<std::string> numbers;
  std::string basis;
  bool lastWasNumber = false;
  for (const std::string& w : words) {
    const bool number = isFlexNumber(w);
    // The shrink factor only right after the grow factor.
    if (number && (numbers.empty() || (numbers.size() == 1 && lastWasNumber))) numbers.push_back(w);
    else if (number && w == "0" && basis.empty() && numbers.size() == 2) basis = "0px";  // a bare zero basis last
    else if (!number && basis.empty()) basis = w;
    else return;
    lastWasNumber = number;
  }
  t.Set("flex-grow", numbers.empty() ? "1" : numbers[0]);
  t.Set("flex-shrink", numbers.size() > 1 ? numbers[1] : "1");
  t.Set("flex-basis", basis.empty() ? "0%" : basis);
}

void ExpandFlexFlowShorthand(TDeclarationTarget& t, std::string_view value) {
  for (const std::string& w : SplitValueWords(value, 2)) {
    if (w == "row" || w == "row-reverse" || w == "column" || w == "column-reverse") t.Set("flex-direction", w);
    else t.Set("flex-wrap", w);
  }
}

// gap: the row gap, and the column gap (the same when not given).
void ExpandGapShorthand(TDeclarationTarget& t, std::string_view value) {
  const std::vector<std::string> words = SplitValueWords(value, 2);
  if (words.empty() || words.size() > 2) return;
  t.Set("row-gap", words[0]);
  t.Set("column-gap", words.back());
}

// One declaration: a shorthand expanded, anything else set as it is. V0 is the trimmed lower-case value.
void declareValue(TDeclarationTarget& t, const std::string& name, std::string_view v0) {
  // Generated text and quotes are lists of strings: their quotes are part of the value.
  // Grid templates are lists of strings too, one per row.
  const std::string_view v = keepsCase(name) || name.starts_with("grid") ? v0 : unquoteCss(v0);
  if (const auto longhands = expandGridShorthand(name, v)) {
    for (const auto& [longhand, value] : *longhands) t.Set(longhand, value);
    return;
  }
  switch (shorthandCode(name)) {
    case shMargin: return ExpandBoxShorthand(t, "margin-", "", v);
    case shPadding: return ExpandBoxShorthand(t, "padding-", "", v);
    case shBorderWidth: return ExpandBoxShorthand(t, "border-", "-width", v);
    case shBorderColor: return ExpandBoxShorthand(t, "border-", "-color", v);
    case shBorderStyle: return ExpandBoxShorthand(t, "border-", "-style", v);
    case shBorder:
    case shBorderTop:
    case shBorderRight:
    case shBorderBottom:
    case shBorderLeft:
    case shOutline: return ExpandBorderShorthand(t, name, v);
    case shFont: return ExpandFontShorthand(t, v0);
    case shBackground: return ExpandBackgroundShorthand(t, v);
    case shListStyle: return ExpandListStyleShorthand(t, v);
    case shFlex: return ExpandFlexShorthand(t, v);
    case shFlexFlow: return ExpandFlexFlowShorthand(t, v);
    case shGap: return ExpandGapShorthand(t, v);
    case shBorderRadius: return ExpandBorderRadiusShorthand(t, v);
    default:
      // Words longer than their line break where the room ends: kept apart from word-wrap, which older pages
      // write and whose reading stays theirs.
      if ((name == "overflow-wrap" && (v == "anywhere" || v == "break-word")) ||
          (name == "word-break" && v == "break-all"))
        return t.Set("word-wrap", "anywhere");
      if (name == "background-image" && !t.Base().empty() && contains(v, "url(")) {
        // A picture for each layer.
        std::string list;
        for (std::string_view image : splitTopLevel(v, ','))
          list += (list.empty() ? "" : ", ") + resolvedImage(t, trimAscii(image));
        t.Set(name, list);
      } else if (!t.Base().empty() && contains(v, "url(")) {
        t.Set(name, ResolveStyleUrl(v, t.Base()));
      } else {
        t.Set(name, v);
      }
  }
}

}  // namespace

std::vector<std::string_view> splitTopLevel(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[' || c == '(') {
      ++depth;
    } else if (c == ']' || c == ')') {
      if (depth > 0) --depth;
    } else if (c == separator && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

bool keepsCase(std::string_view name) { return name == "content" || name == "quotes"; }

std::string_view unquoteCss(std::string_view v) {
  if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A declaration as written: a trailing "!important" (blanks allowed after the "!") is taken off the value and
// marks the declaration.
void declare(TDeclarationTarget& t, const std::string& name, std::string_view v0) {
  bool important = false;
  if (const size_t bang = v0.rfind('!'); bang != std::string_view::npos) {
    if (lowerAscii(trimAscii(v0.substr(bang + 1))) == "important") {
      important = true;
      v0 = trimAscii(v0.substr(0, bang));
    }
  }
  t.setImportant(important);
  if (isCustomPropertyName(name)) return t.Set(name, v0);
  if (name == "all") {
    // A keyword every property takes, for every property the program keeps (direction and unicode-bidi,
    // which "all" leaves alone, are not among them; custom properties neither); any other value is invalid.
    if (cssWideKeyword(v0) == TCssWideKeyword::None) return;
    for (int i = 0; i < PropCount; ++i) t.Set(PropertyName(i), v0);
    return;
  }
  // An attr() of a type the property does not take makes the declaration invalid (generated text reads its
  // own attr()).
  const bool attr = !keepsCase(name) && mentionsAttr(v0);
  if (attr && !attrFitsProperty(name, v0)) return;
  if (cssWideKeyword(v0) != TCssWideKeyword::None) {
    // A grid shorthand's longhands, named by expanding a value every one of them takes.
    const bool templates = name == "grid" || name == "grid-template";
    if (const auto longhands = expandGridShorthand(name, templates ? "none" : "auto")) {
      for (const auto& longhand : *longhands) t.Set(longhand.first, v0);
      return;
    }
  }
  if (const int code = shorthandCode(name); code >= 0) {
    // A keyword every property takes goes to each longhand. A var() or attr() reference is only read once
    // the element's custom properties and attributes are known: each longhand keeps the whole declaration
    // until then.
    const std::vector<std::string_view>& longhands = kLonghands[static_cast<size_t>(code)];
    if (cssWideKeyword(v0) != TCssWideKeyword::None) {
      for (std::string_view l : longhands) t.Set(l, v0);
      return;
    }
    if (mentionsVar(v0) || attr) {
      const std::string pending = std::string(1, kPendingShorthand) + name + kPendingShorthand + std::string(v0);
      for (std::string_view l : longhands) t.Set(l, pending);
      return;
    }
  }
  declareValue(t, name, v0);
}

std::optional<std::string> longhandOfPending(std::string_view pending, std::string_view substituted,
                                             std::string_view longhand) {
  if (pending.size() < 2 || pending[0] != kPendingShorthand) return std::nullopt;
  const std::string shorthand(pending.substr(1, pending.find(kPendingShorthand, 1) - 1));
  class TCapture : public TDeclarationTarget {
   public:
    explicit TCapture(std::string_view wanted) : TDeclarationTarget(std::string()), wanted_(wanted) {}
    void Set(std::string_view name, std::string_view value) override {
      // "border" gives its style and colour to all four sides at once.
      const bool allSides = wanted_.starts_with("border-") && (name == "border-style" || name == "border-color") &&
                            wanted_.ends_with(name.substr(6));
      if (name == wanted_ || allSides) found = std::string(value);
    }
    std::optional<std::string> found;

   private:
    std::string_view wanted_;
  } capture(longhand);
  if (shorthandCode(shorthand) < 0 || mentionsVar(substituted) || mentionsAttr(substituted)) return std::nullopt;
  declare(capture, shorthand, substituted);
  return capture.found;
}

}  // namespace lumora::html

/*
 * Turns the text values of a property set's background, border-radius, box-shadow, opacity and
 * outline properties into the paint structures declared in css_box_paint.h. wordsOf and listOf
 * split a value at blanks and commas, and the parsers for lengths, positions, gradients and
 * shadows build on those pieces. backgroundLayersOf lines up the background longhand lists one
 * layer at a time. boxPaintOf gathers everything and returns null when nothing beyond a plain box
 * would be painted. Lengths come out in pixels at the element's em, ex and pixels per inch, while
 * percentages stay percentages.
 */
#include "html/style/css_box_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "html/style/css_declarations.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

// The words of Text outside parentheses and quotes (blanks of any kind between them).
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  int depth = 0;
  char quote = 0;
  // i runs one past the end, where a made-up blank closes the last word.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray ')' leaves depth at 0, so later blanks still split words.
      depth = std::max(0, depth - 1);
    } else if (blank && depth == 0) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
      continue;
    }
    // Quote marks and parentheses start or continue a word like any other character, so "rgb(1, 2,
    // 3) 10%" gives two words.
    if (start == std::string_view::npos) start = i;
  }
  return words;
}

std::vector<std::string_view> listOf(std::string_view text) {
  // Each item is trimmed of ASCII blanks. The views point into Text, so Text must outlive them.
  std::vector<std::string_view> items;
  for (std::string_view item : splitTopLevel(text, ',')) items.push_back(trimAscii(item));
  return items;
}

// Null when the property's value does not hold a string, which callers take as the property being
// unset.
const std::string* textOf(const TProperties& props, int index) { return std::get_if<std::string>(&props.prop(index)); }

// The colour Word names, currentcolor included.
std::optional<TColor> colorOf(std::string_view word, TColor currentColor) {
  // The match is exact, so only the lower-case keyword is recognised; callers such as outlineOf
  // lower-case the word first.
  if (word == "currentcolor") return currentColor;
  TColor c = 0;
  if (ParseColor(word, true, c)) return c;
  return std::nullopt;
}

std::optional<double> angleOf(std::string_view word) {
  char* end = nullptr;
  const std::string text(word);
  // Unit conversions traced: "1turn" gives 360, "100grad" gives 90, and "0" with no unit gives 0.
  // "45" with no unit gives nothing.
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  const std::string_view unit = std::string_view(text).substr(static_cast<size_t>(end - text.c_str()));
  if (unit == "deg") return v;
  if (unit == "rad") return v * 180 / std::numbers::pi;
  if (unit == "grad") return v * 0.9;
  if (unit == "turn") return v * 360;
  if (unit.empty() && v == 0) return 0.0;
  return std::nullopt;
}

bool isSideWord(std::string_view w) { return w == "left" || w == "right" || w == "top" || w == "bottom"; }

// Each item from index First is one to three words: a colour followed by zero, one or two
// positions. The result needs at least two stops.
std::optional<std::vector<TColorStop>> stopsOf(const std::vector<std::string_view>& items, size_t first,
                                               TColor currentColor, double em, double ex, int ppi) {
  std::vector<TColorStop> stops;
  for (size_t i = first; i < items.size(); ++i) {
    const std::vector<std::string_view> words = wordsOf(items[i]);
    if (words.empty() || words.size() > 3) return std::nullopt;
    const std::optional<TColor> color = colorOf(words[0], currentColor);
    if (!color) {
      // A colour hint (a lone position between two stops) moves the midpoint; drawn as a plain midpoint.
      if (words.size() == 1 && parseLengthPercent(words[0], em, ex, ppi) && !stops.empty()) continue;
      return std::nullopt;
    }
    TColorStop stop{*color, std::nullopt};
    for (size_t k = 1; k < words.size(); ++k) {
      const std::optional<TLengthPercent> at = parseLengthPercent(words[k], em, ex, ppi);
      if (!at) return std::nullopt;
      // Tracing "red 10% 20%": k=1 sets the position to 10%; k=2 first pushes red at 10% and then
      // sets 20%; the push after the loop adds red at 20%.
      if (k == 2) stops.push_back(stop);  // "red 10% 20%" is two stops of one colour
      stop.Position = at;
    }
    stops.push_back(stop);
  }
  // A double-position item counts as two stops, so a single item such as "red 0 50%" is enough.
  if (stops.size() < 2) return std::nullopt;
  return stops;
}

std::optional<TBackgroundBox> boxOf(std::string_view word) {
  if (word == "border-box") return TBackgroundBox::Border;
  if (word == "padding-box") return TBackgroundBox::Padding;
  if (word == "content-box") return TBackgroundBox::Content;
  return std::nullopt;
}

std::optional<TBackgroundRepeat> repeatOf(std::string_view word) {
  if (word == "repeat") return TBackgroundRepeat::Repeat;
  if (word == "no-repeat") return TBackgroundRepeat::NoRepeat;
  if (word == "space") return TBackgroundRepeat::Space;
  if (word == "round") return TBackgroundRepeat::Round;
  return std::nullopt;
}

// The item of a longhand's list for layer I: lists shorter than the image list repeat.
std::string_view itemFor(const std::vector<std::string_view>& list, size_t i) {
  // Example: with three images and positions "0 0, 50% 50%", layer 2 takes "0 0". An empty list
  // gives an empty view, which the parsers reject, so the layer keeps its defaults.
  return list.empty() ? std::string_view() : list[i % list.size()];
}

std::vector<std::string_view> listProp(const TProperties& props, int index) {
  const std::string* s = textOf(props, index);
  return s ? listOf(*s) : std::vector<std::string_view>();
}

std::string urlOf(std::string_view item) {
  // Only a lower-case "url(" prefix ending in ')' counts. Anything else, including "url()", gives
  // an empty string, which backgroundLayersOf takes as no picture.
  if (item.size() >= 5 && item.starts_with("url(") && item.back() == ')') {
    std::string_view inner = trimAscii(item.substr(4, item.size() - 5));
    return std::string(unquoteCss(inner));
  }
  return {};
}

std::optional<TCornerRadius> radiusOf(const TProperties& props, int index) {
  const std::string* s = textOf(props, index);
  if (!s) return std::nullopt;
  const std::vector<std::string_view> words = wordsOf(*s);
  // One word sets both radii; two words give the horizontal and then the vertical radius. A
  // negative radius makes the corner fall back to its default.
  if (words.empty() || words.size() > 2) return std::nullopt;
  const std::optional<TLengthPercent> x = parseLengthPercent(words[0], props.EmSize, props.ExSize, props.PixelsPerInch);
  const std::optional<TLengthPercent> y =
      words.size() == 2 ? parseLengthPercent(words[1], props.EmSize, props.ExSize, props.PixelsPerInch) : x;
  if (!x || !y || x->Value < 0 || y->Value < 0) return std::nullopt;
  return TCornerRadius{*x, *y};
}

}  // namespace

std::optional<TLengthPercent> parseLengthPercent(std::string_view word, double emSize, double exSize,
                                                 int pixelsPerInch) {
  word = trimAscii(word);
  if (word.empty()) return std::nullopt;
  const std::string text(word);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // std::isfinite rejects "inf" and "nan", which strtod accepts. Everything after the number is
  // taken as the unit.
  if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
  const std::string_view unit = std::string_view(text).substr(static_cast<size_t>(end - text.c_str()));
  if (unit == "%") return TLengthPercent{v, true};
  if (unit.empty()) {
    // Of the unitless numbers, only 0 is a length.
    if (v != 0) return std::nullopt;
    return TLengthPercent{0};
  }
  constexpr int kNoUnit = kUnsetLength;
  if (unit == "em") return TLengthPercent{v * emSize};
  if (unit == "ex") return TLengthPercent{v * exSize};
  if (unit == "px") return TLengthPercent{v};
  // Units other than %, em, ex and px go through ToPixels, which returns an int, so they come back
  // as whole pixels. A result equal to kUnsetLength counts as failure.
  const int px = ToPixels(word, false, 0, kNoUnit, emSize, exSize, pixelsPerInch);
  if (px == kNoUnit) return std::nullopt;
  return TLengthPercent{static_cast<double>(px)};
}

std::optional<TBoxPosition> parseBoxPosition(const std::vector<std::string_view>& words, double emSize, double exSize,
                                             int pixelsPerInch) {
  if (words.empty() || words.size() > 4) return std::nullopt;
  const auto length = [&](std::string_view w) { return parseLengthPercent(w, emSize, exSize, pixelsPerInch); };
  const auto keywordValue = [](std::string_view w) -> std::optional<double> {
    if (w == "left" || w == "top") return 0.0;
    if (w == "center") return 50.0;
    if (w == "right" || w == "bottom") return 100.0;
    return std::nullopt;
  };
  const auto vertical = [](std::string_view w) { return w == "top" || w == "bottom"; };
  const auto horizontal = [](std::string_view w) { return w == "left" || w == "right"; };
  // The start value is the centre, so a missing vertical word means 50%.
  TBoxPosition p{{50, true}, {50, true}};
  if (words.size() <= 2) {
    std::string_view x = words[0], y = words.size() == 2 ? words[1] : std::string_view("center");
    // A single vertical keyword belongs to Y. For example, "top" becomes x=center, y=top, giving X
    // 50% and Y 0%.
    if (words.size() == 1 && vertical(x)) std::swap(x, y);
    if (words.size() == 2 && (vertical(x) || horizontal(y))) {
      // Two keywords may come in either order; a length fixes the order.
      if (!keywordValue(x) || !keywordValue(y)) return std::nullopt;
      // Example: "top left" swaps to x=left, y=top. "top 10px" is rejected because its second word
      // is not a keyword.
      std::swap(x, y);
    }
    // This catches two keywords on one axis. For example, "left right" swaps to x=right, y=left
    // and then fails here.
    if (vertical(x) || horizontal(y)) return std::nullopt;
    const auto side = [&](std::string_view w) -> std::optional<TLengthPercent> {
      if (const std::optional<double> k = keywordValue(w)) return TLengthPercent{*k, true};
      return length(w);
    };
    const std::optional<TLengthPercent> lx = side(x), ly = side(y);
    if (!lx || !ly) return std::nullopt;
    p.X = *lx;
    p.Y = *ly;
    return p;
  }
  // Three or four words: each keyword with the offset that follows it (center takes none).
  bool haveX = false, haveY = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (!keywordValue(w)) return std::nullopt;
    std::optional<TLengthPercent> offset;
    // A word that is not a keyword is the offset of the keyword before it. For example, "right
    // 10px bottom 20%" gives X 10px from the right and Y 20% from the bottom.
    if (i + 1 < words.size() && !keywordValue(words[i + 1])) {
      if (w == "center") return std::nullopt;
      offset = length(words[++i]);
      if (!offset) return std::nullopt;
    }
    // center goes to the vertical axis only once X is taken, so "center top 10px" gives X 50%.
    const bool isY = vertical(w) || (w == "center" && haveX);
    // A second keyword for an axis that is already set, as in "top center right", makes the
    // position invalid.
    if (isY ? haveY : haveX) return std::nullopt;
    (isY ? haveY : haveX) = true;
    // A keyword with no offset gives 0% from its side, or 50% for center. For example, "right"
    // becomes 0% measured from the right.
    TLengthPercent value = offset ? *offset : TLengthPercent{*keywordValue(w) == 50 ? 50.0 : 0.0, true};
    const bool far = w == "right" || w == "bottom";
    if (isY) {
      p.Y = value;
      p.FromBottom = far;
    } else {
      p.X = value;
      p.FromRight = far;
    }
  }
  return p;
}

std::optional<TGradientImage> parseGradient(std::string_view text, TColor currentColor, double emSize, double exSize,
                                            int pixelsPerInch) {
  text = trimAscii(text);
  TGradientImage g;
  // If there is no '(', the name is the whole text, which the name check just below rejects.
  std::string_view name = text.substr(0, text.find('('));
  if (name.starts_with("-webkit-")) return std::nullopt;  // the old syntax measures angles the other way
  if (name.starts_with("repeating-")) {
    g.Repeating = true;
    // This removes the 10 characters of "repeating-".
    name.remove_prefix(10);
  }
  if (name != "linear-gradient" && name != "radial-gradient") return std::nullopt;
  g.Radial = name == "radial-gradient";
  const size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
  // This takes the text between the first '(' and the final ')'.
  const std::vector<std::string_view> items = listOf(text.substr(open + 1, text.size() - open - 2));
  if (items.empty()) return std::nullopt;
  const std::vector<std::string_view> head = wordsOf(items[0]);
  size_t first = 0;
  if (!g.Radial && !head.empty()) {
    if (head[0] == "to") {
      if (head.size() < 2 || head.size() > 3) return std::nullopt;
      int dx = 0, dy = 0;
      for (size_t i = 1; i < head.size(); ++i) {
        const std::string_view w = head[i];
        // left and right set the horizontal axis; top and bottom set the vertical one.
        int& axis = w == "left" || w == "right" ? dx : dy;
        // Each axis may be named once, so "to left right" is rejected.
        if (!isSideWord(w) || axis != 0) return std::nullopt;
        axis = w == "left" || w == "top" ? -1 : 1;
      }
      if (dx != 0 && dy != 0) {
        g.CornerX = dx;
        g.CornerY = dy;
      } else {
        // With only one side named: "to right" gives 90, "to left" 270, "to top" 0 and "to bottom"
        // 180.
        g.Angle = dx > 0 ? 90 : dx < 0 ? 270 : dy < 0 ? 0 : 180;
      }
      first = 1;
    } else if (head.size() == 1 && !colorOf(head[0], currentColor)) {
      const std::optional<double> angle = angleOf(head[0]);
      if (!angle) return std::nullopt;
      g.Angle = *angle;
      first = 1;
    }
  } else if (g.Radial && !head.empty() && !colorOf(head[0], currentColor)) {
    // [shape || size] [at position]
    size_t i = 0;
    std::vector<TLengthPercent> radii;
    bool ellipse = false;
    for (; i < head.size() && head[i] != "at"; ++i) {
      const std::string_view w = head[i];
      if (w == "circle") g.Circle = true;
      else if (w == "ellipse") ellipse = true;
      else if (w == "closest-side") g.Extent = TGradientImage::TExtent::ClosestSide;
      else if (w == "farthest-side") g.Extent = TGradientImage::TExtent::FarthestSide;
      else if (w == "closest-corner") g.Extent = TGradientImage::TExtent::ClosestCorner;
      else if (w == "farthest-corner") g.Extent = TGradientImage::TExtent::FarthestCorner;
      else if (const auto r = parseLengthPercent(w, emSize, exSize, pixelsPerInch); r && r->Value >= 0)
        radii.push_back(*r);
      else return std::nullopt;
    }
    if (g.Circle && ellipse) return std::nullopt;
    if (!radii.empty()) {
      // A single length with no percentage and no "ellipse" implies a circle.
      if (radii.size() == 1 && !ellipse && !radii[0].Percent) g.Circle = true;
      // A circle needs exactly one length with no percentage; an ellipse needs exactly two. For
      // example, "circle 10%" and "ellipse 20px" fail, while "20px 30%" gives an explicit ellipse.
      if (g.Circle ? radii.size() != 1 || radii[0].Percent : radii.size() != 2) return std::nullopt;
      g.Extent = TGradientImage::TExtent::Explicit;
      g.RadiusX = radii[0];
      // back() gives a circle the same radius on both axes.
      g.RadiusY = radii.back();
    }
    if (i < head.size()) {
      // The words after "at" form the centre.
      const std::vector<std::string_view> at(head.begin() + static_cast<std::ptrdiff_t>(i) + 1, head.end());
      const std::optional<TBoxPosition> centre = parseBoxPosition(at, emSize, exSize, pixelsPerInch);
      if (!centre) return std::nullopt;
      g.Centre = *centre;
    }
    first = 1;
  }
  std::optional<std::vector<TColorStop>> stops = stopsOf(items, first, currentColor, emSize, exSize, pixelsPerInch);
  if (!stops) return std::nullopt;
  g.Stops = std::move(*stops);
  return g;
}

std::optional<std::vector<TBoxShadow>> parseBoxShadows(std::string_view text, TColor currentColor, double emSize,
                                                       double exSize, int pixelsPerInch) {
  std::vector<TBoxShadow> shadows;
  // none gives an empty list, which is not the same as the nothing returned for an invalid value.
  if (trimAscii(text) == "none") return shadows;
  for (std::string_view item : listOf(text)) {
    TBoxShadow s;
    s.Color = currentColor;
    std::vector<double> lengths;
    bool colored = false;
    // The words may come in any order, but inset and the colour may each appear once. A repeated
    // one falls through to the length test and makes the whole list invalid.
    for (std::string_view w : wordsOf(item)) {
      if (w == "inset" && !s.Inset) {
        s.Inset = true;
      } else if (const auto c = colorOf(w, currentColor); c && !colored) {
        s.Color = *c;
        colored = true;
      } else if (const auto l = parseLengthPercent(w, emSize, exSize, pixelsPerInch); l && !l->Percent) {
        lengths.push_back(l->Value);
      } else {
        return std::nullopt;
      }
    }
    // Example: "inset 2px 3px 4px red" gives X 2, Y 3, Blur 4, Spread 0, inset and red. A negative
    // blur is rejected, but a negative spread is allowed.
    if (lengths.size() < 2 || lengths.size() > 4 || (lengths.size() > 2 && lengths[2] < 0)) return std::nullopt;
    s.X = lengths[0];
    s.Y = lengths[1];
    if (lengths.size() > 2) s.Blur = lengths[2];
    if (lengths.size() > 3) s.Spread = lengths[3];
    shadows.push_back(s);
  }
  return shadows;
}

bool TBoxPaint::rounded() const {
  // A corner counts only when both of its radii are above 0. A percentage is judged by its raw
  // value, so 50% counts.
  return std::any_of(Radii.begin(), Radii.end(), [](const TCornerRadius& r) { return r.X.Value > 0 && r.Y.Value > 0; });
}

std::vector<TBackgroundLayer> backgroundLayersOf(const TProperties& props, TColor currentColor) {
  std::vector<TBackgroundLayer> layers;
  std::vector<std::string_view> images = listProp(props, BackgroundImage);
  // When there is no image list, one layer is still made, so clip and the other longhands can
  // apply.
  if (images.empty()) images.emplace_back("none");  // one layer without a picture
  const std::vector<std::string_view> positions = listProp(props, BackgroundPosition);
  const std::vector<std::string_view> sizes = listProp(props, BackgroundSize);
  const std::vector<std::string_view> repeats = listProp(props, BackgroundRepeat);
  const std::vector<std::string_view> clips = listProp(props, BackgroundClip);
  const std::vector<std::string_view> origins = listProp(props, BackgroundOrigin);
  const std::vector<std::string_view> attachments = listProp(props, BackgroundAttachment);
  const double em = props.EmSize, ex = props.ExSize;
  const int ppi = props.PixelsPerInch;
  for (size_t i = 0; i < images.size(); ++i) {
    TBackgroundLayer layer;
    const std::string_view image = images[i];
    layer.Url = urlOf(image);
    // An item that is neither a picture nor a gradient (such as "none") leaves the layer drawing
    // nothing, but it still takes part in the count.
    if (layer.Url.empty()) {
      if (std::optional<TGradientImage> g = parseGradient(image, currentColor, em, ex, ppi))
        layer.Gradient = std::make_shared<const TGradientImage>(std::move(*g));
    }
    if (const auto p = parseBoxPosition(wordsOf(itemFor(positions, i)), em, ex, ppi)) layer.Position = *p;
    const std::vector<std::string_view> size = wordsOf(itemFor(sizes, i));
    // Otherwise the size is one or two words of auto or a non-negative length. A single word
    // leaves the height auto, and an invalid size keeps auto for both.
    if (size.size() == 1 && (size[0] == "cover" || size[0] == "contain")) {
      (size[0] == "cover" ? layer.Cover : layer.Contain) = true;
    } else if (!size.empty() && size.size() <= 2) {
      const auto side = [&](std::string_view w) -> std::optional<TLengthPercent> {
        if (w == "auto") return TLengthPercent{0, false, true};
        const auto l = parseLengthPercent(w, em, ex, ppi);
        return l && l->Value >= 0 ? l : std::nullopt;
      };
      const auto w = side(size[0]);
      const auto h = size.size() == 2 ? side(size[1]) : TLengthPercent{0, false, true};
      if (w && h) {
        layer.Width = *w;
        layer.Height = *h;
      }
    }
    const std::vector<std::string_view> repeat = wordsOf(itemFor(repeats, i));
    // repeat-x keeps X repeating and turns off Y; repeat-y does the reverse.
    if (repeat.size() == 1 && (repeat[0] == "repeat-x" || repeat[0] == "repeat-y")) {
      (repeat[0] == "repeat-x" ? layer.RepeatY : layer.RepeatX) = TBackgroundRepeat::NoRepeat;
    } else if (!repeat.empty() && repeat.size() <= 2) {
      // With a single word, back() is that same word, so "space" applies to both axes.
      const auto x = repeatOf(repeat[0]), y = repeatOf(repeat.back());
      if (x && y) {
        layer.RepeatX = *x;
        layer.RepeatY = *y;
      }
    }
    if (const auto clip = boxOf(itemFor(clips, i))) layer.Clip = *clip;
    if (const auto origin = boxOf(itemFor(origins, i))) layer.Origin = *origin;
    // Only the exact word "fixed" sets this; any other item leaves the attachment as scroll.
    layer.Fixed = itemFor(attachments, i) == "fixed";
    layers.push_back(std::move(layer));
  }
  return layers;
}

std::optional<TBoxOutline> outlineOf(const TProperties& props) {
  const std::string* style = textOf(props, OutlineStyle);
  if (!style) return std::nullopt;
  // Columns and their groups draw no box of their own.
  if (const std::string* display = textOf(props, Display)) {
    // The display value is compared after lower-casing and trimming.
    const std::string d = lowerAscii(trimAscii(*display));
    if (d == "table-column" || d == "table-column-group") return std::nullopt;
  }
  const std::string s = lowerAscii(trimAscii(*style));
  TBoxOutline outline;
  // auto is the platform's own ring: a plain line here.
  outline.Style = s == "auto" ? borderStyleCodeOf("solid") : borderStyleCodeOf(s);
  // A style code of 0 means no outline, which covers none as well as unknown words.
  if (outline.Style == 0) return std::nullopt;
  const auto length = [&](int index) -> std::optional<int> {
    const std::string* text = textOf(props, index);
    if (!text) return std::nullopt;
    const std::string w = lowerAscii(trimAscii(*text));
    if (w == "thin") return 1;
    if (w == "medium") return 3;
    if (w == "thick") return 5;
    const auto v = parseLengthPercent(w, props.EmSize, props.ExSize, props.PixelsPerInch);
    if (!v || v->Percent) return std::nullopt;
    // Clamping before rounding keeps the value in the range of an int. For example, "1e9px"
    // becomes 10000.
    return static_cast<int>(std::lround(std::clamp(v->Value, -10000.0, 10000.0)));
  };
  // A negative or unreadable width leaves the default of 3.
  if (const auto w = length(OutlineWidth); w && *w >= 0) outline.Width = *w;
  if (outline.Width == 0) return std::nullopt;
  if (const auto o = length(OutlineOffset)) outline.Offset = *o;
  // kColorNone stands for black (0) here and in boxPaintOf.
  const TColor current = props.colorValue() == kColorNone ? 0 : props.colorValue();
  outline.Color = current;
  if (const std::string* c = textOf(props, OutlineColor))
    if (const auto color = colorOf(lowerAscii(trimAscii(*c)), current)) outline.Color = *color;
  return outline;
}

std::shared_ptr<const TBoxPaint> boxPaintOf(const TProperties& props) {
  // Most boxes ask for none of it: asked of every block of a page, the answer comes without reading lists.
  const std::string* image = textOf(props, BackgroundImage);
  // Any string in these properties is enough to build the paint; whether each value is valid is
  // decided later.
  bool asked = image && trimAscii(*image) != "none";
  for (int i : {BackgroundClip, BorderTopLeftRadius, BorderTopRightRadius, BorderBottomRightRadius,
                BorderBottomLeftRadius, BoxShadow, Opacity})
    asked = asked || textOf(props, i);
  if (!asked) return nullptr;
  auto paint = std::make_shared<TBoxPaint>();
  const TColor current = props.colorValue() == kColorNone ? 0 : props.colorValue();
  paint->Layers = backgroundLayersOf(props, current);
  for (int corner = 0; corner < 4; ++corner)
    if (const auto r = radiusOf(props, BorderTopLeftRadius + corner)) paint->Radii[static_cast<size_t>(corner)] = *r;
  if (const std::string* s = textOf(props, BoxShadow)) {
    // An invalid shadow list leaves Shadows empty.
    if (auto shadows = parseBoxShadows(*s, current, props.EmSize, props.ExSize, props.PixelsPerInch))
      paint->Shadows = std::move(*shadows);
  }
  if (const std::string* s = textOf(props, Opacity)) {
    const std::string text(trimAscii(*s));
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(v)) {
      // A trailing '%' divides the number by 100. For example, "50%" gives 0.5, which becomes
      // lround(127.5) = 128; "0.3" gives 77.
      if (*end == '%') v /= 100;
      paint->Opacity = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  }
  // The colour is clipped to the bottom layer's box.
  const bool layered = std::any_of(paint->Layers.begin(), paint->Layers.end(),
                                   [](const TBackgroundLayer& l) { return !l.Url.empty() || l.Gradient; }) ||
                       (!paint->Layers.empty() && paint->Layers.back().Clip != TBackgroundBox::Border);
  // A box can ask for paint and still get null. For example, "border-radius: 0" or "opacity: 1" on
  // their own give null.
  if (!layered && !paint->rounded() && paint->Shadows.empty() && paint->Opacity == 255) return nullptr;
  return paint;
}

}  // namespace lumora::html

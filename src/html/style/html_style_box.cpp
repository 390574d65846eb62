/*
 * Holds each element's box properties (margins, paddings, border widths and styles, sizes,
 * offsets, colours) in a copy-on-write store that boxes share until one of them writes, and turns
 * those values into pixels for layout. getVMarginArray fills a box from the cascade's properties,
 * and TBoxPool::share then swaps in an equal store already pooled, found by its hash. The layout
 * readers take stored integers as they are and convert stored texts through ToPixels against a
 * base size, em and ex. Min and max sizes are kept apart in TSizeLimits, which exists only when an
 * element sets one, and background position, repeat and attachment are read straight from the
 * properties.
 */
#include "html/style/html_style_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace lumora::html {
namespace {

const std::string* str(const TPropValue& v) { return std::get_if<std::string>(&v); }

// A length that is not a string: the integer as given, `unset` for the unset marker or no value.
int intOr(const TVMarginArray& box, int index, int unset) {
  const int* n = box.integer(index);
  if (!n || *n == kUnsetLength) return unset;
  return *n;
}

// Finds the matching style slot by offset from BorderTopWidth, so the four width indices and the
// four style indices must keep the same order. A style code of 0 (or none stored) gives width 0
// whatever width is set. Keywords map to 2, 4 and 6 pixels; other text goes through ToPixels with
// 4 as its default, and an integer not set also gives 4.
int BorderWidth(const TVMarginArray& Box, int index, int base, double em, double ex) {
  const int styleIndex = index - BorderTopWidth + BorderTopStyle;
  if (intOr(Box, styleIndex, 0) == 0) return 0;  // no border drawn: no width either
  if (const std::string* s = Box.Text(index)) {
    const std::string w = lowerAscii(trimAscii(*s));
    if (w == "thin") return 2;
    if (w == "medium") return 4;
    if (w == "thick") return 6;
    return ToPixels(w, false, base, 4, em, ex, Box.pixelsPerInch());
  }
  return intOr(Box, index, 4);
}

int lengthOr(const TVMarginArray& box, int index, int base, int dflt, int unset, double em, double ex) {
  if (const std::string* s = box.Text(index)) return ToPixels(*s, false, base, dflt, em, ex, box.pixelsPerInch());
  return intOr(box, index, unset);
}

// The kParagraphSpace marker is not a pixel count: it becomes kParagraphSpacePixels and raises
// isParagraph so the caller can treat paragraph spacing apart from a plain margin.
int verticalMargin(const TVMarginArray& box, int index, int base, double em, double ex, bool& isParagraph) {
  isParagraph = false;
  if (const std::string* s = box.Text(index)) return ToPixels(*s, false, base, 0, em, ex, box.pixelsPerInch());
  const int* n = box.integer(index);
  if (!n || *n == kUnsetLength) return 0;
  if (*n == kParagraphSpace) {
    isParagraph = true;
    return kParagraphSpacePixels;
  }
  return *n;
}

}  // namespace

// The static holds its own reference to the empty store, so a box still on it never sees a use
// count of 1 and copies on its first write.
TVMarginArray::TVMarginArray() {
  // Blocks start empty by the thousand: they share one empty store.
  static const std::shared_ptr<const Rep> empty = std::make_shared<const Rep>();
  rep_ = empty;
}

// Copies the store whenever anyone else holds it (other boxes, the pool or the shared empty
// store), so a write never shows through another box; the const_cast is sound only because the
// store is then held by this box alone.
TVMarginArray::Rep& TVMarginArray::mut() {
  if (rep_.use_count() != 1) rep_ = std::make_shared<Rep>(*rep_);
  return const_cast<Rep&>(*rep_);
}

void TVMarginArray::setPixelsPerInch(int ppi) {
  // Comparing first spares the copy that mut() would make when the value is already right.
  if (rep_->pixelsPerInch != ppi) mut().pixelsPerInch = ppi;
}

void TVMarginArray::Set(int propIndex, const TPropValue& Value) { setIn(mut(), propIndex, Value); }

// An integer is kept inline; a double is written out with 17 significant digits and kept as text,
// so it reads back as a string; anything else clears the slot. For text, ints[k] is an index into
// texts: a slot that is already text overwrites its string in place, otherwise the string is
// appended.
void TVMarginArray::setIn(Rep& r, int propIndex, const TPropValue& value) {
  const size_t k = slot(propIndex);
  if (const int* n = std::get_if<int>(&value)) {
    r.kinds[k] = kInt;
    r.ints[k] = *n;
    return;
  }
  std::string text;
  if (const std::string* s = std::get_if<std::string>(&value)) {
    text = *s;
  } else if (const double* d = std::get_if<double>(&value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", *d);
    text = buffer;
  } else {
    r.kinds[k] = kEmpty;
    r.ints[k] = 0;
    return;
  }
  if (r.kinds[k] == kText) {
    r.texts[static_cast<size_t>(r.ints[k])] = std::move(text);
    return;
  }
  r.kinds[k] = kText;
  r.ints[k] = static_cast<int>(r.texts.size());
  r.texts.push_back(std::move(text));
}

// FNV-style mixing over the inline arrays and then every text, seeded with pixelsPerInch and the
// border-box flag so boxes differing only there hash apart. The second loop takes the bytes left
// over after the last whole 8-byte word, and the final shift folds high bits into the low ones.
size_t TVMarginArray::Rep::hash() const {
  // Eight bytes at a time: most entries are 0 or empty, and this runs for every block and cell.
  uint64_t h = static_cast<uint64_t>(pixelsPerInch) * 2 + (borderBox ? 1 : 0);
  const auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x100000001B3ull;
    }
    for (size_t i = bytes & ~size_t(7); i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  };
  mix(ints.data(), sizeof ints);
  mix(kinds.data(), sizeof kinds);
  for (const std::string& t : texts) mix(t.data(), t.size());
  return static_cast<size_t>(h ^ (h >> 29));
}

// Equal hashes are only candidates: each is compared in full before the box takes it. A store with
// no match joins the pool, which then holds it, so later writes to that box copy it first.
void TBoxPool::share(TVMarginArray& box) {
  const size_t h = box.rep_->hash();
  const auto [first, last] = reps_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    if (*it->second == *box.rep_) {
      box.rep_ = it->second;
      return;
    }
  }
  reps_.emplace(h, box.rep_);
}

// Integers win over text; a slot holding neither reads as monostate.
TPropValue TVMarginArray::operator[](int propIndex) const {
  if (const int* n = integer(propIndex)) return *n;
  if (const std::string* s = Text(propIndex)) return *s;
  return std::monostate{};
}

// Border styles are stored as numeric codes rather than text, because BorderWidth reads a code of
// 0 as no border.
void getVMarginArray(const TProperties& props, TVMarginArray& box) {
  TVMarginArray::Rep& r = box.mut();
  r.pixelsPerInch = props.PixelsPerInch;
  const std::string* sizing = str(props.prop(BoxSizing));
  r.borderBox = sizing && lowerAscii(trimAscii(*sizing)) == "border-box";
  for (int i = kFirstBoxValue; i <= kLastBoxValue; ++i) {
    if (i >= BorderTopStyle && i <= BorderLeftStyle) {
      const std::string* s = str(props.prop(i));
      TVMarginArray::setIn(r, i, s ? borderStyleCodeOf(*s) : 0);
    } else {
      TVMarginArray::setIn(r, i, props.prop(i));
    }
  }
}

// The height counts as fixed when it is a percentage or comes out above zero at base 0, so a
// percentage never reaches ToPixels here.
TBlockEdgeFill blockEdgeFill(const TVMarginArray& Box, double EmSize, double ExSize) {
  // As ConvertBoxArray converts them at a base width of 400, without converting the other values.
  constexpr int kBase = 400;
  auto filled = [&](int padding, int border) {
    return lengthOr(Box, padding, kBase, 0, 0, EmSize, ExSize) != 0 ||
           BorderWidth(Box, border, kBase, EmSize, ExSize) != 0;
  };
  const std::string* height = Box.Text(Height);
  const bool fixedHeight =
      (height && height->find('%') != std::string::npos) || lengthOr(Box, Height, 0, 0, 0, EmSize, ExSize) > 0;
  return {filled(PaddingTop, BorderTopWidth), filled(PaddingBottom, BorderBottomWidth), fixedHeight};
}

// AutoCount counts the horizontal margins written "auto" plus an auto width, so the caller can
// share the free width among them. Height and Top convert against BaseHeight and every other
// length against BaseWidth.
void ConvertBoxArray(const TVMarginArray& Box, int BaseWidth, int BaseHeight, double EmSize, double ExSize,
                     TMarginArray& Values, int& AutoCount) {
  AutoCount = 0;
  for (int i = kFirstBoxValue; i <= kLastBoxValue; ++i) {
    const int base = (i == Height || i == Top) ? BaseHeight : BaseWidth;
    switch (i) {
      case BackgroundColor:
      case BorderColor: Values[i] = intOr(Box, i, kColorNone); break;
      case MarginTop:
      case MarginBottom:
        Values[i] = 0;  // VerticalMargins decides these
        break;
      case MarginRight:
      case MarginLeft:
        if (const std::string* s = Box.Text(i); s && lowerAscii(trimAscii(*s)) == "auto") {
          Values[i] = kAutoLength;
          ++AutoCount;
        } else {
          Values[i] = lengthOr(Box, i, base, 0, 0, EmSize, ExSize);
        }
        break;
      case PaddingTop:
      case PaddingRight:
      case PaddingBottom:
      case PaddingLeft:
      case Height: Values[i] = lengthOr(Box, i, base, 0, 0, EmSize, ExSize); break;
      case BorderTopWidth:
      case BorderRightWidth:
      case BorderBottomWidth:
      case BorderLeftWidth: Values[i] = BorderWidth(Box, i, base, EmSize, ExSize); break;
      case Width:
        Values[i] = lengthOr(Box, i, base, kAutoLength, kAutoLength, EmSize, ExSize);
        if (Values[i] == kAutoLength) ++AutoCount;
        break;
      case Top:
      case Bottom:
      case Right:
      case Left: Values[i] = lengthOr(Box, i, base, kAutoLength, kAutoLength, EmSize, ExSize); break;
      default:  // border colours and style codes
        Values[i] = Box.integer(i) ? *Box.integer(i) : 0;
        break;
    }
  }
  // A percentage height is of the content: the vertical paddings and borders come off. So they do from any
  // given size of a border box.
  const int across = Values[PaddingLeft] + Values[PaddingRight] + Values[BorderLeftWidth] + Values[BorderRightWidth];
  const int down = Values[PaddingTop] + Values[PaddingBottom] + Values[BorderTopWidth] + Values[BorderBottomWidth];
  // A percentage height loses its vertical paddings and borders with no floor. With border-box, a
  // given height of 100 with 10 pixels of padding and 2 of border on top and bottom keeps 76, and
  // never less than 1. A width of 200 with the same edges on both sides keeps 176, and never less
  // than 0.
  if (const std::string* h = Box.Text(Height); h && h->find('%') != std::string::npos) {
    Values[Height] -= down;
  } else if (Box.borderBox() && Values[Height] > 0) {
    Values[Height] = std::max(1, Values[Height] - down);
  }
  if (Box.borderBox() && Values[Width] != kAutoLength) Values[Width] = std::max(0, Values[Width] - across);
}

void VerticalMargins(const TVMarginArray& Box, int BaseWidth, double EmSize, double ExSize, int& Top,
                     bool& TopIsParagraph, int& Bottom, bool& BottomIsParagraph) {
  Top = verticalMargin(Box, MarginTop, BaseWidth, EmSize, ExSize, TopIsParagraph);
  Bottom = verticalMargin(Box, MarginBottom, BaseWidth, EmSize, ExSize, BottomIsParagraph);
}

// Each of the four offsets is -1 when it has neither text nor a set integer.
void BoxPositions(const TVMarginArray& Box, double EmSize, double ExSize, std::array<int, 4>& positions) {
  for (int i = Top; i <= Left; ++i) {
    int r = -1;
    if (const std::string* s = Box.Text(i)) r = ToPixels(*s, false, -100, 0, EmSize, ExSize, Box.pixelsPerInch());
    else if (const int* n = Box.integer(i); n && *n != kUnsetLength) r = *n;
    positions[static_cast<size_t>(i - Top)] = r;
  }
}

void InlineBoxValues(const TVMarginArray& Box, int BaseWidth, double EmSize, double ExSize, TMarginArray& Values) {
  // Relies on the margin indices running straight into the padding indices, from MarginTop to
  // PaddingLeft.
  for (int i = MarginTop; i <= PaddingLeft; ++i) Values[i] = lengthOr(Box, i, BaseWidth, 0, 0, EmSize, ExSize);
  for (int i = BorderTopWidth; i <= BorderLeftWidth; ++i) Values[i] = BorderWidth(Box, i, BaseWidth, EmSize, ExSize);
  for (int i : {Width, Height}) Values[i] = lengthOr(Box, i, BaseWidth, kAutoLength, kAutoLength, EmSize, ExSize);
  if (!Box.borderBox()) return;
  if (Values[Width] != kAutoLength)
    Values[Width] = std::max(0, Values[Width] - Values[PaddingLeft] - Values[PaddingRight] - Values[BorderLeftWidth] -
                                    Values[BorderRightWidth]);
  if (Values[Height] != kAutoLength)
    Values[Height] = std::max(0, Values[Height] - Values[PaddingTop] - Values[PaddingBottom] - Values[BorderTopWidth] -
                                     Values[BorderBottomWidth]);
}

// Empty, "none" and "auto" give no limit, as does a percentage when base is negative. ToPixels
// falls back to -1 on text it cannot read, so any negative result also counts as no limit.
std::optional<int> TSizeLimits::pixels(int propIndex, int base) const {
  if (propIndex < MinWidth || propIndex > MaxHeight) return std::nullopt;
  const std::string t = lowerAscii(trimAscii(Text[static_cast<size_t>(propIndex - MinWidth)]));
  if (t.empty() || t == "none" || t == "auto") return std::nullopt;
  if (t.back() == '%' && base < 0) return std::nullopt;
  constexpr int kUnreadable = -1;
  const int v = ToPixels(t, false, base, kUnreadable, EmSize, ExSize, PixelsPerInch);
  if (v < 0) return std::nullopt;
  return v;
}

// Reads the max slot as minIndex + 1, so each Max index must follow its Min. The max is applied
// before the min, so the min wins when they conflict: size 500 with max 300 and min 400 gives 400.
int TSizeLimits::clamp(int axis, int size, int base) const {
  const int minIndex = axis == Height ? MinHeight : MinWidth;
  if (const auto most = pixels(minIndex + 1, base)) size = std::min(size, *most);
  if (const auto least = pixels(minIndex, base)) size = std::max(size, *least);
  return size;
}

// Stays null unless some limit has non-empty text, so elements without limits carry no allocation.
std::unique_ptr<TSizeLimits> sizeLimitsOf(const TProperties& props) {
  std::unique_ptr<TSizeLimits> limits;
  for (int i = MinWidth; i <= MaxHeight; ++i) {
    const std::string* s = str(props.prop(i));
    if (!s || s->empty()) continue;
    if (!limits) {
      limits = std::make_unique<TSizeLimits>();
      limits->EmSize = props.EmSize;
      limits->ExSize = props.ExSize;
      limits->PixelsPerInch = props.PixelsPerInch;
    }
    limits->Text[static_cast<size_t>(i - MinWidth)] = *s;
  }
  return limits;
}

// Only the first space splits, so at most two words are read; the rest after it is trimmed and
// taken as the second word.
void backgroundPositionOf(const TProperties& props, double emSize, double exSize, TBackgroundPosition& horizontal,
                          TBackgroundPosition& vertical) {
  horizontal = TBackgroundPosition{};
  vertical = TBackgroundPosition{};
  if (const std::string* s = str(props.prop(BackgroundPosition))) {
    const std::string text(trimAscii(lowerAscii(*s)));
    std::string words[2];
    int count = 0;
    if (!text.empty()) {
      const size_t sp = text.find(' ');
      words[count++] = text.substr(0, sp);
      if (sp != std::string::npos) {
        const std::string second(trimAscii(std::string_view(text).substr(sp + 1)));
        if (!second.empty()) words[count++] = second;
      }
    }
    // The first word normally fills the horizontal record and the second the vertical one; a side word
    // says for itself which record it fills.
    bool verticalFirst = false;
    for (int k = 0; k < count; ++k) {
      const std::string& w = words[k];
      TBackgroundPosition rec;
      // A vertical side word always fills the vertical record, and raises verticalFirst when it
      // comes first so the other word goes to the horizontal one. For "top 20%", the 20% lands in
      // horizontal.
      if (w == "top" || w == "bottom") {
        rec.PosType = w == "top" ? TBackgroundPosition::Kind::Top : TBackgroundPosition::Kind::Bottom;
        vertical = rec;
        if (k == 0) verticalFirst = true;
        continue;
      }
      if (w == "left" || w == "right") {
        rec.PosType = w == "left" ? TBackgroundPosition::Kind::LeftSide : TBackgroundPosition::Kind::RightSide;
        // When a horizontal side word comes second after a plain value, that value moves to
        // vertical. For "20% left", horizontal becomes left and vertical becomes 20%.
        if (k == 1 && !verticalFirst) vertical = horizontal;
        horizontal = rec;
        continue;
      }
      if (w == "center") {
        rec.PosType = TBackgroundPosition::Kind::Center;
      } else {
        rec.PosType = w.find('%') != std::string::npos ? TBackgroundPosition::Kind::Percentage
                                                       : TBackgroundPosition::Kind::Length;
        rec.Value = ToPixels(w, false, 100, 0, emSize, exSize, props.PixelsPerInch);
      }
      ((k == 0) != verticalFirst ? horizontal : vertical) = rec;
    }
    // A single word leaves the other axis centred: "top" centres horizontally, and "left" or "30%"
    // centres vertically.
    if (count == 1) (verticalFirst ? horizontal : vertical) = TBackgroundPosition{TBackgroundPosition::Kind::Center};
  }
  // With no repeat property both axes repeat; repeat-x turns off only the vertical repeat, and
  // repeat-y only the horizontal one.
  const std::string* rep = str(props.prop(BackgroundRepeat));
  const std::string r = rep ? lowerAscii(trimAscii(*rep)) : std::string();
  horizontal.RepeatD = r != "no-repeat" && r != "repeat-y";
  vertical.RepeatD = r != "no-repeat" && r != "repeat-x";
  const std::string* att = str(props.prop(BackgroundAttachment));
  const bool fixed = att && lowerAscii(trimAscii(*att)) == "fixed";
  horizontal.Fixed = vertical.Fixed = fixed;
}

}  // namespace lumora::html

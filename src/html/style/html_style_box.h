#pragma once
// The box values of a block (background and border colours, margins, paddings, border widths, colours and
// styles, width, height and positions) copied out of a property set and converted to pixels for layout.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "html/style/html_style_props.h"

namespace lumora::html {

inline constexpr int kFirstBoxValue = BackgroundColor;  // 9
inline constexpr int kLastBoxValue = Left;              // 36

// Indexed by the property index (9 to 36).
template <typename T>
class TBoxArray {
 public:
  T& operator[](int propIndex) { return v_[static_cast<size_t>(propIndex - kFirstBoxValue)]; }
  const T& operator[](int propIndex) const { return v_[static_cast<size_t>(propIndex - kFirstBoxValue)]; }

 private:
  std::array<T, kLastBoxValue - kFirstBoxValue + 1> v_{};
};
using TMarginArray = TBoxArray<int>;

// The box values of one block as the style gave them (the border styles 27 to 30 hold style codes). Every
// block and table cell keeps one for layout, and most blocks of a page carry the same values as many
// others: the values live in a shared, unchangeable store, which a change copies first (copy on write),
// and TBoxPool lets equal arrays of one document share one store.
class TVMarginArray {
 public:
  TVMarginArray();
  void Set(int propIndex, const TPropValue& Value);
  // The value as a property value (empty, an integer or text).
  TPropValue operator[](int propIndex) const;
  // The integer of an entry that holds one, else null.
  const int* integer(int propIndex) const {
    const size_t k = slot(propIndex);
    return rep_->kinds[k] == kInt ? &rep_->ints[k] : nullptr;
  }
  // The text of an entry that holds text, else null.
  const std::string* Text(int propIndex) const {
    const size_t k = slot(propIndex);
    return rep_->kinds[k] == kText ? &rep_->texts[static_cast<size_t>(rep_->ints[k])] : nullptr;
  }
  // Whether the entry holds the integer Value.
  bool holds(int propIndex, int value) const {
    const int* n = integer(propIndex);
    return n && *n == value;
  }
  // The display the lengths given in physical units (in, cm, pt, ...) are converted for.
  int pixelsPerInch() const { return rep_->pixelsPerInch; }
  // Whether width and height include the padding and border (box-sizing: border-box).
  bool borderBox() const { return rep_->borderBox; }
  void setPixelsPerInch(int ppi);

  bool operator==(const TVMarginArray& other) const { return rep_ == other.rep_ || *rep_ == *other.rep_; }

 private:
  friend class TBoxPool;
  friend void getVMarginArray(const TProperties& props, TVMarginArray& box);
  enum Kind : uint8_t { kEmpty, kInt, kText };
  static size_t slot(int propIndex) { return static_cast<size_t>(propIndex - kFirstBoxValue); }
  static constexpr size_t kCount = kLastBoxValue - kFirstBoxValue + 1;
  struct Rep {
    std::array<int, kCount> ints{};  // the integer, or for text its index in texts
    std::array<uint8_t, kCount> kinds{};
    std::vector<std::string> texts;
    int pixelsPerInch = kDefaultPixelsPerInch;
    bool borderBox = false;  // box-sizing: border-box
    bool operator==(const Rep&) const = default;
    size_t hash() const;
  };
  Rep& mut();
  static void setIn(Rep& r, int propIndex, const TPropValue& value);

  std::shared_ptr<const Rep> rep_;  // never null
};

// The stores of one document's box arrays: an array handed to share() afterwards uses the store of an
// equal array shared before (kept until Clear).
class TBoxPool {
 public:
  void share(TVMarginArray& box);
  void Clear() { reps_.clear(); }
  size_t count() const { return reps_.size(); }

 private:
  std::unordered_multimap<size_t, std::shared_ptr<const TVMarginArray::Rep>> reps_;
};

// Copies the box values of Props, border styles as codes.
void getVMarginArray(const TProperties& props, TVMarginArray& box);

// What stands at a block's top and bottom edges for its margins to pass: padding or a border (top, bottom),
// and a height of its own.
struct TBlockEdgeFill {
  bool Top = false, Bottom = false, FixedHeight = false;
};
TBlockEdgeFill blockEdgeFill(const TVMarginArray& Box, double EmSize, double ExSize);

// Pixels for every box value; BaseWidth is the containing width (the containing height for height and top).
// AutoCount counts the auto horizontal margins and an auto width. Top and bottom margins are left to
// VerticalMargins.
void ConvertBoxArray(const TVMarginArray& Box, int BaseWidth, int BaseHeight, double EmSize, double ExSize,
                     TMarginArray& Values, int& AutoCount);
void VerticalMargins(const TVMarginArray& Box, int BaseWidth, double EmSize, double ExSize, int& Top,
                     bool& TopIsParagraph, int& Bottom, bool& BottomIsParagraph);
// Top, bottom, right and left for placed boxes; -1 when not given, a percentage as minus the percentage.
void BoxPositions(const TVMarginArray& Box, double EmSize, double ExSize, std::array<int, 4>& positions);
// Margins, paddings, border widths, width and height of an inline element with a border or padding.
void InlineBoxValues(const TVMarginArray& Box, int BaseWidth, double EmSize, double ExSize, TMarginArray& Values);

// min-width, max-width, min-height and max-height of an element as given, with what their lengths convert
// with. Blocks, images and cells keep one when the element gives any.
struct TSizeLimits {
  std::array<std::string, 4> Text;  // MinWidth, MaxWidth, MinHeight, MaxHeight; empty when not given
  double EmSize = 16, ExSize = 8;
  int PixelsPerInch = kDefaultPixelsPerInch;
  // One limit (a property index from MinWidth to MaxHeight) in pixels, a percentage of Base: nothing when not
  // given, "none", "auto", negative or unreadable, or a percentage while Base is below 0 (not known).
  std::optional<int> pixels(int propIndex, int base) const;
  // Size within the limits of its axis (Width or Height): max-width first, then min-width, so min wins.
  int clamp(int axis, int size, int base) const;
};
// The limits Props gives, or null when it gives none.
std::unique_ptr<TSizeLimits> sizeLimitsOf(const TProperties& props);

// One axis of a background image's placement.
struct TBackgroundPosition {
  enum class Kind { Top = 0, Center, Bottom, LeftSide, RightSide, Percentage, Length };
  Kind PosType = Kind::Length;
  int Value = 0;
  bool RepeatD = true;
  bool Fixed = false;
};
// Horizontal and vertical records from background-position, -repeat and -attachment.
void backgroundPositionOf(const TProperties& props, double emSize, double exSize, TBackgroundPosition& horizontal,
                          TBackgroundPosition& vertical);

}  // namespace lumora::html

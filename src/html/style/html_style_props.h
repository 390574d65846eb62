#pragma once
// Property sets: the style properties of one element (or of one style-sheet rule), how a child's set
// starts from its parent's, and the stack of sets that mirrors the open elements while a page is built.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/style/css_values.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_font.h"
#include "html/style/html_style_select.h"

namespace lumora::html {

class TStyleList;
class TPropStack;

// The two layers of the cascade: declarations marked "!important" are applied after every normal one,
// the STYLE attribute's included.
enum class TRuleLayer { Normal, Important };

// The property index; the order is fixed (box values are copied out as a contiguous range).
// clang-format off
enum PropIndices : int {
  FontFamily, FontSize, FontStyle, FontWeight, TextAlign, TextDecoration, LetterSpacing, BorderStyle, Color,
  BackgroundColor, BorderColor, MarginTop, MarginRight, MarginBottom, MarginLeft, PaddingTop, PaddingRight,
  PaddingBottom, PaddingLeft, BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth,
  BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor, BorderTopStyle, BorderRightStyle,
  BorderBottomStyle, BorderLeftStyle, Width, Height, Top, Bottom, Right, Left, Visibility, LineHeight,
  BackgroundImage, BackgroundPosition, BackgroundRepeat, BackgroundAttachment, VerticalAlign, Position,
  ZIndex, ListStyleType, ListStyleImage, Float, Clear, TextIndent, PageBreakBefore, PageBreakAfter,
  PageBreakInside, TextTransform, WordWrap, FontVariant, BorderCollapse, Overflow, Display, WhiteSpace,
  MinWidth, MaxWidth, MinHeight, MaxHeight, BorderSpacing, FlexDirection, BoxSizing, Content, Quotes,
  CounterReset, CounterIncrement,
  // Grid layout (style/css_grid.*).
  GridTemplateColumns, GridTemplateRows, GridTemplateAreas, GridAutoColumns, GridAutoRows, GridAutoFlow,
  GridColumnStart, GridColumnEnd, GridRowStart, GridRowEnd, RowGap, ColumnGap, JustifyItems, AlignItems,
  JustifySelf, AlignSelf, JustifyContent, AlignContent, Order,
  // Flexible boxes (layout/html_layout_flex.*).
  FlexWrap, FlexGrow, FlexShrink, FlexBasis,
  // What boxes paint (style/css_box_paint.*).
  BackgroundSize, BackgroundClip, BackgroundOrigin, BorderTopLeftRadius, BorderTopRightRadius,
  BorderBottomRightRadius, BorderBottomLeftRadius, BoxShadow, Opacity,
  // Tables (layout/html_layout_table*).
  TableLayout, EmptyCells, CaptionSide,
  // Overflow by axis (layout/html_layout_block.cpp).
  OverflowX, OverflowY,
  // Outlines (style/css_box_paint.*).
  OutlineStyle, OutlineWidth, OutlineColor, OutlineOffset,
  PropCount
};
// clang-format on
static_assert(PropCount == 113);

// One bit per property: more properties than one 64-bit word holds.
class TPropBits {
 public:
  bool test(int i) const { return (w_[word(i)] >> (i & 63) & 1) != 0; }
  void set(int i) { w_[word(i)] |= bit(i); }
  void reset(int i) { w_[word(i)] &= ~bit(i); }
  bool any() const {
    for (uint64_t w : w_)
      if (w != 0) return true;
    return false;
  }
  TPropBits operator|(const TPropBits& other) const {
    TPropBits r;
    for (size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] | other.w_[k];
    return r;
  }
  TPropBits operator&(const TPropBits& other) const {
    TPropBits r;
    for (size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] & other.w_[k];
    return r;
  }
  // The bits set here and not in Other.
  TPropBits andNot(const TPropBits& other) const {
    TPropBits r;
    for (size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] & ~other.w_[k];
    return r;
  }
  // Calls F with the index of every bit set, in increasing order.
  template <typename F>
  void forEach(F&& f) const {
    for (size_t k = 0; k < kWords; ++k)
      for (uint64_t b = w_[k]; b != 0; b &= b - 1) f(static_cast<int>(k * 64) + std::countr_zero(b));
  }

 private:
  static constexpr size_t kWords = (PropCount + 63) / 64;
  static size_t word(int i) { return static_cast<size_t>(i) >> 6; }
  static uint64_t bit(int i) { return uint64_t{1} << (i & 63); }
  std::array<uint64_t, kWords> w_{};
};

// white-space: how spaces and line ends of the text are kept and where lines may break.
enum class TWhiteSpace { Normal, Pre, NoWrap, PreWrap, PreLine };
inline bool keepsSpaces(TWhiteSpace w) { return w == TWhiteSpace::Pre || w == TWhiteSpace::PreWrap; }
inline bool keepsLineEnds(TWhiteSpace w) { return w != TWhiteSpace::Normal && w != TWhiteSpace::NoWrap; }
inline bool wrapsLines(TWhiteSpace w) { return w != TWhiteSpace::Pre && w != TWhiteSpace::NoWrap; }

inline constexpr int kFirstBoxProp = MarginTop;  // 11 to 36 start as the unset-length marker
inline constexpr int kLastBoxProp = Left;

// The CSS name of a property, and the index of a CSS name (nothing for names outside the table).
std::string_view PropertyName(int index);
std::optional<int> propertyIndex(std::string_view name);
// Whether a child's set starts with the parent's value (word-wrap inherits except into TABLE).
bool propertyInherits(int index);

// A property value: empty (unset), an integer, a number or a string as written.
using TPropValue = std::variant<std::monostate, int, double, std::string>;
inline bool isEmpty(const TPropValue& v) { return std::holds_alternative<std::monostate>(v); }

// One property set.
class TProperties {
 public:
  TProperties();
  TProperties(const TProperties& other);
  TProperties& operator=(const TProperties& other);

  // Identifies the set (process-wide counter, a new number for every set created, copies included).
  uint64_t serialNumber() const { return serial_; }
  // A recycled set becomes a new one: a new serial number, no identity, no inline style, no cached font.
  void renew();

  // --- Building ---
  void InheritFrom(std::string_view Tag, const TProperties& Parent);
  // After an entry below was removed: take again from Parent every property not set here.
  void Reinherit(const TProperties& Parent);
  // Element: the element's record for selectors (attributes, siblings), kept in Element; null without one.
  void ApplyRules(const TStyleList& Styles, const TPropStack& Stack, size_t ParentIndex, std::string_view Tag,
                  std::string_view Class, std::string_view ID, std::string_view Pseudo, std::string_view Title,
                  const std::shared_ptr<TProperties>& InlineStyle,
                  const std::shared_ptr<TStyleElement>& Element = nullptr);
  // The set of a pseudo-element ("first-letter", ...) of the element at entry Index of Stack, made with
  // InheritFrom that element's set: takes the rules written for that pseudo-element. False when none
  // applies (the set is then left as it was).
  bool applyPseudoElementRules(const TStyleList& styles, const TPropStack& stack, size_t index,
                               std::string_view pseudoElement);
  // Copies every non-empty property of Source (box values only when given) and marks it set here.
  void MergeFrom(const TProperties& Source);
  // A value from an HTML attribute: ignored when the style sheet or inline style set the property.
  void AssignHint(TPropValue Value, int Index);
  // One declaration of a STYLE attribute.
  void SetInlineProperty(std::string_view PropertyName, std::string_view Value);
  void SetCharSet(uint8_t Set, int CodePage) {
    CharSet = Set;
    CodePage_ = CodePage;
  }
  void SetUTF8() { SetCharSet(0, 65001); }

  // --- raw access ---
  const TPropValue& prop(int i) const { return props_[static_cast<size_t>(i)]; }
  void setProp(int i, TPropValue v) {
    // A box value is never empty: unset, it holds the unset-length marker (InheritFrom relies on it).
    if (isEmpty(v) && i >= kFirstBoxProp && i <= kLastBoxProp) v = kUnsetLength;
    props_[static_cast<size_t>(i)] = std::move(v);
    pending_.reset(i);
    updateGiven(i);
    font_.reset();
  }
  bool setHere(int i) const { return setHere_[static_cast<size_t>(i)]; }
  // Whether property i holds a value the cascade still has to work out (a keyword every property takes, a
  // var() reference, a unit of the root's font or the viewport); only rule sets and STYLE attributes do.
  bool pending(int i) const { return pending_.test(i); }
  void setSetHere(int i, bool v) { setHere_[static_cast<size_t>(i)] = v; }
  int CodePage() const { return CodePage_; }

  // --- Custom properties ---
  // A "--name" declaration of a rule or STYLE attribute (the name as written, letter case kept).
  void setCustomProperty(std::string_view name, std::string_view value);
  // The element's custom properties, computed (null when neither it nor an ancestor declares any).
  const TCustomScope* customProperties() const { return customScope_.get(); }
  const TCustomDeclarations* customDeclarations() const { return customDeclarations_.get(); }

  // --- Fonts ---
  // The font this set describes, realised through Fonts on first use (which also sets EmSize and ExSize);
  // each call returns a copy.
  TMyFont MakeFont();
  // The font description of this set as a link font.
  ThtFontInfo fontInfo() const;
  bool hasFontInfo() const { return hasFontInfo_; }
  const TFontInfoArray& linkFonts() const { return fiArray_; }

  // --- Readers of finished values ---
  // The converted font size in points, or nothing while it is not a number.
  std::optional<double> fontSizePoints() const;
  TColor colorValue() const;  // "none" when unset
  TColor OwnColor() const;    // color when set here, else "none"
  TColor FontBackground() const { return FontBackground_; }
  void setFontBackground(TColor color) {
    FontBackground_ = color;
    font_.reset();
  }
  int BorderStyleCode() const;
  TListStyleCode ListStyleCode() const;
  std::optional<TVerticalAlign> verticalAlignment() const;
  // Drops every value that is not inherited (box values unset): what the content of a box made for an
  // element, or a pseudo-element, takes from it.
  void keepInheritedOnly();
  TSide FloatSide() const;
  TSide ClearSide() const;
  TPositionKind PositionKind() const;
  int ZIndexValue() const;
  bool NotDisplayed() const;       // display: none
  bool DisplaysAsTable() const;    // display: table or flow-root: a box of its own that floats stay out of
  bool DisplaysAsFlexRow() const;  // display: (inline-)flex, its items in a row (any flex-direction but a column)
  bool isVisible() const;          // visibility other than hidden
  TWhiteSpace whiteSpace() const;
  // overflow: hidden; with Today (pages of today) also auto, scroll and clip, whose boxes clip their content
  // just the same (scrolling one is the viewer's).
  bool ClipsOverflow(bool Today = false) const;
  bool CollapsesBorders() const;
  // border-spacing in pixels (its horizontal length), when a length is given.
  std::optional<int> borderSpacingPixels() const;
  std::string wordWrapValue() const;
  // page-break-before and -after "always", page-break-inside "avoid".
  void PageBreaks(bool& Before, bool& After, bool& InsideAvoid) const;
  // Line height in pixels, or -1 for "normal".
  int lineHeightPixels(double fontSize) const;
  int textIndentValue(bool& isPercent) const;
  std::string ListStyleImageUrl() const;
  std::string BackgroundImageUrl() const;  // empty for none

  // --- Identity of the element (recorded by ApplyRules) ---
  std::string PropTag, PropClass, PropID, PropPseudo, PropTitle;
  std::shared_ptr<TProperties> InlineStyle;
  // In the set of a STYLE attribute: its "!important" declarations, or null.
  std::shared_ptr<TProperties> ImportantPart;
  std::shared_ptr<TStyleElement> Element;
  std::string DefFontname;         // last resort for font-family
  uint8_t CharSet = 1;             // default character set
  double EmSize = 16, ExSize = 8;  // pixels; set when the font is realised
  TColor FontBackground_ = kColorNone;
  ITextMetrics* Fonts = nullptr;              // taken from the style list; copied down to children
  int PixelsPerInch = kDefaultPixelsPerInch;  // likewise
  double DefFontSize = 12;                    // the document's default size in points (size keywords)
  // Standards pages: the font size as a multiple of the default size when it comes from the default through
  // inheritance, em, % or a size keyword (0 when an absolute length gave it), and the size in points it gave
  // (a later hint that changed the size ends the relation). Text whose family is monospace alone scales the
  // multiple from the smaller monospace default, as browsers do (html_style_list.cpp).
  double SizeFactor = 0, SizeFactorPoints = 0;

 private:
  friend class TStyleList;
  void setPropertyFromText(int index, std::string_view value, bool inlineStyle, const std::string& selector,
                           TStyleList* list);
  // The ancestors of the set being built: up to two sets not on the stack (nearest first), then the stack
  // from ParentIndex down to entry 1.
  struct Ancestors {
    const TPropStack& Stack;
    size_t ParentIndex;
    std::array<const TProperties*, 2> Extra{};
  };
  void applyRulesTo(const TStyleList& styles, const Ancestors& chain, std::string_view tag, std::string_view className,
                    std::string_view idName, std::string_view pseudo, std::string_view title,
                    const std::shared_ptr<TProperties>& inlineStyle, const TStyleElement* element);
  void applyOnePass(const TStyleList& styles, const Ancestors& chain, std::string_view tag, std::string_view className,
                    std::string_view idName, std::string_view pseudo, TRuleLayer layer);
  void buildLinkFonts(const TStyleList& styles, const Ancestors& chain, std::string_view tag,
                      std::string_view className, std::string_view idName, std::string_view title,
                      const std::shared_ptr<TProperties>& inlineStyle);
  void mergeIntoLinkFonts(int index, const TPropValue& v);
  // Stores Text as a value to work out in the cascade when it is one; false when it is an ordinary value.
  bool storePending(int index, const std::string& text);
  // The end of the cascade (html_style_computed.cpp): custom properties, then the pending values.
  void computeValues(const TStyleList& styles, const TProperties* parent, const Ancestors& chain);
  void computeValue(const TStyleList& styles, const TProperties* parent, int index, const TContextUnits& units);
  void setFromKeyword(const TStyleList& styles, const TProperties* parent, int index, TCssWideKeyword keyword);
  // Standards pages: the font size from the multiple Factor of the default (see SizeFactor).
  void applySizeFactor(const TStyleList& styles, double factor);

  // Whether property i holds a value a merge would copy (not empty, not an unset box value). A property not
  // given holds nothing, or the unset-length marker when it is a box value.
  bool given(int i) const;
  void updateGiven(int i) {
    if (given(i)) given_.set(i);
    else given_.reset(i);
  }
  void updateAllGiven() {
    for (int i = 0; i < PropCount; ++i) updateGiven(i);
  }

  uint64_t serial_;
  TPropBits given_;
  TPropBits pending_;
  // A rule's or STYLE attribute's own custom declarations (shared by copies until one changes).
  std::shared_ptr<TCustomDeclarations> customDeclarations_;
  // While the cascade runs: the declarations merged so far, in order.
  std::vector<std::shared_ptr<const TCustomDeclarations>> mergedCustom_;
  std::shared_ptr<const TCustomScope> customScope_;
  int CodePage_ = 0;
  std::array<TPropValue, PropCount> props_;
  std::array<bool, PropCount> setHere_{};
  bool hasFontInfo_ = false;
  TFontInfoArray fiArray_;
  std::optional<TMyFont> font_;
};

// The sets of the open elements. Entry 0 is the document's default rule.
class TPropStack {
 public:
  size_t count() const { return items_.size(); }
  TProperties& operator[](size_t i) { return *items_[i]; }
  const TProperties& operator[](size_t i) const { return *items_[i]; }
  TProperties& last() { return *items_.back(); }
  TProperties& push(std::unique_ptr<TProperties> p) {
    items_.push_back(std::move(p));
    lastChild_.emplace_back();
    return *items_.back();
  }
  // The last element closed as a child of entry I (the previous sibling of its next child), or null.
  const std::shared_ptr<TStyleElement>& lastChild(size_t i) const { return lastChild_[i]; }
  // A set for the next push: one given back by an earlier pop when there is one (a page pushes a set for
  // every element, and reusing them saves the allocations of a large object and of its strings), with a
  // serial number of its own. The caller fills it with InheritFrom before anything else.
  std::unique_ptr<TProperties> newEntry();
  void pop() { erase(items_.size() - 1); }
  // Removes the top entry as if it had never been pushed: a set made only to look ahead is no element's
  // previous sibling.
  void withdraw() {
    if (items_.size() <= 1) return;
    recycle(std::move(items_.back()));
    items_.pop_back();
    lastChild_.pop_back();
  }
  // Removes entry I (the builder's end tag that closes an element below the top).
  void erase(size_t i) {
    if (i > 0 && items_[i]->Element) lastChild_[i - 1] = items_[i]->Element;
    recycle(std::move(items_[i]));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    lastChild_.erase(lastChild_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  void Clear() {
    items_.clear();
    lastChild_.clear();
    spare_.clear();
  }

 private:
  void recycle(std::unique_ptr<TProperties> p) {
    if (spare_.size() < kMaxSpare) spare_.push_back(std::move(p));
  }
  static constexpr size_t kMaxSpare = 64;
  std::vector<std::unique_ptr<TProperties>> items_;
  std::vector<std::shared_ptr<TStyleElement>> lastChild_;  // beside items_
  std::vector<std::unique_ptr<TProperties>> spare_;
};

}  // namespace lumora::html

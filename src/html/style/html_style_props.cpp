/*
 * Keeps one element's computed style as a fixed array of property values indexed by property
 * number, with bit sets for which values are given, which were set on this element itself and
 * which are still pending. InheritFrom starts an element from its parent's set, MergeFrom lays the
 * sheet rules' sets over it, setPropertyFromText parses single declarations, and the accessors
 * turn stored text into codes, pixels or colors. MakeFont builds and caches the element's font
 * until a change to the values drops the cache. Every set, copy or recycled set takes a new serial
 * from one shared counter.
 */
#include "html/style/html_style_props.h"

#include <cstdlib>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>

#include "html/style/css_declarations.h"
#include "html/style/css_generated_content.h"
#include "html/style/html_style_list.h"

namespace lumora::html {
namespace {

// Shared by every set; atomic, so sets made on different threads still draw distinct serials.
std::atomic<uint64_t> serialCounter{0};

// clang-format off
constexpr std::string_view kNames[PropCount] = {
    "font-family", "font-size", "font-style", "font-weight", "text-align", "text-decoration",
    "letter-spacing", "border-style", "color", "background-color", "border-color", "margin-top",
    "margin-right", "margin-bottom", "margin-left", "padding-top", "padding-right", "padding-bottom",
    "padding-left", "border-top-width", "border-right-width", "border-bottom-width", "border-left-width",
    "border-top-color", "border-right-color", "border-bottom-color", "border-left-color", "border-top-style",
    "border-right-style", "border-bottom-style", "border-left-style", "width", "height", "top", "bottom",
    "right", "left", "visibility", "line-height", "background-image", "background-position",
    "background-repeat", "background-attachment", "vertical-align", "position", "z-index", "list-style-type",
    "list-style-image", "float", "clear", "text-indent", "page-break-before", "page-break-after",
    "page-break-inside", "text-transform", "word-wrap", "font-variant", "border-collapse", "overflow",
    "display", "white-space", "min-width", "max-width", "min-height", "max-height", "border-spacing",
    "flex-direction", "box-sizing", "content", "quotes", "counter-reset", "counter-increment",
    "grid-template-columns", "grid-template-rows", "grid-template-areas", "grid-auto-columns", "grid-auto-rows",
    "grid-auto-flow", "grid-column-start", "grid-column-end", "grid-row-start", "grid-row-end", "row-gap",
    "column-gap", "justify-items", "align-items", "justify-self", "align-self", "justify-content",
    "align-content", "order", "flex-wrap", "flex-grow", "flex-shrink", "flex-basis",
    "background-size", "background-clip", "background-origin", "border-top-left-radius", "border-top-right-radius",
    "border-bottom-right-radius", "border-bottom-left-radius", "box-shadow", "opacity",
    "table-layout", "empty-cells", "caption-side", "overflow-x", "overflow-y",
    "outline-style", "outline-width", "outline-color", "outline-offset"};

// Box properties occupy one contiguous index range and hold kUnsetLength rather than an empty
// value when not given.
bool isBox(int i) { return i >= kFirstBoxProp && i <= kLastBoxProp; }

// Null when the value holds a number or nothing rather than text.
const std::string* stringOf(const TPropValue& v) { return std::get_if<std::string>(&v); }

std::string lowerTrim(std::string_view s) { return lowerAscii(trimAscii(s)); }

// The address inside url(...), or empty when the text is not of that form. Example: the value url(
// "a.png" ) passes the prefix test (case-insensitive) and the closing parenthesis, the inner text
// trims to "a.png" with its quotes, and the matching quotes are stripped to give a.png. Five is
// the length of the shortest accepted form, "url()".
std::string urlInside(const std::string* s) {
  if (!s) return {};
  std::string_view v = trimAscii(*s);
  if (v.size() < 5 || lowerAscii(v.substr(0, 4)) != "url(" || v.back() != ')') return {};
  // Four characters drop "url(" and one more drops the closing ")".
  v = trimAscii(v.substr(4, v.size() - 5));
  // A sheet of the page itself keeps the address as written, quotes and all.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}
// clang-format on

}  // namespace

// Out of range gives an empty view rather than failing.
std::string_view PropertyName(int index) {
  return index >= 0 && index < PropCount ? kNames[index] : std::string_view();
}

// A linear scan with exact comparison, so the name must already be trimmed and lower case
// (SetInlineProperty does both).
std::optional<int> propertyIndex(std::string_view name) {
  for (int i = 0; i < PropCount; ++i)
    if (kNames[i] == name) return i;
  return std::nullopt;
}

// The listed properties and the whole box range do not pass to children; every other property
// does.
bool propertyInherits(int i) {
  // clang-format off
  switch (i) {
    case BorderStyle: case BackgroundColor: case BorderColor: case BackgroundImage: case BackgroundPosition:
    case BackgroundRepeat: case BackgroundAttachment: case Position: case Float: case Clear:
    case PageBreakBefore: case PageBreakAfter: case PageBreakInside: case BorderCollapse: case Overflow:
    case Display: case MinWidth: case MaxWidth: case MinHeight: case MaxHeight: case FlexDirection: case BoxSizing:
    case Content: case CounterReset: case CounterIncrement: case FlexWrap: case FlexGrow: case FlexShrink:
    case FlexBasis: case Order: case JustifyContent: case AlignItems: case AlignSelf: case AlignContent: case RowGap:
    case ColumnGap:
    case BackgroundSize: case BackgroundClip:
    case BackgroundOrigin: case BorderTopLeftRadius: case BorderTopRightRadius: case BorderBottomRightRadius:
    case BorderBottomLeftRadius: case BoxShadow: case Opacity: case TableLayout: case OverflowX: case OverflowY:
    case OutlineStyle: case OutlineWidth: case OutlineColor: case OutlineOffset:
      return false;
    default:
      // The range runs from grid-template-columns to order in the name table, so it also catches
      // justify-items and justify-self, which the case list does not name.
      if (i >= GridTemplateColumns && i <= Order) return false;  // none of grid's properties inherits
      return !isBox(i);
  }
  // clang-format on
}

// Every box value starts as the unset length; z-index starts at 0 and counts as given from the
// outset.
TProperties::TProperties() : serial_(++serialCounter) {
  for (int i = kFirstBoxProp; i <= kLastBoxProp; ++i) props_[static_cast<size_t>(i)] = kUnsetLength;
  props_[ZIndex] = 0;
  given_.set(ZIndex);
}

// Judged from the stored value, not from the given bits: empty, or a box value still at
// kUnsetLength, is not given.
bool TProperties::given(int i) const {
  const TPropValue& v = props_[static_cast<size_t>(i)];
  if (isEmpty(v)) return false;
  if (isBox(i)) {
    if (const int* n = std::get_if<int>(&v); n && *n == kUnsetLength) return false;
  }
  return true;
}

// Goes through assignment, so a copy also takes a serial of its own.
TProperties::TProperties(const TProperties& other) { *this = other; }

// Readies a recycled set for another element: a fresh serial, and the per-element links, font
// cache, pending bits and custom-property data are dropped. The value array and given bits are
// left as they are.
void TProperties::renew() {
  serial_ = ++serialCounter;
  PropClass.clear();
  PropID.clear();
  PropPseudo.clear();
  InlineStyle.reset();
  ImportantPart.reset();
  Element.reset();
  font_.reset();
  pending_ = {};
  customDeclarations_.reset();
  mergedCustom_.clear();
  customScope_.reset();
}

// Reuses a spare set when one exists; renewing it first means it never carries the serial it had
// before.
std::unique_ptr<TProperties> TPropStack::newEntry() {
  if (spare_.empty()) return std::make_unique<TProperties>();
  std::unique_ptr<TProperties> p = std::move(spare_.back());
  spare_.pop_back();
  p->renew();
  return p;
}

// Copies every member except the serial, which becomes new.
TProperties& TProperties::operator=(const TProperties& other) {
  PropTag = other.PropTag;
  PropClass = other.PropClass;
  PropID = other.PropID;
  PropPseudo = other.PropPseudo;
  PropTitle = other.PropTitle;
  InlineStyle = other.InlineStyle;
  ImportantPart = other.ImportantPart;
  Element = other.Element;
  DefFontname = other.DefFontname;
  CharSet = other.CharSet;
  EmSize = other.EmSize;
  ExSize = other.ExSize;
  FontBackground_ = other.FontBackground_;
  Fonts = other.Fonts;
  PixelsPerInch = other.PixelsPerInch;
  DefFontSize = other.DefFontSize;
  SizeFactor = other.SizeFactor;
  SizeFactorPoints = other.SizeFactorPoints;
  CodePage_ = other.CodePage_;
  hasFontInfo_ = other.hasFontInfo_;
  if (hasFontInfo_) fiArray_ = other.fiArray_;  // the link fonts mean nothing without the flag
  font_ = other.font_;
  props_ = other.props_;
  given_ = other.given_;
  pending_ = other.pending_;
  customDeclarations_ = other.customDeclarations_;
  mergedCustom_ = other.mergedCustom_;
  customScope_ = other.customScope_;
  setHere_ = other.setHere_;
  serial_ = ++serialCounter;  // a copy is a set of its own
  return *this;
}

// Two paths. Under a SPAN or a row group (THEAD, TBODY, TFOOT) the child copies every value,
// non-inheriting ones included. Under any other parent only the inheriting values the parent gives
// are taken.
void TProperties::InheritFrom(std::string_view Tag, const TProperties& Parent) {
  PropTag = std::string(Tag);
  pending_ = {};
  customDeclarations_.reset();
  mergedCustom_.clear();
  customScope_ = Parent.customScope_;
  const std::string& ptag = Parent.PropTag;
  const bool fromSpan = ptag == "span";
  const bool fromRowGroup = ptag == "thead" || ptag == "tbody" || ptag == "tfoot";
  const bool isTable = Tag == "table";
  setHere_ = {};
  if (fromSpan || fromRowGroup) {
    props_ = Parent.props_;
    given_ = Parent.given_;
    // A SPAN's child keeps everything but the border style, which is emptied and marked not given.
    if (fromSpan) {
      props_[BorderStyle] = std::monostate{};
      given_.reset(BorderStyle);
    } else {
      // A row group's child also keeps the parent's set-here marks, so those values count as set
      // on the child for Reinherit, OwnColor and AssignHint.
      setHere_ = Parent.setHere_;
    }
  } else {
    // Built once, on the first call; C++ initialises a function-local static only once, even under
    // concurrent calls.
    static const TPropBits inheritMask = [] {
      TPropBits m;
      for (int i = 0; i < PropCount; ++i)
        if (propertyInherits(i)) m.set(i);
      return m;
    }();
    // Only the values that change are written (this runs for every element of a page): a property given
    // neither here nor by the parent is already empty, or the unset length for a box value.
    const TPropBits inherited = Parent.given_ & inheritMask;
    given_.andNot(inherited).forEach([&](int i) {
      if (isBox(i)) props_[static_cast<size_t>(i)] = kUnsetLength;
      else props_[static_cast<size_t>(i)] = std::monostate{};
    });
    inherited.forEach([&](int i) { props_[static_cast<size_t>(i)] = Parent.props_[static_cast<size_t>(i)]; });
    given_ = inherited;
    // A TABLE starts at word-wrap normal and marks it given, whatever its ancestors carry.
    if (isTable) {
      props_[WordWrap] = std::string("normal");
      given_.set(WordWrap);
    }
  }
  // Font and unit state is taken from the parent on both paths; the cached font is dropped because
  // the values changed.
  DefFontname = Parent.DefFontname;
  FontBackground_ = Parent.FontBackground_;
  CharSet = Parent.CharSet;
  CodePage_ = Parent.CodePage_;
  PropTitle = Parent.PropTitle;
  EmSize = Parent.EmSize;
  ExSize = Parent.ExSize;
  Fonts = Parent.Fonts;
  PixelsPerInch = Parent.PixelsPerInch;
  DefFontSize = Parent.DefFontSize;
  SizeFactor = Parent.SizeFactor;
  SizeFactorPoints = Parent.SizeFactorPoints;
  hasFontInfo_ = Parent.hasFontInfo_;
  if (hasFontInfo_) fiArray_ = Parent.fiArray_;  // the link fonts mean nothing without the flag
  font_.reset();
}

// Runs the loop over all properties, not only the given ones, so values the old parent gave are
// overwritten by the new parent's, empty included; updateAllGiven then rebuilds the bits from the
// values.
void TProperties::Reinherit(const TProperties& Parent) {
  // Only inheriting properties follow the new parent: a box value or background of the removed element must
  // not reappear on this one.
  for (int i = 0; i < PropCount; ++i)
    if (!setHere(i) && propertyInherits(i)) props_[static_cast<size_t>(i)] = Parent.props_[static_cast<size_t>(i)];
  updateAllGiven();
  font_.reset();
  // Inside a link the link fonts stay; an element that was only inside a removed link loses them.
  if (PropPseudo != "link" && !Parent.hasFontInfo_) hasFontInfo_ = false;
}

// A value the source gives stops being pending here, and the source's own pending values become
// pending. Example: pending {FontSize} merged with a source that gives a resolved FontSize and has
// nothing pending leaves nothing pending.
void TProperties::MergeFrom(const TProperties& Source) {
  // Only the properties the source gives; a rule usually sets a handful of the sixty-five.
  if (pending_.any() || Source.pending_.any()) pending_ = pending_.andNot(Source.given_) | Source.pending_;
  // Each merged source's custom declarations are kept in merge order.
  if (Source.customDeclarations_) mergedCustom_.push_back(Source.customDeclarations_);
  Source.given_.forEach([&](int i) {
    const TPropValue& v = Source.prop(i);
    props_[static_cast<size_t>(i)] = v;
    setHere_[static_cast<size_t>(i)] = true;
    given_.set(i);
    // A value still to be worked out reaches the link fonts once it is.
    if (hasFontInfo_ && !Source.pending_.test(i)) mergeIntoLinkFonts(i, v);
    // The background also goes to FontBackground_, which fontInfo reports as the font's
    // background.
    if (i == BackgroundColor) {
      if (const int* c = std::get_if<int>(&v)) FontBackground_ = *c;
    }
  });
  // The cached font no longer matches the values.
  font_.reset();
}

// Applies one property to every link font entry. A size given as text is worked out against that
// entry's current size, and style words go through applyFontStyleWord on top of the entry's style.
void TProperties::mergeIntoLinkFonts(int index, const TPropValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  for (ThtFontInfo& f : fiArray_) {
    switch (index) {
      case FontFamily:
        if (s) f.iName = resolveFontFamily(*s, Fonts, f.iName);
        break;
      case FontSize:
        if (s) f.iSize = ToPoints(*s, f.iSize, DefFontSize, PixelsPerInch);
        else if (const double* d = std::get_if<double>(&v)) f.iSize = *d;
        break;
      case FontStyle:
      case FontWeight:
      case TextDecoration:
        if (s) f.iStyle = applyFontStyleWord(f.iStyle, index, *s);
        break;
      case LetterSpacing: std::visit([&](const auto& x) { f.iCharExtra = x; }, v); break;
      case Color:
        if (const int* c = std::get_if<int>(&v)) f.iColor = *c;
        break;
      case BackgroundColor:
        if (const int* c = std::get_if<int>(&v)) f.ibgColor = *c;
        break;
      default: break;
    }
  }
}

// Falls back to DefFontname when no family text is stored and to DefFontSize when the size is not
// a number yet. Style, weight and decoration words are applied in that order onto the default
// style.
ThtFontInfo TProperties::fontInfo() const {
  ThtFontInfo f;
  const std::string* family = std::get_if<std::string>(&prop(FontFamily));
  f.iName = family ? resolveFontFamily(*family, Fonts, DefFontname) : DefFontname;
  f.iSize = fontSizePoints().value_or(DefFontSize);
  for (int i : {FontStyle, FontWeight, TextDecoration})
    if (const std::string* w = std::get_if<std::string>(&prop(i))) f.iStyle = applyFontStyleWord(f.iStyle, i, *w);
  f.iColor = colorValue();
  f.ibgColor = FontBackground_;
  f.iCharSet = CharSet;
  std::visit([&](const auto& x) { f.iCharExtra = x; }, prop(LetterSpacing));
  return f;
}

// The result is cached in font_ until MergeFrom, InheritFrom, Reinherit or renew drops it. Height
// is points times pixels per inch over 72: 12 points at 96 ppi is 16 pixels. A non-finite height
// becomes 0 and any other is clamped before rounding so the cast to int cannot overflow.
TMyFont TProperties::MakeFont() {
  if (font_) return *font_;
  const ThtFontInfo info = fontInfo();
  TMyFont f;
  f.Name = info.iName;
  const double height = info.iSize * PixelsPerInch / 72.0;
  f.Height = std::isfinite(height) ? static_cast<int>(std::nearbyint(std::clamp(height, -1e6, 1e6))) : 0;
  f.Style = info.iStyle;
  f.Color = info.iColor;
  f.bgColor = info.ibgColor;
  // A number is taken as pixels; text other than "normal" is converted against the em size.
  if (const int* n = std::get_if<int>(&prop(LetterSpacing))) f.CharExtra = *n;
  else if (const std::string* ls = std::get_if<std::string>(&prop(LetterSpacing));
           ls && lowerAscii(trimAscii(*ls)) != "normal")
    f.CharExtra = ToPixels(*ls, false, EmSize, 0, EmSize, ExSize, PixelsPerInch);
  TRealizedFont m;
  // The font is realised first with the default character set to learn whether the face is a
  // symbol font, and a second time with the chosen set only when it differs. Example: cell height
  // 19 with internal leading 3 gives EmSize 16 and, on older pages, ExSize 8.
  if (Fonts) {
    // A symbol font keeps its own character set whatever the document asks for.
    TFontRequest request{f.Name, f.Height, f.Style, kDefaultCharSet};
    m = Fonts->fontMetrics(Fonts->realizeFont(request));
    f.CharSet = m.CharSet == kSymbolCharSet ? kSymbolCharSet : CharSet;
    if (f.CharSet != kDefaultCharSet) {
      request.CharSet = f.CharSet;
      m = Fonts->fontMetrics(Fonts->realizeFont(request));
    }
    EmSize = m.CellHeight - m.InternalLeading;
    // Pages of today measure "ex" by the font's x-height, as browsers do; others by half an em, as always.
    const auto* pageFonts = dynamic_cast<const TPageFonts*>(Fonts);
    ExSize = m.XHeight > 0 && pageFonts && pageFonts->standards() ? m.XHeight : static_cast<int>(EmSize) / 2;
  } else {
    f.CharSet = CharSet;
  }
  f.tmHeight = m.CellHeight;
  f.tmDescent = m.Descent;
  f.tmExternalLeading = m.ExternalLeading;
  f.tmAveCharWidth = m.AveCharWidth;
  f.tmMaxCharWidth = m.MaxCharWidth;
  f.tmCharset = m.CharSet;
  font_ = f;
  return f;
}

// Writes the value only when nothing set this property here, then marks it set here either way, so
// a second hint for the same property is ignored too. Only family, size and color reach the link
// fonts.
void TProperties::AssignHint(TPropValue Value, int Index) {
  if (Index < 0 || Index >= PropCount) return;
  if (!setHere(Index)) {
    if (hasFontInfo_ && (Index == FontFamily || Index == FontSize || Index == Color)) mergeIntoLinkFonts(Index, Value);
    setProp(Index, std::move(Value));
  }
  setSetHere(Index, true);
}

// Parses one declaration's text into this set. Text that storePending keeps for later is stored
// unresolved and parsing stops there.
void TProperties::setPropertyFromText(int index, std::string_view value, bool inlineStyle, const std::string& selector,
                                      TStyleList* list) {
  const std::string text(trimAscii(value));
  if (storePending(index, text)) return;
  const std::string word = lowerAscii(text);
  // A negative size, padding, border width or line height is no value: the declaration is dropped ("-0px"
  // is zero).
  switch (index) {
    case FontSize:
    case PaddingTop:
    case PaddingRight:
    case PaddingBottom:
    case PaddingLeft:
    case BorderTopWidth:
    case BorderRightWidth:
    case BorderBottomWidth:
    case BorderLeftWidth:
    case Width:
    case Height:
    case MinWidth:
    case MaxWidth:
    case MinHeight:
    case MaxHeight:
    case LineHeight:
      // Example: "-2px" reads as -2 and the declaration is dropped; "-0px" reads as -0.0, which is
      // not below zero, and "auto" reads as 0, so both are kept.
      if (std::strtod(text.c_str(), nullptr) < 0) return;
      break;
    default: break;
  }
  TColor c = 0;
  switch (index) {
    // The border-style shorthand also sets each of the four sides; border-color does the same, but
    // only when the color parses.
    case BorderStyle:
      setProp(BorderStyle, text);
      for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) setProp(i, text);
      return;
    case BorderColor:
      if (!ParseColor(text, false, c)) return;
      setProp(BorderColor, c);
      for (int i = BorderTopColor; i <= BorderLeftColor; ++i) setProp(i, c);
      return;
    case Color:
      // An unreadable color is dropped in a sheet but becomes black inline. A sheet's ":link"
      // color also goes to the hover and visited colors, and a ":visited" color to the hover
      // color; the list may be null.
      if (!ParseColor(text, false, c)) {
        if (!inlineStyle) return;
        c = 0;  // an unreadable inline colour is black
      }
      setProp(Color, c);
      if (!inlineStyle && list) {
        if (selector == ":link") {
          list->SetLinkColor("hover", c);
          list->SetLinkColor("visited", c);
        } else if (selector == ":visited") {
          list->SetLinkColor("hover", c);
        }
      }
      return;
    // An unreadable background becomes kColorNone rather than leaving the old value.
    case BackgroundColor: setProp(BackgroundColor, ParseColor(text, false, c) ? c : kColorNone); return;
    case BorderTopColor:
    case BorderRightColor:
    case BorderBottomColor:
    case BorderLeftColor:
      if (ParseColor(text, false, c)) setProp(index, c);
      return;
    case BorderTopStyle:
    case BorderRightStyle:
    case BorderBottomStyle:
    case BorderLeftStyle:
      // A side's style also becomes the overall border style, unless it is "none".
      setProp(index, text);
      if (word != "none") setProp(BorderStyle, text);
      return;
    case Visibility:
      // Stored as 2 for visible and 1 for hidden; any other word leaves the value unchanged, and
      // isVisible treats only 1 as hidden.
      if (word == "visible") setProp(Visibility, 2);
      else if (word == "hidden") setProp(Visibility, 1);
      return;
    case TextTransform:
      // Codes 1 to 3; "none" and any other word give 0.
      setProp(TextTransform, word == "uppercase" ? 1 : word == "lowercase" ? 2 : word == "capitalize" ? 3 : 0);
      return;
    case WordWrap:
      // "anywhere" stands for overflow-wrap: anywhere or break-word and word-break: break-all (css_declarations.cpp),
      // which only pages of today take.
      setProp(WordWrap, std::string(word == "break-word" || word == "anywhere" ? word : "normal"));
      return;
    case FontVariant:
      // Stored in lower case; any other word is ignored.
      if (word == "small-caps" || word == "normal") setProp(FontVariant, word);
      return;
    case WhiteSpace:
      // A value not understood leaves the inherited one, as a declaration the reader drops would.
      if (word == "normal" || word == "pre" || word == "nowrap" || word == "pre-wrap" || word == "pre-line")
        setProp(WhiteSpace, word);
      return;
    case Content:
      if (isContentValue(text)) setProp(Content, text);
      return;
    // Kept as trimmed text in its written case, for the accessors to read.
    default: setProp(index, text);
  }
}

// A custom property name (tested after trimming, case kept) goes to the custom declarations. Other
// names are lower-cased and looked up, and unknown ones are ignored. Inline text passes no
// selector and no list.
void TProperties::SetInlineProperty(std::string_view Name, std::string_view Value) {
  if (isCustomPropertyName(trimAscii(Name))) return setCustomProperty(trimAscii(Name), Value);
  const auto index = propertyIndex(lowerAscii(trimAscii(Name)));
  if (index) setPropertyFromText(*index, Value, true, std::string(), nullptr);
}

// A size still held as text yields no value, so fontInfo falls back to DefFontSize.
std::optional<double> TProperties::fontSizePoints() const {
  if (const double* d = std::get_if<double>(&prop(FontSize))) return *d;
  if (const int* n = std::get_if<int>(&prop(FontSize))) return *n;
  return std::nullopt;
}

TColor TProperties::colorValue() const {
  const int* c = std::get_if<int>(&prop(Color));
  return c ? *c : kColorNone;
}

// Only a color set on this element itself; an inherited one gives kColorNone.
TColor TProperties::OwnColor() const { return setHere(Color) ? colorValue() : kColorNone; }

// Each accessor here maps stored text to a code and returns its default when no text is stored.
int TProperties::BorderStyleCode() const {
  const std::string* s = stringOf(prop(BorderStyle));
  return s ? borderStyleCodeOf(*s) : 0;
}

TListStyleCode TProperties::ListStyleCode() const {
  const std::string* s = stringOf(prop(ListStyleType));
  return s ? listStyleCodeOf(*s) : lsBlank;
}

std::optional<TVerticalAlign> TProperties::verticalAlignment() const {
  const std::string* s = stringOf(prop(VerticalAlign));
  return s ? verticalAlignOf(*s) : std::nullopt;
}

TSide TProperties::FloatSide() const {
  const std::string* s = stringOf(prop(Float));
  return s ? floatSideOf(*s) : TSide::None;
}

TSide TProperties::ClearSide() const {
  const std::string* s = stringOf(prop(Clear));
  return s ? clearSideOf(*s) : TSide::None;
}

TPositionKind TProperties::PositionKind() const {
  const std::string* s = stringOf(prop(Position));
  return s ? positionKindOf(*s) : TPositionKind::Static;
}

// Example: 2147483647 clamps to 100000000, and -5 stays -5. Text is read through ToPixels.
int TProperties::ZIndexValue() const {
  // Pages put overlays at the top with 2147483647; the order is kept within a range that leaves room for the
  // steps the paint order puts between layers.
  constexpr int kMostZ = 100000000;
  int z = 0;
  if (const int* n = std::get_if<int>(&prop(ZIndex))) z = *n;
  else if (const std::string* s = stringOf(prop(ZIndex))) z = ToPixels(*s, false, 0, 0, 0, 0, PixelsPerInch);
  return std::clamp(z, -kMostZ, kMostZ);
}

// Compared after trimming and lower-casing, since these properties are stored as written.
bool TProperties::NotDisplayed() const {
  const std::string* s = stringOf(prop(Display));
  return s && lowerTrim(*s) == "none";
}

// flow-root counts as a table display here.
bool TProperties::DisplaysAsTable() const {
  const std::string* s = stringOf(prop(Display));
  if (!s) return false;
  const std::string d = lowerTrim(*s);
  return d == "table" || d == "flow-root";
}

// Either flex display is a row unless flex-direction starts with "column"; with no direction
// stored it is a row.
bool TProperties::DisplaysAsFlexRow() const {
  const std::string* display = stringOf(prop(Display));
  if (!display) return false;
  if (const std::string value = lowerTrim(*display); value != "flex" && value != "inline-flex") return false;
  const std::string* direction = stringOf(prop(FlexDirection));
  return !direction || !lowerTrim(*direction).starts_with("column");
}

bool TProperties::isVisible() const {
  const int* n = std::get_if<int>(&prop(Visibility));
  return !n || *n != 1;
}

// No lower-casing here: setPropertyFromText only ever stores one of the five lower-case words.
TWhiteSpace TProperties::whiteSpace() const {
  // Asked for every token the builder reads: the value is compared as stored (lower case, one of five words).
  const std::string* s = stringOf(prop(WhiteSpace));
  if (!s) return TWhiteSpace::Normal;
  const std::string& w = *s;
  if (w == "pre") return TWhiteSpace::Pre;
  if (w == "nowrap") return TWhiteSpace::NoWrap;
  if (w == "pre-wrap") return TWhiteSpace::PreWrap;
  if (w == "pre-line") return TWhiteSpace::PreLine;
  return TWhiteSpace::Normal;
}

// Older pages clip only on overflow: hidden. With Today, "auto", "scroll" and "clip" also clip,
// and the per-axis properties count as well.
bool TProperties::ClipsOverflow(bool Today) const {
  const auto clips = [&](int index, bool today) {
    const std::string* s = stringOf(prop(index));
    if (!s) return false;
    const std::string value = lowerTrim(*s);
    return value == "hidden" || (today && (value == "auto" || value == "scroll" || value == "clip"));
  };
  // Either axis that does not show its overflow makes the other clip too (visible there becomes auto); the
  // box clips both ways.
  return clips(Overflow, Today) || (Today && (clips(OverflowX, true) || clips(OverflowY, true)));
}

bool TProperties::CollapsesBorders() const {
  const std::string* s = stringOf(prop(BorderCollapse));
  return s && lowerTrim(*s) == "collapse";
}

// Only the first word, the horizontal spacing, is read; a negative result gives no value.
std::optional<int> TProperties::borderSpacingPixels() const {
  const std::string* s = stringOf(prop(BorderSpacing));
  if (!s) return std::nullopt;
  const std::string_view v = trimAscii(*s);
  const int v0 = ToPixels(v.substr(0, v.find_first_of(" \t")), false, 0, -1, EmSize, ExSize, PixelsPerInch);
  if (v0 < 0) return std::nullopt;
  return v0;
}

// "normal" when nothing is stored.
std::string TProperties::wordWrapValue() const {
  const std::string* s = stringOf(prop(WordWrap));
  return s ? *s : std::string("normal");
}

// Each flag is true only for its one exact word, compared case-insensitively.
void TProperties::PageBreaks(bool& Before, bool& After, bool& InsideAvoid) const {
  auto is = [&](int i, std::string_view word) {
    const std::string* s = stringOf(prop(i));
    return s && lowerTrim(*s) == word;
  };
  Before = is(PageBreakBefore, "always");
  After = is(PageBreakAfter, "always");
  InsideAvoid = is(PageBreakInside, "avoid");
}

// -1 when not given. Example: "1.5" contains only number characters and at least one digit, so it
// is measured against fontSize. "1.5em" has a unit and "." has no digit, so both go the length
// path, measured against the em size.
int TProperties::lineHeightPixels(double fontSize) const {
  const std::string* s = stringOf(prop(LineHeight));
  if (!s) return -1;
  const std::string_view t = trimAscii(*s);
  // A bare number is a multiple of the font's size; anything with a unit is a length.
  if (!t.empty() && t.find_first_not_of("+-.0123456789") == std::string_view::npos &&
      t.find_first_of("0123456789") != std::string_view::npos) {
    return ToPixels(t, true, fontSize, -1, EmSize, ExSize, PixelsPerInch);
  }
  return ToPixels(t, true, EmSize, -1, EmSize, ExSize, PixelsPerInch);
}

// For a percentage, the number without its sign is returned and isPercent is set, so the caller
// must scale it; otherwise the length is in pixels.
int TProperties::textIndentValue(bool& isPercent) const {
  isPercent = false;
  const std::string* s = stringOf(prop(TextIndent));
  if (!s) return 0;
  const std::string_view t = trimAscii(*s);
  if (!t.empty() && t.back() == '%') {
    isPercent = true;
    return ToPixels(t.substr(0, t.size() - 1), false, 0, 0, EmSize, ExSize, PixelsPerInch);
  }
  return ToPixels(t, false, 0, 0, EmSize, ExSize, PixelsPerInch);
}

std::string TProperties::ListStyleImageUrl() const { return urlInside(stringOf(prop(ListStyleImage))); }
// Every value that does not pass to children goes back to the unset length (box range) or empty.
void TProperties::keepInheritedOnly() {
  for (int i = 0; i < PropCount; ++i) {
    if (propertyInherits(i)) continue;
    setProp(i, i >= kFirstBoxProp && i <= kLastBoxProp ? TPropValue(kUnsetLength) : TPropValue());
  }
}

// Example: "url(a.png), url(b.png)" splits into two layers; the last, url(b.png), gives b.png.
std::string TProperties::BackgroundImageUrl() const {
  // Of several layers, the bottom one (the one a single-picture paint shows).
  const std::string* s = stringOf(prop(BackgroundImage));
  if (!s) return {};
  const std::string last(trimAscii(splitTopLevel(*s, ',').back()));
  return urlInside(&last);
}

}  // namespace lumora::html

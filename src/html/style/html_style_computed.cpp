// The end of an element's cascade: its custom properties, then the values that needed them, the element's
// attributes or the parent (var() and attr() references, inherit, initial, unset).
#include <algorithm>
#include <cmath>

#include "html/style/css_attr.h"
#include "html/style/css_declarations.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

bool isBoxProperty(int i) { return i >= kFirstBoxProp && i <= kLastBoxProp; }
// Generated text reads its own attr() (css_generated_content.h).
bool readsAttr(int index, std::string_view text) { return index != Content && index != Quotes && mentionsAttr(text); }

// The value a property has before anything sets it.
TPropValue initialValue(const TStyleList& styles, int index) {
  switch (index) {
    case FontSize: return styles.DefFontSize();
    case Display: return std::string("inline");
    case Visibility: return 2;
    case ZIndex: return 0;
    case BackgroundColor: return kColorNone;
    case WhiteSpace: return std::string("normal");
    default: break;
  }
  if (isBoxProperty(index)) return kUnsetLength;
  // The inherited ones start at the document's defaults: its font, text colour and text settings.
  if (propertyInherits(index))
    if (const TProperties* d = styles.find("default")) return d->prop(index);
  return std::monostate{};
}

// Whether an element of Tag is inline where no rule says otherwise (the builder knows the other tags'
// boxes; their sets hold no display).
bool inlineByDefault(std::string_view tag) {
  // clang-format off
  static constexpr std::string_view kInline[] = {
      "a", "abbr", "acronym", "b", "bdi", "bdo", "big", "cite", "code", "data", "del", "dfn", "em", "font", "i",
      "ins", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup",
      "time", "tt", "u", "var"};
  // clang-format on
  return std::find(std::begin(kInline), std::end(kInline), tag) != std::end(kInline);
}

// A parent's length in em or ex becomes pixels of the parent's font: the child inherits what it came to.
TPropValue inheritedValue(const TProperties& parent, int index) {
  const TPropValue& v = parent.prop(index);
  if (index == Display && isEmpty(v) && inlineByDefault(parent.PropTag)) return std::string("inline");
  // An outline without a style is 0 wide, whatever width it was given.
  if (index == OutlineWidth) {
    const std::string* style = std::get_if<std::string>(&parent.prop(OutlineStyle));
    if (!style || lowerAscii(trimAscii(*style)) == "none") return std::string("0");
  }
  const std::string* s = std::get_if<std::string>(&v);
  const std::optional<double> points = parent.fontSizePoints();
  if (!s || index == FontFamily || !points) return v;
  const std::string_view t = trimAscii(*s);
  if (t.size() < 3 || (!t.ends_with("em") && !t.ends_with("ex"))) return v;
  const double emPixels = *points * parent.PixelsPerInch / 72.0;
  const int pixels = ToPixels(t, false, 0, kUnsetLength, emPixels, emPixels / 2, parent.PixelsPerInch);
  if (pixels == kUnsetLength || t.find_first_of(" (") != std::string_view::npos) return v;
  return std::to_string(pixels) + "px";
}

}  // namespace

bool TProperties::storePending(int index, const std::string& text) {
  const bool keyword = cssWideKeyword(text) != TCssWideKeyword::None;
  if (!keyword && !mentionsVar(text) && !hasContextUnits(text) && !readsAttr(index, text)) return false;
  const auto store = [&](int i) {
    setProp(i, keyword ? lowerAscii(text) : text);
    pending_.set(i);
  };
  store(index);
  if (index == BorderStyle)
    for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) store(i);
  if (index == BorderColor)
    for (int i = BorderTopColor; i <= BorderLeftColor; ++i) store(i);
  return true;
}

void TProperties::setCustomProperty(std::string_view name, std::string_view value) {
  if (!customDeclarations_) {
    customDeclarations_ = std::make_shared<TCustomDeclarations>();
  } else if (customDeclarations_.use_count() > 1) {
    customDeclarations_ = std::make_shared<TCustomDeclarations>(*customDeclarations_);  // shared with a copy
  }
  customDeclarations_->emplace_back(std::string(name), std::string(trimAscii(value)));
}

void TProperties::computeValues(const TStyleList& styles, const TProperties* parent, const Ancestors& chain) {
  if (!mergedCustom_.empty()) {
    std::vector<const TCustomDeclarations*> declared;
    declared.reserve(mergedCustom_.size());
    for (const auto& d : mergedCustom_) declared.push_back(d.get());
    // The scope InheritFrom gave this set is the parent's.
    customScope_ = computeCustomScope(customScope_, declared, styles.varBudget());
    mergedCustom_.clear();
  }
  if (!pending_.any()) return;
  // rem is the root's font size: the HTML element's when the builder styled one, else the document's default.
  double rootPoints = styles.DefFontSize();
  for (size_t e = 1; e < std::min<size_t>(chain.Stack.count(), 3); ++e) {
    if (chain.Stack[e].PropTag != "html") continue;
    if (const std::optional<double> points = chain.Stack[e].fontSizePoints()) rootPoints = *points;
    break;
  }
  TContextUnits units;
  units.RemPixels = rootPoints * styles.PixelsPerInch / 72;
  units.ViewportWidth = styles.ViewportWidth;
  units.ViewportHeight = styles.ViewportHeight;
  const TPropBits todo = pending_;
  todo.forEach([&](int i) {
    if (pending_.test(i)) computeValue(styles, parent, i, units);
  });
  pending_ = {};
  if (const std::string* fs = std::get_if<std::string>(&prop(FontSize)); fs && todo.test(FontSize)) {
    const std::optional<double> parentPoints = parent ? parent->fontSizePoints() : std::nullopt;
    setProp(FontSize,
            ToPoints(*fs, parentPoints.value_or(styles.DefFontSize()), styles.DefFontSize(), styles.PixelsPerInch));
  }
  todo.forEach([&](int i) {
    if (hasFontInfo_) mergeIntoLinkFonts(i, prop(i));
    if (i == BackgroundColor) {
      if (const int* c = std::get_if<int>(&prop(i))) FontBackground_ = *c;
    }
  });
}

void TProperties::computeValue(const TStyleList& styles, const TProperties* parent, int index,
                               const TContextUnits& units) {
  const std::string* stored = std::get_if<std::string>(&prop(index));
  if (!stored) return;
  std::string text = *stored;
  if (mentionsVar(text) || readsAttr(index, text)) {
    const TCustomScope* scope = customScope_.get();
    const TVarLookup lookup = [scope](std::string_view name) { return scope ? scope->find(name) : nullptr; };
    const bool shorthand = text[0] == kPendingShorthand;
    const std::string_view declared =
        shorthand ? std::string_view(text).substr(text.find(kPendingShorthand, 1) + 1) : std::string_view(text);
    std::optional<std::string> value = std::string(declared);
    if (mentionsVar(declared)) value = substituteVars(declared, lookup, styles.varBudget());
    // Generated text and quotes keep the case they were written in, as their declarations do.
    if (value && !keepsCase(PropertyName(index))) value = lowerAscii(*value);
    if (value && readsAttr(index, *value)) {
      // A type a var() brought in is checked now, as the sheet checks the ones written out.
      const std::string_view name =
          shorthand ? std::string_view(text).substr(1, text.find(kPendingShorthand, 1) - 1) : PropertyName(index);
      const TStyleElement* element = Element.get();
      const TAttrLookup attributes = [element](std::string_view attribute) -> const std::string* {
        if (element)
          for (const auto& [n, v] : element->Attributes)
            if (n == attribute) return &v;
        return nullptr;
      };
      value = attrFitsProperty(name, *value) ? substituteAttrs(*value, attributes) : std::nullopt;
    }
    if (value && shorthand) value = longhandOfPending(text, *value, PropertyName(index));
    // A reference that cannot be resolved makes the declaration as if it said "unset".
    if (!value) return setFromKeyword(styles, parent, index, TCssWideKeyword::Unset);
    text = std::string(trimAscii(*value));
  }
  if (const TCssWideKeyword keyword = cssWideKeyword(text); keyword != TCssWideKeyword::None)
    return setFromKeyword(styles, parent, index, keyword);
  if (hasContextUnits(text)) {
    styles.ViewportAsked = true;
    text = resolveContextUnits(text, units);
  }
  // A value the property cannot take leaves it unset, not at an earlier rule's value.
  setFromKeyword(styles, parent, index, TCssWideKeyword::Unset);
  TColor c = 0;
  switch (index) {
    // The sides have values of their own here: only the summary changes.
    case BorderStyle: setProp(BorderStyle, text); break;
    case BorderColor:
      if (ParseColor(text, false, c)) setProp(BorderColor, c);
      break;
    default: setPropertyFromText(index, text, false, std::string(), nullptr);
  }
}

void TProperties::setFromKeyword(const TStyleList& styles, const TProperties* parent, int index,
                                 TCssWideKeyword keyword) {
  if (keyword == TCssWideKeyword::Unset)
    keyword = propertyInherits(index) ? TCssWideKeyword::Inherit : TCssWideKeyword::Initial;
  setProp(index,
          keyword == TCssWideKeyword::Inherit && parent ? inheritedValue(*parent, index) : initialValue(styles, index));
  // A side's style also stands for the border as a whole, as when it is declared.
  if (index >= BorderTopStyle && index <= BorderLeftStyle && !pending_.test(BorderStyle)) {
    const std::string* style = std::get_if<std::string>(&prop(index));
    if (style && *style != "none") setProp(BorderStyle, *style);
  }
}

}  // namespace lumora::html

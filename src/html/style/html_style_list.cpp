#include "html/style/html_style_list.h"

#include "html/style/css_media.h"

#include <algorithm>
#include <array>

#include "core/paths.h"
#include "html/style/css_attr.h"
#include "html/style/css_declarations.h"
#include "html/style/css_font_face.h"

namespace lumora::html {
namespace {

using KeyWord = TSelectorWord;

KeyWord splitWord(std::string_view w) {
  KeyWord k;
  size_t i = w.find_first_of(".#:");
  k.Tag = w.substr(0, i);
  if (i != std::string_view::npos && w[i] == '.') {
    const size_t e = w.find_first_of("#:", i);
    k.Class = w.substr(i + 1, e == std::string_view::npos ? std::string_view::npos : e - i - 1);
    i = e;
  }
  if (i != std::string_view::npos && w[i] == '#') {
    const size_t e = w.find(':', i);
    k.ID = w.substr(i + 1, e == std::string_view::npos ? std::string_view::npos : e - i - 1);
    i = e;
  }
  if (i != std::string_view::npos) k.Pseudo = w.substr(i + 1);
  return k;
}

bool partMatches(std::string_view keyPart, std::string_view value) { return keyPart.empty() || keyPart == value; }

// Every class the key names ("a" or "a.b") is one of the element's (its classes joined by dots).
bool classesMatch(std::string_view keyClasses, std::string_view classes) {
  if (keyClasses.empty() || keyClasses == classes) return true;
  for (std::string_view rest = keyClasses;;) {
    const size_t dot = rest.find('.');
    if (!hasClass(classes, rest.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    rest.remove_prefix(dot + 1);
  }
}

bool ancestorMatches(const KeyWord& w, const TProperties& p) {
  return partMatches(w.Tag, p.PropTag) && classesMatch(w.Class, p.PropClass) && partMatches(w.ID, p.PropID) &&
         partMatches(w.Pseudo, p.PropPseudo);
}

constexpr size_t kMaxKeyWords = 10;

}  // namespace

std::string TStyleList::sequenceDigits(int sequence) {
  std::string digits = std::to_string(sequence);
  constexpr size_t kWidth = 9;
  if (digits.size() < kWidth) digits.insert(0, kWidth - digits.size(), '0');
  return digits;
}

void TStyleList::Clear() {
  descendants_.clear();
  importantDescendants_.clear();
  byKey_.clear();
  importantByKey_.clear();
  rules_.clear();
  complexById_.clear();
  complexByClass_.clear();
  complexByTag_.clear();
  complexByAttribute_.clear();
  complexAny_.clear();
  complex_.clear();
  importantComplex_ = false;
  readsAttributes_ = false;
  pseudoElements_.clear();
  complexOrder_ = 0;
  sequence_ = 10;
  HasWhiteSpaceRules = false;
  HasDisplayNoneRules = false;
  HasDisplayRules = HasTableDisplayRules = false;
  ViewportAsked = false;
  standardsSpacing_ = false;
  varBudget_ = kVarDocumentBudget;
  customEdits_ = rootScopeEdits_ = 0;
  rootScope_.reset();
  pageFonts_.clear();
  pageFonts_.setStandards(false);
}

std::shared_ptr<const TCustomScope> TStyleList::rootCustomScope() const {
  if (rootScopeEdits_ == customEdits_) return rootScope_;
  rootScopeEdits_ = customEdits_;
  std::vector<const TCustomDeclarations*> declared;
  const auto rootRules = complexByTag_.find(std::string_view("html"));
  for (TRuleLayer layer : {TRuleLayer::Normal, TRuleLayer::Important}) {
    if (const auto* sets = setsFor("html", layer))
      for (const TProperties* set : *sets)
        if (const TCustomDeclarations* d = set->customDeclarations()) declared.push_back(d);
    // Pages of today keep their "html" and ":root" rules among the complex ones.
    if (rootRules == complexByTag_.end()) continue;
    for (const TComplexRule* rule : rootRules->second) {
      const TComplexSelector& selector = rule->Selector;
      const TCompoundSelector& c = selector.Parts.front();
      if (selector.Parts.size() != 1 || !selector.PseudoElement.empty() || !c.Pseudo.empty() || !c.Tests.empty() ||
          !c.Attributes.empty() || !c.Not.empty())
        continue;
      const TRuleDeclarations& r = *rule->Declarations;
      const TProperties* set = layer == TRuleLayer::Normal ? &r.Props : r.Important.get();
      if (const TCustomDeclarations* d = set ? set->customDeclarations() : nullptr) declared.push_back(d);
    }
  }
  rootScope_ = computeCustomScope(nullptr, declared, varBudget_);
  return rootScope_;
}

TStyleList::Map::iterator TStyleList::insert(std::string_view key, std::unique_ptr<TProperties> props) {
  // A multimap inserts after the sets already stored under an equal key, which keeps their order.
  auto it = rules_.emplace(std::string(key), TStyleRule{std::move(props), {}});
  byKey_[std::string_view(it->first)].push_back(it->second.Props.get());
  // Split the key once here, so that matching never parses keys. The views point into the node's key,
  // which stays where it is for the node's life. Leading digits of the second word are the ancestor count
  // and sequence number, not part of the selector.
  std::string_view rest = it->first;
  while (!rest.empty() && it->second.Words.size() < kMaxKeyWords) {
    const size_t sp = rest.find(' ');
    std::string_view word = rest.substr(0, sp);
    if (!word.empty()) {
      if (it->second.Words.size() == 1) word.remove_prefix(std::min(word.find_first_not_of("0123456789"), word.size()));
      it->second.Words.push_back(splitWord(word));
    }
    if (sp == std::string_view::npos) break;
    rest.remove_prefix(sp + 1);
  }
  if (it->second.Words.size() > 1) {
    // Equal keys keep their order here too: the multimap inserts at the end of the equal range.
    descendants_.emplace(std::string_view(it->first), &it->second);
  }
  return it;
}

TStyleList::Map::iterator TStyleList::findOrCreateRule(std::string_view key) {
  if (const auto it = rules_.find(key); it != rules_.end()) return it;
  return insert(key, std::make_unique<TProperties>());
}

TProperties& TStyleList::findOrCreate(std::string_view key) { return *findOrCreateRule(key)->second.Props; }

TProperties& TStyleList::importantSet(std::string_view key) {
  const auto it = findOrCreateRule(key);
  TStyleRule& rule = it->second;
  if (!rule.Important) {
    rule.Important = std::make_unique<TProperties>();
    importantByKey_[std::string_view(it->first)].push_back(rule.Important.get());
    if (rule.Words.size() > 1) importantDescendants_.emplace(std::string_view(it->first), &rule);
  }
  return *rule.Important;
}

const TProperties* TStyleList::find(std::string_view key) const {
  const auto it = rules_.find(key);
  return it == rules_.end() ? nullptr : it->second.Props.get();
}

TProperties* TStyleList::find(std::string_view key) {
  const auto it = rules_.find(key);
  return it == rules_.end() ? nullptr : it->second.Props.get();
}

TProperties& TStyleList::AddCopy(std::string_view Key, const TProperties& Properties) {
  return *insert(Key, std::make_unique<TProperties>(Properties))->second.Props;
}

void TStyleList::SetLinkColor(std::string_view Pseudo, TColor Color) {
  findOrCreate("::" + std::string(Pseudo)).setProp(lumora::html::Color, Color);
}

bool TStyleList::isMonospaceFamily(std::string_view family) const {
  std::string_view first = trimAscii(family.substr(0, family.find(',')));
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
    first = trimAscii(first.substr(1, first.size() - 2));
  const std::string_view face = mapGenericFamily(first);
  return !face.empty() && (core::equalsIgnoreAsciiCase(face, mapGenericFamily("monospace")) ||
                           core::equalsIgnoreAsciiCase(face, preFontName_));
}

bool TStyleList::mediaHolds(std::string_view mediaList) const {
  const std::string list = lowerAscii(mediaList);
  if (list.find("width") != std::string::npos || list.find("height") != std::string::npos ||
      list.find("aspect-ratio") != std::string::npos)
    ViewportAsked = true;
  return mediaApplies(mediaList, ViewportWidth, Medium, ViewportHeight);
}

bool hidesElement(std::string_view displayValue) { return lowerAscii(trimAscii(displayValue)).starts_with("none"); }

ITextMetrics* TStyleList::pageFonts() const {
  if (!Fonts) return nullptr;
  pageFonts_.setHost(Fonts);
  return &pageFonts_;
}

void TStyleList::addFontFace(std::string_view block, const std::string& base) {
  if (std::optional<TFontFace> face = parseFontFace(block, base)) pageFonts_.addFace(std::move(*face));
}

void TStyleList::noteDisplayRule(std::string_view value) {
  HasDisplayRules = true;
  if (lowerAscii(value).find("table") != std::string::npos) HasTableDisplayRules = true;
}

void TStyleList::SetRuleProperty(std::string_view Selector, std::string_view Name, std::string_view Value,
                                 bool Important) {
  const bool custom = isCustomPropertyName(trimAscii(Name));
  const auto index = propertyIndex(lowerAscii(trimAscii(Name)));
  if (!index && !custom) return;
  const std::string key = lowerAscii(trimAscii(Selector));
  if (key.find(":hover") != std::string::npos && OnHoverRule) OnHoverRule();
  if (index && *index == Display && hidesElement(Value)) HasDisplayNoneRules = true;
  if (index && *index == Display) noteDisplayRule(Value);
  if (!keepsCase(lowerAscii(trimAscii(Name))) && mentionsAttr(Value)) readsAttributes_ = true;
  auto target = [&](std::string_view k) -> TProperties& { return Important ? importantSet(k) : findOrCreate(k); };
  if (custom) {
    ++customEdits_;
    return target(key).setCustomProperty(trimAscii(Name), Value);
  }
  if (*index == WhiteSpace) HasWhiteSpaceRules = true;
  target(key).setPropertyFromText(*index, Value, false, key, this);
  if (key == "a") target("::link").setPropertyFromText(*index, Value, false, "::link", this);
}

std::shared_ptr<TRuleDeclarations> TStyleList::addComplexRules(std::vector<TComplexSelector> selectors) {
  auto declarations = std::make_shared<TRuleDeclarations>();
  for (TComplexSelector& selector : selectors) {
    if (selector.Parts.empty()) continue;
    auto rule = std::make_unique<TComplexRule>();
    rule->Selector = std::move(selector);
    rule->Order = complexOrder_++;
    rule->Declarations = declarations;
    if (!rule->Selector.PseudoElement.empty()) pseudoElements_.insert(rule->Selector.PseudoElement);
    const TCompoundSelector& subject = rule->Selector.Parts.front();
    // Indexed by the subject's most selective part, so an element looks only at rules that may fit it: its
    // ID, a class, an attribute with its value ("name=value", when compared as written), an attribute's
    // name, the tag.
    auto* index = &complexByTag_;
    if (!subject.ID.empty()) {
      index = &complexById_;
      rule->IndexKey = subject.ID;
    } else if (!subject.Classes.empty()) {
      index = &complexByClass_;
      rule->IndexKey = subject.Classes.front();
    } else if (!subject.Attributes.empty()) {
      index = &complexByAttribute_;
      const TAttributeTest& test = subject.Attributes.front();
      rule->IndexKey = test.Name;
      if (test.Op == TAttributeTest::TOp::Equals && !test.IgnoreCase) rule->IndexKey += "=" + test.Value;
    } else if (!subject.Tag.empty()) {
      rule->IndexKey = subject.Tag;
    } else {
      index = nullptr;
    }
    if (index) {
      (*index)[std::string_view(rule->IndexKey)].push_back(rule.get());
    } else {
      complexAny_.push_back(rule.get());
    }
    if (OnHoverRule) {
      for (const TCompoundSelector& c : rule->Selector.Parts)
        if (c.Pseudo.find("hover") != std::string::npos) OnHoverRule();
    }
    complex_.push_back(std::move(rule));
  }
  return declarations;
}

void TStyleList::setComplexProperty(TRuleDeclarations& rule, std::string_view name, std::string_view value,
                                    bool important) {
  const bool custom = isCustomPropertyName(trimAscii(name));
  const auto index = propertyIndex(lowerAscii(trimAscii(name)));
  if (!index && !custom) return;
  if (index && *index == Display && hidesElement(value)) HasDisplayNoneRules = true;
  if (index && *index == Display) noteDisplayRule(value);
  if (!keepsCase(lowerAscii(trimAscii(name))) && mentionsAttr(value)) readsAttributes_ = true;
  if (important && !rule.Important) {
    rule.Important = std::make_unique<TProperties>();
    importantComplex_ = true;
  }
  if (custom) {
    ++customEdits_;
    return (important ? *rule.Important : rule.Props).setCustomProperty(trimAscii(name), value);
  }
  if (*index == WhiteSpace) HasWhiteSpaceRules = true;
  // No link-colour side effects: those belong to the ":link" and ":visited" keys.
  (important ? *rule.Important : rule.Props).setPropertyFromText(*index, value, false, std::string(), nullptr);
}

void TStyleList::matchComplexRules(const TSelectorSubject& subject, const TPropStack& stack, size_t parentIndex,
                                   std::vector<const TComplexRule*>& out) const {
  out.clear();
  auto test = [&](const std::vector<const TComplexRule*>& rules) {
    for (const TComplexRule* rule : rules)
      if (rule->Selector.PseudoElement == subject.PseudoElement &&
          selectorMatches(rule->Selector, subject, stack, parentIndex))
        out.push_back(rule);
  };
  auto lookUp = [&](const auto& index, std::string_view key) {
    if (key.empty()) return;
    if (const auto it = index.find(key); it != index.end()) test(it->second);
  };
  lookUp(complexById_, subject.ID);
  if (!complexByClass_.empty()) {
    std::string_view rest = subject.Class;
    while (!rest.empty()) {
      const size_t dot = std::min(rest.find('.'), rest.size());
      lookUp(complexByClass_, rest.substr(0, dot));
      rest.remove_prefix(std::min(dot + 1, rest.size()));
    }
  }
  if (!complexByAttribute_.empty() && subject.Element) {
    static thread_local std::string key;
    for (const auto& [name, value] : subject.Element->Attributes) {
      lookUp(complexByAttribute_, name);
      key.assign(name).append("=").append(value);
      lookUp(complexByAttribute_, key);
    }
  }
  lookUp(complexByTag_, subject.Tag);
  test(complexAny_);
  std::sort(out.begin(), out.end(), [](const TComplexRule* a, const TComplexRule* b) {
    return a->Selector.Specificity != b->Selector.Specificity ? a->Selector.Specificity < b->Selector.Specificity
                                                              : a->Order < b->Order;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());  // an element may name a class twice
}

void TStyleList::BuildDefaults(const std::string& DefFontName, const std::string& PreFontName, int MarginWidth,
                               int MarginHeight, uint8_t CharSet, bool LinkUnderline, TColor OverLinkColor,
                               TColor VisitedLinkColor, TColor HotSpotColor, TColor DefFontColor, double DefFontSize) {
  Clear();
  defaults_ = {DefFontName,   PreFontName,      MarginWidth,  MarginHeight, CharSet,    LinkUnderline,
               OverLinkColor, VisitedLinkColor, HotSpotColor, DefFontColor, DefFontSize};
  standardsSpacing_ = false;
  defFontSize_ = DefFontSize;
  preFontName_ = PreFontName;
  using S = std::string;

  TProperties& d = findOrCreate("default");
  d.setProp(FontFamily, DefFontName);
  d.setProp(FontSize, DefFontSize);
  d.setProp(FontStyle, S("none"));
  d.setProp(FontWeight, S("normal"));
  d.setProp(TextAlign, S("left"));
  d.setProp(TextDecoration, S("none"));
  d.setProp(TextTransform, 0);
  d.setProp(WordWrap, S("normal"));
  d.setProp(FontVariant, S("normal"));
  d.setProp(Color, DefFontColor);
  d.setProp(MarginTop, MarginHeight);
  d.setProp(MarginBottom, MarginHeight);
  d.setProp(MarginLeft, MarginWidth);
  d.setProp(MarginRight, MarginWidth);
  d.setProp(Visibility, 2);
  d.setProp(LetterSpacing, 0);
  d.CharSet = CharSet;
  d.DefFontname = DefFontName;
  d.SizeFactor = 1;  // the default size itself, for standards pages
  d.SizeFactorPoints = DefFontSize;
  pageFonts_.setDefaultFaces(DefFontName, PreFontName);

  findOrCreate("::link").setProp(Color, HotSpotColor | kPaletteRelative);
  findOrCreate("::link").setProp(TextDecoration, S(LinkUnderline ? "underline" : "none"));
  findOrCreate("::visited").setProp(Color, VisitedLinkColor | kPaletteRelative);
  findOrCreate("::hover").setProp(Color, OverLinkColor | kPaletteRelative);
  findOrCreate("null");

  TProperties& pre = findOrCreate("pre");
  pre.setProp(FontFamily, PreFontName);
  pre.setProp(FontSize, DefFontSize * 10 / 12);
  pre.setProp(FontStyle, S("none"));
  pre.setProp(FontWeight, S("normal"));
  pre.setProp(TextDecoration, S("none"));
  pre.setProp(WhiteSpace, S("pre"));

  TProperties& p = findOrCreate("p");
  p.setProp(MarginTop, kParagraphSpace);
  p.setProp(MarginBottom, kParagraphSpace);
  // P inside PRE: one ancestor, sequence 1 (before every rule of the page's sheets).
  findOrCreate("p 1" + sequenceDigits(1) + "pre").setProp(MarginTop, 0);

  for (const char* list : {"ul", "ol", "menu", "dir"}) {
    TProperties& l = findOrCreate(list);
    l.setProp(PaddingLeft, 35);
    l.setProp(MarginTop, kParagraphSpace);
    l.setProp(MarginBottom, kParagraphSpace);
    l.setProp(ListStyleType, S("blank"));
  }
  TProperties& dl = findOrCreate("dl");
  dl.setProp(MarginTop, 0);
  dl.setProp(MarginBottom, 0);
  dl.setProp(MarginLeft, 0);
  dl.setProp(PaddingLeft, 0);
  dl.setProp(ListStyleType, S("none"));
  TProperties& dd = findOrCreate("dd");
  dd.setProp(PaddingLeft, 35);
  dd.setProp(MarginTop, 0);
  dd.setProp(MarginBottom, 0);
  TProperties& bq = findOrCreate("blockquote");
  bq.setProp(PaddingLeft, 35);
  bq.setProp(MarginTop, kParagraphSpace);
  bq.setProp(MarginBottom, 14);

  for (const char* t : {"code", "tt", "kbd", "samp"}) {
    findOrCreate(t).setProp(FontFamily, PreFontName);
    findOrCreate(t).setProp(FontSize, S(kMonospaceFontSize));
  }
  for (const char* t : {"b", "strong", "th"}) findOrCreate(t).setProp(FontWeight, S("bold"));
  findOrCreate("sup").setProp(FontSize, S("75%"));
  findOrCreate("sup").setProp(VerticalAlign, S("super"));
  findOrCreate("sub").setProp(FontSize, S("75%"));
  findOrCreate("sub").setProp(VerticalAlign, S("sub"));
  findOrCreate("big").setProp(FontSize, S("1.25em"));
  findOrCreate("small").setProp(FontSize, S("0.75em"));
  findOrCreate("table").setProp(TextAlign, S("none"));
  for (const char* t : {"i", "em", "cite", "var", "address"}) findOrCreate(t).setProp(FontStyle, S("italic"));
  findOrCreate("u").setProp(TextDecoration, S("underline"));
  for (const char* t : {"s", "strike"}) findOrCreate(t).setProp(TextDecoration, S("line-through"));
  for (const char* t : {"center", "caption"}) findOrCreate(t).setProp(TextAlign, S("center"));
  for (const char* t : {"input", "select", "textarea"}) {
    TProperties& f = findOrCreate(t);
    f.setProp(FontFamily, S(std::string_view(t) == "textarea" ? PreFontName : S("Arial Unicode MS, Arial")));
    f.setProp(FontSize, S("10pt"));
    f.setProp(FontStyle, S("none"));
    f.setProp(FontWeight, S("normal"));
    f.setProp(TextAlign, S("left"));
    f.setProp(TextDecoration, S("none"));
    f.setProp(Color, DefFontColor);
  }
  TProperties& hr = findOrCreate("hr");
  hr.setProp(MarginTop, 10);
  hr.setProp(MarginBottom, 10);
  hr.setProp(MarginLeft, 0);
  hr.setProp(MarginRight, 0);
  static constexpr double kHeadingPoints[6] = {24, 18, 14, 12, 10, 8};
  for (int i = 0; i < 6; ++i) {
    TProperties& h = findOrCreate("h" + std::to_string(i + 1));
    h.setProp(FontSize, DefFontSize / 12 * kHeadingPoints[i]);
    h.setProp(MarginTop, 19);
    h.setProp(MarginBottom, 19);
    h.setProp(FontWeight, S("bold"));
  }
}

void TStyleList::setStandardsSpacing(bool standards) {
  if (standards == standardsSpacing_) return;
  if (!standards) {
    const TDefaults d = defaults_;
    BuildDefaults(d.DefFontName, d.PreFontName, d.MarginWidth, d.MarginHeight, d.CharSet, d.LinkUnderline,
                  d.OverLinkColor, d.VisitedLinkColor, d.HotSpotColor, d.DefFontColor, d.DefFontSize);
    return;
  }
  standardsSpacing_ = true;
  pageFonts_.setStandards(true);
  using S = std::string;
  // Monospace text as browsers' own sheets give it: the generic family alone, whose smaller default size
  // (13 pixels where the default is 16) em and percentage sizes inside it scale from (applyRulesTo). The
  // headings' sizes become the same multiples of their parent's as the program's points are of the default.
  for (const char* t : {"pre", "code", "tt", "kbd", "samp"}) {
    findOrCreate(t).setProp(FontFamily, S("monospace"));
    findOrCreate(t).setProp(FontSize, std::monostate{});
  }
  static constexpr const char* kHeadingSizes[6] = {"2em", "1.5em", "1.16667em", "1em", "0.83333em", "0.66667em"};
  for (int i = 0; i < 6; ++i) findOrCreate("h" + std::to_string(i + 1)).setProp(FontSize, S(kHeadingSizes[i]));
  // The program's own spacing (above) is a 14-pixel paragraph space that a cell's end takes away, list and DD
  // indents as padding, and DL and PRE flush with their neighbours. A page written to a current standard gets
  // the spacing every browser gives it instead, in margins an author rule replaces rather than adds to.
  const auto verticalMargins = [](TProperties& p, const char* both) {
    p.setProp(MarginTop, S(both));
    p.setProp(MarginBottom, S(both));
  };
  for (const char* block : {"p", "dl", "pre", "ul", "ol", "menu", "dir"}) verticalMargins(findOrCreate(block), "1em");
  for (const char* list : {"ul", "ol", "menu", "dir"}) findOrCreate(list).setProp(PaddingLeft, 40);
  TProperties& dd = findOrCreate("dd");
  dd.setProp(PaddingLeft, 0);
  dd.setProp(MarginLeft, 40);
  TProperties& bq = findOrCreate("blockquote");
  verticalMargins(bq, "1em");
  bq.setProp(PaddingLeft, 0);
  bq.setProp(MarginLeft, 40);
  bq.setProp(MarginRight, 40);
  // A list inside a list sits tight against its item, as in browsers.
  static constexpr const char* kLists[] = {"ul", "ol", "dl", "menu", "dir"};
  for (const char* outer : kLists) {
    for (const char* inner : kLists) {
      // One ancestor, sequence 1: before every rule of the page's sheets, like P inside PRE above.
      TProperties& nested = findOrCreate(std::string(inner) + " 1" + sequenceDigits(1) + outer);
      nested.setProp(MarginTop, 0);
      nested.setProp(MarginBottom, 0);
    }
  }
  static constexpr const char* kHeadingMargins[6] = {"0.67em", "0.83em", "1em", "1.33em", "1.67em", "2.33em"};
  for (int i = 0; i < 6; ++i) verticalMargins(findOrCreate("h" + std::to_string(i + 1)), kHeadingMargins[i]);
}

namespace {

// Standards pages: the multiple of the default size a font-size text gives, from the parent's (Factor, 0 when
// the parent's size is absolute): em, % and smaller or larger scale it, a size keyword sets it, any other
// length ends it (0).
double sizeFactorOf(std::string_view text, double factor, double parentPoints, const TStyleList& styles) {
  const std::string v = lowerAscii(trimAscii(text));
  static constexpr std::string_view kKeywords[] = {"xx-small", "x-small", "small",   "medium",
                                                   "large",    "x-large", "xx-large"};
  if (std::find(std::begin(kKeywords), std::end(kKeywords), v) != std::end(kKeywords))
    return ToPoints(v, parentPoints, styles.DefFontSize(), styles.PixelsPerInch) / styles.DefFontSize();
  const bool relative =
      v == "smaller" || v == "larger" || v.ends_with('%') || (v.ends_with("em") && !v.ends_with("rem"));
  if (!relative || factor <= 0) return 0;
  return factor * ToPoints(v, 1, styles.DefFontSize(), styles.PixelsPerInch);
}

}  // namespace

void TProperties::ApplyRules(const TStyleList& Styles, const TPropStack& Stack, size_t ParentIndex,
                             std::string_view Tag, std::string_view Class, std::string_view ID, std::string_view Pseudo,
                             std::string_view Title, const std::shared_ptr<TProperties>& Inline,
                             const std::shared_ptr<TStyleElement>& ElementRecord) {
  Element = ElementRecord;
  applyRulesTo(Styles, Ancestors{Stack, ParentIndex}, Tag, Class, ID, Pseudo, Title, Inline, ElementRecord.get());
}

bool TProperties::applyPseudoElementRules(const TStyleList& styles, const TPropStack& stack, size_t index,
                                          std::string_view pseudoElement) {
  if (index < 1 || index >= stack.count()) return false;
  const TProperties& element = stack[index];
  std::vector<const TComplexRule*> rules;
  styles.matchComplexRules(TSelectorSubject{element.PropTag, element.PropClass, element.PropID, element.PropPseudo,
                                            element.Element.get(), pseudoElement},
                           stack, index - 1, rules);
  if (rules.empty()) return false;
  if (styles.Fonts) Fonts = styles.Fonts;
  PixelsPerInch = styles.PixelsPerInch;
  DefFontSize = styles.DefFontSize();
  const double base = element.fontSizePoints().value_or(styles.DefFontSize());
  for (const TRuleLayer layer : {TRuleLayer::Normal, TRuleLayer::Important}) {
    for (const TComplexRule* rule : rules) {
      const TRuleDeclarations& d = *rule->Declarations;
      if (const TProperties* set = layer == TRuleLayer::Normal ? &d.Props : d.Important.get()) MergeFrom(*set);
    }
    if (const std::string* fs = std::get_if<std::string>(&prop(FontSize)); fs && !pending(FontSize))
      setProp(FontSize, ToPoints(*fs, base, styles.DefFontSize(), styles.PixelsPerInch));
  }
  // inherit, var() and the like are worked out against the element, the pseudo-element's parent.
  if (!mergedCustom_.empty() || pending_.any()) computeValues(styles, &element, Ancestors{stack, index});
  return true;
}

void TProperties::applyRulesTo(const TStyleList& styles, const Ancestors& chain, std::string_view tag,
                               std::string_view className, std::string_view idName, std::string_view pseudo,
                               std::string_view title, const std::shared_ptr<TProperties>& inlineStyle,
                               const TStyleElement* element) {
  PropTag = std::string(tag);
  PropClass = std::string(className);
  PropID = std::string(idName);
  PropPseudo = std::string(pseudo);
  if (!title.empty()) PropTitle = std::string(title);
  InlineStyle = inlineStyle;
  if (styles.Fonts) Fonts = styles.pageFonts();
  PixelsPerInch = styles.PixelsPerInch;
  DefFontSize = styles.DefFontSize();

  double base = styles.DefFontSize();
  const TProperties* parent = chain.Extra[0];
  if (!parent && chain.ParentIndex < chain.Stack.count()) parent = &chain.Stack[chain.ParentIndex];
  if (parent) {
    if (auto s = parent->fontSizePoints(); s && *s > 0) base = *s;
  }
  // Asked only of monospace elements: the family is read for every element otherwise.
  const auto insideMonospace = [&] {
    const std::string* family = parent ? std::get_if<std::string>(&parent->prop(FontFamily)) : nullptr;
    return family && styles.isMonospaceFamily(*family);
  };
  // Standards pages: the size as a multiple of the default while it derives from it (see SizeFactor).
  const bool standards = styles.standardsSpacing();
  double parentFactor = 0;
  if (standards && parent && parent->SizeFactor > 0 && parent->fontSizePoints() == parent->SizeFactorPoints)
    parentFactor = parent->SizeFactor;
  double factor = parentFactor;
  std::optional<double> convertedSize;  // the points a text size of this set's rules became
  std::vector<const TComplexRule*> complex;
  if (styles.hasComplexRules())
    styles.matchComplexRules(TSelectorSubject{tag, className, idName, pseudo, element, {}, standards}, chain.Stack,
                             chain.ParentIndex, complex);
  auto pass = [&](std::string_view cls, TRuleLayer layer, bool last) {
    applyOnePass(styles, chain, tag, cls, idName, pseudo, layer);
    if (last) {
      // After the keyed rules: the complex rules, then the STYLE attribute.
      for (const TComplexRule* rule : complex) {
        const TRuleDeclarations& d = *rule->Declarations;
        const TProperties* set = layer == TRuleLayer::Normal ? &d.Props : d.Important.get();
        if (set) MergeFrom(*set);
      }
      const TProperties* inl = inlineStyle.get();
      if (inl && layer == TRuleLayer::Important) inl = inl->ImportantPart.get();
      if (inl) MergeFrom(*inl);
    }
    if (const std::string* fs = std::get_if<std::string>(&prop(FontSize)); fs && !pending_.test(FontSize)) {
      // From the parent's, as the points are: every pass of several classes merges the rules again.
      if (standards) factor = sizeFactorOf(*fs, parentFactor, base, styles);
      if (*fs == kMonospaceFontSize && insideMonospace()) setProp(FontSize, base);
      else setProp(FontSize, ToPoints(*fs, base, styles.DefFontSize(), styles.PixelsPerInch));
      convertedSize = fontSizePoints();
    } else if (standards && (pending_.test(FontSize) || (setHere(FontSize) && fontSizePoints() != convertedSize))) {
      // A size worked out at the end of the cascade (rem, calc(), var()) or points of a rule of the program's
      // own: an absolute size.
      factor = 0;
    }
  };
  auto layerPasses = [&](TRuleLayer layer) {
    // Several classes: one pass per class and one for the compound, so that a tag rule met in a later pass
    // overrides a single-class rule of an earlier one.
    if (className.find('.') != std::string_view::npos) {
      std::string_view rest = className;
      while (true) {
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos) {
          pass(rest, layer, false);
          break;
        }
        pass(rest.substr(0, dot), layer, false);
        rest.remove_prefix(dot + 1);
      }
    }
    pass(className, layer, true);
  };
  layerPasses(TRuleLayer::Normal);
  if (styles.hasImportant() || (inlineStyle && inlineStyle->ImportantPart)) layerPasses(TRuleLayer::Important);
  // The builder does not style the HTML element: an element at the top takes what the root's rules declare.
  if (parent && parent == &chain.Stack[0] && !customScope_ && tag != "html") customScope_ = styles.rootCustomScope();
  if (!mergedCustom_.empty() || pending_.any()) computeValues(styles, parent, chain);
  if (standards) applySizeFactor(styles, factor);
  if (pseudo == "link") buildLinkFonts(styles, chain, tag, className, idName, title, inlineStyle);
}

void TProperties::applySizeFactor(const TStyleList& styles, double factor) {
  SizeFactor = factor;
  const std::optional<double> points = fontSizePoints();
  if (factor > 0) {
    // Browsers' monospace rule: text whose family is the generic monospace alone takes 13/16 of the default
    // size as its own default, any other family the default itself.
    const std::string* family = std::get_if<std::string>(&prop(FontFamily));
    const bool monospace = family && core::equalsIgnoreAsciiCase(trimAscii(*family), "monospace");
    const double size = std::min(factor * styles.DefFontSize() * (monospace ? 13.0 / 16 : 1), kMaxFontPoints);
    if (points != size) {
      setProp(FontSize, size);
      // The link fonts that had the old size follow.
      if (hasFontInfo_)
        for (ThtFontInfo& f : fiArray_)
          if (points && f.iSize == *points) f.iSize = size;
    }
  }
  SizeFactorPoints = fontSizePoints().value_or(0);
}

void TProperties::buildLinkFonts(const TStyleList& styles, const Ancestors& chain, std::string_view tag,
                                 std::string_view className, std::string_view idName, std::string_view title,
                                 const std::shared_ptr<TProperties>& inlineStyle) {
  // Each state is cascaded into one of three sets kept between calls: every link of a page needs them.
  static thread_local std::array<std::unique_ptr<TProperties>, 3> temps;
  auto cascade = [&](size_t slot, const TProperties* from, const Ancestors& ancestors,
                     std::string_view states) -> const TProperties& {
    std::unique_ptr<TProperties>& s = temps[slot];
    if (s) {
      s->renew();
    } else {
      s = std::make_unique<TProperties>();
    }
    if (from) s->InheritFrom(tag, *from);
    s->hasFontInfo_ = false;
    s->applyRulesTo(styles, ancestors, tag, className, idName, states, title, inlineStyle, Element.get());
    return *s;
  };
  TFontInfoArray fonts;
  fonts[LinkNormal] = fontInfo();
  if (styles.standardsSpacing()) {
    // Pages of today: each state cascaded whole from the link's parent, every rule by its specificity.
    const TProperties* parent = chain.Extra[0];
    if (!parent && chain.ParentIndex < chain.Stack.count()) parent = &chain.Stack[chain.ParentIndex];
    fonts[LinkVisited] = cascade(0, parent, chain, "visited").fontInfo();
    fonts[LinkHover] = cascade(1, parent, chain, "link hover").fontInfo();
    fonts[LinkVisitedHover] = cascade(2, parent, chain, "visited hover").fontInfo();
  } else {
    // Other pages: each state is this set combined with the rules of its pseudo-class, as a child of this set.
    const TProperties& visited =
        cascade(0, this, Ancestors{chain.Stack, chain.ParentIndex, {this, nullptr}}, "visited");
    fonts[LinkVisited] = visited.fontInfo();
    fonts[LinkVisitedHover] =
        cascade(1, &visited, Ancestors{chain.Stack, chain.ParentIndex, {&visited, this}}, "hover").fontInfo();
    fonts[LinkHover] = cascade(2, this, Ancestors{chain.Stack, chain.ParentIndex, {this, nullptr}}, "hover").fontInfo();
  }
  fiArray_ = fonts;
  hasFontInfo_ = true;
}

void TProperties::applyOnePass(const TStyleList& styles, const Ancestors& chain, std::string_view Tag,
                               std::string_view className, std::string_view idName, std::string_view Pseudo,
                               TRuleLayer layer) {
  const std::string_view tag = Tag, cls = className, id = idName, pseudo = Pseudo;
  // Keys are built in one buffer kept between calls: this runs for every element of a page.
  static thread_local std::string key;
  auto apply = [&](std::initializer_list<std::string_view> parts) {
    key.clear();
    for (std::string_view p : parts) key += p;
    if (const std::vector<const TProperties*>* sets = styles.setsFor(key, layer))
      for (const TProperties* set : *sets) MergeFrom(*set);
  };
  const bool hasClass = !cls.empty(), hasPseudo = !pseudo.empty(), hasId = !id.empty();
  // Pages of today cascade each link state whole (see linkStatesHold); their keys are the program's own.
  const bool whole = styles.standardsSpacing();
  const bool plain = whole || !hasPseudo || (pseudo != "hover" && pseudo != "visited");

  if (tag == "a" && hasPseudo) {
    if (whole) {
      // The program's colours of a link, then of its other states, as a browser's own sheet has them.
      apply({"::link"});
      if (pseudo.starts_with("visited")) apply({"::visited"});
      if (pseudo.ends_with("hover")) apply({"::hover"});
    } else {
      apply({"::", pseudo});
    }
  }
  if (plain) apply({tag});
  if (hasPseudo) apply({":", pseudo});
  if (plain && hasClass) {
    apply({".", cls});
    apply({tag, ".", cls});
  }
  if (hasPseudo) apply({tag, ":", pseudo});
  if (hasClass && hasPseudo) {
    apply({".", cls, ":", pseudo});
    apply({tag, ".", cls, ":", pseudo});
  }
  if (hasId) {
    apply({"#", id});
    apply({tag, "#", id});
    if (hasClass) apply({".", cls, "#", id});
    if (hasPseudo) {
      apply({"#", id, ":", pseudo});
      apply({tag, "#", id, ":", pseudo});
    }
    if (hasClass) apply({tag, ".", cls, "#", id});
    if (hasClass && hasPseudo) {
      apply({".", cls, "#", id, ":", pseudo});
      apply({tag, ".", cls, "#", id, ":", pseudo});
    }
  }

  // Descendant rules, found by the prefix of their subject.
  auto group = [&](std::string_view prefix) {
    const auto& index = styles.descendantRules(layer);
    for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it) {
      const std::vector<KeyWord>& words = it->second->Words;
      const size_t count = words.size();
      const KeyWord& subject = words[0];
      if (subject.Tag != tag && subject.Class != cls && subject.Pseudo != pseudo) break;
      const bool pseudoOk = linkStatesHold(subject.Pseudo, pseudo, whole);
      if (!partMatches(subject.Tag, tag) || !partMatches(subject.Class, cls) || !partMatches(subject.ID, id) ||
          !pseudoOk)
        continue;
      // Each further word must match an ancestor, nearest first; ancestors in between may be skipped.
      size_t w = 1;
      for (const TProperties* extra : chain.Extra)
        if (extra && w < count && ancestorMatches(words[w], *extra)) ++w;
      const size_t top = chain.Stack.count() == 0 ? 0 : std::min(chain.ParentIndex, chain.Stack.count() - 1);
      for (size_t e = top; e >= 1 && w < count; --e) {
        if (ancestorMatches(words[w], chain.Stack[e])) ++w;
      }
      if (w == count) MergeFrom(layer == TRuleLayer::Normal ? *it->second->Props : *it->second->Important);
    }
  };
  group(tag);
  static thread_local std::string prefix;
  if (hasClass) {
    prefix.assign(".").append(cls);
    group(prefix);
  }
  if (hasPseudo) {
    prefix.assign(":").append(pseudo);
    group(prefix);
  }
}

}  // namespace lumora::html

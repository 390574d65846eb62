#pragma once
// The style sheet of one document: rules under selector keys, with the built-in defaults.
//
// Keys are lower case. Simple keys combine a tag, "." class, "#" id and ":" pseudo-class in that order;
// descendant keys are the subject, a space, digits (ancestor count and a sequence number) and the ancestors,
// nearest first, separated by spaces. Built-in keys: "default", "::link", "::visited", "::hover", "null".
//
// Selectors that keys cannot express (child, adjacent sibling, attribute, :first-child, universal) are
// "complex" rules, kept in a list of their own and indexed by their subject's ID, first class, first
// attribute or tag.
//
// The cascade applies, for each element: the keyed rules in the program's order of key kinds (tag,
// pseudo-class, class, the compounds, ID, then descendant rules), then the complex rules ordered by
// specificity and, at equal specificity, by source order, then the STYLE attribute. Declarations marked
// "!important" then go through the same order once more, so that they win over every normal declaration,
// the STYLE attribute's included, and an important STYLE attribute declaration wins over all.

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/font/html_page_fonts.h"
#include "html/style/html_style_props.h"

namespace lumora::html {

// The font size the built-in rules give CODE, TT, KBD and SAMP: 0.833em, except inside text that is already
// monospace (PRE, another CODE), whose size it keeps, so that nesting does not shrink the text again. Sheets
// cannot give this text: their values are trimmed.
inline constexpr std::string_view kMonospaceFontSize = "0.833em ";

// One word of a selector key, split into its parts.
struct TSelectorWord {
  std::string_view Tag, Class, ID, Pseudo;
};

// A rule: its property set and, split once when the rule is made, the words of its key (views into the key).
struct TStyleRule {
  std::unique_ptr<TProperties> Props;
  std::vector<TSelectorWord> Words;
  std::unique_ptr<TProperties> Important;  // its "!important" declarations, made with the first
};

// The declarations of one rule of a sheet, shared by the complex selectors of its group.
struct TRuleDeclarations {
  TProperties Props;
  std::unique_ptr<TProperties> Important;  // made with the first "!important" declaration
};

// A rule with a complex selector.
struct TComplexRule {
  TComplexSelector Selector;
  uint32_t Order = 0;  // source order across every sheet of the document
  std::string IndexKey;
  std::shared_ptr<TRuleDeclarations> Declarations;
};

// Whether a display value hides the element ("none", "none !important").
bool hidesElement(std::string_view displayValue);

class TStyleList {
 public:
  using Map = std::multimap<std::string, TStyleRule, std::less<>>;

  TStyleList() = default;
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  void BuildDefaults(const std::string& DefFontName, const std::string& PreFontName, int MarginWidth, int MarginHeight,
                     uint8_t CharSet, bool LinkUnderline, TColor OverLinkColor, TColor VisitedLinkColor,
                     TColor HotSpotColor, TColor DefFontColor, double DefFontSize);
  // One declaration of a style-sheet rule; unknown property names are ignored.
  void SetRuleProperty(std::string_view Selector, std::string_view PropertyName, std::string_view Value,
                       bool Important = false);
  // New rules for the complex selectors of one group, after every rule read so far, sharing one set of
  // declarations (returned); the declarations go in with setComplexProperty.
  std::shared_ptr<TRuleDeclarations> addComplexRules(std::vector<TComplexSelector> selectors);
  void setComplexProperty(TRuleDeclarations& rule, std::string_view name, std::string_view value, bool important);
  // Adds a further set under Key (after any sets already there) and returns it.
  TProperties& AddCopy(std::string_view Key, const TProperties& Properties);
  // The color of "::" + Pseudo ("link", "visited", "hover").
  void SetLinkColor(std::string_view Pseudo, TColor Color);
  void Clear();

  // Every set stored under Key in the order they were added, or null when there is none. A hash lookup:
  // the cascade asks for a dozen keys per element, most of which do not exist.
  const std::vector<const TProperties*>* setsFor(std::string_view key, TRuleLayer layer = TRuleLayer::Normal) const {
    const auto& index = layer == TRuleLayer::Normal ? byKey_ : importantByKey_;
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &it->second;
  }
  // The first set stored under Key, or null.
  const TProperties* find(std::string_view key) const;
  TProperties* find(std::string_view key);
  // The rules with ancestors in their key, in key order (keys are views into the rules' own keys).
  const std::multimap<std::string_view, const TStyleRule*, std::less<>>& descendantRules(
      TRuleLayer layer = TRuleLayer::Normal) const {
    return layer == TRuleLayer::Normal ? descendants_ : importantDescendants_;
  }
  // Whether any rule has an "!important" declaration.
  bool hasImportant() const { return !importantByKey_.empty() || importantComplex_; }
  bool hasComplexRules() const { return !complex_.empty(); }
  // Whether the cascade needs each element's record (TStyleElement): complex rules match its attributes and
  // siblings, and attr() in a rule's value reads its attributes.
  bool needsElementRecords() const { return hasComplexRules() || readsAttributes_; }
  // Whether a rule styles the pseudo-element Name ("first-letter", "before", ...) of some element.
  bool hasPseudoElementRules(std::string_view name) const { return pseudoElements_.count(name) > 0; }
  // The complex rules whose selectors match Subject, in the order they apply.
  void matchComplexRules(const TSelectorSubject& subject, const TPropStack& stack, size_t parentIndex,
                         std::vector<const TComplexRule*>& out) const;

  double DefFontSize() const { return defFontSize_; }
  // Pages written to a current standard (see isStandardsDoctype) get the block spacing browsers give,
  // in margins an author's rule replaces; the others keep the program's own. False after BuildDefaults.
  void setStandardsSpacing(bool standards);
  bool standardsSpacing() const { return standardsSpacing_; }
  // Whether a font-family value names the monospace face first (the generic name or the PRE font).
  bool isMonospaceFamily(std::string_view family) const;
  // The fonts the document's style sets see: the host's (Fonts) chosen as the page's kind asks, with the
  // fonts its @font-face rules ship (html_page_fonts.h); null without a host.
  ITextMetrics* pageFonts() const;
  TPageFonts& shippedFonts() { return pageFonts_; }
  // An @font-face rule: the text between its braces, and the directory of its sheet (empty for a STYLE
  // element).
  void addFontFace(std::string_view block, const std::string& base);
  // Notes a display value a rule declares (HasDisplayRules, HasTableDisplayRules).
  void noteDisplayRule(std::string_view value);
  // The next sequence number for a descendant key (10 first after Clear), as the digits the key holds.
  // The digits have a fixed width so that keys sort in the order the rules were read: with plain numbers
  // rule 100 ("...100...") would sort before rule 11 and an earlier rule would win over a later one.
  std::string nextSequence() { return sequenceDigits(sequence_++); }
  static std::string sequenceDigits(int sequence);
  // The host's fonts and display resolution, handed to every property set the list's rules are applied to.
  ITextMetrics* Fonts = nullptr;
  int PixelsPerInch = kDefaultPixelsPerInch;
  // The width of the screen the page is read on, in pixels, for @media width tests; 0 when not known.
  int ViewportWidth = 0;
  // Screen or paper, for @media types.
  TMedium Medium = TMedium::Screen;
  // A sheet's rule set white-space (the builder then works out some sets ahead of their text).
  bool HasWhiteSpaceRules = false;
  // A sheet's rule hides elements (the builder then works out whether an element shows before building it).
  bool HasDisplayNoneRules = false;
  // A sheet's rule gives some element a display (one of the table displays among them): the builder of a
  // page of today then works out ahead which table part an element is.
  bool HasDisplayRules = false, HasTableDisplayRules = false;
  // The height of that screen, for vh units; 0 when not known.
  int ViewportHeight = 0;
  // A media query or a viewport unit of the page asked for the screen's size (a viewer shown at another
  // size reads the page again).
  mutable bool ViewportAsked = false;
  // Whether a media list holds for this list's screen or paper (mediaApplies), noting a question of its size.
  bool mediaHolds(std::string_view mediaList) const;
  // The custom properties the rules for "html" (":root" included) declare, for the elements at the top of a page
  // whose HTML element the builder does not style; null when they declare none.
  std::shared_ptr<const TCustomScope> rootCustomScope() const;
  // What var() substitutions may still spend in this document (see kVarDocumentBudget).
  size_t& varBudget() const { return varBudget_; }
  // Called when a rule mentions ":hover" so the document starts tracking the pointer.
  std::function<void()> OnHoverRule;

 private:
  TProperties& findOrCreate(std::string_view key);
  Map::iterator findOrCreateRule(std::string_view key);
  Map::iterator insert(std::string_view key, std::unique_ptr<TProperties> props);
  TProperties& importantSet(std::string_view key);

  Map rules_;
  // The sets of rules_ by key (views into rules_' keys, which stay put while their nodes live).
  std::unordered_map<std::string_view, std::vector<const TProperties*>> byKey_;
  std::multimap<std::string_view, const TStyleRule*, std::less<>> descendants_;
  // The same for the rules' important sets.
  std::unordered_map<std::string_view, std::vector<const TProperties*>> importantByKey_;
  std::multimap<std::string_view, const TStyleRule*, std::less<>> importantDescendants_;
  // Complex rules in source order, and indexes of them by their subject (views into the rules' IndexKey).
  std::vector<std::unique_ptr<TComplexRule>> complex_;
  std::unordered_map<std::string_view, std::vector<const TComplexRule*>> complexById_, complexByClass_, complexByTag_,
      complexByAttribute_;
  std::vector<const TComplexRule*> complexAny_;
  bool importantComplex_ = false;
  bool readsAttributes_ = false;  // a rule's value names attr()
  std::set<std::string, std::less<>> pseudoElements_;
  uint32_t complexOrder_ = 0;
  int sequence_ = 10;
  double defFontSize_ = 12;
  std::string preFontName_;
  // What the defaults were built from, to build them again.
  struct TDefaults {
    std::string DefFontName, PreFontName;
    int MarginWidth = 10, MarginHeight = 5;
    uint8_t CharSet = 0;
    bool LinkUnderline = true;
    TColor OverLinkColor = 0, VisitedLinkColor = 0, HotSpotColor = 0, DefFontColor = 0;
    double DefFontSize = 12;
  } defaults_;
  bool standardsSpacing_ = false;
  mutable size_t varBudget_ = kVarDocumentBudget;
  // Custom declarations made so far, and rootCustomScope() as computed at that count.
  uint64_t customEdits_ = 0;
  mutable uint64_t rootScopeEdits_ = 0;
  mutable std::shared_ptr<const TCustomScope> rootScope_;
  // Realising fonts through the style sets changes what the page's fonts hold (loaded families).
  mutable TPageFonts pageFonts_;
};

}  // namespace lumora::html

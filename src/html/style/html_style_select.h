#pragma once
// Selectors that the style list's keys cannot express: child (">"), adjacent ("+") and general ("~") sibling
// combinators, attribute tests ("[a]", "[a=v]", "[a~=v]", "[a|=v]", "[a^=v]", "[a$=v]", "[a*=v]"),
// structural and state pseudo-classes (":first-child", ":nth-child()", ":not()", ":empty", ":lang()", ...)
// and the universal "*". They are read once into a small structure and matched against the element being
// built, its ancestors on the property stack and its siblings in the page's element tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/dom/html_tree.h"

namespace lumora::html {

class TPropStack;

// An element as selectors see it beyond its tag, classes, ID and pseudo-class: its attributes and its place
// among its siblings. The builder makes one for every element it pushes on the property stack; the stack
// keeps the last closed child of each open element, which becomes the previous sibling of the next one.
struct TStyleElement {
  // As the cascade gets them: lower case, several classes sorted and joined with ".".
  std::string Tag, Class, ID, Pseudo;
  // Names lower case, values as written; the builder fills them once the page has complex rules.
  std::vector<std::pair<std::string, std::string>> Attributes;
  bool FirstChild = false;                  // no element sibling before it
  std::shared_ptr<TStyleElement> Previous;  // the previous element sibling, or null
  // The element in the page's tree, when the page was built from one: its siblings, children and place.
  std::shared_ptr<const TElementTree> Tree;
  TNodeId Node = kNoNode;
};

struct TAttributeTest {
  enum class TOp : uint8_t { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
  std::string Name;  // lower case
  std::string Value;
  TOp Op = TOp::Exists;
  bool IgnoreCase = false;  // a value HTML compares without regard to case (TYPE, ALIGN, LANG, ...)
};

// A pseudo-class beyond :first-child and the link states. Those that look at later siblings or at content
// hold only for elements of a page built from its element tree.
struct TPseudoTest {
  enum class TKind : uint8_t {
    LastChild,
    OnlyChild,
    NthChild,  // A n + B, counted from the first
    NthLastChild,
    NthOfType,
    NthLastOfType,
    Empty,
    Root,
    Lang,
    Checked,
    Disabled,
    Enabled,
    Never  // states a page is never in while it is laid out (:focus, :active, :target, ...)
  };
  TKind Kind = TKind::Never;
  int A = 0, B = 0;
  std::string Lang;  // lower case
};

// One compound selector: all of its tests hold for one element.
struct TCompoundSelector {
  std::string Tag;  // lower case; empty for any element
  std::vector<std::string> Classes;
  std::string ID;
  // Link states: "link", "visited" or "hover", two of them separated by a space ("visited hover"), or empty.
  std::string Pseudo;
  bool FirstChild = false;
  std::vector<TAttributeTest> Attributes;
  std::vector<TPseudoTest> Tests;
  std::vector<TCompoundSelector> Not;  // :not(): none of these may hold
  // How the next compound (to its left in the sheet) relates to this one: ' ' an ancestor, '>' the parent,
  // '+' the previous sibling, '~' an earlier sibling; 0 for the leftmost.
  char Combinator = 0;
};

// At most this many compounds in one selector (a longer one is dropped); it also bounds how many previous
// siblings a match can look back at.
inline constexpr size_t kMaxSelectorParts = 16;

struct TComplexSelector {
  std::vector<TCompoundSelector> Parts;  // the subject first, then leftwards
  uint32_t Specificity = 0;              // IDs, then classes, attributes and pseudo-classes, then tags
  // "before", "after", "first-letter" or "first-line": the rule styles that part of its subject, not the
  // subject itself; empty for a rule of the element.
  std::string PseudoElement;
};

struct TParsedSelector {
  bool Valid = false;
  // Only tags, classes, IDs, :link, :visited, :hover and descendant combinators: a selector the style
  // list's keys express (of any length).
  bool Simple = false;
  TComplexSelector Selector;  // empty when longer than kMaxSelectorParts
};

// One selector of a group (the text between commas). A selector the engine cannot match (an unknown
// pseudo-class or pseudo-element) is not Valid. In names a backslash takes the next character as it is.
TParsedSelector parseSelector(std::string_view text);

// The selectors of a group: the text split at commas outside brackets, parentheses and quotes.
std::vector<std::string_view> splitSelectorGroup(std::string_view text);

// The element being styled: what ApplyRules got, with its own record (null when the caller has none: then
// attribute tests and :first-child fail and it has no previous sibling).
struct TSelectorSubject {
  std::string_view Tag, Class, ID, Pseudo;
  const TStyleElement* Element = nullptr;
  std::string_view PseudoElement;  // the part of the element styled; empty for the element itself
  // Pseudo is the whole set of link states the subject is in, see linkStatesHold.
  bool WholeStates = false;
};

// Whether a compound's link pseudo-classes (Wanted, as TCompoundSelector::Pseudo) hold for an element in
// States. With Whole, States lists every state the element is in ("link" or "visited", and "hover") and each
// state is cascaded on its own from all rules, so that a more specific rule without a pseudo-class outranks
// "a:visited" as in browsers. Without it a state is an overlay on the plain link's style: only rules naming
// exactly that state apply to it, and rules without one only to the plain link.
bool linkStatesHold(std::string_view wanted, std::string_view states, bool whole);

// Whether Classes (an element's classes joined by ".", as TAttributeList::theClass gives them) has Name.
bool hasClass(std::string_view classes, std::string_view name);

// Whether Selector matches Subject, whose parent is entry ParentIndex of Stack (entry 0 is the document's
// base rule, not an element).
bool selectorMatches(const TComplexSelector& selector, const TSelectorSubject& subject, const TPropStack& stack,
                     size_t parentIndex);

// Links Element as the next child of the stack's top element: its previous sibling and whether it is the
// first. Siblings further back than any selector can reach are let go.
void placeAmongSiblings(TStyleElement& element, const TPropStack& stack);

}  // namespace lumora::html

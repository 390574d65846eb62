/*
 * Turns selector text into compound selectors with their combinators and a packed specificity, and
 * tests a parsed selector against an element being styled. parseSelector runs one TSelectorReader
 * over the text: read() collects compounds left to right, then stores them right to left, so
 * Parts[0] is the subject and each part's Combinator joins it to the part after it.
 * selectorMatches wraps the subject in a TCandidate, and TMatcher walks the parts from the subject
 * leftward. It finds parents and ancestors among TPropStack entries 1 and up, and siblings in the
 * page's element tree or in the TStyleElement records that placeAmongSiblings links together.
 */
#include "html/style/html_style_select.h"

#include <algorithm>
#include <array>
#include <optional>

#include "html/style/css_declarations.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_props.h"

namespace lumora::html {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
// Name characters: ASCII letters, digits, "-", "_" and any byte of a multi-byte character. A leading digit
// is taken as the program always took it (class names such as "1col" match).
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Attribute values HTML compares without regard to case.
constexpr std::array<std::string_view, 21> kCaselessAttributes = {
    "align", "valign",  "type",     "dir",      "lang",  "hreflang", "method", "shape",  "frame",   "rules",  "scope",
    "clear", "checked", "selected", "disabled", "media", "rel",      "rev",    "nowrap", "compact", "noshade"};

// Reads one complex selector; a reader is used once, since i_, explicitAny_ and pseudoElement_
// keep the state of that pass.
class TSelectorReader {
 public:
  explicit TSelectorReader(std::string_view text) : s_(text) {}

  // Returns Valid false for empty text, a bad compound, text after a pseudo-element, or a
  // separator other than a blank or a combinator. Simple stays true only for compounds of tag,
  // "*"-free classes, an ID and at most one link state, joined by blanks.
  TParsedSelector read() {
    TParsedSelector result;
    std::vector<TCompoundSelector> parts;  // left to right, the first kMaxSelectorParts + 1
    std::vector<char> combinators;         // combinators[k] joins parts[k] and parts[k + 1]
    size_t count = 0;
    bool simple = true;
    skipBlanks();
    if (atEnd()) return result;
    for (;;) {
      TCompoundSelector compound;
      if (!readCompound(compound)) return result;
      if (compound.FirstChild || compound.Pseudo.find(' ') != std::string::npos || !compound.Attributes.empty() ||
          !compound.Tests.empty() || !compound.Not.empty() || explicitAny_)
        simple = false;
      // Past kMaxSelectorParts + 1 compounds, parts and combinators stop growing but count goes
      // on, so the length test below still sees the real length.
      if (++count <= kMaxSelectorParts + 1) parts.push_back(std::move(compound));
      const bool blank = skipBlanks();
      if (atEnd()) break;
      // readCompound stops right after a pseudo-element, so anything but blanks after it makes the
      // selector invalid.
      if (!pseudoElement_.empty()) return result;  // a pseudo-element ends the selector
      char combinator = ' ';
      if (s_[i_] == '>' || s_[i_] == '+' || s_[i_] == '~') {
        combinator = s_[i_++];
        simple = false;
        skipBlanks();
        if (atEnd()) return result;
      } else if (!blank) {
        return result;  // "," or anything else the engine does not take
      }
      if (count <= kMaxSelectorParts + 1) combinators.push_back(combinator);
    }
    result.Valid = true;
    result.Simple = simple && pseudoElement_.empty();
    // A long selector keeps no parts; it is valid only when simple.
    if (count > kMaxSelectorParts) {
      result.Valid = simple;  // the keys take any length; a complex selector this long is dropped
      return result;
    }
    TSpecificity total;
    // Walks backwards so the subject ends up first. Each part takes the combinator to its left,
    // and the leftmost takes 0; for "ul > li", li gets '>' and ul gets 0.
    for (size_t k = parts.size(); k-- > 0;) {
      TCompoundSelector& c = parts[k];
      c.Combinator = k > 0 ? combinators[k - 1] : 0;
      total.add(specificityOf(c));
      result.Selector.Parts.push_back(std::move(c));
    }
    // A pseudo-element counts as one tag toward specificity.
    if (!pseudoElement_.empty()) ++total.Tags;
    result.Selector.Specificity = total.packed();
    result.Selector.PseudoElement = pseudoElement_;
    return result;
  }

 private:
  // The three specificity counts; packed() puts them into 10-bit fields, each capped at 1023, so
  // ID count outranks class count outranks tag count.
  struct TSpecificity {
    uint32_t Ids = 0, Classes = 0, Tags = 0;
    void add(const TSpecificity& o) {
      Ids += o.Ids;
      Classes += o.Classes;
      Tags += o.Tags;
    }
    // Example: "div.a#b" has 1 ID, 1 class and 1 tag, which gives 1<<20 | 1<<10 | 1 = 1049601.
    uint32_t packed() const {
      const auto field = [](uint32_t n) { return std::min<uint32_t>(n, 1023); };
      return field(Ids) << 20 | field(Classes) << 10 | field(Tags);
    }
  };
  // A compound's own specificity; a :not() counts as its most specific argument.
  static TSpecificity specificityOf(const TCompoundSelector& c) {
    TSpecificity s;
    s.Ids = c.ID.empty() ? 0 : 1;
    // Each class, attribute test and tree test counts once, a link state once, and a second link
    // state ("a:visited:hover") once more.
    s.Classes = static_cast<uint32_t>(c.Classes.size() + c.Attributes.size() + c.Tests.size()) +
                (c.Pseudo.empty() ? 0 : 1) + (c.Pseudo.find(' ') != std::string::npos ? 1 : 0) + (c.FirstChild ? 1 : 0);
    s.Tags = c.Tag.empty() ? 0 : 1;
    // Of the :not() arguments, only the one with the highest packed value is added.
    TSpecificity most;
    for (const TCompoundSelector& n : c.Not) {
      const TSpecificity t = specificityOf(n);
      if (t.packed() > most.packed()) most = t;
    }
    s.add(most);
    return s;
  }

  bool atEnd() const { return i_ >= s_.size(); }
  // Returns whether any blank was skipped; read() needs this to tell a descendant blank from text
  // that runs straight on.
  bool skipBlanks() {
    const size_t start = i_;
    while (!atEnd() && isBlank(s_[i_])) ++i_;
    return i_ > start;
  }
  // A name in lower case; empty when there is none here. The sheet reader hands names over with their
  // escapes decoded but for a backslash before each character no name holds as it stands ("1st\'x").
  std::string readName() {
    std::string name;
    while (!atEnd()) {
      if (isNameChar(s_[i_])) {
        name += s_[i_++];
      } else if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
        name += s_[i_ + 1];
        i_ += 2;
      } else {
        break;
      }
    }
    // Names are lowered, so tag, class, ID and attribute names match as lower case.
    return lowerAscii(name);
  }

  // Returns false when the compound is malformed or holds nothing. A bare "*" makes it non-empty
  // and also marks the selector non-simple through explicitAny_.
  bool readCompound(TCompoundSelector& c) {
    bool any = false;
    if (!atEnd() && s_[i_] == '*') {
      ++i_;
      explicitAny_ = any = true;
    } else if (!atEnd() && isNameChar(s_[i_])) {
      c.Tag = readName();
      any = true;
    }
    while (!atEnd()) {
      const char ch = s_[i_];
      if (ch == '.') {
        ++i_;
        std::string name = readName();
        if (name.empty()) return false;
        c.Classes.push_back(std::move(name));
      } else if (ch == '#') {
        ++i_;
        std::string name = readName();
        // Two different IDs can never both hold.
        if (name.empty() || (!c.ID.empty() && c.ID != name)) return false;
        c.ID = std::move(name);
      } else if (ch == '[') {
        ++i_;
        if (!readAttribute(c)) return false;
      } else if (ch == ':') {
        ++i_;
        // "::" is always a pseudo-element. With one colon, only the four legacy names are taken as
        // one; any other name is read again from at as a pseudo-class.
        const bool doubled = !atEnd() && s_[i_] == ':';
        if (doubled) ++i_;
        const size_t at = i_;
        const std::string name = readName();
        if (doubled || isPseudoElement(name)) {
          // Ends the selector: nothing may follow it.
          if (!isPseudoElement(name) || !pseudoElement_.empty()) return false;
          pseudoElement_ = name;
          any = true;
          break;
        }
        i_ = at;
        if (!readPseudoClass(c)) return false;
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

  static bool isPseudoElement(std::string_view name) {
    return name == "before" || name == "after" || name == "first-letter" || name == "first-line";
  }

  // Link states go into c.Pseudo as space-separated words, first-child sets a flag, and the other
  // names become TPseudoTest entries. An unknown name rejects the selector.
  bool readPseudoClass(TCompoundSelector& c) {
    using K = TPseudoTest::TKind;
    const std::string name = readName();
    if (name.empty()) return false;  // "::" starts a pseudo-element
    if (!atEnd() && s_[i_] == '(') {
      ++i_;
      const size_t close = closingParenthesis();
      if (close == std::string_view::npos) return false;
      const std::string_view argument = s_.substr(i_, close - i_);
      i_ = close + 1;
      return readFunction(c, name, argument);
    }
    TPseudoTest test;
    if (name == "first-child") {
      c.FirstChild = true;
      return true;
    }
    if (name == "link" || name == "visited" || name == "hover") {
      // "hover" goes with one of the others ("a:visited:hover"); a third, or a state twice, never holds.
      if (c.Pseudo.find(' ') != std::string::npos || c.Pseudo == name) return false;
      c.Pseudo = c.Pseudo.empty() ? std::string(name) : c.Pseudo + " " + std::string(name);
      return true;
    }
    // Focus, activity, target and indeterminate states never hold in a laid-out page, so these
    // names parse but always fail.
    static constexpr std::pair<std::string_view, K> kNames[] = {
        {"last-child", K::LastChild}, {"only-child", K::OnlyChild},
        {"empty", K::Empty},          {"root", K::Root},
        {"checked", K::Checked},      {"disabled", K::Disabled},
        {"enabled", K::Enabled},      {"focus", K::Never},
        {"active", K::Never},         {"target", K::Never},
        {"focus-within", K::Never},   {"focus-visible", K::Never},
        {"indeterminate", K::Never}};
    for (const auto& [n, kind] : kNames) {
      if (name != n) continue;
      test.Kind = kind;
      c.Tests.push_back(test);
      return true;
    }
    // Written as position 0n+1 by type: first-of-type counts from the front, last-of-type from the
    // back, and only-of-type adds both tests.
    if (name == "first-of-type" || name == "last-of-type" || name == "only-of-type") {
      test.A = 0;
      test.B = 1;
      if (name != "last-of-type") {
        test.Kind = K::NthOfType;
        c.Tests.push_back(test);
      }
      if (name != "first-of-type") {
        test.Kind = K::NthLastOfType;
        c.Tests.push_back(test);
      }
      return true;
    }
    return false;
  }

  // The ")" that closes the bracket opened before i_, or npos.
  size_t closingParenthesis() const {
    // Nested brackets are counted, so the argument of ":not(:nth-child(2))" runs to the outer ")".
    // Quotes are not looked at.
    int depth = 1;
    for (size_t j = i_; j < s_.size(); ++j) {
      if (s_[j] == '(') ++depth;
      else if (s_[j] == ')' && --depth == 0) return j;
    }
    return std::string_view::npos;
  }

  // Builds the test for a functional pseudo-class from its argument text; an unknown function
  // name, or a bad argument, rejects the selector.
  bool readFunction(TCompoundSelector& c, const std::string& name, std::string_view argument) {
    using K = TPseudoTest::TKind;
    TPseudoTest test;
    if (name == "not") {
      // A list of compound selectors (no combinators), none of which may hold; not nested.
      for (const std::string_view one : splitSelectorGroup(argument)) {
        TSelectorReader inner(one);
        inner.skipBlanks();
        TCompoundSelector n;
        if (!inner.readCompound(n) || (inner.skipBlanks(), !inner.atEnd()) || !n.Not.empty()) return false;
        if (inner.explicitAny_) explicitAny_ = true;
        c.Not.push_back(std::move(n));
      }
      return !c.Not.empty();
    }
    if (name == "lang") {
      // A quoted language loses its quotes, and the value is lowered so it can be compared with
      // the lowered LANG value.
      std::string_view v = trimmed(argument);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      if (v.empty()) return false;
      test.Kind = K::Lang;
      test.Lang = lowerAscii(v);
      c.Tests.push_back(std::move(test));
      return true;
    }
    static constexpr std::pair<std::string_view, K> kNth[] = {{"nth-child", K::NthChild},
                                                              {"nth-last-child", K::NthLastChild},
                                                              {"nth-of-type", K::NthOfType},
                                                              {"nth-last-of-type", K::NthLastOfType}};
    for (const auto& [n, kind] : kNth) {
      if (name != n) continue;
      if (!readNth(argument, test.A, test.B)) return false;
      test.Kind = kind;
      c.Tests.push_back(std::move(test));
      return true;
    }
    return false;
  }

  static std::string_view trimmed(std::string_view v) {
    while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
    while (!v.empty() && isBlank(v.back())) v.remove_suffix(1);
    return v;
  }

  // "an+b" as CSS writes it: "odd", "even", "3", "-n+2", "2n", "+ 2n - 1" and the like.
  static bool readNth(std::string_view text, int& a, int& b) {
    // Examples: "odd" gives a=2, b=1; "-n+2" gives a=-1, b=2; "2n" gives a=2, b=0; "3" gives a=0,
    // b=3.
    const std::string v = lowerAscii(trimmed(text));
    if (v == "odd") return a = 2, b = 1, true;
    if (v == "even") return a = 2, b = 0, true;
    size_t i = 0;
    const auto number = [&](int& out) {
      const size_t start = i;
      long long n = 0;
      while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        // Each number is capped at 1e9, so long digit runs cannot overflow int.
        n = std::min<long long>(n * 10 + (v[i] - '0'), 1'000'000'000);
        ++i;
      }
      out = static_cast<int>(n);
      return i > start;
    };
    int sign = 1;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) sign = v[i++] == '-' ? -1 : 1;
    int n = 0;
    const bool digits = number(n);
    // An "n" with no digits before it means a factor of 1, taking the leading sign: "-n" gives -1.
    if (i < v.size() && v[i] == 'n') {
      ++i;
      a = sign * (digits ? n : 1);
      while (i < v.size() && isBlank(v[i])) ++i;
      if (i == v.size()) return b = 0, true;
      if (v[i] != '+' && v[i] != '-') return false;
      const int bSign = v[i++] == '-' ? -1 : 1;
      while (i < v.size() && isBlank(v[i])) ++i;
      int m = 0;
      if (!number(m) || i != v.size()) return false;
      b = bSign * m;
      return true;
    }
    // With no "n", the text must be a signed number alone.
    if (!digits || i != v.size()) return false;
    a = 0;
    b = sign * n;
    return true;
  }

  // Reads an attribute test after "[". With only a name, the test keeps the operator it was built
  // with, which matching treats as presence.
  bool readAttribute(TCompoundSelector& c) {
    TAttributeTest test;
    skipBlanks();
    test.Name = readName();
    if (test.Name.empty()) return false;
    skipBlanks();
    if (atEnd()) return false;
    if (s_[i_] != ']') {
      if (s_[i_] == '=') {
        test.Op = TAttributeTest::TOp::Equals;
        ++i_;
      } else if (s_.substr(i_, 2) == "~=") {
        test.Op = TAttributeTest::TOp::Includes;
        i_ += 2;
      } else if (s_.substr(i_, 2) == "|=") {
        test.Op = TAttributeTest::TOp::DashMatch;
        i_ += 2;
      } else if (s_.substr(i_, 2) == "^=") {
        test.Op = TAttributeTest::TOp::Prefix;
        i_ += 2;
      } else if (s_.substr(i_, 2) == "$=") {
        test.Op = TAttributeTest::TOp::Suffix;
        i_ += 2;
      } else if (s_.substr(i_, 2) == "*=") {
        test.Op = TAttributeTest::TOp::Substring;
        i_ += 2;
      } else {
        return false;
      }
      skipBlanks();
      if (atEnd()) return false;
      // A quoted value runs to the next matching quote and is kept as written. A value holding a
      // backslash is rejected.
      if (s_[i_] == '"' || s_[i_] == '\'') {
        const char quote = s_[i_++];
        const size_t end = s_.find(quote, i_);
        if (end == std::string_view::npos) return false;
        test.Value = std::string(s_.substr(i_, end - i_));
        if (test.Value.find('\\') != std::string::npos) return false;
        i_ = end + 1;
      } else {
        // An unquoted value must be a non-empty run of name characters; its case is kept.
        const size_t start = i_;
        while (!atEnd() && isNameChar(s_[i_])) ++i_;
        if (i_ == start) return false;
        test.Value = std::string(s_.substr(start, i_ - start));
      }
      skipBlanks();
      if (atEnd() || s_[i_] != ']') return false;
    }
    ++i_;
    // Case is ignored only for the listed attribute names, whose values HTML defines without case.
    test.IgnoreCase =
        std::find(kCaselessAttributes.begin(), kCaselessAttributes.end(), test.Name) != kCaselessAttributes.end();
    c.Attributes.push_back(std::move(test));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  bool explicitAny_ = false;
  std::string pseudoElement_;
};

// Case folding covers ASCII letters only; other bytes must be equal.
bool sameText(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An element in a match: the subject, an ancestor on the stack, or a sibling of one of them in the tree.
struct TCandidate {
  // Class and ID are views; for tree siblings they view OwnClass and OwnID.
  std::string_view Tag, Class, ID, Pseudo;
  const TStyleElement* Element = nullptr;  // its record, when it is on the stack
  const TElementTree* Tree = nullptr;      // the page's tree and the element in it, when there is one
  TNodeId Node = kNoNode;
  size_t ParentPos = 0;         // stack entry of its parent; 0 when it has none
  std::string OwnClass, OwnID;  // what Class and ID view, for a sibling known only from the tree

  TCandidate() = default;
  // Copying is forbidden because the Class and ID views could point into another object's strings.
  TCandidate(const TCandidate&) = delete;
  TCandidate& operator=(const TCandidate&) = delete;

  // The element's node in the tree, or null when the candidate has no tree.
  const TNode* node() const { return Tree && Node != kNoNode ? &(*Tree)[Node] : nullptr; }

  // The value of attribute Name (lower case), if the element has it.
  std::optional<std::string_view> attribute(std::string_view name) const {
    // A stack record's attribute names are compared exactly (they are held lower case). Otherwise
    // the tree node's list is searched without case, and its Name field is returned as the value.
    if (Element) {
      for (const auto& [n, v] : Element->Attributes)
        if (n == name) return std::string_view(v);
      return std::nullopt;
    }
    if (const TNode* n = node()) {
      for (size_t i = 0; i < n->Attributes.count(); ++i) {
        const TAttribute& a = n->Attributes[i];
        if (sameText(a.WhichName, name, true)) return std::string_view(a.Name);
      }
    }
    return std::nullopt;
  }
};

// Fills C as the element Node of Tree, a sibling of an element whose parent is stack entry ParentPos.
void fromTree(TCandidate& c, const TElementTree& tree, TNodeId node, size_t parentPos) {
  // Fills a sibling known only from the tree. Class and ID are copied into OwnClass and OwnID
  // before the views are set to them.
  const TNode& n = tree[node];
  c.Tree = &tree;
  c.Node = node;
  c.ParentPos = parentPos;
  c.Tag = n.Name;
  c.OwnClass = n.Attributes.theClass();
  c.OwnID = n.Attributes.theID();
  c.Class = c.OwnClass;
  c.ID = c.OwnID;
  // An A with HREF counts as an unvisited link, so ":link" in a sibling compound can match it.
  c.Pseudo = n.Name == "a" && n.Attributes.find(HrefSy) ? "link" : "";
}

// False whenever the attribute is absent, for every operator, presence included.
bool attributeHolds(const TAttributeTest& test, const TCandidate& e) {
  const std::optional<std::string_view> found = e.attribute(test.Name);
  if (!found) return false;
  const std::string_view value = *found;
  const auto lower = [](std::string_view v) { return lowerAscii(v); };
  switch (test.Op) {
    case TAttributeTest::TOp::Exists: return true;
    case TAttributeTest::TOp::Equals: return sameText(value, test.Value, test.IgnoreCase);
    case TAttributeTest::TOp::Includes: {
      // A word of a blank-separated list; an empty word or one holding a blank never matches.
      if (test.Value.empty() || std::any_of(test.Value.begin(), test.Value.end(), isBlank)) return false;
      size_t i = 0;
      while (i < value.size()) {
        while (i < value.size() && isBlank(value[i])) ++i;
        const size_t start = i;
        while (i < value.size() && !isBlank(value[i])) ++i;
        if (i > start && sameText(value.substr(start, i - start), test.Value, test.IgnoreCase)) return true;
      }
      return false;
    }
    // substr clamps when the value is shorter, so the size test inside sameText fails before
    // value[size] is read.
    case TAttributeTest::TOp::DashMatch:
      // The value itself, or the value followed by "-" ("en" matches "en" and "en-US").
      return sameText(value.substr(0, test.Value.size()), test.Value, test.IgnoreCase) &&
             (value.size() == test.Value.size() || value[test.Value.size()] == '-');
    case TAttributeTest::TOp::Prefix:
    case TAttributeTest::TOp::Suffix:
    case TAttributeTest::TOp::Substring: {
      // An empty value never matches.
      if (test.Value.empty() || value.size() < test.Value.size()) return false;
      const std::string v = test.IgnoreCase ? lower(value) : std::string(value);
      const std::string t = test.IgnoreCase ? lower(test.Value) : test.Value;
      if (test.Op == TAttributeTest::TOp::Prefix) return v.compare(0, t.size(), t) == 0;
      if (test.Op == TAttributeTest::TOp::Suffix) return v.compare(v.size() - t.size(), t.size(), t) == 0;
      return v.find(t) != std::string::npos;
    }
  }
  return false;
}

// Whether position P (from 1) is A n + B for some n >= 0.
bool nthHolds(int a, int b, uint32_t p) {
  // Computed in long long because b can reach ±1e9. Example a=2, b=1: p=5 gives d=4 and n=2, so it
  // holds. Example a=-1, b=2: p=1 and p=2 hold, p=3 gives n=-1 and fails.
  const long long d = static_cast<long long>(p) - b;
  if (a == 0) return d == 0;
  return d % a == 0 && d / a >= 0;
}

bool isFormControl(std::string_view tag) {
  return tag == "button" || tag == "input" || tag == "select" || tag == "textarea" || tag == "optgroup" ||
         tag == "option" || tag == "fieldset";
}

// The first switch needs only the tag and attributes; the second needs the element's node in the
// tree, and fails without one.
bool pseudoHolds(const TPseudoTest& test, const TCandidate& e) {
  using K = TPseudoTest::TKind;
  const TNode* n = e.node();
  switch (test.Kind) {
    // Without a tree, only an HTML element counts as the root.
    case K::Root: return n ? n->Parent == kNoNode : e.Tag == "html";
    case K::Checked:
      // An option is checked when SELECTED is present. An input is checked only with CHECKED and a
      // TYPE of checkbox or radio, in any case.
      if (e.Tag == "option") return e.attribute("selected").has_value();
      if (e.Tag != "input" || !e.attribute("checked")) return false;
      if (const auto type = e.attribute("type"))
        return sameText(*type, "checkbox", true) || sameText(*type, "radio", true);
      return false;
    case K::Disabled: return isFormControl(e.Tag) && e.attribute("disabled").has_value();
    // A fieldset is never enabled, even though it can be disabled.
    case K::Enabled: return isFormControl(e.Tag) && e.Tag != "fieldset" && !e.attribute("disabled").has_value();
    case K::Never: return false;
    default: break;
  }
  // The rest looks at the tree.
  if (!n) return false;
  switch (test.Kind) {
    // Index counts from 1 among the parent's element children, and Siblings is their number, so
    // the last child has Index == Siblings.
    case K::LastChild: return n->Index == n->Siblings;
    case K::OnlyChild: return n->Siblings == 1;
    case K::NthChild: return nthHolds(test.A, test.B, n->Index);
    // Counts from the end: with 5 siblings, Index 4 is position 2.
    case K::NthLastChild: return nthHolds(test.A, test.B, n->Siblings - n->Index + 1);
    case K::NthOfType: return nthHolds(test.A, test.B, n->TypeIndex);
    case K::NthLastOfType: return nthHolds(test.A, test.B, n->TypeCount - n->TypeIndex + 1);
    case K::Empty:
      // Any element child, or any child with non-empty text, makes the element non-empty.
      for (TNodeId c = n->FirstChild; c != kNoNode; c = (*e.Tree)[c].Next)
        if ((*e.Tree)[c].isElement() || !(*e.Tree)[c].Text.empty()) return false;
      return true;
    case K::Lang:
      // The nearest LANG (or xml:lang) of the element and its ancestors, as "en" matches "en-GB".
      for (TNodeId id = e.Node; id != kNoNode; id = (*e.Tree)[id].Parent) {
        const TAttributeList& list = (*e.Tree)[id].Attributes;
        for (size_t i = 0; i < list.count(); ++i) {
          if (!sameText(list[i].WhichName, "lang", true) && !sameText(list[i].WhichName, "xml:lang", true)) continue;
          const std::string value = lowerAscii(list[i].Name);
          return value.compare(0, test.Lang.size(), test.Lang) == 0 &&
                 (value.size() == test.Lang.size() || value[test.Lang.size()] == '-');
        }
      }
      return false;
    default: return false;
  }
}

// The element sibling before Node in the tree, or kNoNode.
TNodeId previousElement(const TElementTree& tree, TNodeId node) {
  // Skips text and other non-element nodes.
  for (TNodeId p = tree[node].Previous; p != kNoNode; p = tree[p].Previous)
    if (tree[p].isElement()) return p;
  return kNoNode;
}

// The outcome of matching one compound and everything to its left.
enum class TOutcome {
  Matched,
  Local,  // fails here: another choice for an element further right may still match
  Never   // fails for every ancestor further up too: stop looking
};

class TMatcher {
 public:
  // The selector's parts and the stack are held by reference, so both must outlive the matcher.
  TMatcher(const TComplexSelector& selector, std::string_view subjectPseudo, bool wholeStates, const TPropStack& stack)
      : parts_(selector.Parts), pseudo_(subjectPseudo), whole_(wholeStates), stack_(stack) {}

  // k indexes parts_ from the subject (0) leftward. A compound that fails is Local; a success
  // either ends the match or moves on through this part's combinator.
  TOutcome match(size_t k, const TCandidate& e) const {
    if (!compoundHolds(parts_[k], e, k == 0)) return TOutcome::Local;
    if (k + 1 == parts_.size()) return TOutcome::Matched;
    switch (parts_[k].Combinator) {
      case '>': {
        // Stack entry 0 is the default rule, not an element, so position 0 means no parent, and no
        // ancestor further up can help.
        if (e.ParentPos < 1) return TOutcome::Never;
        TCandidate parent;
        onStack(parent, e.ParentPos);
        return match(k + 1, parent);
      }
      case '+':
      case '~': {
        const bool adjacent = parts_[k].Combinator == '+';
        // With a tree, "+" tries only the nearest earlier element sibling. "~" goes on through
        // earlier siblings while the rest of the match fails only locally.
        if (e.Tree && e.Node != kNoNode) {
          // Siblings come from the tree: every earlier one for "~".
          for (TNodeId p = previousElement(*e.Tree, e.Node); p != kNoNode; p = previousElement(*e.Tree, p)) {
            TCandidate sibling;
            fromTree(sibling, *e.Tree, p, e.ParentPos);
            const TOutcome r = match(k + 1, sibling);
            if (r != TOutcome::Local || adjacent) return r;
          }
          return TOutcome::Local;
        }
        // Without a tree: the siblings the builder kept, as far back as a selector can reach.
        for (const TStyleElement* p = e.Element ? e.Element->Previous.get() : nullptr; p; p = p->Previous.get()) {
          TCandidate sibling;
          sibling.Tag = p->Tag;
          sibling.Class = p->Class;
          sibling.ID = p->ID;
          sibling.Pseudo = p->Pseudo;
          sibling.Element = p;
          sibling.ParentPos = e.ParentPos;
          const TOutcome r = match(k + 1, sibling);
          if (r != TOutcome::Local || adjacent) return r;
        }
        return TOutcome::Local;
      }
      default:
        // The nearest ancestor first; a failure past the child and sibling steps that follow it tries the
        // next one up, and running out of ancestors ends the whole match.
        for (size_t a = e.ParentPos; a >= 1; --a) {
          TCandidate ancestor;
          onStack(ancestor, a);
          const TOutcome r = match(k + 1, ancestor);
          if (r != TOutcome::Local) return r;
        }
        return TOutcome::Never;
    }
  }

  // Builds a candidate from stack entry i. The tree position is taken from the entry's record when
  // it has one, and the parent is the entry below.
  void onStack(TCandidate& c, size_t i) const {
    const TProperties& p = stack_[i];
    c.Tag = p.PropTag;
    c.Class = p.PropClass;
    c.ID = p.PropID;
    c.Pseudo = p.PropPseudo;
    c.Element = p.Element.get();
    if (c.Element && c.Element->Tree) {
      c.Tree = c.Element->Tree.get();
      c.Node = c.Element->Node;
    }
    c.ParentPos = i - 1;
  }

 private:
  // The subject's link states are tested with linkStatesHold against the state being styled. Other
  // compounds need exact equality with the candidate's Pseudo.
  bool compoundHolds(const TCompoundSelector& c, const TCandidate& e, bool subject) const {
    if (!c.Tag.empty() && c.Tag != e.Tag) return false;
    if (!c.ID.empty() && c.ID != e.ID) return false;
    if (subject) {
      if (!linkStatesHold(c.Pseudo, pseudo_, whole_)) return false;
    } else if (!c.Pseudo.empty() && c.Pseudo != e.Pseudo) {
      return false;
    }
    for (const std::string& cls : c.Classes)
      if (!hasClass(e.Class, cls)) return false;
    if (c.FirstChild) {
      const TNode* n = e.node();
      // With a tree node, the element must be the first element child. Otherwise the builder's
      // FirstChild flag decides.
      if (n ? n->Index != 1 : !(e.Element && e.Element->FirstChild)) return false;
    }
    for (const TAttributeTest& test : c.Attributes)
      if (!attributeHolds(test, e)) return false;
    for (const TPseudoTest& test : c.Tests)
      if (!pseudoHolds(test, e)) return false;
    // The :not() arguments are checked as non-subject compounds, so any link state in them is
    // compared with the candidate's own.
    for (const TCompoundSelector& n : c.Not)
      if (compoundHolds(n, e, false)) return false;
    return true;
  }

  const std::vector<TCompoundSelector>& parts_;
  std::string_view pseudo_;
  bool whole_;
  const TPropStack& stack_;
};

}  // namespace

// Without whole, the states must be equal, and a selector with no state also matches the states ""
// and "link". With whole, every word of wanted must be among the words of states: "visited hover"
// holds for "link visited hover", and an empty wanted always holds.
bool linkStatesHold(std::string_view wanted, std::string_view states, bool whole) {
  if (!whole) return wanted == states || (wanted.empty() && (states.empty() || states == "link"));
  const auto has = [&](std::string_view state) {
    // The bound <= lets an empty states string yield one empty word.
    for (size_t start = 0; start <= states.size();) {
      const size_t space = std::min(states.find(' ', start), states.size());
      if (states.substr(start, space - start) == state) return true;
      start = space + 1;
    }
    return false;
  };
  for (size_t start = 0; start < wanted.size();) {
    const size_t space = std::min(wanted.find(' ', start), wanted.size());
    if (!has(wanted.substr(start, space - start))) return false;
    start = space + 1;
  }
  return true;
}

// Classes are '.'-separated: "big.red" holds "red", but not "re".
bool hasClass(std::string_view classes, std::string_view name) {
  size_t start = 0;
  while (start <= classes.size()) {
    const size_t dot = std::min(classes.find('.', start), classes.size());
    if (classes.substr(start, dot - start) == name) return true;
    start = dot + 1;
  }
  return false;
}

TParsedSelector parseSelector(std::string_view text) { return TSelectorReader(text).read(); }

// Splits a selector list at its top-level commas.
std::vector<std::string_view> splitSelectorGroup(std::string_view text) { return splitTopLevel(text, ','); }

bool selectorMatches(const TComplexSelector& selector, const TSelectorSubject& subject, const TPropStack& stack,
                     size_t parentIndex) {
  if (selector.Parts.empty()) return false;
  // A parent index past the top of the stack is clamped to the top entry; an empty stack gives 0,
  // which means no ancestors.
  const size_t parent = stack.count() == 0 ? 0 : std::min(parentIndex, stack.count() - 1);
  const TMatcher matcher(selector, subject.Pseudo, subject.WholeStates, stack);
  TCandidate e;
  e.Tag = subject.Tag;
  e.Class = subject.Class;
  e.ID = subject.ID;
  e.Pseudo = subject.Pseudo;
  e.Element = subject.Element;
  if (e.Element && e.Element->Tree) {
    e.Tree = e.Element->Tree.get();
    e.Node = e.Element->Node;
  }
  e.ParentPos = parent;
  // Only a full Matched counts; Local and Never both mean no match.
  return matcher.match(0, e) == TOutcome::Matched;
}

// Call before the element's own set is pushed: the top stack entry is then its parent, and that
// entry's last closed child is its previous sibling.
void placeAmongSiblings(TStyleElement& element, const TPropStack& stack) {
  element.Previous = stack.count() == 0 ? nullptr : stack.lastChild(stack.count() - 1);
  element.FirstChild = element.Previous == nullptr;
  // A match steps back at most one sibling per compound: older siblings are let go, so a long run of
  // siblings keeps a few records alive, not all of them.
  TStyleElement* p = element.Previous.get();
  // After the walk, p is the kMaxSelectorParts-th earlier sibling. Cutting its link keeps exactly
  // that many records chained behind the element.
  for (size_t steps = 1; p && steps < kMaxSelectorParts; ++steps) p = p->Previous.get();
  if (p) p->Previous.reset();
}

}  // namespace lumora::html

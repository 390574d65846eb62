#include "html/style/html_style_select.h"

#include <algorithm>
#include <array>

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

class TSelectorReader {
 public:
  explicit TSelectorReader(std::string_view text) : s_(text) {}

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
      if (compound.FirstChild || !compound.Attributes.empty() || explicitAny_) simple = false;
      if (++count <= kMaxSelectorParts + 1) parts.push_back(std::move(compound));
      const bool blank = skipBlanks();
      if (atEnd()) break;
      char combinator = ' ';
      if (s_[i_] == '>' || s_[i_] == '+') {
        combinator = s_[i_++];
        simple = false;
        skipBlanks();
        if (atEnd()) return result;
      } else if (!blank) {
        return result;  // "~", "," or anything else the engine does not take
      }
      if (count <= kMaxSelectorParts + 1) combinators.push_back(combinator);
    }
    result.Valid = true;
    result.Simple = simple;
    if (count > kMaxSelectorParts) {
      result.Valid = simple;  // the keys take any length; a complex selector this long is dropped
      return result;
    }
    uint32_t ids = 0, classes = 0, tags = 0;
    for (size_t k = parts.size(); k-- > 0;) {
      TCompoundSelector& c = parts[k];
      c.Combinator = k > 0 ? combinators[k - 1] : 0;
      ids += c.ID.empty() ? 0 : 1;
      classes += static_cast<uint32_t>(c.Classes.size() + c.Attributes.size()) + (c.Pseudo.empty() ? 0 : 1) +
                 (c.FirstChild ? 1 : 0);
      tags += c.Tag.empty() ? 0 : 1;
      result.Selector.Parts.push_back(std::move(c));
    }
    const auto field = [](uint32_t n) { return std::min<uint32_t>(n, 1023); };
    result.Selector.Specificity = field(ids) << 20 | field(classes) << 10 | field(tags);
    return result;
  }

 private:
  bool atEnd() const { return i_ >= s_.size(); }
  bool skipBlanks() {
    const size_t start = i_;
    while (!atEnd() && isBlank(s_[i_])) ++i_;
    return i_ > start;
  }
  // A name in lower case; empty when there is none here.
  std::string readName() {
    const size_t start = i_;
    while (!atEnd() && isNameChar(s_[i_])) ++i_;
    return lowerAscii(s_.substr(start, i_ - start));
  }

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
        const std::string name = readName();
        if (!atEnd() && s_[i_] == '(') return false;  // functional pseudo-classes are not matched
        if (name == "first-child") {
          c.FirstChild = true;
        } else if ((name == "link" || name == "visited" || name == "hover") && c.Pseudo.empty()) {
          // An element is in one of these states per cascade pass, so two of them never hold together.
          c.Pseudo = name;
        } else {
          return false;  // pseudo-elements ("::before", ":first-line") and other pseudo-classes
        }
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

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
      } else {
        return false;  // "^=", "$=", "*=" and the like
      }
      skipBlanks();
      if (atEnd()) return false;
      if (s_[i_] == '"' || s_[i_] == '\'') {
        const char quote = s_[i_++];
        const size_t end = s_.find(quote, i_);
        if (end == std::string_view::npos) return false;
        test.Value = std::string(s_.substr(i_, end - i_));
        if (test.Value.find('\\') != std::string::npos) return false;
        i_ = end + 1;
      } else {
        const size_t start = i_;
        while (!atEnd() && isNameChar(s_[i_])) ++i_;
        if (i_ == start) return false;
        test.Value = std::string(s_.substr(start, i_ - start));
      }
      skipBlanks();
      if (atEnd() || s_[i_] != ']') return false;
    }
    ++i_;
    test.IgnoreCase =
        std::find(kCaselessAttributes.begin(), kCaselessAttributes.end(), test.Name) != kCaselessAttributes.end();
    c.Attributes.push_back(std::move(test));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  bool explicitAny_ = false;
};

bool sameText(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool attributeHolds(const TAttributeTest& test, const TStyleElement* element) {
  if (!element) return false;
  const auto it = std::find_if(element->Attributes.begin(), element->Attributes.end(),
                               [&](const auto& a) { return a.first == test.Name; });
  if (it == element->Attributes.end()) return false;
  const std::string_view value = it->second;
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
    case TAttributeTest::TOp::DashMatch:
      // The value itself, or the value followed by "-" ("en" matches "en" and "en-US").
      return sameText(value.substr(0, test.Value.size()), test.Value, test.IgnoreCase) &&
             (value.size() == test.Value.size() || value[test.Value.size()] == '-');
  }
  return false;
}

// An element in a match: the subject, an ancestor on the stack or a previous sibling of one of them.
struct TCandidate {
  std::string_view Tag, Class, ID, Pseudo;
  const TStyleElement* Element;
  size_t ParentPos;  // stack entry of its parent; 0 when it has none
};

enum class TOutcome {
  Matched,
  Local,  // fails here: another choice for an element further right may still match
  Never   // fails for every ancestor further up too: stop looking
};

class TMatcher {
 public:
  TMatcher(const TComplexSelector& selector, std::string_view subjectPseudo, const TPropStack& stack)
      : parts_(selector.Parts), pseudo_(subjectPseudo), stack_(stack) {}

  TOutcome match(size_t k, const TCandidate& e) const {
    if (!compoundHolds(parts_[k], e, k == 0)) return TOutcome::Local;
    if (k + 1 == parts_.size()) return TOutcome::Matched;
    switch (parts_[k].Combinator) {
      case '>':
        if (e.ParentPos < 1) return TOutcome::Never;
        return match(k + 1, onStack(e.ParentPos));
      case '+': {
        const TStyleElement* previous = e.Element ? e.Element->Previous.get() : nullptr;
        if (!previous) return TOutcome::Local;
        return match(k + 1,
                     TCandidate{previous->Tag, previous->Class, previous->ID, previous->Pseudo, previous, e.ParentPos});
      }
      default:
        // The nearest ancestor first; a failure past the child and sibling steps that follow it tries the
        // next one up, and running out of ancestors ends the whole match.
        for (size_t a = e.ParentPos; a >= 1; --a) {
          const TOutcome r = match(k + 1, onStack(a));
          if (r != TOutcome::Local) return r;
        }
        return TOutcome::Never;
    }
  }

  TCandidate onStack(size_t i) const {
    const TProperties& p = stack_[i];
    return TCandidate{p.PropTag, p.PropClass, p.PropID, p.PropPseudo, p.Element.get(), i - 1};
  }

 private:
  bool compoundHolds(const TCompoundSelector& c, const TCandidate& e, bool subject) const {
    if (!c.Tag.empty() && c.Tag != e.Tag) return false;
    if (!c.ID.empty() && c.ID != e.ID) return false;
    if (subject) {
      // The link's own rules apply to its plain state; the visited and hover states start from that.
      if (c.Pseudo != pseudo_ && !(c.Pseudo.empty() && (pseudo_.empty() || pseudo_ == "link"))) return false;
    } else if (!c.Pseudo.empty() && c.Pseudo != e.Pseudo) {
      return false;
    }
    for (const std::string& cls : c.Classes)
      if (!hasClass(e.Class, cls)) return false;
    if (c.FirstChild && !(e.Element && e.Element->FirstChild)) return false;
    for (const TAttributeTest& test : c.Attributes)
      if (!attributeHolds(test, e.Element)) return false;
    return true;
  }

  const std::vector<TCompoundSelector>& parts_;
  std::string_view pseudo_;
  const TPropStack& stack_;
};

}  // namespace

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

std::vector<std::string_view> splitSelectorGroup(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  int brackets = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == ',' && brackets == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

bool selectorMatches(const TComplexSelector& selector, const TSelectorSubject& subject, const TPropStack& stack,
                     size_t parentIndex) {
  if (selector.Parts.empty()) return false;
  const size_t parent = stack.count() == 0 ? 0 : std::min(parentIndex, stack.count() - 1);
  const TMatcher matcher(selector, subject.Pseudo, stack);
  return matcher.match(0, TCandidate{subject.Tag, subject.Class, subject.ID, subject.Pseudo, subject.Element,
                                     parent}) == TOutcome::Matched;
}

void placeAmongSiblings(TStyleElement& element, const TPropStack& stack) {
  element.Previous = stack.count() == 0 ? nullptr : stack.lastChild(stack.count() - 1);
  element.FirstChild = element.Previous == nullptr;
  // A match steps back at most one sibling per compound: older siblings are let go, so a long run of
  // siblings keeps a few records alive, not all of them.
  TStyleElement* p = element.Previous.get();
  for (size_t steps = 1; p && steps < kMaxSelectorParts; ++steps) p = p->Previous.get();
  if (p) p->Previous.reset();
}

}  // namespace lumora::html

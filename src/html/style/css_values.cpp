/*
 * Applies custom properties and evaluates math functions in property value text. findVar finds
 * each var( outside quotes, and substituteInto replaces it with the looked-up value or its
 * fallback, nested within kMaxVarDepth and kMaxVarValueBytes. substituteVars also charges a budget
 * the caller shares across values. computeCustomScope uses these to resolve one element's custom
 * declarations against its parent's scope, dropping cyclic ones, and links or flattens the chain
 * of scopes. evaluateMath reads calc, min, max and clamp through TMathParser, with the caller's
 * unit converter, and resolveContextUnits rewrites rem, vw, vh, vmin and vmax numbers as pixels.
 */
#include "html/style/css_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

// Only ASCII letters change; bytes beyond ASCII pass as they are.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where the next var( of Value starts at or after From (outside quotes, not the end of a longer name), or npos.
size_t findVar(std::string_view value, size_t from) {
  // The loop bound keeps all four characters of "var(" inside Value. A backslash inside quotes
  // skips the next character, so an escaped quote does not close the string.
  char quote = 0;
  for (size_t i = from; i + 4 <= value.size(); ++i) {
    const char c = value[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (lowerChar(c) == 'v' && lowerChar(value[i + 1]) == 'a' && lowerChar(value[i + 2]) == 'r' &&
        value[i + 3] == '(' && (i == 0 || !isNameChar(value[i - 1])))
      return i;
  }
  return std::string_view::npos;
}

// Copies the text between references and puts each reference's value in its place. With --w:
// "2px", "1px var(--w) solid" becomes "1px 2px solid". It fails past kMaxVarDepth, on a name that
// is no custom property, on an unknown name without a usable fallback, or on output beyond
// kMaxVarValueBytes. An unclosed "var(" runs to the end of the text.
bool substituteInto(std::string_view value, const TVarLookup& lookup, int depth, std::string& out) {
  if (depth > kMaxVarDepth) return false;
  size_t i = 0;
  for (;;) {
    const size_t at = findVar(value, i);
    out.append(value.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
    if (at == std::string_view::npos) break;
    const size_t close = closingParen(value, at + 4);
    const std::string_view inner = value.substr(at + 4, close - at - 4);
    const size_t comma = topLevelComma(inner);
    const std::string_view name = trimAscii(inner.substr(0, comma));
    if (!isCustomPropertyName(name)) return false;
    // What a reference brings in stays tokens of its own: where it would run into the text beside it as one
    // word ("var(--dash)-" with "-"), a space keeps them apart.
    const auto wordChar = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
             static_cast<unsigned char>(c) >= 0x80;
    };
    const size_t start = out.size();
    if (const std::string* v = lookup(name)) {
      out += *v;
    } else if (comma == std::string_view::npos || !substituteInto(inner.substr(comma + 1), lookup, depth + 1, out)) {
      return false;
    }
    if (out.size() > start && start > 0 && wordChar(out[start - 1]) && wordChar(out[start])) out.insert(start, " ");
    // With --w: "10px", "var(--w)em" becomes "10px em", so no unit runs into the value.
    if (close + 1 < value.size() && !out.empty() && wordChar(out.back()) && wordChar(value[close + 1])) out += ' ';
    // Checked after each reference, so a runaway expansion stops before the rest is read.
    if (out.size() > kMaxVarValueBytes) return false;
    i = close + 1;
    if (i >= value.size()) break;
  }
  return out.size() <= kMaxVarValueBytes;
}

// Scopes further than this from one without a parent are flattened into one.
constexpr int kMaxScopeChain = 16;

}  // namespace

// From is just past an opening "(". Nested parentheses and quoted text are passed over, and the
// index of the matching ")" is returned, or Value's size when there is none.
size_t closingParen(std::string_view value, size_t from) {
  int depth = 0;
  char quote = 0;
  for (size_t i = from; i < value.size(); ++i) {
    const char c = value[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth-- == 0) {
      return i;
    }
  }
  return value.size();
}

// The first comma outside quotes and parentheses. In "--x, a(b,c)" that is index 3.
size_t topLevelComma(std::string_view value) {
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

TCssWideKeyword cssWideKeyword(std::string_view value) {
  value = trimAscii(value);
  // The three keywords are 5 to 7 letters long, so other lengths are turned away before the
  // lower-cased copy is made.
  if (value.size() < 5 || value.size() > 7) return TCssWideKeyword::None;
  const std::string word = lowerAscii(value);
  if (word == "inherit") return TCssWideKeyword::Inherit;
  if (word == "initial") return TCssWideKeyword::Initial;
  if (word == "unset") return TCssWideKeyword::Unset;
  return TCssWideKeyword::None;
}

bool mentionsVar(std::string_view value) {
  // The cheap search for "(" rules out most values before findVar scans them.
  return value.find('(') != std::string_view::npos && findVar(value, 0) != std::string_view::npos;
}

std::optional<std::string> substituteVars(std::string_view value, const TVarLookup& lookup, size_t& budget) {
  std::string out;
  // The budget shrinks by the output's size only on success. With 100 left and a 30-byte result,
  // 70 remain.
  if (!substituteInto(value, lookup, 0, out) || out.size() > budget) return std::nullopt;
  budget -= out.size();
  return out;
}

// A name held with no value stops the walk with null rather than falling through to an ancestor's
// value.
const std::string* TCustomScope::find(std::string_view name) const {
  for (const TCustomScope* s = this; s; s = s->Parent.get()) {
    if (const auto it = s->Own.find(name); it != s->Own.end()) return it->second ? &*it->second : nullptr;
  }
  return nullptr;
}

std::shared_ptr<const TCustomScope> computeCustomScope(const std::shared_ptr<const TCustomScope>& parent,
                                                       const std::vector<const TCustomDeclarations*>& declared,
                                                       size_t& budget) {
  // Later declarations overwrite earlier ones of the same name. Without any, the parent's scope is
  // shared unchanged.
  std::map<std::string_view, std::string_view, std::less<>> raw;
  for (const TCustomDeclarations* d : declared)
    for (const auto& [name, value] : *d) raw[name] = value;
  if (raw.empty()) return parent;

  auto scope = std::make_shared<TCustomScope>();
  enum class TState { Busy, Done };
  std::map<std::string_view, TState, std::less<>> state;
  std::vector<std::string_view> path;  // the names being resolved, outermost first
  std::set<std::string_view, std::less<>> onCycle;
  const auto fromParent = [&](std::string_view name) { return parent ? parent->find(name) : nullptr; };

  // Resolves one name, memoized through state: names not declared here come from the parent, and a
  // name met again while Busy marks a cycle.
  std::function<const std::string*(std::string_view)> resolve = [&](std::string_view name) -> const std::string* {
    const auto r = raw.find(name);
    if (r == raw.end()) return fromParent(name);
    if (const auto s = state.find(name); s != state.end()) {
      if (s->second == TState::Busy) {
        // Every name from the first sight of this one to here depends on itself.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
          onCycle.insert(*it);
          if (*it == name) break;
        }
        return nullptr;
      }
      const std::optional<std::string>& done = scope->Own.find(name)->second;
      return done ? &*done : nullptr;
    }
    std::optional<std::string> value;
    // A chain of declarations each naming the next is bounded like nested references are.
    if (path.size() < static_cast<size_t>(kMaxVarDepth)) {
      state[r->first] = TState::Busy;
      path.push_back(r->first);
      const std::string_view text = trimAscii(r->second);
      // inherit and unset take the parent's value. initial leaves the name empty, which hides any
      // ancestor's value.
      switch (cssWideKeyword(text)) {
        case TCssWideKeyword::Inherit:
        case TCssWideKeyword::Unset:
          if (const std::string* p = fromParent(name)) value = *p;
          break;
        case TCssWideKeyword::Initial: break;
        case TCssWideKeyword::None:
          // References are resolved through resolve itself, so they reach other declarations of
          // this element. A failed substitution leaves the name empty.
          if (mentionsVar(text)) value = substituteVars(text, resolve, budget);
          else value = std::string(text);
          break;
      }
      path.pop_back();
      // A name on a cycle stays invalid even when a fallback gave it a value. With "--a: var(--b,
      // 1px)" and "--b: var(--a)", both end empty.
      if (onCycle.contains(r->first)) value.reset();
    }
    state[r->first] = TState::Done;
    const auto [it, added] = scope->Own.insert_or_assign(std::string(r->first), std::move(value));
    return it->second ? &*it->second : nullptr;
  };
  // Every declared name is resolved here, and each just once, thanks to state.
  for (const auto& entry : raw) resolve(entry.first);

  // Own entries go in first and insert never replaces, so this element's values win over every
  // copied ancestor's.
  if (parent && parent->Depth + 1 < kMaxScopeChain) {
    scope->Parent = parent;
    scope->Depth = parent->Depth + 1;
  } else {
    // Nearer scopes first: what a nearer one holds hides the farther ones'.
    for (const TCustomScope* s = parent.get(); s; s = s->Parent.get())
      for (const auto& entry : s->Own) scope->Own.insert(entry);
  }
  return scope;
}

namespace {

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
bool isLetterChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A number as CSS writes it at S[I]: sign, digits with one point, an exponent only when digits follow the
// "e" (so "2em" is 2 and "em"). Returns the characters used, 0 when none.
size_t readNumber(std::string_view s, size_t i, double& value) {
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && isDigitChar(s[i])) ++i, ++digits;
  if (i + 1 < s.size() && s[i] == '.' && isDigitChar(s[i + 1])) {
    ++i;
    while (i < s.size() && isDigitChar(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigitChar(s[j])) {
      while (j < s.size() && isDigitChar(s[j])) ++j;
      i = j;
    }
  }
  value = std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
  return i - start;
}

// Recursive descent over a math expression; any error leaves ok_ false.
class TMathParser {
 public:
  TMathParser(std::string_view s, const TMathUnits& units) : s_(s), units_(units) {}

  std::optional<TMathResult> whole() {
    const TMathResult r = function(0);
    skipBlanks();
    // The whole text must be one function with only blanks after it, and a result such as an
    // overflowing product fails.
    if (!ok_ || i_ != s_.size() || !std::isfinite(r.Value)) return std::nullopt;
    return r;
  }

 private:
  void skipBlanks() {
    while (i_ < s_.size() && static_cast<unsigned char>(s_[i_]) <= ' ') ++i_;
  }
  bool take(char c) {
    skipBlanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  TMathResult fail() {
    ok_ = false;
    return {};
  }

  // At a function's name: calc, min, max or clamp and its arguments.
  TMathResult function(int depth) {
    skipBlanks();
    if (depth > kMaxMathDepth) return fail();
    size_t e = i_;
    while (e < s_.size() && (isLetterChar(s_[e]) || s_[e] == '-')) ++e;
    if (e >= s_.size() || s_[e] != '(') return fail();
    const std::string name = lowerAscii(s_.substr(i_, e - i_));
    i_ = e + 1;
    std::vector<TMathResult> args;
    do {
      args.push_back(sum(depth + 1));
      if (!ok_) return {};
    } while (take(','));
    // At the end of the text a missing ")" is accepted: "calc(1px + min(2px, 3px)" gives 3px.
    if (!take(')') && i_ != s_.size()) return fail();  // an unclosed function ends with its value
    const auto sameKind = [&] {
      for (const TMathResult& a : args)
        if (a.Number != args[0].Number) return false;
      return true;
    };
    // calc takes exactly one argument. min and max need every argument of one kind, and
    // clamp(10px, 50px, 30px) gives max(10, min(50, 30)), which is 30.
    if ((name == "calc" || name == "-webkit-calc") && args.size() == 1) return args[0];
    if ((name == "min" || name == "max") && sameKind()) {
      TMathResult r = args[0];
      for (const TMathResult& a : args)
        r.Value = name == "min" ? std::min(r.Value, a.Value) : std::max(r.Value, a.Value);
      return r;
    }
    if (name == "clamp" && args.size() == 3 && sameKind())
      return {std::max(args[0].Value, std::min(args[1].Value, args[2].Value)), args[0].Number};
    return fail();
  }

  TMathResult sum(int depth) {
    TMathResult r = product(depth);
    for (;;) {
      skipBlanks();
      if (!ok_ || i_ >= s_.size() || (s_[i_] != '+' && s_[i_] != '-')) return r;
      const bool minus = s_[i_++] == '-';
      const TMathResult b = product(depth);
      // Lengths and plain numbers cannot be added: "calc(1px + 2)" fails.
      if (b.Number != r.Number) return fail();
      r.Value += minus ? -b.Value : b.Value;
    }
  }

  TMathResult product(int depth) {
    TMathResult r = operand(depth);
    for (;;) {
      skipBlanks();
      if (!ok_ || i_ >= s_.size() || (s_[i_] != '*' && s_[i_] != '/')) return r;
      const bool divide = s_[i_++] == '/';
      const TMathResult b = operand(depth);
      if (divide) {
        // The divisor must be a plain nonzero number. A product needs at least one plain factor,
        // so "2 * 3px" is a length and "2px * 3px" fails.
        if (!b.Number || b.Value == 0) return fail();
        r.Value /= b.Value;
      } else {
        if (!r.Number && !b.Number) return fail();
        r = {r.Value * b.Value, r.Number && b.Number};
      }
    }
  }

  TMathResult operand(int depth) {
    skipBlanks();
    if (!ok_ || depth > kMaxMathDepth || i_ >= s_.size()) return fail();
    if (s_[i_] == '(') {
      ++i_;
      const TMathResult r = sum(depth + 1);
      if (!take(')')) return fail();
      return r;
    }
    // A letter, or "-" and a letter, starts a nested function such as "min(" or "-webkit-calc(".
    if (isLetterChar(s_[i_]) || (s_[i_] == '-' && i_ + 1 < s_.size() && isLetterChar(s_[i_ + 1])))
      return function(depth + 1);
    double v = 0;
    const size_t used = readNumber(s_, i_, v);
    if (used == 0) return fail();
    i_ += used;
    size_t e = i_;
    // A unit is "%" or a run of letters. Without one the value is a plain number; with one, units_
    // converts it, and an unknown unit fails.
    if (e < s_.size() && s_[e] == '%') ++e;
    else
      while (e < s_.size() && isLetterChar(s_[e])) ++e;
    const std::string unit = lowerAscii(s_.substr(i_, e - i_));
    i_ = e;
    if (unit.empty()) return {v, true};
    const std::optional<double> converted = units_(v, unit);
    if (!converted) return fail();
    return {*converted, false};
  }

  std::string_view s_;
  const TMathUnits& units_;
  size_t i_ = 0;
  bool ok_ = true;
};

// The units hasContextUnits looks for, and the length of the unit at S[I] (0 for none of them).
size_t contextUnitAt(std::string_view s, size_t i) {
  // A unit followed by a letter or digit is none of these, so "vwx" does not count.
  for (std::string_view unit : {"rem", "vmin", "vmax", "vw", "vh"}) {
    if (s.size() - i < unit.size()) continue;
    if (lowerAscii(s.substr(i, unit.size())) != unit) continue;
    const size_t end = i + unit.size();
    if (end < s.size() && (isLetterChar(s[end]) || isDigitChar(s[end]))) continue;
    return unit.size();
  }
  return 0;
}

}  // namespace

bool isMathFunction(std::string_view text) {
  text = trimAscii(text);
  if (text.size() < 5 || text.back() != ')') return false;
  // Thirteen characters are enough to hold "-webkit-calc(". The text must also end with ")".
  const std::string head = lowerAscii(text.substr(0, std::min<size_t>(text.size(), 13)));
  return head.starts_with("calc(") || head.starts_with("-webkit-calc(") || head.starts_with("min(") ||
         head.starts_with("max(") || head.starts_with("clamp(");
}

std::optional<TMathResult> evaluateMath(std::string_view text, const TMathUnits& units) {
  text = trimAscii(text);
  if (!isMathFunction(text)) return std::nullopt;
  return TMathParser(text, units).whole();
}

// A unit counts only right after a digit or ".", as in "2rem" or "1.5vw".
bool hasContextUnits(std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i)
    if ((isDigitChar(text[i - 1]) || text[i - 1] == '.') && contextUnitAt(text, i) > 0) return true;
  return false;
}

std::string resolveContextUnits(std::string_view text, const TContextUnits& units) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    double v = 0;
    // Numbers are read only where a token starts, so the "1" of "h1vw" is left alone.
    const bool startsToken = i == 0 || !(isLetterChar(text[i - 1]) || isDigitChar(text[i - 1]) || text[i - 1] == '.');
    const size_t used = startsToken ? readNumber(text, i, v) : 0;
    if (used == 0) {
      out += text[i++];
      continue;
    }
    const size_t unitLength = contextUnitAt(text, i + used);
    const std::string unit = lowerAscii(text.substr(i + used, unitLength));
    double perUnit = 0;
    if (unit == "rem") perUnit = units.RemPixels;
    else if (unit == "vw") perUnit = units.ViewportWidth / 100;
    else if (unit == "vh") perUnit = units.ViewportHeight / 100;
    else if (unit == "vmin") perUnit = std::min(units.ViewportWidth, units.ViewportHeight) / 100;
    else if (unit == "vmax") perUnit = std::max(units.ViewportWidth, units.ViewportHeight) / 100;
    // A number without one of these units, or with a size per unit that is not positive, is copied
    // as written.
    if (unitLength == 0 || perUnit <= 0) {
      out.append(text.substr(i, used + unitLength));
    } else {
      char buffer[40];
      // With RemPixels 16, "1.5rem" becomes "24px"; with a viewport 800 wide, "50vw" becomes
      // "400px". Six significant digits are kept.
      std::snprintf(buffer, sizeof buffer, "%.6gpx", v * perUnit);
      out += buffer;
    }
    i += used + unitLength;
  }
  return out;
}

}  // namespace lumora::html

#include "html/style/css_values.h"

#include <set>

#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where the next var( of Value starts at or after From (outside quotes, not the end of a longer name), or npos.
size_t findVar(std::string_view value, size_t from) {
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

// The ")" that closes the parenthesis opened just before From, or the end of Value (an unclosed function
// ends with its value).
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

// The first comma at the top level of Value, or npos.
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
    if (const std::string* v = lookup(name)) {
      out += *v;
    } else if (comma == std::string_view::npos || !substituteInto(inner.substr(comma + 1), lookup, depth + 1, out)) {
      return false;
    }
    if (out.size() > kMaxVarValueBytes) return false;
    i = close + 1;
    if (i >= value.size()) break;
  }
  return out.size() <= kMaxVarValueBytes;
}

// Scopes further than this from one without a parent are flattened into one.
constexpr int kMaxScopeChain = 16;

}  // namespace

TCssWideKeyword cssWideKeyword(std::string_view value) {
  value = trimAscii(value);
  if (value.size() < 5 || value.size() > 7) return TCssWideKeyword::None;
  const std::string word = lowerAscii(value);
  if (word == "inherit") return TCssWideKeyword::Inherit;
  if (word == "initial") return TCssWideKeyword::Initial;
  if (word == "unset") return TCssWideKeyword::Unset;
  return TCssWideKeyword::None;
}

bool mentionsVar(std::string_view value) {
  return value.find('(') != std::string_view::npos && findVar(value, 0) != std::string_view::npos;
}

std::optional<std::string> substituteVars(std::string_view value, const TVarLookup& lookup, size_t& budget) {
  std::string out;
  if (!substituteInto(value, lookup, 0, out) || out.size() > budget) return std::nullopt;
  budget -= out.size();
  return out;
}

const std::string* TCustomScope::find(std::string_view name) const {
  for (const TCustomScope* s = this; s; s = s->Parent.get()) {
    if (const auto it = s->Own.find(name); it != s->Own.end()) return it->second ? &*it->second : nullptr;
  }
  return nullptr;
}

std::shared_ptr<const TCustomScope> computeCustomScope(const std::shared_ptr<const TCustomScope>& parent,
                                                       const std::vector<const TCustomDeclarations*>& declared,
                                                       size_t& budget) {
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
      switch (cssWideKeyword(text)) {
        case TCssWideKeyword::Inherit:
        case TCssWideKeyword::Unset:
          if (const std::string* p = fromParent(name)) value = *p;
          break;
        case TCssWideKeyword::Initial: break;
        case TCssWideKeyword::None:
          if (mentionsVar(text)) value = substituteVars(text, resolve, budget);
          else value = std::string(text);
          break;
      }
      path.pop_back();
      if (onCycle.contains(r->first)) value.reset();
    }
    state[r->first] = TState::Done;
    const auto [it, added] = scope->Own.insert_or_assign(std::string(r->first), std::move(value));
    return it->second ? &*it->second : nullptr;
  };
  for (const auto& entry : raw) resolve(entry.first);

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

}  // namespace lumora::html

/*
 * Compiles wildcard masks into token lists and matches paths against them, ignoring ASCII case. A
 * "*" matches any run, "?" matches one character, "[...]" is a set of characters or ranges
 * (negated with "!"), and anything else is a literal. Letters are lowercased both when the masks
 * are built and when they are matched. A path matches the list when any one mask matches it whole.
 */
#include "i18n/lang_mask.h"

#include "i18n/language_constants.h"

namespace lumora::i18n {

namespace {
constexpr int kMaxRuns = 30;
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
[[noreturn]] void invalid(const std::string& mask, size_t position) {
  throw ELangError("'" + mask + "' is an invalid mask at (" + std::to_string(position) + ")");
}
}  // namespace

TLang_MaskList::TLang_MaskList(const std::vector<std::string>& masks) {
  for (const std::string& mask : masks) {
    std::vector<Token> tokens;
    int runs = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
      const char c = mask[i];
      if (c == '*') {
        // Every "*" counts, including ones that are merged, so the 31st throws; the position
        // reported is 1-based.
        if (++runs > kMaxRuns) invalid(mask, i + 1);
        // Consecutive stars collapse into one run token, since "**" matches exactly what "*"
        // matches.
        if (tokens.empty() || tokens.back().kind != Token::Kind::AnyRun) tokens.push_back({Token::Kind::AnyRun});
      } else if (c == '?') {
        tokens.push_back({Token::Kind::AnyChar});
      } else if (c == '[') {
        Token set{Token::Kind::Set};
        size_t j = i + 1;
        if (j < mask.size() && mask[j] == '!') {
          set.negated = true;
          ++j;
        }
        bool closed = false;
        while (j < mask.size()) {
          if (mask[j] == ']') {
            closed = true;
            break;
          }
          // A "-" where a set item should begin is invalid. This covers "[-a]", "[a-]" (the "-" is
          // left over because "]" follows it), and a second range joined on, as in "[a-b-c]".
          if (mask[j] == '-') invalid(mask, j + 1);  // a range without its first character
          char first = lower(mask[j]), last = first;
          if (j + 2 < mask.size() && mask[j + 1] == '-' && mask[j + 2] != ']') {
            last = lower(mask[j + 2]);
            j += 2;
          }
          set.ranges.emplace_back(first, last);
          ++j;
        }
        // An unclosed set is reported at the mask's length.
        if (!closed) invalid(mask, mask.size());
        tokens.push_back(std::move(set));
        // Leaves i on the closing "]", which the loop's ++i then steps past.
        i = j;
      } else {
        tokens.push_back({Token::Kind::Literal, lower(c)});
      }
    }
    masks_.push_back(std::move(tokens));
  }
}

bool TLang_MaskList::match(const std::vector<Token>& mask, size_t t, std::string_view s, size_t i) {
  while (t < mask.size()) {
    const Token& token = mask[t];
    if (token.kind == Token::Kind::AnyRun) {
      // Tries every split point, from an empty run up to the rest of the string, backtracking
      // until the rest of the mask matches.
      for (size_t k = i; k <= s.size(); ++k) {
        if (match(mask, t + 1, s, k)) return true;
      }
      return false;
    }
    if (i >= s.size()) return false;
    const char c = lower(s[i]);
    if (token.kind == Token::Kind::Literal && token.literal != c) return false;
    if (token.kind == Token::Kind::Set) {
      bool in = false;
      // A range whose first character sorts after its last, such as "[z-a]", matches nothing.
      for (const auto& [first, last] : token.ranges) in = in || (c >= first && c <= last);
      // Fails when a plain set does not contain the character, or when a negated set does.
      if (in == token.negated) return false;
    }
    ++t;
    ++i;
  }
  // The whole string must be used up; a trailing literal or "?" past the end fails earlier, at the
  // length check.
  return i == s.size();
}

bool TLang_MaskList::matches(std::string_view path) const {
  for (const auto& mask : masks_) {
    // An empty mask list matches no path, while an empty mask matches only the empty path.
    if (match(mask, 0, path, 0)) return true;
  }
  return false;
}

}  // namespace lumora::i18n

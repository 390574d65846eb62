/*
 * Evaluates the CSS content property for ::before and ::after. TReader tokenises a value: quoted
 * strings with escapes, identifiers, signed integers and single characters. isContentValue uses it
 * only to check a value's grammar, while contentValue walks the same tokens to build the text,
 * appending strings, attribute values, formatted counters and quote marks and recording each url()
 * at its byte offset. TCounters keeps, per counter name, a stack of instances tagged with the
 * scope that made them; reset and increment first discard instances whose scope the caller reports
 * closed, so they must be called in document order before content that reads the counters.
 * counterText formats one number in a list style, and QuoteDepth carries quote nesting between
 * calls.
 */
#include "html/style/css_generated_content.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "core/codepage.h"

namespace lumora::html {
namespace {

// These limits bound the output: contentValue stops reading items once Text has passed 4096 bytes,
// reset makes at most 256 nested instances of a counter, and url()s past the 16th are not
// recorded.
constexpr size_t kMaxGeneratedBytes = 4096;  // one pseudo-element's text
constexpr size_t kMaxCounterNesting = 256;   // instances of one counter
constexpr size_t kMaxImages = 16;            // url() pictures of one pseudo-element

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A code point of an escape as UTF-8; one that is no character becomes U+FFFD, as CSS reads it.
void appendCodePoint(std::string& out, char32_t c) {
  // Zero, values beyond U+10FFFF and surrogate halves are all replaced; for example, the escape
  // "\D800" yields U+FFFD.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  core::appendUtf8(out, c);
}

// Reads the tokens of a value: strings (escapes resolved), identifiers, numbers and functions.
class TReader {
 public:
  explicit TReader(std::string_view s) : s_(s) {}
  // atEnd, peek and take skip blanks first, as do string, identifier and number, so tokens may be
  // separated by any whitespace.
  bool atEnd() {
    skipBlanks();
    return i_ >= s_.size();
  }
  void skipBlanks() {
    while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
  }
  bool peek(char c) {
    skipBlanks();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }
  std::optional<std::string> string() {
    skipBlanks();
    if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return std::nullopt;
    const char quote = s_[i_++];
    std::string out;
    // After a backslash, up to six hex digits form a code point, so "\41 " gives "A" and the blank
    // after it is swallowed. Any other escaped character stands for itself, so "\"" gives a quote.
    while (i_ < s_.size() && s_[i_] != quote) {
      if (s_[i_] != '\\') {
        out += s_[i_++];
        continue;
      }
      ++i_;
      if (i_ >= s_.size()) break;
      if (s_[i_] == '\n') {  // an escaped line end continues the string
        ++i_;
        continue;
      }
      const size_t start = i_;
      char32_t code = 0;
      // At most six digits are read, so "\0000410" is the code point 0x41 followed by the literal
      // text "0".
      for (; i_ < s_.size() && i_ - start < 6; ++i_) {
        const int digit = hexDigit(s_[i_]);
        if (digit < 0) break;
        code = code * 16 + static_cast<char32_t>(digit);
      }
      if (i_ > start) {
        if (i_ < s_.size() && isBlank(s_[i_])) ++i_;  // one blank ends the escape
        appendCodePoint(out, code);
      } else {
        out += s_[i_++];
      }
    }
    // An unclosed string, including one ending in a lone backslash, yields nothing and leaves the
    // reader at the end of the text.
    if (i_ >= s_.size()) return std::nullopt;  // not closed
    ++i_;
    return out;
  }
  // Passes over anything up to (not including) C; false when there is none.
  bool skipTo(char c) {
    // Unlike the other readers, this neither skips blanks nor respects quotes; it only moves to
    // the next C.
    const size_t at = s_.find(c, i_);
    if (at == std::string_view::npos) return false;
    i_ = at;
    return true;
  }
  // The text up to (not including) C, or to the end.
  std::string until(char c) {
    // Blanks before C are kept; contentValue trims an unquoted url() address afterwards.
    const size_t start = i_;
    while (i_ < s_.size() && s_[i_] != c) ++i_;
    return std::string(s_.substr(start, i_ - start));
  }
  std::string identifier() {
    skipBlanks();
    const size_t start = i_;
    while (i_ < s_.size() && isIdentChar(s_[i_])) ++i_;
    return std::string(s_.substr(start, i_ - start));
  }
  // Reads an optional sign and decimal digits only, so "2.5" reads 2 and leaves ".5" unread. A
  // lone sign is put back and gives nothing. The clamp to ±1,000,000,000 keeps later counter sums
  // within range.
  std::optional<long long> number() {
    skipBlanks();
    const size_t start = i_;
    if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) ++i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == start || (i_ == start + 1 && (s_[start] == '-' || s_[start] == '+'))) {
      i_ = start;
      return std::nullopt;
    }
    return std::clamp(std::atoll(std::string(s_.substr(start, i_ - start)).c_str()), -1'000'000'000LL, 1'000'000'000LL);
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

// ASCII letters only; bytes above 0x7F are left as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only 1..3999 are spelled; other numbers come out in decimal. The loop is greedy over the table,
// so 1994 takes m, cm, xc and iv to give "mcmxciv".
std::string roman(long long n, bool upper) {
  if (n <= 0 || n >= 4000) return std::to_string(n);
  static constexpr std::array<std::pair<int, const char*>, 13> kParts = {{{1000, "m"},
                                                                          {900, "cm"},
                                                                          {500, "d"},
                                                                          {400, "cd"},
                                                                          {100, "c"},
                                                                          {90, "xc"},
                                                                          {50, "l"},
                                                                          {40, "xl"},
                                                                          {10, "x"},
                                                                          {9, "ix"},
                                                                          {5, "v"},
                                                                          {4, "iv"},
                                                                          {1, "i"}}};
  std::string out;
  for (const auto& [value, text] : kParts)
    for (; n >= value; n -= value) out += text;
  // The table holds only lower-case letters, so shifting each by 'A' - 'a' gives the upper-case
  // form.
  if (upper)
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Bijective base 26 with no zero digit: 1 gives a, 26 gives z, 27 gives aa and 28 gives ab. Zero
// and negatives come out in decimal.
std::string alphabetic(long long n, char first) {
  if (n <= 0) return std::to_string(n);
  std::string out;
  for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>(first + (n - 1) % 26));
  return out;
}

// An additive numbering (Armenian, Georgian): the largest symbols first, each value used once; numbers outside
// 1..Max are decimal.
std::string additive(long long n, long long max, std::span<const std::pair<int, char32_t>> symbols) {
  // Each entry is used at most once, so 11 takes the 10 symbol and then the 1 symbol; the tables
  // must be sorted largest first.
  if (n < 1 || n > max) return std::to_string(n);
  std::string out;
  for (const auto& [value, symbol] : symbols) {
    if (n < value) continue;
    core::appendUtf8(out, symbol);
    n -= value;
  }
  return out;
}

// clang-format off
constexpr std::pair<int, char32_t> kArmenian[] = {
    {9000, 0x554}, {8000, 0x553}, {7000, 0x552}, {6000, 0x551}, {5000, 0x550}, {4000, 0x54F}, {3000, 0x54E},
    {2000, 0x54D}, {1000, 0x54C}, {900, 0x54B}, {800, 0x54A}, {700, 0x549}, {600, 0x548}, {500, 0x547},
    {400, 0x546}, {300, 0x545}, {200, 0x544}, {100, 0x543}, {90, 0x542}, {80, 0x541}, {70, 0x540}, {60, 0x53F},
    {50, 0x53E}, {40, 0x53D}, {30, 0x53C}, {20, 0x53B}, {10, 0x53A}, {9, 0x539}, {8, 0x538}, {7, 0x537},
    {6, 0x536}, {5, 0x535}, {4, 0x534}, {3, 0x533}, {2, 0x532}, {1, 0x531}};
constexpr std::pair<int, char32_t> kGeorgian[] = {
    {10000, 0x10F5}, {9000, 0x10F0}, {8000, 0x10EF}, {7000, 0x10F4}, {6000, 0x10EE}, {5000, 0x10ED},
    {4000, 0x10EC}, {3000, 0x10EB}, {2000, 0x10EA}, {1000, 0x10E9}, {900, 0x10E8}, {800, 0x10E7}, {700, 0x10E6},
    {600, 0x10E5}, {500, 0x10E4}, {400, 0x10F3}, {300, 0x10E2}, {200, 0x10E1}, {100, 0x10E0}, {90, 0x10DF},
    {80, 0x10DE}, {70, 0x10DD}, {60, 0x10F2}, {50, 0x10DC}, {40, 0x10DB}, {30, 0x10DA}, {20, 0x10D9},
    {10, 0x10D8}, {9, 0x10D7}, {8, 0x10F1}, {7, 0x10D6}, {6, 0x10D5}, {5, 0x10D4}, {4, 0x10D3}, {3, 0x10D2},
    {2, 0x10D1}, {1, 0x10D0}};
// clang-format on

// The quote pairs of a quotes value; the default pairs when it is empty or not understood.
std::vector<std::pair<std::string, std::string>> quotePairs(std::string_view quotes) {
  // A leading "none" gives no pairs, so open-quote and close-quote draw nothing but still change
  // the depth. Otherwise strings are taken two at a time, up to 16 pairs. An odd count or any
  // token that is not a string discards them all, and the defaults are used.
  std::vector<std::pair<std::string, std::string>> pairs;
  TReader r(quotes);
  if (lower(r.identifier()) == "none") return pairs;
  TReader s(quotes);
  while (!s.atEnd() && pairs.size() < 16) {
    auto open = s.string();
    auto close = open ? s.string() : std::nullopt;
    if (!open || !close) {
      pairs.clear();
      break;
    }
    pairs.emplace_back(*open, *close);
  }
  if (pairs.empty()) pairs = {{"\xE2\x80\x9C", "\xE2\x80\x9D"}, {"\xE2\x80\x98", "\xE2\x80\x99"}};
  return pairs;
}

}  // namespace

// Style names are compared in lower case. An unknown style, decimal included, falls through to
// plain decimal.
std::string counterText(long long value, std::string_view style) {
  const std::string s = lower(style);
  if (s == "none") return {};
  if (s == "disc") return "\xE2\x80\xA2";
  if (s == "circle") return "\xE2\x97\xA6";
  if (s == "square") return "\xE2\x97\xBE";  // U+25FE, the filled square browsers show
  if (s == "lower-roman") return roman(value, false);
  if (s == "upper-roman") return roman(value, true);
  if (s == "lower-alpha" || s == "lower-latin") return alphabetic(value, 'a');
  if (s == "upper-alpha" || s == "upper-latin") return alphabetic(value, 'A');
  // Only 0..9 are padded: 5 gives "05", 12 gives "12" and -3 gives "-3".
  if (s == "decimal-leading-zero") return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
  if (s == "armenian" || s == "upper-armenian") return additive(value, 9999, kArmenian);
  if (s == "georgian") return additive(value, 19999, kGeorgian);
  // lower-greek for values below 1 falls through to decimal.
  if (s == "lower-greek" && value >= 1) {
    // Alphabetic over the 24 letters: after omega comes alpha alpha.
    std::string out;
    for (long long n = value; n > 0; n = (n - 1) / 24) {
      std::string letter;
      const long long i = (n - 1) % 24;
      // From index 17 on, one code point is skipped: value 17 is drawn at offset 16 from the first
      // letter, and value 18 at offset 18.
      core::appendUtf8(letter, static_cast<char32_t>(0x3B1 + i + (i >= 17 ? 1 : 0)));  // no final sigma
      out.insert(0, letter);
    }
    return out;
  }
  return std::to_string(value);
}

// Only the innermost instance is tested, and popping stops at the first one that is open or has
// scope 0; instances below it are kept without being tested.
void TCounters::dropClosed(const std::function<bool(uint64_t)>& isOpen) {
  for (auto& [name, instances] : counters_)
    while (!instances.empty() && instances.back().Scope != 0 && !isOpen(instances.back().Scope)) instances.pop_back();
}

namespace {

// A counter name as CSS reads one: an identifier ("-" alone or a digit after the dash is none), not "none".
bool isCounterName(std::string_view name) {
  // For example, "item", "-x", "--x" and "_a" are names, while "-", "-1", "2x" and "none" are not.
  if (name.empty() || lower(name) == "none") return false;
  const auto starts = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  };
  if (name[0] == '-') return name.size() > 1 && (starts(name[1]) || name[1] == '-');
  return starts(name[0]);
}

// "name [n] name [n] ..." with Default for a missing number; nothing when any part is not CSS (the whole
// declaration is then dropped).
std::optional<std::vector<std::pair<std::string, long long>>> counterList(std::string_view value, long long byDefault) {
  std::vector<std::pair<std::string, long long>> out;
  TReader r(value);
  // At most 64 pairs are read, and anything left after them fails the whole list; so does a token
  // that is neither a name nor an integer. For example, "a 2 b" with a default of 1 gives a=2 and
  // b=1, and "none" gives nothing, so counter-reset: none changes no counter.
  while (!r.atEnd() && out.size() < 64) {
    std::string name = r.identifier();
    if (!isCounterName(name)) return std::nullopt;
    const long long n = r.number().value_or(byDefault);
    out.emplace_back(std::move(name), n);
  }
  if (!r.atEnd()) return std::nullopt;
  return out;
}

}  // namespace

// Closed scopes are discarded first, so the same-scope test below compares against a live
// instance.
void TCounters::reset(std::string_view value, uint64_t scope, const std::function<bool(uint64_t)>& isOpen) {
  dropClosed(isOpen);
  const auto list = counterList(value, 0);
  if (!list) return;
  for (const auto& [name, start] : *list) {
    // Once 256 instances exist, a reset from a new scope is ignored entirely and does not even
    // change the innermost value.
    auto& instances = counters_[name];
    // A second reset by the same element's siblings replaces the instance, as the scope is the same.
    if (!instances.empty() && instances.back().Scope == scope) instances.back().Value = start;
    else if (instances.size() < kMaxCounterNesting) instances.push_back({start, scope});
  }
}

void TCounters::increment(std::string_view value, const std::function<bool(uint64_t)>& isOpen) {
  dropClosed(isOpen);
  const auto list = counterList(value, 1);
  if (!list) return;
  for (const auto& [name, by] : *list) {
    auto& instances = counters_[name];
    // Incrementing a counter that was never reset makes an instance with scope 0, which dropClosed
    // never removes, so it lasts for the rest of the page.
    if (instances.empty()) instances.push_back({0, 0});
    // Only the innermost instance changes. The sum is clamped, so a value already at 1,000,000,000
    // stays there.
    instances.back().Value = std::clamp(instances.back().Value + by, -1'000'000'000LL, 1'000'000'000LL);
  }
}

// The std::less<> comparator lets a string_view look up the std::string keys directly.
long long TCounters::value(std::string_view name) const {
  const auto it = counters_.find(name);
  return it == counters_.end() || it->second.empty() ? 0 : it->second.back().Value;
}

// Values come outermost first, in the order they were pushed. A counter never made gives {0}, so
// counters() still prints one number.
std::vector<long long> TCounters::values(std::string_view name) const {
  std::vector<long long> out;
  if (const auto it = counters_.find(name); it != counters_.end())
    for (const TInstance& i : it->second) out.push_back(i.Value);
  if (out.empty()) out.push_back(0);
  return out;
}

// Checks grammar only and evaluates nothing. One reader tests whether the whole value is the
// single keyword normal or none, and a second walks the items. Normal or none mixed with other
// items fails, because they are not among the bare keywords accepted in the walk.
bool isContentValue(std::string_view content) {
  TReader r(content);
  // Empty or all-blank content is not a value.
  if (r.atEnd()) return false;
  {
    TReader k(content);
    const std::string word = lower(k.identifier());
    if ((word == "normal" || word == "none") && k.atEnd()) return true;
  }
  // Rejects an empty name and one that starts with a digit; the name itself is not kept.
  const auto identifierArgument = [&r] {
    const std::string name = r.identifier();
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  };
  while (!r.atEnd()) {
    if (r.string()) continue;
    const std::string word = lower(r.identifier());
    if (word.empty()) return false;
    if (!r.take('(')) {
      if (word != "open-quote" && word != "close-quote" && word != "no-open-quote" && word != "no-close-quote")
        return false;
      continue;
    }
    if (word == "url") {
      // url() takes either a quoted string or anything up to the next ")".
      if (!r.string() && !r.skipTo(')')) return false;
    } else if (word == "attr") {
      if (!identifierArgument()) return false;
    } else if (word == "counter" || word == "counters") {
      if (!identifierArgument()) return false;
      if (word == "counters" && (!r.take(',') || !r.string())) return false;
      // An optional trailing style must be an identifier, so counter(item, upper-roman) passes and
      // counter(item, 3) does not; the style name is not checked against the known styles.
      if (r.take(',') && !identifierArgument()) return false;
    } else {
      return false;
    }
    if (!r.take(')')) return false;
  }
  return true;
}

// Any url() makes the result nothing, rather than text without its pictures.
std::optional<std::string> generatedText(std::string_view content, const TGeneratedContext& context) {
  std::optional<TContentValue> value = contentValue(content, context);
  if (!value || !value->Images.empty()) return std::nullopt;
  return std::move(value->Text);
}

std::optional<TContentValue> contentValue(std::string_view content, const TGeneratedContext& context) {
  TReader r(content);
  TContentValue value;
  std::string& out = value.Text;
  bool any = false;
  // Unlike isContentValue, each item is evaluated as it is read. A malformed item returns nothing,
  // even after earlier items have produced text.
  while (!r.atEnd()) {
    // The check runs before each item, so Text can exceed the limit by the size of the last item
    // added.
    if (out.size() > kMaxGeneratedBytes) break;
    if (auto s = r.string()) {
      out += *s;
      any = true;
      continue;
    }
    const std::string word = lower(r.identifier());
    if (word.empty()) return std::nullopt;
    if (r.take('(')) {
      if (word == "attr") {
        // Attribute names are lower-cased before the lookup. With no Attribute callback, or no
        // such attribute, nothing is appended, but the item still counts as present.
        const std::string name = lower(r.identifier());
        if (!r.take(')')) return std::nullopt;
        if (context.Attribute)
          if (auto v = context.Attribute(name)) out += *v;
      } else if (word == "counter" || word == "counters") {
        // Counter names keep their case, unlike attr() names and style names.
        const std::string name = r.identifier();
        std::string separator;
        if (word == "counters") {
          if (!r.take(',')) return std::nullopt;
          auto s = r.string();
          if (!s) return std::nullopt;
          separator = *s;
        }
        std::string style = "decimal";
        // The style defaults to decimal, and an unknown style also prints decimal through
        // counterText.
        if (r.take(',')) style = r.identifier();
        if (!r.take(')') || name.empty()) return std::nullopt;
        // Without Counters, the call is accepted but prints nothing.
        if (context.Counters) {
          if (word == "counter") {
            out += counterText(context.Counters->value(name), style);
          } else {
            const std::vector<long long> values = context.Counters->values(name);
            // With instances 1, 2 and 3, counters(item, ".") gives "1.2.3"; the separator goes
            // only between values.
            for (size_t i = 0; i < values.size(); ++i) out += (i ? separator : "") + counterText(values[i], style);
          }
        }
      } else if (word == "url") {
        std::string address;
        if (auto quoted = r.string()) address = *quoted;
        else address = r.until(')');
        if (!r.take(')')) return std::nullopt;
        // Blanks around the address are trimmed. An empty address is accepted but records no
        // picture.
        const size_t first = address.find_first_not_of(" \t\n\r\f");
        address = first == std::string::npos ? std::string()
                                             : address.substr(first, address.find_last_not_of(" \t\n\r\f") + 1 - first);
        // At is the byte offset in Text where the picture goes, so "a" url(x) "b" records At 1.
        if (!address.empty() && value.Images.size() < kMaxImages) value.Images.push_back({out.size(), address});
      } else {
        return std::nullopt;
      }
      any = true;
      continue;
    }
    // Normal or none ends the value. After earlier items, it returns what was built so far and
    // ignores the rest; as the first item, it means no content.
    if (word == "normal" || word == "none") return any ? std::optional(std::move(value)) : std::nullopt;
    if (word == "open-quote" || word == "close-quote" || word == "no-open-quote" || word == "no-close-quote") {
      // The pairs are re-read from Quotes for each quote keyword. Without QuoteDepth, the depth
      // starts at 0 each time and is not kept.
      const auto pairs = quotePairs(context.Quotes);
      int unused = 0;
      int& depth = context.QuoteDepth ? *context.QuoteDepth : unused;
      // Depths past the last pair reuse the last pair, so with the two default pairs, depths 1, 2
      // and 3 all use the second.
      const auto pairAt = [&](int d) { return pairs[std::min<size_t>(static_cast<size_t>(d), pairs.size() - 1)]; };
      if (word == "open-quote" || word == "no-open-quote") {
        if (word == "open-quote" && !pairs.empty()) out += pairAt(depth).first;
        // no-open-quote draws nothing but still deepens the nesting, which is capped at 1000.
        depth = std::min(depth + 1, 1000);
      } else if (depth > 0) {
        // A close-quote with no open quote before it draws nothing.
        --depth;
        // The mark comes from the pair at the depth after decrementing, which is the pair the
        // matching open-quote used.
        if (word == "close-quote" && !pairs.empty()) out += pairAt(depth).second;
      }
      any = true;
      continue;
    }
    return std::nullopt;
  }
  // A value with no items is not understood.
  if (!any) return std::nullopt;
  return value;
}

}  // namespace lumora::html

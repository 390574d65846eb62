#include "html/style/css_attr.h"

#include <array>
#include <cstdint>
#include <vector>

#include "html/style/css_values.h"
#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// What a value may be, as bits: what a property takes, and what an attr() type gives.
enum TKinds : uint8_t {
  kLength = 1,
  kPercent = 2,
  kNumber = 4,
  kInteger = 8,
  kColor = 16,
  kUrl = 32,
  kString = 64,
  kOther = 128,  // angles, times, frequencies: no property here takes them
};

// The length units a "length" attribute may end with (each one is also a type of its own).
constexpr std::array<std::string_view, 15> kLengthUnits = {"em", "ex", "ch", "rem", "vw", "vh", "vmin", "vmax",
                                                           "px", "mm", "cm", "in",  "pt", "pc", "q"};

enum class TType : uint8_t { String, Color, Url, Integer, Number, Length, Angle, Time, Frequency, Unit };

struct TAttrType {
  TType Type = TType::String;
  std::string_view Unit;  // for TType::Unit: what a bare number of the attribute is followed by
  uint8_t Kind = kString;
};

// The type names and units attr() takes.
std::optional<TAttrType> typeNamed(std::string_view word) {
  // clang-format off
  static constexpr std::array<std::pair<std::string_view, TType>, 9> kNamed = {{
      {"string", TType::String}, {"color", TType::Color}, {"url", TType::Url}, {"integer", TType::Integer},
      {"number", TType::Number}, {"length", TType::Length}, {"angle", TType::Angle}, {"time", TType::Time},
      {"frequency", TType::Frequency}}};
  static constexpr std::array<std::string_view, 8> kOtherUnits = {"deg", "grad", "rad", "turn", "s", "ms", "hz", "khz"};
  // clang-format on
  const std::string w = lowerAscii(word);
  for (const auto& [name, type] : kNamed) {
    if (w != name) continue;
    const uint8_t kind = type == TType::String    ? kString
                         : type == TType::Color   ? kColor
                         : type == TType::Url     ? kUrl
                         : type == TType::Integer ? kInteger
                         : type == TType::Number  ? kNumber
                         : type == TType::Length  ? kLength
                                                  : kOther;
    return TAttrType{type, {}, kind};
  }
  if (w == "%") return TAttrType{TType::Unit, "%", kPercent};
  for (std::string_view unit : kLengthUnits)
    if (w == unit) return TAttrType{TType::Unit, unit, kLength};
  for (std::string_view unit : kOtherUnits)
    if (w == unit) return TAttrType{TType::Unit, unit, kOther};
  return std::nullopt;
}

// The length of the number CSS writes at the start of S (sign, digits with one point, exponent), 0 for none.
size_t numberLength(std::string_view s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i + 1 < s.size() && s[i] == '.' && isDigit(s[i + 1])) {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

bool isNumber(std::string_view s) { return !s.empty() && numberLength(s) == s.size(); }
bool isZero(std::string_view s) { return isNumber(s) && s.find_first_of("123456789") == std::string_view::npos; }

// A number followed by one of Units (any letter case).
template <size_t N>
bool isDimension(std::string_view s, const std::array<std::string_view, N>& units) {
  const size_t n = numberLength(s);
  if (n == 0) return false;
  const std::string unit = lowerAscii(s.substr(n));
  for (std::string_view u : units)
    if (unit == u) return true;
  return false;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r') continue;
    out += c;
  }
  return out + '"';
}

// Text read as a value of Type: the attribute's value, or a fallback (a string fallback is a quoted string;
// for a unit, the fallback is a bare number as the attribute is). Nothing when Text is not of the type.
std::optional<std::string> typedValue(std::string_view text, const TAttrType& type, bool fallback) {
  text = trimAscii(text);
  static constexpr std::array<std::string_view, 4> kAngleUnits = {"deg", "grad", "rad", "turn"};
  static constexpr std::array<std::string_view, 2> kTimeUnits = {"s", "ms"};
  static constexpr std::array<std::string_view, 2> kFrequencyUnits = {"hz", "khz"};
  TColor color = 0;
  switch (type.Type) {
    case TType::String:
      if (!fallback) return quoted(text);
      if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return std::string(text);
      return std::nullopt;
    case TType::Url:
      if (fallback)
        text = trimAscii(text.size() > 5 && lowerAscii(text.substr(0, 4)) == "url(" && text.back() == ')'
                             ? text.substr(4, text.size() - 5)
                             : text);
      if (text.empty() || text.find_first_of(" \t\n\r()\"'\\") != std::string_view::npos) return std::nullopt;
      return "url(" + std::string(text) + ")";
    case TType::Color:
      if (!ParseColor(text, true, color)) return std::nullopt;
      return lowerAscii(text);
    case TType::Integer:
      if (!isNumber(text) || text.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
      return std::string(text);
    case TType::Number:
      if (!isNumber(text)) return std::nullopt;
      return std::string(text);
    case TType::Length:
      if (!isZero(text) && !isDimension(text, kLengthUnits)) return std::nullopt;
      return lowerAscii(text);
    case TType::Angle:
      if (!isDimension(text, kAngleUnits)) return std::nullopt;
      return lowerAscii(text);
    case TType::Time:
      if (!isDimension(text, kTimeUnits)) return std::nullopt;
      return lowerAscii(text);
    case TType::Frequency:
      if (!isDimension(text, kFrequencyUnits)) return std::nullopt;
      return lowerAscii(text);
    case TType::Unit:
      if (!isNumber(text)) return std::nullopt;
      return std::string(text) + std::string(type.Unit);
  }
  return std::nullopt;
}

// What an attribute that is missing, or not of the type, gives when there is no fallback.
std::string defaultValue(const TAttrType& type) {
  switch (type.Type) {
    case TType::String: return "\"\"";
    case TType::Color: return "currentcolor";
    case TType::Url: return "url(about:invalid)";
    case TType::Angle: return "0deg";
    case TType::Time: return "0s";
    case TType::Frequency: return "0hz";
    case TType::Unit: return "0" + std::string(type.Unit);
    default: return "0";
  }
}

// One attr() reference: the attribute's name, its type and its fallback.
struct TAttrRef {
  std::string Name;  // lower case
  TAttrType Type;
  std::optional<std::string_view> Fallback;
};

// Inner is the text between attr( and its ")".
std::optional<TAttrRef> parseRef(std::string_view inner) {
  TAttrRef ref;
  std::string_view head = inner;
  if (const size_t comma = topLevelComma(inner); comma != std::string_view::npos) {
    head = inner.substr(0, comma);
    ref.Fallback = trimAscii(inner.substr(comma + 1));
  }
  head = trimAscii(head);
  size_t n = 0;
  while (n < head.size() && (isNameChar(head[n]) || head[n] == '|')) ++n;
  if (n == 0) return std::nullopt;
  std::string_view name = head.substr(0, n);
  if (const size_t bar = name.find('|'); bar != std::string_view::npos) name.remove_prefix(bar + 1);  // a namespace
  ref.Name = lowerAscii(name);
  const std::string_view type = trimAscii(head.substr(n));
  if (ref.Name.empty()) return std::nullopt;
  if (type.empty()) return ref;  // a string by default
  const std::optional<TAttrType> t = typeNamed(type);
  if (!t) return std::nullopt;
  ref.Type = *t;
  return ref;
}

// Calls Visit(start, end, inner, inMath) for every attr() of Value, where [start, end) is the reference with
// its parentheses and inMath tells whether it stands inside a math function; stops when Visit returns false.
template <typename F>
bool forEachAttr(std::string_view value, F&& visit) {
  std::vector<bool> math;  // for each open parenthesis: whether it opens a math function
  int mathOpen = 0;
  char quote = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ')') {
      if (!math.empty()) {
        mathOpen -= math.back() ? 1 : 0;
        math.pop_back();
      }
    } else if (c == '(') {
      size_t s = i;
      while (s > 0 && isNameChar(value[s - 1])) --s;
      const std::string name = lowerAscii(value.substr(s, i - s));
      if (name == "attr") {
        // The reference ends at the ")" that closes it, or with the value.
        const size_t end = closingParen(value, i + 1);
        const std::string_view inner = value.substr(i + 1, std::min(end, value.size()) - i - 1);
        if (!visit(s, std::min(end + 1, value.size()), inner, mathOpen > 0)) return false;
        i = end;
        continue;
      }
      const bool isMath = name == "calc" || name == "-webkit-calc" || name == "min" || name == "max" || name == "clamp";
      math.push_back(isMath);
      mathOpen += isMath ? 1 : 0;
    }
  }
  return true;
}

// The kinds of value Property takes (0: keywords only, no attr() type fits).
uint8_t propertyKinds(std::string_view p) {
  constexpr uint8_t kLengthPercent = kLength | kPercent;
  if (p.starts_with("margin") || p.starts_with("padding")) return kLengthPercent;
  if (p.starts_with("border")) {
    if (p.ends_with("-width") || p == "border-spacing") return kLength;
    if (p.ends_with("-color")) return kColor;
    if (p.ends_with("-style") || p == "border-collapse") return 0;
    return kLength | kColor;  // border and its sides
  }
  // clang-format off
  static constexpr std::array<std::string_view, 12> kLengthProperties = {
      "width", "height", "min-width", "max-width", "min-height", "max-height", "top", "right", "bottom", "left",
      "text-indent", "vertical-align"};
  // clang-format on
  for (std::string_view name : kLengthProperties)
    if (p == name) return kLengthPercent;
  if (p == "font-size" || p == "background-position") return kLengthPercent;
  if (p == "letter-spacing") return kLength;
  if (p == "line-height") return kLengthPercent | kNumber;
  if (p == "color" || p == "background-color") return kColor;
  if (p == "background-image" || p == "list-style-image" || p == "list-style") return kUrl;
  if (p == "background") return kColor | kUrl | kLengthPercent;
  if (p == "font") return kLengthPercent | kNumber | kString;
  if (p == "font-family") return kString;
  if (p == "font-weight") return kNumber;
  if (p == "z-index") return kInteger;
  return 0;
}

}  // namespace

bool mentionsAttr(std::string_view value) {
  if (value.find('(') == std::string_view::npos) return false;
  bool found = false;
  forEachAttr(value, [&](size_t, size_t, std::string_view, bool) {
    found = true;
    return false;
  });
  return found;
}

bool attrFitsProperty(std::string_view property, std::string_view value) {
  const uint8_t takes = propertyKinds(property);
  return forEachAttr(value, [&](size_t, size_t, std::string_view inner, bool inMath) {
    const std::optional<TAttrRef> ref = parseRef(inner);
    if (!ref) return false;
    uint8_t kind = ref->Type.Kind;
    if (kind == kInteger) kind |= kNumber;  // an integer is a number too
    // Inside calc() a number may scale a length, and a percentage add to one.
    const bool fits = (kind & takes) != 0 || (inMath && (kind & (kNumber | kInteger | kPercent | kLength)) &&
                                              (takes & (kLength | kPercent | kNumber)));
    if (!fits) return false;
    // A fallback that names a custom property is only known when the element's cascade ends.
    if (ref->Fallback && !mentionsVar(*ref->Fallback) && !typedValue(*ref->Fallback, ref->Type, true)) return false;
    return true;
  });
}

std::optional<std::string> substituteAttrs(std::string_view value, const TAttrLookup& lookup) {
  std::string out;
  size_t from = 0;
  const bool ok = forEachAttr(value, [&](size_t start, size_t end, std::string_view inner, bool) {
    const std::optional<TAttrRef> ref = parseRef(inner);
    if (!ref) return false;
    out.append(value.substr(from, start - from));
    from = end;
    std::optional<std::string> v;
    if (const std::string* attribute = lookup ? lookup(ref->Name) : nullptr;
        attribute && attribute->size() <= kMaxVarValueBytes)
      v = typedValue(*attribute, ref->Type, false);
    if (!v && ref->Fallback) {
      v = typedValue(*ref->Fallback, ref->Type, true);
      if (!v) return false;
    }
    out += v ? *v : defaultValue(ref->Type);
    return out.size() <= kMaxVarValueBytes;
  });
  if (!ok) return std::nullopt;
  out.append(value.substr(std::min(from, value.size())));
  if (out.size() > kMaxVarValueBytes) return std::nullopt;
  return out;
}

}  // namespace lumora::html

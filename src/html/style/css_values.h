#pragma once
// Values the cascade works out once every rule of an element is known: the keywords every property takes
// (inherit, initial, unset), custom properties ("--name") and their var() references.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::html {

enum class TCssWideKeyword { None, Inherit, Initial, Unset };
// The keyword Value is (blanks around it and letter case ignored), or None.
TCssWideKeyword cssWideKeyword(std::string_view value);

// Whether Value holds a var() reference (any letter case).
bool mentionsVar(std::string_view value);

// The ")" that closes the parenthesis opened just before From, or the end of Value (an unclosed function
// ends with its value); strings and nested parentheses are passed over.
size_t closingParen(std::string_view value, size_t from);
// The first comma of Value outside strings and parentheses, or npos.
size_t topLevelComma(std::string_view value);
inline bool isCustomPropertyName(std::string_view name) { return name.size() > 2 && name.starts_with("--"); }

// What var() substitution may cost. A value grows with every reference it expands, and references nest
// (the "billion laughs": each custom property naming the previous one several times), so a value longer
// than kMaxVarValueBytes, or nesting deeper than kMaxVarDepth, is invalid; and one document spends at most
// kVarDocumentBudget bytes on substitutions, whatever its sheets ask.
inline constexpr size_t kMaxVarValueBytes = 8192;
inline constexpr int kMaxVarDepth = 32;
inline constexpr size_t kVarDocumentBudget = size_t{64} << 20;

// The value of a custom property as its element computed it (var() already substituted), or null when it
// has none (never declared, or invalid).
using TVarLookup = std::function<const std::string*(std::string_view name)>;

// Value with every var() replaced, or nothing when a reference has neither a value nor a fallback, or a
// limit is passed. Budget is what the document may still spend; the result's length is taken off it.
std::optional<std::string> substituteVars(std::string_view value, const TVarLookup& lookup, size_t& budget);

// The custom properties of one element: those it declares, then its ancestors'. Elements that declare none
// share their parent's scope.
struct TCustomScope {
  std::shared_ptr<const TCustomScope> Parent;
  // The computed values declared here; nothing for one that is invalid here (it hides the ancestors').
  std::map<std::string, std::optional<std::string>, std::less<>> Own;
  int Depth = 0;  // scopes above this one; long chains are flattened so that a lookup stays short
  const std::string* find(std::string_view name) const;
};

// The custom property declarations of one rule or STYLE attribute, in order (a later one wins).
using TCustomDeclarations = std::vector<std::pair<std::string, std::string>>;

// The scope of an element whose rules declared Declared (in cascade order) under Parent's scope (null at
// the top). A declaration naming others of the element resolves them first; names on a cycle are invalid.
std::shared_ptr<const TCustomScope> computeCustomScope(const std::shared_ptr<const TCustomScope>& parent,
                                                       const std::vector<const TCustomDeclarations*>& declared,
                                                       size_t& budget);

// --- Math functions: calc(), min(), max(), clamp() ---

// Their nesting (functions and parentheses) is bounded: deeper expressions are invalid.
inline constexpr int kMaxMathDepth = 32;

// A number with its unit ("" for a bare number, "%" for a percentage) in the caller's unit, or nothing
// for a unit it does not take.
using TMathUnits = std::function<std::optional<double>(double value, std::string_view unit)>;
struct TMathResult {
  double Value = 0;
  bool Number = false;  // a bare number, not a length
};
// Whether Text (trimmed) is one math function: calc( (also -webkit-calc), min(, max( or clamp(.
bool isMathFunction(std::string_view text);
// The value of the math function Text, or nothing when it is not one or is invalid (a unit Units refuses,
// a length times a length, a division by a length or by zero, too deep).
std::optional<TMathResult> evaluateMath(std::string_view text, const TMathUnits& units);

// --- Units known when the cascade runs ---

// What rem, vw, vh, vmin and vmax stand for, in pixels.
struct TContextUnits {
  double RemPixels = 16;
  double ViewportWidth = 0, ViewportHeight = 0;  // 0: not known, the unit is left as written
};
// Whether Text has a number in one of those units.
bool hasContextUnits(std::string_view text);
// Text with every such number written in pixels.
std::string resolveContextUnits(std::string_view text, const TContextUnits& units);

}  // namespace lumora::html

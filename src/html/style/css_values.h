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

}  // namespace lumora::html

#pragma once
// Declarations of the CSS reader: a property and its value, shorthands expanded into their longhands and
// relative url()s made absolute, set on whatever the declaration belongs to (a sheet's rule or a STYLE
// attribute).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::html {

// Where the declarations of a sheet rule or a STYLE attribute go.
class TDeclarationTarget {
 public:
  virtual ~TDeclarationTarget() = default;
  virtual void Set(std::string_view name, std::string_view value) = 0;
  const std::string& Base() const { return base_; }
  // Whether the declaration being set was marked "!important".
  bool important() const { return important_; }
  void setImportant(bool important) { important_ = important; }

 protected:
  explicit TDeclarationTarget(std::string base) : base_(std::move(base)) {}

 private:
  std::string base_;
  bool important_ = false;
};

// A declaration as written, Name and Value0 trimmed and lower-case: a trailing "!important" (blanks allowed
// after the "!") is taken off the value and marks the declaration; a shorthand is expanded.
void declare(TDeclarationTarget& t, const std::string& name, std::string_view v0);

// A shorthand whose value names a var() or an attr() sets each of its longhands to this character, the shorthand's
// name, this character again and the value as written; the cascade expands it once the references are known.
inline constexpr char kPendingShorthand = '\x7f';
// The value Longhand takes from a pending shorthand (see above) whose value became Substituted; nothing when
// the shorthand does not give it.
std::optional<std::string> longhandOfPending(std::string_view pending, std::string_view substituted,
                                             std::string_view longhand);

// Property names are letters, digits and hyphens (ASCII only).
inline bool isPropertyNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Custom property names ("--" first) take underscores and any byte above ASCII besides.
inline bool isCustomNameChar(char c) {
  return isPropertyNameChar(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Text cut at Separator where it stands outside quotes, brackets and parentheses (a selector group at its
// commas, declarations at their semicolons, a list of sources at its commas).
std::vector<std::string_view> splitTopLevel(std::string_view text, char separator);

// One pair of enclosing quotes removed.
std::string_view unquoteCss(std::string_view v);
// Whether a property's value is kept as written (its case and its quotes): content and quotes.
bool keepsCase(std::string_view name);

}  // namespace lumora::html

#pragma once
// Character classes the layout of text sections breaks lines and measures words by.

namespace lumora::html {

// CJK and beyond: a break may come before or after any.
inline constexpr bool isWide(char16_t c) { return c > 0x2FFF; }

// A closing bracket right before an opening one ("[Contents][Index]"): a line may break between them.
inline constexpr bool bracketsMeet(char16_t closing, char16_t opening) {
  return (closing == u')' || closing == u']' || closing == u'}') &&
         (opening == u'(' || opening == u'[' || opening == u'{');
}

}  // namespace lumora::html

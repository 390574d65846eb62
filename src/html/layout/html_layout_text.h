#pragma once
// Character classes the layout of text sections breaks lines and measures words by.

namespace lumora::html {

// CJK and beyond: a break may come before or after any.
inline constexpr bool isWide(char16_t c) { return c > 0x2FFF; }

}  // namespace lumora::html

#pragma once
// What ::first-letter styles: the first letter of a text with the punctuation before and after it (the
// Unicode classes of opening, closing, initial, final and other punctuation), after any leading blanks.

#include <cstddef>
#include <string_view>
#include <utility>

namespace lumora::html {

// Whether code point C is punctuation of the classes Ps, Pe, Pi, Pf or Po.
bool isLetterPunctuation(char32_t c);

// The first letter of Text as [begin, end) in UTF-16 units; begin == end when the text holds no letter
// (only blanks and punctuation).
std::pair<size_t, size_t> firstLetterSpan(std::u16string_view text);

}  // namespace lumora::html

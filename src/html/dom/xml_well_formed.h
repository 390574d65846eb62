#pragma once
// Whether a page that calls itself XHTML is well-formed XML, so that it may be read by XML's rules (a tag
// that ends in "/>" is an element without content, CDATA sections are text): one root element, every start
// tag closed by an end tag of the same name in the same letter case, attributes quoted and not repeated,
// "<" and "&" only where markup and references start. A page that is not is read by HTML's rules, as a
// reader should rather than refuse it. Linear in the text, no recursion.

#include <string_view>

namespace lumora::html {

bool isWellFormedXml(std::string_view text);

}  // namespace lumora::html

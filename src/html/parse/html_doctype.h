#pragma once
// Which pages were written to a current standard, told by the document type declaration they start with,
// and which are XHTML to be read as XML.

#include <string_view>

namespace lumora::html {

// True when Text starts (after a byte-order mark, white space, an XML declaration and comments) with the
// declaration of HTML5 (`<!DOCTYPE html>`), of any XHTML, of HTML 4.01 Strict, or of HTML 4.01 Transitional
// or Frameset with its DTD's address. Pages without one, and those of HTML 4.0 and earlier, are taken as
// written for older readers. UTF-16 text is read through its ASCII characters.
bool isStandardsDoctype(std::string_view text);

// True for a page written as XHTML to be read as XML: a file named .xht or .xhtml, or text that starts with
// an XML declaration and puts its elements in the XHTML namespace. (A page named .htm or .html with an XHTML
// document type is HTML, as browsers read it.)
bool isXhtmlDocument(std::string_view path, std::string_view text);

}  // namespace lumora::html

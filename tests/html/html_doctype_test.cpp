// Which document type declarations mark a page written to a current standard.

#include <gtest/gtest.h>

#include <string>

#include "html/parse/html_doctype.h"

namespace lumora::html {
namespace {

// isStandardsDoctype steps over a byte order mark, whitespace, an XML declaration and complete
// comments before looking for the declaration. It accepts HTML5 forms, XHTML, and 4.01 Strict or
// Transitional only when the Transitional form carries its DTD address. The last case builds a
// 30-byte string with the length given, so its embedded NULs are kept as UTF-16 little-endian
// text.
TEST(HtmlDoctype, CurrentStandardsAreToldFromOlderOnes) {
  const struct {
    std::string text;
    bool standards;
  } cases[] = {
      {"<!DOCTYPE html>\n<html>", true},
      {"<!doctype HTML><p>", true},
      {"\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<!-- made by a tool -->\n<!DOCTYPE html>", true},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">", true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
       true},
      // What XSLT writes for HTML5 names no HTML DTD.
      {"<!DOCTYPE html PUBLIC \"XSLT-compat\">", true},
      // Older pages, and 4.01 Transitional without its DTD's address, keep the program's own rules.
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD html 2.0//EN\">", false},
      {"<html><body>no declaration", false},
      {"", false},
      // Only at the start, and only for HTML.
      {"<p>text</p><!DOCTYPE html>", false},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">", false},
      {"<!DOCTYPE htmlx>", false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN", false},  // unterminated
      {"<!-- a comment that never ends <!DOCTYPE html>", false},
      {std::string("<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0h\0t\0m\0l\0>\0", 30), true},  // UTF-16
  };
  // Each case is printed on failure so the failing declaration is visible.
  for (const auto& c : cases) EXPECT_EQ(isStandardsDoctype(c.text), c.standards) << c.text;
}

// isXhtmlDocument accepts an .xht or .xhtml extension in any letter case, but only at the end of
// the file name. Otherwise it needs an XML declaration, optionally after a byte order mark,
// followed by an html root in the XHTML namespace. An XHTML doctype without the XML declaration is
// not enough, and neither is an XML document with a different root.
TEST(HtmlDoctype, XhtmlIsToldByItsNameOrItsXmlDeclaration) {
  const std::string xmlStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string root = "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
  struct Case {
    std::string path, text;
    bool xml;
  } cases[] = {
      {"/a/test.xht", "<p>", true},
      {"/a/TEST.XHTML", "<p>", true},
      {"/a/test.html", xmlStart + root, true},
      {"/a/test.html", "\xEF\xBB\xBF" + xmlStart + root, true},
      {"/a/test.html", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">" + root, false},
      {"/a/test.html", xmlStart + "<svg xmlns=\"http://www.w3.org/2000/svg\">", false},
      {"/a/test.xhtml.bak", "<p>", false},
      {"/a.xht/test", "<p>", false},
      {"", "<p>", false},
  };
  // Both path and text are printed, since either can decide the result.
  for (const auto& c : cases) EXPECT_EQ(isXhtmlDocument(c.path, c.text), c.xml) << c.path << " " << c.text;
}

}  // namespace
}  // namespace lumora::html

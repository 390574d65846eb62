#pragma once
// The CSS reader: style sheets (STYLE elements and linked sheets) and STYLE attributes. There is no syntax
// tree: a sheet's tokens (css_tokenizer.h) are read once, each selector becomes a key of the document's style
// list (on pages of today a complex rule, applied by specificity) and each declaration (shorthands expanded)
// goes straight to the style list or to the element's property set.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "html/parse/html_lexer.h"
#include "html/style/css_media.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

namespace lumora::html {

// Next character of a sheet, 0 at the end.
using TStyleCharSource = std::function<char()>;

// Where the sheets named by @import rules are read from.
struct TStyleImports {
  // The address of Href as written in the sheet at SheetUrl (empty for a STYLE element: the page's).
  std::function<std::string(const std::string& SheetUrl, const std::string& Href)> Resolve;
  // The text of the sheet at Url, or nothing when it cannot be read.
  std::function<std::optional<std::string>(const std::string& Url)> Read;
};

// Imports nest at most this deep (a sheet read from the page is at depth 0): deeper chains are a mistake or
// an attack, not a publication.
inline constexpr int kMaxImportDepth = 8;
// At most this many sheets are imported under one sheet read from the page, however they nest, so a sheet
// that imports another twice at every level cannot make thousands of reads.
inline constexpr int kMaxImportedSheets = 64;

// Where a sheet comes from: its own address (empty for a STYLE element), against which its @import
// addresses are resolved and which it may not import again, and the reader of imported sheets (null: @import
// rules are passed over).
struct TSheetOrigin {
  std::string Url;
  const TStyleImports* Imports = nullptr;
  // The sheet is the content of a STYLE element of a page read as XML, where a CDATA section around the
  // rules (`<![CDATA[ ... ]]>`) is their text, not markup.
  bool InXml = false;
  // A linked sheet's bytes are read in the code page the page's attributes are stored in (0: as they are),
  // decoded by their byte-order mark, else their own @charset, else Charset (the link's CHARSET), else as
  // the page's. Imported sheets are decoded the same way.
  int PageCodePage = 0;
  std::string Charset;
};

// A sheet's Bytes as text in PageCodePage: see TSheetOrigin::PageCodePage.
std::string sheetText(std::string_view bytes, std::string_view charset, int pageCodePage);

// Reads a whole sheet into StyleList. CurrentChar: the first character; on return the character that ended
// the sheet, upper-cased ("<" of the end tag for a STYLE element, 0 at the end of the input). In a linked
// sheet (IsLinked) "<" does not end the sheet. Base: the directory of a linked sheet, for relative url()s;
// empty leaves url()s as written. @import is read only at the sheet's start (after @charset), as sheets
// write it; the imported rules come before the importing sheet's own.
void ReadStyleSheet(TStyleList& StyleList, char& CurrentChar, const TStyleCharSource& Source, bool IsLinked,
                    const std::string& Base, const TSheetOrigin& Origin = {});

// A linked sheet's text (any line ends), Base = the sheet's own directory for relative url()s.
void readLinkedStyleSheet(TStyleList& styleList, std::string_view text, const std::string& base,
                          const TSheetOrigin& origin = {});

// The content of a STYLE element, read straight from the lexer just after the <STYLE> start tag was read
// as the current token. Afterwards the lexer's current character is the "<" that ended the sheet (or the
// end of input), so its next NextToken() reads the end tag. A STYLE element whose MEDIA leaves out the
// screen is read to its end and applied to nothing.
void readStyleElement(TStyleList& styleList, THtmlLexer& lexer, const TStyleImports* imports = nullptr,
                      bool inXml = false);

// Declarations of a STYLE attribute into PropertySet; those marked "!important" into its ImportantPart.
void ReadInlineStyle(std::string_view Text, TProperties& PropertySet);

// The property set of a tag's STYLE attribute, or null when the tag has none.
std::shared_ptr<TProperties> parseStyleAttribute(const TAttributeList& attributes);

}  // namespace lumora::html

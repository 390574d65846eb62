#pragma once
// The tree builder: a page's tokens made into its complete element tree with the rules browsers follow for
// today's HTML. An element left open is closed where HTML closes it (a SPAN open at </p> ends with the
// paragraph; a B open across paragraphs is reopened in the next), LI, DD, DT, P and OPTION end where the
// next one starts, tables get the TBODY and TR they imply and the content misplaced in them goes before
// the table, text before BODY starts the body, and a later BODY tag gives the body the attributes it lacks.

#include <string>

#include "html/dom/html_tree.h"
#include "html/parse/html_lexer.h"

namespace lumora::html {

// Elements nest at most this deep; deeper start tags make elements that hold nothing (their content goes
// beside them), as browsers do, so a page of a million open tags costs no deep recursion anywhere after.
inline constexpr size_t kMaxTreeDepth = 512;

struct TTreeOptions {
  // A META's content type sets the text's code page (the lexer decodes the text after it in that code page).
  bool MetaCharset = true;
  // The page is XHTML: a tag that ends with "/>" is an element without content, whatever its name.
  bool Xml = false;
};

// The tree of the document the lexer holds (setDocument done; begin() is called here).
TElementTree buildElementTree(THtmlLexer& lexer, const TTreeOptions& options = {});

// The tree of a page given as its bytes.
TElementTree buildElementTree(std::string text, const TTreeOptions& options = {});

}  // namespace lumora::html

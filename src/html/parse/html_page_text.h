#pragma once
// A page's words for searching: its title, its headings and its body text, read with the lexer alone. The
// document builder gives the same text, but it also runs the style cascade and builds the whole model,
// which makes it several times slower than what indexing a publication of thousands of pages can afford.
// The text is decoded as the builder decodes it (byte-order marks, META content-type, FONT CHARSET);
// SCRIPT and STYLE contents are left out. Blocks inside navigation (NAV, or an element whose ROLE says
// navigation) are told apart, and the text of links is marked, for the index to tell a page's own text from
// the bars every page repeats.

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::html {

// A run of text between block boundaries (paragraphs, list items, cells, headings, ...).
struct TPageTextBlock {
  uint32_t Start = 0;       // byte offset in THtmlPageText::Text
  uint32_t Length = 0;      // bytes
  uint8_t Heading = 0;      // 1 to 6 inside H1 to H6, 0 for body text
  bool Navigation = false;  // inside NAV or an element whose ROLE is navigation
};

// The text of one link (A element): byte offsets in THtmlPageText::Text.
struct TPageTextLink {
  uint32_t Start = 0;
  uint32_t End = 0;
};

struct THtmlPageText {
  std::string Title;     // UTF-8, white space joined; "" without a TITLE
  std::string Language;  // the LANG of the HTML element (or a META content-language), lower case: "fr-ca"
  std::string Text;      // UTF-8: the blocks in page order, each followed by "\n"; spaces joined
  std::vector<TPageTextBlock> Blocks;
  std::vector<TPageTextLink> Links;  // in page order, not overlapping, inside Text
  bool Redirect = false;             // a META refresh sends the reader on to another page at once
};

// Reads the page `bytes` (what a page file holds). Never throws: a page cut short gives what came before.
THtmlPageText readPageText(std::string bytes);

}  // namespace lumora::html

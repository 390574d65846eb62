#pragma once
// The snippet of a result: a piece of the page's text around its hits, with the hits between the marks the
// caller chooses.

#include <string>
#include <vector>

#include "html/parse/html_page_text.h"
#include "search/search_query.h"

namespace lumora::search {

struct TSnippetMarks {
  std::string Open = "\x01";
  std::string Close = "\x02";
  // Text escaped for HTML (&, <, >, "), so that marks such as "<b>" and "</b>" make a piece of HTML.
  bool EscapeHtml = false;
  // Whether search() makes the snippets of its results (each costs a read of its page); without, a list
  // can show the results at once and ask TSearchIndex::snippet() for each as it comes into view.
  bool Make = true;
};

// About this many bytes of text (more for CJK text, whose characters are three bytes each).
inline constexpr size_t kSnippetBytes = 200;

// The piece of `text` (the page's text, blocks joined by spaces) with the most hits in it, cut at spaces,
// with "…" where it does not reach the start or end; the start of the text when there are no hits.
std::string makeSnippet(const html::THtmlPageText& text, const std::vector<TTextRange>& hits,
                        const TSnippetMarks& marks);

}  // namespace lumora::search

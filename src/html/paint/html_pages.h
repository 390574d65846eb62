#pragma once
// Cutting a laid-out document into printed pages. Layout leaves one tall document; a printer wants slices
// of it no taller than its page. A cut goes between lines, never through a line of text, a picture or a
// rule when another place on the page allows it, keeps a box with page-break-inside: avoid whole when it
// fits on a page, and starts a new page where page-break-before or page-break-after (always) ask for one,
// or a PAGE element stands.
//
// Coordinates are document pixels, as layout left them; a page shows the rows [Top, Bottom) of the
// document, and the pages follow one another without gaps or overlaps from 0 to the document's height.

#include <cstddef>
#include <vector>

#include "core/geometry.h"

namespace lumora::html {

class TSectionList;

struct TPageSlice {
  int Top = 0, Bottom = 0;
  bool operator==(const TPageSlice&) const = default;
};

// What the document says about where pages may end, collected once from the last layout.
struct TPageMarks {
  struct TSpan {
    int Top = 0, Bottom = 0;
  };
  std::vector<int> Forced;   // a page starts here (sorted, without repeats)
  std::vector<TSpan> Solid;  // lines, pictures and rules: a cut through one shows half of it on each page
  std::vector<TSpan> Avoid;  // boxes and table rows with page-break-inside: avoid
  int DocumentHeight = 0;
};

// The marks of Document as its last layout placed its items.
TPageMarks collectPageMarks(const TSectionList& document);

// The pages of a document PageHeight pixels high each (at least one page, however short the document).
std::vector<TPageSlice> cutPages(const TPageMarks& marks, int pageHeight);
std::vector<TPageSlice> cutPages(const TSectionList& document, int pageHeight);

// A link of the document that leads to a place in the document itself ("#name", or its own file with
// "#name", where the name is defined): one box for each line the link's text sits on.
struct TInternalLink {
  core::TRect Box;  // document coordinates: the characters' cells on one line
  int TargetY = 0;  // the top of what the name names
};
std::vector<TInternalLink> collectInternalLinks(const TSectionList& document);

// The page (index into Pages) that shows document row Y; the last page for a row below them all.
size_t pageOfRow(const std::vector<TPageSlice>& pages, int y);

}  // namespace lumora::html

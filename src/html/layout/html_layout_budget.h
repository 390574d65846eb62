#pragma once
// Boxes nested in each other may each lay their content out more than once (a flex item measured, then
// stretched; a table's cells for its row heights, then placed; an inline block for its height, then where
// its line puts it), so the work could double with every level of nesting. The layouts done again within
// one layout of a document are bounded, by a number that grows with the document's text (a few layouts of
// each of its sections) so that a page of many boxes keeps them all; past the bound a box laid out before
// keeps what its last layout found.

namespace lumora::html {

class TSectionList;

// Counts one more repeated layout within Document's current layout; false once the bound is spent.
bool mayLayOutAgain(const TSectionList* document);

}  // namespace lumora::html

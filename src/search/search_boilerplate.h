#pragma once
// The text a page shares with the rest of its publication rather than holds of its own: navigation (NAV
// elements, elements whose ROLE is navigation) and the blocks a publication repeats on its pages (headers,
// footers, "Next: ... Previous: ... [Contents][Index]" bars). A page is still found by every word it shows,
// but those blocks weigh nothing in its ranking and are never its snippet.
//
// A block is told by its print, a hash of its text. When the block has words of its own besides its links,
// the text of each link counts as one mark, so that "Next: <a>Hunks</a>, Up: <a>Top</a>" on one page and
// "Next: <a>Lines</a>, Up: <a>Top</a>" on the next have one print. The prints of the first and the last
// kEdgeBlocks blocks of a page (navigation left aside) are counted: a print is common when at least half of
// the publication's pages have it there (two at least), and a block there whose print is common is
// boilerplate. Pages that only send the reader on to another (a META refresh at once) are not counted.
//
// A block of two links or more and a few words of its own is a bar ("Next: <a>X</a>, Up: <a>Y</a>",
// "<a>Prev</a> | <a>Home</a>"). Each word of a bar, wherever the bar stands, counts as a print of its own
// for the page, and a bar whose words are all common is boilerplate wherever it stands: so are the bars
// between the sections of a page, and those of the first and the last page of a chapter, which lack a
// "Next:" or a "Previous:" and so have prints of their own.
//
// What the index keeps of each page (TPagePrints, in a value of its document) is the prints it counts for
// and which of them were common when it was indexed: an update works out the common prints from every page
// and indexes again the pages indexed with others (search_index_update.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/parse/html_page_text.h"

namespace lumora::search {

// Blocks at each end of a page whose prints are counted: a site's header or footer is some blocks long (a
// heading, a line of links, a list of them), and every block counted costs four bytes a page in the index.
inline constexpr size_t kEdgeBlocks = 6;
// Letters of its own a block needs besides its links for their texts to count as marks: a block that is a
// link and little else ("Index", "See <a>Hunks</a>") is told by its whole text.
inline constexpr size_t kMinOwnLetters = 4;
// Words and bytes of its own a bar has at most: more make a sentence with links in it.
inline constexpr size_t kMaxBarWords = 6;
inline constexpr size_t kMaxBarBytes = 80;

struct TBlockPrints {
  std::vector<uint32_t> Blocks;                         // the print of each block at an end of the page, else 0
  std::vector<std::pair<uint32_t, uint32_t>> BarWords;  // (block, print of a word) for each word of each bar
};

TBlockPrints blockPrints(const html::THtmlPageText& page);

// Whether a print is common: held by `pages` of `countedPages` pages.
inline bool isCommon(size_t pages, size_t countedPages) { return pages >= 2 && pages * 2 >= countedPages; }

struct TPagePrints {
  bool Counted = false;          // the page counts among the publication's pages (it is no redirect)
  std::vector<uint32_t> Edges;   // the prints it counts for: its first and last blocks, its bars' words
  std::vector<uint32_t> Common;  // those that were common when it was indexed
};                               // each list sorted, without repeats

// A page's prints (`prints`, of `page`) as it is indexed with the `common` prints (sorted), and which of its
// blocks weigh nothing: `boilerplate` gets one flag a block.
TPagePrints pagePrints(const html::THtmlPageText& page, const TBlockPrints& prints, const std::vector<uint32_t>& common,
                       std::vector<bool>& boilerplate);

// Whether a page indexed as `page` says has to be indexed again for the `common` prints (sorted) to hold.
bool needsReindexing(const TPagePrints& page, const std::vector<uint32_t>& common);

std::string encodePagePrints(const TPagePrints& page);
// False for a value encodePagePrints did not write (a damaged index).
bool decodePagePrints(std::string_view value, TPagePrints& page);

// A sorted list of prints (the common ones, in the index's metadata); "" for none.
std::string encodePrints(const std::vector<uint32_t>& prints);
std::optional<std::vector<uint32_t>> decodePrints(std::string_view value);

// The prints common among pages (each page's prints as pagePrints() gives them).
class TPrintCounter {
 public:
  void add(const TPagePrints& page);
  std::vector<uint32_t> common() const;

 private:
  std::vector<uint32_t> prints_;  // every counted page's prints, one page after the other
  size_t counted_ = 0;
};

// The page's own text: its blocks less navigation and the boilerplate of the `common` prints (sorted).
html::THtmlPageText ownText(const html::THtmlPageText& page, const std::vector<uint32_t>& common);

}  // namespace lumora::search

/*
 * Finds the boilerplate in a publication, meaning blocks repeated across many pages, by comparing
 * 32-bit prints. blockPrints hashes the blocks near each end of a page and the words of its link
 * bars. pagePrints gathers those hashes into a sorted set, and a TPrintCounter fed every counted
 * page's set yields the prints common to enough pages. With that sorted list, boilerplateOf marks
 * a page's blocks, ownText keeps the rest, and needsReindexing tells whether a page's share of the
 * common prints has changed. The encode and decode pairs store those prints.
 */
#include "search/search_boilerplate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "search/search_varint.h"

namespace lumora::search {

namespace {

using html::THtmlPageText;
using html::TPageTextBlock;
using html::TPageTextLink;

// A hash of runs of bytes, eight at a time: prints are worked out for every block of every page indexed.
constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9ull;

// Multiplying and then folding the high bits down lets a change in any input bit reach the low
// half that finish keeps.
inline uint64_t mixWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 31);
}

uint64_t hashRun(uint64_t hash, std::string_view run) {
  const char* p = run.data();
  size_t n = run.size();
  // Whole 8-byte words are read with memcpy, so a run needs no alignment; each word's value
  // follows the machine's byte order.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    hash = mixWord(hash, word);
  }
  uint64_t last = 0;
  // The 0 to 7 leftover bytes go into a zeroed word with their count mixed in, so an empty run
  // still mixes in one word.
  std::memcpy(&last, p, n);
  return mixWord(hash, last ^ (static_cast<uint64_t>(n) << 56));
}

// Letters and digits, a character of another script counted at its first byte.
inline bool isLetter(unsigned char c) {
  // Bytes from 0xC0 up begin a multi-byte UTF-8 character and bytes 0x80 to 0xBF continue one, so
  // each such character counts once.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0xC0;
}
// The bytes of a word: letters, digits, every byte of a character of another script.
inline bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}
// Where the hashes start: a block's at its heading level (0 to 6), a link's mark and a bar's word apart.
constexpr uint64_t kLinkMark = 0x100;
constexpr uint64_t kWordStart = 0x200;

uint32_t finish(uint64_t hash) {
  // The two halves are folded into 32 bits, and a result of 0 becomes 1.
  const auto print = static_cast<uint32_t>(hash ^ (hash >> 32));
  return print == 0 ? 1 : print;  // 0 stands for "no print"
}

bool holds(const std::vector<uint32_t>& sorted, uint32_t print) {
  return std::binary_search(sorted.begin(), sorted.end(), print);
}

void sortUnique(std::vector<uint32_t>& prints) {
  std::sort(prints.begin(), prints.end());
  prints.erase(std::unique(prints.begin(), prints.end()), prints.end());
}

// A count, then the numbers in sizeof(T) bytes each, lowest byte first.
template <typename T>
void putList(std::string& out, const std::vector<T>& list) {
  putVarint(out, list.size());
  for (const T value : list)
    for (size_t k = 0; k < sizeof(T); ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

template <typename T>
bool getList(std::string_view in, size_t& at, std::vector<T>& list) {
  uint64_t count = 0;
  // The count is checked against the bytes left before resizing, so a damaged count cannot ask for
  // more values than the input holds. An unsorted list is refused, since holds searches by binary
  // search.
  if (!getVarint(in, at, count) || count > (in.size() - at) / sizeof(T)) return false;
  list.resize(count);
  for (T& value : list) {
    value = 0;
    for (size_t k = 0; k < sizeof(T); ++k)
      value = static_cast<T>(value | (static_cast<T>(static_cast<unsigned char>(in[at++])) << (8 * k)));
  }
  return std::is_sorted(list.begin(), list.end());
}

// The first byte of a page's prints: their layout.
constexpr char kPrintsLayout = 'B';

}  // namespace

TBlockPrints blockPrints(const THtmlPageText& page) {
  TBlockPrints out;
  out.Blocks.assign(page.Blocks.size(), 0);
  size_t ownBlocks = 0;  // blocks outside navigation
  for (const TPageTextBlock& block : page.Blocks) ownBlocks += block.Navigation ? 0 : 1;
  const std::string_view text = page.Text;
  auto link = page.Links.begin();
  std::vector<std::string_view> own;  // a block's text outside its links
  std::vector<uint32_t> words;
  for (size_t i = 0, k = 0; i < page.Blocks.size(); ++i) {
    const TPageTextBlock& block = page.Blocks[i];
    if (block.Navigation) continue;
    // k counts only non-navigation blocks: were kEdgeBlocks 2 with ten such blocks, k 0, 1, 8 and
    // 9 would be edges. Other blocks keep print 0 but may still give bar words.
    const bool edge = k < kEdgeBlocks || k + kEdgeBlocks >= ownBlocks;
    ++k;
    // Offsets are clamped to the text, so a block past its end gives an empty run.
    const size_t start = std::min<size_t>(block.Start, text.size());
    const size_t end = std::min<size_t>(start + block.Length, text.size());
    const std::string_view whole = text.substr(start, end - start);
    // The heading level seeds the hash, so the same words as a heading and as a paragraph get
    // different prints.
    const uint64_t seed = mixWord(kSeed, block.Heading);
    while (link != page.Links.end() && link->End <= start) ++link;
    // The shared iterator only moves forward, so this relies on blocks and links coming in text
    // order. A link that runs past this block is not passed, so the next block sees it too.
    if (link == page.Links.end() || link->Start >= end) {
      if (edge) out.Blocks[i] = finish(hashRun(seed, whole));
      continue;
    }
    // The text outside the links; at an end of the page, the text with each link as one mark.
    uint64_t shaped = seed;
    size_t links = 0, ownBytes = 0, at = start;
    own.clear();
    // Links are clipped to the block, and at only moves forward, so overlapping links leave no
    // byte counted twice.
    for (auto it = link; it != page.Links.end() && it->Start < end; ++it, ++links) {
      const size_t linkStart = std::max<size_t>(it->Start, start);
      if (linkStart > at) {
        own.push_back(text.substr(at, linkStart - at));
        ownBytes += own.back().size();
        if (edge) shaped = hashRun(shaped, own.back());
      }
      if (edge) shaped = mixWord(shaped, kLinkMark);
      at = std::max<size_t>(at, std::min<size_t>(it->End, end));
    }
    if (at < end) {
      own.push_back(text.substr(at, end - at));
      ownBytes += own.back().size();
      if (edge) shaped = hashRun(shaped, own.back());
    }
    // When the block has fewer than kMinOwnLetters letters of its own, as in "Home | Index" with
    // both words linked, the print falls back to the whole text with its links, so different link
    // rows do not share the print of " | ".
    if (edge) {
      size_t letters = 0;
      for (const std::string_view run : own)
        for (size_t c = 0; c < run.size() && letters < kMinOwnLetters; ++c)
          letters += isLetter(static_cast<unsigned char>(run[c])) ? 1 : 0;
      out.Blocks[i] = finish(letters >= kMinOwnLetters ? shaped : hashRun(seed, whole));
    }
    // A bar: two links or more, and a few words of its own.
    if (links < 2 || ownBytes > kMaxBarBytes) continue;
    words.clear();
    for (const std::string_view run : own) {
      // A word is a maximal run of word bytes, with ASCII capitals lowered first, so "Up", "UP"
      // and "up" get one print.
      for (size_t c = 0; c < run.size();) {
        if (!isWordByte(static_cast<unsigned char>(run[c]))) {
          ++c;
          continue;
        }
        uint64_t word = kWordStart;
        for (; c < run.size() && isWordByte(static_cast<unsigned char>(run[c])); ++c) {
          const auto b = static_cast<unsigned char>(run[c]);
          word = mixWord(word, b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
        words.push_back(finish(word));
      }
    }
    // The pairs of one bar go out consecutively under its block index, which boilerplateOf relies
    // on.
    if (words.empty() || words.size() > kMaxBarWords) continue;
    for (const uint32_t print : words) out.BarWords.emplace_back(static_cast<uint32_t>(i), print);
  }
  return out;
}

namespace {

// Which blocks are boilerplate with the `common` prints: navigation, common blocks at the ends of the page,
// bars of common words.
std::vector<bool> boilerplateOf(const THtmlPageText& page, const TBlockPrints& prints,
                                const std::vector<uint32_t>& common) {
  std::vector<bool> boilerplate(prints.Blocks.size(), false);
  // A navigation block is boilerplate whatever its print, and a print of 0 is never looked up;
  // common must be sorted ascending.
  for (size_t i = 0; i < prints.Blocks.size(); ++i)
    boilerplate[i] = page.Blocks[i].Navigation || (prints.Blocks[i] != 0 && holds(common, prints.Blocks[i]));
  // Each consecutive group is one bar, which is boilerplate only when every one of its word prints
  // is common.
  for (size_t k = 0; k < prints.BarWords.size();) {
    const uint32_t block = prints.BarWords[k].first;
    bool all = true;
    for (; k < prints.BarWords.size() && prints.BarWords[k].first == block; ++k)
      all = all && holds(common, prints.BarWords[k].second);
    if (all) boilerplate[block] = true;
  }
  return boilerplate;
}

}  // namespace

TPagePrints pagePrints(const THtmlPageText& page, const TBlockPrints& prints, const std::vector<uint32_t>& common,
                       std::vector<bool>& boilerplate) {
  TPagePrints out;
  // A redirect still gets prints but does not count towards how common a print is.
  out.Counted = !page.Redirect;
  boilerplate = boilerplateOf(page, prints, common);
  // Duplicates are removed below, so a print counts once per page however many of its blocks carry
  // it.
  for (const uint32_t print : prints.Blocks)
    if (print != 0) out.Edges.push_back(print);
  for (const auto& [block, print] : prints.BarWords) out.Edges.push_back(print);
  sortUnique(out.Edges);
  // Common keeps the page's prints that were common when it was indexed, for needsReindexing to
  // compare later.
  std::set_intersection(out.Edges.begin(), out.Edges.end(), common.begin(), common.end(),
                        std::back_inserter(out.Common));
  return out;
}

bool needsReindexing(const TPagePrints& page, const std::vector<uint32_t>& common) {
  std::vector<uint32_t> now;
  std::set_intersection(page.Edges.begin(), page.Edges.end(), common.begin(), common.end(), std::back_inserter(now));
  // For example, a page with Edges {5, 9} was stored with Common {5}. If 9 has since become
  // common, now is {5, 9}, which differs, so the page needs reindexing; prints the page lacks
  // never matter.
  return now != page.Common;
}

std::string encodePagePrints(const TPagePrints& page) {
  std::string out;
  // The size is rough: two header bytes, a varint count per list and four bytes per print.
  out.reserve(4 + 4 * (page.Edges.size() + page.Common.size()) + 4);
  out += kPrintsLayout;
  out += page.Counted ? '1' : '0';
  putList(out, page.Edges);
  putList(out, page.Common);
  return out;
}

bool decodePagePrints(std::string_view value, TPagePrints& page) {
  // Refused unless the layout byte and a '0' or '1' lead and both lists use up every byte.
  if (value.size() < 2 || value[0] != kPrintsLayout || (value[1] != '0' && value[1] != '1')) return false;
  page.Counted = value[1] == '1';
  size_t at = 2;
  return getList(value, at, page.Edges) && getList(value, at, page.Common) && at == value.size();
}

std::string encodePrints(const std::vector<uint32_t>& prints) {
  std::string out;
  putList(out, prints);
  return out;
}

std::optional<std::vector<uint32_t>> decodePrints(std::string_view value) {
  std::vector<uint32_t> prints;
  size_t at = 0;
  // An empty value decodes as an empty list rather than as a failure.
  if (value.empty()) return prints;
  if (!getList(value, at, prints) || at != value.size()) return std::nullopt;
  return prints;
}

void TPrintCounter::add(const TPagePrints& page) {
  if (!page.Counted) return;
  ++counted_;
  // Each page's Edges are unique, so how often a print appears here is the number of counted pages
  // that have it.
  prints_.insert(prints_.end(), page.Edges.begin(), page.Edges.end());
}

std::vector<uint32_t> TPrintCounter::common() const {
  std::vector<uint32_t> sorted = prints_;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint32_t> out;
  // Each run of equal prints in the sorted copy gives that print's page count, and the output
  // comes out ascending, as holds needs.
  for (size_t i = 0, j = 0; i < sorted.size(); i = j) {
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (isCommon(j - i, counted_)) out.push_back(sorted[i]);
  }
  return out;
}

THtmlPageText ownText(const THtmlPageText& page, const std::vector<uint32_t>& common) {
  THtmlPageText out;
  out.Title = page.Title;
  out.Language = page.Language;
  out.Redirect = page.Redirect;
  // The prints are worked out afresh here, so the result depends only on the page and common.
  const std::vector<bool> boilerplate = boilerplateOf(page, blockPrints(page), common);
  for (size_t i = 0; i < page.Blocks.size(); ++i) {
    if (boilerplate[i]) continue;
    TPageTextBlock block = page.Blocks[i];
    const std::string_view text = std::string_view(page.Text).substr(block.Start, block.Length);
    // Kept blocks are re-based onto the new text with their Length unchanged, and each is followed
    // by '\n'.
    block.Start = static_cast<uint32_t>(out.Text.size());
    out.Text.append(text);
    out.Text += '\n';
    out.Blocks.push_back(block);
  }
  return out;
}

}  // namespace lumora::search

#pragma once
// A page as a document of the index: its terms with their weights, and what the document's data holds
// (the page's path, title and place in the contents, and the positions of its words) in its values. Stems are not terms
// of the pages: the index keeps, once for all pages, the words each stem stands for (TStemForms), which
// costs a fifth of the terms a page would otherwise add.
//
// Positions are kept in the data rather than in Xapian's position table: that table stores one entry per
// word and page, some twenty bytes each, which on a manual such as Python's is as large as its text on its
// own. Here a page's positions are its words in order, each as the number of its term in the page's term
// list (which Xapian keeps sorted), in as many bits as the largest number needs; a number past the list
// marks where one block ends and the next begins. A page of 700 words and 300 terms takes 9 bits a word.
// Phrases are checked against them (search_match.cpp).

#include <xapian.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_terms.h"

namespace lumora::search {

// Within-document weights: a word of the title counts as five words of the body text, of a heading as
// three (H1, H2) or two (H3 to H6).
inline constexpr uint32_t kTitleWeight = 5;
inline constexpr uint32_t kMajorHeadingWeight = 3;
inline constexpr uint32_t kMinorHeadingWeight = 2;

struct TPageRecord {
  std::string Path;      // relative to the publication's root
  std::string Title;     // as a result shows it
  std::string Contents;  // the chain of contents entries that lead to the page: "Guide > Setup > Install"
  bool Skipped = false;  // a page that could not be read: kept so that it is tried again only when it changes
};

// Where a page's document keeps what it says about itself: values rather than the document data, which
// Xapian compresses page by page at a cost as large as the rest of adding the page (and positions packed
// in bits do not compress).
inline constexpr Xapian::valueno kManifestSlot = 0;  // "path\0stamp\0skipped": what update() compares
inline constexpr Xapian::valueno kRecordSlot = 1;    // encodeRecord()

// The record slot's value: the record, then the positions block.
std::string encodeRecord(const TPageRecord& record, std::string_view positions);
// False for data not written by encodeRecord (a damaged index).
bool decodeRecord(std::string_view data, TPageRecord& record, std::string_view* positions = nullptr);

// Collects the terms of one page, block by block; reused from page to page.
class TPageTerms : private ITokenSink {
 public:
  explicit TPageTerms(TStemmer& stemmer) : stemmer_(stemmer) {}

  void clear();
  // A block of text (a title, a heading, a paragraph) whose words each count `weight` times. Phrases do not
  // run from one block into the next.
  void addBlock(std::string_view text, uint32_t weight);
  // Adds the terms to `document` (which has none yet) and returns the positions block.
  std::string fill(Xapian::Document& document);
  size_t termCount() const { return slots_.size(); }
  // The page's words whose stem differs from them, each once: (word, stem).
  const std::vector<std::pair<std::string, std::string>>& stemmedWords() const { return stemmed_; }

 private:
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  struct TSlot {
    std::string Term;
    uint32_t Wdf = 0;
    bool Positional = false;
    bool StemKnown = false;       // a word's stem is worked out once a page
    uint32_t StemSlot = kNoSlot;  // the slot of its stem term, when the stem differs from the word
  };

  void token(const TToken& token) override;
  uint32_t slot(std::string_view term);
  // The slot of a term the page holds.
  uint32_t find(std::string_view term) const;

  TStemmer& stemmer_;
  // The slots by their terms: an open-addressing table of slot numbers (kEmpty where none), twice as
  // large as the slots at least. A page has some hundreds of terms, met thousands of times.
  static constexpr uint32_t kEmpty = UINT32_MAX;
  std::vector<uint32_t> table_;
  std::vector<TSlot> slots_;
  std::vector<uint32_t> words_;  // the page's words and CJK characters in order, by slot; kGap between blocks
  std::vector<std::pair<std::string, std::string>> stemmed_;
  uint32_t weight_ = 1;
  size_t lastCjkEnd_ = std::string_view::npos;  // where the CJK character before ended
  std::string lastCjk_;
  std::string scratch_;
};

// The positions in document `id` of the words `terms` (sorted, without repeats): their numbers in the
// document's term list, then the positions block read once. A word the page does not hold gets no
// positions. False when the block does not fit the term list (a damaged index). The term list is read
// from the database: the document a Xapian 1.4 match decider is handed keeps the term list of the first
// document it was handed.
bool readPositions(const Xapian::Database& database, Xapian::docid id, std::string_view positions,
                   const std::vector<std::string>& terms, std::vector<std::vector<uint32_t>>& out);

}  // namespace lumora::search

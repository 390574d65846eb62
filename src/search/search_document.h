#pragma once
// A page as a document of the index: its terms with their weights, and what the document's data holds
// (the page's path, title and place in the contents, and the positions of its words) in its values. Stems are not terms
// of the pages: the index keeps, once for all pages, the words each stem stands for (TStemForms), which
// costs a fifth of the terms a page would otherwise add.
//
// Positions are kept in the data rather than in Xapian's position table: that table stores one entry per
// word and page, some twenty bytes each, which on a manual such as Python's is as large as its text on its
// own. Every word of the index has a number, the same in every page (kept in the index's metadata, key
// kTermNumberKey + word). A page's positions block lists the numbers of its words, sorted, as differences,
// then the page's words in order, each as its place in that list, in as many bits as the list's length
// needs; a place past the list marks where one block ends and the next begins. A page of 700 words and
// 300 different ones takes some 300 bytes of numbers and 9 bits a word. Phrases are checked against them
// (search_match.cpp). The index needs no term list of its own pages this way, which is as large as the
// rest of it.
#include <xapian.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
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

// The words a stem stands for besides itself: metadata key kStemFormsKey + stem, each word ended by a NUL.
// (Xapian's synonym table would do, but it compresses every entry it writes, at the cost of clearing some
// 64 KB each time: as much as a tenth of indexing.)
inline constexpr std::string_view kStemFormsKey = "s:";
// Adds `word` to a stem's `forms` unless they hold it or `maxForms` words already; false when unchanged.
bool addStemForm(std::string& forms, std::string_view word, size_t maxForms);
std::vector<std::string> stemForms(std::string_view forms);

// Where a word's number is kept: metadata key kTermNumberKey + word, its value the number as a varint.
inline constexpr std::string_view kTermNumberKey = "t:";
std::string encodeTermNumber(uint32_t number);
std::optional<uint32_t> decodeTermNumber(std::string_view value);

// The documents an update retired (a page changed or removed: the index keeps no term list of its pages,
// so a document cannot be taken out; a page's new text is a new document and its old one is left out of
// every match until the index is made anew). Sorted; varint differences.
std::string encodeDocuments(const std::vector<Xapian::docid>& documents);
// Nullopt for a value encodeDocuments did not write.
std::optional<std::vector<Xapian::docid>> decodeDocuments(std::string_view value);

// Collects the terms of one page, block by block; reused from page to page of one update, and remembers
// the words it has numbered and stemmed meanwhile.
class TPageTerms : private ITokenSink {
 public:
  // The number a word already has in the index (nullopt for a word it does not hold yet).
  using TNumberLookup = std::function<std::optional<uint32_t>(const std::string& word)>;
  // `nextNumber`: the first number no word has. `lookup` is asked for each word met for the first time,
  // unless the index held no word when this object was made (`fresh`); without one, no word is forgotten.
  TPageTerms(TStemmer& stemmer, uint32_t nextNumber, TNumberLookup lookup, bool fresh)
      : stemmer_(stemmer), next_(nextNumber), lookup_(std::move(lookup)), consult_(!fresh) {}

  void clear();
  // A block of text (a title, a heading, a paragraph) whose words each count `weight` times. Phrases do not
  // run from one block into the next.
  void addBlock(std::string_view text, uint32_t weight);
  // Adds the terms to `document` (which has none yet) and returns the positions block.
  std::string fill(Xapian::Document& document);
  size_t termCount() const { return slots_.size(); }
  // The words of this page first met in this update whose stem differs from them: (word, stem).
  const std::vector<std::pair<std::string, std::string>>& stemmedWords() const { return stemmed_; }
  // The words of this page numbered now, for the index to keep: (word, number).
  const std::vector<std::pair<std::string, uint32_t>>& numberedWords() const { return numbered_; }
  // The first number no word has yet.
  uint32_t nextNumber() const { return next_; }

 private:
  static constexpr uint32_t kNoNumber = UINT32_MAX;
  struct TWord {
    std::string Term;
    uint64_t Hash = 0;
    uint32_t Number = kNoNumber;  // kNoNumber for terms without positions (symbols, CJK pairs)
    bool Stemmed = false;         // its stem has been worked out in this update
  };
  struct TSlot {
    TWord* Word;
    uint32_t Wdf;
  };
  struct TKnown {
    uint64_t Hash = 0;
    TWord* Word = nullptr;
  };

  void token(const TToken& token) override;
  // The page's slot of a term (counted `weight_` times more); `positional` gives the term a number.
  uint32_t slot(std::string_view term, bool positional);
  // The term among those this update has met (`hash` its termHash()), numbered when `positional`.
  TWord& known(std::string_view term, uint64_t hash, bool positional);

  TStemmer& stemmer_;
  uint32_t next_;
  TNumberLookup lookup_;
  bool consult_;  // whether a word not in words_ may have a number in the index
  // The terms met in this update (a deque: slots point into it), and an open-addressing table of them
  // at least twice as large, with their hashes: a lookup costs one miss of the processor's cache there
  // and one for the term, where a node-based map takes three.
  std::deque<TWord> words_;
  std::vector<TKnown> known_;
  // The page's slots by their terms: an open-addressing table of slot numbers (kEmpty where none), twice as
  // large as the slots at least.
  static constexpr uint32_t kEmpty = UINT32_MAX;
  std::vector<uint32_t> table_;
  std::vector<TSlot> slots_;
  std::vector<uint32_t> positions_;  // the page's words and CJK characters in order, by slot; kGap between blocks
  std::vector<std::pair<std::string, std::string>> stemmed_;
  std::vector<std::pair<std::string, uint32_t>> numbered_;
  uint32_t weight_ = 1;
  size_t lastCjkEnd_ = std::string_view::npos;  // where the CJK character before ended
  std::string lastCjk_;
  std::string scratch_;
};

// The positions of the words numbered `numbers` (sorted, without repeats) in a page's positions block: one
// list for each, empty for a word the page does not hold. False for a block that does not read (a damaged
// index).
bool readPositions(std::string_view positions, const std::vector<uint32_t>& numbers,
                   std::vector<std::vector<uint32_t>>& out);

}  // namespace lumora::search

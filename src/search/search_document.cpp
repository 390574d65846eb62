#include "search/search_document.h"

#include <algorithm>

namespace lumora::search {

namespace {

void putVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

bool getVarint(std::string_view in, size_t& at, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const auto b = static_cast<unsigned char>(in[at++]);
    value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return true;
  }
  return false;
}

void putString(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

bool getString(std::string_view in, size_t& at, std::string& s) {
  uint64_t size = 0;
  if (!getVarint(in, at, size) || size > in.size() - at) return false;
  s.assign(in.substr(at, size));
  at += size;
  return true;
}

// The first byte of the data: its layout, so that a data block of another layout is not misread.
constexpr char kRecordLayout = 'L';

}  // namespace

std::string encodeRecord(const TPageRecord& record, std::string_view positions) {
  std::string out;
  out.reserve(record.Path.size() + record.Title.size() + record.Contents.size() + positions.size() + 8);
  out += kRecordLayout;
  out += record.Skipped ? '1' : '0';
  putString(out, record.Path);
  putString(out, record.Title);
  putString(out, record.Contents);
  out.append(positions);
  return out;
}

bool decodeRecord(std::string_view data, TPageRecord& record, std::string_view* positions) {
  if (data.size() < 2 || data[0] != kRecordLayout || (data[1] != '0' && data[1] != '1')) return false;
  record.Skipped = data[1] == '1';
  size_t at = 2;
  if (!getString(data, at, record.Path) || !getString(data, at, record.Title) || !getString(data, at, record.Contents))
    return false;
  if (positions) *positions = data.substr(at);
  return true;
}

namespace {

constexpr uint32_t kGap = UINT32_MAX;

// Numbers of `width` bits, lowest bit first.
class TBitWriter {
 public:
  TBitWriter(std::string& out, unsigned width) : out_(out), width_(width) {}
  void put(uint64_t value) {
    bits_ |= value << count_;
    count_ += width_;
    while (count_ >= 8) {
      out_ += static_cast<char>(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void finish() {
    if (count_ > 0) out_ += static_cast<char>(bits_ & 0xFF);
  }

 private:
  std::string& out_;
  unsigned width_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// FNV-1a, and its high bits mixed down: the table's index is the low bits.
uint64_t termHash(std::string_view term) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : term) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash ^ (hash >> 29);
}

unsigned bitWidth(uint64_t value) {
  unsigned width = 1;
  while (width < 32 && (value >> width) != 0) ++width;
  return width;
}

}  // namespace

void TPageTerms::clear() {
  // After a page of very many terms, a table its size is not cleared for every page after it.
  if (table_.size() > 16384) table_.clear();
  std::fill(table_.begin(), table_.end(), kEmpty);
  slots_.clear();
  words_.clear();
  stemmed_.clear();
  lastCjkEnd_ = std::string_view::npos;
}

void TPageTerms::addBlock(std::string_view text, uint32_t weight) {
  // A gap: the last word of a block and the first of the next are not neighbours.
  if (!words_.empty() && words_.back() != kGap) words_.push_back(kGap);
  weight_ = weight;
  lastCjkEnd_ = std::string_view::npos;
  splitTerms(text, *this);
}

uint32_t TPageTerms::find(std::string_view term) const {
  size_t at = termHash(term) & (table_.size() - 1);
  while (slots_[table_[at]].Term != term) at = (at + 1) & (table_.size() - 1);
  return table_[at];
}

uint32_t TPageTerms::slot(std::string_view term) {
  if (table_.size() < 2 * (slots_.size() + 1)) {
    table_.assign(std::max<size_t>(1024, table_.size() * 2), kEmpty);
    for (uint32_t k = 0; k < slots_.size(); ++k) {
      size_t at = termHash(slots_[k].Term) & (table_.size() - 1);
      while (table_[at] != kEmpty) at = (at + 1) & (table_.size() - 1);
      table_[at] = k;
    }
  }
  size_t at = termHash(term) & (table_.size() - 1);
  while (table_[at] != kEmpty) {
    TSlot& found = slots_[table_[at]];
    if (found.Term == term) {
      found.Wdf += weight_;
      return table_[at];
    }
    at = (at + 1) & (table_.size() - 1);
  }
  const auto number = static_cast<uint32_t>(slots_.size());
  table_[at] = number;
  slots_.push_back({std::string(term), weight_});
  return number;
}

void TPageTerms::token(const TToken& token) {
  switch (token.Kind) {
    case TTokenKind::Word: {
      lastCjkEnd_ = std::string_view::npos;
      const uint32_t word = slot(token.Term);
      words_.push_back(word);
      if (!slots_[word].StemKnown) {
        slots_[word].StemKnown = true;
        const std::string& stem = stemmer_.stem(token.Term);
        if (stem != token.Term) stemmed_.emplace_back(token.Term, stem);
      }
      break;
    }
    case TTokenKind::Cjk:
      words_.push_back(slot(token.Term));
      // Each pair of neighbours is a term too: a search for a run of characters looks for its pairs, which is
      // far more selective than its characters alone. Phrases are checked by the characters.
      if (lastCjkEnd_ == token.Start) {
        scratch_ = lastCjk_;
        scratch_ += token.Term;
        slot(scratch_);
      }
      lastCjk_.assign(token.Term);
      lastCjkEnd_ = token.End;
      break;
    case TTokenKind::Symbol:
      scratch_.assign(kSymbolPrefix);
      scratch_ += token.Term;
      slot(scratch_);
      break;
  }
}

std::string TPageTerms::fill(Xapian::Document& document) {
  for (const TSlot& s : slots_) document.add_term(s.Term, s.Wdf);
  // Each term's number in the term list, which the document keeps sorted.
  std::vector<uint32_t> number(slots_.size());
  uint32_t k = 0;
  for (Xapian::TermIterator it = document.termlist_begin(); it != document.termlist_end(); ++it, ++k)
    number[find(*it)] = k;
  // The block: the number of terms, of words, then each word's term number (the term count for a gap).
  const auto terms = static_cast<uint32_t>(slots_.size());
  std::string block;
  putVarint(block, terms);
  putVarint(block, words_.size());
  const unsigned width = bitWidth(terms);
  block.reserve(block.size() + (words_.size() * width + 7) / 8);
  TBitWriter writer(block, width);
  for (const uint32_t word : words_) writer.put(word == kGap ? terms : number[word]);
  writer.finish();
  return block;
}

bool readPositions(const Xapian::Database& database, Xapian::docid id, std::string_view positions,
                   const std::vector<std::string>& terms, std::vector<std::vector<uint32_t>>& out) {
  out.assign(terms.size(), {});
  size_t at = 0;
  uint64_t termCount = 0, wordCount = 0;
  if (!getVarint(positions, at, termCount) || !getVarint(positions, at, wordCount) || termCount > UINT32_MAX)
    return false;
  const unsigned width = bitWidth(termCount);
  if (wordCount > (positions.size() - at) * 8 / width) return false;
  // The numbers of the wanted terms in the term list, which must be as long as the block says.
  std::vector<std::pair<uint32_t, uint32_t>> wanted;  // (number, index into terms)
  uint32_t number = 0;
  size_t next = 0;
  for (Xapian::TermIterator it = database.termlist_begin(id); it != database.termlist_end(id); ++it, ++number) {
    if (next == terms.size()) continue;
    const std::string term = *it;
    while (next < terms.size() && terms[next] < term) ++next;
    if (next < terms.size() && terms[next] == term) wanted.emplace_back(number, static_cast<uint32_t>(next++));
  }
  if (number != termCount) return false;
  if (wanted.empty()) return true;
  const uint64_t mask = (uint64_t{1} << width) - 1;
  uint64_t bits = 0;
  unsigned count = 0;
  for (uint64_t position = 0; position < wordCount; ++position) {
    while (count < width) {
      bits |= static_cast<uint64_t>(static_cast<unsigned char>(positions[at++])) << count;
      count += 8;
    }
    const auto value = static_cast<uint32_t>(bits & mask);
    bits >>= width;
    count -= width;
    for (const auto& [term, index] : wanted)
      if (term == value) out[index].push_back(static_cast<uint32_t>(position));
  }
  return true;
}

}  // namespace lumora::search

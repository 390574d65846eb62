#include "search/search_document.h"

#include <algorithm>
#include <numeric>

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

void TPageTerms::clear() {
  index_.clear();
  slots_.clear();
  occurrences_.clear();
  position_ = 0;
  lastCjkEnd_ = std::string_view::npos;
}

void TPageTerms::addBlock(std::string_view text, uint32_t weight) {
  // A gap of one position: the last word of a block and the first of the next are not neighbours.
  ++position_;
  weight_ = weight;
  lastCjkEnd_ = std::string_view::npos;
  splitTerms(text, *this);
}

uint32_t TPageTerms::slot(std::string_view term, bool positional) {
  const auto found = index_.find(term);
  if (found != index_.end()) {
    slots_[found->second].Wdf += weight_;
    return found->second;
  }
  const auto number = static_cast<uint32_t>(slots_.size());
  slots_.push_back({std::string(term), weight_, positional});
  index_.emplace(slots_.back().Term, number);
  return number;
}

void TPageTerms::token(const TToken& token) {
  switch (token.Kind) {
    case TTokenKind::Word: {
      lastCjkEnd_ = std::string_view::npos;
      const uint32_t word = slot(token.Term, true);
      occurrences_.emplace_back(word, ++position_);
      if (!slots_[word].StemKnown) {
        slots_[word].StemKnown = true;
        const std::string& stem = stemmer_.stem(token.Term);
        if (stem != token.Term) {
          scratch_.assign(kStemPrefix);
          scratch_ += stem;
          const uint32_t stemSlot = slot(scratch_, false);
          slots_[word].StemSlot = stemSlot;
        }
      } else if (slots_[word].StemSlot != kNoSlot) {
        slots_[slots_[word].StemSlot].Wdf += weight_;
      }
      break;
    }
    case TTokenKind::Cjk:
      occurrences_.emplace_back(slot(token.Term, true), ++position_);
      // Each pair of neighbours is a term too, at the position of its first character: a search for a
      // run of characters looks for its pairs, which is far more selective than its characters alone.
      if (lastCjkEnd_ == token.Start) {
        scratch_ = lastCjk_;
        scratch_ += token.Term;
        occurrences_.emplace_back(slot(scratch_, true), position_ - 1);
      }
      lastCjk_.assign(token.Term);
      lastCjkEnd_ = token.End;
      break;
    case TTokenKind::Symbol:
      scratch_.assign(kSymbolPrefix);
      scratch_ += token.Term;
      slot(scratch_, false);
      break;
  }
}

std::string TPageTerms::fill(Xapian::Document& document) {
  std::vector<uint32_t> order(slots_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return slots_[a].Term < slots_[b].Term; });
  for (const uint32_t s : order) document.add_term(slots_[s].Term, slots_[s].Wdf);

  // The occurrences grouped by term (a counting sort keeps each term's positions in order).
  std::vector<uint32_t> start(slots_.size() + 1, 0);
  for (const auto& [s, position] : occurrences_) ++start[s + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<uint32_t> positions(occurrences_.size());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (const auto& [s, position] : occurrences_) positions[next[s]++] = position;

  std::string block;
  block.reserve(occurrences_.size() * 2 + slots_.size() * 2);
  std::string entry;
  for (const uint32_t s : order) {
    if (!slots_[s].Positional) continue;
    entry.clear();
    uint32_t previous = 0;
    for (uint32_t k = start[s]; k < start[s + 1]; ++k) {
      putVarint(entry, positions[k] - previous);
      previous = positions[k];
    }
    putVarint(block, entry.size());
    block += entry;
  }
  return block;
}

bool readPositions(const Xapian::Document& document, std::string_view positions, const std::vector<std::string>& terms,
                   std::vector<std::vector<uint32_t>>& out) {
  out.assign(terms.size(), {});
  size_t wanted = 0;
  size_t at = 0;
  for (Xapian::TermIterator it = document.termlist_begin(); it != document.termlist_end() && wanted < terms.size();
       ++it) {
    const std::string term = *it;
    if (!isPositional(term)) continue;
    uint64_t length = 0;
    if (!getVarint(positions, at, length) || length > positions.size() - at) return false;
    while (wanted < terms.size() && terms[wanted] < term) ++wanted;
    if (wanted < terms.size() && terms[wanted] == term) {
      const std::string_view entry = positions.substr(at, length);
      size_t k = 0;
      uint64_t position = 0;
      while (k < entry.size()) {
        uint64_t delta = 0;
        if (!getVarint(entry, k, delta)) return false;
        position += delta;
        out[wanted].push_back(static_cast<uint32_t>(position));
      }
      ++wanted;
    }
    at += length;
  }
  return true;
}

}  // namespace lumora::search

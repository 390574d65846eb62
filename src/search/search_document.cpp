#include "search/search_document.h"

#include <algorithm>
#include <optional>

#include "search/search_varint.h"

namespace lumora::search {

namespace {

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

bool addStemForm(std::string& forms, std::string_view word, size_t maxForms) {
  size_t count = 0;
  for (size_t at = 0; at < forms.size(); ++count) {
    const size_t end = forms.find('\0', at);
    if (end == std::string::npos) break;
    if (std::string_view(forms).substr(at, end - at) == word) return false;
    at = end + 1;
  }
  if (count >= maxForms || word.empty()) return false;
  forms.append(word);
  forms += '\0';
  return true;
}

std::vector<std::string> stemForms(std::string_view forms) {
  std::vector<std::string> words;
  for (size_t at = 0; at < forms.size();) {
    const size_t end = forms.find('\0', at);
    if (end == std::string::npos) break;
    if (end > at) words.emplace_back(forms.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string encodeTermNumber(uint32_t number) {
  std::string value;
  putVarint(value, number);
  return value;
}

std::optional<uint32_t> decodeTermNumber(std::string_view value) {
  size_t at = 0;
  uint64_t number = 0;
  if (!getVarint(value, at, number) || at != value.size() || number >= UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(number);
}

std::string encodeDocuments(const std::vector<Xapian::docid>& documents) {
  std::string value;
  Xapian::docid previous = 0;
  for (const Xapian::docid id : documents) {
    putVarint(value, id - previous);
    previous = id;
  }
  return value;
}

std::optional<std::vector<Xapian::docid>> decodeDocuments(std::string_view value) {
  std::vector<Xapian::docid> documents;
  uint64_t id = 0;
  for (size_t at = 0; at < value.size();) {
    uint64_t difference = 0;
    if (!getVarint(value, at, difference) || difference == 0 || difference > UINT32_MAX) return std::nullopt;
    id += difference;
    if (id > UINT32_MAX) return std::nullopt;
    documents.push_back(static_cast<Xapian::docid>(id));
  }
  return documents;
}

void TPageTerms::clear() {
  // A publication of very many different words: those met so far are forgotten, and asked of the index
  // again (which holds the numbers given meanwhile too).
  static constexpr size_t kMaxRemembered = 500000;
  if (words_.size() > kMaxRemembered && lookup_) {
    words_.clear();
    known_.clear();
    consult_ = true;
  }
  // After a page of very many terms, a table its size is not cleared for every page after it.
  if (table_.size() > 16384) table_.clear();
  std::fill(table_.begin(), table_.end(), kEmpty);
  slots_.clear();
  positions_.clear();
  stemmed_.clear();
  numbered_.clear();
  lastCjkEnd_ = std::string_view::npos;
}

void TPageTerms::addBlock(std::string_view text, uint32_t weight) {
  // A gap: the last word of a block and the first of the next are not neighbours.
  if (!positions_.empty() && positions_.back() != kGap) positions_.push_back(kGap);
  weight_ = weight;
  lastCjkEnd_ = std::string_view::npos;
  splitTerms(text, *this);
}

TPageTerms::TWord& TPageTerms::known(std::string_view term, uint64_t hash, bool positional) {
  if (known_.size() < 2 * (words_.size() + 1)) {
    known_.assign(std::max<size_t>(4096, known_.size() * 2), TKnown{});
    for (TWord& word : words_) {
      size_t at = word.Hash & (known_.size() - 1);
      while (known_[at].Word) at = (at + 1) & (known_.size() - 1);
      known_[at] = {word.Hash, &word};
    }
  }
  size_t at = hash & (known_.size() - 1);
  while (known_[at].Word && (known_[at].Hash != hash || known_[at].Word->Term != term))
    at = (at + 1) & (known_.size() - 1);
  if (!known_[at].Word) known_[at] = {hash, &words_.emplace_back(TWord{std::string(term), hash})};
  TWord& word = *known_[at].Word;
  if (positional && word.Number == kNoNumber) {
    const std::optional<uint32_t> stored = consult_ ? lookup_(word.Term) : std::nullopt;
    if (stored && *stored >= next_) throw Xapian::DatabaseCorruptError("a word's number is past the last one");
    if (stored) {
      word.Number = *stored;
    } else {
      word.Number = next_++;
      numbered_.emplace_back(word.Term, word.Number);
    }
  }
  return word;
}

uint32_t TPageTerms::slot(std::string_view term, bool positional) {
  // The page's own table first: a page has some hundreds of terms, met thousands of times, and the words
  // of the whole publication are too many to stay in the processor's cache.
  if (table_.size() < 2 * (slots_.size() + 1)) {
    table_.assign(std::max<size_t>(1024, table_.size() * 2), kEmpty);
    for (uint32_t k = 0; k < slots_.size(); ++k) {
      size_t at = slots_[k].Word->Hash & (table_.size() - 1);
      while (table_[at] != kEmpty) at = (at + 1) & (table_.size() - 1);
      table_[at] = k;
    }
  }
  const uint64_t hash = termHash(term);
  size_t at = hash & (table_.size() - 1);
  while (table_[at] != kEmpty) {
    TSlot& found = slots_[table_[at]];
    if (found.Word->Hash == hash && found.Word->Term == term) {
      found.Wdf += weight_;
      return table_[at];
    }
    at = (at + 1) & (table_.size() - 1);
  }
  TWord& word = known(term, hash, positional);
  const auto number = static_cast<uint32_t>(slots_.size());
  table_[at] = number;
  slots_.push_back({&word, weight_});
  return number;
}

void TPageTerms::token(const TToken& token) {
  switch (token.Kind) {
    case TTokenKind::Word: {
      lastCjkEnd_ = std::string_view::npos;
      const uint32_t k = slot(token.Term, true);
      positions_.push_back(k);
      TWord& word = *slots_[k].Word;
      if (!word.Stemmed) {
        word.Stemmed = true;
        const std::string& stem = stemmer_.stem(token.Term);
        if (stem != token.Term) stemmed_.emplace_back(token.Term, stem);
      }
      break;
    }
    case TTokenKind::Cjk:
      positions_.push_back(slot(token.Term, true));
      // Each pair of neighbours is a term too: a search for a run of characters looks for its pairs, which is
      // far more selective than its characters alone. Phrases are checked by the characters.
      if (lastCjkEnd_ == token.Start) {
        scratch_ = lastCjk_;
        scratch_ += token.Term;
        slot(scratch_, false);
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
  std::vector<uint32_t> numbered;  // the slots of words, by their numbers
  for (uint32_t k = 0; k < slots_.size(); ++k) {
    document.add_term(slots_[k].Word->Term, slots_[k].Wdf);
    if (slots_[k].Word->Number != kNoNumber) numbered.push_back(k);
  }
  std::sort(numbered.begin(), numbered.end(),
            [&](uint32_t a, uint32_t b) { return slots_[a].Word->Number < slots_[b].Word->Number; });
  // The block: the number of words, of positions, each word's number (as the difference from the one
  // before), then each position's place in that list (the list's length for a gap).
  const auto count = static_cast<uint32_t>(numbered.size());
  std::string block;
  putVarint(block, count);
  putVarint(block, positions_.size());
  std::vector<uint32_t> place(slots_.size());
  uint32_t previous = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t number = slots_[numbered[i]].Word->Number;
    place[numbered[i]] = i;
    putVarint(block, number - previous);
    previous = number;
  }
  const unsigned width = bitWidth(count);
  block.reserve(block.size() + (positions_.size() * width + 7) / 8);
  TBitWriter writer(block, width);
  for (const uint32_t k : positions_) writer.put(k == kGap ? count : place[k]);
  writer.finish();
  return block;
}

bool readPositions(std::string_view positions, const std::vector<uint32_t>& numbers,
                   std::vector<std::vector<uint32_t>>& out) {
  out.assign(numbers.size(), {});
  size_t at = 0;
  uint64_t count = 0, wordCount = 0;
  if (!getVarint(positions, at, count) || !getVarint(positions, at, wordCount) || count > positions.size() - at)
    return false;
  // The places of the wanted numbers in the page's list; both lists are sorted.
  std::vector<std::pair<uint32_t, uint32_t>> wanted;  // (place, index into numbers)
  uint64_t number = 0;
  size_t next = 0;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t difference = 0;
    if (!getVarint(positions, at, difference) || (i > 0 && difference == 0) || difference >= UINT32_MAX) return false;
    number += difference;
    if (number >= UINT32_MAX) return false;
    while (next < numbers.size() && numbers[next] < number) ++next;
    if (next < numbers.size() && numbers[next] == number)
      wanted.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(next++));
  }
  const unsigned width = bitWidth(count);
  if (wordCount > (positions.size() - at) * 8 / width) return false;
  if (wanted.empty()) return true;
  const uint64_t mask = (uint64_t{1} << width) - 1;
  uint64_t bits = 0;
  unsigned bitCount = 0;
  for (uint64_t position = 0; position < wordCount; ++position) {
    while (bitCount < width) {
      bits |= static_cast<uint64_t>(static_cast<unsigned char>(positions[at++])) << bitCount;
      bitCount += 8;
    }
    const auto value = static_cast<uint32_t>(bits & mask);
    bits >>= width;
    bitCount -= width;
    if (value > count) return false;
    for (const auto& [place, index] : wanted)
      if (place == value) out[index].push_back(static_cast<uint32_t>(position));
  }
  return true;
}

}  // namespace lumora::search

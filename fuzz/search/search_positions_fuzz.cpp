// What an index stores about a page, from any bytes: read as a stored positions block, a list of retired
// documents, a page record and a stem's words, none may crash or read past its bytes; taken as a page's text, the block
// written for it must give back every word's positions exactly.
#include <xapian.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_document.h"
#include "search/search_terms.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

using namespace lumora::search;

// The positions of each positional term as the cutting gives them, blocks apart as TPageTerms counts them.
class TPositionCollector : public ITokenSink {
 public:
  void token(const TToken& token) override {
    if (token.Kind == TTokenKind::Symbol) return;
    positions[std::string(token.Term)].push_back(next++);
  }
  std::map<std::string, std::vector<uint32_t>> positions;
  uint32_t next = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::vector<std::vector<uint32_t>> out;
  const std::vector<uint32_t> numbers = {0, 1, 2, 3, 5, 8, 13, 300, 70000};
  if (readPositions(input, numbers, out)) {
    check(out.size() == numbers.size());
    for (const std::vector<uint32_t>& list : out)
      for (size_t i = 1; i < list.size(); ++i) check(list[i - 1] < list[i]);
  }
  if (const auto documents = decodeDocuments(input)) {
    for (size_t i = 1; i < documents->size(); ++i) check((*documents)[i - 1] < (*documents)[i]);
    check(decodeDocuments(encodeDocuments(*documents)) == documents);
  }
  TPageRecord record;
  std::string_view positions;
  if (decodeRecord(input, record, &positions)) check(positions.size() <= input.size());
  decodeTermNumber(input);
  std::string forms;
  for (const std::string& word : stemForms(input)) {
    check(!word.empty() && word.find('\0') == std::string::npos);
    addStemForm(forms, word, 100);
  }
  check(stemForms(forms).size() <= 100);

  // The round trip, numbers starting past the first so that differences are tried too.
  TStemmer stemmer("en");
  TPageTerms terms(stemmer, 7, nullptr, true);
  terms.clear();
  terms.addBlock(input, 1);
  Xapian::Document document;
  const std::string block = terms.fill(document);
  TPositionCollector collector;
  splitTerms(input, collector);
  std::vector<uint32_t> all;
  std::map<uint32_t, std::string> words;
  for (const auto& [word, number] : terms.numberedWords()) {
    all.push_back(number);
    words[number] = word;
  }
  check(all.size() == collector.positions.size());
  std::vector<std::vector<uint32_t>> found;
  check(readPositions(block, all, found));
  for (size_t i = 0; i < all.size(); ++i) check(found[i] == collector.positions[words[all[i]]]);
  return 0;
}

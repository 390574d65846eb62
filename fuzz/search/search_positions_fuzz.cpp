// What an index stores about a page, from any bytes: read as a stored positions block, a list of retired
// documents, a page record, a stem's words and a page's prints, none may crash or read past its bytes; taken as a
// page's text, the block written for it must give back every word's positions exactly, and taken as a page, its
// blocks' prints and its own text must fit its blocks.
#include <xapian.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "html/parse/html_page_text.h"
#include "search/search_boilerplate.h"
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
  TPagePrints prints;
  if (decodePagePrints(input, prints)) {
    TPagePrints again;
    check(decodePagePrints(encodePagePrints(prints), again) && again.Edges == prints.Edges &&
          again.Common == prints.Common);
  }
  if (const auto common = decodePrints(input)) check(decodePrints(encodePrints(*common)) == common);

  const lumora::html::THtmlPageText page = lumora::html::readPageText(std::string(input));
  const TBlockPrints blocks = blockPrints(page);
  check(blocks.Blocks.size() == page.Blocks.size());
  for (const auto& [block, word] : blocks.BarWords) check(block < page.Blocks.size() && !page.Blocks[block].Navigation);
  std::vector<bool> boilerplate;
  const std::vector<uint32_t> everyBlock = [&] {
    std::vector<uint32_t> all(blocks.Blocks.begin(), blocks.Blocks.end());
    std::sort(all.begin(), all.end());
    return all;
  }();
  pagePrints(page, blocks, everyBlock, boilerplate);
  check(boilerplate.size() == page.Blocks.size());
  for (size_t i = 0; i < page.Blocks.size(); ++i)
    check(boilerplate[i] == (page.Blocks[i].Navigation || blocks.Blocks[i] != 0));
  check(ownText(page, {}).Text.size() <= page.Text.size());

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

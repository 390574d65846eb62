// A query and a text from any bytes: the part up to the first NUL is the query, the rest the text its hits
// are marked in. Parsing, the Xapian query made of it, the hits (in UTF-8 and in UTF-16) and the snippet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "search/search_match.h"
#include "search/search_query.h"
#include "search/search_snippet.h"
#include "search/search_terms.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

using namespace lumora::search;

void checkRanges(const std::vector<TTextRange>& hits, size_t size) {
  for (size_t i = 0; i < hits.size(); ++i) {
    check(hits[i].Start < hits[i].End && hits[i].End <= size);
    if (i > 0) check(hits[i - 1].End <= hits[i].Start);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view query = input.substr(0, split);
  const std::string text(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

  const TQuery parsed = parseQuery(query);
  check(parsed.Parts.size() <= kMaxQueryParts);
  for (const TQueryPart& part : parsed.Parts) {
    check(!part.Terms.empty() && part.Terms.size() <= kMaxPhraseTerms);
    if (part.Kind == TQueryPart::TKind::Phrase) check(part.Offsets.size() == part.Terms.size());
    for (const std::string& term : part.Terms) check(!term.empty() && lumora::core::isValidUtf8(term));
  }
  TStemmer stemmer("en");
  const TMatchPlan plan =
      planMatch(parsed, stemmer, [](const std::string& stem) { return std::vector<std::string>{stem + "s"}; });
  check(plan.Empty == !parsed.hasWanted());
  plan.Query.get_description();

  const THitFinder finder(query, "en");
  const std::vector<TTextRange> hits = finder.find(std::string_view(text));
  checkRanges(hits, text.size());
  std::u16string wide;
  for (size_t i = 0; i + 1 < text.size(); i += 2) wide += static_cast<char16_t>(text[i] | (text[i + 1] << 8));
  checkRanges(finder.find(std::u16string_view(wide)), wide.size());

  lumora::html::THtmlPageText page;
  page.Text = text;
  const std::string snippet = makeSnippet(page, hits, {});
  if (lumora::core::isValidUtf8(text)) check(lumora::core::isValidUtf8(snippet));
  return 0;
}

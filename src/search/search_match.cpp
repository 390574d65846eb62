/*
 * Turns a parsed query into a Xapian query and, when phrases need it, a match decider. planMatch
 * maps each part to a subquery: a synonym of a word's forms, a bounded wildcard, a prefixed symbol
 * term, or an AND of a phrase's terms. Wanted subqueries are ANDed, and excluded ones are put
 * behind AND_NOT. Phrases of two or more words also go to a TPageDecider, which names their words
 * by index into its sorted word list. prepare must bind that decider to the database and resolve
 * those words before Xapian calls it on each page.
 */
#include "search/search_match.h"

#include <algorithm>

#include "core/codepage.h"
#include "search/search_document.h"

namespace lumora::search {

namespace {

// True only for a nonempty term that is exactly one CJK code point.
bool isCjkTerm(const std::string& term) {
  char32_t c = 0;
  return !term.empty() && core::decodeUtf8Sequence(term, 0, c) == term.size() && isCjk(c);
}

// The terms a phrase needs in a page: its words, and CJK neighbours as the pairs the index holds.
std::vector<std::string> phraseTerms(const TQueryPart& part) {
  std::vector<std::string> out;
  const size_t n = part.Terms.size();
  for (size_t i = 0; i < n; ++i) {
    const bool cjk = isCjkTerm(part.Terms[i]);
    // Example: CJK characters A, B, C at offsets 0, 1, 2 give AB and BC, and C alone adds nothing;
    // a CJK character with no CJK neighbour at the next offset stays single.
    const bool pairNext =
        cjk && i + 1 < n && isCjkTerm(part.Terms[i + 1]) && part.Offsets[i + 1] == part.Offsets[i] + 1;
    const bool pairedBefore =
        cjk && i > 0 && isCjkTerm(part.Terms[i - 1]) && part.Offsets[i] == part.Offsets[i - 1] + 1;
    if (pairNext) out.push_back(part.Terms[i] + part.Terms[i + 1]);
    else if (!pairedBefore) out.push_back(part.Terms[i]);
  }
  return out;
}

Xapian::Query andOf(const std::vector<Xapian::Query>& queries) {
  if (queries.size() == 1) return queries[0];
  return Xapian::Query(Xapian::Query::OP_AND, queries.begin(), queries.end());
}

}  // namespace

void TPageDecider::prepare(const Xapian::Database& database, std::vector<Xapian::docid> retired,
                           const std::function<std::optional<uint32_t>(const std::string&)>& number) {
  database_ = &database;
  retired_ = std::move(retired);
  // numbers_ holds each resolved number once; where_ maps each entry of terms_ to that number's
  // place in numbers_, which is also its slot in positions_.
  numbers_.clear();
  std::vector<std::optional<uint32_t>> found;
  for (const std::string& term : terms_) {
    found.push_back(number(term));
    if (found.back()) numbers_.push_back(*found.back());
  }
  std::sort(numbers_.begin(), numbers_.end());
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
  where_.clear();
  for (const std::optional<uint32_t>& n : found)
    where_.push_back(n ? static_cast<size_t>(std::lower_bound(numbers_.begin(), numbers_.end(), *n) - numbers_.begin())
                       : std::string::npos);
}

bool TPageDecider::operator()(const Xapian::Document& document) const {
  const Xapian::docid id = document.get_docid();
  // retired_ must be sorted for this search; with no phrase the decider reads nothing more.
  if (std::binary_search(retired_.begin(), retired_.end(), id)) return false;
  if (phrases_.empty()) return true;
  TPageRecord record;
  std::string_view positions;
  // The page's values read from the database: the document handed here may hold another page's.
  const std::string data =
      database_ ? database_->get_document(id, Xapian::DOC_ASSUME_VALID).get_value(kRecordSlot) : std::string();
  // Without prepare, or with data that does not decode, the page is counted as damaged and left
  // out.
  if (!database_ || !decodeRecord(data, record, &positions) || !readPositions(positions, numbers_, positions_)) {
    ++damaged;
    return false;
  }
  static const std::vector<uint32_t> kNowhere;
  const auto at = [&](uint32_t term) -> const std::vector<uint32_t>& {
    return where_[term] == std::string::npos ? kNowhere : positions_[where_[term]];
  };
  for (const TPhrase& phrase : phrases_) {
    const std::vector<uint32_t>& first = at(phrase.Terms[0]);
    bool found = false;
    // Each position of the first word is tried as a start. Example: first word at {3, 9}, second
    // word at offset 1 at {10}: 4 is missing, 10 is found. Positions must be sorted for
    // binary_search.
    for (size_t k = 0; k < first.size() && !found; ++k) {
      found = true;
      for (size_t i = 1; i < phrase.Terms.size() && found; ++i) {
        const std::vector<uint32_t>& next = at(phrase.Terms[i]);
        found = std::binary_search(next.begin(), next.end(), first[k] + phrase.Offsets[i]);
      }
    }
    // A wanted phrase that is missing, or an excluded one that is present, drops the page.
    if (found == phrase.Excluded) return false;
  }
  return true;
}

TMatchPlan planMatch(const TQuery& query, TStemmer& stemmer, const TStemForms& forms) {
  TMatchPlan plan;
  std::vector<Xapian::Query> wanted, unwanted;
  std::vector<std::string> phraseWords;
  std::vector<const TQueryPart*> phrases;
  for (const TQueryPart& part : query.Parts) {
    Xapian::Query q;
    switch (part.Kind) {
      case TQueryPart::TKind::Word: {
        // Every form of the word the index holds: the stem itself as a word, and the words it stands for.
        const std::string stem = stemmer.stem(part.Terms[0]);
        std::vector<std::string> words = forms ? forms(stem) : std::vector<std::string>();
        // The cap applies before the stem and the query's own word join, so both always take part.
        if (words.size() > kMaxWordForms) words.resize(kMaxWordForms);
        words.push_back(stem);
        words.push_back(part.Terms[0]);
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        std::vector<Xapian::Query> all(words.begin(), words.end());
        q = Xapian::Query(Xapian::Query::OP_SYNONYM, all.begin(), all.end());
        break;
      }
      case TQueryPart::TKind::Prefix:
        q = Xapian::Query(Xapian::Query::OP_WILDCARD, part.Terms[0], kMaxPrefixExpansion,
                          Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
        break;
      case TQueryPart::TKind::Symbol: q = Xapian::Query(std::string(kSymbolPrefix) + part.Terms[0]); break;
      case TQueryPart::TKind::Phrase: {
        std::vector<Xapian::Query> all;
        for (const std::string& term : phraseTerms(part)) all.emplace_back(term);
        // A phrase of one word is that word exactly; only longer ones need their positions checked. An
        // excluded phrase leaves out only the pages where it stands as a phrase, which the decider tells.
        if (part.Terms.size() > 1) {
          phrases.push_back(&part);
          phraseWords.insert(phraseWords.end(), part.Terms.begin(), part.Terms.end());
          if (part.Excluded) continue;
        }
        q = andOf(all);
        break;
      }
    }
    (part.Excluded ? unwanted : wanted).push_back(q);
  }
  // Nothing wanted leaves the plan Empty, with no query or decider, whatever was excluded.
  if (wanted.empty()) return plan;
  plan.Empty = false;
  plan.Query = andOf(wanted);
  if (!unwanted.empty())
    plan.Query = Xapian::Query(Xapian::Query::OP_AND_NOT, plan.Query,
                               Xapian::Query(Xapian::Query::OP_OR, unwanted.begin(), unwanted.end()));
  if (!phrases.empty()) {
    // The decider's words are the phrases' own terms, CJK characters single rather than paired, so
    // prepare resolves each shared word once.
    std::sort(phraseWords.begin(), phraseWords.end());
    phraseWords.erase(std::unique(phraseWords.begin(), phraseWords.end()), phraseWords.end());
    std::vector<TPageDecider::TPhrase> checks;
    for (const TQueryPart* part : phrases) {
      TPageDecider::TPhrase check;
      check.Excluded = part->Excluded;
      check.Offsets = part->Offsets;
      for (const std::string& term : part->Terms)
        check.Terms.push_back(static_cast<uint32_t>(std::lower_bound(phraseWords.begin(), phraseWords.end(), term) -
                                                    phraseWords.begin()));
      checks.push_back(std::move(check));
    }
    plan.Decider = std::make_unique<TPageDecider>(std::move(phraseWords), std::move(checks));
  }
  return plan;
}

}  // namespace lumora::search

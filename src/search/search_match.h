#pragma once
// A parsed query as Xapian runs it: words as the synonyms of their stem, prefixes as wildcards, symbols as
// their terms, phrases as all of their words (CJK runs as their pairs of characters), exclusions behind
// AND_NOT; then a decider that checks the phrases against the positions kept in each page's data.

#include <xapian.h>

#include <memory>
#include <string>
#include <vector>

#include "search/search_query.h"
#include "search/search_terms.h"

namespace lumora::search {

class TPhraseDecider : public Xapian::MatchDecider {
 public:
  struct TPhrase {
    std::vector<uint32_t> Terms;  // indices into the decider's sorted term list
    std::vector<uint32_t> Offsets;
    bool Excluded = false;
  };
  TPhraseDecider(std::vector<std::string> terms, std::vector<TPhrase> phrases)
      : terms_(std::move(terms)), phrases_(std::move(phrases)) {}
  bool operator()(const Xapian::Document& document) const override;
  // Pages whose data did not fit their term list (a damaged index) while this decider ran.
  mutable size_t damaged = 0;

 private:
  std::vector<std::string> terms_;
  std::vector<TPhrase> phrases_;
  mutable std::vector<std::vector<uint32_t>> positions_;
};

struct TMatchPlan {
  Xapian::Query Query;
  std::unique_ptr<TPhraseDecider> Decider;  // null when no phrase needs checking
  bool Empty = true;                        // nothing wanted: no page matches
};

TMatchPlan planMatch(const TQuery& query, TStemmer& stemmer);

}  // namespace lumora::search

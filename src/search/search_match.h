#pragma once
// A parsed query as Xapian runs it: a word as every word of the index with its stem (one synonym), prefixes
// as wildcards, symbols as their terms, phrases as all of their words (CJK runs as their pairs of
// characters), exclusions behind AND_NOT; then a decider that leaves out the pages an update retired and
// checks the phrases against the positions kept in each page's data.

#include <xapian.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/search_query.h"
#include "search/search_terms.h"

namespace lumora::search {

class TPageDecider : public Xapian::MatchDecider {
 public:
  struct TPhrase {
    std::vector<uint32_t> Terms;  // indices into the decider's sorted term list
    std::vector<uint32_t> Offsets;
    bool Excluded = false;
  };
  TPageDecider() = default;
  TPageDecider(std::vector<std::string> terms, std::vector<TPhrase> phrases)
      : terms_(std::move(terms)), phrases_(std::move(phrases)) {}
  bool operator()(const Xapian::Document& document) const override;

  // Before the match runs: the database it runs on, the pages to leave out (sorted), and the numbers the
  // index gave the phrases' words (nullopt for a word it does not hold).
  void prepare(const Xapian::Database& database, std::vector<Xapian::docid> retired,
               const std::function<std::optional<uint32_t>(const std::string&)>& number);
  // Pages whose positions did not read (a damaged index) while this decider ran.
  mutable size_t damaged = 0;

 private:
  const Xapian::Database* database_ = nullptr;
  std::vector<Xapian::docid> retired_;
  std::vector<std::string> terms_;
  std::vector<uint32_t> numbers_;  // the numbers of the terms the index holds, sorted
  std::vector<size_t> where_;      // for each term, its place in numbers_ (npos: none)
  std::vector<TPhrase> phrases_;
  mutable std::vector<std::vector<uint32_t>> positions_;
};

struct TMatchPlan {
  Xapian::Query Query;
  std::unique_ptr<TPageDecider> Decider;  // null when no phrase needs checking
  bool Empty = true;                      // nothing wanted: no page matches
};

// The words of the index a stem stands for besides itself (search_index.cpp keeps them).
using TStemForms = std::function<std::vector<std::string>(const std::string& stem)>;
// Forms of one word a query looks for at most: more would be a word no stemming rule meant.
inline constexpr size_t kMaxWordForms = 100;

TMatchPlan planMatch(const TQuery& query, TStemmer& stemmer, const TStemForms& forms);

}  // namespace lumora::search

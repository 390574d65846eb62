#pragma once
// Queries as the reader types them, and the marking of their hits in a text.
//
//   words        every word must occur (in any form of it: "install" finds "installing")
//   "a phrase"   the words next to each other, in that order, exactly as typed (accents and case aside)
//   prefix*      any word that starts so
//   -word        no page with it (also -"a phrase", -prefix*, -C++)
//   C++ .NET     symbols are found as written: C++, C#, .NET, operator<<, --help
//   os.path      words joined by punctuation are a phrase
//   文档         CJK text is found without spaces, as a run of characters
// Case never matters, nor do accents ("cafe" finds "café", and "café" finds "cafe").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::search {

// How much of a query is read: the rest is ignored (a query is outside text; these bound the work a search
// can be asked to do).
inline constexpr size_t kMaxQueryBytes = 1024;
inline constexpr size_t kMaxQueryParts = 32;
inline constexpr size_t kMaxPhraseTerms = 32;
// Words a prefix stands for at most: the most frequent ones in the index.
inline constexpr unsigned kMaxPrefixExpansion = 200;

struct TQueryPart {
  enum class TKind : uint8_t { Word, Prefix, Phrase, Symbol };
  TKind Kind = TKind::Word;
  bool Excluded = false;
  // Word: the folded word; Prefix: the folded beginning; Symbol: the folded symbol ("c++"); Phrase: its
  // folded words and CJK characters in order.
  std::vector<std::string> Terms;
  std::vector<uint32_t> Offsets;  // Phrase: each term's position after the first one's
  std::string Text;               // the part as typed (without "-", quotes or "*")
};

struct TQuery {
  std::vector<TQueryPart> Parts;
  // Whether anything is asked for (a query of exclusions alone finds nothing).
  bool hasWanted() const;
};

// Reads a query; never throws. Text beyond the limits above is left out.
TQuery parseQuery(std::string_view text);

// A byte range (or, for UTF-16 text, a range of 16-bit units).
struct TTextRange {
  size_t Start = 0;
  size_t End = 0;
  bool operator==(const TTextRange&) const = default;
};

// Finds the hits of a query in a text, as the index matched them: a word in any of its forms, words that
// start with a prefix, whole phrases, symbols. Excluded parts are not marked. Not thread-safe (it keeps
// the stems it has worked out); one a thread.
class THitFinder {
 public:
  // `language`: the index's stemming language (TSearchIndex::language()).
  THitFinder(std::string_view query, std::string_view language);
  ~THitFinder();
  THitFinder(THitFinder&&) noexcept;
  THitFinder& operator=(THitFinder&&) noexcept;

  // Nothing to mark.
  bool empty() const;
  // The hits in UTF-8 text: byte ranges in order, not overlapping.
  std::vector<TTextRange> find(std::string_view text) const;
  // The hits in UTF-16 text (the engine's document text): ranges of 16-bit units.
  std::vector<TTextRange> find(std::u16string_view text) const;
  // The words, prefixes, phrases and symbols looked for, as typed (for a list of what is marked).
  std::vector<std::string> terms() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace lumora::search

#pragma once
// The terms of the index, and how a text is cut into them. The same cutting serves the pages when they are
// indexed, the queries, and the marking of hits in snippets and on the page, so a word is found exactly as
// it was stored:
//   - a word is a run of letters, digits, marks and "_" (an apostrophe between letters and a "." or ","
//     between digits stay inside: "don't", "3.14"); it is stored lower-cased in every script, with the
//     accents of Latin letters taken off ("Café" is "cafe", "Straße" is "strasse", and Russian "ё" is "е");
//     the index also keeps, for each stem, the words it stands for, so "install" finds "installing";
//   - Chinese, Japanese and Korean text needs no spaces: each character is a term, and each pair of
//     neighbours too, so a run of characters is found anywhere inside a longer one;
//   - words of documentation that are more than letters are kept whole as symbols beside their words:
//     "C++", "C#", ".NET", "operator<<", "--help" (prefix kSymbolPrefix, lower case).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumora::search {

// The prefix of a symbol's term. Terms without a prefix (words and CJK characters) never start with an
// upper-case ASCII letter, and are the ones with positions.
inline constexpr std::string_view kSymbolPrefix = "XSYM";
// Longer words (hashes, data written out as text) are not stored: they cost room and nobody types them.
inline constexpr size_t kMaxWordBytes = 64;

enum class TTokenKind : uint8_t { Word, Cjk, Symbol };

struct TToken {
  TTokenKind Kind = TTokenKind::Word;
  std::string_view Term;  // folded as stored (a symbol without its prefix); valid during the call only
  size_t Start = 0;       // byte range of the token in the text
  size_t End = 0;
};

// Receives the tokens of a text in order. A symbol comes after the word it holds.
class ITokenSink {
 public:
  virtual ~ITokenSink() = default;
  virtual void token(const TToken& token) = 0;
};

// Cuts UTF-8 text into tokens (invalid bytes part words, as spaces do).
void splitTerms(std::string_view text, ITokenSink& sink);

// The lower-cased, accent-free form of one code point appended to `out` (what words are stored in).
void appendFolded(std::string& out, char32_t c);
// A whole text folded the same way (spaces and punctuation kept).
std::string foldText(std::string_view text);

// Whether the code point is written without spaces between words (Han, kana, Hangul).
bool isCjk(char32_t c);

// Stems of words: Cyrillic words by the Russian rules, other words by the rules of the publication's
// language (a LANG such as "fr" or "de-AT"; English when it is not one Xapian knows). Remembers the words
// it has stemmed; one object a thread.
class TStemmer {
 public:
  explicit TStemmer(std::string_view language);
  ~TStemmer();
  TStemmer(const TStemmer&) = delete;
  TStemmer& operator=(const TStemmer&) = delete;

  // The stem of a folded word; the word itself for numbers and words no rule changes.
  const std::string& stem(std::string_view word);
  // The language whose rules Latin words follow ("en", "fr", ...).
  const std::string& language() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The language a publication's words are stemmed by, from a LANG value ("fr-CA") or a Windows language
// number (a compiled help file's LCID): a two-letter code Xapian stems, else "en".
std::string stemLanguage(std::string_view lang);
std::string stemLanguageOfLcid(uint32_t lcid);

}  // namespace lumora::search

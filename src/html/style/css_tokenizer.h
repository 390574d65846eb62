#pragma once
// The tokens of a style sheet, as CSS reads them: names and strings with their escapes ("\31 23", "\E9",
// "\;") decoded, strings that end at a line end marked bad, comments dropped wherever they stand outside
// strings. The sheet reader takes rules, blocks and declarations from these tokens and hands the later
// readers of selectors and values the tokens' text.
//
// The characters come one at a time from the page's lexer or from a linked sheet's text. A STYLE element's
// sheet ends at the first "<" outside a string (in a page read as XML, outside a CDATA section), and the
// reader never reads past that "<": it is the lexer's current character afterwards.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace lumora::html {

enum class TCssTokenType : uint8_t {
  End,  // the end of the input, or of a STYLE element's sheet
  Whitespace,
  Ident,
  Function,   // a name and "("
  AtKeyword,  // "@" and a name
  Hash,       // "#" and a name
  String,
  BadString,  // a string cut by a line end
  Url,        // url( with an unquoted address )
  BadUrl,
  Delim,  // any other single character
  Number,
  Percentage,
  Dimension,
  Cdo,  // "<!--"
  Cdc,  // "-->"
  Colon,
  Semicolon,
  Comma,
  OpenSquare,
  CloseSquare,
  OpenParen,
  CloseParen,
  OpenCurly,
  CloseCurly
};

struct TCssToken {
  TCssTokenType Type = TCssTokenType::End;
  // The decoded name (Ident, Function, AtKeyword, Hash, a Dimension's unit), a Url's address, a String's
  // content, or a Delim's character.
  std::string Value;
  // The token as the readers of selector and value text take it: names decoded, with a backslash kept
  // before each character that is no name character (so "p\.x" stays one name); strings as written but for
  // escaped line ends; one space for any run of blanks.
  std::string Text;
  // A name (Ident, Function, AtKeyword, Hash) that is an identifier of CSS 2.1: an optional "-", then a
  // letter, "_", a character beyond ASCII or an escape.
  bool Identifier = false;
  // A comment stood right before it: "1/**/0px" is two values, not "10px".
  bool AfterComment = false;
};

// Next character of a sheet, 0 at the end.
using TCssCharSource = std::function<char()>;

class TCssTokenizer {
 public:
  // Whether the source's next characters are these (without reading them), where the source can tell.
  using TLookahead = std::function<bool(std::string_view)>;

  // First: the character already read before Source's (0 for none). StopAtLt: a STYLE element's sheet,
  // which ends at "<" outside strings; InXml: of a page read as XML, where CDATA sections may stand
  // anywhere in it. Lookahead, when given, looks past a "<" without taking what follows from the source.
  TCssTokenizer(const TCssCharSource& source, char first, bool stopAtLt, bool inXml = false, TLookahead lookahead = {});

  TCssToken next();

  // In a STYLE element: skips what stands before the rules: blanks, the ">" of the start tag, and an HTML
  // comment's "<!--". False when the sheet ended already (at a "<" that starts no comment).
  bool skipElementStart();

  // Whether the sheet ended at a "<" (which the source has handed over, and nothing after it).
  bool stoppedAtLt();
  uint64_t charsRead() const { return charsRead_; }

 private:
  char peek(size_t k);
  char get();
  char rawNext();
  bool atStop(size_t k);
  bool validEscape(size_t k);
  bool startsIdentifier(size_t k);
  bool startsNumber(size_t k);
  bool css21Identifier(size_t k);
  void skipComment();
  TCssToken readToken();
  // An escape after its "\": the character it stands for, appended to Value (UTF-8), and the characters it
  // took to Raw.
  void readEscape(std::string& value, std::string* raw);
  void readName(TCssToken& t);
  TCssToken readString(char quote);
  TCssToken readNumeric();
  TCssToken readIdentLike();
  TCssToken readUrl(TCssToken t);

  const TCssCharSource& source_;
  const bool stopAtLt_;
  const bool inXml_;
  const TLookahead lookahead_;
  // Characters read from the source and not yet consumed (the lookahead, at most four), and those read
  // ahead to find the end of a CDATA section.
  class TRing {
   public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    char operator[](size_t k) const { return chars_[(start_ + k) % kSize]; }
    char front() const { return chars_[start_]; }
    void push_back(char c) { chars_[(start_ + count_++) % kSize] = c; }
    void pop_front() {
      start_ = (start_ + 1) % kSize;
      --count_;
    }
    void assign(char c) {
      start_ = 0;
      count_ = 1;
      chars_[0] = c;
    }

   private:
    static constexpr size_t kSize = 8;  // the lookahead is four characters
    std::array<char, kSize> chars_{};
    size_t start_ = 0, count_ = 0;
  };
  TRing buffer_;
  std::deque<char> pending_;
  bool eof_ = false;
  bool stopBuffered_ = false;  // the last character of buffer_ is the "<" that ends the sheet
  bool inCdata_ = false;
  bool spoiled_ = false;  // a "<![CDATA[" read as HTML: the next token is a "!" that spoils a rule
  uint64_t charsRead_ = 0;
};

}  // namespace lumora::html

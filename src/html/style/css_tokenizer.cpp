/*
 * Turns a sheet's characters into CSS tokens, one per call of next(). Characters come through
 * rawNext, which first hands back those pushed into pending_ and then asks the source. peek fills
 * the small buffer_ from it, drops CDATA markers in XML pages, and marks a buffered "<" that ends
 * a STYLE element's sheet. get takes one buffered character. next() skips comments and gives the
 * "!" a spoiled rule needs, and readToken chooses by the first character among the readers of
 * strings, numbers, names and url(). For a STYLE element, skipElementStart is called before the
 * first next().
 */
#include "html/style/css_tokenizer.h"

#include <utility>

namespace lumora::html {
namespace {

// Only CR, LF and FF count as line ends: they cut a string into a BadString and make a backslash
// before them no escape.
bool isNewline(char c) { return c == '\r' || c == '\n' || c == '\f'; }
bool isWhitespace(char c) { return c == ' ' || c == '\t' || isNewline(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Each byte of 0x80 and up counts as a name character, so a UTF-8 sequence passes through a name
// byte by byte.
bool isNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool isNameStart(char c) { return isLetter(c) || c == '_' || isNonAscii(c); }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c) || c == '-'; }
// The -1 for any other character is what ends the run of hex digits in readEscape.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one code point as UTF-8, for example 0xE9 as 0xC3 0xA9. readEscape only passes values up
// to 0x10FFFF that are not surrogates.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Stands in for an escape of zero, a surrogate, a value beyond 0x10FFFF, or a backslash at the
// very end of the input.
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// A first character read before construction starts the buffer, so peek(0) returns it. A "<" there
// ends a STYLE element's sheet at once.
TCssTokenizer::TCssTokenizer(const TCssCharSource& source, char first, bool stopAtLt, bool inXml, TLookahead lookahead)
    : source_(source), stopAtLt_(stopAtLt), inXml_(inXml), lookahead_(std::move(lookahead)) {
  if (first != 0) {
    buffer_.push_back(first);
    stopBuffered_ = stopAtLt && first == '<';
  }
}

// Counts each character taken, whether it comes from pending_ or from the source.
char TCssTokenizer::rawNext() {
  ++charsRead_;
  if (!pending_.empty()) {
    const char c = pending_.front();
    pending_.pop_front();
    return c;
  }
  return source_();
}

// Fills buffer_ until it holds k+1 characters. It returns 0 at the end, or for any position past
// the buffered stop "<". No caller looks further than peek(3), and the ring holds eight.
char TCssTokenizer::peek(size_t k) {
  while (buffer_.size() <= k) {
    // Nothing is read past the "<" that ends a STYLE element's sheet.
    if (eof_ || stopBuffered_) return 0;
    const char c = rawNext();
    if (c == 0) {
      eof_ = true;
      return 0;
    }
    // When "]]>" does not follow, the characters read to check go back into pending_ in their
    // order. For "]]x" that is "]" then "x", and the first "]" is buffered as usual.
    if (inCdata_ && c == ']') {
      // "]]>" ends the CDATA section and is no part of the sheet.
      const char second = rawNext();
      if (second == ']') {
        const char third = rawNext();
        if (third == '>') {
          inCdata_ = false;
          continue;
        }
        pending_.push_front(third);
      }
      pending_.push_front(second);
    }
    // The lookahead sees the source's next characters, so it is asked only when nothing waits in
    // pending_. The eight rawNext calls then take exactly "![CDATA[".
    if (c == '<' && stopAtLt_ && !inCdata_ && inXml_ && pending_.empty() && lookahead_ && lookahead_("![CDATA[")) {
      // In a page read as XML a CDATA section's text is the sheet's, wherever the section starts (often
      // inside a comment: "/*<![CDATA[*/").
      for (size_t i = 0; i < 8; ++i) rawNext();
      inCdata_ = true;
      continue;
    }
    // Only the character pushed last can carry the stop mark. Once a stop "<" is buffered, the
    // loop above reads nothing more.
    buffer_.push_back(c);
    stopBuffered_ = stopAtLt_ && !inCdata_ && c == '<';
  }
  return buffer_[k];
}

// True only for the stop "<", which is always the last character buffered.
bool TCssTokenizer::atStop(size_t k) { return peek(k) == '<' && stopBuffered_ && k + 1 == buffer_.size(); }

// get also takes the stop "<". That clears stopBuffered_, so peek would read on past it. Callers
// check atStop first where the sheet must end there.
char TCssTokenizer::get() {
  if (peek(0) == 0) return 0;
  const char c = buffer_.front();
  buffer_.pop_front();
  if (buffer_.empty()) stopBuffered_ = false;
  return c;
}

bool TCssTokenizer::stoppedAtLt() { return atStop(0); }

// A backslash at the end of the input counts as an escape: peek gives 0, which is no line end.
// readEscape then yields U+FFFD.
bool TCssTokenizer::validEscape(size_t k) { return peek(k) == '\\' && !isNewline(peek(k + 1)) && !atStop(k + 1); }

// "--" also starts a name, so a custom property such as "--gap" reads as one Ident.
bool TCssTokenizer::startsIdentifier(size_t k) {
  const char c = peek(k);
  if (c == '-') return isNameStart(peek(k + 1)) || peek(k + 1) == '-' || validEscape(k + 1);
  return isNameStart(c) || validEscape(k);
}

// Unlike startsIdentifier, a second "-" does not qualify: "-x" is a CSS 2.1 identifier and "--x"
// is not.
bool TCssTokenizer::css21Identifier(size_t k) {
  if (peek(k) == '-') ++k;
  return isNameStart(peek(k)) || validEscape(k);
}

// "+.5" and "-3" start numbers; "+." and "-x" do not.
bool TCssTokenizer::startsNumber(size_t k) {
  const char c = peek(k);
  if (c == '+' || c == '-') return isDigit(peek(k + 1)) || (peek(k + 1) == '.' && isDigit(peek(k + 2)));
  if (c == '.') return isDigit(peek(k + 1));
  return isDigit(c);
}

bool TCssTokenizer::skipElementStart() {
  // Blanks and the start tag's ">" go first, so a sheet that opens with "<!--" is found after
  // them.
  for (char c = peek(0); isWhitespace(c) || c == '>'; c = peek(0)) get();
  if (!atStop(0)) return true;
  if (lookahead_) {
    if (!lookahead_("!")) return false;
    get();
  } else {
    // A source that cannot look ahead gives up the character after the "<" to tell.
    get();
    if (peek(0) != '!') {
      // Puts the "<" back as the stop, so stoppedAtLt holds and peek reads nothing past it. The
      // character read after it has been taken from the source.
      buffer_.assign('<');
      stopBuffered_ = true;
      return false;
    }
  }
  get();
  if (peek(0) == '[') {
    // A CDATA section's start in a page read as HTML is markup CSS does not know: it spoils the rule it
    // stands before, as in browsers, and no more.
    for (char expected : std::string_view("[CDATA[")) {
      if (peek(0) != expected) break;
      get();
    }
    spoiled_ = true;
  }
  while (peek(0) == '-') get();
  return true;
}

void TCssTokenizer::skipComment() {
  get();
  get();
  // An unclosed comment ends at the end of the sheet, and never takes the "<" that ends a STYLE element.
  while (peek(0) != 0 && !atStop(0)) {
    if (get() == '*' && peek(0) == '/') {
      get();
      return;
    }
  }
}

void TCssTokenizer::readEscape(std::string& value, std::string* raw) {
  char32_t code = 0;
  int digits = 0;
  // Up to six hex digits make one code point. "\31 23" gives 0x31, which is "1"; the single blank
  // after the digits is taken, and "23" is then read as plain characters, so the name is "123".
  while (digits < 6 && hexValue(peek(0)) >= 0) {
    const char c = get();
    if (raw) *raw += c;
    code = code * 16 + static_cast<char32_t>(hexValue(c));
    ++digits;
  }
  if (digits > 0) {
    if (isWhitespace(peek(0))) {
      const char c = get();
      if (raw) *raw += c;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacement;
    appendUtf8(value, code);
    return;
  }
  if (peek(0) == 0) {
    appendUtf8(value, kReplacement);
    return;
  }
  const char c = get();
  if (raw) *raw += c;
  value += c;
}

void TCssTokenizer::readName(TCssToken& t) {
  for (;;) {
    const char c = peek(0);
    if (isNameChar(c)) {
      get();
      t.Value += c;
      t.Text += c;
    } else if (validEscape(0)) {
      get();
      std::string decoded;
      readEscape(decoded, nullptr);
      t.Value += decoded;
      // A character that no name holds as it stands keeps its backslash in the text.
      if (decoded.size() == 1 && !isNameChar(decoded[0])) t.Text += '\\';
      t.Text += decoded;
    } else {
      return;
    }
  }
}

TCssToken TCssTokenizer::readString(char quote) {
  TCssToken t;
  t.Type = TCssTokenType::String;
  // Text keeps the opening quote, and 332 adds the closing one even when the input ends first.
  // Value holds only the content.
  t.Text += get();
  for (;;) {
    const char c = peek(0);
    // The end closes the string, and so does a STYLE element's end tag: a "<" is the string's otherwise.
    if (c == 0 || (atStop(0) && lookahead_ && lookahead_("/"))) break;
    if (c == quote) {
      get();
      break;
    }
    if (isNewline(c)) {
      // Not consumed: the line end ends the declaration the string stood in.
      t.Type = TCssTokenType::BadString;
      return t;
    }
    get();
    if (c != '\\') {
      t.Value += c;
      t.Text += c;
    } else if (peek(0) == 0) {
      break;
    } else if (isNewline(peek(0))) {
      get();  // an escaped line end continues the string
    } else {
      t.Text += '\\';
      // Text keeps the backslash and every character the escape took, while Value gets the decoded
      // character.
      readEscape(t.Value, &t.Text);
    }
  }
  t.Text += quote;
  return t;
}

// Text holds the number as written; Value is set only for a Dimension, to its unit. "1.5em" reads
// "1.5", then the unit "em", giving Text "1.5em" and Value "em".
TCssToken TCssTokenizer::readNumeric() {
  TCssToken t;
  t.Type = TCssTokenType::Number;
  if (peek(0) == '+' || peek(0) == '-') t.Text += get();
  while (isDigit(peek(0))) t.Text += get();
  if (peek(0) == '.' && isDigit(peek(1))) {
    t.Text += get();
    while (isDigit(peek(0))) t.Text += get();
  }
  const char e = peek(0);
  // An exponent needs a digit after the "e", optionally after a sign: "2e3" is one number, while
  // "2em" is 2 with the unit "em".
  if ((e == 'e' || e == 'E') && (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
    // These two take the "e" and the sign or first digit; the loop takes the remaining digits.
    t.Text += get();
    t.Text += get();
    while (isDigit(peek(0))) t.Text += get();
  }
  if (startsIdentifier(0)) {
    t.Type = TCssTokenType::Dimension;
    TCssToken unit;
    readName(unit);
    t.Value = std::move(unit.Value);
    t.Text += unit.Text;
  } else if (peek(0) == '%') {
    t.Type = TCssTokenType::Percentage;
    t.Text += get();
  }
  return t;
}

TCssToken TCssTokenizer::readUrl(TCssToken t) {
  // After "url(" and its blanks: the address up to ")".
  t.Type = TCssTokenType::Url;
  t.Value.clear();
  // Reads on to ")" or the end. It decodes escapes while doing so, so an escaped ")" does not
  // close the bad url.
  auto badRemnants = [&] {
    t.Type = TCssTokenType::BadUrl;
    while (peek(0) != 0 && !atStop(0)) {
      if (validEscape(0)) {
        get();
        std::string ignored;
        readEscape(ignored, nullptr);
      } else if (get() == ')') {
        break;
      }
    }
  };
  for (;;) {
    const char c = peek(0);
    if (c == 0 || atStop(0)) break;
    if (c == ')') {
      get();
      break;
    }
    // Blanks are allowed only before the closing ")": "url(a b)" is a BadUrl.
    if (isWhitespace(c)) {
      while (isWhitespace(peek(0))) get();
      if (peek(0) == ')') {
        get();
        break;
      }
      if (peek(0) == 0 || atStop(0)) break;
      badRemnants();
      break;
    }
    // Quotes, "(", control characters other than tab, and DEL cannot stand unquoted in an address.
    if (c == '"' || c == '\'' || c == '(' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      badRemnants();
      break;
    }
    if (c == '\\') {
      if (!validEscape(0)) {
        badRemnants();
        break;
      }
      get();
      readEscape(t.Value, nullptr);
      continue;
    }
    t.Value += get();
  }
  if (t.Type == TCssTokenType::Url) {
    // Later readers take the address between the parentheses, quoted when it holds what would end it there.
    const bool quote = t.Value.find_first_of(" ()'\"\\") != std::string::npos && t.Value.find('"') == std::string::npos;
    t.Text = quote ? "url(\"" + t.Value + "\")" : "url(" + t.Value + ")";
  }
  return t;
}

TCssToken TCssTokenizer::readIdentLike() {
  TCssToken t;
  t.Type = TCssTokenType::Ident;
  // Worked out before readName takes the characters it looks at.
  t.Identifier = css21Identifier(0);
  readName(t);
  if (peek(0) != '(') return t;
  get();
  t.Type = TCssTokenType::Function;
  const bool url =
      t.Value.size() == 3 && (t.Value[0] | 0x20) == 'u' && (t.Value[1] | 0x20) == 'r' && (t.Value[2] | 0x20) == 'l';
  if (url) {
    while (isWhitespace(peek(0))) get();
    // A quoted address leaves a Function token "url(" with the blanks already taken, and the
    // string follows as its own token.
    if (peek(0) != '"' && peek(0) != '\'') return readUrl(std::move(t));
  }
  t.Text += '(';
  return t;
}

TCssToken TCssTokenizer::next() {
  bool comment = false;
  // Several comments in a row are all skipped, and AfterComment records that at least one stood
  // there.
  while (peek(0) == '/' && peek(1) == '*') {
    skipComment();
    comment = true;
  }
  // The "!" comes before the token that follows the CDATA start, and only once.
  if (spoiled_) {
    spoiled_ = false;
    TCssToken t;
    t.Type = TCssTokenType::Delim;
    t.Value = t.Text = "!";
    return t;
  }
  TCssToken t = readToken();
  t.AfterComment = comment;
  return t;
}

TCssToken TCssTokenizer::readToken() {
  TCssToken t;
  const char c = peek(0);
  // The token's default type is End, given at the end of the input and at the stop "<".
  if (c == 0 || atStop(0)) return t;
  auto single = [&](TCssTokenType type) {
    t.Type = type;
    t.Value = std::string(1, get());
    t.Text = t.Value;
    return t;
  };
  switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\f':
      while (isWhitespace(peek(0))) get();
      t.Type = TCssTokenType::Whitespace;
      t.Text = " ";
      return t;
    case '"':
    case '\'': return readString(c);
    case '#':
      // Digits may follow "#", so "#1a" is a Hash, but its Identifier is false because "1" cannot
      // start a name.
      if (isNameChar(peek(1)) || validEscape(1)) {
        t.Type = TCssTokenType::Hash;
        t.Identifier = css21Identifier(1);
        t.Text = std::string(1, get());
        readName(t);
        return t;
      }
      return single(TCssTokenType::Delim);
    case '(': return single(TCssTokenType::OpenParen);
    case ')': return single(TCssTokenType::CloseParen);
    case '[': return single(TCssTokenType::OpenSquare);
    case ']': return single(TCssTokenType::CloseSquare);
    case '{': return single(TCssTokenType::OpenCurly);
    case '}': return single(TCssTokenType::CloseCurly);
    case ',': return single(TCssTokenType::Comma);
    case ':': return single(TCssTokenType::Colon);
    case ';': return single(TCssTokenType::Semicolon);
    case '+':
    case '.':
      if (startsNumber(0)) return readNumeric();
      return single(TCssTokenType::Delim);
    case '-':
      if (startsNumber(0)) return readNumeric();
      if (peek(1) == '-' && peek(2) == '>') {
        get();
        get();
        get();
        t.Type = TCssTokenType::Cdc;
        t.Text = "-->";
        return t;
      }
      if (startsIdentifier(0)) return readIdentLike();
      return single(TCssTokenType::Delim);
    case '<':
      // A stop "<" was already turned into End above, so this "<!--" stands in a linked sheet or
      // inside a CDATA section.
      if (peek(1) == '!' && peek(2) == '-' && peek(3) == '-') {
        for (int i = 0; i < 4; ++i) get();
        t.Type = TCssTokenType::Cdo;
        t.Text = "<!--";
        return t;
      }
      return single(TCssTokenType::Delim);
    case '@':
      // "@" needs a name after it. Identifier is worked out from the name's first character, after
      // the "@" has been taken.
      if (startsIdentifier(1)) {
        t.Type = TCssTokenType::AtKeyword;
        t.Text = std::string(1, get());
        t.Identifier = css21Identifier(0);
        readName(t);
        return t;
      }
      return single(TCssTokenType::Delim);
    case '\\':
      // A backslash that begins an escape starts a name, as in "\31 0px".
      if (validEscape(0)) return readIdentLike();
      return single(TCssTokenType::Delim);
    default:
      if (isDigit(c)) return readNumeric();
      if (isNameStart(c)) return readIdentLike();
      return single(TCssTokenType::Delim);
  }
}

}  // namespace lumora::html

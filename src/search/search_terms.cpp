/*
 * Cuts UTF-8 text into word, CJK and symbol tokens, folds code points into their stored
 * lower-case, accent-free form, and stems folded words. TSplitter walks the bytes: ASCII bytes are
 * classed through kAscii without decoding, and other bytes are decoded to code points first.
 * word() builds the folded word in term_ and emits it. symbols() then reuses term_ for each symbol
 * built from that word, reading the word itself from word_. TStemmer maps each word to its stem
 * through a cache, using Russian rules for Cyrillic and the publication's language for everything
 * else.
 */
#include "search/search_terms.h"

#include <xapian.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/codepage.h"

namespace lumora::search {

namespace {

// The Latin letters with accents, lower case, and what they are stored as (the letters Unicode
// decomposes into a base letter and marks, and the few that are letters of their own: "ß", "æ", "ø", "ł").
struct TFold {
  // A lower-case code point; entries stay in ascending Letter order because appendFolded finds
  // them with lower_bound.
  uint16_t Letter;
  // One or two ASCII letters plus the terminating NUL, appended as a C string.
  char Plain[3];
};
// clang-format off
constexpr TFold kFolds[] = {
    {0x00DF, "ss"}, {0x00E0, "a"}, {0x00E1, "a"}, {0x00E2, "a"}, {0x00E3, "a"}, {0x00E4, "a"},
    {0x00E5, "a"}, {0x00E6, "ae"}, {0x00E7, "c"}, {0x00E8, "e"}, {0x00E9, "e"}, {0x00EA, "e"},
    {0x00EB, "e"}, {0x00EC, "i"}, {0x00ED, "i"}, {0x00EE, "i"}, {0x00EF, "i"}, {0x00F0, "d"},
    {0x00F1, "n"}, {0x00F2, "o"}, {0x00F3, "o"}, {0x00F4, "o"}, {0x00F5, "o"}, {0x00F6, "o"},
    {0x00F8, "o"}, {0x00F9, "u"}, {0x00FA, "u"}, {0x00FB, "u"}, {0x00FC, "u"}, {0x00FD, "y"},
    {0x00FE, "th"}, {0x00FF, "y"}, {0x0101, "a"}, {0x0103, "a"}, {0x0105, "a"}, {0x0107, "c"},
    {0x0109, "c"}, {0x010B, "c"}, {0x010D, "c"}, {0x010F, "d"}, {0x0111, "d"}, {0x0113, "e"},
    {0x0115, "e"}, {0x0117, "e"}, {0x0119, "e"}, {0x011B, "e"}, {0x011D, "g"}, {0x011F, "g"},
    {0x0121, "g"}, {0x0123, "g"}, {0x0125, "h"}, {0x0127, "h"}, {0x0129, "i"}, {0x012B, "i"},
    {0x012D, "i"}, {0x012F, "i"}, {0x0131, "i"}, {0x0133, "ij"}, {0x0135, "j"}, {0x0137, "k"},
    {0x0138, "k"}, {0x013A, "l"}, {0x013C, "l"}, {0x013E, "l"}, {0x0142, "l"}, {0x0144, "n"},
    {0x0146, "n"}, {0x0148, "n"}, {0x014B, "n"}, {0x014D, "o"}, {0x014F, "o"}, {0x0151, "o"},
    {0x0153, "oe"}, {0x0155, "r"}, {0x0157, "r"}, {0x0159, "r"}, {0x015B, "s"}, {0x015D, "s"},
    {0x015F, "s"}, {0x0161, "s"}, {0x0163, "t"}, {0x0165, "t"}, {0x0167, "t"}, {0x0169, "u"},
    {0x016B, "u"}, {0x016D, "u"}, {0x016F, "u"}, {0x0171, "u"}, {0x0173, "u"}, {0x0175, "w"},
    {0x0177, "y"}, {0x017A, "z"}, {0x017C, "z"}, {0x017E, "z"}, {0x017F, "s"}, {0x0180, "b"},
    {0x0188, "c"}, {0x0192, "f"}, {0x0199, "k"}, {0x019A, "l"}, {0x019E, "n"}, {0x01A1, "o"},
    {0x01A5, "p"}, {0x01AD, "t"}, {0x01B0, "u"}, {0x01B4, "y"}, {0x01B6, "z"}, {0x01C6, "dz"},
    {0x01C9, "lj"}, {0x01CC, "nj"}, {0x01CE, "a"}, {0x01D0, "i"}, {0x01D2, "o"}, {0x01D4, "u"},
    {0x01D6, "u"}, {0x01D8, "u"}, {0x01DA, "u"}, {0x01DC, "u"}, {0x01DF, "a"}, {0x01E1, "a"},
    {0x01E7, "g"}, {0x01E9, "k"}, {0x01EB, "o"}, {0x01ED, "o"}, {0x01F0, "j"}, {0x01F3, "dz"},
    {0x01F5, "g"}, {0x01F9, "n"}, {0x01FB, "a"}, {0x0201, "a"}, {0x0203, "a"}, {0x0205, "e"},
    {0x0207, "e"}, {0x0209, "i"}, {0x020B, "i"}, {0x020D, "o"}, {0x020F, "o"}, {0x0211, "r"},
    {0x0213, "r"}, {0x0215, "u"}, {0x0217, "u"}, {0x0219, "s"}, {0x021B, "t"}, {0x021F, "h"},
    {0x0225, "z"}, {0x0227, "a"}, {0x0229, "e"}, {0x022B, "o"}, {0x022D, "o"}, {0x022F, "o"},
    {0x0231, "o"}, {0x0233, "y"}, {0x1E01, "a"}, {0x1E03, "b"}, {0x1E05, "b"}, {0x1E07, "b"},
    {0x1E09, "c"}, {0x1E0B, "d"}, {0x1E0D, "d"}, {0x1E0F, "d"}, {0x1E11, "d"}, {0x1E13, "d"},
    {0x1E15, "e"}, {0x1E17, "e"}, {0x1E19, "e"}, {0x1E1B, "e"}, {0x1E1D, "e"}, {0x1E1F, "f"},
    {0x1E21, "g"}, {0x1E23, "h"}, {0x1E25, "h"}, {0x1E27, "h"}, {0x1E29, "h"}, {0x1E2B, "h"},
    {0x1E2D, "i"}, {0x1E2F, "i"}, {0x1E31, "k"}, {0x1E33, "k"}, {0x1E35, "k"}, {0x1E37, "l"},
    {0x1E39, "l"}, {0x1E3B, "l"}, {0x1E3D, "l"}, {0x1E3F, "m"}, {0x1E41, "m"}, {0x1E43, "m"},
    {0x1E45, "n"}, {0x1E47, "n"}, {0x1E49, "n"}, {0x1E4B, "n"}, {0x1E4D, "o"}, {0x1E4F, "o"},
    {0x1E51, "o"}, {0x1E53, "o"}, {0x1E55, "p"}, {0x1E57, "p"}, {0x1E59, "r"}, {0x1E5B, "r"},
    {0x1E5D, "r"}, {0x1E5F, "r"}, {0x1E61, "s"}, {0x1E63, "s"}, {0x1E65, "s"}, {0x1E67, "s"},
    {0x1E69, "s"}, {0x1E6B, "t"}, {0x1E6D, "t"}, {0x1E6F, "t"}, {0x1E71, "t"}, {0x1E73, "u"},
    {0x1E75, "u"}, {0x1E77, "u"}, {0x1E79, "u"}, {0x1E7B, "u"}, {0x1E7D, "v"}, {0x1E7F, "v"},
    {0x1E81, "w"}, {0x1E83, "w"}, {0x1E85, "w"}, {0x1E87, "w"}, {0x1E89, "w"}, {0x1E8B, "x"},
    {0x1E8D, "x"}, {0x1E8F, "y"}, {0x1E91, "z"}, {0x1E93, "z"}, {0x1E95, "z"}, {0x1E96, "h"},
    {0x1E97, "t"}, {0x1E98, "w"}, {0x1E99, "y"}, {0x1EA1, "a"}, {0x1EA3, "a"}, {0x1EA5, "a"},
    {0x1EA7, "a"}, {0x1EA9, "a"}, {0x1EAB, "a"}, {0x1EAD, "a"}, {0x1EAF, "a"}, {0x1EB1, "a"},
    {0x1EB3, "a"}, {0x1EB5, "a"}, {0x1EB7, "a"}, {0x1EB9, "e"}, {0x1EBB, "e"}, {0x1EBD, "e"},
    {0x1EBF, "e"}, {0x1EC1, "e"}, {0x1EC3, "e"}, {0x1EC5, "e"}, {0x1EC7, "e"}, {0x1EC9, "i"},
    {0x1ECB, "i"}, {0x1ECD, "o"}, {0x1ECF, "o"}, {0x1ED1, "o"}, {0x1ED3, "o"}, {0x1ED5, "o"},
    {0x1ED7, "o"}, {0x1ED9, "o"}, {0x1EDB, "o"}, {0x1EDD, "o"}, {0x1EDF, "o"}, {0x1EE1, "o"},
    {0x1EE3, "o"}, {0x1EE5, "u"}, {0x1EE7, "u"}, {0x1EE9, "u"}, {0x1EEB, "u"}, {0x1EED, "u"},
    {0x1EEF, "u"}, {0x1EF1, "u"}, {0x1EF3, "y"}, {0x1EF5, "y"}, {0x1EF7, "y"}, {0x1EF9, "y"},
};
// clang-format on

// What an ASCII byte is to the cutting.
enum TAscii : uint8_t { kOther, kWord, kDigit };
// Value-initialised, so every byte not set below is kOther (0).
constexpr std::array<uint8_t, 128> kAscii = [] {
  std::array<uint8_t, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = kWord;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = kWord;
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
  table['_'] = kWord;
  return table;
}();

bool isWordChar(char32_t c) {
  if (c < 0x80) return kAscii[c] != kOther;
  if (c >= 0x300 && c <= 0x36F) return true;  // the marks "e\u0301" is written with
  return Xapian::Unicode::is_wordchar(c);
}

// Unlike isWordChar, digits and "_" are not letters; non-ASCII code points are letters when their
// Xapian category lies between UPPERCASE_LETTER and OTHER_LETTER.
bool isLetter(char32_t c) {
  if (c < 0x80) return kAscii[c] == kWord && c != '_';
  const auto category = Xapian::Unicode::get_category(c);
  return category >= Xapian::Unicode::UPPERCASE_LETTER && category <= Xapian::Unicode::OTHER_LETTER;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// A byte that may continue a word: symbols end where none follows.
bool isWordByte(char b) {
  // Any non-ASCII byte counts without decoding, so "C++" directly followed by "é" is not a symbol.
  const auto u = static_cast<unsigned char>(b);
  return u >= 0x80 || kAscii[u] != kOther;
}

bool isAsciiAlnum(char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'); }

// 'A' (65) + 32 is 'a' (97); other bytes, including UTF-8 bytes, pass unchanged.
char lowerAscii(char b) { return b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b; }

class TSplitter {
 public:
  TSplitter(std::string_view text, ITokenSink& sink) : text_(text), sink_(sink) {}

  // Each CJK character becomes its own token, with its bytes as typed rather than folded; skipped
  // bytes advance by one, or by the length of a non-word character.
  void run() {
    size_t i = 0;
    const size_t n = text_.size();
    while (i < n) {
      const auto b = static_cast<unsigned char>(text_[i]);
      if (b < 0x80) {
        if (kAscii[b] == kOther) {
          ++i;
        } else {
          i = word(i);
        }
        continue;
      }
      char32_t c = 0;
      const size_t length = decode(i, c);
      if (!isWordChar(c)) {
        i += length;
      } else if (isCjk(c)) {
        term_.assign(text_.substr(i, length));
        emit(TTokenKind::Cjk, i, i + length);
        i += length;
      } else {
        i = word(i);
      }
    }
  }

 private:
  // The code point at `i` and its length; an invalid byte is one character that is no word character.
  size_t decode(size_t i, char32_t& c) const {
    const size_t length = core::decodeUtf8Sequence(text_, i, c);
    // A length of 0 marks an invalid sequence; returning 1 makes the caller step past a single
    // byte.
    if (length == 0) {
      c = 0xFFFD;
      return 1;
    }
    return length;
  }

  // Past the end it returns 0, which is neither a letter nor a digit, so the apostrophe and
  // decimal rules fail at the end of the text.
  char32_t at(size_t i) const {
    char32_t c = 0;
    if (i >= text_.size()) return 0;
    decode(i, c);
    return c;
  }

  // Returns the byte index where the word ends; term_ holds the folded word, and only the bytes
  // from start to that end belong to it.
  size_t word(size_t start) {
    term_.clear();
    size_t i = start;
    char32_t previous = 0;
    const size_t n = text_.size();
    while (i < n) {
      const auto b = static_cast<unsigned char>(text_[i]);
      char32_t c = b;
      size_t length = 1;
      if (b < 0x80) {
        if (kAscii[b] != kOther) {  // the common case, without decoding or folding
          term_ += lowerAscii(static_cast<char>(b));
          previous = c;
          ++i;
          continue;
        }
      } else {
        // A CJK character ends the word, so "abc文" gives the word "abc" and then a CJK token.
        length = decode(i, c);
        if (isWordChar(c) && !isCjk(c)) {
          appendFolded(term_, c);
          previous = c;
          i += length;
          continue;
        }
      }
      // "don't", "l'homme", "3.14", "1,000": the mark between stays inside the word.
      if ((c == '\'' || c == 0x2019) && isLetter(previous)) {
        // Needs a letter on both sides: "don't" stays whole, but "dogs'" and "'90" do not. U+2019
        // is stored as an ASCII apostrophe.
        const char32_t next = at(i + length);
        if (isLetter(next) && !isCjk(next)) {
          term_ += '\'';
          i += length;
          continue;
        }
      }
      // previous still holds the digit before the mark, so "1.2.3" is also read as one word.
      if ((c == '.' || c == ',') && isDigit(previous) && isDigit(at(i + 1))) {
        term_ += static_cast<char>(c);
        i += length;
        continue;
      }
      break;
    }
    const size_t end = i;
    // term_ can be empty when the run holds only combining marks, which folding drops; an
    // over-long word emits no Word token but can still yield symbols.
    const bool stored = !term_.empty() && term_.size() <= kMaxWordBytes;
    // Only a word next to "-", ".", "+" or "#", or "operator", can be part of a symbol.
    const std::string_view t = text_;
    const bool symbol = (start > 0 && (t[start - 1] == '-' || t[start - 1] == '.')) ||
                        (end < n && (t[end] == '+' || t[end] == '#')) || term_ == "operator";
    // word_ keeps the word because symbols() overwrites term_.
    if (symbol) word_ = term_;
    // The Word token goes out before any symbol, matching the order ITokenSink promises.
    if (stored) emit(TTokenKind::Word, start, end);
    if (symbol) symbols(start, end);
    return end;
  }

  // The symbols the word just read (in word_) is part of. The hyphenated tail of a "--" option is read as
  // words too.
  void symbols(size_t start, size_t end) {
    const std::string_view t = text_;
    const size_t n = t.size();
    // True only when the first byte is an ASCII letter; digits and "_" do not qualify.
    const bool asciiLetterFirst = isAsciiAlnum(t[start]) && !isDigit(t[start]);
    // "--help", "--no-color": two hyphens after a space or the start.
    if (start >= 2 && t[start - 1] == '-' && t[start - 2] == '-' && isAsciiAlnum(t[start]) &&
        (start == 2 || (!isWordByte(t[start - 3]) && t[start - 3] != '-'))) {
      // Takes letters, digits, "_" and single hyphens followed by an alphanumeric, so "--no-color"
      // is read to its end.
      size_t e = start;
      while (e < n && (isAsciiAlnum(t[e]) || t[e] == '_' || (t[e] == '-' && e + 1 < n && isAsciiAlnum(t[e + 1])))) ++e;
      // For "--help" at the start of the text, start is 2 and e is 6, giving 4 + 2 = 6 bytes, well
      // under kMaxWordBytes.
      if (e - start + 2 <= kMaxWordBytes && (e == n || !isWordByte(t[e]))) {
        term_ = "--";
        for (size_t k = start; k < e; ++k) term_ += lowerAscii(t[k]);
        emit(TTokenKind::Symbol, start - 2, e);
      }
    }
    // The remaining symbols need an ASCII letter first and a folded word of at most 32 bytes.
    if (!asciiLetterFirst || word_.size() > 32) return;
    // Every byte of the word must be an ASCII alphanumeric or "_", so words with accents or an
    // apostrophe give no ".", "++", "#" or operator symbol.
    bool ascii = true;
    for (size_t k = start; k < end; ++k) ascii = ascii && (isAsciiAlnum(t[k]) || t[k] == '_');
    if (!ascii) return;
    // ".NET", ".gitignore": a dot after a space or the start.
    if (start >= 1 && t[start - 1] == '.' && (start == 1 || (!isWordByte(t[start - 2]) && t[start - 2] != '.'))) {
      // ".NET" gives ".net", with a range that includes the dot; "a.net" and "..net" are excluded
      // by the check on the byte before the dot.
      term_ = "." + word_;
      emit(TTokenKind::Symbol, start - 1, end);
    }
    // "C++", "g++", "C#", "F#".
    if (end + 1 < n && t[end] == '+' && t[end + 1] == '+' && (end + 2 == n || !isWordByte(t[end + 2]))) {
      // "C++" gives "c++" with the range covering both plus signs; when "++" matches, the "#" case
      // is not tried.
      term_ = word_ + "++";
      emit(TTokenKind::Symbol, start, end + 2);
    } else if (end < n && t[end] == '#' && (end + 1 == n || (!isWordByte(t[end + 1]) && t[end + 1] != '#'))) {
      // A second "#" excludes the symbol, so "C##" gives none.
      term_ = word_ + "#";
      emit(TTokenKind::Symbol, start, end + 1);
    }
    // "operator<<", "operator==", "operator()", "operator->*": the longest operator written there.
    if (word_ == "operator") {
      // clang-format off
      static constexpr std::string_view kOperators[] = {
          "<<=", ">>=", "->*", "<=>", "()", "[]", "<<", ">>", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=",
          "-=", "*=", "/=", "%=", "&=", "|=", "^=", "->", "+", "-", "*", "/", "%", "^", "&", "|", "~", "!", "=",
          "<", ">"};
      // clang-format on
      for (const std::string_view op : kOperators) {
        // Longer operators come before the shorter ones they start with ("<<=", "<<", "<"), so the
        // first match is the longest; an operator after a space ("operator <<") does not match.
        if (t.substr(end, op.size()) != op) continue;
        const size_t e = end + op.size();
        // Shorter operators are not tried either: "operator-based" matches "-", which is followed
        // by "b", so no symbol is emitted.
        if (e < n && isWordByte(t[e])) break;  // "operator-based" is a word with a hyphen
        term_ = word_;
        term_ += op;
        emit(TTokenKind::Symbol, start, e);
        break;
      }
    }
  }

  // The token's Term views term_, which the next word or symbol overwrites, so the view is valid
  // only during the sink's call.
  void emit(TTokenKind kind, size_t start, size_t end) {
    TToken token;
    token.Kind = kind;
    token.Term = term_;
    token.Start = start;
    token.End = end;
    sink_.token(token);
  }

  std::string_view text_;
  ITokenSink& sink_;
  std::string term_;
  std::string word_;
};

// Latin words in a publication of a language whose rules only know another script follow English rules.
bool stemsOnlyOtherScripts(std::string_view language) {
  return language == "ru" || language == "ar" || language == "hy" || language == "ta" || language == "ne" ||
         language == "el";
}

// A language Xapian does not know makes the constructor throw, and English rules are used instead.
Xapian::Stem makeStem(std::string_view language) {
  try {
    return Xapian::Stem(std::string(language));
  } catch (const Xapian::Error&) {
    return Xapian::Stem("en");
  }
}

// Heterogeneous lookups: the stem cache is asked with views.
struct TStringHash {
  using is_transparent = void;
  // With is_transparent and std::equal_to<>, cache.find() accepts a string_view without building a
  // std::string.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

}  // namespace

void splitTerms(std::string_view text, ITokenSink& sink) { TSplitter(text, sink).run(); }

// The order of the checks matters: ASCII first, then combining marks are dropped, then full-width
// forms are mapped, then everything else is lower-cased before the table lookup.
void appendFolded(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += lowerAscii(static_cast<char>(c));
    return;
  }
  if (c >= 0x300 && c <= 0x36F) return;
  if (c >= 0xFF01 && c <= 0xFF5E) {  // full-width forms of ASCII, as CJK input methods type them
    // U+FF21 minus 0xFEE0 is 0x41, "A", which is then lower-cased to "a".
    out += lowerAscii(static_cast<char>(c - 0xFEE0));
    return;
  }
  if (c == 0x2019 || c == 0x2018) {
    out += '\'';
    return;
  }
  const auto lower = static_cast<char32_t>(Xapian::Unicode::tolower(c));
  if (lower == 0x451) {  // Russian "ё" is written "е" as often as not
    out += "\xD0\xB5";
    return;
  }
  // Only the ranges that hold table entries are searched; any other code point is appended as its
  // lower case in UTF-8.
  if ((lower >= 0xC0 && lower < 0x250) || (lower >= 0x1E00 && lower < 0x1F00)) {
    const auto* fold = std::lower_bound(std::begin(kFolds), std::end(kFolds), lower,
                                        [](const TFold& f, char32_t letter) { return f.Letter < letter; });
    if (fold != std::end(kFolds) && fold->Letter == lower) {
      out += fold->Plain;
      return;
    }
  }
  core::appendUtf8(out, lower);
}

// Invalid bytes are dropped here, whereas splitTerms treats them as separators.
std::string foldText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = core::decodeUtf8Sequence(text, i, c);
    if (length == 0) {
      ++i;
      continue;
    }
    appendFolded(out, c);
    i += length;
  }
  return out;
}

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3040 && c <= 0x31FF && c != 0x30FB) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFFDC) || (c >= 0x20000 && c <= 0x3FFFF);
}

// latin is set in the constructor; cyrillic always uses Russian rules; cache maps each folded word
// to its stem.
struct TStemmer::TImpl {
  std::string language;
  Xapian::Stem latin;
  Xapian::Stem cyrillic{"ru"};
  std::unordered_map<std::string, std::string, TStringHash, std::equal_to<>> cache;
  std::string same;  // answer for words no rule applies to
};

TStemmer::TStemmer(std::string_view language) : impl_(std::make_unique<TImpl>()) {
  impl_->language = stemLanguage(language);
  // For languages whose rules cover only another script, Latin words use English rules; Cyrillic
  // words still go to cyrillic.
  impl_->latin = makeStem(stemsOnlyOtherScripts(impl_->language) ? "en" : impl_->language);
}

TStemmer::~TStemmer() = default;

const std::string& TStemmer::language() const { return impl_->language; }

// The returned reference points into the cache, so it stays valid only until a later call clears
// the cache.
const std::string& TStemmer::stem(std::string_view word) {
  // A publication has some tens of thousands of distinct words; beyond that the cache starts again.
  static constexpr size_t kMaxCached = 200000;
  if (const auto found = impl_->cache.find(word); found != impl_->cache.end()) return found->second;
  if (impl_->cache.size() >= kMaxCached) impl_->cache.clear();
  bool letters = false, cyrillic = false;
  for (size_t i = 0; i < word.size(); ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    // A word made only of ASCII digits ("2024") is returned as its own stem; any other byte, such
    // as the dot in "3.14", sends the word to a stemmer.
    letters = letters || !isDigit(static_cast<char32_t>(b));
    // U+0400 to U+04FF are written with the lead bytes D0 to D3.
    cyrillic = cyrillic || (b >= 0xD0 && b <= 0xD3);
  }
  std::string key(word);
  // A single Cyrillic lead byte anywhere in the word sends the whole word to the Russian rules.
  std::string stem = !letters ? key : cyrillic ? impl_->cyrillic(key) : impl_->latin(key);
  // An empty stem falls back to the word itself, so a stem is never empty.
  if (stem.empty()) stem = key;
  return impl_->cache.emplace(std::move(key), std::move(stem)).first->second;
}

std::string stemLanguage(std::string_view lang) {
  std::string code;
  // Keeps only the part before the first "-" or "_", in lower case: "de-AT" gives "de", "PT_br"
  // gives "pt".
  for (const char c : lang.substr(0, lang.find_first_of("-_"))) code += lowerAscii(c);
  if (code == "nb" || code == "nn") code = "no";
  static constexpr std::string_view kKnown[] = {"ar", "ca", "da", "de", "el", "en", "es", "eu", "fi",
                                                "fr", "ga", "hu", "hy", "id", "it", "lt", "ne", "nl",
                                                "no", "pt", "ro", "ru", "sv", "ta", "tr"};
  for (const std::string_view known : kKnown)
    if (code == known) return makeStem(code).is_none() ? "en" : code;
  return "en";
}

// The low 10 bits of an LCID hold the primary language: 0x0407 & 0x3FF is 0x07, which gives "de".
// The code then still goes through stemLanguage.
std::string stemLanguageOfLcid(uint32_t lcid) {
  // clang-format off
  static constexpr std::pair<uint32_t, std::string_view> kPrimary[] = {
      {0x01, "ar"}, {0x03, "ca"}, {0x06, "da"}, {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0A, "es"},
      {0x0B, "fi"}, {0x0C, "fr"}, {0x0E, "hu"}, {0x10, "it"}, {0x13, "nl"}, {0x14, "no"}, {0x16, "pt"},
      {0x18, "ro"}, {0x19, "ru"}, {0x1D, "sv"}, {0x1F, "tr"}, {0x21, "id"}, {0x27, "lt"}, {0x2B, "hy"},
      {0x2D, "eu"}, {0x3C, "ga"}, {0x49, "ta"}, {0x61, "ne"}};
  // clang-format on
  for (const auto& [primary, code] : kPrimary)
    if ((lcid & 0x3FF) == primary) return stemLanguage(code);
  return "en";
}

}  // namespace lumora::search

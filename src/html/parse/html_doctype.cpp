#include "html/parse/html_doctype.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace lumora::html {

namespace {

// The declaration lies in the first bytes; a page that hides it behind more comments than this is old anyway.
constexpr size_t kScanLimit = 8192;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

bool containsNoCase(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (startsWithNoCase(text.substr(i), part)) return true;
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

class TScanner {
 public:
  explicit TScanner(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  std::string_view rest() const { return text_.substr(pos_); }
  void skip(size_t n) { pos_ = std::min(text_.size(), pos_ + n); }
  void skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_])) ++pos_;
  }
  // Moves past the next Terminator; false when there is none.
  bool skipPast(std::string_view terminator) {
    const size_t at = text_.find(terminator, pos_);
    if (at == std::string_view::npos) return false;
    pos_ = at + terminator.size();
    return true;
  }
  bool skipWord(std::string_view word) {
    if (!startsWithNoCase(rest(), word)) return false;
    skip(word.size());
    return true;
  }
  // A quoted literal ("..." or '...'), or nothing when none stands here.
  bool quoted(std::string& out) {
    if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const char quote = text_[pos_++];
    const size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos) return false;
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool standardsFor(const std::string& publicId, bool hasSystemId) {
  if (publicId.empty()) return true;
  // An identifier that names no HTML DTD at all ("XSLT-compat", what XSLT writes for HTML5) is a page of
  // today for browsers too: their list of old identifiers holds only HTML ones.
  if (!containsNoCase(publicId, "HTML")) return true;
  if (startsWithNoCase(publicId, "-//W3C//DTD XHTML")) return true;
  if (startsWithNoCase(publicId, "-//W3C//DTD HTML 4.01//")) return true;
  if (startsWithNoCase(publicId, "-//W3C//DTD HTML 4.01 Transitional//") ||
      startsWithNoCase(publicId, "-//W3C//DTD HTML 4.01 Frameset//"))
    return hasSystemId;
  return false;
}

// ASCII view of the start, without a byte-order mark: UTF-16 puts a zero byte beside each ASCII character.
std::string asciiStart(std::string_view text) {
  std::string ascii;
  for (size_t i = 0; i < text.size() && i < kScanLimit; ++i) {
    if (text[i] != '\0') ascii.push_back(text[i]);
  }
  if (startsWithNoCase(ascii, "\xEF\xBB\xBF")) ascii.erase(0, 3);
  else if (startsWithNoCase(ascii, "\xFF\xFE") || startsWithNoCase(ascii, "\xFE\xFF")) ascii.erase(0, 2);
  return ascii;
}

}  // namespace

bool isStandardsDoctype(std::string_view text) {
  const std::string ascii = asciiStart(text);
  TScanner s(ascii);
  for (;;) {
    s.skipBlanks();
    if (s.skipWord("<?")) {
      if (!s.skipPast("?>")) return false;
    } else if (s.skipWord("<!--")) {
      if (!s.skipPast("-->")) return false;
    } else {
      break;
    }
  }
  if (!s.skipWord("<!DOCTYPE")) return false;
  s.skipBlanks();
  if (!s.skipWord("html")) return false;
  const std::string_view after = s.rest();
  if (after.empty() || !(isBlank(after[0]) || after[0] == '>')) return false;  // "htmlx" is another type
  s.skipBlanks();
  std::string publicId, systemId;
  bool hasSystemId = false;
  if (s.skipWord("PUBLIC")) {
    s.skipBlanks();
    if (!s.quoted(publicId)) return false;
    s.skipBlanks();
    hasSystemId = s.quoted(systemId);
  } else if (s.skipWord("SYSTEM")) {
    s.skipBlanks();
    hasSystemId = s.quoted(systemId);
  }
  s.skipBlanks();
  if (!s.skipWord(">")) return false;
  return standardsFor(publicId, hasSystemId);
}

bool isXhtmlDocument(std::string_view path, std::string_view text) {
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    const std::string_view extension = path.substr(dot);
    if ((extension.size() == 4 && startsWithNoCase(extension, ".xht")) ||
        (extension.size() == 6 && startsWithNoCase(extension, ".xhtml")))
      return true;
  }
  std::string ascii = asciiStart(text);
  TScanner s(ascii);
  s.skipBlanks();
  return s.skipWord("<?xml") && ascii.find("http://www.w3.org/1999/xhtml") != std::string::npos;
}

}  // namespace lumora::html

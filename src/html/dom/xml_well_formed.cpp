/*
 * Decides well-formedness in one forward pass with a cursor: TChecker::run steps over the text,
 * hands each "<" to markup and each "&" to reference, and keeps a stack of open element names as
 * views into the text. markup handles comments, CDATA, processing instructions, DOCTYPE, end tags
 * and start tags with their attributes; a false from any step ends the check at once. The result
 * is true only when a root element was seen and every element opened was closed.
 */
#include "html/dom/xml_well_formed.h"

#include <cctype>
#include <string>
#include <vector>

namespace lumora::html {

namespace {

bool isNameStart(unsigned char c) {
  // Any byte of 0x80 or above counts as a name character, so names in UTF-8 pass without decoding.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// How many of a tag's first attributes are compared for repeats.
constexpr size_t kCheckedAttributes = 64;

class TChecker {
 public:
  explicit TChecker(std::string_view text) : s_(text) {}

  bool run() {
    // A UTF-8 byte-order mark is skipped, so it is not taken for text before the root.
    if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    bool rootSeen = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '<') {
        if (!markup(rootSeen)) return false;
      } else if (c == '&') {
        if (!reference()) return false;
      } else {
        // Outside the root only blanks.
        if (open_.empty() && !isBlank(c)) return false;
        ++i_;
      }
    }
    return rootSeen && open_.empty();
  }

 private:
  bool skipPast(std::string_view end) {
    const size_t at = s_.find(end, i_);
    if (at == std::string_view::npos) return false;
    i_ = at + end.size();
    return true;
  }

  std::string_view name() {
    const size_t start = i_;
    if (i_ >= s_.size() || !isNameStart(static_cast<unsigned char>(s_[i_]))) return {};
    while (i_ < s_.size() && isNameChar(static_cast<unsigned char>(s_[i_]))) ++i_;
    return s_.substr(start, i_ - start);
  }

  void blanks() {
    while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
  }

  bool reference() {
    ++i_;  // "&"
    if (i_ < s_.size() && s_[i_] == '#') {
      ++i_;
      // Only a lower-case "x" marks a hex reference, and at least one digit must follow before the
      // ";".
      const bool hex = i_ < s_.size() && s_[i_] == 'x';
      if (hex) ++i_;
      const size_t start = i_;
      while (i_ < s_.size() && (std::isxdigit(static_cast<unsigned char>(s_[i_])) != 0)) ++i_;
      if (i_ == start) return false;
    } else if (name().empty()) {
      return false;
    }
    if (i_ >= s_.size() || s_[i_] != ';') return false;
    ++i_;
    return true;
  }

  bool markup(bool& rootSeen) {
    const std::string_view rest = s_.substr(i_);
    if (rest.starts_with("<!--")) return skipPast("-->");
    // A CDATA section counts only inside the root element.
    if (rest.starts_with("<![CDATA[")) return !open_.empty() && skipPast("]]>");
    if (rest.starts_with("<?")) return skipPast("?>");
    if (rest.starts_with("<!DOCTYPE")) {
      // A DOCTYPE after the root element has started fails.
      if (rootSeen) return false;
      // An internal subset in brackets may hold ">".
      size_t depth = 0;
      for (i_ += 9; i_ < s_.size(); ++i_) {
        if (s_[i_] == '[') ++depth;
        else if (s_[i_] == ']' && depth > 0) --depth;
        else if (s_[i_] == '>' && depth == 0) break;
      }
      if (i_ >= s_.size()) return false;
      ++i_;
      return true;
    }
    ++i_;  // "<"
    if (i_ < s_.size() && s_[i_] == '/') {
      ++i_;
      const std::string_view n = name();
      blanks();
      // The end tag must name the innermost open element exactly, letter case included: "<a></A>"
      // fails.
      if (n.empty() || open_.empty() || open_.back() != n || i_ >= s_.size() || s_[i_] != '>') return false;
      open_.pop_back();
      ++i_;
      return true;
    }
    const std::string_view n = name();
    if (n.empty()) return false;
    // An empty stack means this start tag is the root.
    if (open_.empty()) {
      if (rootSeen) return false;  // a second root
      rootSeen = true;
    }
    attributes_.clear();
    for (;;) {
      // spaced records whether a blank came before this point, so "<a b='1'c='2'>" fails: each
      // attribute must be set off from what precedes it.
      const bool spaced = i_ < s_.size() && isBlank(s_[i_]);
      blanks();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == '>') {
        ++i_;
        open_.push_back(n);
        return true;
      }
      if (s_.substr(i_).starts_with("/>")) {
        i_ += 2;
        // A self-closing tag is never pushed, so it needs no end tag; a self-closing root
        // completes the document.
        return true;
      }
      if (!spaced) return false;
      const std::string_view attribute = name();
      if (attribute.empty()) return false;
      // Repeats are looked for among the first attributes only: a tag of thousands costs no more than that.
      if (attributes_.size() < kCheckedAttributes) {
        for (std::string_view seen : attributes_)
          if (seen == attribute) return false;
        attributes_.push_back(attribute);
      }
      blanks();
      if (i_ >= s_.size() || s_[i_] != '=') return false;
      ++i_;
      blanks();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return false;
      const char quote = s_[i_++];
      while (i_ < s_.size() && s_[i_] != quote) {
        // A "<" inside a value fails, and an "&" there must start a whole reference.
        if (s_[i_] == '<') return false;
        if (s_[i_] == '&') {
          if (!reference()) return false;
        } else {
          ++i_;
        }
      }
      if (i_ >= s_.size()) return false;
      ++i_;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  // open_ and attributes_ hold views into s_, so the text must outlive the checker;
  // isWellFormedXml keeps the checker only for the one call.
  std::vector<std::string_view> open_;
  std::vector<std::string_view> attributes_;
};

}  // namespace

bool isWellFormedXml(std::string_view text) { return TChecker(text).run(); }

}  // namespace lumora::html

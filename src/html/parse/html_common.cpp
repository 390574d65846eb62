/*
 * Keeps text together with the source position of each of its characters, and holds the attributes
 * of the tag being read. TCharCollection gathers raw bytes. TokenObj gathers 16-bit text, either
 * decoded byte by byte through a table or converted in one go from a TCharCollection, and its
 * position vector always runs parallel to the text. TAttributeList keeps entries past count_ as
 * storage for later tags and caches the lower-cased ID until addNew or Clear. utf8Attributes
 * copies a list and converts each value to UTF-8.
 */
#include "html/parse/html_common.h"

#include <algorithm>

#include "html/parse/html_codepage.h"

namespace lumora::html {

namespace {

// Room for a typical token before the first reallocation.
constexpr size_t kInitialCapacity = 300;

// Only A to Z change, so bytes of 0x80 and above, including multi-byte characters, pass through
// untouched.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Every byte up to and including space counts as blank, so control characters are stripped from
// both ends as well.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

TCharCollection::TCharCollection() {
  chars_.reserve(kInitialCapacity);
  positions_.reserve(kInitialCapacity);
}

// Positions count up one per byte, so "abc" added at 10 gets 10, 11, 12; chars_ and positions_
// keep the same length.
void TCharCollection::addRun(std::string_view bytes, int firstPos) {
  chars_.append(bytes);
  const size_t start = positions_.size();
  positions_.resize(start + bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) positions_[start + i] = firstPos + static_cast<int>(i);
}

void TCharCollection::concat(const TCharCollection& other) {
  chars_ += other.chars_;
  positions_.insert(positions_.end(), other.positions_.begin(), other.positions_.end());
}

TokenObj::TokenObj() {
  text_.reserve(kInitialCapacity);
  positions_.reserve(kInitialCapacity);
}

// Both vectors are resized before the loop and then filled in place. The table is indexed by any
// unsigned byte, so it must hold 256 entries.
void TokenObj::addDecodedRun(const unsigned char* bytes, size_t count, int firstPos, const char16_t* table) {
  const size_t start = text_.size();
  text_.resize(start + count);
  positions_.resize(start + count);
  for (size_t i = 0; i < count; ++i) {
    text_[start + i] = table[bytes[i]];
    positions_[start + i] = firstPos + static_cast<int>(i);
  }
}

// The byte positions are passed alongside the bytes so the converter can give each resulting
// character a position.
void TokenObj::addString(const TCharCollection& bytes, int codePage) {
  appendWide(bytes.asString(), codePage, text_, bytes.positions().data(), &positions_);
}

TAttributeList::TAttributeList(const TAttributeList& other) { *this = other; }

TAttributeList& TAttributeList::operator=(const TAttributeList& other) {
  // Without this check, Clear would reset count_ on the source too, and the loop would copy
  // nothing, emptying the list.
  if (this == &other) return *this;
  Clear();
  items_.reserve(other.count_);
  for (size_t i = 0; i < other.count_; ++i) addNew() = other[i];
  TagPos = other.TagPos;
  return *this;
}

// The vector grows only when every stored entry is in use, which may move existing entries. A
// reused entry still holds an earlier tag's data, so each field is reset. idKnown_ is dropped
// because the new attribute may be the ID.
TAttribute& TAttributeList::addNew() {
  if (count_ == items_.size()) items_.emplace_back();
  TAttribute& a = items_[count_++];
  a.Which = OtherAttribute;
  a.WhichName.clear();
  a.Name.clear();
  a.Value = 0;
  a.CodePage = 0;
  idKnown_ = false;
  return a;
}

// items_ keeps its storage so that the next tag reuses it.
void TAttributeList::Clear() {
  count_ = 0;
  TagPos = -1;
  idKnown_ = false;
  id_.clear();
}

// A linear scan that returns the first match, so a repeated attribute after it is ignored.
const TAttribute* TAttributeList::find(Symb sy) const {
  for (size_t i = 0; i < count_; ++i) {
    if (items_[i].Which == sy) return &items_[i];
  }
  return nullptr;
}

std::vector<std::string> TAttributeList::asStrings() const {
  std::vector<std::string> lines;
  lines.reserve(count_);
  for (size_t i = 0; i < count_; ++i) lines.push_back(items_[i].WhichName + "=" + items_[i].Name);
  return lines;
}

// For example, "  Main  big " trims to "main  big", which splits into "main" and "big". The empty
// piece between the two spaces is skipped because its space is at 0. Sorting gives "big.main", so
// the same set of classes yields the same key in any order.
std::string TAttributeList::theClass() const {
  const TAttribute* a = find(ClassSy);
  if (a == nullptr) return {};
  const std::string value = lowerAscii(trim(a->Name));
  if (value.find(' ') == std::string::npos) return value;
  std::vector<std::string_view> words;
  std::string_view rest(value);
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    if (space != 0) words.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  std::sort(words.begin(), words.end());
  std::string joined;
  for (std::string_view w : words) {
    joined += '.';
    joined += w;
  }
  return joined.empty() ? joined : joined.substr(1);
}

// Unlike CLASS, the value is lower-cased but not trimmed. The mutable cache lasts until addNew or
// Clear.
const std::string& TAttributeList::theID() const {
  if (!idKnown_) {
    const TAttribute* a = find(IdSy);
    id_ = a ? lowerAscii(a->Name) : std::string();
    idKnown_ = true;
  }
  return id_;
}

std::string TAttributeList::theTitle() const {
  const TAttribute* a = find(TitleSy);
  return a ? a->Name : std::string();
}

TAttributeList utf8Attributes(const TAttributeList& attributes) {
  TAttributeList out;
  out.TagPos = attributes.TagPos;
  out.reserve(attributes.count());
  for (size_t i = 0; i < attributes.count(); ++i) {
    const TAttribute& a = attributes[i];
    TAttribute& n = out.addNew();
    n = a;
    // Values with code page 0 or already in UTF-8 are copied as they are; any other value goes
    // through 16-bit text into UTF-8.
    if (a.CodePage != kUtf8CodePage && a.CodePage != 0) {
      n.Name = wideToUtf8(toWide(a.Name, a.CodePage));
      n.CodePage = kUtf8CodePage;
    }
  }
  return out;
}

}  // namespace lumora::html

/*
 * Builds and queries the table of names behind a mounted archive. add() appends each name to one
 * block, names_, and records its offset, length and payload. finish() then adds folder nodes for
 * the prefixes, sorts everything by the lower-cased name, breaking ties by raw bytes, and drops
 * exact duplicates. exact() and find() then binary-search that order with TFoldedLess. TTreeSource
 * turns a name into a payload through exact() and leaves the reading to its readFile().
 */
#include "publication/name_tree.h"

#include <algorithm>
#include <limits>

#include "core/paths.h"

namespace lumora::publication {

namespace {

// Orders names without regard to case first, so every spelling of one name sits together.
struct TFoldedLess {
  // equal_range needs this comparison to order names as finish() does, by their ASCII-lower-cased
  // bytes. Otherwise lookups miss stored names.
  const TNameTree& tree;
  bool operator()(const TNameTree::TNode& a, std::string_view b) const {
    return core::compareIgnoreAsciiCase(tree.name(a), b) < 0;
  }
  bool operator()(std::string_view a, const TNameTree::TNode& b) const {
    return core::compareIgnoreAsciiCase(a, tree.name(b)) < 0;
  }
};

}  // namespace

std::string safeEntryName(std::string_view stored) {
  std::string out;
  // The parts come from core::foldedPathParts and are joined back with "/". A name with no parts
  // left gives "".
  for (const std::string_view part : core::foldedPathParts(stored, true)) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

bool TNameTree::add(std::string_view name, bool folder, uint32_t payload) {
  // Offset and length must fit in uint32_t. With names_ already 4294967290 bytes long, a 10-byte
  // name is refused, and the block is left as it was.
  if (name.size() > std::numeric_limits<uint32_t>::max() - names_.size()) return false;
  nodes_.push_back(TNode{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()),
                         folder ? TNode::kFolder : payload});
  names_ += name;
  return true;
}

void TNameTree::finish() {
  // The folders a name implies are prefixes of it: they share its bytes in the block of names.
  const size_t given = nodes_.size();
  for (size_t i = 0; i < given; ++i) {
    const TNode node = nodes_[i];
    const std::string_view whole = name(node);
    for (size_t slash = whole.find('/'); slash != std::string_view::npos; slash = whole.find('/', slash + 1)) {
      // The previous name usually implies the same folders: skip what it already gave.
      if (i > 0 && name(nodes_[i - 1]).substr(0, slash + 1) == whole.substr(0, slash + 1)) continue;
      // A folder reuses its name's bytes: "a/b/c" at offset 0 gives "a" as (0,1) and "a/b" as
      // (0,3).
      nodes_.push_back(TNode{node.offset, static_cast<uint32_t>(slash), TNode::kFolder});
    }
  }
  // Sorted by a lower-case copy of the names, which compares as plain bytes; stable, so of equal names the
  // one given first stays (an entry before the folders it implies).
  std::string folded = names_;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::stable_sort(nodes_.begin(), nodes_.end(), [&](const TNode& a, const TNode& b) {
    const int order = std::string_view(folded)
                          .substr(a.offset, a.length)
                          .compare(std::string_view(folded).substr(b.offset, b.length));
    // Raw bytes break ties, so "A.html" and "a.html" both stay, adjacent. Exact duplicates compare
    // equal and keep the order they were given in.
    return order != 0 ? order < 0 : name(a) < name(b);
  });
  nodes_.erase(
      std::unique(nodes_.begin(), nodes_.end(), [this](const TNode& a, const TNode& b) { return name(a) == name(b); }),
      nodes_.end());
  nodes_.shrink_to_fit();
  names_.shrink_to_fit();  // grown by doubling while names came in
}

const TNameTree::TNode* TNameTree::exact(std::string_view wanted) const {
  const auto [first, last] = std::equal_range(nodes_.begin(), nodes_.end(), wanted, TFoldedLess{*this});
  for (auto it = first; it != last; ++it)
    if (name(*it) == wanted) return &*it;
  return nullptr;
}

// An empty name is the top folder, which has no node of its own.
std::optional<std::string> TNameTree::find(std::string_view wanted) const {
  if (wanted.empty()) return std::string();
  const auto [first, last] = std::equal_range(nodes_.begin(), nodes_.end(), wanted, TFoldedLess{*this});
  if (first == last) return std::nullopt;
  auto best = first;
  size_t bestAgreement = 0;
  for (auto it = first; it != last; ++it) {
    const std::string_view stored = name(*it);
    // Names equal without regard to ASCII case have the same length, so wanted is never read past
    // its end.
    const size_t agreement = std::mismatch(stored.begin(), stored.end(), wanted.begin()).first - stored.begin();
    if (agreement == stored.size()) return std::string(stored);
    // Example: for "Text/ch1.html" among "TEXT/CH1.HTML" and "Text/Ch1.html", the second agrees
    // for 6 bytes and the first for 1, so the second is chosen. Ties keep the earlier one.
    if (agreement > bestAgreement) best = it, bestAgreement = agreement;
  }
  return std::string(name(*best));
}

std::string TNameTree::topFolder() const {
  if (nodes_.size() < 2) return {};
  const std::string_view firstName = name(nodes_.front());
  // Every name lies under the top folder, so the sorted first name's first part is the only
  // candidate.
  const std::string_view top = firstName.substr(0, firstName.find('/'));
  const TNode* topNode = exact(top);
  if (!topNode || !topNode->isFolder()) return {};
  for (const TNode& node : nodes_) {
    const std::string_view n = name(node);
    // Example: "book/a.html" and "book/b.html" give "book", but a file "bookish.html" next to them
    // gives "".
    if (n != top && (n.size() <= top.size() || n.compare(0, top.size(), top) != 0 || n[top.size()] != '/')) return {};
  }
  return std::string(top);
}

bool TTreeSource::isFile(std::string_view name) const {
  const TNameTree::TNode* node = tree_.exact(name);
  return node && !node->isFolder();
}

std::optional<std::string> TTreeSource::readNamed(std::string_view name, uint64_t maxBytes, bool startOnly,
                                                  std::string* error) const {
  const TNameTree::TNode* node = tree_.exact(name);
  if (!node || node->isFolder()) {
    // A folder and an unknown name fail differently, so the caller's error says which one it was.
    if (error) *error = node ? "a folder" : "not found";
    return std::nullopt;
  }
  return readFile(node->payload, maxBytes, startOnly, error);
}

std::optional<std::string> TTreeSource::read(std::string_view name, uint64_t maxBytes, std::string* error) const {
  return readNamed(name, maxBytes, false, error);
}

std::optional<std::string> TTreeSource::readStart(std::string_view name, uint64_t maxBytes, std::string* error) const {
  return readNamed(name, maxBytes, true, error);
}

}  // namespace lumora::publication

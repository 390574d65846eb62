#pragma once
// A small XML reader for the files that describe a book (its container, package, navigation document,
// NCX and encryption list): the whole text read into a tree of elements and text, bounded in depth and in
// nodes, with no recursion. Names stay as written ("dc:title"); a caller asks by the local part, as the
// few vocabularies it reads have no names that clash across their namespaces. What is not well-formed is
// refused with the line and what is wrong, since a package that is not well-formed cannot be trusted to
// say which files are the book.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::publication {

struct TXmlAttribute {
  std::string name;   // as written, with its prefix
  std::string value;  // references decoded
};

struct TXmlNode {
  static constexpr uint32_t kNone = UINT32_MAX;
  bool isText = false;
  std::string name;  // an element's name as written; a text node's text (references decoded)
  std::vector<TXmlAttribute> attributes;
  std::vector<uint32_t> children;  // in document order
  uint32_t parent = kNone;

  // The name without its prefix ("title" for "dc:title").
  std::string_view localName() const;
  // The value of the attribute whose name, or whose name without its prefix, is `local`; null without one.
  const std::string* attribute(std::string_view local) const;
};

class TXmlTree {
 public:
  // Limits far above any book's own files: a hostile one costs no more than this.
  static constexpr size_t kMaxDepth = 256;
  static constexpr size_t kMaxNodes = 1u << 20;

  // Reads `text` (UTF-8, a byte-order mark allowed). On failure error() says what is wrong and the tree is
  // empty.
  explicit TXmlTree(std::string_view text);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The root element is node 0 when ok().
  const std::vector<TXmlNode>& nodes() const { return nodes_; }
  const TXmlNode& node(uint32_t index) const { return nodes_[index]; }

  // The element children of `parent` whose local name is `local`.
  std::vector<uint32_t> children(uint32_t parent, std::string_view local) const;
  // The first element below `parent` (at any depth, in document order) whose local name is `local`.
  uint32_t findFirst(uint32_t parent, std::string_view local) const;
  // Every element below `parent`, at any depth, in document order, whose local name is `local`.
  std::vector<uint32_t> findAll(uint32_t parent, std::string_view local) const;
  // The text inside `element` at any depth, its runs of white space made one space and trimmed.
  std::string text(uint32_t element) const;

 private:
  void read(std::string_view text);
  std::string error_;
  std::vector<TXmlNode> nodes_;
};

}  // namespace lumora::publication

#pragma once
// A tree written back as HTML that every reader of tags takes the same way: each element with its start and
// end tag (a void element with its start tag only), texts escaped, the content of SCRIPT, STYLE and the like
// as it was. The document builder reads a page of today this way, so that the end-tag rules of the tree
// builder hold for it whatever its markup left implied.

#include <string>
#include <utility>
#include <vector>

#include "html/dom/html_tree.h"

namespace lumora::html {

struct TWrittenTree {
  // A UTF-8 byte-order mark, "<!DOCTYPE html>" and the tree; every text and attribute value as UTF-8.
  std::string Text;
  // The byte offset of each written element's start tag ("<") in Text, in document order, with its node.
  std::vector<std::pair<int, TNodeId>> Starts;
  // By node: the byte offset of the element's end tag, or of what follows its start tag when it has none;
  // -1 for a node not written as an element.
  std::vector<int> Ends;

  // The element whose start tag is at byte offset Pos, or kNoNode.
  TNodeId nodeAt(int pos) const;
};

TWrittenTree writeTree(const TElementTree& tree);

}  // namespace lumora::html

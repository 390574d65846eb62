/*
 * Holds a page's nodes in one vector and links them as a tree by index: each node names its
 * parent, first and last child and neighbours. make appends a node unlinked, insert and detach
 * keep the link fields on both sides consistent, and moveChildren is built from the two.
 * numberSiblings is a separate pass over the finished tree that fills the position counts
 * selectors read; insert and detach leave those counts as they are, so the pass runs after the
 * tree has its final shape. outline walks the links without recursion to print the tree.
 */
#include "html/dom/html_tree.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace lumora::html {

// The name is compared exactly, so callers pass it in lower case.
bool isVoidElement(std::string_view name) {
  static constexpr std::string_view kVoid[] = {"area",  "base",  "basefont", "bgsound", "br",    "col",    "embed",
                                               "frame", "hr",    "img",      "image",   "input", "keygen", "link",
                                               "meta",  "param", "source",   "track",   "wbr",   "panel",  "page"};
  return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

bool isRawTextElement(std::string_view name) {
  return name == "script" || name == "style" || name == "xmp" || name == "iframe" || name == "noembed" ||
         name == "noframes" || name == "plaintext";
}

// Node 0 is the root html element, marked implied; root() returns 0 on this basis.
TElementTree::TElementTree() {
  TNode html;
  html.Sy = HtmlSy;
  html.Name = "html";
  html.Implied = true;
  nodes_.push_back(std::move(html));
}

TNodeId TElementTree::make(TNode node) {
  // Any links the caller left in Node are cleared, so a copy of an existing node does not join
  // that node's tree.
  node.Parent = node.FirstChild = node.LastChild = node.Previous = node.Next = kNoNode;
  nodes_.push_back(std::move(node));
  return static_cast<TNodeId>(nodes_.size() - 1);
}

void TElementTree::insert(TNodeId parent, TNodeId child, TNodeId before) {
  TNode& c = nodes_[child];
  TNode& p = nodes_[parent];
  c.Parent = parent;
  if (before == kNoNode) {
    c.Previous = p.LastChild;
    c.Next = kNoNode;
    if (p.LastChild != kNoNode) nodes_[p.LastChild].Next = child;
    else p.FirstChild = child;
    p.LastChild = child;
    return;
  }
  // Before must already be a child of Parent; inserting ahead of it never changes the parent's
  // LastChild, only FirstChild when Before was first.
  TNode& b = nodes_[before];
  c.Previous = b.Previous;
  c.Next = before;
  if (b.Previous != kNoNode) nodes_[b.Previous].Next = child;
  else p.FirstChild = child;
  b.Previous = child;
}

void TElementTree::detach(TNodeId child) {
  TNode& c = nodes_[child];
  // A node in no parent is left as it is.
  if (c.Parent == kNoNode) return;
  TNode& p = nodes_[c.Parent];
  if (c.Previous != kNoNode) nodes_[c.Previous].Next = c.Next;
  else p.FirstChild = c.Next;
  if (c.Next != kNoNode) nodes_[c.Next].Previous = c.Previous;
  else p.LastChild = c.Previous;
  c.Parent = c.Previous = c.Next = kNoNode;
}

void TElementTree::moveChildren(TNodeId from, TNodeId to) {
  // Always taking the current first child keeps the children's order at the end of To, and the
  // loop ends once From is empty.
  while (nodes_[from].FirstChild != kNoNode) {
    const TNodeId child = nodes_[from].FirstChild;
    detach(child);
    insert(to, child);
  }
}

void TElementTree::numberSiblings() {
  // Counts of each name among one parent's children: by symbol where the name has one of its own (H1 to H6
  // share theirs), stamped with the parent so nothing is cleared between parents; by name otherwise.
  std::vector<uint32_t> bySymbol(SymbCount, 0);
  // stamp[sy] holds the parent that bySymbol[sy] is counting for; a different parent restarts it
  // at 0. E.g. two P children of node 3 leave bySymbol[P] = 2 with stamp 3, and at node 7's first
  // P the stamp differs, so the count starts again and gives 1.
  std::vector<TNodeId> stamp(SymbCount, kNoNode);
  std::unordered_map<std::string_view, uint32_t> byName;
  for (TNodeId p = 0; p < nodes_.size(); ++p) {
    TNode& parent = nodes_[p];
    if (parent.FirstChild == kNoNode) continue;
    byName.clear();
    const auto counter = [&](const TNode& child) -> uint32_t& {
      const auto sy = static_cast<size_t>(child.Sy);
      // Unknown tags and headings count by name, so h2 and h3 are told apart; byName is cleared
      // for each parent.
      if (child.Sy == UnknownSy || child.Sy == HSy || sy >= SymbCount) return byName[child.Name];
      if (stamp[sy] != p) {
        stamp[sy] = p;
        bySymbol[sy] = 0;
      }
      return bySymbol[sy];
    };
    uint32_t count = 0;
    // The first pass numbers the element children in order and leaves count and each counter at
    // their totals; text nodes are skipped and get no numbers.
    for (TNodeId c = parent.FirstChild; c != kNoNode; c = nodes_[c].Next) {
      TNode& child = nodes_[c];
      if (!child.isElement()) continue;
      child.Index = ++count;
      child.TypeIndex = ++counter(child);
    }
    // The second pass copies the totals to each element: three LI children each get Siblings 3 and
    // TypeCount 3.
    for (TNodeId c = parent.FirstChild; c != kNoNode; c = nodes_[c].Next) {
      TNode& child = nodes_[c];
      if (!child.isElement()) continue;
      child.Siblings = count;
      child.TypeCount = counter(child);
    }
  }
  // The root has no siblings: it is the first and last of its kind.
  nodes_[0].Index = nodes_[0].Siblings = nodes_[0].TypeIndex = nodes_[0].TypeCount = 1;
}

TNodeId TElementTree::childNamed(TNodeId parent, std::string_view name) const {
  for (TNodeId c = nodes_[parent].FirstChild; c != kNoNode; c = nodes_[c].Next)
    if (nodes_[c].is(name)) return c;
  return kNoNode;
}

std::string TElementTree::outline(TNodeId from) const {
  // Iterative, so a deep tree costs no stack.
  std::string out;
  TNodeId node = from;
  while (node != kNoNode) {
    const TNode& n = nodes_[node];
    if (n.isElement()) {
      out += n.Name;
      if (n.FirstChild != kNoNode) {
        out += '(';
        node = n.FirstChild;
        continue;
      }
    } else {
      out += '"' + n.Text + '"';
    }
    // Up to the next sibling, closing the brackets of the elements left.
    while (node != from && nodes_[node].Next == kNoNode) {
      node = nodes_[node].Parent;
      out += ')';
    }
    if (node == from) break;
    node = nodes_[node].Next;
    out += ' ';
  }
  return out;
}

}  // namespace lumora::html

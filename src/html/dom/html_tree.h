#pragma once
// The element tree of a page: every element with its attributes and every run of text, in document order,
// as the tree builder (parse/html_tree_builder.h) made it. Selectors that look at what follows an element
// (`:last-child`, `~`, `:empty`) and styles that close with their element need the whole tree before any
// style is worked out.
//
// Nodes live in one array and name each other by index, so a tree of a big page is a few allocations and
// its nodes stay put while it grows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/parse/html_common.h"
#include "html/parse/html_symbols.h"

namespace lumora::html {

using TNodeId = uint32_t;
inline constexpr TNodeId kNoNode = UINT32_MAX;

enum class TNodeKind : uint8_t { Element, Text };

struct TNode {
  TNodeKind Kind = TNodeKind::Element;
  Symb Sy = UnknownSy;  // an element's start symbol; UnknownSy for a tag the lexer has no symbol for
  std::string Name;     // an element's name in lower case ("h2", "nav", "svg")
  TNodeId Parent = kNoNode;
  TNodeId FirstChild = kNoNode;
  TNodeId LastChild = kNoNode;
  TNodeId Previous = kNoNode;
  TNodeId Next = kNoNode;
  int SourcePos = 0;     // the "<" of an element's start tag (of the tag that implied it), a text's first character
  bool Implied = false;  // made without a start tag of its own (html, head, body, tbody, a reopened element)
  TAttributeList Attributes;  // values as UTF-8
  std::string Text;           // a text node's characters as UTF-8
  // Places among the parent's element children, counted from 1, filled by numberSiblings: among all of
  // them (Index of Siblings) and among those of the same name (TypeIndex of TypeCount).
  uint32_t Index = 0, Siblings = 0, TypeIndex = 0, TypeCount = 0;

  bool isElement() const { return Kind == TNodeKind::Element; }
  bool is(std::string_view name) const { return Kind == TNodeKind::Element && Name == name; }
};

// Whether an element of this name has no content and no end tag (BR, IMG, INPUT, META, ...).
bool isVoidElement(std::string_view name);
// Whether an element's content is text up to its end tag, markup and all (SCRIPT, STYLE, XMP, ...).
bool isRawTextElement(std::string_view name);

class TElementTree {
 public:
  // A tree holding only its root element, "html".
  TElementTree();

  TNodeId root() const { return 0; }
  const TNode& operator[](TNodeId id) const { return nodes_[id]; }
  TNode& operator[](TNodeId id) { return nodes_[id]; }
  size_t size() const { return nodes_.size(); }

  // A new node, in no parent yet.
  TNodeId make(TNode node);
  // Puts Child (in no parent) into Parent, before Before (kNoNode: at the end).
  void insert(TNodeId parent, TNodeId child, TNodeId before = kNoNode);
  // Takes Child out of its parent; it stays in the array, in no parent.
  void detach(TNodeId child);
  // Moves every child of From to the end of To.
  void moveChildren(TNodeId from, TNodeId to);

  // Fills every element's Index, Siblings, TypeIndex and TypeCount (selectors such as :nth-child read them).
  void numberSiblings();

  // The first child element named Name, or kNoNode.
  TNodeId childNamed(TNodeId parent, std::string_view name) const;

  // The tree in one line, for tests and the dump tool: elements by name with their children in brackets,
  // texts in quotes (spaces as they are), e.g. html(head body(p("a" b("c")))).
  std::string outline(TNodeId from = 0) const;

 private:
  std::vector<TNode> nodes_;
};

}  // namespace lumora::html

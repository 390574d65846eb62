/*
 * Serialises an element tree to HTML text in one iterative depth-first walk, recording where each
 * element's tags land. writeTree emits start tags through writeStartTag and texts through
 * escapeText, or as they are inside SCRIPT-like parents, noting each start offset in Starts and
 * each end offset in Ends; nodeAt later maps an offset back to its node by binary search over
 * Starts. Content of a DETAILS without OPEN, other than its first SUMMARY, is left out with all it
 * contains.
 */
#include "html/dom/html_tree_writer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace lumora::html {
namespace {

// Elements whose first line end the reader drops: one is written back before a text that starts with one.
bool dropsFirstLineEnd(std::string_view n) { return n == "pre" || n == "listing" || n == "textarea"; }

void escapeText(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
}

bool isAttributeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

void writeStartTag(std::string& out, const TNode& n) {
  out += '<';
  out += n.Name;
  for (size_t i = 0; i < n.Attributes.count(); ++i) {
    const TAttribute& a = n.Attributes[i];
    // Attributes whose name is empty or holds characters other than letters, digits and "-_:." are
    // left out; the name is written in lower case and the value, taken from a.Name, in double
    // quotes.
    if (a.WhichName.empty() || !std::all_of(a.WhichName.begin(), a.WhichName.end(), isAttributeNameChar)) continue;
    out += ' ';
    for (const char c : a.WhichName) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    out += "=\"";
    for (const char c : a.Name) {
      if (c == '&') out += "&amp;";
      else if (c == '"') out += "&quot;";
      else out += c;
    }
    out += '"';
  }
  out += '>';
}

// Whether Node is content of a DETAILS without OPEN other than its first SUMMARY.
bool hiddenInDetails(const TElementTree& tree, TNodeId node) {
  const TNodeId parent = tree[node].Parent;
  if (parent == kNoNode || !tree[parent].is("details")) return false;
  const TAttributeList& a = tree[parent].Attributes;
  for (size_t i = 0; i < a.count(); ++i)
    if (a[i].WhichName == "OPEN") return false;
  // Only the first SUMMARY child stays visible; text children and any later SUMMARY are hidden
  // like other content.
  return tree.childNamed(parent, "summary") != node;
}

// Offsets are ints; text longer than INT_MAX reports INT_MAX.
int offset(const std::string& out) { return static_cast<int>(std::min<size_t>(out.size(), INT_MAX)); }

}  // namespace

TNodeId TWrittenTree::nodeAt(int pos) const {
  // Starts is sorted because each start tag is written after the previous one and takes at least
  // one byte; an offset that is not exactly a start gives kNoNode.
  const auto it = std::lower_bound(Starts.begin(), Starts.end(), pos,
                                   [](const std::pair<int, TNodeId>& s, int p) { return s.first < p; });
  return it != Starts.end() && it->first == pos ? it->second : kNoNode;
}

TWrittenTree writeTree(const TElementTree& tree) {
  TWrittenTree w;
  std::string& out = w.Text;
  // Every offset recorded below counts these prefix bytes.
  out = "\xEF\xBB\xBF<!DOCTYPE html>";
  w.Ends.assign(tree.size(), -1);
  // Iterative, so a deep tree costs no stack.
  TNodeId node = tree.root();
  for (;;) {
    const TNode& n = tree[node];
    bool descend = false;
    if (hiddenInDetails(tree, node)) {
      // Not written: a closed DETAILS shows its summary only.
    } else if (n.isElement()) {
      w.Starts.emplace_back(offset(out), node);
      writeStartTag(out, n);
      if (isVoidElement(n.Name)) {
        // A void element gets no end tag; its Ends is the offset just after its start tag.
        w.Ends[node] = offset(out);
      } else if (n.FirstChild != kNoNode) {
        const TNode& first = tree[n.FirstChild];
        if (dropsFirstLineEnd(n.Name) && !first.isElement() && !first.Text.empty() && first.Text[0] == '\n')
          out += '\n';
        descend = true;
      } else {
        // Ends points at the "<" of the end tag about to be written.
        w.Ends[node] = offset(out);
        out += "</" + n.Name + '>';
      }
    } else {
      const TNode& parent = tree[n.Parent];
      if (isRawTextElement(parent.Name)) out += n.Text;
      else escapeText(out, n.Text);
    }
    if (descend) {
      node = n.FirstChild;
      continue;
    }
    // Up to the next sibling, closing the elements left on the way.
    while (node != tree.root() && tree[node].Next == kNoNode) {
      node = tree[node].Parent;
      w.Ends[node] = offset(out);
      out += "</" + tree[node].Name + '>';
    }
    if (node == tree.root()) break;
    node = tree[node].Next;
  }
  return w;
}

}  // namespace lumora::html

/*
 * Parses a whole XML text into a flat vector of nodes in document order, each element holding its
 * children's indices and its parent's, with no recursion. read() walks the text once, keeping a
 * stack of open element indices. On the first malformed construct it records the line and the
 * reason, and the constructor then empties the tree. The queries depend on that order: subtreeEnd
 * finds where an element's descendants stop, so findFirst, findAll and text each scan one
 * contiguous range of indices. References in text and attribute values are decoded as they are
 * read, while CDATA text is kept as written.
 */
#include "publication/xml_tree.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"

namespace lumora::publication {

namespace {

// Only the four XML white-space characters count here; other control or Unicode spaces are text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name runs until one of these bytes, so after its first byte it may hold digits, dots and
// hyphens.
bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\''; }

bool startsName(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Every byte from 0x80 up is accepted, so a name may start with any UTF-8 encoded character.
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// Character and the five predefined entity references decoded. A name XML does not predefine (an XHTML
// page's "&nbsp;", declared in a DTD we do not read) is kept as written rather than refusing the file.
std::string decodeReferences(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      out += raw[i++];
      continue;
    }
    const size_t semicolon = raw.find(';', i);
    // Without a semicolon within 12 bytes of the '&', that is for names of up to 11 characters,
    // the '&' is copied as an ordinary byte and scanning goes on after it.
    if (semicolon == std::string_view::npos || semicolon - i > 12) {
      out += raw[i++];
      continue;
    }
    const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) {
        out += c;
        done = true;
      }
    }
    // Numeric form: "&#65;" and "&#x41;" both give "A". A bare "&#;" or "&#x;" has no digits,
    // stays invalid and is copied as written.
    if (!done && name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      uint32_t code = 0;
      bool valid = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; k < name.size() && valid; ++k) {
        const char c = name[k];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        valid = digit >= 0;
        // Capping at 0x110000 stops a long run of digits from wrapping the value, and the capped
        // value still lies outside the range, so it becomes U+FFFD below.
        if (valid) code = std::min<uint32_t>(code * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x110000);
      }
      if (valid) {
        // NUL, values past U+10FFFF and UTF-16 surrogate halves cannot be written as UTF-8
        // characters, so each becomes the replacement character.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        core::appendUtf8(out, code);
        done = true;
      }
    }
    // An unknown name such as "&nbsp;" reaches this point undone: only its '&' is copied here, and
    // the rest follows as plain bytes on later turns.
    if (done) {
      i = semicolon + 1;
    } else {
      out += raw[i++];
    }
  }
  return out;
}

}  // namespace

std::string_view TXmlNode::localName() const {
  const std::string_view n = name;
  const size_t colon = n.find(':');
  // Only the first colon splits the name, so "a:b:c" gives "b:c".
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Attributes are tried in the order written, and the first match wins, whether it matches the full
// name or the part after its first colon.
const std::string* TXmlNode::attribute(std::string_view local) const {
  for (const TXmlAttribute& a : attributes) {
    const std::string_view n = a.name;
    const size_t colon = n.find(':');
    if (n == local || (colon != std::string_view::npos && n.substr(colon + 1) == local)) return &a.value;
  }
  return nullptr;
}

TXmlTree::TXmlTree(std::string_view text) {
  read(text);
  // A partial tree is never kept, so nodes() is empty whenever ok() is false.
  if (!error_.empty()) nodes_.clear();
}

void TXmlTree::read(std::string_view text) {
  // Positions, and so the line numbers in errors, count from the byte after a skipped byte-order
  // mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<uint32_t> open;  // the elements not yet closed
  bool rootClosed = false;
  size_t pos = 0;
  const auto fail = [&](const std::string& what) {
    // The line is 1 plus the number of newlines before the failing position.
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
    error_ = "line " + std::to_string(line) + ": " + what;
  };
  const auto addNode = [&](TXmlNode node) -> bool {
    if (nodes_.size() >= kMaxNodes) {
      fail("more than " + std::to_string(kMaxNodes) + " elements and texts");
      return false;
    }
    node.parent = open.empty() ? TXmlNode::kNone : open.back();
    // The new node's index is nodes_.size() before the push, and it is recorded in the parent
    // first, so children stay in ascending document order.
    if (!open.empty()) nodes_[open.back()].children.push_back(static_cast<uint32_t>(nodes_.size()));
    nodes_.push_back(std::move(node));
    return true;
  };
  const auto addText = [&](std::string_view raw) -> bool {
    if (raw.empty()) return true;
    if (open.empty()) {
      // White space around the root is dropped; any other text there is refused.
      if (std::all_of(raw.begin(), raw.end(), isSpace)) return true;
      fail("text outside the root element");
      return false;
    }
    TXmlNode node;
    node.isText = true;
    node.name = std::string(raw);
    return addNode(std::move(node));
  };
  const auto readName = [&]() -> std::string_view {
    const size_t start = pos;
    // A name is read only when its first byte may start one. Otherwise pos stays put and the empty
    // result tells the caller that no name is there.
    if (pos < text.size() && startsName(text[pos]))
      while (pos < text.size() && !endsName(text[pos])) ++pos;
    return text.substr(start, pos - start);
  };
  const auto skipSpace = [&] {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
  };

  while (pos < text.size()) {
    if (text[pos] != '<') {
      const size_t end = std::min(text.find('<', pos), text.size());
      const std::string_view raw = text.substr(pos, end - pos);
      // A run with no '&' is copied as it is, which skips the decode pass.
      if (!addText(raw.find('&') == std::string_view::npos ? std::string(raw) : decodeReferences(raw))) return;
      pos = end;
      continue;
    }
    const std::string_view rest = text.substr(pos);
    if (rest.substr(0, 4) == "<!--") {
      const size_t end = text.find("-->", pos + 4);
      if (end == std::string_view::npos) return fail("a comment is not closed");
      pos = end + 3;
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      const size_t end = text.find("]]>", pos + 9);
      if (end == std::string_view::npos) return fail("a CDATA section is not closed");
      // This is checked before addText so that the error gets its own message; the section's
      // content is kept undecoded.
      if (open.empty()) return fail("a CDATA section outside the root element");
      if (!addText(text.substr(pos + 9, end - pos - 9))) return;
      pos = end + 3;
    } else if (rest.substr(0, 2) == "<?") {
      // Processing instructions, the XML declaration among them, are skipped whole.
      const size_t end = text.find("?>", pos + 2);
      if (end == std::string_view::npos) return fail("a processing instruction is not closed");
      pos = end + 2;
    } else if (rest.substr(0, 2) == "<!") {
      // A document type declaration, its internal subset in brackets (quoted text may hold either).
      if (!nodes_.empty()) return fail("a declaration after the root element started");
      // Brackets are counted so that a '>' inside the internal subset does not end the
      // declaration, and quoted literals are skipped so that their brackets and '>' are not
      // counted.
      int depth = 0;
      char quote = 0;
      for (pos += 2; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          break;
        }
      }
      if (pos >= text.size()) return fail("a declaration is not closed");
      ++pos;
    } else if (rest.substr(0, 2) == "</") {
      pos += 2;
      const std::string_view name = readName();
      skipSpace();
      if (name.empty() || pos >= text.size() || text[pos] != '>') return fail("a malformed end tag");
      // An end tag must match the innermost open name exactly, prefix included: "</title>" does
      // not close "<dc:title>".
      if (open.empty() || nodes_[open.back()].name != name)
        return fail("</" + std::string(name) + "> does not close " +
                    (open.empty() ? std::string("an open element") : "<" + nodes_[open.back()].name + ">"));
      ++pos;
      open.pop_back();
      // Once the stack empties the root is closed, and any later start tag fails as a second root.
      if (open.empty()) rootClosed = true;
    } else {
      ++pos;
      TXmlNode element;
      element.name = std::string(readName());
      if (element.name.empty()) return fail("a \"<\" that starts no tag");
      if (rootClosed) return fail("a second root element <" + element.name + ">");
      bool empty = false;
      for (;;) {
        // Remembering pos lets the check below demand white space before each attribute, so "<a
        // b='1'c='2'>" fails at "c".
        const size_t before = pos;
        skipSpace();
        if (pos >= text.size()) return fail("the tag <" + element.name + "> is not closed");
        if (text[pos] == '>') {
          ++pos;
          break;
        }
        if (text.substr(pos, 2) == "/>") {
          pos += 2;
          empty = true;
          break;
        }
        if (pos == before) return fail("attributes of <" + element.name + "> are not separated by space");
        const std::string_view name = readName();
        skipSpace();
        if (name.empty() || pos >= text.size() || text[pos] != '=')
          return fail("a malformed attribute in <" + element.name + ">");
        ++pos;
        skipSpace();
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
          return fail("an attribute value of <" + element.name + "> is not quoted");
        // The value ends at the next quote of the same kind, so a double-quoted value may hold
        // single quotes and the reverse.
        const size_t end = text.find(text[pos], pos + 1);
        if (end == std::string_view::npos) return fail("an attribute value of <" + element.name + "> is not closed");
        const std::string_view raw = text.substr(pos + 1, end - pos - 1);
        if (raw.find('<') != std::string_view::npos) return fail("a \"<\" inside an attribute value");
        element.attributes.push_back({std::string(name), decodeReferences(raw)});
        pos = end + 1;
      }
      // The stack holds at most kMaxDepth open elements, so an element one level deeper is refused
      // before it is added.
      if (open.size() >= kMaxDepth) return fail("elements nested deeper than " + std::to_string(kMaxDepth));
      if (!addNode(std::move(element))) return;
      // A self-closing element is added but never opened; when nothing is open, it is the whole
      // root.
      if (empty) {
        if (open.empty()) rootClosed = true;
      } else {
        open.push_back(static_cast<uint32_t>(nodes_.size() - 1));
      }
    }
  }
  // Two checks run once the text ends: every element must be closed, and a text of only a prolog
  // or comments has no node at all.
  if (!open.empty()) return fail("the text ends before </" + nodes_[open.back()].name + ">");
  if (nodes_.empty()) return fail("no root element");
}

std::vector<uint32_t> TXmlTree::children(uint32_t parent, std::string_view local) const {
  std::vector<uint32_t> found;
  for (const uint32_t child : nodes_[parent].children)
    if (!nodes_[child].isText && nodes_[child].localName() == local) found.push_back(child);
  return found;
}

// Nodes are stored in document order, so the nodes below an element are the ones after it up to the next
// node that is not its descendant.
namespace {
// Following the last child down reaches the deepest last descendant, which is the highest index
// under the element. For example, <a><b/>x</a> is stored as a=0, b=1, x=2, so the walk goes from 0
// to 2 and returns 3.
uint32_t subtreeEnd(const std::vector<TXmlNode>& nodes, uint32_t element) {
  uint32_t last = element;
  while (!nodes[last].children.empty()) last = nodes[last].children.back();
  return last + 1;
}
}  // namespace

uint32_t TXmlTree::findFirst(uint32_t parent, std::string_view local) const {
  const uint32_t end = subtreeEnd(nodes_, parent);
  // The range starts after parent, so parent itself is never returned, even when its own name
  // matches.
  for (uint32_t i = parent + 1; i < end; ++i)
    if (!nodes_[i].isText && nodes_[i].localName() == local) return i;
  return TXmlNode::kNone;
}

std::vector<uint32_t> TXmlTree::findAll(uint32_t parent, std::string_view local) const {
  std::vector<uint32_t> found;
  const uint32_t end = subtreeEnd(nodes_, parent);
  for (uint32_t i = parent + 1; i < end; ++i)
    if (!nodes_[i].isText && nodes_[i].localName() == local) found.push_back(i);
  return found;
}

// Separate text nodes are joined with nothing between them, so "<p><b>x</b><i>y</i></p>" gives
// "xy", while " a \n b " gives "a b".
std::string TXmlTree::text(uint32_t element) const {
  std::string out;
  bool space = false;
  const uint32_t end = subtreeEnd(nodes_, element);
  for (uint32_t i = element + 1; i < end; ++i) {
    if (!nodes_[i].isText) continue;
    for (const char c : nodes_[i].name) {
      if (isSpace(c)) {
        // Space is noted only once something has been written, which drops leading space, and it
        // is written only before the next other character, which drops trailing space.
        space = !out.empty();
      } else {
        if (space) out += ' ';
        space = false;
        out += c;
      }
    }
  }
  return out;
}

}  // namespace lumora::publication

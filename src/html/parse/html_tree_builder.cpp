/*
 * Turns the lexer's token stream into an element tree by the HTML tree-construction rules. build
 * drives the loop, and each token goes to text, startTag or endTag; table content is routed
 * through tableStartTag and everything else through bodyStartTag, with every insert landing where
 * insertionPlace says. Two shared structures carry state between tokens: the stack of open
 * elements, whose bottom entry is always the root, and the list of formatting elements, with
 * kNoNode markers where a cell, caption or object starts. The content of script-like elements and
 * of TITLE or TEXTAREA is read straight from the lexer, outside the token loop.
 */
#include "html/parse/html_tree_builder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "html/parse/html_codepage.h"

namespace lumora::html {

namespace {

bool among(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Only lower-case names of two characters count, "h1" to "h6"; "h7" and "H1" do not.
bool isHeading(std::string_view n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

// Elements whose end tag a misplaced end tag does not reach past, and that end a search for an LI or DD.
bool isSpecial(std::string_view n) {
  return isHeading(n) ||
         among(n, {"address",    "applet",  "area",    "article", "aside",     "base",     "basefont", "bgsound",
                   "blockquote", "body",    "br",      "button",  "caption",   "center",   "col",      "colgroup",
                   "dd",         "details", "dir",     "div",     "dl",        "dt",       "embed",    "fieldset",
                   "figcaption", "figure",  "footer",  "form",    "frame",     "frameset", "head",     "header",
                   "hgroup",     "hr",      "html",    "iframe",  "img",       "input",    "li",       "link",
                   "listing",    "main",    "marquee", "menu",    "meta",      "nav",      "noembed",  "noframes",
                   "object",     "ol",      "p",       "param",   "plaintext", "pre",      "script",   "section",
                   "select",     "source",  "style",   "summary", "table",     "tbody",    "td",       "template",
                   "textarea",   "tfoot",   "th",      "thead",   "title",     "tr",       "track",    "ul",
                   "wbr",        "xmp",     "panel"});
}

// These are recorded in formatting_, reopened by reconstructFormatting, and their end tags go
// through adoptionAgency.
bool isFormatting(std::string_view n) {
  return among(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Start tags that close an open paragraph.
bool closesParagraph(std::string_view n) {
  return isHeading(n) ||
         among(n, {"address", "article", "aside",    "blockquote", "center", "details", "dialog",   "dir",
                   "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "header",   "hgroup",
                   "main",    "menu",    "nav",      "ol",         "p",      "section", "summary",  "ul",
                   "pre",     "listing", "form",     "table",      "hr",     "xmp",     "plaintext"});
}

// generateImpliedEnds pops these without needing their own end tag.
bool impliesEnd(std::string_view n) {
  return among(n, {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"});
}

// When the current node is one of these, text and stray start tags are placed before the table.
bool isTableContext(std::string_view n) { return among(n, {"table", "tbody", "thead", "tfoot", "tr"}); }

// Before the body exists, these go into the head and do not imply a body.
bool isHeadElement(std::string_view n) {
  return among(n, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "title"});
}

enum class TScope { Default, ListItem, Button, Table, Select };

// Decides where an inScope search stops. Table scope stops only at html, table and template;
// Select scope stops at anything except optgroup and option. The other scopes share the default
// set, with ol and ul added for ListItem and button added for Button.
bool bounds(TScope scope, std::string_view n) {
  switch (scope) {
    case TScope::Table: return among(n, {"html", "table", "template"});
    case TScope::Select: return !among(n, {"optgroup", "option"});
    default: break;
  }
  if (among(n, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"})) return true;
  if (scope == TScope::ListItem) return among(n, {"ol", "ul"});
  if (scope == TScope::Button) return n == "button";
  return false;
}

// Formatting elements nest at most this many deep in the list that reopens them: beyond it they are not
// reopened, so a page cannot make every later text reopen thousands of them.
constexpr size_t kMaxFormatting = 64;

// Holds the whole construction state for one document and is used once, through build.
class TTreeBuilder {
 public:
  // The lexer is held by reference and must outlive the builder; the options are copied.
  TTreeBuilder(THtmlLexer& lexer, const TTreeOptions& options) : L(lexer), options_(options) {}

  TElementTree build() {
    // The root stays at the bottom of open_ for the whole build: every pop loop here keeps at
    // least one entry.
    open_.push_back(tree_.root());
    try {
      // These lexer settings must be made before begin.
      L.KeepSpaces = true;
      L.KeepLineEnds = true;
      L.HyphenatedNames = true;
      L.begin();
      for (L.NextToken(); L.Sy != EofSy; L.NextToken()) token();
    } catch (const std::exception&) {
      // What was read stays in the tree.
    }
    ensureBody();
    tree_.numberSiblings();
    return std::move(tree_);
  }

 private:
  struct TTag {
    std::string Name;
    bool End = false;
    Symb Sy = UnknownSy;
  };

  static TTag tagNamed(std::string_view name, Symb sy = UnknownSy, bool end = false) {
    TTag t;
    t.Name = std::string(name);
    t.Sy = sy;
    t.End = end;
    return t;
  }

  // All heading levels share HSy, so the name comes from the lexer's level clamped to 1–6: level 9
  // gives "h6". A tag with no symbol keeps the lexer's own spelling.
  TTag currentTag() const {
    TTag t;
    if (L.Sy == HSy || L.Sy == HEndSy) {
      t.Name = "h" + std::to_string(std::clamp(L.HeadingLevel, 1, 6));
    } else if (L.Sy == UnknownSy) {
      t.Name = lowerAscii(L.tagName());
    } else {
      t.Name = lowerAscii(tagName(L.Sy));
    }
    // UnknownSy does not tell a start tag from an end tag, so the lexer is asked. An end tag
    // always gets Sy UnknownSy.
    t.End = L.Sy == UnknownSy ? L.endTag() : isEndTag(L.Sy);
    t.Sy = t.End ? UnknownSy : L.Sy;
    return t;
  }

  // --- Nodes ---

  TNodeId current() const { return open_.back(); }
  const TNode& node(TNodeId id) const { return tree_[id]; }
  const std::string& nameOf(TNodeId id) const { return tree_[id].Name; }

  // An implied element takes no attributes, because L.Attributes then belong to a different tag.
  // Its position is the current tag's.
  TNodeId makeElement(const TTag& tag, bool implied = false) {
    TNode n;
    n.Sy = tag.Sy;
    n.Name = tag.Name;
    n.SourcePos = L.TagPos;
    n.Implied = implied;
    if (!implied) n.Attributes = utf8Attributes(L.Attributes);
    return tree_.make(std::move(n));
  }

  // Where a new node goes: in the current node, or before the table when the current node is a table's
  // (content misplaced in a table is put before it).
  std::pair<TNodeId, TNodeId> insertionPlace() const {
    // When foster parenting is on and the current node is a table part, the stack is searched from
    // the top for a table. If that table has a parent, the new node goes into the parent just
    // before the table; if not, it goes into the element below the table on the stack. With no
    // table open, it goes into the root.
    const TNodeId target = current();
    if (!fosterParenting_ || !isTableContext(nameOf(target))) return {target, kNoNode};
    for (size_t i = open_.size(); i-- > 0;) {
      if (!node(open_[i]).is("table")) continue;
      const TNodeId table = open_[i];
      if (node(table).Parent != kNoNode) return {node(table).Parent, table};
      return {open_[i - 1], kNoNode};
    }
    return {open_.front(), kNoNode};
  }

  // At the depth limit, or for a void element, the element is inserted but not pushed, so later
  // content goes beside it.
  TNodeId insertElement(const TTag& tag, bool implied = false) {
    const TNodeId e = makeElement(tag, implied);
    const auto [parent, before] = insertionPlace();
    tree_.insert(parent, e, before);
    // Past the depth limit the element holds nothing: its content goes beside it.
    if (open_.size() < kMaxTreeDepth && !isVoidElement(tag.Name)) open_.push_back(e);
    return e;
  }

  TNodeId insertImplied(std::string_view name, Symb sy) { return insertElement(tagNamed(name, sy), true); }

  // Text next to a text sibling is joined to it: the tokens "a" then "b" make one node "ab". With
  // a before node, the sibling checked is the one just before the table.
  void insertText(const TokenObj& text) {
    if (text.count() == 0) return;
    const auto [parent, before] = insertionPlace();
    const TNodeId last = before == kNoNode ? node(parent).LastChild : node(before).Previous;
    if (last != kNoNode && !node(last).isElement()) {
      tree_[last].Text += wideToUtf8(text.S());
      return;
    }
    TNode t;
    t.Kind = TNodeKind::Text;
    t.SourcePos = text.positions().empty() ? L.TagPos : text.positions().front();
    t.Text = wideToUtf8(text.S());
    tree_.insert(parent, tree_.make(std::move(t)), before);
  }

  // --- The stack of open elements ---

  bool inScope(std::string_view name, TScope scope = TScope::Default) const {
    for (size_t i = open_.size(); i-- > 0;) {
      const std::string& n = nameOf(open_[i]);
      if (n == name) return true;
      if (bounds(scope, n)) return false;
    }
    return false;
  }
  bool headingInScope() const {
    for (size_t i = open_.size(); i-- > 0;) {
      const std::string& n = nameOf(open_[i]);
      if (isHeading(n)) return true;
      if (bounds(TScope::Default, n)) return false;
    }
    return false;
  }
  // Pops up to and including the nearest element of that name. If there is none, everything but
  // the root is popped, so callers check scope first.
  void popUntil(std::string_view name) {
    while (open_.size() > 1) {
      const bool found = nameOf(current()) == name;
      open_.pop_back();
      if (found) return;
    }
  }
  void popUntilHeading() {
    while (open_.size() > 1) {
      const bool found = isHeading(nameOf(current()));
      open_.pop_back();
      if (found) return;
    }
  }
  // Example: closing an li with the stack ..., li, p pops the p and stops at the li, which is left
  // for popUntil.
  void generateImpliedEnds(std::string_view except = {}) {
    while (open_.size() > 1 && impliesEnd(nameOf(current())) && nameOf(current()) != except) open_.pop_back();
  }
  void closeParagraph() {
    // Button scope, so an open p outside a BUTTON is not closed from inside it.
    if (!inScope("p", TScope::Button)) return;
    generateImpliedEnds("p");
    popUntil("p");
  }
  bool onStack(TNodeId id) const { return std::find(open_.begin(), open_.end(), id) != open_.end(); }
  void removeFromStack(TNodeId id) {
    if (const auto it = std::find(open_.begin(), open_.end(), id); it != open_.end()) open_.erase(it);
  }

  // --- Formatting elements (kNoNode in the list is a marker: a cell, caption or object starts afresh) ---

  void pushFormatting(TNodeId e) {
    size_t since = 0;
    // Counts the entries after the last marker; at 64, the new element stays in the tree and on
    // the stack but is not recorded.
    for (size_t i = formatting_.size(); i-- > 0 && formatting_[i] != kNoNode;) ++since;
    if (since < kMaxFormatting) formatting_.push_back(e);
  }
  // Pops through the last marker, including it; with no marker the list empties.
  void clearFormattingToMarker() {
    while (!formatting_.empty()) {
      const TNodeId last = formatting_.back();
      formatting_.pop_back();
      if (last == kNoNode) return;
    }
  }
  // Reopens formatting elements that were closed while still listed. The walk goes back to the
  // oldest unopened entry after the last marker or the last open entry; each entry from there on
  // is cloned into the insertion place, pushed, and replaces its list entry. After "<p><b>x</p>y",
  // the b is still listed but no longer open, so y gets a fresh b clone and stays bold.
  void reconstructFormatting() {
    if (formatting_.empty()) return;
    size_t i = formatting_.size() - 1;
    if (formatting_[i] == kNoNode || onStack(formatting_[i])) return;
    while (i > 0 && formatting_[i - 1] != kNoNode && !onStack(formatting_[i - 1])) --i;
    for (; i < formatting_.size(); ++i) {
      const TNodeId e = cloneElement(formatting_[i]);
      tree_[e].SourcePos = L.TagPos;
      const auto [parent, before] = insertionPlace();
      tree_.insert(parent, e, before);
      if (open_.size() < kMaxTreeDepth) open_.push_back(e);
      formatting_[i] = e;
    }
  }
  // The last formatting element named Name after the last marker, or kNoNode.
  TNodeId formattingNamed(std::string_view name) const {
    for (size_t i = formatting_.size(); i-- > 0 && formatting_[i] != kNoNode;)
      if (node(formatting_[i]).Name == name) return formatting_[i];
    return kNoNode;
  }

  // An end tag of a formatting element: the element ends, and the elements opened inside it that are still
  // open end with it and are opened again after it (HTML's adoption agency, bounded as HTML bounds it).
  void adoptionAgency(const TTag& tag) {
    // A current element of that name that is not in the list simply closes.
    if (nameOf(current()) == tag.Name &&
        std::find(formatting_.begin(), formatting_.end(), current()) == formatting_.end()) {
      open_.pop_back();
      return;
    }
    // Each pass moves the element one block outward. The loop runs at most 8 passes.
    for (int outer = 0; outer < 8; ++outer) {
      const TNodeId formattingElement = formattingNamed(tag.Name);
      if (formattingElement == kNoNode) return anyOtherEndTag(tag);
      // Listed but no longer open: it only leaves the list.
      if (!onStack(formattingElement)) {
        formatting_.erase(std::find(formatting_.begin(), formatting_.end(), formattingElement));
        return;
      }
      if (!inScope(tag.Name)) return;
      const size_t fePos =
          static_cast<size_t>(std::find(open_.begin(), open_.end(), formattingElement) - open_.begin());
      // The furthest block is the first special element above the formatting element on the stack.
      size_t furthest = fePos + 1;
      while (furthest < open_.size() && !isSpecial(nameOf(open_[furthest]))) ++furthest;
      // With no block inside, the formatting element and everything above it close, and it leaves
      // the list.
      if (furthest >= open_.size()) {
        open_.resize(fePos);
        formatting_.erase(std::find(formatting_.begin(), formatting_.end(), formattingElement));
        return;
      }
      const TNodeId furthestBlock = open_[furthest];
      // fePos is at least 1, because index 0 holds the root, which is never listed.
      const TNodeId commonAncestor = open_[fePos - 1];
      size_t bookmark = static_cast<size_t>(std::find(formatting_.begin(), formatting_.end(), formattingElement) -
                                            formatting_.begin());
      TNodeId lastNode = furthestBlock;
      size_t index = furthest;
      // Walks down the stack from the furthest block to the formatting element. Elements not in
      // the list are dropped from the stack, and after the third step listed ones also leave the
      // list. Each listed element is replaced by a clone in both the list and the stack, and the
      // chain built so far is moved into that clone.
      for (int inner = 1;; ++inner) {
        const TNodeId n = open_[--index];
        if (n == formattingElement) break;
        auto inList = std::find(formatting_.begin(), formatting_.end(), n);
        if (inner > 3 && inList != formatting_.end()) {
          if (static_cast<size_t>(inList - formatting_.begin()) < bookmark) --bookmark;
          formatting_.erase(inList);
          inList = formatting_.end();
        }
        if (inList == formatting_.end()) {
          open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
          continue;
        }
        const TNodeId copy = cloneElement(n);
        *inList = copy;
        open_[index] = copy;
        // The new formatting clone will sit just after the first clone made.
        if (lastNode == furthestBlock) bookmark = static_cast<size_t>(inList - formatting_.begin()) + 1;
        tree_.detach(lastNode);
        tree_.insert(copy, lastNode);
        lastNode = copy;
      }
      tree_.detach(lastNode);
      // A table part as common ancestor takes the chain by foster parenting, so it is briefly
      // pushed to let insertionPlace find the table.
      if (isTableContext(nameOf(commonAncestor))) {
        const bool saved = fosterParenting_;
        fosterParenting_ = true;
        open_.push_back(commonAncestor);
        const auto [parent, before] = insertionPlace();
        open_.pop_back();
        fosterParenting_ = saved;
        tree_.insert(parent, lastNode, before);
      } else {
        tree_.insert(commonAncestor, lastNode);
      }
      // The clone takes all the furthest block's children and becomes its only child. For
      // "<b>1<p>2</b>3</p>" the p moves beside b, a clone b' inside p holds "2", and the stack is
      // body, p, b'. The next pass then finds b' with no block above it and closes it, so "3" ends
      // up in p unbolded.
      const TNodeId copy = cloneElement(formattingElement);
      tree_.moveChildren(furthestBlock, copy);
      tree_.insert(furthestBlock, copy);
      const auto old = std::find(formatting_.begin(), formatting_.end(), formattingElement);
      if (static_cast<size_t>(old - formatting_.begin()) < bookmark) --bookmark;
      formatting_.erase(old);
      // The bookmark is clamped because earlier erases may have shortened the list.
      formatting_.insert(formatting_.begin() + static_cast<std::ptrdiff_t>(std::min(bookmark, formatting_.size())),
                         copy);
      removeFromStack(formattingElement);
      const auto fb = std::find(open_.begin(), open_.end(), furthestBlock);
      // The clone goes just above the furthest block, so content after the end tag is placed
      // inside the block.
      open_.insert(fb + 1, copy);
    }
  }

  // The copy is marked implied and is not placed in the tree; callers insert it.
  TNodeId cloneElement(TNodeId from) {
    TNode copy;
    copy.Sy = node(from).Sy;
    copy.Name = node(from).Name;
    copy.Attributes = node(from).Attributes;
    copy.SourcePos = node(from).SourcePos;
    copy.Implied = true;
    return tree_.make(std::move(copy));
  }

  void anyOtherEndTag(const TTag& tag) {
    // Walks down from the top, never reaching the root. A matching name closes that element and
    // everything above it; a special element found first means the end tag is ignored.
    for (size_t i = open_.size(); i-- > 1;) {
      const std::string& n = nameOf(open_[i]);
      if (n == tag.Name) {
        generateImpliedEnds(tag.Name);
        open_.resize(i);
        return;
      }
      if (isSpecial(n)) return;
    }
  }

  // --- Document structure ---

  TNodeId head() {
    // Made lazily and placed before the body when a body exists.
    if (head_ == kNoNode) {
      head_ = makeElement(tagNamed("head", HeadSy), true);
      tree_.insert(tree_.root(), head_, body_);
    }
    return head_;
  }
  void ensureBody() {
    // Creating the body resets the stack to the root and the body, so anything opened before it is
    // closed.
    if (body_ != kNoNode || frameset_) return;
    head();
    body_ = makeElement(tagNamed("body", BodySy), true);
    tree_.insert(tree_.root(), body_);
    open_.resize(1);
    open_.push_back(body_);
  }
  // Only attributes the node lacks are added; existing values win. <body class=a> followed by
  // <body class=b id=c> leaves class=a and id=c.
  void addMissingAttributes(TNodeId to) {
    const TAttributeList given = utf8Attributes(L.Attributes);
    TAttributeList& have = tree_[to].Attributes;
    for (size_t i = 0; i < given.count(); ++i) {
      bool present = false;
      for (size_t j = 0; j < have.count() && !present; ++j) present = have[j].WhichName == given[i].WhichName;
      if (!present) have.addNew() = given[i];
    }
  }

  // --- Tokens ---

  void token() {
    if (L.Sy == TextSy) return text();
    const TTag tag = currentTag();
    // A processing instruction (an XML declaration, "<?php ... ?>") reads as a tag without a name: HTML
    // takes it as a comment.
    if (tag.Name.empty()) return;
    if (tag.End) return endTag(tag);
    // The tree's size before startTag tells whether this tag made a node. Only when the node made
    // last is still current does a self-closing tag close it, and it also leaves the formatting
    // list.
    const size_t made = tree_.size();
    startTag(tag);
    // In XHTML "<div/>" is a DIV without content: the element just made ends here (and is not reopened).
    const TNodeId last = static_cast<TNodeId>(tree_.size() - 1);
    if (selfClosed() && tree_.size() > made && open_.size() > 1 && open_.back() == last) {
      open_.pop_back();
      if (!formatting_.empty() && formatting_.back() == last) formatting_.pop_back();
    }
  }

  // Self-closing syntax counts only with the Xml option; in plain HTML "<div/>" opens a DIV.
  bool selfClosed() const { return options_.Xml && L.selfClosing(); }

  // An empty token also counts as blank.
  static bool isBlank(const TokenObj& t) {
    return std::all_of(t.S().begin(), t.S().end(),
                       [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f'; });
  }

  void text() {
    // Before a body exists, whitespace is dropped, and so is all text in a frameset document; any
    // other text implies the body.
    if (body_ == kNoNode) {
      if (isBlank(L.Token) || frameset_) return;
      ensureBody();
    }
    // Applies to one token only: a leading newline right after PRE or LISTING is dropped, and the
    // rest is copied with its positions.
    if (skipNewline_) {
      skipNewline_ = false;
      if (!L.Token.S().empty() && L.Token.S()[0] == u'\n') {
        TokenObj rest;
        for (size_t i = 1; i < L.Token.count(); ++i) rest.addUnicodeChar(L.Token.S()[i], L.Token.positions()[i]);
        return text(rest);
      }
    }
    text(L.Token);
  }
  void text(const TokenObj& t) {
    // Whitespace inside a table part stays in place; other text is foster-parented and first
    // reopens the open formatting elements.
    if (isTableContext(nameOf(current())) && isBlank(t)) return insertText(t);
    fosterParenting_ = isTableContext(nameOf(current()));
    reconstructFormatting();
    insertText(t);
    fosterParenting_ = false;
  }

  void startTag(const TTag& tag) {
    const std::string& n = tag.Name;
    skipNewline_ = false;
    // Attributes of a repeated html tag merge into the root.
    if (n == "html") return addMissingAttributes(tree_.root());
    // A head tag only makes the head while neither head nor body exists; otherwise it is ignored.
    if (n == "head") return void(head_ == kNoNode && body_ == kNoNode ? (void)head() : (void)0);
    if (body_ == kNoNode && !frameset_) {
      if (isHeadElement(n)) return headElement(tag, head());
      if (n == "frameset") {
        frameset_ = true;
        head();
        return void(insertElement(tag));
      }
      if (n != "body") ensureBody();
    }
    // In a frameset document only frameset, frame and noframes are inserted; every other start tag
    // is dropped.
    if (frameset_) {
      if (n == "frameset" || n == "frame" || n == "noframes") insertElement(tag);
      return;
    }
    // The first body tag makes the real body with its attributes; later ones only add attributes
    // the body lacks.
    if (n == "body") {
      if (body_ == kNoNode) {
        head();
        body_ = makeElement(tag);
        tree_.insert(tree_.root(), body_);
        open_.resize(1);
        open_.push_back(body_);
      } else {
        addMissingAttributes(body_);
      }
      return;
    }
    // The table rules also apply when a tag that ends a cell or caption appears inside one.
    if (isTableContext(nameOf(current())) || inCellOrCaption(n)) {
      if (tableStartTag(tag)) return;
    }
    bodyStartTag(tag);
  }

  // Head content goes into the given node without being pushed, and its text is read immediately.
  void headElement(const TTag& tag, TNodeId into) {
    const TNodeId e = makeElement(tag);
    tree_.insert(into, e);
    if (isRawTextElement(tag.Name)) readRawText(e, tag.Name);
    else if (tag.Name == "title") readTextOnly(e, tag.Name);
    else if (tag.Name == "meta") metaCharset();
  }

  void metaCharset() {
    // A byte-order mark takes precedence: after one, a meta tag never changes the code page.
    if (!options_.MetaCharset || L.BomSeen) return;
    const TAttribute* equiv = L.Attributes.find(HttpEquivSy);
    const TAttribute* content = L.Attributes.find(ContentSy);
    // The http-equiv match ignores case and surrounding spaces; TextCodePage changes only when
    // applyContentType yields a result.
    if (equiv && content && lowerAscii(trimAscii(equiv->Name)) == "content-type") {
      if (const auto applied = L.applyContentType(content->Name)) L.TextCodePage = applied->CodePage;
    }
  }

  // A start tag inside a cell or caption that ends it (another cell, a row, a row group).
  bool inCellOrCaption(std::string_view n) const {
    return among(n, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"}) &&
           (inScope("td", TScope::Table) || inScope("th", TScope::Table) || inScope("caption", TScope::Table));
  }

  // Pops until one of the stops or html is current, never removing the root.
  void clearToTableContext(std::initializer_list<std::string_view> stops) {
    while (open_.size() > 1 && !among(nameOf(current()), stops) && !node(current()).is("html")) open_.pop_back();
  }

  // Closes the nearest open cell and clears the formatting list back to the marker the cell
  // pushed, so formatting inside the cell does not leak out.
  void closeCell() {
    generateImpliedEnds();
    while (open_.size() > 1) {
      const bool cell = among(nameOf(current()), {"td", "th"});
      open_.pop_back();
      if (cell) break;
    }
    clearFormattingToMarker();
  }

  // A start tag where the current node is a table's: true when it was taken here.
  bool tableStartTag(const TTag& tag) {
    const std::string& n = tag.Name;
    const bool inCell = inScope("td", TScope::Table) || inScope("th", TScope::Table);
    const bool inCaption = inScope("caption", TScope::Table);
    // The open cell or caption closes, and the tag is handled again from startTag. In "<td>a<td>b"
    // the second td ends the first, and the row then takes a new cell.
    if ((inCell || inCaption) &&
        among(n, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
      if (inCell) closeCell();
      else {
        generateImpliedEnds();
        popUntil("caption");
        clearFormattingToMarker();
      }
      return startTag(tag), true;
    }
    if (!isTableContext(nameOf(current()))) return false;
    if (n == "caption") {
      clearToTableContext({"table"});
      insertElement(tag);
      // The marker keeps formatting opened in the caption from being reopened after it.
      formatting_.push_back(kNoNode);
      return true;
    }
    // A COL outside a COLGROUP gets an implied one. A COLGROUP left current after a COL is
    // inserted is closed, so later table content does not land inside it.
    if (n == "colgroup" || n == "col") {
      clearToTableContext({"table"});
      if (n == "col" && !node(current()).is("colgroup")) insertImplied("colgroup", ColGroupSy);
      insertElement(tag);
      if (n == "col" && node(current()).is("colgroup")) open_.pop_back();
      return true;
    }
    if (among(n, {"tbody", "thead", "tfoot"})) {
      clearToTableContext({"table"});
      insertElement(tag);
      return true;
    }
    // Missing levels are implied: "<table><td>x" gives table, tbody, tr, td, with tbody and tr
    // marked implied.
    if (n == "tr" || n == "td" || n == "th") {
      if (node(current()).is("table") || (n == "tr" && !among(nameOf(current()), {"tbody", "thead", "tfoot"}))) {
        clearToTableContext({"table", "tbody", "thead", "tfoot"});
        if (node(current()).is("table")) insertImplied("tbody", TBodySy);
      }
      if (n != "tr" && !node(current()).is("tr")) {
        clearToTableContext({"tr", "tbody", "thead", "tfoot"});
        if (!node(current()).is("tr")) insertImplied("tr", TRSy);
      }
      insertElement(tag);
      if (n != "tr") formatting_.push_back(kNoNode);
      return true;
    }
    // A table start inside a table closes the open one and then starts a new table beside it.
    if (n == "table") {
      popUntil("table");
      return startTag(tag), true;
    }
    // Script and style stay inside the table, closed at once, and their raw content is read
    // directly.
    if (n == "style" || n == "script") {
      const TNodeId e = insertElement(tag);
      if (onStack(e)) open_.pop_back();
      readRawText(e, n);
      return true;
    }
    // A form or hidden input stays in the table without foster parenting. The form closes at once
    // and is not recorded in form_.
    if (n == "form" || (n == "input" && lowerAscii(attribute(TypeSy)) == "hidden")) {
      insertElement(tag);
      if (n == "form" && node(current()).is("form")) open_.pop_back();
      return true;
    }
    // Anything else goes before the table.
    fosterParenting_ = true;
    bodyStartTag(tag);
    fosterParenting_ = false;
    return true;
  }

  std::string attribute(Symb sy) const {
    const TAttribute* a = L.Attributes.find(sy);
    return a ? a->Name : std::string();
  }

  void bodyStartTag(const TTag& tag) {
    const std::string& n = tag.Name;
    // Head elements found in the body are appended to the insertion place's parent.
    if (isHeadElement(n) && n != "noframes") return headElement(tag, insertionPlace().first);
    if (isHeading(n)) {
      closeParagraph();
      // Headings do not nest: "<h1><h2>" makes two siblings.
      if (isHeading(nameOf(current()))) open_.pop_back();
      insertElement(tag);
      return;
    }
    // A new li closes an open li, and dd or dt closes an open dd or dt, unless a special element
    // other than address, div or p lies between them. "<li>a<li>b" gives siblings, while
    // "<li><ul><li>" nests because ul stops the search.
    if (n == "li" || n == "dd" || n == "dt") {
      for (size_t i = open_.size(); i-- > 1;) {
        const std::string& o = nameOf(open_[i]);
        if (n == "li" ? o == "li" : (o == "dd" || o == "dt")) {
          generateImpliedEnds(o);
          open_.resize(i);
          break;
        }
        if (isSpecial(o) && !among(o, {"address", "div", "p"})) break;
      }
      closeParagraph();
      insertElement(tag);
      return;
    }
    if (closesParagraph(n)) {
      closeParagraph();
      if (n == "form") {
        // Only one form is recorded at a time; a form start while one is recorded is ignored.
        if (form_ != kNoNode) return;
        form_ = insertElement(tag);
        return;
      }
      const TNodeId e = insertElement(tag);
      // The newline right after PRE or LISTING is skipped by text.
      if (n == "pre" || n == "listing") skipNewline_ = true;
      if (isRawTextElement(n)) readRawText(e, n);
      return;
    }
    // A button start inside an open button closes the older one.
    if (n == "button" && inScope("button")) {
      generateImpliedEnds();
      popUntil("button");
    }
    if (n == "a") {
      // An a still listed after the last marker is closed as if by its end tag, then removed from
      // the list and the stack if it is still in them.
      if (const TNodeId open = formattingNamed("a"); open != kNoNode) {
        adoptionAgency(tagNamed("a", UnknownSy, true));
        if (const auto it = std::find(formatting_.begin(), formatting_.end(), open); it != formatting_.end())
          formatting_.erase(it);
        removeFromStack(open);
      }
    }
    if (n == "nobr" && inScope("nobr")) {
      reconstructFormatting();
      adoptionAgency(tagNamed("nobr", UnknownSy, true));
    }
    // An open option closes before another option or an optgroup.
    if ((n == "option" || n == "optgroup") && node(current()).is("option")) open_.pop_back();
    if (n == "optgroup" && node(current()).is("optgroup")) open_.pop_back();
    if (n == "select" || n == "textarea") {
      reconstructFormatting();
      const TNodeId e = insertElement(tag);
      // TEXTAREA is not left open: its text is read directly up to its end tag.
      if (n == "textarea") {
        if (onStack(e)) open_.pop_back();
        readTextOnly(e, n);
      }
      return;
    }
    reconstructFormatting();
    const TNodeId e = insertElement(tag);
    if (isFormatting(n)) pushFormatting(e);
    else if (among(n, {"applet", "marquee", "object"})) formatting_.push_back(kNoNode);
    if (isRawTextElement(n)) {
      if (onStack(e)) open_.pop_back();
      readRawText(e, n);
    }
  }

  void endTag(const TTag& tag) {
    const std::string& n = tag.Name;
    // These end tags are ignored, so the body stays open until the input ends.
    if (n == "html" || n == "body" || n == "head") return;
    if (frameset_) {
      if (n == "frameset" && open_.size() > 1) open_.pop_back();
      return;
    }
    // Before a body exists, only br and p end tags imply one; all others are dropped.
    if (body_ == kNoNode) {
      if (n != "br" && n != "p") return;
      ensureBody();
    }
    if (among(n, {"td", "th"})) {
      if (!inScope(n, TScope::Table)) return;
      generateImpliedEnds();
      popUntil(n);
      clearFormattingToMarker();
      return;
    }
    if (n == "caption") {
      if (!inScope(n, TScope::Table)) return;
      generateImpliedEnds();
      popUntil(n);
      clearFormattingToMarker();
      return;
    }
    if (among(n, {"tr", "tbody", "thead", "tfoot", "table", "colgroup"})) {
      if (!inScope(n, TScope::Table)) return;
      // An open cell is closed first, so its formatting marker is cleared before the table part is
      // popped.
      if (inScope("td", TScope::Table) || inScope("th", TScope::Table)) closeCell();
      popUntil(n);
      return;
    }
    if (n == "p") {
      // A p end tag with no open p makes an empty implied p and closes it.
      if (!inScope("p", TScope::Button)) insertImplied("p", PSy);
      closeParagraph();
      return;
    }
    if (n == "li" || n == "dd" || n == "dt") {
      if (!inScope(n, n == "li" ? TScope::ListItem : TScope::Default)) return;
      generateImpliedEnds(n);
      popUntil(n);
      return;
    }
    if (isHeading(n)) {
      // Any heading end tag closes the nearest open heading of any level: "<h1>x</h2>" closes the
      // h1.
      if (!headingInScope()) return;
      generateImpliedEnds();
      popUntilHeading();
      return;
    }
    if (n == "form") {
      // form_ is cleared even when the form is out of scope. Only the form itself leaves the
      // stack; elements above it stay open.
      const TNodeId form = form_;
      form_ = kNoNode;
      if (form == kNoNode || !inScope("form")) return;
      generateImpliedEnds();
      removeFromStack(form);
      return;
    }
    if (n == "br") {
      // An end tag "</br>" acts as a BR element.
      reconstructFormatting();
      insertImplied("br", BrSy);
      return;
    }
    if (isFormatting(n)) return adoptionAgency(tag);
    if (among(n, {"applet", "marquee", "object"})) {
      if (!inScope(n)) return;
      generateImpliedEnds();
      popUntil(n);
      clearFormattingToMarker();
      return;
    }
    // An end tag of a special element closes it only when it is in default scope.
    if (isSpecial(n) && !isVoidElement(n)) {
      if (!inScope(n)) return;
      generateImpliedEnds();
      popUntil(n);
      return;
    }
    anyOtherEndTag(tag);
  }

  // Text (UTF-8) at the end of Element, from source position Pos: joined to a text that ends it already.
  void appendText(TNodeId element, std::string_view text, int pos) {
    if (text.empty()) return;
    const TNodeId last = node(element).LastChild;
    if (last != kNoNode && !node(last).isElement()) {
      tree_[last].Text += text;
      return;
    }
    TNode t;
    t.Kind = TNodeKind::Text;
    t.Text = std::string(text);
    t.SourcePos = pos;
    tree_.insert(element, tree_.make(std::move(t)));
  }

  // The content of SCRIPT, STYLE and the like: their text up to their own end tag, markup and all.
  void readRawText(TNodeId element, std::string_view name) {
    if (selfClosed()) {
      if (L.LCh == '>') L.ReadChar();  // the lexer leaves a SCRIPT's or STYLE's ">" to the content reader
      return;
    }
    const std::string end = "</" + std::string(name);
    std::string bytes;
    const int start = L.LCPos;
    L.PlainText = true;
    if (L.LCh == '>') L.ReadChar();
    size_t matched = 0;
    while (L.LCh != '\0') {
      const char c = L.LCh;
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      matched = lower == end[matched] ? matched + 1 : (lower == end[0] ? 1 : 0);
      bytes += c == '\r' ? '\n' : c;
      L.ReadChar();
      if (matched == end.size() && name != "plaintext") {
        bytes.resize(bytes.size() - end.size());
        while (L.LCh != '\0' && L.LCh != '>') L.ReadChar();
        if (L.LCh == '>') L.ReadChar();
        break;
      }
    }
    L.PlainText = false;
    // The bytes are decoded with the current text code page.
    if (!bytes.empty()) appendText(element, wideToUtf8(toWide(bytes, L.TextCodePage)), start);
  }

  // The content of TITLE and TEXTAREA: their text up to their end tag; tags inside are passed over.
  void readTextOnly(TNodeId element, std::string_view name) {
    if (selfClosed()) return;
    for (L.NextToken(); L.Sy != EofSy; L.NextToken()) {
      if (L.Sy == TextSy) {
        appendText(element, wideToUtf8(L.Token.S()), L.Token.positions().empty() ? L.TagPos : L.Token.positions()[0]);
        continue;
      }
      const TTag tag = currentTag();
      if (tag.End && tag.Name == name) return;
    }
  }

  // The lexer is used directly by build, readRawText and readTextOnly.
  THtmlLexer& L;
  const TTreeOptions options_;
  TElementTree tree_;
  // open_[0] is the root for the whole build.
  std::vector<TNodeId> open_;
  // kNoNode entries are markers; the other entries are elements to reopen.
  std::vector<TNodeId> formatting_;
  TNodeId head_ = kNoNode;
  TNodeId body_ = kNoNode;
  TNodeId form_ = kNoNode;
  bool frameset_ = false;
  // Set only around the inserts that may go before a table, then reset.
  bool fosterParenting_ = false;
  // Set by a PRE or LISTING start tag and cleared by the next start tag or text token.
  bool skipNewline_ = false;
};

}  // namespace

TElementTree buildElementTree(THtmlLexer& lexer, const TTreeOptions& options) {
  return TTreeBuilder(lexer, options).build();
}

TElementTree buildElementTree(std::string text, const TTreeOptions& options) {
  THtmlLexer lexer;
  // The code page guessed from the text serves as both the lexer's system code page and the
  // document's code page.
  const int codePage = documentDefaultCodePage(text);
  lexer.SystemCodePage = codePage;
  lexer.setDocument(std::move(text), codePage);
  return buildElementTree(lexer, options);
}

}  // namespace lumora::html

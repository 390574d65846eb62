// The builder: what style sheets add to the page being built or take from it (elements display: none
// hides, the root and body elements' style, ::first-letter, and the text of ::before and ::after with the
// counters and quotes it shows).
#include <algorithm>
#include <iterator>

#include "html/parse/html_codepage.h"
#include "html/parse/html_first_letter.h"
#include "html/parse/html_parser_internal.h"
#include "html/style/css_attr.h"

namespace lumora::html {

std::unique_ptr<TProperties> THtmlParser::styledSet(std::string_view tag, const TAttributeList* A,
                                                    std::string_view pseudo) {
  std::unique_ptr<TProperties> p = Stack.newEntry();
  p->InheritFrom(tag, Stack.last());
  static const TAttributeList kNone;
  const TAttributeList& a = A ? *A : kNone;
  // What selectors may ask of the element: its attributes and its place among its siblings. Only complex
  // rules and attr() values ask, so the record is made once the page's sheets (or the element's STYLE) have
  // such (a sheet that comes late in the page does not see the elements built before it); without them a
  // page pays nothing for it.
  std::shared_ptr<TStyleElement> element;
  const TAttribute* style = a.find(StyleSy);
  if (Doc.Styles.needsElementRecords() || (style && mentionsAttr(style->Name))) {
    element = std::make_shared<TStyleElement>();
    element->Tag = std::string(tag);
    element->Class = a.theClass();
    element->ID = a.theID();
    element->Pseudo = std::string(pseudo);
    if (Tree && A) {
      element->Node = Written.nodeAt(A->TagPos);
      if (element->Node != kNoNode) element->Tree = Tree;
    }
    element->Attributes.reserve(a.count());
    for (size_t i = 0; i < a.count(); ++i) element->Attributes.emplace_back(lowerAscii(a[i].WhichName), a[i].Name);
    placeAmongSiblings(*element, Stack);
    p->ApplyRules(Doc.Styles, Stack, Stack.count() - 1, tag, element->Class, element->ID, pseudo, a.theTitle(),
                  parseStyleAttribute(a), element);
  } else {
    p->ApplyRules(Doc.Styles, Stack, Stack.count() - 1, tag, a.theClass(), a.theID(), pseudo, a.theTitle(),
                  parseStyleAttribute(a));
  }
  return p;
}

bool THtmlParser::holdsFirstLetter(std::string_view tag, const TProperties& p) {
  // Blocks, list items, cells and inline blocks have a first letter; inline elements do not.
  if (const std::string* display = std::get_if<std::string>(&p.prop(Display))) {
    const std::string d = lowerAscii(trimAscii(*display));
    if (d == "block" || d == "list-item" || d == "table-cell" || d == "inline-block" || d == "flow-root") return true;
    if (!d.empty()) return false;
  }
  static constexpr std::string_view kBlocks[] = {
      "p",    "div",   "li",     "dd",     "dt",   "h1",     "h2",         "h3",         "h4",      "h5",
      "h6",   "td",    "th",     "pre",    "body", "center", "address",    "blockquote", "section", "article",
      "main", "aside", "header", "footer", "nav",  "figure", "figcaption", "caption",    "legend",  "fieldset"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

std::vector<size_t> THtmlParser::openBlocks(const std::vector<uint64_t>& serials) const {
  std::vector<size_t> blocks;
  for (const uint64_t serial : serials)
    for (size_t i = 1; i < Stack.count(); ++i)
      if (Stack[i].serialNumber() == serial) blocks.push_back(i);
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

bool THtmlParser::addWithFirstLetter(const TokenObj& token) {
  // The blocks still open that wait for their first letter, outermost first.
  std::vector<size_t> blocks = openBlocks(FirstLetters);
  const std::u16string& text = token.S();
  const auto [begin, end] = firstLetterSpan(text);
  if (blocks.empty() || begin == end) {
    // Blanks keep the blocks waiting; anything else without a letter ends the wait.
    if (blocks.empty() || !isBlankText(text)) FirstLetters.clear();
    return false;
  }
  FirstLetters.clear();
  TProperties letter;
  letter.InheritFrom("first-letter", Top());
  bool styled = false;
  for (const size_t i : blocks) styled = letter.applyPseudoElementRules(Doc.Styles, Stack, i, "first-letter") || styled;
  if (!styled) return false;
  const auto piece = [&](size_t from, size_t to) {
    TokenObj part;
    for (size_t i = from; i < to; ++i) part.addUnicodeChar(text[i], token.positions()[i]);
    return part;
  };
  if (begin > 0) addText(piece(0, begin));
  ensureSection();
  Section->StartLinkRun(letter, LinkOpen ? CurrentUrlTarget : nullptr);
  Section->AppendToken(piece(begin, end), letter);
  changeFont();
  if (end < text.size()) addText(piece(end, text.size()));
  return true;
}

void THtmlParser::startFirstLine(const TokenObj& token) {
  if (isBlankText(token.S())) return;  // blanks at a block's start are no line yet
  std::vector<size_t> blocks = openBlocks(FirstLines);
  FirstLines.clear();
  // Only a section that starts with this text starts a line of the block.
  if (blocks.empty() || !Section || !Section->Buff.empty() || Section->FirstLineFonts) return;
  TProperties& block = Stack[blocks.back()];
  TProperties line;
  line.InheritFrom("first-line", block);
  bool styled = false;
  for (const size_t i : blocks) styled = line.applyPseudoElementRules(Doc.Styles, Stack, i, "first-line") || styled;
  if (!styled) return;
  auto fonts = std::make_unique<TFirstLineFonts>();
  fonts->Block = block.MakeFont();
  fonts->Line = line.MakeFont();
  Section->FirstLineFonts = std::move(fonts);
}

void THtmlParser::skipHidden() {
  static const std::string kNeverHidden[] = {"html", "head", "body",  "style", "script",
                                             "link", "meta", "title", "base"};
  while (L.Sy != EofSy && L.Sy != TextSy) {
    const TAttribute* style = L.Attributes.find(StyleSy);
    if (!Doc.Styles.HasDisplayNoneRules && !(style && lowerAscii(style->Name).find("display") != std::string::npos))
      return;
    const TNodeId node = Written.nodeAt(L.TagPos);
    if (node == kNoNode) return;  // an end tag
    const TNode& n = (*Tree)[node];
    if (std::find(std::begin(kNeverHidden), std::end(kNeverHidden), n.Name) != std::end(kNeverHidden)) return;
    const TAttributeList a = attrs();
    TProperties ahead;
    ahead.InheritFrom(n.Name, Top());
    ahead.ApplyRules(Doc.Styles, Stack, Stack.count() - 1, n.Name, a.theClass(), a.theID(), "", a.theTitle(),
                     parseStyleAttribute(a));
    if (!ahead.NotDisplayed()) return;
    // Form fields are kept whatever their style: a hidden one still sends its value.
    for (TNodeId d = n.FirstChild; d != kNoNode;) {
      const TNode& dn = (*Tree)[d];
      if (dn.is("input") || dn.is("select") || dn.is("textarea")) return;
      if (dn.FirstChild != kNoNode) {
        d = dn.FirstChild;
        continue;
      }
      while (d != node && (*Tree)[d].Next == kNoNode) d = (*Tree)[d].Parent;
      d = d == node ? kNoNode : (*Tree)[d].Next;
    }
    if (n.is("input") || n.is("select") || n.is("textarea")) return;
    const int end = Written.Ends[node];
    if (isVoidElement(n.Name)) {
      L.NextToken();
      continue;
    }
    do L.NextToken();
    while (L.Sy != EofSy && (L.Sy == TextSy || L.TagPos < end));
    if (L.Sy != EofSy) L.NextToken();
  }
}

void flipDetails(TElementTree& tree, const std::set<int>& toggled) {
  if (toggled.empty()) return;
  for (TNodeId id = 0; id < tree.size(); ++id) {
    TNode& n = tree[id];
    if (!n.is("details") || !toggled.contains(n.SourcePos)) continue;
    TAttributeList flipped;
    flipped.TagPos = n.Attributes.TagPos;
    bool wasOpen = false;
    for (size_t i = 0; i < n.Attributes.count(); ++i) {
      if (n.Attributes[i].WhichName == "OPEN") {
        wasOpen = true;
        continue;
      }
      flipped.addNew() = n.Attributes[i];
    }
    if (!wasOpen) flipped.addNew().WhichName = "OPEN";
    n.Attributes = std::move(flipped);
  }
}

THtmlParser::TSummaryRole THtmlParser::summaryRole(std::string_view tag, const TAttributeList& a) {
  TSummaryRole role;
  if (!Tree || tag != "summary") return role;
  const TNodeId node = Written.nodeAt(a.TagPos);
  if (node == kNoNode) return role;
  const TNodeId details = (*Tree)[node].Parent;
  if (details == kNoNode || !(*Tree)[details].is("details") || Tree->childNamed(details, "summary") != node)
    return role;
  role.Opens = true;
  role.DetailsPos = (*Tree)[details].SourcePos;
  const TAttributeList& da = (*Tree)[details].Attributes;
  for (size_t i = 0; i < da.count(); ++i) role.Open = role.Open || da[i].WhichName == "OPEN";
  // A summary is a list item whose marker is the triangle, inside its text; a display or list style of the
  // page's own takes it away.
  const std::string display = topDisplay();
  role.Marker = (display.empty() || display == "list-item") && Top().ListStyleCode() != lsNone;
  return role;
}

void THtmlParser::addDisclosureMarker(bool open) {
  // U+25BE (open) and U+25B8 (closed), the small triangles browsers draw, and a space before the text.
  emitGenerated(open ? "\xE2\x96\xBE " : "\xE2\x96\xB8 ", Top());
}

void THtmlParser::doHtmlTag() {
  if (!HtmlAttributes) HtmlAttributes = std::make_unique<TAttributeList>(attrs());
  Next();
}

void THtmlParser::pushHtmlElement() {
  // The root element of a page of today is styled like any other, once the head's sheets are read (at the
  // body), and the body inherits from it: the font size rem and em start from, a colour. Its background is
  // the canvas's unless the body gives one. The program's own pages keep their body as the top of their
  // styles; only the root's background reaches their canvas (at the end of the build).
  if (!Tree || !HtmlAttributes || HtmlSeen || Stack.count() != 1) return;
  HtmlSeen = true;
  push("html", HtmlAttributes.get());
  if (const int* bg = std::get_if<int>(&Top().prop(BackgroundColor)); bg && *bg != kColorNone) {
    Doc.SetBackgroundColor(*bg);
    RootBackground = true;
  }
  if (!Doc.Styles.standardsSpacing()) return;
  if (const std::string url = Top().BackgroundImageUrl(); !url.empty()) {
    TBackgroundPosition h, v;
    backgroundPositionOf(Top(), Top().EmSize, Top().ExSize, h, v);
    Doc.SetBackgroundImage(url, h, v);
    RootBackground = true;
  }
}

std::unique_ptr<TBlock> THtmlParser::rootBox() {
  if (!HtmlSeen || Stack.count() != 2 || !Doc.Styles.standardsSpacing()) return nullptr;
  auto root = std::make_unique<TBlock>(&Doc, Top(), HtmlAttributes.get(), false);
  // Only a root that takes room of its own is kept.
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(root->MargArrayO, 400, 0, root->EmSize, root->ExSize, m, autoCount);
  bool takesRoom = root->Limits || m[Width] != kAutoLength || root->TopMargin != 0 || root->BottomMargin != 0;
  for (const int side : {MarginLeft, MarginRight, PaddingTop, PaddingRight, PaddingBottom, PaddingLeft, BorderTopWidth,
                         BorderRightWidth, BorderBottomWidth, BorderLeftWidth})
    takesRoom = takesRoom || m[side] != 0;
  if (takesRoom) return root;
  Doc.IDNameList.removeObject(root.get());
  return nullptr;
}

void THtmlParser::doBodyTag() {
  const bool empty = Body->MyCell->Items.empty() && !(Section && !Section->isBlank());
  // Only at the body's own level: inside a box that is not in the body yet (an inline block's content) the
  // body would be replaced under it.
  if (BodySeen || !empty || Depth.Table > 0 || SectionList != Body->MyCell.get()) {
    Next();
    return;
  }
  BodySeen = true;
  dropSection();
  const TAttributeList a = attrs();
  if (Tree) readSheetsAhead();
  pushHtmlElement();
  std::unique_ptr<TBlock> root = rootBox();
  push("body", &a);
  TProperties& p = Top();
  int marginWidth = Doc.MarginWidth, marginHeight = Doc.MarginHeight;
  for (size_t i = 0; i < a.count(); ++i) {
    const TAttribute& at = a[i];
    TColor c;
    switch (at.Which) {
      case TextAttrSy:
        if (ParseColor(at.Name, false, c)) p.AssignHint(c, Color);
        break;
      case BgColorSy:
        if (ParseColor(at.Name, false, c)) p.AssignHint(c, BackgroundColor);
        break;
      case BackgroundSy: p.AssignHint("url(" + at.Name + ")", BackgroundImage); break;
      case BgPropertiesSy:
        if (lowerAscii(at.Name) == "fixed") p.AssignHint(std::string("fixed"), BackgroundAttachment);
        break;
      case LinkAttrSy:
        if (ParseColor(at.Name, false, c)) Doc.Styles.SetLinkColor("link", c);
        break;
      case VLinkSy:
        if (ParseColor(at.Name, false, c)) Doc.Styles.SetLinkColor("visited", c);
        break;
      case OLinkSy:
        if (ParseColor(at.Name, false, c)) {
          Doc.Styles.SetLinkColor("hover", c);
          Doc.HoverTracking = true;
        }
        break;
      case MarginWidthSy:
      case LeftMarginSy: marginWidth = std::clamp(at.Value, 0, 200); break;
      case MarginHeightSy:
      case TopMarginSy: marginHeight = std::clamp(at.Value, 0, 200); break;
      default: break;
    }
  }
  p.AssignHint(marginWidth, MarginLeft);
  p.AssignHint(marginWidth, MarginRight);
  p.AssignHint(marginHeight, MarginTop);
  p.AssignHint(marginHeight, MarginBottom);
  // On pages of today the body's background is the canvas's only when the root has none; it is then painted
  // there alone, and otherwise in the body's own box.
  const bool toCanvas = !(RootBackground && Doc.Styles.standardsSpacing());
  if (const int* bg = std::get_if<int>(&p.prop(BackgroundColor)); bg && *bg != kColorNone && toCanvas) {
    Doc.SetBackgroundColor(*bg);
    BodyBackground = true;
  }
  if (const std::string url = p.BackgroundImageUrl(); !url.empty() && toCanvas) {
    TBackgroundPosition h, v;
    backgroundPositionOf(p, p.EmSize, p.ExSize, h, v);
    Doc.SetBackgroundImage(url, h, v);
  }
  // The new body takes the old one's place.
  auto body = std::make_unique<TBodyBlock>(&Doc, p, &a);
  if (toCanvas && Doc.Styles.standardsSpacing()) {
    body->MargArrayO.Set(BackgroundColor, kColorNone);
    body->BgImageUrl.clear();
  }
  body->Root = std::move(root);
  TBodyBlock* old = Body;
  Body = body.get();
  Doc.BodyBlock = Body;
  for (auto& item : Doc.Items) {
    if (item.get() == old) {
      Doc.IDNameList.removeObject(old);
      item = std::move(body);
      break;
    }
  }
  SectionList = Body->MyCell.get();
  noteFlexBox(*Body, Top());
  Next();
  newSection();
}

std::string THtmlParser::elementDisplay(std::string_view tag, const TProperties& p) {
  if (const std::string* display = std::get_if<std::string>(&p.prop(Display)); display && !display->empty())
    return lowerAscii(trimAscii(*display));
  // clang-format off
  static constexpr std::pair<std::string_view, std::string_view> kBoxes[] = {
      {"li", "list-item"}, {"table", "table"}, {"caption", "table-caption"}, {"tr", "table-row"},
      {"td", "table-cell"}, {"th", "table-cell"}, {"thead", "table-header-group"},
      {"tbody", "table-row-group"}, {"tfoot", "table-footer-group"}, {"ul", "block"}, {"ol", "block"},
      {"dl", "block"}, {"menu", "block"}, {"dir", "block"}, {"form", "block"}, {"hr", "block"},
      {"details", "block"}, {"summary", "block"}};
  // clang-format on
  for (const auto& [name, box] : kBoxes)
    if (tag == name) return std::string(box);
  return holdsFirstLetter(tag, p) ? "block" : "inline";
}

bool THtmlParser::isOpen(uint64_t end) const { return end > static_cast<uint64_t>(std::max(L.TagPos, 0)); }

void THtmlParser::generateContent(const TAttributeList& a) {
  // Elements are named by where they end in the text read (see TWrittenTree): an element is open until the
  // builder reaches its end tag, whatever sets the builder pushes for it on the way.
  const TNodeId node = Written.nodeAt(a.TagPos);
  if (node == kNoNode || node == LastGenerated) return;  // a set pushed again for the same element
  LastGenerated = node;
  const size_t index = Stack.count() - 1;
  TProperties& element = Stack[index];
  const auto open = [this](uint64_t end) { return isOpen(end); };
  const auto endOf = [this](TNodeId n) {
    return n == kNoNode ? UINT64_MAX : static_cast<uint64_t>(std::max(Written.Ends[n], 0));
  };
  // A counter-reset lasts to the end of the element's parent; that of a ::before to its element's end.
  const auto counters = [&](TProperties& p, uint64_t scopeEnd) {
    if (const std::string* reset = std::get_if<std::string>(&p.prop(CounterReset)))
      Counters.reset(*reset, scopeEnd, open);
    if (const std::string* increment = std::get_if<std::string>(&p.prop(CounterIncrement)))
      Counters.increment(*increment, open);
  };
  counters(element, endOf((*Tree)[node].Parent));
  if (!PendingBefore.empty()) {
    // A ::before that still waits for text of its element's own goes before a block inside the element, on
    // a line of its own, as the anonymous block it is then part of.
    const std::string display = elementDisplay((*Tree)[node].Name, element);
    if (display != "none" && !display.starts_with("inline")) flushBefore();
  }
  if (!Doc.Styles.hasPseudoElementRules("before") && !Doc.Styles.hasPseudoElementRules("after")) return;
  if (isVoidElement((*Tree)[node].Name)) return;
  // Table parts take no text of their own between their cells.
  static constexpr std::string_view kNoText[] = {"table", "tbody", "thead", "tfoot", "tr", "colgroup", "select"};
  if (std::find(std::begin(kNoText), std::end(kNoText), (*Tree)[node].Name) != std::end(kNoText)) return;
  for (const std::string_view which : {std::string_view("before"), std::string_view("after")}) {
    if (!Doc.Styles.hasPseudoElementRules(which)) continue;
    auto part = std::make_shared<TProperties>();
    part->InheritFrom(which, element);
    // A pseudo-element takes only what is inherited, even from a SPAN, whose content otherwise takes
    // everything it has (its counter-increment would count twice).
    part->keepInheritedOnly();
    if (!part->applyPseudoElementRules(Doc.Styles, Stack, index, which) || part->NotDisplayed()) continue;
    if (const std::string* d = std::get_if<std::string>(&part->prop(Display));
        part->setHere(Display) && (!d || d->empty())) {
      // display: inherit from an element whose box no rule names takes the box its tag has.
      part->setProp(Display, elementDisplay((*Tree)[node].Name, element));
    }
    const std::string* content = std::get_if<std::string>(&part->prop(Content));
    if (!content) continue;
    TGenerated g{endOf(node), *content, part, utf8Attributes(a)};
    g.Pos = which == "before" ? a.TagPos + 1 : Written.Ends[node] + 1;
    g.ElementSerial = element.serialNumber();
    if (which == "before") {
      counters(*part, endOf(node));
      g.Value = generatedValueOf(g);
      // An empty one is a box still when it is a block (the "clearfix" of many pages' style sheets).
      if (!g.Value.empty() || generatedBlock(*part)) PendingBefore.push_back(std::move(g));
    } else {
      AfterAt.insert_or_assign(Written.Ends[node], std::move(g));
    }
  }
}

TContentValue THtmlParser::generatedValueOf(const TGenerated& g) {
  TGeneratedContext context;
  context.Attribute = [&g](std::string_view name) -> std::optional<std::string> {
    for (size_t i = 0; i < g.Attributes.count(); ++i)
      if (lowerAscii(g.Attributes[i].WhichName) == name) return g.Attributes[i].Name;
    return std::nullopt;
  };
  context.Counters = &Counters;
  const std::string* quotes = std::get_if<std::string>(&g.Props->prop(Quotes));
  context.Quotes = quotes ? std::string_view(*quotes) : std::string_view();
  context.QuoteDepth = &QuoteDepth;
  return contentValue(g.Content, context).value_or(TContentValue());
}

void THtmlParser::emitGenerated(const std::string& utf8, TProperties& props, int pos) {
  if (utf8.empty()) return;
  if (pos < 0) pos = L.TagPos;
  // Blanks collapse as in any text the element does not keep as it is; a line end it keeps ("\A" under
  // white-space: pre) ends the line.
  const TWhiteSpace whiteSpace = props.whiteSpace();
  const bool keep = keepsSpaces(whiteSpace), keepLines = keepsLineEnds(whiteSpace);
  TokenObj text;
  const auto flush = [&] {
    if (text.count() == 0) return;
    ensureSection();
    Section->StartLinkRun(props, LinkOpen ? CurrentUrlTarget : nullptr);
    // Its own white-space says whether its text may break and keeps its spaces; the element's text after it
    // sets the section's again.
    const bool noBreak = Section->NoBreak, keepSpaces = Section->KeepSpaces;
    Section->NoBreak = Mode.NoBreak || !wrapsLines(whiteSpace);
    Section->KeepSpaces = keep;
    Section->AppendToken(text, props);
    Section->NoBreak = noBreak;
    Section->KeepSpaces = keepSpaces;
    text = TokenObj();
  };
  for (const char16_t c : toWide(utf8, kUtf8CodePage)) {
    if (keepLines && c == u'\n') {
      flush();
      keptLineEnd(pos);
      continue;
    }
    const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    if (blank && !keep && text.count() > 0 && text.S().back() == u' ') continue;
    text.addUnicodeChar(blank && !keep ? u' ' : c, pos);
  }
  flush();
  changeFont();
}

void THtmlParser::noteGeneratedBox(TProperties& props, int pos) {
  // Generated content is made on pages of today only: its box takes room in the line as any other there.
  std::optional<TInlineRec> rec = inlineRecOf(props, pos, true);
  if (!rec) return;
  rec->EndB = pos + 1;
  auto& list = Doc.InlineList;
  const auto at =
      std::upper_bound(list.begin(), list.end(), pos, [](int p, const TInlineRec& r) { return p < r.StartB; });
  list.insert(at, *rec);
}

void THtmlParser::emitGeneratedValue(const TContentValue& value, TProperties& props, int pos) {
  size_t from = 0;
  for (const TContentImage& image : value.Images) {
    emitGenerated(value.Text.substr(from, image.At - from), props, pos);
    from = image.At;
    TAttributeList a;
    a.TagPos = pos;
    TAttribute& src = a.addNew();
    src.Which = SrcSy;
    src.WhichName = "SRC";
    src.Name = image.Url;
    // A picture that is not there shows nothing, as an IMG with an empty ALT.
    TAttribute& alt = a.addNew();
    alt.Which = AltSy;
    alt.WhichName = "ALT";
    ensureSection();
    Section->InsertImage(a, props, pos)->AltWhenBroken = true;
  }
  emitGenerated(value.Text.substr(from), props, pos);
}

bool THtmlParser::generatedBlock(const TProperties& props) {
  const std::string* display = std::get_if<std::string>(&props.prop(Display));
  const std::string d = display ? lowerAscii(trimAscii(*display)) : std::string();
  // A table of generated content has one cell of text: a block that floats stay out of.
  return d == "block" || d == "list-item" || d == "table" || d == "flow-root" || d == "flex";
}

void THtmlParser::emitGeneratedBox(const TContentValue& value, TGenerated& g) {
  TProperties& props = *g.Props;
  if (!generatedBlock(props) || BlockCount >= BlockLimit || Depth.Block >= kMaxBlockNesting) {
    emitGeneratedValue(value, props, g.Pos);
    if (!value.empty()) noteGeneratedBox(props, g.Pos);
    return;
  }
  // A block of its own where its element's content starts or ends: the text around it goes on in sections
  // of their own, and a section that holds nothing yet is not kept (it would be an empty line).
  const TNesting nesting(Depth.Block);
  const bool inText = Section != nullptr;
  if (Section && Section->isBlank() && Section->Images.empty()) dropSection();
  else sectionClose();
  Stack.push(std::make_unique<TProperties>(props));
  TCellBasic* parent = SectionList;
  const std::string* display = std::get_if<std::string>(&props.prop(Display));
  TBlock* b = display && lowerAscii(trimAscii(*display)) == "list-item"
                  ? enterBlock<TBlockLI>(nullptr, TListKind::None, "li", Mode.ListLevel, 1, false, '1')
                  : enterBlock(nullptr);
  newSection();
  emitGeneratedValue(value, Top(), g.Pos);
  sectionClose();
  pop();
  b->takeTrailingParagraphMargin();
  SectionList = parent;
  if (inText) newSection();  // the text being added goes on after the block
}

void THtmlParser::flushBefore() {
  std::vector<TGenerated> pending;
  pending.swap(PendingBefore);
  for (TGenerated& g : pending)
    if (g.End >= static_cast<uint64_t>(std::max(L.TagPos, 0))) emitGeneratedBox(g.Value, g);
}

void THtmlParser::atEndTag() {
  // An element that ends before any text of its own still shows its ::before.
  if (std::any_of(PendingBefore.begin(), PendingBefore.end(),
                  [&](const TGenerated& g) { return g.End == static_cast<uint64_t>(std::max(L.TagPos, 0)); }))
    flushBefore();
  const auto it = AfterAt.find(L.TagPos);
  if (it == AfterAt.end()) return;
  TGenerated g = std::move(it->second);
  AfterAt.erase(it);
  flushBefore();
  const auto open = [this](uint64_t end) { return isOpen(end); };
  if (const std::string* reset = std::get_if<std::string>(&g.Props->prop(CounterReset)))
    Counters.reset(*reset, g.End, open);
  if (const std::string* increment = std::get_if<std::string>(&g.Props->prop(CounterIncrement)))
    Counters.increment(*increment, open);
  const TContentValue value = generatedValueOf(g);
  emitGeneratedBox(value, g);
  // The element's own box reaches over its ::after, whose text sits inside the end tag.
  if (!value.empty())
    for (TInlineRec& rec : Doc.InlineList)
      if (rec.PropSerial == g.ElementSerial && rec.EndB < 0) rec.EndB = g.Pos + 1;
}

}  // namespace lumora::html

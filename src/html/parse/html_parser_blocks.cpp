// The builder: block elements that hold flow content: paragraphs, headings, rules, lists with their items,
// and divisions (ADDRESS, BLOCKQUOTE, CENTER, FORM, DIV).
#include <algorithm>
#include <limits>

#include "html/model/html_blocks.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/parse/html_parser_internal.h"

namespace lumora::html {

// --- Sectioning elements ---

void THtmlParser::takeSectioningTag() {
  static constexpr std::string_view kSectioning[] = {"ARTICLE", "ASIDE",  "DETAILS", "FIGCAPTION",
                                                     "FIGURE",  "FOOTER", "HEADER",  "HGROUP",
                                                     "MAIN",    "NAV",    "SECTION", "SUMMARY"};
  if (std::find(std::begin(kSectioning), std::end(kSectioning), L.tagName()) != std::end(kSectioning)) {
    L.Sy = L.endTag() ? DivEndSy : DivSy;
    return;
  }
  // In a page built from its tree every other element with content is an inline element under its own name
  // (Q, MARK, ABBR, TIME, custom elements), so its style rules apply; the tree closes it where it ends.
  if (!Tree || L.tagName().empty()) return;
  std::string name = lowerAscii(L.tagName());
  if (isVoidElement(name)) return;
  L.Sy = L.endTag() ? SpanEndSy : SpanSy;
  InlineName = std::move(name);
}

// --- Display ---

std::string THtmlParser::topDisplay() {
  const std::string* display = std::get_if<std::string>(&Top().prop(Display));
  if (!display) return {};
  std::string value = lowerAscii(trimAscii(*display));
  // A flex box in a line is a box in the line; its items are laid out as a flex block's are. So is a grid
  // box on a page of today.
  if (value == "inline-grid" && Doc.Styles.standardsSpacing()) return "inline-block";
  return value == "inline-flex" ? "inline-block" : value;
}

void THtmlParser::doInlineFlow(std::string_view tag, const TSymbSet& term) {
  // A box of its own only where the text of the element runs: its border and padding.
  noteTextBox(Top());
  if (Section) changeFont();
  Next();
  flowContent(term);
  popAProp(tag);
  changeFont();
}

bool THtmlParser::childOfFlexBox() const {
  if (FlexCells.empty() || !SectionList || Stack.count() < 2) return false;
  const auto it = FlexCells.find(SectionList);
  return it != FlexCells.end() && Stack[Stack.count() - 2].serialNumber() == it->second;
}

void THtmlParser::closeFlexText() {
  if (Section->isBlank() && Section->Images.empty()) return dropSection();
  if (BlockCount >= BlockLimit || Depth.Block >= kMaxBlockNesting) return;
  ++BlockCount;
  const uint64_t boxSerial = FlexCells[SectionList];
  const TProperties* box = &Top();
  for (size_t i = Stack.count(); i-- > 1;)
    if (Stack[i].serialNumber() == boxSerial) box = &Stack[i];
  TProperties anonymous;
  anonymous.InheritFrom("div", *box);
  anonymous.keepInheritedOnly();
  auto block = std::make_unique<TBlock>(SectionList, anonymous, nullptr);
  Section->Cell = block->MyCell.get();
  block->MyCell->add(std::move(Section), L.TagPos);
  Section.reset();
  if (!block->MyCell->Items.empty()) addBlock(std::move(block));
}

bool THtmlParser::blockToday() {
  // PRE reads its content character by character: what it holds stays in its lines.
  if (!Doc.Styles.standardsSpacing() || Mode.InPreChars) return false;
  // Embedded content the reader does not show (frames in a page, media, drawings) gets no box either.
  static constexpr std::string_view kEmbedded[] = {"iframe", "video", "audio", "canvas", "embed", "svg", "math"};
  if (std::find(std::begin(kEmbedded), std::end(kEmbedded), Top().PropTag) != std::end(kEmbedded)) return false;
  const std::string d = topDisplay();
  return d == "block" || d == "list-item" || d == "flow-root" || d == "flex" || d == "grid";
}

bool THtmlParser::doAsBlock(std::string_view tag, const TSymbSet& term, Symb sy) {
  if (Depth.Block >= kMaxBlockNesting || BlockCount >= BlockLimit) return false;
  const TNesting nesting(Depth.Block);
  const TAttributeList a = attrs();
  const uint64_t serial = Top().serialNumber();
  sectionClose();
  TCellBasic* parent = SectionList;
  TBlock* b = enterFlowBlock(&a, tag);
  // The block took its box values: its content takes only what is inherited, even from a SPAN.
  Top().keepInheritedOnly();
  const auto leave = [&] {
    sectionClose();
    SectionList = parent;
  };
  boxContent(term, sy, serial, leave);
  popAProp(tag);
  changeFont();
  b->takeTrailingParagraphMargin();
  return true;
}

bool THtmlParser::doInlineBlock(std::string_view tag, const TSymbSet& term, Symb sy) {
  // In a flex box an inline box is an item, a block.
  if (childOfFlexBox()) return doAsBlock(tag, term, sy);
  if (Depth.Block >= kMaxBlockNesting || BlockCount >= BlockLimit) return false;
  const TNesting nesting(Depth.Block);
  ++BlockCount;
  const TAttributeList a = attrs();
  ensureSection();
  auto made = std::make_unique<TInlineBlockObj>(&Doc, Top(), &a);
  if (LinkOpen) made->Link = CurrentUrlTarget;
  // On pages of today a box that floats goes beside the lines, as a floating picture does.
  if (floatsToday()) made->Floating = Top().FloatSide();
  auto* box = static_cast<TInlineBlockObj*>(Section->InsertObject(std::move(made), L.TagPos));
  noteFlexBox(*box->Block, Top());
  // The box took its box values, background and display for itself: its content takes only what is
  // inherited, even from a SPAN, whose content otherwise takes everything it has.
  Top().keepInheritedOnly();
  const uint64_t serial = Top().serialNumber();
  // The content goes into the box; the line it stands in goes on after it.
  std::unique_ptr<TSection> line = std::move(Section);
  TCellBasic* parent = SectionList;
  SectionList = box->Block->MyCell.get();
  // The line holds the box: it must be current again before anything else, even when the build stops
  // inside the box (an open comment at the end), or the next section would go into a box that is gone.
  const auto leaveBox = [&] {
    sectionClose();
    SectionList = parent;
    Section = std::move(line);
  };
  boxContent(term, sy, serial, leaveBox);
  popAProp(tag);
  changeFont();
  return true;
}

bool THtmlParser::inGridBox() const {
  const TBlock* owner = SectionList->OwnerBlock;
  return owner && owner->extras().Grid && owner->MyCell.get() == SectionList;
}

bool THtmlParser::doGridItem(std::string_view tag, const TSymbSet& term, Symb sy) {
  if (Depth.Block >= kMaxBlockNesting || BlockCount >= BlockLimit) return false;
  const TNesting nesting(Depth.Block);
  const TAttributeList a = attrs();
  sectionClose();
  TCellBasic* parent = SectionList;
  enterBlock(&a);
  // As in an inline block: the box took its box values, its content takes what is inherited.
  Top().keepInheritedOnly();
  const uint64_t serial = Top().serialNumber();
  const auto leaveBox = [&] {
    sectionClose();
    SectionList = parent;
  };
  boxContent(term, sy, serial, leaveBox);
  popAProp(tag);
  changeFont();
  return true;
}

void THtmlParser::boxContent(const TSymbSet& term, Symb sy, uint64_t serial, const std::function<void()>& leave) {
  try {
    newSection();
    Next();
    flowContent(term, sy, serial);
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void THtmlParser::flowContent(const TSymbSet& term, Symb sy, uint64_t serial) {
  const Symb endSy = sy == UnknownSy ? UnknownSy : endOf(sy);
  const std::string tag = tagLower(sy);
  // An end tag of the element's kind closes it when no element of that kind is open inside it.
  const auto closesOwn = [&] {
    for (size_t i = Stack.count() - 1; i >= 1; --i)
      if (Stack[i].PropTag == tag) return Stack[i].serialNumber() == serial;
    return true;
  };
  while (L.Sy != EofSy && !term[L.Sy]) {
    const uint64_t before = tokens_;
    const Symb at = L.Sy;
    if (endSy != UnknownSy && at == endSy) {
      if (closesOwn()) break;
      doInline(term);
    } else if (listGroup()[at]) {
      // A list inside ends at its own end tag, which Term may hold for the list around this element.
      doLists(term);
      if (L.Sy == endOf(at)) Next();
    } else {
      doBody(term | listGroup() | (endSy == UnknownSy ? TSymbSet() : syms({endSy})));
    }
    if (tokens_ == before) break;
  }
}

TBlock* THtmlParser::enterFlowBlock(const TAttributeList* a, std::string_view tag) {
  if (topDisplay() == "list-item") return enterBlock<TBlockLI>(a, TListKind::None, tag, Mode.ListLevel, 1, false, '1');
  return enterBlock(a);
}

// --- Paragraphs, headings and rules ---

void THtmlParser::doP(const TSymbSet& Term) {
  if (Term[PSy]) return;
  if (BlockCount >= BlockLimit) return skipBlockTag();
  TAttributeList a = attrs();
  const bool probed = push("p", &a);
  const bool inlineP = probed && topDisplay() == "inline";
  if (inlineP) {
    // The paragraph's text goes on in the line it stands in.
    noteInlineBox(Top());
    if (Section) changeFont();
    Next();
  } else {
    // A block: its set is made again from the last of the paragraph tags in a row.
    if (probed) Stack.withdraw();
    sectionClose();
    nextInside("p", a);
  }
  skipSpaces();
  while (!inlineP && (L.Sy == PSy || L.Sy == PEndSy)) {
    if (L.Sy == PSy) a = attrs();
    nextInside("p", a);
    skipSpaces();
  }
  const bool pushed = inlineP || push("p", &a);
  if (pushed && !inlineP) Hint(a);
  TCellBasic* parent = SectionList;
  TBlock* b = inlineP ? nullptr : enterFlowBlock(&a, "p");
  if (!inlineP) newSection();
  TSymbSet term = Term;
  term.set(PSy);
  while (L.Sy != EofSy && inlineGroup()[L.Sy] && !Term[L.Sy]) {
    const uint64_t before = tokens_;
    if (L.Sy == UnknownSy) Next();
    else doInline(term);
    if (tokens_ == before) break;
  }
  if (b && L.Sy == TableSy) {
    b->BottomMargin = 0;
    b->BottomIsParagraph = false;
  }
  if (!inlineP) sectionClose();
  if (pushed) popAProp("p");
  if (inlineP) changeFont();
  SectionList = parent;
  if (L.Sy == PEndSy) Next();
}

void THtmlParser::doHeading(const TSymbSet& term) {
  const int level = L.HeadingLevel;
  if (level < 1 || level > 6 || Depth.Block >= kMaxBlockNesting) {
    Next();
    return;
  }
  if (BlockCount >= BlockLimit) return skipBlockTag();
  const TNesting nesting(Depth.Block);
  sectionClose();
  const TAttributeList a = attrs();
  const std::string tag = "h" + std::to_string(level);
  const bool pushed = push(tag, &a);
  if (pushed) Hint(a);
  Next();
  skipSpaces();
  if (L.Sy == CenterSy) {
    if (pushed) Top().setProp(TextAlign, std::string("center"));
    Next();
  }
  TCellBasic* parent = SectionList;
  enterBlock(&a);
  newSection();
  while (L.Sy != EofSy && !term[L.Sy]) {
    const uint64_t before = tokens_;
    const Symb sy = L.Sy;
    if (sy == PSy) doP(term);
    else if (sy == UnknownSy) Next();
    else if (sy == DivSy) doDivision(term);
    else if ((inlineGroup()[sy] && sy != MapSy && sy != PageSy) || sy == HrSy) doInline(term);
    else break;
    if (tokens_ == before) break;
  }
  sectionClose();
  if (pushed) popAProp(tag);
  SectionList = parent;
  if (L.Sy == HEndSy) Next();
}

void THtmlParser::doHr() {
  if (BlockCount >= BlockLimit) return skipBlockTag();
  ++BlockCount;
  sectionClose();
  const TAttributeList a = attrs();
  if (push("hr", &a)) {
    if (const TAttribute* size = a.find(SizeSy); size && size->Value >= 1 && size->Value <= 20)
      Top().AssignHint(size->Value, Height);
    auto block = std::make_unique<THRBlock>(SectionList, Top(), &a);
    auto line = std::make_unique<THorzLine>(&Doc, a, Top());
    block->Align = line->Align;
    block->MyCell->append(std::move(line));
    addBlock(std::move(block));
    pop();
  }
  advance();
}

// --- Lists ---

void THtmlParser::doLists(const TSymbSet& Term) {
  const Symb sy = L.Sy;
  if (Depth.Block >= kMaxBlockNesting) {
    Next();
    return;
  }
  if (BlockCount >= BlockLimit) return skipBlockTag();
  const TNesting nesting(Depth.Block);
  const TAttributeList a = attrs();
  int start = 1;
  char type = '1';
  bool plain = false;
  if (sy == OLSy) {
    if (const TAttribute* s = a.find(StartSy); s && s->Value >= 0) start = s->Value;
    if (const TAttribute* t = a.find(TypeSy); t && !t->Name.empty()) type = t->Name[0];
  } else if (sy == ULSy) {
    const TAttribute* t = a.find(TypeSy);
    const std::string tv = t ? lowerAscii(t->Name) : std::string();
    plain = a.find(PlainSy) != nullptr || tv == "none" || tv == "plain";
  }
  sectionClose();
  const std::string tag = tagLower(sy);
  const bool pushed = push(tag, &a);
  TCellBasic* parent = SectionList;
  TBlock* b = enterBlock(&a);
  Next();
  static const TSymbSet kListEnds = syms({OLEndSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, BlockQuoteEndSy});
  if (kListEnds[L.Sy]) {
    if (pushed) popAProp(tag);
    SectionList = parent;
    return;
  }
  const bool counts = sy == OLSy || sy == ULSy || sy == DirSy || sy == MenuSy;
  const TKeep keepLevel(Mode.ListLevel);
  if (counts) ++Mode.ListLevel;
  const Symb endSy = endOf(sy);
  // The list takes item tags as its own, whatever an enclosing item was waiting for.
  TSymbSet term = Term;
  term.reset(LiSy);
  term.reset(DDSy);
  term.reset(DTSy);
  term.set(endSy);
  const TListKind kind = sy == OLSy                                    ? TListKind::Ordered
                         : (sy == ULSy || sy == DirSy || sy == MenuSy) ? TListKind::Unordered
                         : sy == DLSy                                  ? TListKind::Definition
                                                                       : TListKind::None;
  static const TSymbSet kItemEnds = syms({OLEndSy, LiSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, DDSy, DTSy});
  int number = start;
  while (L.Sy != EofSy && !term[L.Sy]) {
    const uint64_t before = tokens_;
    const Symb s = L.Sy;
    if (s == PSy) {
      doP(term);
    } else if (flowGroup()[s]) {
      doInline(term);
    } else if (listGroup()[s]) {
      doLists(term);
      if (L.Sy == endOf(s)) Next();
    } else if (s == LiSy || s == DDSy || s == DTSy) {
      if (s == LiSy) {
        if (const TAttribute* v = L.Attributes.find(ValueSy); v && v->Value != 0) number = v->Value;
      }
      doListItem(kind, number, plain, type, term);
      if (number < std::numeric_limits<int>::max()) ++number;
    } else if (s == AddressSy || s == BlockQuoteSy) {
      doDivision(term);
    } else if (s == CenterSy || s == FormSy || s == DivSy) {
      doDivision(term | kItemEnds);
    } else {
      Next();
    }
    if (tokens_ == before && L.Sy != EofSy && !term[L.Sy]) Next();
  }
  sectionClose();
  b->takeTrailingParagraphMargin();
  if (pushed) popAProp(tag);
  SectionList = parent;
}

void THtmlParser::doListItem(TListKind kind, int number, bool plain, char type, const TSymbSet& Term) {
  const Symb sy = L.Sy;
  if (Depth.Block >= kMaxBlockNesting) {
    Next();
    return;
  }
  if (BlockCount >= BlockLimit) return skipBlockTag();
  const TNesting nesting(Depth.Block);
  const TAttributeList a = attrs();
  const std::string tag = tagLower(sy);
  const bool pushed = push(tag, &a);
  static const TSymbSet kItemTerm = syms({LiSy, DDSy, DTSy});
  const std::string display = pushed ? topDisplay() : std::string();
  // Items in a line (a navigation bar): their content runs on in the list's text, without markers. An item
  // that floats is a box of its own whatever its display (the links on the right of such a bar).
  const TSide side = pushed ? Top().FloatSide() : TSide::None;
  const bool inlineFloat = (side == TSide::Left || side == TSide::Right) && display.starts_with("inline");
  if (display == "inline" && !inlineFloat) return doInlineFlow(tag, Term | kItemTerm);
  if (display == "inline-block" && !inlineFloat && doInlineBlock(tag, Term | kItemTerm)) return;
  sectionClose();
  TCellBasic* parent = SectionList;
  TBlockLI* b = enterBlock<TBlockLI>(&a, kind, tag, Mode.ListLevel, number, plain, type);
  if (display == "block" || inlineFloat) b->Marker = TBlockLI::TMarker::None;
  newSection();
  Next();
  skipSpaces();
  const TSymbSet term = Term | kItemTerm;
  // In pages of the program's kind a rule or a PRE ends an item whose end the page leaves implied; an item of
  // a page of today ends where its tree closes it, so they stay inside it, at its indent.
  const bool endsAtRule = !Tree;
  while (L.Sy != EofSy && !Term[L.Sy]) {
    const uint64_t before = tokens_;
    const Symb s = L.Sy;
    if (s == PSy && kind != TListKind::None) doP(term);
    else if (s == PEndSy || s == UnknownSy) Next();
    else if (flowGroup()[s] && s != HEndSy && !(endsAtRule && (s == HrSy || s == PreSy))) doInline(term);
    else if (listGroup()[s]) {
      doLists(term);
      if (L.Sy == endOf(s)) Next();
    } else if (divisionGroup()[s]) doDivision(term);
    else break;
    if (tokens_ == before) break;
  }
  // An item with nothing in it keeps a line for its marker. A page of today's empty item without one has no
  // height at all, as an empty block has (a browser makes a line only for a marker shown).
  const bool needsLine = !Tree || b->Marker != TBlockLI::TMarker::None;
  if (needsLine && b->MyCell->Items.empty() && !(Section && !Section->isBlank())) {
    ensureSection();
    Section->AppendChar(kNoBreakSpace, L.TagPos, Top());
  }
  sectionClose();
  b->takeTrailingParagraphMargin();
  if (pushed) popAProp(tag);
  SectionList = parent;
}

// --- Divisions ---

void THtmlParser::doDivision(const TSymbSet& term) {
  const Symb sy = L.Sy;
  if (Depth.Block >= kMaxBlockNesting) {
    Next();
    return;
  }
  if (BlockCount >= BlockLimit) return skipBlockTag();
  const TNesting nesting(Depth.Block);
  switch (sy) {
    case AddressSy:
    case BlockQuoteSy: {
      sectionClose();
      doLists(term | syms({AddressEndSy, BlockQuoteEndSy}));
      if (L.Sy == AddressEndSy || L.Sy == BlockQuoteEndSy) Next();
      break;
    }
    case CenterSy: {
      sectionClose();
      const TAttributeList a = attrs();
      const bool pushed = push("center", &a);
      Next();
      doBody(term | syms({CenterEndSy}));
      sectionClose();
      if (pushed) popAProp("center");
      if (L.Sy == CenterEndSy) Next();
      break;
    }
    case FormSy:
      while (L.Sy == FormSy) {
        sectionClose();
        const TAttributeList a = attrs();
        const bool pushed = push("form", &a);
        TCellBasic* parent = SectionList;
        TBlock* b = enterBlock(&a);
        CurrentForm = &ThtmlForm::Create(&Doc, &a);
        Next();
        doBody(term | syms({FormSy, FormEndSy}));
        sectionClose();
        if (pushed) popAProp("form");
        b->takeTrailingParagraphMargin();
        SectionList = parent;
        if (L.Sy == FormEndSy) {
          CurrentForm = nullptr;
          Next();
        }
      }
      break;
    case DivSy: {
      const TAttributeList a = attrs();
      // DIV, or a sectioning element taken as one (see takeSectioningTag).
      const std::string tag = lowerAscii(L.tagName());
      const bool pushed = push(tag, &a);
      std::string display = pushed ? topDisplay() : std::string();
      if (display == "inline" && childOfFlexBox()) display = "block";  // an item of a flex box is a block
      if (display == "inline") doInlineFlow(tag, term | syms({DivEndSy}));
      if (display == "inline" || (display == "inline-block" && doInlineBlock(tag, term | syms({DivEndSy})))) {
        if (L.Sy == DivEndSy) Next();
        break;
      }
      sectionClose();
      if (pushed) Hint(a);
      TCellBasic* parent = SectionList;
      const TSummaryRole summary = pushed ? summaryRole(tag, a) : TSummaryRole();
      // A disclosure's summary draws its triangle in its text rather than a list item's marker.
      TBlock* b = summary.Marker ? enterBlock(&a) : enterFlowBlock(&a, tag);
      if (summary.Opens) Doc.Disclosures.push_back({b, summary.DetailsPos, summary.Open});
      newSection();
      if (summary.Marker) addDisclosureMarker(summary.Open);
      Next();
      doBody(term | syms({DivEndSy}));
      sectionClose();
      if (pushed) popAProp(tag);
      b->takeTrailingParagraphMargin();
      SectionList = parent;
      if (L.Sy == DivEndSy) Next();
      break;
    }
    default: Next(); break;
  }
}

}  // namespace lumora::html

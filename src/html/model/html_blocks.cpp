#include "html/model/html_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "html/layout/html_layout_flex.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"

namespace lumora::html {

namespace {

bool isAbsoluteBlock(const TSectionBase* item) {
  const TBlock* b = item ? item->asBlock() : nullptr;
  return b && b->Positioning == TPositionKind::Absolute;
}

int collapsedMargin(int p, int t) {
  if (p >= 0 && t >= 0) return std::max(p, t);
  if (p < 0 && t < 0) return std::min(p, t);
  return p + t;
}

// A paragraph's top margin at the start of a plain block in the flow stays: it joins the block's own margin
// once the block is complete (collapseNestedMargins), or stays inside a block with a top border or padding.
// At the start of the body, a table cell, a float or an inline block it vanishes.
bool keepsLeadingParagraphMargin(const TCellBasic& cell) {
  const TBlock* owner = cell.OwnerBlock;
  if (!owner || !dynamic_cast<const TBlockCell*>(&cell) || dynamic_cast<const TBodyBlock*>(owner) ||
      dynamic_cast<const TTableBlock*>(owner) || dynamic_cast<const TTableAndCaptionBlock*>(owner) ||
      owner->FloatLR != TSide::None || owner->Positioning == TPositionKind::Absolute || owner->HideOverflow)
    return false;
  // An inline block's box is alone in a cell of its own.
  const TCellBasic* around = owner->OwnerCell;
  return around && (around->OwnerBlock || around == owner->Document || dynamic_cast<const TCellObjCell*>(around));
}

// A list nested in an item hugs the item's text below it as it does above (TBlock::collapseMargins): its
// paragraph margin goes where the item ends or its text goes on.
void dropNestedListBottom(TCellBasic& cell, size_t index) {
  TBlock* list = cell.Items[index]->asBlock();
  if (!list || cell.OwnersTag != "li" || !list->BottomIsParagraph ||
      (list->MyCell->OwnersTag != "ul" && list->MyCell->OwnersTag != "ol"))
    return;
  for (size_t i = index + 1; i < cell.Items.size(); ++i) {
    if (const TBlock* b = cell.Items[i]->asBlock(); b && (b->Positioning == TPositionKind::Absolute || b->DisplayNone))
      continue;
    if (!cell.Items[i]->asSection()) return;
    break;
  }
  list->BottomMargin = 0;
  list->BottomIsParagraph = false;
}

bool intProp(const TVMarginArray& box, int index, int& value) {
  if (const int* v = box.integer(index)) {
    value = *v;
    return true;
  }
  return false;
}

}  // namespace

// --- TBlock ---

TBlock::TBlock(TCellBasic* AOwnerCell, TProperties& Props, const TAttributeList*, bool CollapseNow)
    : TSectionBase(AOwnerCell->Document), OwnerCell(AOwnerCell) {
  MyCell = std::make_unique<TBlockCell>(Document, this);
  MyCell->OwnersTag = Props.PropTag;
  getVMarginArray(Props, MargArrayO);
  // The box paints its own background: a translucent one drawn again behind its text would be darker there,
  // and on pages of today text that overflows the box shows without it.
  const bool today = Document->Styles.standardsSpacing();
  if (today || colorAlpha(Props.FontBackground()) < 255) Props.setFontBackground(kColorNone);
  Props.MakeFont();  // realises em and ex sizes
  EmSize = Props.EmSize;
  ExSize = Props.ExSize;
  VerticalMargins(MargArrayO, 400, EmSize, ExSize, TopMargin, TopIsParagraph, BottomMargin, BottomIsParagraph);
  BorderColor = Props.colorValue();
  BorderStyle = Props.BorderStyleCode();
  FloatLR = Props.FloatSide();
  ClearAttr = Props.ClearSide();
  Positioning = Props.PositionKind();
  const TBlock* owner = AOwnerCell->OwnerBlock;
  const bool inFlexBox = owner && owner->MyCell.get() == AOwnerCell && (owner->FlexRow || owner->isFlexContainer());
  if (Document && Document->Styles.standardsSpacing()) {
    // Pages of today lay flexible boxes out in full; the row below stays for the others.
    if (auto flex = flexStyleOf(Props, inFlexBox)) extrasToSet().Flex = std::move(flex);
  } else {
    FlexRow = Props.DisplaysAsFlexRow();
  }
  if (inFlexBox) {
    // An item of a flex box: floats and clear do not apply to it.
    FlexItem = true;
    FloatLR = ClearAttr = TSide::None;
  }
  ZIndex = 10 * Props.ZIndexValue();
  if (Positioning == TPositionKind::Absolute || FloatLR == TSide::Left || FloatLR == TSide::Right)
    ZIndex = std::max(ZIndex, 1);
  if (FloatLR == TSide::Both) FloatLR = TSide::None;
  initPositioning(Props);
  Visible = Props.isVisible();
  Limits = sizeLimitsOf(Props);
  Props.PageBreaks(BreakBefore, BreakAfter, KeepIntact);
  HideOverflow = Props.ClipsOverflow(today);
  DisplayNone = Props.NotDisplayed();
  AvoidsFloats = Props.DisplaysAsTable() || (today && HideOverflow);
  if (today) {
    // Grid layout is for pages of today: a grid box keeps out of the floats around it, and each child of
    // its own in the flow is an item, which neither floats nor joins margins with its neighbours.
    if (displaysAsGrid(Props)) {
      extrasToSet().Grid = gridContainerOf(Props);
      AvoidsFloats = true;
    }
    if (const TBlock* owner = AOwnerCell->OwnerBlock;
        owner && owner->extras().Grid && owner->MyCell.get() == AOwnerCell && Positioning != TPositionKind::Absolute) {
      extrasToSet().GridItem = gridItemOf(Props);
      FloatLR = ClearAttr = TSide::None;
    }
  }
  // On pages of today a box that clips, a flow root and a float each hold their own floats.
  OwnFloats = today && (AvoidsFloats || FloatLR == TSide::Left || FloatLR == TSide::Right);
  // A box that does not show its overflow keeps the extent of its content and a scroll offset. A printout
  // has no scroll bars: what the reader could scroll to is printed in full (what is hidden stays hidden).
  if (today && HideOverflow && !Props.DisplaysAsTable()) {
    if (auto scroll = scrollBoxOf(Props); scroll && Document->Styles.Medium == TMedium::Print && scroll->hasBars()) {
      HideOverflow = false;
      WholeOnPaper = true;
    } else if (scroll) {
      extrasToSet().Scroll = std::move(scroll);
    }
  }
  TagClass = Props.PropTag + "." + Props.PropClass;
  HintTitle = Props.PropTitle;
  BgImageUrl = Props.BackgroundImageUrl();
  if (!BgImageUrl.empty()) backgroundPositionOf(Props, EmSize, ExSize, BgPosH, BgPosV);
  if (Document->Styles.standardsSpacing()) {
    if (auto paint = boxPaintOf(Props)) extrasToSet().BoxPaint = std::move(paint);
    if (auto outline = outlineOf(Props)) extrasToSet().Outline = outline;
  }
  if (const std::string* a = std::get_if<std::string>(&Props.prop(html::TextAlign))) TextAlign = *a;
  if (!Props.PropID.empty()) Document->IDNameList.addObject(Props.PropID, this);
  Document->BoxPool.share(MargArrayO);
  if (CollapseNow) collapseMargins();
}

const TBlockExtras TBlock::kNoExtras;

TBlockExtras& TBlock::extrasToSet() {
  if (!Extras) Extras = std::make_unique<TBlockExtras>();
  return *Extras;
}

bool TBlock::isFlexContainer() const { return extras().Flex && extras().Flex->Container; }

void TBlock::collapseMargins() {
  if (Positioning == TPositionKind::Absolute) {
    if (TopIsParagraph) TopMargin = 0;
    noteMarginAbove();
    return;
  }
  if (FloatLR != TSide::None || FlexItem || extras().GridItem) return;
  TSectionBase* prev = nullptr;
  for (auto it = OwnerCell->Items.rbegin(); it != OwnerCell->Items.rend(); ++it) {
    if (!isAbsoluteBlock(it->get())) {
      prev = it->get();
      break;
    }
  }
  TBlock* block = prev ? prev->asBlock() : nullptr;
  if (block && typeid(*block) == typeid(TTableBlock) && block->FloatLR != TSide::None && TopIsParagraph) {
    TopMargin = 0;
  } else if (block) {
    TopMargin = collapsedMargin(block->BottomMargin, TopMargin);
    block->BottomMargin = 0;
    block->BottomIsParagraph = false;
  } else if (prev) {
    if (OwnerCell->OwnersTag == "li" && TopIsParagraph && (MyCell->OwnersTag == "ul" || MyCell->OwnersTag == "ol"))
      TopMargin = 0;
  } else if (TopIsParagraph && !keepsLeadingParagraphMargin(*OwnerCell)) {
    TopMargin = 0;
  }
  // The first block in the body shares the body's top margin: collapseNestedMargins, once its own first
  // child's margin has joined it.
}

bool TBlock::removeTrailingParagraphMargin() {
  TBlock* last = nullptr;
  for (auto it = MyCell->Items.rbegin(); it != MyCell->Items.rend(); ++it) {
    if (!isAbsoluteBlock(it->get())) {
      last = (*it)->asBlock();
      break;
    }
  }
  if (!last) return false;
  bool removed = false;
  if (last->BottomIsParagraph) {
    last->BottomMargin = 0;
    last->BottomIsParagraph = false;
    removed = true;
  }
  if (dynamic_cast<TBlockLI*>(last) && last->removeTrailingParagraphMargin()) removed = true;
  return removed;
}

void TBlock::takeTrailingParagraphMargin() {
  if (!MyCell->Items.empty()) dropNestedListBottom(*MyCell, MyCell->Items.size() - 1);
  // A bottom border, padding or height keeps the paragraph's margin inside the box.
  if (!marginEdges(*this).Bottom || !removeTrailingParagraphMargin()) return;
  if (BottomMargin == 0 || BottomIsParagraph) {
    BottomMargin = kParagraphSpacePixels;
    BottomIsParagraph = true;
  } else {
    BottomMargin = collapsedMargin(BottomMargin, kParagraphSpacePixels);
  }
}

// --- Margins through the ends of blocks ---

namespace {

bool collapseCell(TCellBasic& cell, bool throughEmpty);

// An item the margins of its neighbours pass by: out of the flow or not displayed.
bool blockOutOfFlow(const TBlock* b) { return b && (b->Positioning == TPositionKind::Absolute || b->DisplayNone); }
bool outOfFlow(const TSectionBase* item) { return blockOutOfFlow(item->asBlock()); }

// Table margins stand apart from their neighbours' (the builder adds table blocks without joining them).
bool tableBlock(const TBlock* b) { return b && b->MarginRole == TBlock::TMarginRole::Table; }

// The first (or last) item of the cell in the flow, when it is a block whose margin can join its parent's.
TBlock* endBlock(TCellBasic& cell, bool first) {
  if (!cell.holdsBoxes()) return nullptr;
  TBlock* end = nullptr;
  const auto pick = [&](auto from, auto to) {
    for (auto it = from; it != to; ++it) {
      TBlock* b = (*it)->asBlock();
      if (!blockOutOfFlow(b)) {
        end = b;  // null when the item is not a block
        return;
      }
    }
  };
  if (first) pick(cell.Items.begin(), cell.Items.end());
  else pick(cell.Items.rbegin(), cell.Items.rend());
  return end && end->FloatLR == TSide::None && !tableBlock(end) ? end : nullptr;
}

TSectionBase* firstInFlow(TCellBasic& cell) {
  for (const auto& item : cell.Items)
    if (!outOfFlow(item.get())) return item.get();
  return nullptr;
}

// Whether the children of a block in the flow all have no top margin left: with childrenEmpty (each of them
// a block with nothing in the flow, see collapseBlock) the block's own top and bottom margins meet.
bool childrenWithoutTopMargins(const TBlock& b) {
  for (const auto& item : b.MyCell->Items) {
    if (outOfFlow(item.get())) continue;
    if (static_cast<const TBlock*>(item.get())->TopMargin != 0) return false;  // blocks only: see collapseCell
  }
  return true;
}

// Joins the margins through the block's ends; returns whether the block has nothing in the flow but blocks
// that are themselves empty (computed once, from the children up, so deep nesting stays linear).
bool collapseBlock(TBlock& b, bool throughEmpty, int* ownTop = nullptr) {
  const bool childrenEmpty = collapseCell(*b.MyCell, throughEmpty);
  if (b.MarginRole == TBlock::TMarginRole::Body && !b.extras().Grid) {
    // The body's top margin and its first block's are one space, the larger (a grid's items keep theirs).
    const auto first = std::find_if(b.MyCell->Items.begin(), b.MyCell->Items.end(),
                                    [](const auto& item) { return !isAbsoluteBlock(item.get()); });
    if (first != b.MyCell->Items.end()) {
      TBlock* block = (*first)->asBlock();
      if (block && block->FloatLR == TSide::None && !tableBlock(block))
        block->TopMargin = block->TopIsParagraph ? 0 : std::max(0, block->TopMargin - b.TopMargin);
    }
    return false;
  }
  // Text alone inside: no block at either end to join, and the block is not empty.
  if (!childrenEmpty && !b.MyCell->holdsBoxes()) return false;
  const TMarginEdges edges = marginEdges(b);
  if (edges.Top) {
    if (TBlock* first = endBlock(*b.MyCell, true)) {
      // The joined margin is a paragraph's when each side is one or nothing.
      if (b.TopMargin == 0 && !b.TopIsParagraph) b.TopIsParagraph = first->TopIsParagraph;
      else if (first->TopMargin != 0 || first->TopIsParagraph)
        b.TopIsParagraph = b.TopIsParagraph && first->TopIsParagraph;
      b.TopMargin = collapsedMargin(b.TopMargin, first->TopMargin);
      first->TopMargin = 0;
      first->TopIsParagraph = false;
    }
  }
  if (edges.Bottom) {
    if (TBlock* last = endBlock(*b.MyCell, false)) {
      if (b.BottomMargin == 0 && !b.BottomIsParagraph) b.BottomIsParagraph = last->BottomIsParagraph;
      else if (last->BottomMargin != 0) b.BottomIsParagraph = false;
      b.BottomMargin = collapsedMargin(b.BottomMargin, last->BottomMargin);
      last->BottomMargin = 0;
      last->BottomIsParagraph = false;
    }
  }
  const bool empty = edges.Top && edges.Bottom && childrenEmpty && childrenWithoutTopMargins(b);
  if (empty) {
    if (ownTop) *ownTop = b.TopMargin;
    b.BottomMargin = collapsedMargin(b.TopMargin, b.BottomMargin);
    b.TopMargin = 0;
    b.TopIsParagraph = false;
  }
  return empty;
}

// The pass reads a tree that building finished long before, mostly from memory rather than the caches:
// the item two ahead and the content cell of the next block are asked for while this item is worked on
// (the fields the pass reads lie in the first three cache lines of a block and the first two of a cell).
void prefetchLines(const void* object, int lines) {
  for (int line = 0; line < lines; ++line) __builtin_prefetch(static_cast<const char*>(object) + 64 * line);
}
void prefetchAhead(const TCellBasic& cell, size_t index) {
  const auto& items = cell.Items;
  if (index + 2 < items.size()) prefetchLines(items[index + 2].get(), 3);
  if (index + 1 < items.size())
    if (const TBlock* next = items[index + 1]->asBlock()) prefetchLines(next->MyCell.get(), 2);
}

// Returns whether every item of the cell in the flow is an empty block (collapseBlock) that does not float.
bool collapseCell(TCellBasic& cell, bool throughEmpty) {
  // Text alone: nothing to join, and all of it in the flow. Not looking at it keeps the pass from reading
  // every section of a large page again, long after it left the processor's caches.
  if (!cell.holdsBoxes()) return cell.Items.empty();
  // Sibling margins were joined as the blocks were added; what a block took from its children since joins
  // the next block's margin here.
  bool allEmpty = true;
  const bool inTableCell = dynamic_cast<TCell*>(&cell) != nullptr;
  TBlock* prev = nullptr;
  for (size_t index = 0; index < cell.Items.size(); ++index) {
    prefetchAhead(cell, index);
    const auto& item = cell.Items[index];
    TBlock* b = item->asBlock();
    bool empty = false;
    int ownTop = 0;
    if (b) {
      empty = collapseBlock(*b, throughEmpty, &ownTop);
      dropNestedListBottom(cell, index);
    } else if (TSection* section = item->asSection()) {  // sections first: the common case
      // An inline block keeps its content's margins inside: only those within it join.
      for (const auto& object : section->Images)
        if (auto* box = dynamic_cast<TInlineBlockObj*>(object.get())) collapseCell(*box->Block->MyCell, throughEmpty);
    } else if (auto* table = dynamic_cast<ThtmlTable*>(item.get())) {
      for (const auto& row : table->Rows)
        for (const auto& c : row->Cells)
          if (c && c->Cell) collapseCell(*c->Cell, throughEmpty);
    }
    if (blockOutOfFlow(b)) continue;
    if (!empty || b->FloatLR != TSide::None) allEmpty = false;
    // A paragraph's margin brought up to the start of a table cell or the document vanishes there too.
    if (b && b->TopIsParagraph && b->FloatLR == TSide::None && inTableCell && item.get() == firstInFlow(cell))
      b->TopMargin = 0;
    if (b && prev && b->FloatLR == TSide::None && !tableBlock(b) && !b->FlexItem && !b->extras().GridItem) {
      b->TopMargin = collapsedMargin(prev->BottomMargin, b->TopMargin);
      prev->BottomMargin = 0;
      prev->BottomIsParagraph = false;
      if (empty && throughEmpty) {
        // Its border stands where its own top margin, joined with the one above, puts it (as if it had a
        // bottom border); the next block in the flow is not moved by that.
        if (const int shift = collapsedMargin(b->TopMargin, ownTop); shift != 0) b->extrasToSet().EmptyShift = shift;
        // The margin it took goes on through it, to join the next block's.
        b->BottomMargin = collapsedMargin(b->TopMargin, b->BottomMargin);
        b->TopMargin = 0;
        b->TopIsParagraph = false;
      }
    }
    prev = b && b->FloatLR == TSide::None ? b : nullptr;
  }
  return allEmpty;
}

}  // namespace

TMarginEdges marginEdges(const TBlock& b) {
  if (b.DisplayNone || b.HideOverflow || b.FloatLR != TSide::None || b.Positioning == TPositionKind::Absolute ||
      b.MarginRole == TBlock::TMarginRole::Body || tableBlock(&b) || b.FlexRow || b.FlexItem || b.extras().Grid ||
      b.extras().GridItem || b.isFlexContainer())
    return {false, false};
  const TBlockEdgeFill fill = blockEdgeFill(b.MargArrayO, b.EmSize, b.ExSize);
  return {!fill.Top, !fill.Bottom && !fill.FixedHeight};
}

void collapseNestedMargins(TSectionList& document, bool throughEmpty) { collapseCell(document, throughEmpty); }

// --- TBodyBlock ---

TBodyBlock::TBodyBlock(TCellBasic* AOwnerCell, TProperties& Props, const TAttributeList* Attributes)
    : TBlock(AOwnerCell, Props, Attributes, false) {
  MarginRole = TMarginRole::Body;
  MyCell->OwnersTag = "body";
  // On pages of today the body's overflow is the view's, which scrolls: the body clips nothing.
  if (Document->Styles.standardsSpacing()) HideOverflow = false;
  if (extras().Scroll) extrasToSet().Scroll.reset();
  Positioning = TPositionKind::Static;
  FloatLR = TSide::None;
}

// --- TBlockLI ---

TBlockLI::TBlockLI(TCellBasic* AOwnerCell, TProperties& Props, const TAttributeList* Attributes, TListKind Kind,
                   std::string_view AItemTag, int Level, int Number, bool APlain, char TypeChar)
    : TBlock(AOwnerCell, Props, Attributes),
      ListKind(Kind),
      ItemTag(AItemTag),
      ListLevel(Level),
      listNumb(Number),
      Plain(APlain),
      ListType(TypeChar) {
  MyCell->OwnersTag = "li";
  switch (Kind) {
    case TListKind::Definition: Marker = TMarker::None; break;
    case TListKind::None: {
      Marker = TMarker::Disc;
      int left = 0;
      if (!intProp(MargArrayO, MarginLeft, left) || left == kUnsetLength || left == 0) {
        if (!MargArrayO.Text(MarginLeft)) MargArrayO.Set(MarginLeft, 16);
      }
      break;
    }
    case TListKind::Ordered:
      switch (TypeChar) {
        case 'A': Marker = TMarker::UpperAlpha; break;
        case 'I': Marker = TMarker::UpperRoman; break;
        case 'a': Marker = TMarker::LowerAlpha; break;
        case 'i': Marker = TMarker::LowerRoman; break;
        default: Marker = TMarker::Decimal; break;
      }
      break;
    case TListKind::Unordered:
      if (Plain) Marker = TMarker::None;
      else Marker = Level % 3 == 1 ? TMarker::Disc : Level % 3 == 2 ? TMarker::Circle : TMarker::Square;
      break;
  }
  switch (Props.ListStyleCode()) {
    case lsCircle: Marker = TMarker::Circle; break;
    case lsDecimal: Marker = TMarker::Decimal; break;
    case lsDisc: Marker = TMarker::Disc; break;
    case lsLowerAlpha: Marker = TMarker::LowerAlpha; break;
    case lsLowerRoman: Marker = TMarker::LowerRoman; break;
    case lsNone: Marker = TMarker::None; break;
    case lsSquare: Marker = TMarker::Square; break;
    case lsUpperAlpha: Marker = TMarker::UpperAlpha; break;
    case lsUpperRoman: Marker = TMarker::UpperRoman; break;
    case lsBlank: break;
  }
  MarkerImageUrl = Props.ListStyleImageUrl();
  if (!MarkerImageUrl.empty()) Marker = TMarker::Image;
  Document->BoxPool.share(MargArrayO);
}

std::string TBlockLI::markerText() const {
  static constexpr const char* kRoman[20] = {"i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
                                             "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"};
  std::string s;
  switch (Marker) {
    case TMarker::Decimal: s = std::to_string(listNumb); break;
    case TMarker::LowerAlpha:
    case TMarker::UpperAlpha:
      s = std::string(1,
                      static_cast<char>((Marker == TMarker::LowerAlpha ? 'a' : 'A') + std::clamp(listNumb, 1, 26) - 1));
      break;
    case TMarker::LowerRoman:
    case TMarker::UpperRoman:
      s = kRoman[std::clamp(listNumb, 1, 20) - 1];
      if (Marker == TMarker::UpperRoman)
        for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
      break;
    default: return {};
  }
  return s + ".";
}

// --- THorzLine ---

THorzLine::THorzLine(TSectionList* Doc, const TAttributeList& Attributes, TProperties& Props) : TSectionBase(Doc) {
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case SizeSy:
        if (a.Value >= 1 && a.Value <= 20) VSize = a.Value;
        break;
      case AlignSy: {
        const std::string v = lowerAscii(a.Name);
        if (v == "left") Align = 5;
        else if (v == "right") Align = 6;
        break;
      }
      case WidthSy:
        if (a.Name.find('%') != std::string::npos) {
          WidthAttr = std::clamp(a.Value, 0, 100);
          PercentWidth = true;
        } else {
          WidthAttr = std::max(0, a.Value);
        }
        break;
      case ColorSy: ParseColor(a.Name, false, Color); break;
      case NoShadeSy: NoShade = true; break;
      default: break;
    }
  }
  if (Props.setHere(html::TextAlign)) {
    if (const std::string* t = std::get_if<std::string>(&Props.prop(html::TextAlign))) {
      const std::string v = lowerAscii(trimAscii(*t));
      if (v == "left") Align = 5;
      else if (v == "right") Align = 6;
      else if (v == "center") Align = 2;
    }
  }
  if (const TColor own = Props.OwnColor(); own != kColorNone) Color = own;
  SectionHeight = VSize;
}

// --- TTableBlock ---

TTableBlock::TTableBlock(TCellBasic* AOwnerCell, TProperties& Props, const TAttributeList& Attributes,
                         ThtmlTable* ATable)
    : TBlock(AOwnerCell, Props, &Attributes, false), Table(ATable) {
  MarginRole = TMarginRole::Table;
  int border = 0;
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case AlignSy: {
        const std::string v = lowerAscii(trimAscii(a.Name));
        if (v == "center") Justify = 2;
        else if (Props.FloatSide() != TSide::Left && Props.FloatSide() != TSide::Right) {
          if (v == "left") FloatLR = TSide::Left;
          else if (v == "right") FloatLR = TSide::Right;
        }
        break;
      }
      case BgColorSy:
        if (ParseColor(a.Name, false, BkColor)) BkGnd = true;
        break;
      case BackgroundSy:
        if (BgImageUrl.empty() && !a.Name.empty()) BgImageUrl = a.Name;
        break;
      case WidthSy:
        if (a.Name.find('%') != std::string::npos) {
          AsPercent = true;
          if (a.Value >= 1 && a.Value <= 100) WidthAttr = a.Value * 10;
        } else {
          WidthAttr = a.Value;
        }
        break;
      case HeightSy: {
        int h = 0;
        if (intProp(MargArrayO, Height, h) && h == kUnsetLength) MargArrayO.Set(Height, a.Name);
        break;
      }
      case HSpaceSy: HSpace = static_cast<int>(std::min<long long>(std::llabs(a.Value), 40)); break;
      case VSpaceSy: VSpace = static_cast<int>(std::min<long long>(std::llabs(a.Value), 200)); break;
      case BorderSy: border = a.Value; break;
      default: break;
    }
  }
  if (border > 0 && MargArrayO.holds(BorderTopStyle, 0) && MargArrayO.holds(BorderRightStyle, 0) &&
      MargArrayO.holds(BorderBottomStyle, 0) && MargArrayO.holds(BorderLeftStyle, 0)) {
    for (int i = BorderTopWidth; i <= BorderLeftWidth; ++i) MargArrayO.Set(i, std::min(border, 100));
    for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) MargArrayO.Set(i, 3);
    Table3D = true;
  }
  if (const std::string* w = std::get_if<std::string>(&Props.prop(html::Width))) {
    const std::string t(trimAscii(*w));
    if (!t.empty() && t.back() == '%') {
      const int v = ToPixels(t, false, 100, 0, EmSize, ExSize, Props.PixelsPerInch);
      if (v > 0) {
        WidthAttr = v >= 100 ? 1000 : v * 10;
        AsPercent = true;
      }
    } else {
      const int v = ToPixels(t, false, 0, 0, EmSize, ExSize, Props.PixelsPerInch);
      if (v > 0) {
        WidthAttr = v;
        AsPercent = false;
      }
    }
  }
  if (FloatLR == TSide::Left || FloatLR == TSide::Right) {
    ZIndex = std::max(ZIndex, 1);
    if (Table) Table->Floating = true;
  }
  MyCell->OwnersTag = "table";
  Document->BoxPool.share(MargArrayO);
}

// --- TTableAndCaptionBlock ---

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* AOwnerCell, TProperties& Props,
                                             const TAttributeList& Attributes, std::unique_ptr<TTableBlock> ATableBlock,
                                             std::unique_ptr<TBlock> ACaptionBlock, bool CaptionBelow)
    : TBlock(AOwnerCell, Props, &Attributes, false) {
  MarginRole = TMarginRole::Table;
  TagClass = "TableAndCaption.";
  // The table block keeps its own box; the container only places the pair.
  TopMargin = BottomMargin = 0;
  TopIsParagraph = BottomIsParagraph = false;
  FloatLR = ATableBlock->FloatLR;
  Justify = ATableBlock->Justify;
  ATableBlock->TableIndent = true;
  TableBlock = ATableBlock.get();
  CaptionBlock = ACaptionBlock.get();
  TableID = CaptionBelow ? 0 : 1;
  ATableBlock->OwnerCell = MyCell.get();
  ACaptionBlock->OwnerCell = MyCell.get();
  if (CaptionBelow) {
    MyCell->append(std::move(ATableBlock));
    MyCell->append(std::move(ACaptionBlock));
  } else {
    MyCell->append(std::move(ACaptionBlock));
    MyCell->append(std::move(ATableBlock));
  }
}

}  // namespace lumora::html

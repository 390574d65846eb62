// The builder: tables (rows, cells, captions, COL and COLGROUP columns, row groups).
#include <algorithm>
#include <cstdlib>

#include "html/parse/html_codepage.h"
#include "html/parse/html_parser_internal.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"

namespace lumora::html {

namespace {

// Columns that COL and COLGROUP describe are tracked at most this far.
constexpr size_t kMaxTrackedColumns = 1000;

}  // namespace

// One TABLE element from its start tag to its end: the rows and cells, a caption, COL and COLGROUP column
// specifications and row groups. The builder's own state (cell, stack, no-break flag) is switched for the
// table's parts and put back when the table ends.
class TTableBuilder {
 public:
  // Anonymous: a table no element stands for, started at a table part outside a table (pages of today).
  TTableBuilder(THtmlParser& Parser, int Placement, bool Anonymous);
  // Builds the table at the current tag: a TABLE or an element shown as a table (in its line when shown as
  // an inline table), or, Anonymous, the table around the table part there.
  static void build(THtmlParser& P, bool anonymous);
  // Reads up to the table's end tag (or what ends it).
  void read();
  // Adds the table to the cell it stands in and puts the builder's state back.
  void finish();

 private:
  void startCell(Symb sy);
  void endCell();
  void startRow();
  void endRow();
  void readCaption();
  void addColumns(Symb sy);
  void cssColumnWidth(Symb sy, const TAttributeList& a, int& width, bool& percent);
  void startRowGroup(Symb sy);
  // Pages of today: text or a box in a row or table that is no table part goes into a cell no element
  // stands for, until the next table part.
  bool takesAnonymousCell(Symb sy) const;
  // The padding of a TD or TH (with attributes A) from the TABLE element around it.
  int cellPaddingAround(const TAttributeList& a) const;
  void anonymousCell();

  THtmlParser& P;
  const bool anonymous_;
  const TNodeId anonymousParent_;  // the element whose parts an anonymous table holds, when known
  // The table is made by CSS displays (an element other than TABLE, or anonymous): CSS's initial padding
  // and spacing, anonymous rows and cells where parts are missing.
  const bool displayBuilt_;
  const THtmlParser::TModes savedModes_;
  const TAttributeList tableAttrs_;
  const size_t outerLevel_;  // the stack before the table's own set
  const bool pushed_;
  const size_t tableLevel_;  // the stack with the table's set
  // The stack rows start from: the table's, or on pages of today the open row group's, whose set they inherit.
  size_t groupLevel_;
  TCellBasic* const outerCell_;
  std::unique_ptr<TTableBlock> tableBlock_;
  ThtmlTable* table_ = nullptr;

  std::unique_ptr<TCellList> row_;
  size_t rowLevel_;
  int rowVAlign_ = 2;
  int rowType_ = 0;            // 1 THEAD before any row, 2 TFOOT (moved to the end), else 0
  bool rowOfElement_ = false;  // the open row is an element's, not made for a lone cell
  std::unique_ptr<TCellObj> cell_;
  std::vector<std::unique_ptr<TCellList>> footRows_;
  std::unique_ptr<TBlock> caption_;
  bool captionBelow_ = false;
  // Rows still covered by a row span, per column (only while COL or COLGROUP described columns).
  std::vector<int> covered_;
  size_t column_ = 0;
  TAttributeList colGroupDefaults_;
  bool inColGroup_ = false;
};

TTableBuilder::TTableBuilder(THtmlParser& Parser, int Placement, bool Anonymous)
    : P(Parser),
      anonymous_(Anonymous),
      anonymousParent_(Anonymous && P.AnonymousPart != UnknownSy ? P.AnonymousParent : kNoNode),
      displayBuilt_(Anonymous || !P.MappedName.empty()),
      savedModes_(P.Mode),
      tableAttrs_(Anonymous ? TAttributeList() : P.attrs()),
      outerLevel_(P.Stack.count()),
      pushed_(Anonymous ? P.pushAnonymous("table") : P.push(P.partTag(TableSy), &tableAttrs_)),
      tableLevel_(P.Stack.count()),
      groupLevel_(tableLevel_),
      outerCell_(P.SectionList),
      rowLevel_(tableLevel_) {
  P.Mode.ListLevel = 0;
  auto table = std::make_unique<ThtmlTable>(&P.Doc, tableAttrs_, P.Top());
  table_ = table.get();
  if (displayBuilt_) {
    // No CELLPADDING or CELLSPACING defaults: CSS starts from none.
    table_->CellPadding = 0;
    if (table_->CellSpacing > 0 && !P.Top().borderSpacingPixels()) table_->CellSpacing = 0;
  }
  tableBlock_ = std::make_unique<TTableBlock>(outerCell_, P.Top(), tableAttrs_, table_);
  if (tableBlock_->Justify == 0 && tableBlock_->FloatLR == TSide::None) tableBlock_->Justify = Placement;
  tableBlock_->MyCell->append(std::move(table));
}

void TTableBuilder::read() {
  THtmlLexer& L = P.L;
  if (!anonymous_) P.Next();
  const auto partRead = [&] {
    // The parts after the first one of an anonymous table were read as tables' start tags too.
    if (anonymous_ && L.Sy == TableSy && P.AnonymousPart != UnknownSy && P.AnonymousParent == anonymousParent_)
      L.Sy = P.AnonymousPart;
    return true;
  };
  while (partRead() && L.Sy != TableEndSy && L.Sy != EofSy && L.Sy != CaptionEndSy) {
    const uint64_t before = P.tokens_;
    const Symb sy = L.Sy;
    switch (sy) {
      case TDSy:
      case THSy: startCell(sy); break;
      case TDEndSy:
      case THEndSy:
        endCell();
        P.Next();
        break;
      case TRSy: startRow(); break;
      case TREndSy:
        endRow();
        P.Next();
        break;
      case CaptionSy: readCaption(); break;
      case ColGroupSy:
      case ColSy: addColumns(sy); break;
      case THeadSy:
      case TBodySy:
      case TFootSy:
      case THeadEndSy:
      case TBodyEndSy:
      case TFootEndSy: startRowGroup(sy); break;
      case TextSy:
        if (isBlankText(L.Token.S())) {
          P.Next();
          break;
        }
        [[fallthrough]];
      default:
        if (sy == UnknownSy) {
          P.Next();
          break;
        }
        if (takesAnonymousCell(sy)) {
          anonymousCell();
          break;
        }
        // An anonymous table holds only the table parts that follow each other.
        if (anonymous_) return;
        // Content outside the cells goes before the table.
        P.SectionList = outerCell_;
        P.doBody(cellTerminators());
        P.sectionClose();
        break;
    }
    if (P.tokens_ == before && L.Sy != EofSy) P.Next();
  }
}

void TTableBuilder::startCell(Symb sy) {
  if (P.BlockCount >= P.BlockLimit) {
    // No more cells: what follows goes on in the open cell, or before the table when none is open.
    P.skipBlockTag();
    if (cell_) P.doBody(cellTerminators());
    return;
  }
  ++P.BlockCount;
  P.endLink();
  if (cell_) {
    endCell();
  } else if (!row_) {
    if (displayBuilt_) P.pushAnonymous("tr");
    else P.push("tr", nullptr);
    rowLevel_ = P.Stack.count();
    row_ = std::make_unique<TCellList>(nullptr, &P.Top());
    rowVAlign_ = 2;
  }
  const TAttributeList a = P.attrs();
  const bool isTH = sy == THSy;
  // An element other than TD or TH shown as a cell has CSS's initial vertical-align, baseline.
  const bool ownCell = P.MappedName.empty() || P.MappedName == "td" || P.MappedName == "th";
  const bool cellPushed = P.push(P.partTag(sy), &a);
  int valign = ownCell ? rowVAlign_ : kVAlignBaseline;
  if (!covered_.empty() || !table_->ColSpecs.empty()) {
    while (column_ < covered_.size() && covered_[column_] > 0) ++column_;
    if (column_ < table_->ColSpecs.size()) {
      const TColObj& col = table_->ColSpecs[column_];
      if (!col.colAlign.empty() && cellPushed) P.Top().AssignHint(col.colAlign, TextAlign);
      if (col.colVAlign > 0) valign = col.colVAlign;
    }
  }
  if (const TAttribute* v = a.find(VAlignSy); v && VAlignCode(v->Name) > 0) valign = VAlignCode(v->Name);
  if (cellPushed) {
    P.Hint(a);
    if (const std::string* ta = std::get_if<std::string>(&P.Top().prop(TextAlign)); ta && *ta == "none")
      P.Top().AssignHint(std::string(isTH ? "center" : "left"), TextAlign);
  }
  cell_ = std::make_unique<TCellObj>(&P.Doc, P.Top(), a, valign, isTH);
  // A TD or TH in a table of CSS displays keeps the padding of the TABLE element around it (its CELLPADDING,
  // else a pixel).
  if (displayBuilt_ && ownCell)
    for (int& side : cell_->Padding)
      if (side < 0) side = cellPaddingAround(a);
  P.SectionList = cell_->Cell.get();
  P.Mode.NoBreak = a.find(NoWrapSy) != nullptr && !(cell_->WidthAttr > 0 && !cell_->AsPercent);
  P.Next();
  P.skipSpaces();
  P.doBody(cellTerminators());
}

void TTableBuilder::endCell() {
  if (!cell_) return;
  P.sectionClose();
  if (!cell_->Cell->Items.empty()) {
    if (auto* last = dynamic_cast<TBlock*>(cell_->Cell->Items.back().get()); last && last->BottomIsParagraph) {
      last->BottomMargin = 0;
      last->BottomIsParagraph = false;
    }
  }
  if (!table_->ColSpecs.empty() || !covered_.empty()) {
    const size_t span = static_cast<size_t>(std::clamp(cell_->ColSpan, 1, static_cast<int>(kMaxTrackedColumns)));
    for (size_t k = 0; k < span && column_ < kMaxTrackedColumns; ++k, ++column_) {
      if (covered_.size() <= column_) covered_.resize(column_ + 1, 0);
      covered_[column_] = std::max(covered_[column_], cell_->RowSpan);  // rows covered, this one included
    }
  }
  if (!row_) row_ = std::make_unique<TCellList>(nullptr, nullptr);
  row_->add(std::move(cell_));
  cell_.reset();
  // The next cell starts from the row's properties, whether this one's end tag was written or implied.
  P.popTo(rowLevel_);
  P.SectionList = outerCell_;
  P.Mode.NoBreak = savedModes_.NoBreak;
}

void TTableBuilder::startRow() {
  endRow();
  const TAttributeList a = P.attrs();
  if (P.push(P.partTag(TRSy), &a)) P.Hint(a);
  rowOfElement_ = true;
  rowLevel_ = P.Stack.count();
  row_ = std::make_unique<TCellList>(&a, &P.Top());
  rowVAlign_ = 2;
  if (const TAttribute* v = a.find(VAlignSy); v && VAlignCode(v->Name) > 0) rowVAlign_ = VAlignCode(v->Name);
  P.Next();
}

void TTableBuilder::endRow() {
  P.endLink();
  endCell();
  if (row_) {
    row_->RowType = rowType_;
    if (rowType_ == 2) footRows_.push_back(std::move(row_));
    else table_->Rows.push_back(std::move(row_));
    row_.reset();
    for (int& c : covered_) c = std::max(0, c - 1);
    column_ = 0;
  }
  rowOfElement_ = false;
  P.popTo(groupLevel_);
}

void TTableBuilder::readCaption() {
  P.endLink();
  endCell();
  const TAttributeList a = P.attrs();
  if (const TAttribute* al = a.find(AlignSy)) captionBelow_ = lowerAscii(trimAscii(al->Name)) == "bottom";
  const size_t level = P.Stack.count();
  P.push(P.partTag(CaptionSy), &a);
  if (P.Doc.Styles.standardsSpacing())
    if (const std::string* side = std::get_if<std::string>(&P.Top().prop(CaptionSide))) {
      const std::string v = lowerAscii(trimAscii(*side));
      if (v == "top" || v == "bottom") captionBelow_ = v == "bottom";
    }
  if (!caption_) {
    caption_ = std::make_unique<TBlock>(outerCell_, P.Top(), &a, false);
    ++P.BlockCount;
  }
  P.SectionList = caption_->MyCell.get();
  P.Next();
  P.doBody(cellTerminators());
  P.sectionClose();
  P.popTo(level);
  P.SectionList = outerCell_;
  if (P.L.Sy == CaptionEndSy) P.Next();
}

void TTableBuilder::addColumns(Symb sy) {
  // Columns are described before the first row only.
  if (table_->Rows.empty() && !row_) {
    const TAttributeList a = P.attrs();
    if (sy == ColGroupSy) {
      colGroupDefaults_ = a;
      inColGroup_ = true;
    } else {
      std::string align;
      int valign = 0, width = 0, span = 1;
      bool percent = false;
      const auto read = [&](const TAttributeList& from) {
        if (const TAttribute* al = from.find(AlignSy)) {
          const std::string v = lowerAscii(trimAscii(al->Name));
          if (v == "center" || v == "left" || v == "right" || v == "justify") align = v;
        }
        if (const TAttribute* v = from.find(VAlignSy); v && VAlignCode(v->Name) > 0) valign = VAlignCode(v->Name);
        if (const TAttribute* w = from.find(WidthSy)) {
          if (w->Name.find('%') != std::string::npos) {
            if (w->Value >= 1 && w->Value <= 100) {
              width = w->Value * 10;
              percent = true;
            }
          } else {
            width = std::max(0, w->Value);
            percent = false;
          }
        }
      };
      if (inColGroup_) read(colGroupDefaults_);
      read(a);
      if (P.Doc.Styles.standardsSpacing()) cssColumnWidth(sy, a, width, percent);
      if (const TAttribute* s = a.find(SpanSy)) span = std::max(1, s->Value);
      for (int k = 0; k < std::min(span, 100); ++k) table_->AddColumnSpec(width, percent, align, valign);
    }
  }
  P.Next();
}

void TTableBuilder::cssColumnWidth(Symb sy, const TAttributeList& a, int& width, bool& percent) {
  // On pages of today a COL's CSS width counts as its WIDTH does.
  const size_t level = P.Stack.count();
  if (!P.push(tagLower(sy), &a)) return;
  if (const std::string* w = std::get_if<std::string>(&P.Top().prop(html::Width))) {
    const std::string t(trimAscii(*w));
    const TProperties& p = P.Top();
    if (!t.empty() && t.back() == '%') {
      if (const int v = ToPixels(t, false, 100, 0, p.EmSize, p.ExSize, p.PixelsPerInch); v >= 1 && v <= 100) {
        width = v * 10;
        percent = true;
      }
    } else if (const int v = ToPixels(t, false, 0, 0, p.EmSize, p.ExSize, p.PixelsPerInch); v > 0) {
      width = v;
      percent = false;
    }
  }
  P.popTo(level);
}

void TTableBuilder::startRowGroup(Symb sy) {
  endRow();
  P.popTo(tableLevel_);
  groupLevel_ = tableLevel_;
  if (sy == THeadSy) rowType_ = table_->Rows.empty() ? 1 : 0;
  else if (sy == TFootSy) rowType_ = 2;
  else rowType_ = 0;
  if (!isEndTag(sy)) {
    const TAttributeList a = P.attrs();
    if (P.push(P.partTag(sy), &a) && P.Tree) groupLevel_ = P.Stack.count();
  }
  P.Next();
}

int TTableBuilder::cellPaddingAround(const TAttributeList& a) const {
  if (!P.Tree) return 1;
  const TElementTree& tree = *P.Tree;
  TNodeId node = P.Written.nodeAt(a.TagPos);
  while (node != kNoNode && !tree[node].is("table")) node = tree[node].Parent;
  if (node == kNoNode) return 1;
  const TAttribute* padding = tree[node].Attributes.find(CellPaddingSy);
  return padding ? std::clamp(std::atoi(padding->Name.c_str()), 0, 50) : 1;
}

bool TTableBuilder::takesAnonymousCell(Symb sy) const {
  if (!P.Tree || isEndTag(sy) || (anonymous_ && !rowOfElement_)) return false;
  if (sy == TextSy) return !isBlankText(P.L.Token.S());
  // What the tree leaves in a TABLE element without it being a part: forms, hidden fields, scripts.
  switch (sy) {
    case FormSy:
    case InputSy:
    case ScriptSy:
    case StyleSy:
    case LinkSy:
    case MetaSy: return false;
    default: return true;
  }
}

void TTableBuilder::anonymousCell() {
  if (P.BlockCount >= P.BlockLimit || cell_) {
    P.SectionList = cell_ ? cell_->Cell.get() : outerCell_;
    P.doBody(cellTerminators());
    return;
  }
  ++P.BlockCount;
  P.endLink();
  if (!row_) {
    P.pushAnonymous("tr");
    rowLevel_ = P.Stack.count();
    row_ = std::make_unique<TCellList>(nullptr, nullptr);
    rowVAlign_ = 2;
  }
  P.pushAnonymous("td");
  cell_ = std::make_unique<TCellObj>(&P.Doc, P.Top(), TAttributeList(), kVAlignBaseline, false);
  P.SectionList = cell_->Cell.get();
  P.doBody(cellTerminators());
}

void TTableBuilder::finish() {
  endRow();
  for (auto& r : footRows_) table_->Rows.push_back(std::move(r));
  footRows_.clear();
  P.SectionList = outerCell_;
  P.sectionClose();
  if (caption_) {
    caption_->MyCell->OwnersTag = "caption";
    auto container = std::make_unique<TTableAndCaptionBlock>(outerCell_, P.Top(), tableAttrs_, std::move(tableBlock_),
                                                             std::move(caption_), captionBelow_);
    outerCell_->add(std::move(container), P.L.TagPos);
  } else {
    outerCell_->add(std::move(tableBlock_), P.L.TagPos);
  }
  if (pushed_) P.popTo(outerLevel_);
  P.Mode.NoBreak = savedModes_.NoBreak;
  P.Mode.ListLevel = savedModes_.ListLevel;
}

void THtmlParser::doTable(const TSymbSet&) { TTableBuilder::build(*this, AnonymousPart != UnknownSy); }

void THtmlParser::doAnonymousTable(const TSymbSet&) {
  if (!Tree) return Next();  // a part outside a table, as other pages always took it: passed over
  TTableBuilder::build(*this, true);
}

void TTableBuilder::build(THtmlParser& P, bool anonymous) {
  const bool tooDeep = P.Depth.Table >= kMaxTableNesting || P.Depth.Block >= kMaxBlockNesting;
  if (tooDeep || P.BlockCount >= P.BlockLimit) {
    // The element read as a table part is no part now: its end tag ends no cell or row around it.
    if (P.Tree && !P.MappedEnds.empty())
      if (const TNodeId node = P.Written.nodeAt(P.L.TagPos); node != kNoNode) P.MappedEnds.erase(P.Written.Ends[node]);
    if (!tooDeep) return P.skipBlockTag();
    P.Next();  // too deep: the content flows into the enclosing cell
    return;
  }
  ++P.BlockCount;
  const THtmlParser::TNesting block(P.Depth.Block), nested(P.Depth.Table);
  P.endLink();
  // An inline table stands in its line in a box of its own, as an inline block does; the table in it
  // takes the element's box values.
  const bool inLine = !anonymous && P.Tree && P.MappedDisplay == "inline-table";
  std::unique_ptr<TSection> line;
  TCellBasic* parent = P.SectionList;
  int placement = 0;
  if (inLine) {
    P.ensureSection();
    TProperties around;
    around.InheritFrom("span", P.Top());
    around.keepInheritedOnly();
    auto made = std::make_unique<TInlineBlockObj>(&P.Doc, around, nullptr);
    if (P.LinkOpen) made->Link = P.CurrentUrlTarget;
    auto* box = static_cast<TInlineBlockObj*>(P.Section->InsertObject(std::move(made), P.L.TagPos));
    line = std::move(P.Section);
    P.SectionList = box->Block->MyCell.get();
  } else {
    P.sectionClose();
    if (const std::string* ta = std::get_if<std::string>(&P.Top().prop(TextAlign))) {
      const std::string v = lowerAscii(trimAscii(*ta));
      placement = v == "center" ? 2 : v == "right" ? 3 : 0;
    }
  }
  const auto leaveLine = [&] {
    if (!inLine) return;
    P.sectionClose();
    P.SectionList = parent;
    P.Section = std::move(line);
  };
  TTableBuilder table(P, placement, anonymous);
  // What was read stays even when the build stops inside the table.
  try {
    table.read();
  } catch (...) {
    table.finish();
    leaveLine();
    throw;
  }
  table.finish();
  leaveLine();
  // An anonymous table ends before what follows its parts, which is not its to take.
  if (!anonymous && P.L.Sy != EofSy) P.Next();
}

}  // namespace lumora::html

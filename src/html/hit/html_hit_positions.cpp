// Positions, selection and search: where a character is drawn, source and document positions, the selected
// text and text search.
//
// Items are numbered in document order, so within a cell the items' start positions never decrease: position
// queries find their item by binary search instead of asking every one.

#include <algorithm>
#include <string>
#include <vector>

#include "html/hit/html_hit_internal.h"
#include "html/model/html_blocks.h"
#include "html/parse/html_codepage.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"

namespace lumora::html {

// What the selected text is handed to, piece by piece, in document order.
class TSectionList::TSelTextCollector {
 public:
  virtual ~TSelTextCollector() = default;
  // Sections call this with slices of their text in document order, and with "\r\n" after a
  // section whose last character the selection runs past.
  virtual void AddText(std::u16string_view Text) = 0;
};

namespace {

// Counts what a copy may write: everything but the places of controls and objects.
class SelTextCount : public TSectionList::TSelTextCollector {
 public:
  // Counts every character of each piece except the form-control and object codes.
  void AddText(std::u16string_view Text) override {
    for (const char16_t c : Text)
      if (c != kFormControlCode && c != kObjectCode) ++Count;
  }
  int Count = 0;
};

// Writes into a caller's buffer, keeping one place for the terminating zero; the rest is dropped.
class SelTextBuf : public TSectionList::TSelTextCollector {
 public:
  SelTextBuf(char16_t* Buffer, int Size) : Buffer(Buffer), Size(Size) {}
  // Control, object and line-break codes are skipped without using a place; once Written reaches
  // Size - 1 the rest of the piece is dropped, and so is every later piece. With Size 4 and the
  // text "abcdef", "abc" is kept.
  void AddText(std::u16string_view Text) override {
    for (const char16_t c : Text) {
      if (c == kFormControlCode || c == kObjectCode || c == kLineBreakCode) continue;
      if (Written >= Size - 1) return;
      Buffer[Written++] = c;
    }
  }
  char16_t* Buffer;
  int Size;
  int Written = 0;
};

// The document holds a collector only while one count or copy runs.
class TCollecting {
 public:
  // Saves whatever collector the document held and puts it back in the destructor, so the document
  // never keeps a pointer to a collector that has gone out of scope.
  TCollecting(TSectionList& Doc, TSectionList::TSelTextCollector& Collector) : doc_(Doc), saved_(Doc.SelTextCollector) {
    Doc.SelTextCollector = &Collector;
  }
  ~TCollecting() { doc_.SelTextCollector = saved_; }
  TCollecting(const TCollecting&) = delete;
  TCollecting& operator=(const TCollecting&) = delete;

 private:
  TSectionList& doc_;
  TSectionList::TSelTextCollector* saved_;
};

// Lower case for the scripts publications use (Latin, Greek, Cyrillic), as text-transform maps them.
char16_t lowerChar(char16_t c) {
  // Each range is moved by a fixed amount: 'A' (0x41) becomes 0x61, 0x410 becomes 0x430 and 0x400
  // becomes 0x450 (+80); code points outside these ranges come back unchanged.
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// --- Cells ---

// The item whose characters may hold Position: the last one starting at or before it.
TSectionBase* itemAt(const TCellBasic& cell, int position) {
  // Binary search over Items, which relies on StartCurs never decreasing. With items starting at
  // 0, 10 and 25, position 12 gives the item at 10 and position -1 gives null. The item found may
  // end before Position, so callers leave the bounds check to the item.
  const auto& items = cell.Items;
  const auto after = std::partition_point(items.begin(), items.end(),
                                          [position](const auto& item) { return item->StartCurs <= position; });
  return after == items.begin() ? nullptr : std::prev(after)->get();
}

// Index of the first item a walk forward from Position needs to ask.
size_t firstItemFrom(const TCellBasic& cell, int position) {
  // Same search as itemAt, but a position before every item gives index 0, so a forward walk
  // starts with the first item.
  const auto& items = cell.Items;
  const auto after = std::partition_point(items.begin(), items.end(),
                                          [position](const auto& item) { return item->StartCurs <= position; });
  return after == items.begin() ? 0 : static_cast<size_t>(after - items.begin()) - 1;
}

void cellCollectSelection(TCellBasic& cell) {
  // The range is half-open, [SelStart, SelEnd); the walk stops at the first item that starts at or
  // after its end.
  const int from = cell.Document->Interaction->SelStart, to = cell.Document->Interaction->SelEnd;
  if (from >= to) return;
  for (size_t i = firstItemFrom(cell, from); i < cell.Items.size() && cell.Items[i]->StartCurs < to; ++i)
    cell.Items[i]->CollectSelection();
}

int cellSearchForward(TCellBasic& cell, int from, std::u16string_view text, bool matchCase) {
  // Items before the one that may hold From end before it. Since positions rise with item order,
  // the first item that answers holds the earliest match.
  for (size_t i = firstItemFrom(cell, from); i < cell.Items.size(); ++i) {
    const int found = cell.Items[i]->SearchForward(from, text, matchCase);
    if (found >= 0) return found;
  }
  return -1;
}

// Walks back from the last item that starts at or before From, so the first match found is the
// latest one.
int cellSearchBackward(TCellBasic& cell, int from, std::u16string_view text, bool matchCase) {
  // Items that start after From hold nothing before it.
  const auto& items = cell.Items;
  const auto after =
      std::partition_point(items.begin(), items.end(), [from](const auto& item) { return item->StartCurs <= from; });
  for (auto it = after; it != items.begin();) {
    --it;
    const int found = (*it)->SearchBackward(from, text, matchCase);
    if (found >= 0) return found;
  }
  return -1;
}

int cellSourceToDocPos(TCellBasic& cell, int sourcePosition, bool previous) {
  // Every item answers -1 when it has no position for the source position. With Previous the walk
  // goes from the last item backwards and takes the latest item that answers; without it, the walk
  // takes the first.
  if (previous) {
    for (auto it = cell.Items.rbegin(); it != cell.Items.rend(); ++it) {
      const int position = (*it)->SourceToDocPos(sourcePosition, true);
      if (position >= 0) return position;
    }
    return -1;
  }
  for (const auto& item : cell.Items) {
    const int position = item->SourceToDocPos(sourcePosition, false);
    if (position >= 0) return position;
  }
  return -1;
}

// The item chosen by itemAt checks for itself whether Position lies within its characters, and
// answers -1 when it does not.
int cellDocToSourcePos(const TCellBasic& cell, int position) {
  TSectionBase* item = itemAt(cell, position);
  return item ? item->DocToSourcePos(position) : -1;
}

std::optional<TPoint> cellPositionToPoint(const TCellBasic& cell, int position) {
  TSectionBase* item = itemAt(cell, position);
  return item ? item->PositionToPoint(position) : std::nullopt;
}

std::optional<TCharHit> cellCharAtPosition(const TCellBasic& cell, int position) {
  TSectionBase* item = itemAt(cell, position);
  return item ? item->CharAtPosition(position) : std::nullopt;
}

// --- Tables ---

// The cells with content in the order their characters are numbered (rows top down, cells left to right).
std::vector<TCellObjCell*> contentCells(const ThtmlTable& table) {
  // Null cells, spacers and cells without items are left out. The vector is built anew on every
  // call.
  std::vector<TCellObjCell*> cells;
  for (const auto& row : table.Rows)
    for (const auto& cell : row->Cells)
      if (cell && !cell->isSpacer() && cell->Cell && !cell->Cell->Items.empty()) cells.push_back(cell->Cell.get());
  return cells;
}

// The cell whose characters may hold Position.
TCellObjCell* contentCellAt(const ThtmlTable& table, int position) {
  TCellObjCell* found = nullptr;
  // The break relies on the cells' start positions rising in this order. A position before the
  // first content cell gives null.
  for (TCellObjCell* cell : contentCells(table)) {
    if (cell->StartCurs > position) break;
    found = cell;
  }
  return found;
}

// --- Document extent ---

int itemEnd(const TSectionBase& item);

// Fallback is the answer for a cell with no items.
int cellEnd(const TCellBasic& cell, int fallback) {
  return cell.Items.empty() ? fallback : itemEnd(*cell.Items.back());
}

// The position after an item's last character (blocks and tables end where their last content ends).
int itemEnd(const TSectionBase& item) {
  // A hidden block, or a block without a cell, holds no characters and ends where it starts.
  // Otherwise the end comes from the last item, recursing through nested blocks and tables.
  if (const auto* block = dynamic_cast<const TBlock*>(&item))
    return block->DisplayNone || !block->MyCell ? block->StartCurs : cellEnd(*block->MyCell, block->StartCurs);
  if (const auto* table = dynamic_cast<const ThtmlTable*>(&item)) {
    const std::vector<TCellObjCell*> cells = contentCells(*table);
    return cells.empty() ? table->StartCurs : cellEnd(*cells.back(), table->StartCurs);
  }
  return item.StartCurs + item.Len;
}

}  // namespace

// --- Name targets that only know a source position ---

int TChPosObj::TargetY() const {
  // The top of the line that holds the first character from the position on; 0 for a document that is not
  // laid out (or has no fonts to lay out with).
  if (!Document || !Document->Host || !Document->Host->Metrics) return 0;
  // With Previous false, a source position that falls between characters goes to the next
  // character, so the target is the line where the text after it starts.
  const int position = Document->SourceToDocPos(ChPos, false);
  const std::optional<TPoint> at = position >= 0 ? Document->PositionToPoint(position) : std::nullopt;
  return at ? at->Y : 0;
}

// --- Sections ---

int TSection::justifiedSpaceExtra(const LineRec& line, int k) {
  // Share the line's Extra pixels among its justified spaces, the first Extra % Spaces of them
  // taking one more. Extra 7 over 3 spaces gives 3, 2 and 2.
  if (line.Spaces <= 0 || k < 0 || k >= line.Spaces || line.Extra <= 0) return 0;
  return line.Extra / line.Spaces + (k < line.Extra % line.Spaces ? 1 : 0);
}

int TSection::drawnWidth(const LineRec& line, int to) const {
  // The walk must start at the line's first character so that the space counter gives each
  // justified space its own share of the extra.
  const int end = std::min(line.Start + lineLength(*this, line), to);
  int width = 0, spaces = 0;
  for (int i = line.Start; i < end; ++i) width += drawnCharWidth(*this, line, i, spaces);
  return width;
}

std::optional<TPoint> TSection::PositionToPoint(int Position) {
  if (Position < StartCurs || Position >= StartCurs + Len) return std::nullopt;
  const int i = Position - StartCurs;
  // Finds the first line that ends after offset i, with lines kept in buffer order. An offset that
  // falls in a gap before that line's start has no point.
  const auto line = std::partition_point(Lines.begin(), Lines.end(),
                                         [i](const LineRec& l) { return l.Start + std::max(0, l.Ln) <= i; });
  if (line == Lines.end() || i < line->Start) return std::nullopt;
  // X is the sum of the drawn widths of the characters before i on the line; Y is the line's Y.
  return TPoint{DrawX + line->LineIndent + drawnWidth(*line, i), line->Y};
}

std::optional<TCharHit> TSection::CharAtPosition(int Position) {
  const int i = Position - StartCurs;
  // Checked against both Len and Buff, since a position may be counted in Len without a character
  // in Buff.
  if (Position < StartCurs || i >= Len || i >= static_cast<int>(Buff.size())) return std::nullopt;
  return TCharHit{Buff[static_cast<size_t>(i)], this};
}

int TSection::DocToSourcePos(int Position) {
  if (Position < StartCurs || Position >= StartCurs + Len) return -1;
  return sourcePosOf(Position - StartCurs);
}

int TSection::SourceToDocPos(int SourcePosition, bool Previous) {
  // Each run pairs a section offset (Pos) with a source position (Index) and covers offsets up to
  // the next run's Pos, or up to Len for the last run. With runs {0, 100} and {5, 200} and Len 8,
  // source 102 maps to StartCurs + 2 and source 201 to StartCurs + 6.
  const int runs = static_cast<int>(SIndexList.size());
  if (runs == 0 || Len <= 0) return -1;
  const auto runLength = [&](int k) {
    return (k + 1 < runs ? SIndexList[static_cast<size_t>(k + 1)].Pos : Len) - SIndexList[static_cast<size_t>(k)].Pos;
  };
  for (int k = 0; k < runs; ++k) {
    const IndexObj& run = SIndexList[static_cast<size_t>(k)];
    if (SourcePosition >= run.Index && SourcePosition - run.Index < runLength(k))
      return StartCurs + run.Pos + (SourcePosition - run.Index);
  }
  // Not a character of this section: before the first run, between two, or after the last.
  for (int k = 0; k < runs; ++k) {
    const IndexObj& run = SIndexList[static_cast<size_t>(k)];
    if (SourcePosition >= run.Index) continue;
    if (k == 0) return Previous ? -1 : StartCurs;
    return Previous ? StartCurs + run.Pos - 1 : StartCurs + run.Pos;
  }
  return Previous ? StartCurs + Len - 1 : -1;
}

int TSection::SearchForward(int From, std::u16string_view Text, bool MatchCase) {
  // A match lies wholly within this section's text, which is cut to both Len and Buff. A From
  // before the section starts the search at its first character.
  const int end = StartCurs + std::min(Len, static_cast<int>(Buff.size()));
  if (Text.empty() || Buff.empty() || From >= end) return -1;
  const std::u16string_view text(Buff.data(), static_cast<size_t>(end - StartCurs));
  const auto first = text.begin() + (std::max(From, StartCurs) - StartCurs);
  // Only the section's characters are lowered in the comparison, so when MatchCase is false, Text
  // must already be lower case. TSectionList's searches make sure of this.
  const auto found = MatchCase ? std::search(first, text.end(), Text.begin(), Text.end())
                               : std::search(first, text.end(), Text.begin(), Text.end(),
                                             [](char16_t a, char16_t b) { return lowerChar(a) == b; });
  return found == text.end() ? -1 : StartCurs + static_cast<int>(found - text.begin());
}

int TSection::SearchBackward(int From, std::u16string_view Text, bool MatchCase) {
  const int length = std::min(Len, static_cast<int>(Buff.size()));
  if (Text.empty() || length <= 0 || StartCurs > From || static_cast<size_t>(length) < Text.size()) return -1;
  // The match must end at From at the latest.
  const int limit = static_cast<int>(std::min<long long>(length, static_cast<long long>(From) - StartCurs));
  const std::u16string_view text(Buff.data(), static_cast<size_t>(limit));
  const auto found = MatchCase ? std::find_end(text.begin(), text.end(), Text.begin(), Text.end())
                               : std::find_end(text.begin(), text.end(), Text.begin(), Text.end(),
                                               [](char16_t a, char16_t b) { return lowerChar(a) == b; });
  return found == text.end() ? -1 : StartCurs + static_cast<int>(found - text.begin());
}

void TSection::CollectSelection() {
  TSectionList::TSelTextCollector* collector = Document->SelTextCollector;
  const int from = Document->Interaction->SelStart, to = Document->Interaction->SelEnd;
  const int length = std::min(Len, static_cast<int>(Buff.size()));
  const int end = StartCurs + length;
  // The selection is half-open. A section wholly outside it adds nothing, not even the line break.
  if (!collector || from >= to || to <= StartCurs || from >= end) return;
  for (const LineRec& line : Lines) {
    // Each line adds the part of the selection that falls inside it, cut to the characters that
    // exist.
    const int lineStart = StartCurs + line.Start, lineEnd = lineStart + lineLength(*this, line);
    const int a = std::max(from, lineStart);
    int b = std::min(to, lineEnd);
    // The space that ends every section is not text the reader selected.
    if (lineEnd == end && to >= end) b = std::min(b, end - 1);
    if (a < b)
      collector->AddText(
          std::u16string_view(Buff).substr(static_cast<size_t>(a - StartCurs), static_cast<size_t>(b - a)));
  }
  if (to > end) collector->AddText(u"\r\n");
}

// --- Blocks ---

void TBlock::CollectSelection() {
  if (!DisplayNone) cellCollectSelection(*MyCell);
}

int TBlock::SearchForward(int From, std::u16string_view Text, bool MatchCase) {
  return DisplayNone ? -1 : cellSearchForward(*MyCell, From, Text, MatchCase);
}

int TBlock::SearchBackward(int From, std::u16string_view Text, bool MatchCase) {
  return DisplayNone ? -1 : cellSearchBackward(*MyCell, From, Text, MatchCase);
}

int TBlock::DocToSourcePos(int Position) { return DisplayNone ? -1 : cellDocToSourcePos(*MyCell, Position); }

// A hidden block has no positions at all.
int TBlock::SourceToDocPos(int SourcePosition, bool Previous) {
  if (DisplayNone) return -1;
  if (const auto* pair = dynamic_cast<const TTableAndCaptionBlock*>(this)) {
    // The caption comes first in the source even where it is shown below the table.
    TBlock* order[] = {pair->CaptionBlock, pair->TableBlock};
    if (Previous) std::swap(order[0], order[1]);
    for (TBlock* block : order) {
      const int position = block ? block->SourceToDocPos(SourcePosition, Previous) : -1;
      if (position >= 0) return position;
    }
    return -1;
  }
  return cellSourceToDocPos(*MyCell, SourcePosition, Previous);
}

std::optional<TPoint> TBlock::PositionToPoint(int Position) {
  if (DisplayNone) return std::nullopt;
  std::optional<TPoint> point = cellPositionToPoint(*MyCell, Position);
  // Where a scroll box shows it.
  if (const TScrollBox* box = scrolledBox(*this); point && box) {
    point->X -= box->OffsetX;
    point->Y -= box->OffsetY;
  }
  return point;
}

std::optional<TCharHit> TBlock::CharAtPosition(int Position) {
  return DisplayNone ? std::nullopt : cellCharAtPosition(*MyCell, Position);
}

// --- Tables ---

void ThtmlTable::CollectSelection() {
  // Cells come in numbering order. The walk stops at the first cell that starts at or after the
  // selection's end.
  const int to = Document->Interaction->SelEnd;
  for (TCellObjCell* cell : contentCells(*this)) {
    if (cell->StartCurs >= to) break;
    cellCollectSelection(*cell);
  }
}

int ThtmlTable::SearchForward(int From, std::u16string_view Text, bool MatchCase) {
  for (TCellObjCell* cell : contentCells(*this)) {
    const int found = cellSearchForward(*cell, From, Text, MatchCase);
    if (found >= 0) return found;
  }
  return -1;
}

int ThtmlTable::SearchBackward(int From, std::u16string_view Text, bool MatchCase) {
  const std::vector<TCellObjCell*> cells = contentCells(*this);
  // Walking the cells in reverse, the first match found is the latest one in the table.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const int found = cellSearchBackward(**it, From, Text, MatchCase);
    if (found >= 0) return found;
  }
  return -1;
}

int ThtmlTable::DocToSourcePos(int Position) {
  const TCellObjCell* cell = contentCellAt(*this, Position);
  return cell ? cellDocToSourcePos(*cell, Position) : -1;
}

int ThtmlTable::SourceToDocPos(int SourcePosition, bool Previous) {
  const std::vector<TCellObjCell*> cells = contentCells(*this);
  if (Previous) {
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
      const int position = cellSourceToDocPos(**it, SourcePosition, true);
      if (position >= 0) return position;
    }
    return -1;
  }
  for (TCellObjCell* cell : cells) {
    const int position = cellSourceToDocPos(*cell, SourcePosition, false);
    if (position >= 0) return position;
  }
  return -1;
}

std::optional<TPoint> ThtmlTable::PositionToPoint(int Position) {
  const TCellObjCell* cell = contentCellAt(*this, Position);
  return cell ? cellPositionToPoint(*cell, Position) : std::nullopt;
}

std::optional<TCharHit> ThtmlTable::CharAtPosition(int Position) {
  const TCellObjCell* cell = contentCellAt(*this, Position);
  return cell ? cellCharAtPosition(*cell, Position) : std::nullopt;
}

// --- The document ---

std::optional<TPoint> TSectionList::PositionToPoint(int Position) {
  const int length = documentLength();
  // A position at or past the end gets the point of the last character, moved 15 to the right; an
  // empty document gives nothing.
  if (Position < 0 || length <= 0) return std::nullopt;
  const bool pastEnd = Position >= length;
  std::optional<TPoint> at = cellPositionToPoint(*this, pastEnd ? length - 1 : Position);
  if (at && pastEnd) at->X += 15;
  return at;
}

std::optional<TSectionList::TSectionChar> TSectionList::CharAtPosition(int Position) {
  const std::optional<TCharHit> hit = cellCharAtPosition(*this, Position);
  if (!hit) return std::nullopt;
  // The section is null when the object answering is not a TSection.
  return TSectionChar{hit->Char, dynamic_cast<TSection*>(hit->Object)};
}

int TSectionList::SourceToDocPos(int SourcePosition, bool Previous) {
  return cellSourceToDocPos(*this, SourcePosition, Previous);
}

int TSectionList::DocToSourcePos(int Position) { return cellDocToSourcePos(*this, Position); }

int TSectionList::SelectionLength() {
  if (Interaction->SelStart >= Interaction->SelEnd) return 0;
  SelTextCount count;
  // The collector is set only while the cells are walked, and is put back by the guard when it
  // goes out of scope.
  const TCollecting collecting(*this, count);
  cellCollectSelection(*this);
  return count.Count;
}

int TSectionList::CopySelectionToBuffer(char16_t* Buffer, int Size) {
  // The return value counts the terminating zero: 0 for no buffer, and 1 for an empty selection,
  // which is copied as an empty string. Size 4 with the selection "abcdef" writes "abc" and
  // returns 4.
  if (Buffer == nullptr || Size <= 0) return 0;
  Buffer[0] = 0;
  if (Interaction->SelStart >= Interaction->SelEnd) return 1;
  SelTextBuf buffer(Buffer, Size);
  {
    const TCollecting collecting(*this, buffer);
    cellCollectSelection(*this);
  }
  Buffer[buffer.Written] = 0;
  return buffer.Written + 1;
}

int TSectionList::SearchForward(int From, std::u16string_view Text, bool MatchCase) {
  if (Text.empty()) return -1;
  // Sections compare their text, lower-cased, with the lower-cased words.
  std::u16string text(Text);
  // The words are lowered once here, and each section lowers its own characters as it compares
  // them.
  if (!MatchCase) std::transform(text.begin(), text.end(), text.begin(), lowerChar);
  return cellSearchForward(*this, From, text, MatchCase);
}

int TSectionList::SearchBackward(int From, std::u16string_view Text, bool MatchCase) {
  if (Text.empty()) return -1;
  std::u16string text(Text);
  if (!MatchCase) std::transform(text.begin(), text.end(), text.begin(), lowerChar);
  return cellSearchBackward(*this, From, text, MatchCase);
}

// The end of the list's last item, which makes it 0 for an empty list.
int TSectionList::documentLength() const { return cellEnd(*this, 0); }

}  // namespace lumora::html

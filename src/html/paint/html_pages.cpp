#include "html/paint/html_pages.h"

#include <algorithm>

#include "html/model/html_blocks.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

class TMarkCollector {
 public:
  explicit TMarkCollector(TPageMarks& marks) : marks_(marks) {}

  void cell(const TCellBasic& cell) {
    for (const auto& item : cell.Items) this->item(*item);
  }

 private:
  void solid(int top, int bottom) {
    if (bottom > top) marks_.Solid.push_back({top, bottom});
  }

  void item(const TSectionBase& item) {
    if (const TBlock* b = item.asBlock()) return block(*b);
    if (const auto* s = dynamic_cast<const TSection*>(&item)) return section(*s);
    if (const auto* t = dynamic_cast<const ThtmlTable*>(&item)) return table(*t);
    if (const auto* rule = dynamic_cast<const THorzLine*>(&item))
      return solid(rule->YPosition, rule->YPosition + rule->VSize);
    if (dynamic_cast<const TPage*>(&item)) marks_.Forced.push_back(item.YPosition);
  }

  void block(const TBlock& b) {
    if (b.DisplayNone) return;
    // Boxes taken out of the flow sit wherever they were put; the flow decides the pages.
    if (b.Positioning == TPositionKind::Absolute) return;
    const int top = b.BorderBox.Top, bottom = b.BorderBox.Bottom;
    if (b.BreakBefore) marks_.Forced.push_back(top);
    if (b.KeepIntact && bottom > top) marks_.Avoid.push_back({top, bottom});
    if (b.MyCell) cell(*b.MyCell);
    if (b.BreakAfter) marks_.Forced.push_back(bottom);
  }

  void section(const TSection& s) {
    for (const LineRec& line : s.Lines)
      if (line.Ln > 0) solid(line.Y, line.Y + line.SpaceBefore + line.LineHt + line.SpaceAfter);
    // Pictures and inline blocks, in the line or floated beside it: whole on one page.
    for (const auto& object : s.Images) solid(object->DrawY, object->DrawY + object->ImageHeight);
  }

  void table(const ThtmlTable& t) {
    int rowTop = t.ContentTop;
    for (const auto& row : t.Rows) {
      if (row->BreakBefore) marks_.Forced.push_back(rowTop);
      if (row->KeepIntact && row->Height > 0) marks_.Avoid.push_back({rowTop, rowTop + row->Height});
      for (const auto& c : row->Cells)
        if (c && c->Cell && !c->isSpacer()) cell(*c->Cell);
      rowTop += row->Height;
      if (row->BreakAfter) marks_.Forced.push_back(rowTop);
    }
  }

  TPageMarks& marks_;
};

// The spans joined where they overlap, in order: a cut may stand where one span ends and the next begins,
// and nowhere strictly inside one.
std::vector<TPageMarks::TSpan> joined(std::vector<TPageMarks::TSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.Top < b.Top; });
  std::vector<TPageMarks::TSpan> out;
  for (const TPageMarks::TSpan& s : spans) {
    if (!out.empty() && s.Top < out.back().Bottom) out.back().Bottom = std::max(out.back().Bottom, s.Bottom);
    else out.push_back(s);
  }
  return out;
}

// The lowest place at or above Limit (and below Top) that no span crosses; 0 when every place is crossed.
int lowestFreeCut(const std::vector<TPageMarks::TSpan>& spans, int top, int limit) {
  // The last span that starts above Limit is the only one that can hold it.
  auto after = std::partition_point(spans.begin(), spans.end(), [&](const auto& s) { return s.Top < limit; });
  if (after == spans.begin() || std::prev(after)->Bottom <= limit) return limit;
  const int start = std::prev(after)->Top;
  return start > top ? start : 0;
}

}  // namespace

TPageMarks collectPageMarks(const TSectionList& document) {
  TPageMarks marks;
  TMarkCollector(marks).cell(document);
  std::sort(marks.Forced.begin(), marks.Forced.end());
  marks.Forced.erase(std::unique(marks.Forced.begin(), marks.Forced.end()), marks.Forced.end());
  marks.DocumentHeight = document.DocumentHeight;
  return marks;
}

std::vector<TPageSlice> cutPages(const TPageMarks& marks, int pageHeight) {
  pageHeight = std::max(1, pageHeight);
  const int height = std::max(0, marks.DocumentHeight);
  const std::vector<TPageMarks::TSpan> solid = joined(marks.Solid);
  // A box taller than a page cannot be kept whole: it breaks as if it did not ask.
  std::vector<TPageMarks::TSpan> kept = marks.Solid;
  for (const TPageMarks::TSpan& s : marks.Avoid)
    if (s.Bottom - s.Top <= pageHeight) kept.push_back(s);
  kept = joined(std::move(kept));

  std::vector<TPageSlice> pages;
  int top = 0;
  while (top < height) {
    const int limit = top + pageHeight;
    // A break asked for on this page ends it there (one at the page's top would only leave a blank page).
    const auto forced = std::upper_bound(marks.Forced.begin(), marks.Forced.end(), top);
    int cut = 0;
    if (forced != marks.Forced.end() && *forced <= limit && *forced < height) cut = *forced;
    else if (limit >= height) cut = height;
    else if (int free = lowestFreeCut(kept, top, limit)) cut = free;
    else if (int through = lowestFreeCut(solid, top, limit)) cut = through;
    else cut = limit;  // one line or picture taller than the page: nothing else can be done
    pages.push_back({top, cut});
    top = cut;
  }
  if (pages.empty()) pages.push_back({0, height});
  return pages;
}

std::vector<TPageSlice> cutPages(const TSectionList& document, int pageHeight) {
  return cutPages(collectPageMarks(document), pageHeight);
}

}  // namespace lumora::html

#include "html/paint/html_pages.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "html/model/html_blocks.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "url/link_resolver.h"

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

// Every section of a cell, at any depth of blocks, table cells and inline blocks.
template <class Visit>
void eachSection(const TCellBasic& cell, const Visit& visit) {
  for (const auto& item : cell.Items) {
    if (const auto* b = dynamic_cast<const TBlock*>(item.get())) {
      if (!b->DisplayNone && b->MyCell) eachSection(*b->MyCell, visit);
    } else if (const auto* s = dynamic_cast<const TSection*>(item.get())) {
      visit(*s);
      for (const auto& object : s->Images)
        if (const auto* box = dynamic_cast<const TInlineBlockObj*>(object.get())) eachSection(*box->Content, visit);
    } else if (const auto* t = dynamic_cast<const ThtmlTable*>(item.get())) {
      for (const auto& row : t->Rows)
        for (const auto& c : row->Cells)
          if (c && c->Cell && !c->isSpacer()) eachSection(*c->Cell, visit);
    }
  }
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

std::vector<TInternalLink> collectInternalLinks(const TSectionList& document) {
  // Where each link leads, worked out once a link (its runs share one target).
  std::unordered_map<const TUrlTarget*, std::optional<int>> targets;
  const auto targetOf = [&](const TUrlTarget& link) -> std::optional<int> {
    const auto [known, added] = targets.try_emplace(&link);
    if (!added) return known->second;
    const url::ResolvedLink to = url::resolveLink(link.Url, {document.BaseUrl, document.DocumentPath, {}, {}});
    const bool here =
        to.sameDocument || (!to.external && !document.DocumentPath.empty() &&
                            url::absoluteCleanPath(to.path) == url::absoluteCleanPath(document.DocumentPath));
    if (here && !to.anchor().empty())
      if (const TIDObject* named = document.IDNameList.find(to.anchor())) {
        // A box is where its border starts: a page that a break starts begins there, below its margin.
        const auto* box = dynamic_cast<const TBlock*>(named);
        known->second = box ? box->BorderBox.Top : named->TargetY();
      }
    return known->second;
  };
  std::vector<TInternalLink> links;
  eachSection(document, [&](const TSection& s) {
    if (s.Fonts.empty() || std::none_of(s.Fonts.begin(), s.Fonts.end(), [](const auto& f) { return f->hasLink(); }))
      return;
    for (const LineRec& line : s.Lines) {
      if (line.Ln <= 0) continue;
      const int lineEnd = line.Start + line.Ln;
      const int top = line.Y + line.SpaceBefore, x = s.DrawX + line.LineIndent;
      for (size_t r = 0; r < s.Fonts.size(); ++r) {
        const TFontObj& run = *s.Fonts[r];
        const int runEnd = r + 1 < s.Fonts.size() ? s.Fonts[r + 1]->Pos : static_cast<int>(s.Buff.size());
        const int from = std::max(run.Pos, line.Start);
        int to = std::min(runEnd, lineEnd);
        // Not the space or line break the line ends with.
        while (to > from &&
               (s.Buff[static_cast<size_t>(to - 1)] == u' ' || s.Buff[static_cast<size_t>(to - 1)] == kLineBreakCode))
          --to;
        if (!run.hasLink() || run.Hidden || from >= to) continue;
        const std::optional<int> target = targetOf(*run.UrlTarget);
        if (!target) continue;
        const int left = x + s.drawnWidth(line, from), right = x + s.drawnWidth(line, to);
        if (right <= left) continue;
        // Runs of one link side by side on a line make one box.
        if (!links.empty() && links.back().TargetY == *target && links.back().Box.Top == top &&
            links.back().Box.Right == left)
          links.back().Box.Right = right;
        else links.push_back({{left, top, right, top + line.LineHt}, *target});
      }
    }
  });
  return links;
}

size_t pageOfRow(const std::vector<TPageSlice>& pages, int y) {
  const auto after =
      std::upper_bound(pages.begin(), pages.end(), y, [](int row, const TPageSlice& p) { return row < p.Bottom; });
  return after == pages.end() ? (pages.empty() ? 0 : pages.size() - 1) : static_cast<size_t>(after - pages.begin());
}

}  // namespace lumora::html

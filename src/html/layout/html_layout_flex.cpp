// Flexible boxes on pages of today: a container's items are sized along its main axis from their flex
// basis, grown or shrunk into the room of their line (with min and max sizes frozen in turn), wrapped onto
// lines, placed by justify-content and auto margins, and aligned across by align-items, align-self and
// align-content. Each item is a block (the builder wraps text runs in anonymous blocks); an item of another
// kind is sized by its content.

#include "html/layout/html_layout_flex.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

#include "html/layout/html_layout_budget.h"
#include "html/layout/html_layout_indent.h"
#include "html/model/html_blocks.h"
#include "html/model/html_section.h"

namespace lumora::html {
namespace {

const std::string* textOf(const TPropValue& v) { return std::get_if<std::string>(&v); }

std::string wordOf(const TProperties& props, int index) {
  const std::string* s = textOf(props.prop(index));
  return s ? lowerAscii(trimAscii(*s)) : std::string();
}

TFlexAlign alignOf(std::string word, TFlexAlign dflt) {
  // "safe" and "unsafe" only say what to do on overflow; "first baseline" is the baseline.
  for (std::string_view prefix : {"safe ", "unsafe ", "first ", "last "})
    if (word.starts_with(prefix)) word = std::string(trimAscii(word.substr(prefix.size())));
  if (word == "auto") return TFlexAlign::Auto;
  if (word == "normal") return TFlexAlign::Normal;
  if (word == "stretch") return TFlexAlign::Stretch;
  if (word == "flex-start" || word == "start" || word == "self-start" || word == "left") return TFlexAlign::Start;
  if (word == "flex-end" || word == "end" || word == "self-end" || word == "right") return TFlexAlign::End;
  if (word == "center") return TFlexAlign::Center;
  if (word == "baseline") return TFlexAlign::Baseline;
  if (word == "space-between") return TFlexAlign::SpaceBetween;
  if (word == "space-around") return TFlexAlign::SpaceAround;
  if (word == "space-evenly") return TFlexAlign::SpaceEvenly;
  return dflt;
}

double factorOf(const TProperties& props, int index, double dflt) {
  const std::string word = wordOf(props, index);
  if (word.empty()) return dflt;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  return end && *end == 0 && std::isfinite(v) && v >= 0 ? std::min(v, 1e9) : dflt;
}

bool isLengthWord(const std::string& s) { return !s.empty() && s != "auto" && s != "normal" && s != "content"; }

// A length of the style in pixels of Base (a percentage of a base below 0 is none: -1).
int lengthOf(const std::string& text, int base, double em, double ex, int ppi) {
  if (!isLengthWord(text)) return -1;
  if (text.find('%') != std::string::npos && text.find("calc") == std::string::npos && base < 0) return -1;
  const int v = ToPixels(text, false, std::max(0, base), -1, em, ex, ppi);
  return v < 0 ? -1 : v;
}

constexpr int kNoLimit = kMaxLengthPixels;

// One item of a container while it is laid out; sizes are of the content box unless named outer.
struct TItem {
  TSectionBase* Node = nullptr;
  TBlock* Block = nullptr;  // null for an item of another kind
  const TFlexStyle* Style = nullptr;
  // Margins by physical side (left, right, top, bottom); auto ones are 0 until placed.
  int Margin[4] = {};
  bool AutoMargin[4] = {};
  int PadBorder[4] = {};
  int MinMain = 0, MaxMain = kNoLimit, MinCross = 0, MaxCross = kNoLimit;
  int GivenCross = -1;  // a definite cross size of its own
  double Base = 0, Hypo = 0, Target = 0;
  bool Frozen = false;
  double MainPos = 0;  // the margin box's start, from the line's main start
  int Cross = 0;       // the cross size
  int CrossPos = 0;    // the margin box's start, from the container's cross start
  // The last layout: where and how big, so a layout that would change nothing is not done again.
  int LaidX = INT_MIN, LaidY = INT_MIN, LaidW = -1, LaidH = -2, LaidBox = -1, Measured = 0, CharStart = 0, CharEnd = 0;
};

struct TLine {
  size_t First = 0, Count = 0;  // in the ordered list
  int Cross = 0;
  int CrossPos = 0;
};

// Where the room Free left on a line of N items (or among N lines) goes by the alignment A: the offset of
// the first (Start) and the space added between neighbours (Between). False for an alignment that is no
// distribution (stretch, normal), which the caller reads its own way.
bool spreadFree(TFlexAlign a, double free, double n, double& start, double& between) {
  switch (a) {
    case TFlexAlign::Start: return true;
    case TFlexAlign::End: start = free; return true;
    case TFlexAlign::Center: start = free / 2; return true;
    case TFlexAlign::SpaceBetween:
      if (free > 0 && n > 1) between += free / (n - 1);
      return true;
    case TFlexAlign::SpaceAround:
    case TFlexAlign::SpaceEvenly: {
      if (free <= 0) {
        start = free / 2;
        return true;
      }
      const double parts = a == TFlexAlign::SpaceAround ? n : n + 1;
      start = a == TFlexAlign::SpaceAround ? free / n / 2 : free / parts;
      between += free / parts;
      return true;
    }
    default: return false;
  }
}

double flexFactor(const TItem& item, bool grow) {
  if (!item.Style) return grow ? 0 : 1;
  return grow ? item.Style->Grow : item.Style->Shrink;
}

TFlexAlign selfAlign(const TItem& item, TFlexAlign containerItems) {
  const TFlexAlign self = item.Style ? item.Style->AlignSelf : TFlexAlign::Auto;
  const TFlexAlign a = self == TFlexAlign::Auto ? containerItems : self;
  return a == TFlexAlign::Normal ? TFlexAlign::Stretch : a;
}

class TFlexLayout {
 public:
  TFlexLayout(TBlock& box, TLayoutPass& pass, const TLayoutRoom& inner, int y)
      : box_(box), pass_(pass), inner_(inner), y_(y), style_(*box.extras().Flex) {}

  TLayoutResult run();

 private:
  // The main axis is the horizontal one.
  bool row() const { return !style_.Column; }
  // Sides as indices of TItem::Margin: where an item's main axis starts and ends.
  int mainStart() const { return row() ? (style_.Reverse ? 1 : 0) : (style_.Reverse ? 3 : 2); }
  int mainEnd() const { return mainStart() ^ 1; }
  int crossStart() const {
    const int side = row() ? 2 : 0;
    return style_.Wrap == TFlexWrap::WrapReverse ? side + 1 : side;
  }
  int outerMainExtra(const TItem& i) const {
    const int a = row() ? 0 : 2;
    return i.Margin[a] + i.Margin[a + 1] + i.PadBorder[a] + i.PadBorder[a + 1];
  }
  int outerCrossExtra(const TItem& i) const {
    const int a = row() ? 2 : 0;
    return i.Margin[a] + i.Margin[a + 1] + i.PadBorder[a] + i.PadBorder[a + 1];
  }
  void collect();
  // The item's margins, padding and border, and its content's narrowest and widest; its pixels per inch.
  int measureContent(TItem& item, int& mn, int& mx);
  void measureRowItem(TItem& item);
  // Top: where the item is measured, from the container's top (where it will most likely stay).
  void measureColumnItem(TItem& item, int top);
  // Lays the item out with its margin box's left top at X, Y, its content Width wide and Height high (-1:
  // as high as its content); returns the content height.
  int layItem(TItem& item, int x, int y, int width, int height);
  void breakLines();
  void resolveLine(TLine& line);
  void placeMain(TLine& line);
  void alignCross();
  int gapMain() const { return row() ? columnGap_ : rowGap_; }
  int gapCross() const { return row() ? rowGap_ : columnGap_; }

  TBlock& box_;
  TLayoutPass& pass_;
  const TLayoutRoom& inner_;
  int y_;
  const TFlexStyle& style_;
  std::vector<TItem> items_;
  std::vector<TItem*> ordered_;
  std::vector<TLine> lines_;
  int main_ = 0;            // the container's inner main size (worked out for a column of no height)
  int definiteCross_ = -1;  // the container's inner cross size when definite
  int definiteMain_ = -1;
  int rowGap_ = 0, columnGap_ = 0;
  int crossTotal_ = 0;  // the container's inner cross size once the lines are placed
};

void TFlexLayout::collect() {
  const TSizeLimits* limits = box_.Limits.get();
  int height = -1;
  if (box_.extras().FlexPlaced && box_.extras().FlexPlaced->Height >= 0) height = box_.extras().FlexPlaced->Height;
  else if (box_.MargArray[html::Height] > 0 && box_.MargArray[html::Height] != kAutoLength)
    height = box_.MargArray[html::Height];
  if (height >= 0 && limits) height = std::max(0, limits->clamp(html::Height, height, inner_.AvailableHeight));
  const int ppi = box_.MargArrayO.pixelsPerInch();
  columnGap_ = std::max(0, lengthOf(style_.ColumnGap, inner_.Width, box_.EmSize, box_.ExSize, ppi));
  rowGap_ = std::max(0, lengthOf(style_.RowGap, height, box_.EmSize, box_.ExSize, ppi));
  if (row()) {
    main_ = definiteMain_ = inner_.Width;
    definiteCross_ = height;
  } else {
    definiteMain_ = height;
    main_ = std::max(0, height);
    definiteCross_ = inner_.Width;
  }
  for (const auto& node : box_.MyCell->Items) {
    TBlock* b = node->asBlock();
    if (b && (b->DisplayNone || b->Positioning == TPositionKind::Absolute)) continue;
    if (TSection* s = node->asSection(); s && s->isBlank() && s->Images.empty()) continue;
    TItem item;
    item.Node = node.get();
    item.Block = b;
    item.Style = b && b->extras().Flex ? b->extras().Flex.get() : nullptr;
    items_.push_back(item);
  }
  for (TItem& item : items_) ordered_.push_back(&item);
  std::stable_sort(ordered_.begin(), ordered_.end(), [](const TItem* a, const TItem* b) {
    return (a->Style ? a->Style->Order : 0) < (b->Style ? b->Style->Order : 0);
  });
}

int TFlexLayout::layItem(TItem& item, int x, int y, int width, int height) {
  // Laid out there already at that size: nothing would change. The place is the border box's, as the margins
  // may have changed since (auto ones).
  x += item.Margin[0];
  y += item.Margin[2];
  if (item.LaidX == x && item.LaidY == y && item.LaidW == width && (item.LaidH == height || height == item.LaidBox))
    return item.Measured;
  if (!mayLayOutAgain(box_.Document) && item.LaidX != INT_MIN) return item.Measured;
  if (item.LaidX == INT_MIN) item.CharStart = pass_.CharPosition;
  pass_.CharPosition = item.CharStart;
  int contentHeight = 0, boxHeight = 0;
  if (TBlock* b = item.Block) {
    b->extrasToSet().FlexPlaced = TFlexPlacement{width, height, item.Margin[0], item.Margin[1]};
    // The block puts its top margin (as built) above its border: start it so that the margin given here is.
    b->LayOut(pass_, {x - item.Margin[0], inner_.Width, inner_.AvailableHeight, 0, inner_.IMgr}, y - b->TopMargin);
    b->extrasToSet().FlexPlaced.reset();
    boxHeight = b->ContentBot - b->ContentTop;
    // What its content needs, whatever height it was given.
    contentHeight = std::max(0, b->MyCell->tcContentBot - b->ContentTop);
    if (const IndentManager* own = b->extras().MyIMgr.get())
      contentHeight = std::max(contentHeight, own->LowestFloat() - b->ContentTop);
  } else {
    const IndentManager::TEdgeMark edges = inner_.IMgr.PushEdges(x, x + width, y);
    contentHeight = boxHeight = item.Node->LayOut(pass_, {x, width, inner_.AvailableHeight, 0, inner_.IMgr}, y).Height;
    inner_.IMgr.PopEdges(edges);
  }
  item.CharEnd = pass_.CharPosition;
  item.LaidX = x;
  item.LaidY = y;
  item.LaidW = width;
  item.LaidH = height;
  item.LaidBox = boxHeight;
  if (height < 0) item.Measured = contentHeight;
  return contentHeight;
}

// The box values of an item for the container's width, and its sizes along the main axis.
void sideValues(TItem& item, const TLayoutRoom& inner, int ppi) {
  TBlock* b = item.Block;
  if (!b) return;
  TMarginArray m;
  int autoCount = 0;
  ConvertBoxArray(b->MargArrayO, inner.Width, inner.AvailableHeight, b->EmSize, b->ExSize, m, autoCount);
  item.Margin[0] = orZero(m[MarginLeft]);
  item.Margin[1] = orZero(m[MarginRight]);
  item.AutoMargin[0] = m[MarginLeft] == kAutoLength;
  item.AutoMargin[1] = m[MarginRight] == kAutoLength;
  const auto vertical = [&](int index, int built) {
    const std::string* text = b->MargArrayO.Text(index);
    if (text && lowerAscii(trimAscii(*text)) == "auto") return kAutoLength;
    if (text && text->find('%') != std::string::npos)
      return ToPixels(*text, false, inner.Width, 0, b->EmSize, b->ExSize, ppi);
    return built;
  };
  const int top = vertical(MarginTop, b->TopMargin), bottom = vertical(MarginBottom, b->BottomMargin);
  item.AutoMargin[2] = top == kAutoLength;
  item.AutoMargin[3] = bottom == kAutoLength;
  item.Margin[2] = orZero(top);
  item.Margin[3] = orZero(bottom);
  item.PadBorder[0] = orZero(m[PaddingLeft]) + orZero(m[BorderLeftWidth]);
  item.PadBorder[1] = orZero(m[PaddingRight]) + orZero(m[BorderRightWidth]);
  item.PadBorder[2] = orZero(m[PaddingTop]) + orZero(m[BorderTopWidth]);
  item.PadBorder[3] = orZero(m[PaddingBottom]) + orZero(m[BorderBottomWidth]);
  b->MargArray = m;
}

// A min- or max- limit of an item in pixels of its content box (the limits of a border box lose its padding and
// borders).
std::optional<int> limitOf(const TItem& item, int index, int base, int padBorder) {
  const TSizeLimits* limits = item.Block ? item.Block->Limits.get() : nullptr;
  std::optional<int> v = limits ? limits->pixels(index, base) : std::nullopt;
  if (v && item.Block->MargArrayO.borderBox()) v = std::max(0, *v - padBorder);
  return v;
}

int TFlexLayout::measureContent(TItem& item, int& mn, int& mx) {
  const int ppi = item.Block ? item.Block->MargArrayO.pixelsPerInch() : kDefaultPixelsPerInch;
  sideValues(item, inner_, ppi);
  if (item.Block) item.Block->contentWidths(pass_.Metrics, mn, mx);
  else item.Node->MeasureWidths(pass_.Metrics, mn, mx);
  mx = std::max(mn, mx);
  return ppi;
}

void TFlexLayout::measureRowItem(TItem& item) {
  int mn = 0, mx = 0;
  TBlock* b = item.Block;
  const int ppi = measureContent(item, mn, mx);
  const int given = b && b->MargArray[html::Width] != kAutoLength ? std::max(0, b->MargArray[html::Width]) : -1;
  const int across = item.PadBorder[0] + item.PadBorder[1], down = item.PadBorder[2] + item.PadBorder[3];
  const std::optional<int> maxW = limitOf(item, MaxWidth, inner_.Width, across);
  const std::optional<int> minW = limitOf(item, MinWidth, inner_.Width, across);
  item.MaxMain = maxW ? *maxW : kNoLimit;
  if (minW) {
    item.MinMain = *minW;
  } else if (b && !b->HideOverflow) {
    // The automatic minimum: the content's narrowest, or a given width when that is narrower.
    item.MinMain = std::min(given >= 0 ? std::min(mn, given) : mn, item.MaxMain);
  }
  double basis = -1;
  if (item.Style) {
    const std::string& text = item.Style->Basis;
    if (text != "content") basis = lengthOf(text, inner_.Width, b->EmSize, b->ExSize, ppi);
    if (basis >= 0 && b->MargArrayO.borderBox())
      basis = std::max(0, static_cast<int>(basis) - item.PadBorder[0] - item.PadBorder[1]);
  }
  if (basis < 0 && given >= 0 && !(item.Style && item.Style->Basis == "content")) basis = given;
  if (basis < 0) basis = mx;
  item.Base = basis;
  item.Hypo = std::clamp<double>(basis, item.MinMain, std::max(item.MinMain, item.MaxMain));
  // The cross size: its height when given.
  if (b && b->MargArray[html::Height] > 0) item.GivenCross = b->MargArray[html::Height];
  if (const auto h = limitOf(item, MinHeight, definiteCross_, down)) item.MinCross = *h;
  if (const auto h = limitOf(item, MaxHeight, definiteCross_, down)) item.MaxCross = *h;
}

void TFlexLayout::measureColumnItem(TItem& item, int top) {
  int mn = 0, mx = 0;
  TBlock* b = item.Block;
  const int ppi = measureContent(item, mn, mx);
  const int across = item.PadBorder[0] + item.PadBorder[1], down = item.PadBorder[2] + item.PadBorder[3];
  if (const auto w = limitOf(item, MinWidth, inner_.Width, across)) item.MinCross = *w;
  if (const auto w = limitOf(item, MaxWidth, inner_.Width, across)) item.MaxCross = *w;
  const int given = b && b->MargArray[html::Width] != kAutoLength ? std::max(0, b->MargArray[html::Width]) : -1;
  const int room = std::max(0, inner_.Width - outerCrossExtra(item));
  const bool autoCross = item.AutoMargin[0] || item.AutoMargin[1];
  int width = given;
  if (width < 0) {
    width = selfAlign(item, style_.AlignItems) == TFlexAlign::Stretch && !autoCross && style_.Wrap == TFlexWrap::NoWrap
                ? room
                : std::min(mx, std::max(mn, room));
  }
  item.Cross = std::clamp(width, item.MinCross, std::max(item.MinCross, item.MaxCross));
  item.GivenCross = given;
  // Its content height at that width.
  const int contentHeight = layItem(item, inner_.X, y_ + top, item.Cross, -1);
  const int definite = b && b->MargArray[html::Height] > 0 ? b->MargArray[html::Height] : -1;
  const std::optional<int> maxH = limitOf(item, MaxHeight, definiteMain_, down);
  const std::optional<int> minH = limitOf(item, MinHeight, definiteMain_, down);
  item.MaxMain = maxH ? *maxH : kNoLimit;
  if (minH) item.MinMain = *minH;
  else if (b && !b->HideOverflow)
    item.MinMain = std::min(definite >= 0 ? std::min(definite, contentHeight) : contentHeight, item.MaxMain);
  double basis = -1;
  if (item.Style && item.Style->Basis != "content") {
    basis = lengthOf(item.Style->Basis, definiteMain_, b->EmSize, b->ExSize, ppi);
    if (basis >= 0 && b->MargArrayO.borderBox())
      basis = std::max(0, static_cast<int>(basis) - item.PadBorder[2] - item.PadBorder[3]);
  }
  if (basis < 0 && definite >= 0 && !(item.Style && item.Style->Basis == "content")) basis = definite;
  if (basis < 0) basis = contentHeight;
  item.Base = basis;
  item.Hypo = std::clamp<double>(basis, item.MinMain, std::max(item.MinMain, item.MaxMain));
}

void TFlexLayout::breakLines() {
  const bool wraps = style_.Wrap != TFlexWrap::NoWrap && definiteMain_ >= 0;
  TLine line;
  double used = 0;
  for (size_t i = 0; i < ordered_.size(); ++i) {
    const TItem& item = *ordered_[i];
    const double outer = item.Hypo + outerMainExtra(item);
    if (wraps && line.Count > 0 && used + gapMain() + outer > main_) {
      lines_.push_back(line);
      line = TLine{i, 0};
      used = 0;
    }
    used += (line.Count > 0 ? gapMain() : 0) + outer;
    ++line.Count;
  }
  lines_.push_back(line);
}

void TFlexLayout::resolveLine(TLine& line) {
  double sumHypo = 0;
  const int gaps = static_cast<int>(line.Count > 0 ? line.Count - 1 : 0) * gapMain();
  for (size_t k = 0; k < line.Count; ++k) {
    const TItem& item = *ordered_[line.First + k];
    sumHypo += item.Hypo + outerMainExtra(item);
  }
  const bool grow = sumHypo + gaps < main_;
  for (size_t k = 0; k < line.Count; ++k) {
    TItem& item = *ordered_[line.First + k];
    item.Target = item.Hypo;
    item.Frozen = flexFactor(item, grow) == 0 || (grow && item.Base > item.Hypo) || (!grow && item.Base < item.Hypo);
  }
  const auto freeSpace = [&] {
    double used = gaps;
    for (size_t k = 0; k < line.Count; ++k) {
      const TItem& item = *ordered_[line.First + k];
      used += (item.Frozen ? item.Target : item.Base) + outerMainExtra(item);
    }
    return main_ - used;
  };
  const double initialFree = freeSpace();
  // Each round shares the free space out, then freezes the items its min or max sizes stopped; the loop
  // ends as soon as a round stops none, and at the latest when every item is frozen.
  for (size_t round = 0; round <= line.Count; ++round) {
    double factors = 0, scaled = 0;
    size_t open = 0;
    for (size_t k = 0; k < line.Count; ++k) {
      const TItem& item = *ordered_[line.First + k];
      if (item.Frozen) continue;
      ++open;
      factors += flexFactor(item, grow);
      scaled += flexFactor(item, false) * item.Base;
    }
    if (open == 0) break;
    double free = freeSpace();
    if (factors < 1 && std::abs(initialFree * factors) < std::abs(free)) free = initialFree * factors;
    double violation = 0;
    for (size_t k = 0; k < line.Count; ++k) {
      TItem& item = *ordered_[line.First + k];
      if (item.Frozen) continue;
      double target = item.Base;
      if (grow && factors > 0) target += free * flexFactor(item, true) / factors;
      else if (!grow && scaled > 0) target += free * flexFactor(item, false) * item.Base / scaled;
      const double clamped = std::clamp<double>(target, item.MinMain, std::max(item.MinMain, item.MaxMain));
      violation += clamped - target;
      item.Target = clamped;
    }
    const bool last = violation == 0;
    for (size_t k = 0; k < line.Count; ++k) {
      TItem& item = *ordered_[line.First + k];
      if (item.Frozen) continue;
      const bool atMin = item.Target <= item.MinMain && item.MinMain > 0;
      const bool atMax = item.Target >= item.MaxMain;
      if (last || (violation > 0 && atMin) || (violation < 0 && atMax)) item.Frozen = true;
    }
    if (last) break;
  }
  for (size_t k = 0; k < line.Count; ++k) ordered_[line.First + k]->Frozen = true;
}

// Along the main axis: auto margins first, then justify-content; positions from the line's main start.
void TFlexLayout::placeMain(TLine& line) {
  double used = static_cast<double>(line.Count > 0 ? line.Count - 1 : 0) * gapMain();
  int autos = 0;
  for (size_t k = 0; k < line.Count; ++k) {
    const TItem& item = *ordered_[line.First + k];
    used += std::round(item.Target) + outerMainExtra(item);
    autos += item.AutoMargin[mainStart()] + item.AutoMargin[mainEnd()];
  }
  double free = main_ - used;
  double start = 0, between = gapMain();
  if (autos > 0) {
    const int each = free > 0 ? static_cast<int>(free / autos) : 0;
    for (size_t k = 0; k < line.Count; ++k) {
      TItem& item = *ordered_[line.First + k];
      for (int side : {mainStart(), mainEnd()})
        if (item.AutoMargin[side]) item.Margin[side] = each;
    }
    free = 0;
  }
  spreadFree(style_.Justify, free, static_cast<double>(line.Count), start, between);
  double at = start;
  for (size_t k = 0; k < line.Count; ++k) {
    TItem& item = *ordered_[line.First + k];
    item.MainPos = std::round(at);
    at += std::round(item.Target) + outerMainExtra(item) + between;
  }
}

// The lines' cross sizes and places (align-content), then each item's across its line.
void TFlexLayout::alignCross() {
  const bool single = style_.Wrap == TFlexWrap::NoWrap;
  int total = 0;
  for (TLine& line : lines_) {
    line.Cross = 0;
    for (size_t k = 0; k < line.Count; ++k) {
      const TItem& item = *ordered_[line.First + k];
      line.Cross = std::max(line.Cross, item.Cross + outerCrossExtra(item));
    }
    total += line.Cross;
  }
  const int gaps = static_cast<int>(lines_.size() - 1) * gapCross();
  total += gaps;
  if (single && definiteCross_ >= 0) {
    lines_[0].Cross = definiteCross_;
    total = definiteCross_;
  }
  const int cross = definiteCross_ >= 0 ? definiteCross_ : total;
  double free = cross - total, start = 0, between = gapCross(), extra = 0;
  const auto n = static_cast<double>(lines_.size());
  // Normal and stretch: the lines share the room left.
  if (!single && !spreadFree(style_.AlignContent, free, n, start, between) && free > 0) extra = free / n;
  double at = start;
  for (TLine& line : lines_) {
    const double top = at;
    at += line.Cross + extra;
    line.CrossPos = static_cast<int>(std::round(top));
    line.Cross = static_cast<int>(std::round(at)) - line.CrossPos;
    at += between;
  }
  crossTotal_ = cross;
  for (TLine& line : lines_) {
    for (size_t k = 0; k < line.Count; ++k) {
      TItem& item = *ordered_[line.First + k];
      const int cs = crossStart(), ce = cs ^ 1;
      const TFlexAlign align = selfAlign(item, style_.AlignItems);
      const bool autoMargins = item.AutoMargin[cs] || item.AutoMargin[ce];
      if (align == TFlexAlign::Stretch && item.GivenCross < 0 && !autoMargins) {
        const int stretched = line.Cross - outerCrossExtra(item);
        item.Cross = std::clamp(stretched, item.MinCross, std::max(item.MinCross, item.MaxCross));
      }
      int left = line.Cross - item.Cross - outerCrossExtra(item);
      int offset = 0;
      if (autoMargins) {
        const int autos = item.AutoMargin[cs] + item.AutoMargin[ce];
        const int each = left > 0 ? left / autos : 0;
        if (item.AutoMargin[cs]) item.Margin[cs] = each;
        if (item.AutoMargin[ce]) item.Margin[ce] = each;
      } else if (align == TFlexAlign::End) {
        offset = left;
      } else if (align == TFlexAlign::Center) {
        offset = left / 2;
      }
      item.CrossPos = line.CrossPos + offset;
    }
  }
}

TLayoutResult TFlexLayout::run() {
  collect();
  box_.MyCell->StartCurs = pass_.CharPosition;
  const int startChar = pass_.CharPosition;
  const int savedScroll = pass_.ScrollWidth;
  // Items are measured where they will stand when nothing moves them (no order, nothing reversed), so that
  // their final layout is mostly none.
  bool inOrder = !style_.Reverse && style_.Wrap != TFlexWrap::WrapReverse;
  for (size_t i = 0; i < items_.size(); ++i) inOrder = inOrder && ordered_[i] == &items_[i];
  int top = 0;
  for (TItem& item : items_) {
    if (row()) {
      measureRowItem(item);
    } else {
      measureColumnItem(item, inOrder ? top : 0);
      top += static_cast<int>(std::round(item.Hypo)) + outerMainExtra(item) + gapMain();
    }
  }
  if (!row() && definiteMain_ < 0) {
    // A column of no given height is as high as its items (within its own limits).
    double sum = items_.empty() ? 0 : static_cast<double>(items_.size() - 1) * gapMain();
    for (const TItem& item : items_) sum += item.Hypo + outerMainExtra(item);
    main_ = static_cast<int>(std::ceil(sum));
    if (box_.Limits) main_ = std::max(0, box_.Limits->clamp(html::Height, main_, inner_.AvailableHeight));
  }
  breakLines();
  for (TLine& line : lines_) {
    resolveLine(line);
    placeMain(line);
  }
  // Main sizes and places into boxes; a row measures its items' heights at their widths.
  const auto mainPhysical = [&](const TItem& item) {
    const int outer = static_cast<int>(std::round(item.Target)) + outerMainExtra(item);
    const int pos = static_cast<int>(item.MainPos);
    return style_.Reverse ? main_ - pos - outer : pos;
  };
  if (row()) {
    // Line by line when that is the items' order, each line below the ones before. In one line of a known
    // height an item that stretches is laid out at its height at once.
    const bool knownCross = definiteCross_ >= 0 && style_.Wrap == TFlexWrap::NoWrap;
    int lineTop = 0;
    for (const TLine& line : lines_) {
      int lineCross = 0;
      for (size_t k = 0; k < line.Count; ++k) {
        TItem& item = inOrder ? *ordered_[line.First + k] : items_[line.First + k];
        const int width = static_cast<int>(std::round(item.Target));
        const bool stretched = knownCross && item.Block && item.GivenCross < 0 &&
                               selfAlign(item, style_.AlignItems) == TFlexAlign::Stretch && !item.AutoMargin[2] &&
                               !item.AutoMargin[3];
        const int given = stretched ? std::clamp(definiteCross_ - outerCrossExtra(item), item.MinCross,
                                                 std::max(item.MinCross, item.MaxCross))
                                    : -1;
        const int height = layItem(item, inner_.X + mainPhysical(item), y_ + (inOrder ? lineTop : 0), width, given);
        item.Cross = stretched ? given
                               : std::clamp(item.GivenCross >= 0 ? item.GivenCross : height, item.MinCross,
                                            std::max(item.MinCross, item.MaxCross));
        lineCross = std::max(lineCross, item.Cross + outerCrossExtra(item));
      }
      lineTop += lineCross + gapCross();
    }
  }
  alignCross();
  // The final places, in source order so that the characters are counted as in the page.
  const auto crossPhysical = [&](const TItem& item) {
    const int outer = item.Cross + outerCrossExtra(item);
    return style_.Wrap == TFlexWrap::WrapReverse ? crossTotal_ - item.CrossPos - outer : item.CrossPos;
  };
  int bottom = y_, widest = 0;
  box_.MyCell->tcDrawTop = INT_MAX;
  box_.MyCell->tcDrawBot = INT_MIN;
  for (TItem& item : items_) {
    const int mainSize = static_cast<int>(std::round(item.Target));
    if (row()) {
      const int height = item.Block ? item.Cross : -1;
      layItem(item, inner_.X + mainPhysical(item), y_ + crossPhysical(item), mainSize, height);
    } else {
      layItem(item, inner_.X + crossPhysical(item), y_ + mainPhysical(item), item.Cross, item.Block ? mainSize : -1);
    }
    const TSectionBase& node = *item.Node;
    box_.MyCell->tcDrawTop = std::min(box_.MyCell->tcDrawTop, node.DrawTop);
    box_.MyCell->tcDrawBot = std::max(box_.MyCell->tcDrawBot, node.DrawBot);
    // The widest the content wants is where its items end (past the box when they overflow it).
    const int right = row() ? mainPhysical(item) + mainSize + outerMainExtra(item)
                            : crossPhysical(item) + item.Cross + outerCrossExtra(item);
    widest = std::max(widest, std::min(right, kNoLimit));
  }
  // The characters go on after the last item's in source order, whichever item was laid out last.
  pass_.CharPosition = items_.empty() ? startChar : items_.back().CharEnd;
  pass_.ScrollWidth = std::max(savedScroll, pass_.ScrollWidth);
  bottom = y_ + (row() ? crossTotal_ : main_);
  // The boxes that are no items: where they would stand at the content's start.
  for (const auto& node : box_.MyCell->Items) {
    TBlock* b = node->asBlock();
    const bool apart = b && (b->DisplayNone || b->Positioning == TPositionKind::Absolute);
    TSection* s = node->asSection();
    if (!apart && !(s && s->isBlank() && s->Images.empty())) continue;
    node->LayOut(pass_, inner_, y_);
    box_.MyCell->tcDrawTop = std::min(box_.MyCell->tcDrawTop, node->DrawTop);
    box_.MyCell->tcDrawBot = std::max(box_.MyCell->tcDrawBot, node->DrawBot);
  }
  if (box_.MyCell->tcDrawTop == INT_MAX) box_.MyCell->tcDrawTop = y_;
  if (box_.MyCell->tcDrawBot == INT_MIN) box_.MyCell->tcDrawBot = y_;
  box_.MyCell->tcContentBot = bottom;
  return {bottom - y_, widest};
}

}  // namespace

std::shared_ptr<const TFlexStyle> flexStyleOf(const TProperties& props, bool item) {
  const std::string display = wordOf(props, Display);
  const bool container = display == "flex" || display == "inline-flex";
  if (!container && !item) return nullptr;
  auto style = std::make_shared<TFlexStyle>();
  style->Container = container;
  const std::string direction = wordOf(props, FlexDirection);
  style->Column = direction.starts_with("column");
  style->Reverse = direction.ends_with("-reverse");
  const std::string wrap = wordOf(props, FlexWrap);
  style->Wrap = wrap == "wrap" ? TFlexWrap::Wrap : wrap == "wrap-reverse" ? TFlexWrap::WrapReverse : TFlexWrap::NoWrap;
  style->Justify = alignOf(wordOf(props, JustifyContent), TFlexAlign::Normal);
  style->AlignItems = alignOf(wordOf(props, AlignItems), TFlexAlign::Normal);
  if (style->AlignItems == TFlexAlign::Auto) style->AlignItems = TFlexAlign::Normal;
  style->AlignContent = alignOf(wordOf(props, AlignContent), TFlexAlign::Normal);
  style->RowGap = wordOf(props, RowGap);
  style->ColumnGap = wordOf(props, ColumnGap);
  style->Grow = factorOf(props, FlexGrow, 0);
  style->Shrink = factorOf(props, FlexShrink, 1);
  style->Basis = wordOf(props, FlexBasis);
  if (style->Basis == "auto") style->Basis.clear();
  // order is a whole number; anything else (1.5) is no value.
  const std::string order = wordOf(props, Order);
  long value = 0;
  const char* first = order.c_str() + (order.starts_with('+') ? 1 : 0);
  const auto [end, error] = std::from_chars(first, order.c_str() + order.size(), value);
  if (error == std::errc() && *end == 0) style->Order = static_cast<int>(std::clamp(value, -1000000L, 1000000L));
  style->AlignSelf = alignOf(wordOf(props, AlignSelf), TFlexAlign::Auto);
  return style;
}

TLayoutResult layOutFlexBox(TBlock& box, TLayoutPass& pass, const TLayoutRoom& inner, int y) {
  return TFlexLayout(box, pass, inner, y).run();
}

void flexContentWidths(TBlock& box, ITextMetrics& metrics, int& minWidth, int& maxWidth) {
  minWidth = maxWidth = 0;
  const TFlexStyle& style = *box.extras().Flex;
  const bool row = !style.Column;
  const int ppi = box.MargArrayO.pixelsPerInch();
  const int gap = row ? std::max(0, lengthOf(style.ColumnGap, 0, box.EmSize, box.ExSize, ppi)) : 0;
  bool first = true;
  for (const auto& node : box.MyCell->Items) {
    if (const TBlock* b = node->asBlock(); b && (b->DisplayNone || b->Positioning == TPositionKind::Absolute)) continue;
    if (TSection* s = node->asSection(); s && s->isBlank() && s->Images.empty()) continue;
    int mn = 0, mx = 0;
    node->MeasureWidths(metrics, mn, mx);
    mn = std::max(0, mn);
    mx = std::max(mn, mx);
    if (row) {
      const int between = first ? 0 : gap;
      // A row that wraps may put every item on a line of its own.
      minWidth = style.Wrap == TFlexWrap::NoWrap ? std::min(minWidth + between + mn, kNoLimit) : std::max(minWidth, mn);
      maxWidth = std::min(maxWidth + between + mx, kNoLimit);
    } else {
      minWidth = std::max(minWidth, mn);
      maxWidth = std::max(maxWidth, mx);
    }
    first = false;
  }
}

}  // namespace lumora::html

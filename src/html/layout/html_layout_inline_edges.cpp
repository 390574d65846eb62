// The room inline boxes take in their lines on pages of today: margin, border and padding on the left of an
// element's first character and on the right of its last, as browsers lay them out. The edges live in the
// characters' advances, so fitting lines, placing objects and hit tests see them with no change; a glyph
// is drawn after the Lead of its advance.
#include <algorithm>
#include <climits>
#include <vector>

#include "html/model/html_section.h"

namespace lumora::html {

namespace {

// Records that end in a section may have started well before it (an element around a block); only so many
// are looked at backwards from the section's start.
constexpr int kLookBack = 64;

int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); }

}  // namespace

void TSection::addInlineEdges() {
  if (!measures_ || !Document || Buff.empty()) return;
  TMeasures& M = *measures_;
  M.Lead.clear();
  M.Trail.clear();
  const std::vector<TInlineRec>& list = Document->InlineList;
  if (list.empty()) return;
  const int n = static_cast<int>(Buff.size());
  const int first = sourcePosOf(0);
  int last = -1;
  for (int k = std::max(0, n - 2); k < n; ++k) last = std::max(last, sourcePosOf(k));
  if (first < 0 || last < 0) return;
  // Records are in the order their elements start.
  auto from =
      std::lower_bound(list.begin(), list.end(), first, [](const TInlineRec& r, int pos) { return r.StartB < pos; });
  for (int back = 0; from != list.begin() && back < kLookBack; ++back) --from;
  std::vector<int> source(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) source[static_cast<size_t>(k)] = sourcePosOf(k);
  for (auto it = from; it != list.end() && it->StartB <= last; ++it) {
    const TInlineRec& rec = *it;
    if (!rec.TakesRoom) continue;
    const int recEnd = rec.EndB < 0 ? INT_MAX : rec.EndB;
    if (recEnd <= first) continue;
    const int lead = rec.MarginLeft + rec.Widths[0] + rec.Paddings[0];
    const int trail = rec.Paddings[2] + rec.Widths[2] + rec.MarginRight;
    if (lead <= 0 && trail <= 0) continue;
    int k0 = -1, k1 = -1;
    for (int k = 0; k < n; ++k) {
      const int sp = source[static_cast<size_t>(k)];
      if (sp < rec.StartB || sp >= recEnd || isPlaceholderCode(Buff[static_cast<size_t>(k)])) continue;
      if (k0 < 0) k0 = k;
      k1 = k;
    }
    if (k0 < 0) continue;
    // The left edge belongs to the section the element's text starts in, the right one to the section it
    // ends in, not to one it only runs on in around a block.
    if (!rec.LeadSection) rec.LeadSection = this;
    if (lead > 0 && rec.LeadSection == this) {
      if (M.Lead.empty()) M.Lead.assign(static_cast<size_t>(n), 0);
      M.Lead[static_cast<size_t>(k0)] = clamp16(M.Lead[static_cast<size_t>(k0)] + lead);
      M.Adv[static_cast<size_t>(k0)] = clamp16(M.Adv[static_cast<size_t>(k0)] + lead);
    }
    if (trail > 0 && recEnd <= last + 1) {
      if (M.Trail.empty()) M.Trail.assign(static_cast<size_t>(n), 0);
      M.Trail[static_cast<size_t>(k1)] = clamp16(M.Trail[static_cast<size_t>(k1)] + trail);
      M.Adv[static_cast<size_t>(k1)] = clamp16(M.Adv[static_cast<size_t>(k1)] + trail);
    }
  }
}

}  // namespace lumora::html

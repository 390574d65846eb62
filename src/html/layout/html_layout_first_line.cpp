// ::first-line: the runs of a section's first line in the font the pseudo-element gives them. The line's end
// is only known once the line is fitted in that font, so every run takes it before the first line is fitted,
// and the runs after the line's end take their own back once it is (a run the end falls in is split there).
#include "html/model/html_section.h"

namespace lumora::html {

namespace {

// Run's font on the first line: each value the run inherits from the block becomes the first line's.
TMyFont firstLineFont(const TMyFont& run, const TFirstLineFonts& f) {
  TMyFont font = run;
  if (run.Name == f.Block.Name) font.Name = f.Line.Name;
  if (run.Height == f.Block.Height) font.Height = f.Line.Height;
  if (run.Style == f.Block.Style) font.Style = f.Line.Style;
  if (run.Color == f.Block.Color) font.Color = f.Line.Color;
  if (run.bgColor == f.Block.bgColor) font.bgColor = f.Line.bgColor;
  if (run.CharExtra == f.Block.CharExtra) font.CharExtra = f.Line.CharExtra;
  return font;
}

void setFont(TFontObj& run, const TMyFont& font) {
  TMyFont& now = run.TheFont;
  now.Color = font.Color;
  now.bgColor = font.bgColor;
  if (now.Name == font.Name && now.Height == font.Height && now.Style == font.Style && now.CharSet == font.CharSet &&
      now.CharExtra == font.CharExtra)
    return;
  // Realised again, with the metrics of the new font.
  now = font;
  run.Handle = kNoFont;
  run.tmHeight = now.tmHeight = 0;
}

}  // namespace

void TSection::styleFirstLine(ITextMetrics& metrics) {
  TFirstLineFonts& f = *FirstLineFonts;
  // The split run of the last layout leaves the list: the runs are the section's own again. It is kept, not
  // destroyed, as hover and focus may point at it.
  if (f.SplitAt >= 0) {
    const auto at = static_cast<size_t>(f.SplitAt);
    if (at < Fonts.size()) {
      f.Spare = std::move(Fonts[at]);
      Fonts.erase(Fonts.begin() + f.SplitAt);
    }
    f.SplitAt = -1;
  }
  if (f.Saved.size() != Fonts.size()) {
    f.Saved.clear();
    for (const auto& run : Fonts) f.Saved.push_back(run->TheFont);
  }
  for (size_t r = 0; r < Fonts.size(); ++r) setFont(*Fonts[r], firstLineFont(f.Saved[r], f));
  measureAdvances(metrics);
}

void TSection::endFirstLine(ITextMetrics& metrics, int end) {
  TFirstLineFonts& f = *FirstLineFonts;
  if (f.Saved.size() != Fonts.size()) return;
  size_t split = Fonts.size();
  for (size_t r = 0; r < Fonts.size(); ++r) {
    TFontObj& run = *Fonts[r];
    if (run.Pos >= end) {
      setFont(run, f.Saved[r]);
    } else if (r + 1 == Fonts.size() ? end < static_cast<int>(Buff.size()) : Fonts[r + 1]->Pos > end) {
      split = r;
    }
  }
  if (split < Fonts.size()) {
    if (!f.Spare) f.Spare = std::make_unique<TFontObj>(*Fonts[split]);
    *f.Spare = *Fonts[split];
    f.Spare->Pos = end;
    setFont(*f.Spare, f.Saved[split]);
    Fonts.insert(Fonts.begin() + static_cast<std::ptrdiff_t>(split + 1), std::move(f.Spare));
    f.SplitAt = static_cast<int>(split + 1);
  }
  measureAdvances(metrics);
}

}  // namespace lumora::html

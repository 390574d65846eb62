// The minimum and maximum widths of text sections that table layout and shrink-to-fit blocks need: the
// widest unbreakable word and the widest hard line, with the objects and controls in them.

#include <algorithm>
#include <vector>

#include "html/model/html_forms.h"
#include "html/layout/html_layout_text.h"
#include "html/model/html_section.h"

namespace lumora::html {
namespace {

// What objects and controls add to a section's widths.
struct TPieceWidths {
  int FloatTotal = 0, FloatMin = 0;  // the floats side by side; the widest float
  int InlineMin = 0;                 // the widest inline object or fixed-width control
};

// Sizes the objects without a room and takes their widths and those of the controls.
TPieceWidths measurePieces(const TSection& sec, ITextMetrics& metrics) {
  TPieceWidths w;
  for (const auto& o : sec.Images) {
    const TFontObj* run = sec.fontAt(o->Pos);
    o->sizeFor(metrics, 0, 0, run && run->hasLink());
    const int outer = o->ImageWidth + o->HSpaceL + o->HSpaceR;
    if (o->Floating != TSide::None) {
      w.FloatTotal += outer;
      w.FloatMin = std::max(w.FloatMin, outer);
    } else {
      w.InlineMin = std::max(w.InlineMin, outer);
    }
  }
  for (TFormControlObj* fc : sec.FormControls.Items) {
    if (!fc->PercentWidth) w.InlineMin = std::max(w.InlineMin, fc->Width + fc->MarginLeft + fc->MarginRight);
  }
  return w;
}

// The widest hard line without its trailing spaces, the first one with the text indent.
int widestHardLine(const TSection& sec) {
  const int n = static_cast<int>(sec.Buff.size());
  int maxW = 0;
  bool firstHardLine = true;
  for (int from = 0; from < n;) {
    int to = from;
    while (to < n && sec.Buff[static_cast<size_t>(to)] != kLineBreakCode) ++to;
    int end = to;
    while (end > from && sec.Buff[static_cast<size_t>(end - 1)] == u' ') --end;
    int w = sec.piecesWidth(from, end);
    if (firstHardLine) {
      if (sec.TextIndentPercent) {
        const int pct = std::clamp(sec.TextIndent, 0, 90);
        w = w * 100 / (100 - pct);
      } else {
        w += sec.TextIndent;
      }
    }
    maxW = std::max(maxW, w);
    firstHardLine = false;
    from = to + 1;
  }
  return maxW;
}

// Raises MinW to the widest unbreakable word (Adv: the characters' advances).
void widenToWords(const TSection& sec, const std::vector<int16_t>& adv, int& minW) {
  const std::u16string& buff = sec.Buff;
  const int n = static_cast<int>(buff.size());
  const auto isBreakChar = [&](char16_t c) {
    return isPlaceholderCode(c) || c == kLineBreakCode || c == u' ' || c == u'-' || c == u'?' || isWide(c);
  };
  int i = 0;
  while (i < n) {
    while (i < n && (buff[static_cast<size_t>(i)] == u' ' || isPlaceholderCode(buff[static_cast<size_t>(i)]) ||
                     buff[static_cast<size_t>(i)] == kLineBreakCode))
      ++i;
    if (i >= n) break;
    int w = 0;
    int j = i;
    for (; j < n; ++j) {
      const char16_t c = buff[static_cast<size_t>(j)];
      w += adv[static_cast<size_t>(j)];
      const char m = sec.Brk[static_cast<size_t>(j)];
      if (m == 'a' || m == 's') {
        if (m == 's') w += sec.hyphenWidthAt(j);
        ++j;
        break;
      }
      if (isWide(c) && m != 'n') {
        ++j;
        break;
      }
      if (j + 1 < n) {
        const char16_t next = buff[static_cast<size_t>(j + 1)];
        // A word goes on into a letter: the common case, settled by one range test.
        if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z')) continue;
        if ((isBreakChar(next) || bracketsMeet(c, next)) && m == 'y') {
          // A following "-" or "?" belongs to the word.
          if ((next == u'-' || next == u'?') && j + 1 < n) {
            w += adv[static_cast<size_t>(j + 1)];
            j += 2;
          } else {
            ++j;
          }
          break;
        }
      }
    }
    minW = std::max(minW, w);
    i = std::max(j, i + 1);
  }
}

}  // namespace

void TSection::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  showAltTexts();
  TMeasures& M = measures();
  measureAdvances(Metrics);
  if (M.WidthsKnown && Images.empty()) {
    MinWidth = M.MinWidth;
    MaxWidth = M.MaxWidth;
    return;
  }
  const TPieceWidths pieces = measurePieces(*this, Metrics);
  int minW = pieces.InlineMin;
  // Maximum: the widest hard line.
  const int maxW = widestHardLine(*this) + pieces.FloatTotal;
  // Minimum: the widest unbreakable word.
  if (BreakWord) {
    const int n = static_cast<int>(Buff.size());
    for (int i = 0; i < n; ++i) minW = std::max(minW, static_cast<int>(M.Adv[static_cast<size_t>(i)]));
  } else {
    widenToWords(*this, M.Adv, minW);
  }
  minW = std::max(minW, pieces.FloatMin);
  MinWidth = minW;
  MaxWidth = std::max(maxW, minW);
  M.MinWidth = MinWidth;
  M.MaxWidth = MaxWidth;
  M.WidthsKnown = true;
}

void TPreFormated::MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) {
  showAltTexts();
  TMeasures& M = measures();
  if (BreakWord) return TSection::MeasureWidths(Metrics, MinWidth, MaxWidth);
  measureAdvances(Metrics);
  if (Buff.empty()) {
    MinWidth = MaxWidth = 0;
    return;
  }
  if (!M.WidthsKnown) {
    M.MaxWidth = piecesWidth(0, static_cast<int>(Buff.size()) - 1);  // without the final space
    M.MinWidth = std::min(2000, M.MaxWidth);
    M.WidthsKnown = true;
  }
  MinWidth = M.MinWidth;
  MaxWidth = M.MaxWidth;
}

}  // namespace lumora::html

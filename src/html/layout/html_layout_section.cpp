// Layout of text sections: fitting characters on lines, choosing break points, placing inline objects and
// controls on the lines, alignment, justification and line height. Their minimum and maximum widths are
// measured in html_layout_section_widths.cpp.

#include <algorithm>
#include <climits>

#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/layout/html_layout_indent.h"
#include "html/layout/html_layout_text.h"
#include "html/model/html_section.h"

namespace lumora::html {
namespace {

// A line always ends at a space the section closed with; nothing else counts as trailing here.
bool isTrailing(char16_t c) { return c == u' ' || c == kLineBreakCode; }

// Placement of an object on a line (the codes of the ALIGN attribute).
// Baseline (3) and HTML's bottom (4) are placed alike; CSS's bottom on a page of today (5) is the line's.
constexpr int kAlignTop = 1, kAlignMiddle = 2, kAlignLineBottom = 5;

// The bottom of the floats a clear (1 left, 2 right, 3 both) moves below.
int clearedBottom(IndentManager& iMgr, int clearAttr) {
  int l = 0, r = 0;
  iMgr.ClearBottoms(l, r);
  return clearAttr == 1 ? l : clearAttr == 2 ? r : std::max(l, r);
}

// --- Line heights ---

// A line's text height and descent, and the room above and below them it needs.
struct TLineExtent {
  int Height = 0, Descent = 0;
  int Above = 0, Below = 0;
  bool HasText = false;
};

// The line's text height: the tallest run over it (a line of only objects and controls has none).
// Line-height splits its difference to the text height above and below.
TLineExtent lineTextExtent(const TSection& sec, int start, int end) {
  TLineExtent e;
  for (int i = start; i < end; ++i) {
    if (!isPlaceholderCode(sec.Buff[static_cast<size_t>(i)])) e.HasText = true;
  }
  if (e.HasText) {
    const TFontList& fonts = sec.Fonts;
    for (size_t r = 0; r < fonts.size(); ++r) {
      const int from = fonts[r]->Pos;
      const int to = r + 1 < fonts.size() ? fonts[r + 1]->Pos : static_cast<int>(sec.Buff.size());
      if (to <= start || from >= end || to <= from) continue;
      e.Height = std::max(e.Height, fonts[r]->FontHeight);
      e.Descent = std::max(e.Descent, fonts[r]->Descent);
    }
  }
  if (sec.LineHeight >= 0 && e.HasText) {
    const int diff = sec.LineHeight - e.Height;
    e.Above = diff / 2;
    e.Below = diff - e.Above;
  }
  return e;
}

// The room the inline objects and the controls of the line at Y ask for above and below its text; they
// learn the line's top.
void fitLinePieces(const TSection& sec, TLineExtent& e, int start, int end, int y) {
  for (const auto& o : sec.objectsIn(start, end)) {
    if (o->Floating != TSide::None) continue;
    o->DrawYY = y;
    const int g = o->ImageHeight + o->VSpaceT + o->VSpaceB;
    switch (o->VertAlign) {
      case kAlignTop: e.Below = std::max(e.Below, g - e.Height); break;
      case kAlignLineBottom: e.Above = std::max(e.Above, g - e.Height); break;
      case kAlignMiddle: {
        if (!e.HasText) {
          if (const TFontObj* run = sec.fontAt(o->Pos)) {
            e.Height = run->FontHeight;
            e.Descent = run->Descent;
          }
        }
        const int d = g - e.Height;
        e.Below = std::max(e.Below, d / 2);
        e.Above = std::max(e.Above, d - d / 2);
        break;
      }
      default:  // baseline, bottom
        e.Above = std::max(e.Above, g - o->BaselineDrop + e.Descent - e.Height);
        if (o->BaselineDrop > 0) e.Below = std::max(e.Below, o->BaselineDrop - e.Descent);
        break;
    }
  }
  for (TFormControlObj* fc : sec.FormControls.in(start, end)) {
    fc->YValue = y;
    const int g = fc->Height, t = fc->MarginTop, b = fc->MarginBottom;
    switch (fc->VertAlign) {
      case TVerticalAlign::Top: e.Below = std::max(e.Below, g + t + b - e.Height); break;
      case TVerticalAlign::Middle: {
        const int m = g - e.Height;
        e.Below = std::max(e.Below, m / 2 + b);
        e.Above = std::max(e.Above, m - m / 2 + t);
        break;
      }
      case TVerticalAlign::Baseline: e.Above = std::max(e.Above, g + t + b + e.Descent - e.Height); break;
      default: e.Above = std::max(e.Above, g + t + b - e.Height); break;  // bottom
    }
  }
}

// --- Placing along the line ---

// The line's indent from X by its alignment, the soft hyphen it ends with, the pixels justification
// spreads over its spaces, and its room between Left and Right.
void placeLineText(const TSection& sec, LineRec& line, int x, int left, int right, bool lastLine) {
  const int start = line.Start, end = line.Start + line.Ln;
  int textEnd = end;
  while (textEnd > start && isTrailing(sec.Buff[static_cast<size_t>(textEnd - 1)])) --textEnd;
  line.Shy = end < static_cast<int>(sec.Buff.size()) && end > start && sec.Brk[static_cast<size_t>(end - 1)] == 's';
  int textWidth = sec.piecesWidth(start, textEnd);
  if (line.Shy) textWidth += sec.hyphenWidthAt(end - 1);
  switch (sec.Justify) {
    case 2: line.LineIndent = (right + left - textWidth) / 2 - x; break;
    case 3: line.LineIndent = right - x - textWidth; break;
    default: line.LineIndent = left - x; break;
  }
  if (sec.Justify == 4 && !lastLine) {
    int spaces = 0;
    for (int i = start; i < end - 1; ++i) {
      const char16_t c = sec.Buff[static_cast<size_t>(i)];
      if (c == u' ' || c == kNoBreakSpace) ++spaces;
    }
    if (spaces > 0) {
      line.Spaces = spaces;
      line.Extra = std::max(0, right - left - textWidth);
    }
  }
  line.DrawWidth = right - left;
}

// Where the objects and controls of the line go: floats where their float records put them, the others
// along the line by their vertical alignment.
void placeLinePieces(const TSection& sec, const LineRec& line, int x) {
  const int start = line.Start, end = line.Start + line.Ln;
  const int lineTop = line.Y + line.SpaceBefore;
  const int baseline = lineTop + line.LineHt - line.Descent;
  for (const auto& o : sec.objectsIn(start, end)) {
    if (o->Floating != TSide::None) {
      o->DrawX = o->Indent;
      o->DrawY = o->DrawYY + o->VSpaceT;
      continue;
    }
    o->DrawX = x + line.LineIndent + sec.piecesWidth(start, o->Pos) + o->HSpaceL;
    switch (o->VertAlign) {
      case kAlignTop: o->DrawY = lineTop + o->VSpaceT; break;
      case kAlignLineBottom: o->DrawY = lineTop + line.LineHt - o->ImageHeight - o->VSpaceB; break;
      case kAlignMiddle: {
        const TFontObj* run = sec.fontAt(o->Pos);
        const int runDescent = run ? run->Descent : 0, runCell = run ? run->tmHeight : 0;
        o->DrawY = baseline + runDescent - runCell / 2 - (o->ImageHeight + o->VSpaceB - o->VSpaceT) / 2;
        break;
      }
      default: o->DrawY = baseline - o->ImageHeight - o->VSpaceB + o->BaselineDrop; break;
    }
    o->DrawX += o->ShiftX;
    o->DrawY += o->ShiftY;
  }
  for (TFormControlObj* fc : sec.FormControls.in(start, end)) {
    fc->XValue = x + line.LineIndent + sec.piecesWidth(start, fc->Pos) + fc->MarginLeft;
    switch (fc->VertAlign) {
      case TVerticalAlign::Top: fc->TopValue = lineTop + fc->MarginTop; break;
      case TVerticalAlign::Middle: fc->TopValue = lineTop + (line.LineHt - fc->Height) / 2; break;
      case TVerticalAlign::Baseline: fc->TopValue = baseline - fc->Height - fc->MarginBottom; break;
      default: fc->TopValue = lineTop + line.LineHt - fc->Height - fc->MarginBottom; break;
    }
  }
}

// --- Line breaks ---

// The text a line break is chosen in: its characters and their break marks.
struct TBreakText {
  const std::u16string& Buff;
  const std::string& Brk;
  int N;
  char16_t ch(int i) const { return Buff[static_cast<size_t>(i)]; }
  char mark(int i) const { return Brk[static_cast<size_t>(i)]; }
  // The end index after a break point and the spaces after it.
  int afterSpaces(int after) const {
    int e = after;
    while (e < N && ch(e) == u' ') ++e;
    return e;
  }
};

// Where a line from Start that has room for Count characters ends: one past its last character.
// LongWord: one word longer than the line, which is taken whole.
struct TLineEnd {
  int End;
  bool LongWord;
};

// The last place at or before Last (not before Start) a line may break after; below Start when none.
int lastBreakPlace(const TBreakText& t, int start, int last) {
  int k = last;
  for (; k >= start; --k) {
    const char16_t b = t.ch(k);
    const char m = t.mark(k);
    if (m == 'n') continue;
    const bool breakChar = isPlaceholderCode(b) || b == u' ' || b == u'-' || b == u'?' || isWide(b) ||
                           (k + 1 < t.N && (isWide(t.ch(k + 1)) || bracketsMeet(b, t.ch(k + 1)))) || m == 'a' ||
                           m == 's';
    if (breakChar) break;
  }
  return k;
}

// The end of a word that goes on from From past the line's room, with the spaces and the line break
// after it.
int longWordEnd(const TBreakText& t, int from) {
  int e = from;
  while (e < t.N) {
    const char16_t b = t.ch(e);
    const char m = t.mark(e);
    if (m != 'n' && (b == u'-' || b == u'?' || m == 'a' || m == 's')) {
      ++e;
      break;
    }
    if (e + 1 < t.N && m != 'n') {
      const char16_t next = t.ch(e + 1);
      if (isPlaceholderCode(next) || next == kLineBreakCode || next == u' ' || isWide(next) || bracketsMeet(b, next)) {
        ++e;
        break;
      }
    }
    ++e;
  }
  e = t.afterSpaces(e);
  if (e < t.N && t.ch(e) == kLineBreakCode) ++e;
  return e;
}

TLineEnd lineEndFor(const TBreakText& t, bool breakWord, int start, int count) {
  if (start + count >= t.N) return {t.N, false};
  const int last = start + count - 1;
  const char16_t c = t.ch(last);
  if ((isPlaceholderCode(c) || c == u' ' || isWide(c)) && t.mark(last) != 'n')
    return {t.afterSpaces(last + 1), false};                         // after a place a line may break at
  if (c == kLineBreakCode) return {t.afterSpaces(last + 1), false};  // after a line break
  if (t.ch(last + 1) == u' ' && t.mark(last) != 'n')
    return {t.afterSpaces(last + 1), false};  // before the spaces that follow
  if (isPlaceholderCode(t.ch(last + 1)) && t.mark(last) != 'n')
    return {last + 1, false};  // before an object or control
  // Back to the last place the line may break.
  const int k = lastBreakPlace(t, start, last);
  if (k >= start) return {t.afterSpaces(k + 1), false};
  if (breakWord) return {last + 1, false};  // with break-word: where the room ends
  return {std::min(longWordEnd(t, last + 1), t.N), true};
}

}  // namespace

// --- Measuring ---

TFloatingObj* TSection::objectAt(int i) const {
  const auto in = objectsIn(i, i + 1);
  return in.empty() ? nullptr : in.front().get();
}

std::span<const std::unique_ptr<TFloatingObj>> TSection::objectsIn(int from, int to) const {
  return itemsAt(Images, from, to);
}

TFontObj* TSection::fontAt(int i) const {
  TFontObj* run = Fonts.empty() ? nullptr : Fonts.front().get();
  for (const auto& f : Fonts) {
    if (f->Pos > i) break;
    run = f.get();
  }
  return run;
}

void TSection::measureAdvances(ITextMetrics& metrics) {
  TMeasures& M = measures();
  const size_t n = Buff.size();
  bool fresh = M.Adv.size() == n && M.HyphenWidths.size() == Fonts.size();
  for (const auto& f : Fonts) fresh = fresh && f->Handle != kNoFont;
  if (fresh) return;
  M.Adv.assign(n, 0);
  M.HyphenWidths.assign(Fonts.size(), 0);
  for (size_t r = 0; r < Fonts.size(); ++r) {
    TFontObj& run = *Fonts[r];
    run.realize(metrics);
    int hyphen = 0;
    M.HyphenWidths[r] = textExtent(metrics, run.Handle, run.TheFont.CharExtra, u"-", &hyphen);
  }
  const auto startOf = [&](size_t r) {
    return r < Fonts.size() ? static_cast<size_t>(std::clamp(Fonts[r]->Pos, 0, static_cast<int>(n))) : n;
  };
  for (size_t r = 0; r < Fonts.size();) {
    const TFontObj& run = *Fonts[r];
    // Runs that follow each other in the same font (an element of another colour, generated text) are
    // measured as one: each run rounding its own width to whole pixels would set the text after it a pixel
    // off from the same text in one run.
    size_t next = r + 1;
    while (next < Fonts.size() && Fonts[next]->Handle == run.Handle &&
           Fonts[next]->TheFont.CharExtra == run.TheFont.CharExtra)
      ++next;
    const size_t from = startOf(r), to = startOf(next);
    r = next;
    if (to <= from) continue;
    // One buffer for every run of every section: measuring is the layout's most frequent step.
    thread_local std::vector<int> widths;
    if (run.TheFont.Height == 0) continue;  // text of size 0 takes no room
    // Objects, controls and line breaks take no room of the text's: the text after one is measured afresh,
    // from the whole pixel the object ends at.
    for (size_t piece = from; piece < to;) {
      size_t end = piece;
      while (end < to && !isPlaceholderCode(Buff[end]) && Buff[end] != kLineBreakCode) ++end;
      if (end > piece) {
        widths.resize(end - piece);
        textExtent(metrics, run.Handle, run.TheFont.CharExtra, std::u16string_view(Buff).substr(piece, end - piece),
                   widths.data());
        for (size_t i = piece; i < end; ++i)
          M.Adv[i] = static_cast<int16_t>(std::clamp(widths[i - piece], -32768, 32767));
      }
      if (end < to) M.Adv[end] = 0;
      piece = end + 1;
    }
  }
  addInlineEdges();
  M.WidthsKnown = false;
  M.Fit.Start = -1;
}

int TSection::hyphenWidthAt(int i) const {
  static const TMeasures kNone;
  const TMeasures& M = measures_ ? *measures_ : kNone;
  for (size_t r = Fonts.size(); r-- > 0;)
    if (Fonts[r]->Pos <= i) return r < M.HyphenWidths.size() ? M.HyphenWidths[r] : 0;
  return M.HyphenWidths.empty() ? 0 : M.HyphenWidths.front();
}

int TSection::piecesWidth(int from, int to) const {
  static const TMeasures kNone;
  const TMeasures& M = measures_ ? *measures_ : kNone;
  int w = 0;
  for (int i = std::max(0, from); i < to && i < static_cast<int>(Buff.size()); ++i) {
    const char16_t c = Buff[static_cast<size_t>(i)];
    if (c == kObjectCode) {
      if (const TFloatingObj* o = objectAt(i); o && o->Floating == TSide::None)
        w += o->ImageWidth + o->HSpaceL + o->HSpaceR;
    } else if (c == kFormControlCode) {
      if (const TFormControlObj* fc = FormControls.FindAt(i)) w += fc->Width + fc->MarginLeft + fc->MarginRight;
    } else if (static_cast<size_t>(i) < M.Adv.size()) {
      w += M.Adv[static_cast<size_t>(i)];
    }
  }
  return w;
}

// --- Fitting ---

int TSection::FitCharacters(ITextMetrics& Metrics, IndentManager& IMgr, int Y, int Start, bool FirstLine) {
  TMeasures& M = measures();
  (void)Metrics;
  const int n = static_cast<int>(Buff.size());
  int end = n;
  bool breakEnds = false;
  for (int i = Start; i < n; ++i) {
    if (Buff[static_cast<size_t>(i)] == kLineBreakCode) {
      if (i == Start) return 1;
      end = i;
      breakEnds = true;
      break;
    }
  }
  M.PlacedFloats.clear();
  int left = IMgr.LeftEdge(Y) + (FirstLine ? M.IndentPx : 0);
  int width = IMgr.RightEdge(Y) - left;
  if (M.Fit.Start == Start && M.Fit.Y == Y && M.Fit.Left == left && M.Fit.Right == left + width && Images.empty())
    return M.Fit.Count;
  const auto answer = [&](int count) {
    M.Fit = {Start, Y, left, left + width, count};
    return count;
  };
  // Without objects the first line needs no measuring when even the widest characters would fit.
  if (FirstLine && Images.empty() && FormControls.Items.empty() && !Fonts.empty() && M.Lead.empty() &&
      M.Trail.empty() && static_cast<long long>(end - Start) * Fonts.front()->tmMaxCharWidth <= width) {
    return answer(end - Start + (breakEnds ? 1 : 0));
  }
  int used = 0;
  int i = Start;
  bool placedSomething = false;  // something other than a float is on the line
  for (; i < end; ++i) {
    const char16_t c = Buff[static_cast<size_t>(i)];
    if (c == kObjectCode) {
      TFloatingObj* obj = objectAt(i);
      if (obj && obj->Floating != TSide::None) {
        // At the line's start: beside the rest of the line when it fits; alone when nothing will move it
        // out of the way further down; otherwise the line ends before it. Met later on the line: placed below
        // it when the line is finished, unless (pages of today, as CSS places it) the line leaves it room.
        const int outer = obj->ImageWidth + obj->HSpaceL + obj->HSpaceR;
        if (placedSomething && (used + outer > width || !Document->Styles.standardsSpacing())) continue;
        const bool fits = outer <= width;
        if (!fits && Y < IMgr.NextChange(Y)) break;
        IMgr.PlaceImageFloat(Y, *obj);
        M.PlacedFloats.push_back(obj);
        if (!fits) return answer(i - Start + 1);
        left = IMgr.LeftEdge(Y) + (FirstLine ? M.IndentPx : 0);
        width = IMgr.RightEdge(Y) - left;
        continue;
      }
      const int w = obj ? obj->ImageWidth + obj->HSpaceL + obj->HSpaceR : 0;
      if (used + w > width) break;
      used += w;
      placedSomething = true;
      continue;
    }
    if (c == kFormControlCode) {
      const TFormControlObj* fc = FormControls.FindAt(i);
      const int w = fc ? fc->Width + fc->MarginLeft + fc->MarginRight : 0;
      if (used + w > width) break;
      used += w;
      placedSomething = true;
      continue;
    }
    const int w = static_cast<size_t>(i) < M.Adv.size() ? M.Adv[static_cast<size_t>(i)] : 0;
    if (used + w > width) break;
    used += w;
    placedSomething = true;
  }
  int count = i - Start;
  // A break after a soft hyphen needs room for the hyphen.
  if (count > 0 && i < end && Brk[static_cast<size_t>(i - 1)] == 's' && used + hyphenWidthAt(i - 1) > width) --count;
  if (i == end && breakEnds) ++count;
  return answer(count);
}

// --- Laying out ---

// What completing the lines of one layout shares.
struct TSection::TLineState {
  int Y = 0;
  int X = 0;
  bool FirstLine = true;
  bool LastLine = false;
  std::vector<TFloatingObj*> Pending;  // floats met after a line's start, placed below it
};

void TSection::completeLine(ITextMetrics& metrics, IndentManager& iMgr, int x, int start, int count, TLineState& s) {
  TMeasures& M = measures();
  (void)metrics;
  LineRec line;
  line.Start = start;
  line.Ln = count;
  line.Y = s.Y;
  const int end = start + count;
  TLineExtent extent = lineTextExtent(*this, start, end);
  fitLinePieces(*this, extent, start, end, s.Y);
  line.LineHt = extent.Height;
  line.Descent = extent.Descent;
  line.SpaceBefore = extent.Above;
  line.SpaceAfter = extent.Below;
  const int left = iMgr.LeftEdge(s.Y) + (s.FirstLine ? M.IndentPx : 0);
  placeLineText(*this, line, x, left, iMgr.RightEdge(s.Y), s.LastLine);
  // The line's height, and at least that of the floats placed beside it.
  const int height = line.LineHt + line.SpaceBefore + line.SpaceAfter;
  line.LineImgHt = height;
  for (const auto& o : objectsIn(start, end)) {
    if (o->Floating != TSide::None && o->DrawYY == s.Y)
      line.LineImgHt = std::max(line.LineImgHt, o->ImageHeight + o->VSpaceT + o->VSpaceB);
  }
  placeLinePieces(*this, line, x);
  SectionHeight += height;
  s.Y += height;
  // The floats that waited for the line to be finished.
  for (TFloatingObj* f : s.Pending) {
    iMgr.PlaceImageFloat(s.Y, *f);
    f->DrawX = f->Indent;
    f->DrawY = f->DrawYY + f->VSpaceT;
  }
  s.Pending.clear();
  Lines.push_back(line);
}

int TSection::layOutLines(ITextMetrics& Metrics, int X, int, IndentManager& IMgr, int Y, int& MaxWidth) {
  TMeasures& M = measures();
  const int n = static_cast<int>(Buff.size());
  TLineState state;
  state.Y = Y;
  state.X = X;
  // A clear (BR CLEAR or CSS clear) first moves below the floats of that side.
  if (ClearAttr != 0) {
    const int h = std::max(0, clearedBottom(IMgr, ClearAttr) - state.Y - 1);
    if (h > 0) {
      LineRec gap;
      gap.Start = 0;
      gap.Y = state.Y;
      gap.LineImgHt = h;
      gap.SpaceBefore = h;
      Lines.push_back(gap);
      SectionHeight += h;
      state.Y += h;
    }
  }
  const bool noWrap = Preformatted && !BreakWord;
  const TBreakText text{Buff, Brk, n};
  int start = 0;
  int guard = 0;
  if (FirstLineFonts) styleFirstLine(Metrics);
  // An empty line down to where the floats beside this Y end, when they end further down.
  const bool today = Document->Styles.standardsSpacing();
  const auto moveBelowFloats = [&] {
    int next = IMgr.NextChange(state.Y);
    if (next <= state.Y || ++guard >= 1000) return false;
    if (today) {
      // Pages of today move only as far as a float's end that widens the room: a float that does not narrow
      // this line (it ends before the block's own edge) gains nothing below it.
      const int width = IMgr.RightEdge(state.Y) - IMgr.LeftEdge(state.Y);
      while (IMgr.RightEdge(next) - IMgr.LeftEdge(next) <= width) {
        const int further = IMgr.NextChange(next);
        if (further <= next || ++guard >= 1000) return false;
        next = further;
      }
    }
    LineRec gap;
    gap.Start = start;
    gap.Y = state.Y;
    gap.LineImgHt = gap.SpaceBefore = next - state.Y;
    Lines.push_back(gap);
    SectionHeight += next - state.Y;
    state.Y = next;
    return true;
  };
  while (start < n) {
    int count;
    if (noWrap) {
      count = n - start;
    } else {
      count = FitCharacters(Metrics, IMgr, state.Y, start, state.FirstLine);
      if (count <= 0) {
        // A float leaves no room here: go on below it when it ends further down.
        if (moveBelowFloats()) continue;
        count = 1;
      }
    }
    const TLineEnd found = lineEndFor(text, BreakWord, start, count);
    int lineEnd = found.End;
    if (found.LongWord) {
      // One word longer than the line: below the floats when they end further down, else whole.
      if (moveBelowFloats()) continue;
      MaxWidth = std::max(MaxWidth, piecesWidth(start, lineEnd));
    }
    if (lineEnd <= start) lineEnd = start + 1;
    // Floats met after the line's start wait until the line is finished.
    for (const auto& o : objectsIn(start, lineEnd)) {
      if (o->Floating == TSide::None) continue;
      if (std::find(M.PlacedFloats.begin(), M.PlacedFloats.end(), o.get()) == M.PlacedFloats.end())
        state.Pending.push_back(o.get());
    }
    M.PlacedFloats.clear();
    if (FirstLineFonts && state.FirstLine) endFirstLine(Metrics, lineEnd);
    state.LastLine = lineEnd >= n;
    completeLine(Metrics, IMgr, X, start, lineEnd - start, state);
    state.FirstLine = false;
    start = lineEnd;
  }
  return state.Y - Y;
}

TLayoutResult TSection::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  showAltTexts();
  ITextMetrics& metrics = Pass.Metrics;
  IndentManager& edges = Room.IMgr;
  int maxWidth = 0;
  TMeasures& M = measures();
  StartCurs = Pass.CharPosition;
  YPosition = Y;
  ContentTop = DrawTop = Y;
  DrawX = Room.X;
  const int n = static_cast<int>(Buff.size());
  // Text alone (no objects, controls or clearing, whose places depend on more than the room) in the same
  // room as before in this pass breaks into the same lines: they only move down or up.
  const bool reusable =
      n > 0 && Images.empty() && FormControls.Items.empty() && ClearAttr == 0 && edges.EdgesSteadyBelow(Y);
  const int left = reusable ? edges.LeftEdge(Y) : 0, right = reusable ? edges.RightEdge(Y) : 0;
  TMeasures::TLastLayout& last = M.Last;
  if (reusable && last.Cycle == Document->CycleNumber && last.X == Room.X && last.Width == Room.Width &&
      last.Left == left && last.Right == right) {
    const int dy = Y - last.Y;
    for (LineRec& line : Lines) {
      line.Y += dy;
      line.FirstDraw = true;
    }
    last.Y = Y;
    maxWidth = last.MaxWidth;
    return {finishLayOut(Pass, edges, Y, maxWidth), maxWidth};
  }
  last.Cycle = -1;
  Lines.clear();
  SectionHeight = 0;
  maxWidth = 0;
  measureAdvances(metrics);
  M.Fit.Start = -1;
  if (n == 0) {
    // An empty section only clears.
    int h = 0;
    if (ClearAttr != 0) h = std::max(0, clearedBottom(edges, ClearAttr) - Y - 1);
    SectionHeight = DrawHeight = h;
    ContentBot = DrawBot = Y + h;
    return {h, maxWidth};
  }
  M.IndentPx = TextIndentPercent ? Room.Width * std::clamp(TextIndent, 0, 90) / 100 : TextIndent;
  maxWidth = std::min(Room.Width, edges.RightEdge(Y) - edges.LeftEdge(Y));
  // Objects and controls sized for the room the section has.
  for (const auto& o : Images) {
    const TFontObj* run = fontAt(o->Pos);
    o->sizeFor(metrics, Room.Width, Room.AvailableHeight, run && run->hasLink());
    maxWidth = std::max(maxWidth, o->ImageWidth + o->HSpaceL + o->HSpaceR);
  }
  for (TFormControlObj* fc : FormControls.Items) {
    if (fc->PercentWidth) {
      const int room = Room.Width - fc->MarginLeft - fc->MarginRight;
      fc->Width = std::max(10, std::min(Room.Width * std::max(0, fc->StyleWidth) / 100, room));
    }
    maxWidth = std::max(maxWidth, fc->Width + fc->MarginLeft + fc->MarginRight);
  }
  const int height = layOutLines(metrics, Room.X, Room.Width, edges, Y, maxWidth);
  (void)height;
  if (reusable) last = {Document->CycleNumber, Room.X, Room.Width, left, right, Y, maxWidth};
  const int sectionHeight = finishLayOut(Pass, edges, Y, maxWidth);
  // Inline blocks where their lines (or, floating, their float records) put them; their characters come after
  // the section's own.
  for (const auto& o : Images)
    if (auto* box = dynamic_cast<TInlineBlockObj*>(o.get())) box->placeBlock(Pass);
  return {sectionHeight, maxWidth};
}

int TSection::finishLayOut(TLayoutPass& pass, IndentManager& iMgr, int y, int maxWidth) {
  pass.CharPosition += Len = static_cast<int>(Buff.size());
  ContentBot = y + SectionHeight;
  DrawHeight = std::max(SectionHeight, iMgr.LowestFloat() - y);
  DrawBot = y + DrawHeight;
  pass.ScrollWidth = std::max(pass.ScrollWidth, maxWidth);
  if (Document->FirstLineHtPtr && *Document->FirstLineHtPtr == 0 && !Lines.empty()) {
    const LineRec& first = Lines.front().Ln > 0 || Lines.size() == 1 ? Lines.front() : Lines[1];
    *Document->FirstLineHtPtr = first.Y + first.SpaceBefore + first.LineHt - first.Descent;
  }
  Document->reportLayoutProgress(SectionNumber);
  return SectionHeight;
}

// --- Preformatted lines ---

TLayoutResult TPreFormated::LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) {
  if (BreakWord) return TSection::LayOut(Pass, Room, Y);
  if (Buff.empty()) {
    // A blank line: the height of its font's line.
    StartCurs = Pass.CharPosition;
    YPosition = ContentTop = DrawTop = Y;
    Lines.clear();
    int h = 0;
    if (!Fonts.empty()) {
      Fonts.front()->realize(Pass.Metrics);
      h = Fonts.front()->FontHeight;
    }
    SectionHeight = DrawHeight = h;
    ContentBot = DrawBot = Y + h;
    return {h, 0};
  }
  // Nothing wraps: the right limit moves out of the way while the line is placed.
  const int savedLimit = Room.IMgr.Width;
  Room.IMgr.Width = 32000;
  const int h = TSection::LayOut(Pass, Room, Y).Height;
  Room.IMgr.Width = savedLimit;
  int minWidth = 0, maxWidth = 0;
  MeasureWidths(Pass.Metrics, minWidth, maxWidth);
  Pass.ScrollWidth = std::max(Pass.ScrollWidth, maxWidth);
  return {h, maxWidth};
}

}  // namespace lumora::html

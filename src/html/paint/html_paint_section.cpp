// Painting text sections: their lines with inline boxes, text runs in their looks, selection and caret,
// images and placed form controls.

#include <algorithm>
#include <optional>
#include <climits>
#include <utility>

#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/paint/html_paint.h"
#include "html/paint/html_paint_internal.h"
#include "image/builtin_images.h"
#include "image/gif_image.h"
#include "image/svg_image.h"

namespace lumora::html {

// --- Sections ---

namespace {

// A marked hit: black on the marker yellow, as readers know it (colours are 0xBBGGRR).
constexpr TColor kMarkBackground = 0x00FFFF;
constexpr TColor kMarkText = 0x000000;

struct TRunLook {
  TFontHandle Font = kNoFont;
  TColor Color = 0, Background = kColorNone;
};

// Whether a section sits in a table cell, at any depth of blocks: the background its runs take from the
// cell is the table's to print or leave out.
bool inTableCell(const TSection& section) {
  for (const TCellBasic* cell = section.Cell; cell; cell = cell->OwnerBlock ? cell->OwnerBlock->OwnerCell : nullptr)
    if (dynamic_cast<const TCellObjCell*>(cell)) return true;
  return false;
}

// The font and colours a run draws in: a link's visited and hover states have their own.
TRunLook lookOf(ITextMetrics& metrics, TFontObj& run) {
  TRunLook look;
  look.Font = run.realize(metrics);
  look.Color = run.TheFont.Color;
  look.Background = run.TheFont.bgColor;
  if (run.FIArray && (run.Visited || run.Hover)) {
    const int state = run.Hover ? (run.Visited ? LinkVisitedHover : LinkHover) : LinkVisited;
    const ThtFontInfo& info = (*run.FIArray)[static_cast<size_t>(state)];
    look.Color = info.iColor;
    look.Background = info.ibgColor;
    if (info.iStyle != run.TheFont.Style) {
      TFontRequest request = fontRequestOf(run.TheFont);
      request.Style = info.iStyle;
      look.Font = metrics.realizeFont(request);
    }
  }
  // A run's background comes down from its element and every element around it, a table cell's included.
  const TSectionList& document = *run.Section->Document;
  if (look.Background != kColorNone &&
      (!document.PaintBackgrounds || (!document.PaintTableBackgrounds && inTableCell(*run.Section))))
    look.Background = kColorNone;
  return look;
}

}  // namespace

void paintImageObject(TPaintContext& context, TImageObj& Image, const TSection& section) {
  const TRect box{Image.DrawX, Image.DrawY, Image.DrawX + Image.ImageWidth, Image.DrawY + Image.ImageHeight};
  if (isEmpty(box) || !context.meetsVertically(box.Top, box.Bottom)) return;
  ICanvas& canvas = context.Canvas;
  const TFontObj* run = section.fontAt(Image.Pos);
  const int border = section.imageBorder(Image);
  const TRect onCanvas = context.toCanvas(box);
  const TRect inner = inset(onCanvas, border, border, border, border);
  const TColor textColor =
      context.themed(run ? run->TheFont.Color : 0, run && run->hasLink() ? TColorRole::Link : TColorRole::Text);
  if (Image.isPlaceholder()) {
    // Pending (or images off) shows the placeholder picture; a picture that could not be had, the error sign.
    const bool failed = Image.Document->ShowImages && Image.Requested && !Image.Missing;
    const image::TBitmap& sign = failed ? image::ErrorImage() : image::DefaultImage();
    const image::TMask* signMask = failed ? &image::ErrorImageMask() : nullptr;
    if (box.Right - box.Left > 23 && box.Bottom - box.Top > 23)
      canvas.drawImage(
          sign, signMask, {0, 0, sign.Width, sign.Height},
          {onCanvas.Left + 4, onCanvas.Top + 4, onCanvas.Left + 4 + sign.Width, onCanvas.Top + 4 + sign.Height});
    if (!Image.Alt.empty()) {
      TFontRequest request;
      request.Name = "Arial";
      request.Height = (8 * Image.Document->Styles.PixelsPerInch + 36) / 72;
      const TFontHandle font = context.Metrics.realizeFont(request);
      std::vector<int> advances(Image.Alt.size());
      context.Metrics.textAdvances(font, Image.Alt, advances.data());
      canvas.pushClip({onCanvas});
      canvas.drawText(onCanvas.Left + 24, onCanvas.Top + 4, font, textColor, Image.Alt, advances.data(), kColorNone);
      canvas.popClip();
    }
    if (border == 0) {
      std::optional<TThemedCanvas> lines;
      if (context.Theme) lines.emplace(canvas, *context.Theme, TColorRole::Line);
      DrawDefaultFrame(*Image.Document, lines ? static_cast<ICanvas&>(*lines) : canvas, onCanvas, 1, false);
    }
  } else if (Image.Image.Gif) {
    if (const auto call =
            Image.Image.Gif->DrawGif(inner.Left, inner.Top, inner.Right - inner.Left, inner.Bottom - inner.Top);
        call && call->Strip)
      canvas.drawImage(call->Strip->Bitmap, call->UseMask ? call->Strip->Mask.get() : nullptr, call->Source,
                       call->Target);
  } else if (Image.Image.Bitmap) {
    const image::TBitmap& bitmap = *Image.Image.Bitmap;
    canvas.drawImage(bitmap, Image.Mask.get(), {0, 0, bitmap.Width, bitmap.Height}, inner);
  } else if (Image.Image.Svg) {
    // Drawn for the box it fills, not stretched from its own size.
    if (const auto raster = Image.Image.Svg->rasterAt(inner.Right - inner.Left, inner.Bottom - inner.Top))
      canvas.drawImage(*raster, nullptr, {0, 0, raster->Width, raster->Height}, inner);
  }
  // Dimmed pictures (Night, when the reader asks): a dark veil over the picture's own pixels.
  if (context.Theme && context.Theme->dimsPictures() && !Image.isPlaceholder())
    canvas.fillRect(inner, context.Theme->pictureVeil());
  if (border > 0) canvas.frameRect(onCanvas, textColor, border, TPenStyle::Solid);
  if (run && run->Focused)
    canvas.frameRect({onCanvas.Left - 1, onCanvas.Top - 1, onCanvas.Right + 1, onCanvas.Bottom + 1}, 0, 1,
                     TPenStyle::Dot);
}

void TSection::paintInlineBoxes(TPaintContext& context, const LineRec& line, int baseline) {
  const int n = static_cast<int>(Buff.size());
  const int end = std::min(n, line.Start + line.Ln);
  if (end <= line.Start) return;
  const int first = sourcePosOf(line.Start);
  // The space that ends a section sits where the section was closed, which may come before the text of an
  // ::after (inside its element's end tag): the line reaches as far as its furthest character.
  int last = -1;
  for (int k = std::max(line.Start, end - 2); k < end; ++k) last = std::max(last, sourcePosOf(k));
  if (first < 0 || last < 0) return;
  // The spaces that end a line are not drawn, so no box reaches over them.
  int textEnd = end;
  while (textEnd > line.Start &&
         (Buff[static_cast<size_t>(textEnd - 1)] == u' ' || Buff[static_cast<size_t>(textEnd - 1)] == kLineBreakCode))
    --textEnd;
  // The edges already given to boxes that start (end) at a character: a box inside another that starts
  // (ends) with it lies within the other's edge. Records come outer box first.
  std::vector<std::pair<int, int>> leadsTaken, trailsTaken;
  const auto taken = [](std::vector<std::pair<int, int>>& list, int k, int add) {
    for (auto& [at, sum] : list)
      if (at == k) return std::exchange(sum, sum + add);
    list.emplace_back(k, add);
    return 0;
  };
  for (const TInlineRec& rec : Document->InlineList) {
    // Records are in source order: the ones that start after the line cannot meet it.
    if (rec.StartB > last) break;
    const int recEnd = rec.EndB < 0 ? INT_MAX : rec.EndB;
    if (recEnd <= first) continue;
    int k0 = -1, k1 = -1;
    for (int k = line.Start; k < textEnd; ++k) {
      const int sp = sourcePosOf(k);
      if (sp < rec.StartB || sp >= recEnd) continue;
      if (k0 < 0) k0 = k;
      k1 = k;
    }
    if (k0 < 0) continue;
    // Continued from the line before, or onto the next: that end has no border.
    const bool fromBefore = k0 == line.Start && line.Start > 0 && sourcePosOf(line.Start - 1) >= rec.StartB;
    const bool ontoNext = k1 == textEnd - 1 && end < n && sourcePosOf(end) < recEnd;
    int ascent = 0, descent = 0;
    for (int k = k0; k <= k1; ++k) {
      if (const TFontObj* run = fontAt(k)) {
        ascent = std::max(ascent, run->tmHeight - run->Descent);
        descent = std::max(descent, run->Descent);
      }
    }
    int left = DrawX + line.LineIndent + piecesWidth(line.Start, k0);
    int right = DrawX + line.LineIndent + piecesWidth(line.Start, k1 + 1);
    if (rec.TakesRoom) {
      // The edges are inside the advances of the box's first and last characters where they took room.
      const int lead = rec.MarginLeft + rec.Widths[0] + rec.Paddings[0];
      const int trail = rec.Paddings[2] + rec.Widths[2] + rec.MarginRight;
      if (!fromBefore && lead > 0 && leadAt(k0) >= lead) left += taken(leadsTaken, k0, lead) + lead;
      if (!ontoNext && trail > 0 && trailAt(k1) >= trail) right -= taken(trailsTaken, k1, trail) + trail;
    }
    const TRect box{left - (fromBefore ? 0 : rec.Paddings[0]), baseline - ascent - rec.Paddings[1],
                    right + (ontoNext ? 0 : rec.Paddings[2]), baseline + descent + rec.Paddings[3]};
    const TRect onCanvas = context.toCanvas(box);
    const TColor ownBackground = Document->PaintBackgrounds ? rec.BackgroundColor : kColorNone;
    const TColor background = context.themed(ownBackground, TColorRole::Background);
    if (background != kColorNone) context.Canvas.fillRect(onCanvas, background);
    const int wl = fromBefore ? 0 : rec.Widths[0], wr = ontoNext ? 0 : rec.Widths[2];
    const TRect outer{onCanvas.Left - wl, onCanvas.Top - rec.Widths[1], onCanvas.Right + wr,
                      onCanvas.Bottom + rec.Widths[3]};
    if (context.Theme) {
      TThemedCanvas lines(context.Canvas, *context.Theme, TColorRole::Line);
      DrawBorder(lines, outer, onCanvas, kColorNone, rec.Styles, rec.Colors);
    } else {
      DrawBorder(context.Canvas, outer, onCanvas, ownBackground, rec.Styles, rec.Colors);
    }
  }
}

namespace {

// Paints the lines of one section: inline boxes, text pieces between runs, objects, controls and selection
// edges, the caret and the focus mark of a link. The buffers for a piece's text and advances serve every
// piece of every line.
class TSectionPainter {
 public:
  TSectionPainter(TPaintContext& Context, TSection& Section, const std::vector<int16_t>& Advances)
      : context_(Context),
        canvas_(Context.Canvas),
        section_(Section),
        adv_(Advances),
        n_(static_cast<int>(Section.Buff.size())) {
    const TSectionList& doc = *Section.Document;
    const bool selection = doc.Interaction->SelStart >= 0 && doc.Interaction->SelEnd > doc.Interaction->SelStart;
    selFrom_ = selection ? doc.Interaction->SelStart - Section.StartCurs : INT_MAX;
    selTo_ = selection ? doc.Interaction->SelEnd - Section.StartCurs : INT_MAX;
    // With the caret shown and nothing selected, a one-pixel bar stands where the selection starts.
    const bool caret = doc.ShowDummyCaret && doc.Interaction->SelStart >= 0 && !selection;
    caretAt_ = caret ? doc.Interaction->SelStart - Section.StartCurs : INT_MIN;
    // The marks that reach into this section, in its own positions.
    const int sectionEnd = Section.StartCurs + n_;
    for (const auto& [from, to] : doc.Interaction->Marks) {
      if (to <= Section.StartCurs || from >= sectionEnd) continue;
      marks_.emplace_back(from - Section.StartCurs, to - Section.StartCurs);
    }
  }

  void paintLine(const LineRec& line);

 private:
  void drawCaret(int at, int x);
  // The placeholder of an object or a control at character I; the pen moves past what takes room.
  void paintObjectAt(int i);
  void paintControlAt(int i);
  // Draws the text piece starting at character I; returns where it ends.
  int paintTextPiece(int i);

  TPaintContext& context_;
  ICanvas& canvas_;
  TSection& section_;
  const std::vector<int16_t>& adv_;
  const int n_;
  int selFrom_ = INT_MAX, selTo_ = INT_MAX, caretAt_ = INT_MIN;
  // Whether character I is marked, and where the next mark edge after it lies (a text piece ends there).
  bool markedAt(int i) const;
  int nextMarkEdge(int i) const;
  std::vector<std::pair<int, int>> marks_;
  std::vector<int> advances_;
  std::u16string text_;
  // The line being painted: its baseline and end, where the pen stands, the justified spaces met so far and
  // the extent of the focused link on it.
  const LineRec* line_ = nullptr;
  int baseline_ = 0, end_ = 0, x_ = 0, spaces_ = 0;
  int focusLeft_ = INT_MAX, focusRight_ = INT_MIN;
  const TFontObj* focusRun_ = nullptr;
};

void TSectionPainter::paintLine(const LineRec& line) {
  line_ = &line;
  const int lineTop = line.Y + line.SpaceBefore;
  baseline_ = lineTop + line.LineHt - line.Descent;
  end_ = std::min(n_, line.Start + line.Ln);
  spaces_ = 0;
  x_ = section_.DrawX + line.LineIndent;
  if (!section_.Document->InlineList.empty()) section_.paintInlineBoxes(context_, line, baseline_);
  focusLeft_ = INT_MAX;
  focusRight_ = INT_MIN;
  focusRun_ = nullptr;
  int i = line.Start;
  while (i < end_) {
    if (i == caretAt_) drawCaret(i, x_);
    const char16_t c = section_.Buff[static_cast<size_t>(i)];
    if (c == kObjectCode) {
      paintObjectAt(i);
      ++i;
    } else if (c == kFormControlCode) {
      paintControlAt(i);
      ++i;
    } else if (c == kLineBreakCode) {
      ++i;
    } else {
      i = paintTextPiece(i);
    }
  }
  if (caretAt_ == n_ && end_ == n_) drawCaret(n_, x_);
  if (focusRun_) {
    const int bottomOfText = baseline_ + line.Descent;
    canvas_.frameRect(context_.toCanvas({focusLeft_, bottomOfText - line.LineHt, focusRight_, bottomOfText}), 0, 1,
                      TPenStyle::Dot);
  }
}

void TSectionPainter::drawCaret(int at, int x) {
  const TFontObj* run = section_.fontAt(std::min(at, n_ - 1));
  const int bottomOfText = baseline_ + line_->Descent;
  canvas_.fillRect(context_.toCanvas({x, bottomOfText - line_->LineHt, x + 1, bottomOfText}),
                   context_.themed(run ? run->TheFont.Color : 0, TColorRole::Text));
}

void TSectionPainter::paintObjectAt(int i) {
  TFloatingObj* o = section_.objectAt(i);
  if (!o) return;
  const TFontObj* run = section_.fontAt(i);
  if (auto* image = dynamic_cast<TImageObj*>(o); image && !(run && run->Hidden)) {
    if (image->Floating != TSide::None) context_.Floats.push_back({image, &section_});
    else paintImageObject(context_, *image, section_);
  } else if (auto* box = dynamic_cast<TInlineBlockObj*>(o)) {
    box->Block->Paint(context_);
  }
  if (o->Floating == TSide::None) x_ += o->ImageWidth + o->HSpaceL + o->HSpaceR;
}

void TSectionPainter::paintControlAt(int i) {
  TFormControlObj* control = section_.FormControls.FindAt(i);
  if (!control) return;
  TSectionList& doc = *section_.Document;
  if (doc.Host && doc.Host->Controls) {
    // Check boxes and radio buttons sit a little lower, on the text's baseline.
    const bool radio = dynamic_cast<TRadioButtonFormControlObj*>(control) != nullptr;
    const bool check = !radio && dynamic_cast<TCheckBoxFormControlObj*>(control) != nullptr;
    const int top = control->TopValue + (radio ? 2 : check ? 1 : 0);
    doc.Host->Controls->placeControl(*control, control->XValue, top);
    context_.PlacedControls.push_back(control);
    if (control->Active && (radio || check)) {
      // The focus mark of a box that has no room for one of its own.
      const int left = control->XValue;
      const bool large = doc.Host->PixelsPerInch >= 101;
      const TRect mark = !radio  ? TRect{left - 3, top - 3, left + 16, top + 16}
                         : large ? TRect{left - 2, top - 2, left + 18, top + 18}
                                 : TRect{left - 3, top - 2, left + 16, top + 16};
      canvas_.frameRect(context_.toCanvas(mark), 0, 1, TPenStyle::Dot);
    }
  } else {
    // Without native controls the place of one is shown as a sunken box.
    paintControlStandIn(
        doc, canvas_,
        context_.toCanvas({control->XValue, control->TopValue, control->XValue + control->Width,
                           control->TopValue + control->Height}),
        context_.themed(control->BkColor == kColorNone ? 0xFFFFFF : control->BkColor, TColorRole::Background));
  }
  x_ += control->Width + control->MarginLeft + control->MarginRight;
}

int TSectionPainter::paintTextPiece(int i) {
  const LineRec& line = *line_;
  const std::u16string& buff = section_.Buff;
  const TFontList& fonts = section_.Fonts;
  // A text piece: to the next run, object, control, line break or selection edge.
  const auto after = std::upper_bound(fonts.begin(), fonts.end(), i,
                                      [](int pos, const std::unique_ptr<TFontObj>& f) { return pos < f->Pos; });
  TFontObj* run = after == fonts.begin() ? (fonts.empty() ? nullptr : fonts.front().get()) : std::prev(after)->get();
  const int runEnd = after == fonts.end() ? n_ : (*after)->Pos;
  int j = i + 1;
  const int markEdge = nextMarkEdge(i);
  while (j < end_ && j < runEnd) {
    const char16_t d = buff[static_cast<size_t>(j)];
    if (isPlaceholderCode(d) || d == kLineBreakCode || j == selFrom_ || j == selTo_ || j == caretAt_ || j == markEdge)
      break;
    // An inline box's edge ends the piece: the text's background does not reach over it.
    if (section_.leadAt(j) > 0 || section_.trailAt(j - 1) > 0) break;
    ++j;
  }
  advances_.clear();
  text_.clear();
  int width = 0;
  // The piece is drawn between the edges of inline boxes its advances hold room for.
  const int lead = section_.leadAt(i), trail = section_.trailAt(j - 1);
  for (int k = i; k < j; ++k) {
    const char16_t ch = buff[static_cast<size_t>(k)];
    int a = adv_[static_cast<size_t>(k)] - (k == i ? lead : 0) - (k == j - 1 ? trail : 0);
    if (line.Spaces > 0 && (ch == u' ' || ch == kNoBreakSpace) && k < end_ - 1)
      a += TSection::justifiedSpaceExtra(line, spaces_++);
    text_.push_back(ch);
    advances_.push_back(a);
    width += a;
  }
  // The last character of a line that is a space is not drawn; a soft hyphen break shows "-".
  const bool lineEnds = j == end_;
  if (lineEnds && !text_.empty() && text_.back() == u' ') {
    text_.pop_back();
    advances_.pop_back();
  }
  if (lineEnds && line.Shy) {
    text_.push_back(u'-');
    advances_.push_back(section_.hyphenWidthAt(end_ - 1));
  }
  // Text of size 0 takes no room and shows nothing, as in browsers.
  if (run && !run->Hidden && run->TheFont.Height != 0 && !text_.empty()) {
    TRunLook look = lookOf(context_.Metrics, *run);
    if (context_.Theme) {
      look.Color = context_.themed(look.Color, run->hasLink() ? TColorRole::Link : TColorRole::Text);
      look.Background = context_.themed(look.Background, TColorRole::Background);
    }
    const bool selected = i >= selFrom_ && i < selTo_;
    TColor color = look.Color, background = look.Background;
    if (selected) {
      background = look.Color;
      color = look.Background != kColorNone ? look.Background : inverseOf(canvas_, look.Color);
    } else if (markedAt(i)) {
      background = kMarkBackground;
      color = kMarkText;
    }
    int top = baseline_ - (run->tmHeight - run->Descent);
    if (run->VAlign == TVerticalAlign::Superscript) top -= run->FontHeight / 3;
    else if (run->VAlign == TVerticalAlign::Subscript) top += run->Descent / 2 + 1;
    canvas_.drawText(x_ + lead + context_.DX, top + context_.DY, look.Font, color, text_, advances_.data(), background);
    if (run->Focused && run->hasLink()) {
      focusRun_ = run;
      focusLeft_ = std::min(focusLeft_, x_);
      focusRight_ = std::max(focusRight_, x_ + width);
    }
  }
  x_ += width + lead + trail;
  return j;
}

}  // namespace

bool TSectionPainter::markedAt(int i) const {
  for (const auto& [from, to] : marks_)
    if (i >= from && i < to) return true;
  return false;
}

int TSectionPainter::nextMarkEdge(int i) const {
  int edge = INT_MAX;
  for (const auto& [from, to] : marks_) {
    if (from > i) edge = std::min(edge, from);
    if (to > i) edge = std::min(edge, to);
  }
  return edge;
}

int TSection::Paint(TPaintContext& Context) {
  const int bottom = ContentTop + SectionHeight;
  if (Buff.empty() || Lines.empty() || !measures_ || measures_->Adv.size() != Buff.size()) return bottom;
  const LineRec& last = Lines.back();
  const int drawBottom =
      std::max(bottom, last.Y + std::max(last.LineImgHt, last.SpaceBefore + last.LineHt + last.SpaceAfter));
  if (!Context.meetsVertically(ContentTop, drawBottom, 40)) return bottom;
  TSectionPainter painter(Context, *this, measures_->Adv);
  for (const LineRec& line : Lines) {
    const int height = line.SpaceBefore + line.LineHt + line.SpaceAfter;
    if (line.Y - 40 > Context.Clip.Bottom) break;
    if (line.Ln <= 0 || !Context.meetsVertically(line.Y, line.Y + std::max(height, line.LineImgHt), 40)) continue;
    painter.paintLine(line);
  }
  return bottom;
}

}  // namespace lumora::html

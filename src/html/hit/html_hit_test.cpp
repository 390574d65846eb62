// Hit testing: what lies under a point (links, hints, form controls, images, caret positions) and the hover
// states of links and pictures that follow the mouse.
//
// Everything reads the places the last layout left in document coordinates (lines, image boxes, cell boxes
// from the column widths and row heights, block border boxes); painting draws exactly there, so the answers
// are those for what is on screen.

#include <algorithm>
#include <string>
#include <vector>

#include "html/hit/html_hit_internal.h"
#include "html/model/html_blocks.h"
#include "html/parse/html_codepage.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"
#include "image/gif_image.h"

namespace lumora::html {

namespace {

bool inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// An item is asked about a point only where it draws; the body draws everything in it, positioned blocks
// outside its own extent included.
bool drawnAt(const TSectionBase& item, int y) {
  return (item.DrawTop <= y && y < item.DrawBot) || &item == item.Document->BodyBlock;
}

// --- Lines ---

int lineHeight(const LineRec& l) { return l.SpaceBefore + l.LineHt + l.SpaceAfter; }

// How many characters from the line's start fit in Width pixels as drawn (a character fits when its right
// edge is not beyond Width), with their width and the justified spaces among them.
int fitCount(const TSection& s, const LineRec& l, int width, int& used, int& Spaces) {
  used = Spaces = 0;
  const int n = lineLength(s, l);
  int c = 0;
  for (; c < n; ++c) {
    int spaces = Spaces;
    const int w = drawnCharWidth(s, l, l.Start + c, spaces);
    if (used + w > width) break;
    used += w;
    Spaces = spaces;
  }
  return c;
}

// The first line whose bottom lies below Y (lines follow each other down the section).
std::vector<LineRec>::const_iterator lineReaching(const TSection& s, int y) {
  return std::partition_point(s.Lines.begin(), s.Lines.end(),
                              [y](const LineRec& l) { return l.Y + lineHeight(l) <= y; });
}

// --- Images ---

// The picture of an image (its box inside the border) at the point, and the point inside it.
bool pictureAt(const TSection& s, const TImageObj& image, int x, int y, int& ix, int& iy) {
  const int border = s.imageBorder(image);
  const TRect picture{image.DrawX + border, image.DrawY + border, image.DrawX + image.ImageWidth - border,
                      image.DrawY + image.ImageHeight - border};
  if (!inside(picture, x, y)) return false;
  ix = x - picture.Left;
  iy = y - picture.Top;
  return true;
}

// The inline block of the section whose box holds the point, if any.
TInlineBlockObj* inlineBlockAt(const TSection& s, int x, int y) {
  for (const auto& object : s.Images) {
    auto* box = dynamic_cast<TInlineBlockObj*>(object.get());
    if (box && inside({box->DrawX, box->DrawY, box->DrawX + box->ImageWidth, box->DrawY + box->ImageHeight}, x, y))
      return box;
  }
  return nullptr;
}

const TMapItem* findMap(const TSectionList& doc, const std::string& name) {
  for (const auto& map : doc.MapList)
    if (map && wideToUtf8(map->MapName()) == name) return map.get();
  return nullptr;
}

// --- Links ---

// Hover goes on or off for every run of Run's link: its neighbours in the link list with the same link.
// An animated picture marked to play under the mouse (ACTIVE) starts when the mouse comes over it and
// stops on its first frame when the mouse leaves.
void setHoverAnimation(TSectionList& doc, TImageObj* Image, bool on) {
  if (!Image || !Image->Swapped || !Image->Image.Gif || !Image->Image.Gif->Animated) return;
  const std::shared_ptr<image::TGIFImage>& gif = Image->Image.Gif;
  auto& playing = doc.AnimatedImages;
  const auto it = std::find(playing.begin(), playing.end(), gif);
  if (on) {
    if (it == playing.end()) playing.push_back(gif);
    gif->SetAnimate(true);
  } else {
    if (it != playing.end()) playing.erase(it);
    gif->SetAnimate(false);
    gif->SetCurrentFrame(1);
  }
}

void setLinkHover(TSectionList& doc, TFontObj* run, bool on) {
  if (run == nullptr) return;
  run->Hover = on;
  if (!run->UrlTarget) return;
  const auto& list = doc.LinkList;
  const auto at = std::find(list.begin(), list.end(), run);
  if (at == list.end()) return;
  const TUrlTarget* link = run->UrlTarget.get();
  const auto sameLink = [link](const TFontObj* f) {
    return f->UrlTarget.get() == link || (link->ID != 0 && f->UrlTarget && f->UrlTarget->ID == link->ID);
  };
  for (auto it = at; it != list.end() && sameLink(*it); ++it) (*it)->Hover = on;
  for (auto it = at; it != list.begin() && sameLink(*std::prev(it)); --it) (*std::prev(it))->Hover = on;
}

// --- Positioned boxes of a page of today ---

// The positioned boxes painted at a point, topmost first (those under the flow left to the flow's walk).
std::vector<TBlock*> positionedAt(const TSectionList& document, int x, int y) {
  std::vector<TBlock*> order, found;
  if (document.Positioned.Stacked.empty()) return found;
  appendPaintOrder(document.Positioned.Stacked, order);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->StackZ >= 0 && !(*it)->DisplayNone && inside((*it)->shownBorderBox(), x, y)) found.push_back(*it);
  return found;
}

// --- Cells ---

THitFlags cellLinkAtPoint(TCellBasic& cell, int x, int y, TLinkHit& hit) {
  for (const auto& item : cell.Items) {
    if (!drawnAt(*item, y)) continue;
    if (const THitFlags flags = item->LinkAtPoint(x, y, hit)) return flags;
  }
  return 0;
}

TObjectHit cellObjectAtPoint(TCellBasic& cell, int x, int y) {
  for (const auto& item : cell.Items) {
    if (!drawnAt(*item, y)) continue;
    if (const TObjectHit hit = item->ObjectAtPoint(x, y); hit.Object) return hit;
  }
  return {};
}

TPositionHit cellPositionAtPoint(TCellBasic& cell, int x, int y) {
  for (const auto& item : cell.Items) {
    if (!drawnAt(*item, y)) continue;
    if (const TPositionHit hit = item->PositionAtPoint(x, y); hit.Position >= 0) return hit;
  }
  return {};
}

// --- Tables ---

struct TCellAtPoint {
  TCellObj* Cell = nullptr;
  TRect Box;  // the cell's box as painted: its spacing left out
};

// The cell under a point: its column (from the widths before it, the spacing in front included) and rows.
TCellAtPoint cellAtPoint(const ThtmlTable& table, int X, int y) {
  if (X < table.TableLeft || X > table.TableLeft + table.TableWidth || !drawnAt(table, y)) return {};
  const size_t columns = table.Widths.size();
  std::vector<int> lefts(columns + 1, 0);
  for (size_t c = 0; c < columns; ++c) lefts[c + 1] = lefts[c] + table.Widths[c];
  int rowTop = table.ContentTop;
  for (const auto& row : table.Rows) {
    if (rowTop > y) break;  // no later row, nor a span from one, reaches up to Y
    for (size_t c = 0; c < row->Cells.size() && c < columns; ++c) {
      TCellObj* cell = row->Cells[c].get();
      if (!cell || cell->isSpacer()) continue;
      const size_t span = std::clamp<size_t>(static_cast<size_t>(cell->ColSpan), 1, columns - c);
      const int x = table.TableLeft + lefts[c];
      const int w = lefts[c + span] - lefts[c];
      if (X >= x && X < x + w && y >= rowTop && y < rowTop + cell->SpannedHeight)
        return {cell, {x + table.CellSpacing, rowTop + table.rowSpacing(), x + w, rowTop + cell->SpannedHeight}};
    }
    rowTop += row->Height;
  }
  return {};
}

// --- Blocks ---

// Children of a block in paint order, topmost last; the content order should the paint list be out of step.
std::vector<TSectionBase*> paintOrder(const TBlock& block) {
  if (block.DrawList.size() == block.MyCell->Items.size()) return block.DrawList;
  std::vector<TSectionBase*> items;
  for (const auto& item : block.MyCell->Items) items.push_back(item.get());
  return items;
}

}  // namespace

// --- Sections ---

int TSection::imageBorder(const TImageObj& image) const {
  const TFontObj* run = fontAt(image.Pos);
  return run && run->hasLink() && !image.NoBorder ? std::max(image.BorderSize, 1) : image.BorderSize;
}

THitFlags TSection::LinkAtPoint(int X, int Y, TLinkHit& Hit) {
  // An inline block answers for its box: what is inside it, and anywhere in it the link it stands in.
  if (TInlineBlockObj* box = inlineBlockAt(*this, X, Y)) {
    THitFlags flags = box->Block->LinkAtPoint(X, Y, Hit);
    if (!(flags & kHitLink) && box->Link && box->Link->isSet()) {
      Hit.Url = *box->Link;
      flags |= kHitLink;
    }
    return flags;
  }
  // Images first: a picture may reach above or below the line that holds it, and floats lie beside lines.
  for (const auto& object : Images) {
    auto* image = dynamic_cast<TImageObj*>(object.get());
    int ix = 0, iy = 0;
    if (!image || !pictureAt(*this, *image, X, Y, ix, iy)) continue;
    if (const TFontObj* run = fontAt(image->Pos); run && run->Hidden) continue;  // visibility: hidden
    Document->Interaction->ActiveImage = image;
    THitFlags flags = 0;
    const std::string hint = !image->Title.empty() ? image->Title : wideToUtf8(image->Alt);
    if (!hint.empty()) {
      Hit.Title = hint;
      flags |= kHitTitle;
    }
    if (image->MyFormControl) {
      // An image button: the form sends where it was clicked.
      Hit.FormControl = image->MyFormControl;
      if (auto* button = dynamic_cast<TImageFormControlObj*>(image->MyFormControl)) {
        button->XTmp = ix;
        button->YTmp = iy;
      }
      return flags | kHitFormControl;
    }
    if (const TMapItem* map = image->UseMap ? findMap(*Document, image->MapName) : nullptr) {
      std::u16string areaTitle;
      TMapLink area;
      if (map->AreaAtPoint(ix, iy, areaTitle, area)) {
        Hit.Url.Clear();
        Hit.Url.Url = wideToUtf8(area.Url);
        Hit.Url.Target = wideToUtf8(area.Target);
        flags |= kHitLink;
        if (!areaTitle.empty()) {
          Hit.Title = wideToUtf8(areaTitle);
          flags |= kHitTitle;
        }
      }
      return flags;
    }
    if (TFontObj* run = fontAt(image->Pos); run && run->UrlTarget) {
      Hit.Url = *run->UrlTarget;
      if (image->IsMap) Hit.Url.Url += "?" + std::to_string(ix) + "," + std::to_string(iy);
      Document->Interaction->ActiveLink = run;
      flags |= kHitLink;
    }
    return flags;
  }
  // Text: the character under the point on the line that holds Y.
  const auto line = lineReaching(*this, Y);
  if (line == Lines.end() || Y < line->Y) return 0;
  const int left = DrawX + line->LineIndent;
  if (X < left) return 0;
  int used = 0, spaces = 0;
  const int c = fitCount(*this, *line, X - left, used, spaces);
  if (c >= lineLength(*this, *line)) return 0;
  const int index = line->Start + c;
  if (Buff[static_cast<size_t>(index)] == kObjectCode) return 0;
  TFontObj* run = fontAt(index);
  if (!run || run->Hidden) return 0;  // hidden text is no place to click
  THitFlags flags = 0;
  if (run->UrlTarget) {
    Hit.Url = *run->UrlTarget;
    Document->Interaction->ActiveLink = run;
    flags |= kHitLink;
  }
  if (!run->Title.empty()) {
    Hit.Title = run->Title;
    flags |= kHitTitle;
  }
  return flags;
}

TObjectHit TSection::ObjectAtPoint(int X, int Y) {
  if (TInlineBlockObj* box = inlineBlockAt(*this, X, Y)) return box->Block->ObjectAtPoint(X, Y);
  for (const auto& object : Images) {
    auto* image = dynamic_cast<TImageObj*>(object.get());
    int ix = 0, iy = 0;
    if (image && pictureAt(*this, *image, X, Y, ix, iy)) return {image, ix, iy};
  }
  return {};
}

TPositionHit TSection::PositionAtPoint(int X, int Y) {
  const auto line = lineReaching(*this, Y);
  if (line == Lines.end()) return {};
  const int left = DrawX + line->LineIndent;
  // On pages of today a line that overflows its room (in a scroll box) is hit where its text is drawn.
  if (X > left + line->DrawWidth && !(Document->Styles.standardsSpacing() &&
                                      X <= left + piecesWidth(line->Start, line->Start + lineLength(*this, *line))))
    return {};
  TPositionHit hit;
  hit.Y = line->Y + line->SpaceBefore;
  hit.CaretHeight = line->LineHt;
  if (X < left) {
    hit.X = left;
    hit.Position = StartCurs + line->Start;
    return hit;
  }
  int used = 0, spaces = 0;
  int c = fitCount(*this, *line, X - left, used, spaces);
  hit.X = left + used;
  const int n = lineLength(*this, *line);
  if (c < n) {
    // Past the middle of the next character the caret goes after it.
    const int w = drawnCharWidth(*this, *line, line->Start + c, spaces);
    if (hit.X + w / 2 < X) {
      hit.X += w;
      ++c;
    }
  }
  hit.InText = c < n;
  hit.Position = StartCurs + line->Start + c;
  return hit;
}

// --- Blocks ---

THitFlags TBlock::LinkAtPoint(int X, int Y, TLinkHit& Hit) {
  if (DisplayNone) return 0;
  THitFlags flags = 0;
  if (!HintTitle.empty()) {
    // The body's hint holds everywhere; another block's inside its border box, where it is drawn.
    TRect box = BorderBox;
    if (Positioning == TPositionKind::Relative)
      box = {box.Left + LeftP, box.Top + TopP, box.Right + LeftP, box.Bottom + TopP};
    if (dynamic_cast<const TBodyBlock*>(this) || inside(box, X, Y)) {
      Hit.Title = HintTitle;
      flags = kHitTitle;
    }
  }
  if (!intoScrolled(*this, X, Y)) return flags;
  return flags | cellLinkAtPoint(*MyCell, X, Y, Hit);
}

TObjectHit TBlock::ObjectAtPoint(int X, int Y) {
  if (DisplayNone || !intoScrolled(*this, X, Y)) return {};
  const std::vector<TSectionBase*> order = paintOrder(*this);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!drawnAt(**it, Y)) continue;
    if (const TObjectHit hit = (*it)->ObjectAtPoint(X, Y); hit.Object) return hit;
  }
  return {};
}

TPositionHit TBlock::PositionAtPoint(int X, int Y) {
  if (DisplayNone || !intoScrolled(*this, X, Y)) return {};
  const std::vector<TSectionBase*> order = paintOrder(*this);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!drawnAt(**it, Y)) continue;
    if (TPositionHit hit = (*it)->PositionAtPoint(X, Y); hit.Position >= 0) {
      // The caret where the point is shown.
      if (const TScrollBox* box = scrolledBox(*this)) {
        hit.X -= box->OffsetX;
        hit.Y -= box->OffsetY;
      }
      return hit;
    }
  }
  return {};
}

// --- Tables ---

THitFlags ThtmlTable::LinkAtPoint(int X, int Y, TLinkHit& Hit) {
  const TCellAtPoint at = cellAtPoint(*this, X, Y);
  if (!at.Cell) return 0;
  TCellObjCell& content = *at.Cell->Cell;
  THitFlags flags = cellLinkAtPoint(content, X, Y, Hit);
  if (inside(at.Box, X, Y)) {
    // The cell's own TITLE and HREF hold where its content has none.
    if (!(flags & kHitTitle) && !content.Title.empty()) {
      Hit.Title = content.Title;
      flags |= kHitTitle;
    }
    if (!(flags & kHitLink) && !content.Url.empty()) {
      Hit.Url.Clear();
      Hit.Url.Url = content.Url;
      Hit.Url.Target = content.Target;
      flags |= kHitLink;
    }
  }
  return flags;
}

TObjectHit ThtmlTable::ObjectAtPoint(int X, int Y) {
  const TCellAtPoint at = cellAtPoint(*this, X, Y);
  return at.Cell ? cellObjectAtPoint(*at.Cell->Cell, X, Y) : TObjectHit{};
}

TPositionHit ThtmlTable::PositionAtPoint(int X, int Y) {
  const TCellAtPoint at = cellAtPoint(*this, X, Y);
  return at.Cell ? cellPositionAtPoint(*at.Cell->Cell, X, Y) : TPositionHit{};
}

// --- The document ---

TLinkHit TSectionList::LinkAtPoint(int X, int Y) {
  TLinkHit hit;
  TFontObj* const oldLink = Interaction->ActiveLink;
  TImageObj* const oldImage = Interaction->ActiveImage;
  Interaction->ActiveLink = nullptr;
  Interaction->ActiveImage = nullptr;
  for (TBlock* box : positionedAt(*this, X, Y))
    if ((hit.Flags = box->LinkAtPoint(X, Y, hit)) != 0) break;
  if (hit.Flags == 0) hit.Flags = cellLinkAtPoint(*this, X, Y, hit);
  bool changed = false;
  if (OverLinksActive && Interaction->ActiveLink != oldLink) {
    // Off first: moving between two runs of one link leaves every run of it on.
    setLinkHover(*this, oldLink, false);
    setLinkHover(*this, Interaction->ActiveLink, true);
    changed = true;
  }
  if (Interaction->ActiveImage != oldImage) {
    Interaction->ActiveImageState = !Interaction->ActiveImage     ? THoverState::Off
                                    : Interaction->LeftButtonDown ? THoverState::OverDown
                                                                  : THoverState::OverUp;
    setHoverAnimation(*this, oldImage, false);
    setHoverAnimation(*this, Interaction->ActiveImage, true);
    changed = true;
  }
  if (changed && OnLinkStatesChanged) OnLinkStatesChanged();
  return hit;
}

void TSectionList::SetLinkPressed(bool Pressed) {
  if (!Interaction->ActiveImage) return;
  Interaction->ActiveImageState = Pressed ? THoverState::OverDown : THoverState::OverUp;
  if (OnLinkStatesChanged) OnLinkStatesChanged();
}

void TSectionList::ClearLinkStates() {
  if (!Interaction->ActiveLink && !Interaction->ActiveImage) return;
  setLinkHover(*this, Interaction->ActiveLink, false);
  setHoverAnimation(*this, Interaction->ActiveImage, false);
  Interaction->ActiveImageState = THoverState::Off;
  Interaction->ActiveLink = nullptr;
  Interaction->ActiveImage = nullptr;
  if (OnLinkStatesChanged) OnLinkStatesChanged();
}

TObjectHit TSectionList::ObjectAtPoint(int X, int Y) {
  for (TBlock* box : positionedAt(*this, X, Y))
    if (const TObjectHit hit = box->ObjectAtPoint(X, Y); hit.Object) return hit;
  return cellObjectAtPoint(*this, X, Y);
}

TPositionHit TSectionList::PositionAtPoint(int X, int Y) {
  for (TBlock* box : positionedAt(*this, X, Y))
    if (const TPositionHit hit = box->PositionAtPoint(X, Y); hit.Position >= 0) return hit;
  return cellPositionAtPoint(*this, X, Y);
}

}  // namespace lumora::html

// The accessible outline: one walk of the laid-out items in the order their characters are numbered.
#include "html/hit/html_outline.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <span>

#include "html/layout/html_layout_scroll.h"
#include "html/layout/html_layout_table.h"
#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/parse/html_codepage.h"

namespace lumora::html {
namespace {

// Each placeholder character in a section's buffer reads as this character in the outline's text,
// and trimmed drops it again before a name is made.
constexpr char16_t kObjectReplacement = 0xFFFC;

// The tag is the part of TagClass before the first '.', so "h2.intro" gives "h2"; with no '.' find
// gives npos and the whole string is kept.
std::string tagOf(const TBlock& block) { return block.TagClass.substr(0, block.TagClass.find('.')); }

// A block that is not displayed or not visible adds no node, and nothing inside it is walked.
bool hidden(const TBlock& block) { return block.DisplayNone || !block.Visible; }

TRect unite(const TRect& a, const TRect& b) {
  // A rectangle counts as empty only when it has neither width nor height; then the other one is
  // returned unchanged, so an empty box can start a union.
  if (a.Right <= a.Left && a.Bottom <= a.Top) return b;
  if (b.Right <= b.Left && b.Bottom <= b.Top) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Text without the spaces around it and with the places of objects left out.
std::u16string trimmed(std::u16string text) {
  std::erase_if(text, [](char16_t c) { return c == kObjectReplacement; });
  for (char16_t& c : text)
    if (c == u'\n' || c == kNoBreakSpace) c = u' ';
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// The rectangle the characters [From, To) of a section take on its lines.
TRect rangeBox(const TSection& s, int from, int to) {
  TRect box;
  for (const LineRec& line : s.Lines) {
    // The line's end is kept inside the buffer. With a buffer of 10, Start 8 and Ln 5, clamp(2, 0,
    // 5) gives 2, so lineEnd is 10.
    const int lineEnd = line.Start + std::clamp(static_cast<int>(s.Buff.size()) - line.Start, 0, std::max(0, line.Ln));
    // This is the part of [from, to) on this line. For from 3 and to 12 on the line [8, 10), a is
    // 8 and b is 10.
    const int a = std::max(from, line.Start), b = std::min(to, lineEnd);
    if (a >= b) continue;
    const int x = s.DrawX + line.LineIndent;
    // The box spans the drawn widths up to a and b, and it takes the line's full height, with its
    // space before and after.
    box = unite(box, {x + s.drawnWidth(line, a), line.Y, x + s.drawnWidth(line, b),
                      line.Y + line.SpaceBefore + line.LineHt + line.SpaceAfter});
  }
  return box;
}

// The checks run in order and the first match wins. A control of any kind not listed gets None.
TOutlineControl controlKind(const TFormControlObj& control) {
  if (const auto* edit = dynamic_cast<const TEditFormControlObj*>(&control))
    return edit->Password ? TOutlineControl::Password : TOutlineControl::Edit;
  if (dynamic_cast<const TButtonFormControlObj*>(&control)) return TOutlineControl::Button;
  if (dynamic_cast<const TCheckBoxFormControlObj*>(&control)) return TOutlineControl::CheckBox;
  if (dynamic_cast<const TRadioButtonFormControlObj*>(&control)) return TOutlineControl::RadioButton;
  if (dynamic_cast<const TImageFormControlObj*>(&control)) return TOutlineControl::ImageButton;
  if (dynamic_cast<const TComboFormControlObj*>(&control)) return TOutlineControl::ComboBox;
  if (dynamic_cast<const TListBoxFormControlObj*>(&control)) return TOutlineControl::List;
  if (dynamic_cast<const TTextAreaFormControlObj*>(&control)) return TOutlineControl::TextArea;
  return TOutlineControl::None;
}

// What a control is called: its hint, a button's caption, else its NAME.
std::u16string controlName(const TFormControlObj& control) {
  // The name is taken in this order: the title, then a button's caption, then a button's value,
  // then NAME. The result is converted from UTF-8.
  std::string name = control.Title;
  if (const auto* button = dynamic_cast<const TButtonFormControlObj*>(&control); button && name.empty())
    name = !button->Caption.empty() ? button->Caption : control.Value;
  if (name.empty()) name = control.Name;
  return toWide(name, kUtf8CodePage);
}

// Calls Visit for every section of a cell, in document order, with the content of blocks, tables and inline
// blocks that are shown.
void forEachSection(const TCellBasic& cell, const std::function<void(const TSection&)>& visit) {
  // Table cells are walked row by row, with spacers skipped. A section is visited before the
  // content of its inline blocks.
  for (const auto& item : cell.Items) {
    if (const auto* block = dynamic_cast<const TBlock*>(item.get())) {
      if (!hidden(*block) && block->MyCell) forEachSection(*block->MyCell, visit);
    } else if (const auto* table = dynamic_cast<const ThtmlTable*>(item.get())) {
      for (const auto& row : table->Rows)
        for (const auto& c : row->Cells)
          if (c && !c->isSpacer() && c->Cell) forEachSection(*c->Cell, visit);
    } else if (const auto* section = dynamic_cast<const TSection*>(item.get())) {
      visit(*section);
      for (const auto& o : section->Images)
        if (const auto* box = dynamic_cast<const TInlineBlockObj*>(o.get()); box && box->Content)
          forEachSection(*box->Content, visit);
    }
  }
}

// Makes the nodes. A text container (paragraph, heading, list item, cell, caption) takes the links, pictures
// and controls of its text as its children; elsewhere a run of text becomes a paragraph of its own.
class TBuilder {
 public:
  // listDepth is the number of lists already open around the content this builder walks.
  TBuilder(const TOutline& outline, int listDepth = 0) : outline_(outline), listDepth_(listDepth) {}

  void cell(const TCellBasic& cell, TOutlineNode& parent, bool container) {
    for (const auto& item : cell.Items) this->item(*item, parent, container);
  }

  // Gives a node's range the room of its children where it has none of its own, and where it has no text at
  // all puts it where the walk stands.
  void finish(TOutlineNode& node) {
    // A node's range grows to cover every child's range, and its box grows to cover every child's
    // box. A node whose range is still unset becomes an empty range at cursor_, so it sorts after
    // what came before it. cursor_ then moves past the node.
    for (const TOutlineNode& child : node.Children) extend(node, child.Start, child.End, child.Box);
    if (node.Start == INT_MAX) node.Start = node.End = cursor_;
    cursor_ = std::max(cursor_, node.End);
  }

 private:
  const TOutline& outline_;
  int listDepth_;
  int cursor_ = 0;
  // Inside scroll boxes: how far their offsets move the content, and the part of the page it shows in.
  TPoint shift_;
  std::optional<TRect> view_;

  // Inside a scroll box, a box is moved by shift_ and then cut to view_. For example,
  // {100,50,200,80} with shift (0,-40) and view {0,0,300,30} gives {100,10,200,30}. A box with
  // nothing left in view becomes an empty TRect.
  TRect shown(const TRect& box) const {
    if (!view_) return box;
    const TRect at{box.Left + shift_.X, box.Top + shift_.Y, box.Right + shift_.X, box.Bottom + shift_.Y};
    const TRect cut{std::max(at.Left, view_->Left), std::max(at.Top, view_->Top), std::min(at.Right, view_->Right),
                    std::min(at.Bottom, view_->Bottom)};
    return cut.Right > cut.Left && cut.Bottom > cut.Top ? cut : TRect{};
  }

  // An empty or reversed range leaves Start and End as they are, but the box is still added. End
  // equal to INT_MAX means no range yet, so the first range is taken whole.
  static void extend(TOutlineNode& node, int from, int to, const TRect& box) {
    if (from < to) {
      node.Start = std::min(node.Start, from);
      node.End = node.End == INT_MAX ? to : std::max(node.End, to);
    }
    node.Box = unite(node.Box, box);
  }

  // INT_MAX in both Start and End marks a node with no range yet. The returned reference is an
  // element of parent.Children, so it stays valid only until that same parent gets another child.
  static TOutlineNode& add(TOutlineNode& parent, TOutlineRole role) {
    TOutlineNode& node = parent.Children.emplace_back();
    node.Role = role;
    node.Start = node.End = INT_MAX;
    return node;
  }

  void item(const TSectionBase& item, TOutlineNode& parent, bool container) {
    // Tables reached here get no name, and they are never wrapped in a paragraph. An item of any
    // other kind adds nothing.
    if (const auto* block = dynamic_cast<const TBlock*>(&item)) this->block(*block, parent, container);
    else if (const auto* table = dynamic_cast<const ThtmlTable*>(&item)) this->table(*table, parent, {});
    else if (const auto* section = dynamic_cast<const TSection*>(&item)) this->section(*section, parent, container);
  }

  void block(const TBlock& block, TOutlineNode& parent, bool container) {
    if (hidden(block) || !block.MyCell) return;
    // A table with its caption is handled by captioned.
    if (const auto* pair = dynamic_cast<const TTableAndCaptionBlock*>(&block)) return captioned(*pair, parent);
    const std::string tag = tagOf(block);
    TOutlineNode* node = nullptr;
    bool list = false;
    // Only "h1" to "h6" count as headings, and the digit gives the level: "h3" gives Level 3,
    // while "hr" does not match.
    if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') {
      node = &add(parent, TOutlineRole::Heading);
      node->Level = tag[1] - '0';
    } else if (tag == "p" || tag == "pre") {
      node = &add(parent, TOutlineRole::Paragraph);
    } else if (tag == "ul" || tag == "ol" || tag == "dl" || tag == "menu" || tag == "dir") {
      node = &add(parent, TOutlineRole::List);
      list = true;
      // A top list gets Level 1. Its items see listDepth_ already raised to 1 and also get Level
      // 1. A list nested inside gets Level 2.
      node->Level = listDepth_ + 1;
    } else if (dynamic_cast<const TBlockLI*>(&block)) {
      node = &add(parent, TOutlineRole::ListItem);
      node->Level = std::max(1, listDepth_);
    }
    // The block's own box is placed by the scroll boxes around it. Its own offset is applied only
    // afterwards, and only to its content.
    if (node) node->Box = shown(block.BorderBox);
    // What a scroll box holds is where it is shown: moved by its offset, cut to the part in view.
    const TPoint savedShift = shift_;
    const std::optional<TRect> savedView = view_;
    // Only when standards spacing is on does a block's scroll box move and clip its content.
    // Nested boxes add up their offsets, and each new view is cut to the outer one.
    if (const TScrollBox* box = block.Document->Styles.standardsSpacing() ? block.extras().Scroll.get() : nullptr) {
      view_ = shown(scrollViewOf(block));
      shift_ = {shift_.X - box->OffsetX, shift_.Y - box->OffsetY};
    }
    if (!node) {
      // A block with no role, such as a division, adds no node of its own. Its content goes to the
      // parent with the caller's container flag.
      cell(*block.MyCell, parent, container);  // a division: its content stands for it
    } else {
      if (list) ++listDepth_;
      // Text directly inside a list is not a container's text, so each run of it becomes its own
      // paragraph.
      cell(*block.MyCell, *node, !list);
      if (list) --listDepth_;
    }
    shift_ = savedShift;
    view_ = savedView;
    if (!node) return;
    finish(*node);
    // A heading is named by its text, which is read only after finish has set its range.
    if (node->Role == TOutlineRole::Heading) node->Name = trimmed(outline_.text(node->Start, node->End));
  }

  void captioned(const TTableAndCaptionBlock& pair, TOutlineNode& parent) {
    // Only the children added from here on belong to this pair. The naming below looks only at
    // those.
    const size_t first = parent.Children.size();
    for (const auto& item : pair.MyCell->Items) {
      const auto* block = dynamic_cast<const TBlock*>(item.get());
      if (!block || hidden(*block) || !block->MyCell) continue;
      if (block == pair.CaptionBlock) {
        TOutlineNode& node = add(parent, TOutlineRole::Caption);
        node.Box = shown(block->BorderBox);
        cell(*block->MyCell, node, true);
        finish(node);
      } else {
        // The table part is walked as an ordinary block and is not a container.
        this->block(*block, parent, false);
      }
    }
    // The table is called by its caption, wherever the caption is shown.
    if (!pair.CaptionBlock || !pair.TableBlock) return;
    const auto mine = std::span(parent.Children).subspan(first);
    std::u16string caption;
    for (const TOutlineNode& node : mine)
      if (node.Role == TOutlineRole::Caption) caption = trimmed(outline_.text(node.Start, node.End));
    for (TOutlineNode& node : mine)
      if (node.Role == TOutlineRole::Table && node.Name.empty()) node.Name = caption;
  }

  void table(const ThtmlTable& table, TOutlineNode& parent, std::u16string name) {
    TOutlineNode& node = add(parent, TOutlineRole::Table);
    node.Name = std::move(name);
    // RowCount is the number of rows stored. A cell that spans rows still counts in its first row
    // only.
    node.RowCount = static_cast<int>(table.Rows.size());
    node.ColumnCount = table.ColumnCount;
    node.Box = shown(
        {table.TableLeft, table.ContentTop, table.TableLeft + table.TableWidth, table.ContentTop + table.TableHeight});
    // Column lefts are known only once the grid is prepared. Without them, cells keep an empty box
    // until their children give them one.
    const std::vector<int> lefts = table.GridPrepared ? columnLefts(table) : std::vector<int>();
    int rowTop = table.ContentTop;
    for (size_t r = 0; r < table.Rows.size(); ++r) {
      const TCellList& cells = *table.Rows[r];
      TOutlineNode& row = add(node, TOutlineRole::Row);
      row.Row = static_cast<int>(r);
      // A row's box spans the whole table width and the row's own height. rowTop moves down by
      // that height after each row.
      row.Box = shown({table.TableLeft, rowTop, table.TableLeft + table.TableWidth, rowTop + cells.Height});
      for (size_t c = 0; c < cells.Cells.size(); ++c) {
        const TCellObj* cell = cells.Cells[c].get();
        if (!cell || cell->isSpacer()) continue;
        TOutlineNode& item = add(row, TOutlineRole::Cell);
        item.Row = static_cast<int>(r);
        item.Column = static_cast<int>(c);
        item.RowSpan = std::max(1, cell->RowSpan);
        item.ColumnSpan = std::max(1, cell->ColSpan);
        item.Header = cell->IsTH;
        if (c + 1 < lefts.size()) {
          const int x = table.TableLeft + lefts[c];
          // A cell starts below the row spacing and ends its own cell spacing short of its span.
          // For example, TableLeft 10, lefts[c] 40, SpannedWidth 100 and CellSpacing 2 give x from
          // 50 to 148.
          item.Box = shown({x, rowTop + table.rowSpacing(), x + cell->SpannedWidth - table.CellSpacing,
                            rowTop + cell->SpannedHeight});
        }
        const TRect box = item.Box;
        this->cell(*cell->Cell, item, true);
        finish(item);
        // A cell with a box of its own keeps that box. Otherwise it takes the union that finish
        // built from its children.
        item.Box = box.Right > box.Left ? box : item.Box;
      }
      finish(row);
      rowTop += cells.Height;
    }
    finish(node);
  }

  void section(const TSection& section, TOutlineNode& parent, bool container) {
    // The length is clamped to the buffer, so text and rangeBox never read past it.
    const int length = std::min(section.Len, static_cast<int>(section.Buff.size()));
    const bool text = length > 0 && !trimmed(outline_.text(section.StartCurs, section.StartCurs + length)).empty();
    // A section with only blank text or placeholders, and with no pictures or controls, adds
    // nothing.
    if (!text && section.Images.empty() && section.FormControls.Items.empty()) return;
    TOutlineNode* target = &parent;
    // Outside a container, the section's text becomes a paragraph of its own.
    if (!container) target = &add(parent, TOutlineRole::Paragraph);
    extend(*target, section.StartCurs, section.StartCurs + length, shown(rangeBox(section, 0, length)));
    inlineChildren(section, *target);
    cursor_ = std::max(cursor_, section.StartCurs + length);
    // Inline blocks: their characters come after the section's own, and they read as part of its text.
    for (const auto& o : section.Images)
      if (const auto* box = dynamic_cast<const TInlineBlockObj*>(o.get()); box && box->Content)
        cell(*box->Content, *target, true);
    // A container's own node is finished by whoever made it, not here.
    if (!container) finish(*target);
  }

  // The links, pictures and controls of a section's text, in its order; a picture in a link is the link's.
  void inlineChildren(const TSection& section, TOutlineNode& target) {
    const int base = section.StartCurs;
    std::vector<TOutlineNode> found;
    // Links: the runs of one link that follow each other are one node.
    for (size_t k = 0; k < section.Fonts.size(); ++k) {
      const TFontObj& run = *section.Fonts[k];
      if (!run.UrlTarget || !run.UrlTarget->isSet()) continue;
      const int from = run.Pos;
      size_t last = k;
      while (last + 1 < section.Fonts.size() && section.Fonts[last + 1]->UrlTarget == run.UrlTarget) ++last;
      const int to =
          last + 1 < section.Fonts.size() ? section.Fonts[last + 1]->Pos : static_cast<int>(section.Buff.size());
      k = last;
      // A link run of no characters makes no node.
      if (to <= from) continue;
      TOutlineNode& link = found.emplace_back();
      link.Role = TOutlineRole::Link;
      link.Start = base + from;
      link.End = base + to;
      link.Box = shown(rangeBox(section, from, to));
      link.Url = run.UrlTarget->Url;
      link.Target = run.UrlTarget->Target;
      link.Link = run.UrlTarget.get();
      link.Name = trimmed(outline_.text(link.Start, link.End));
    }
    // The first link whose range holds the position owns it.
    const auto ownerOf = [&found](int position) -> TOutlineNode* {
      for (TOutlineNode& link : found)
        if (position >= link.Start && position < link.End) return &link;
      return nullptr;
    };
    std::vector<TOutlineNode> loose;
    for (const auto& o : section.Images) {
      const auto* image = dynamic_cast<const TImageObj*>(o.get());
      if (!image) continue;
      TOutlineNode node;
      node.Role = image->MyFormControl ? TOutlineRole::FormControl : TOutlineRole::Image;
      node.Start = base + image->Pos;
      node.End = node.Start + 1;
      node.Box =
          shown({image->DrawX, image->DrawY, image->DrawX + image->ImageWidth, image->DrawY + image->ImageHeight});
      node.Name = image->Alt;
      node.Image = image;
      if (image->MyFormControl) {
        node.Control = image->MyFormControl;
        node.ControlKind = TOutlineControl::ImageButton;
        // An image button with no ALT text is named as its control would be.
        if (node.Name.empty()) node.Name = controlName(*image->MyFormControl);
      }
      if (TOutlineNode* link = ownerOf(node.Start)) {
        // A picture inside a link becomes the link's child, and it names the link when the link
        // text is empty.
        if (link->Name.empty()) link->Name = node.Name;
        link->Children.push_back(std::move(node));
      } else {
        loose.push_back(std::move(node));
      }
    }
    for (TFormControlObj* control : section.FormControls.Items) {
      if (!control || !control->takesPlace()) continue;
      // An image button already listed through its picture is skipped here, so it does not appear
      // twice.
      if (const auto* image = dynamic_cast<const TImageFormControlObj*>(control); image && image->MyImage) continue;
      TOutlineNode& node = loose.emplace_back();
      node.Role = TOutlineRole::FormControl;
      node.Start = base + control->Pos;
      node.End = node.Start + 1;
      node.Box = shown(
          {control->XValue, control->TopValue, control->XValue + control->Width, control->TopValue + control->Height});
      node.Control = control;
      node.ControlKind = controlKind(*control);
      node.Name = controlName(*control);
    }
    for (TOutlineNode& node : loose) found.push_back(std::move(node));
    // All nodes are ordered by position. Links were added before the loose nodes, and the sort is
    // stable, so at equal positions a link comes first.
    std::stable_sort(found.begin(), found.end(),
                     [](const TOutlineNode& a, const TOutlineNode& b) { return a.Start < b.Start; });
    for (TOutlineNode& node : found) target.Children.push_back(std::move(node));
  }
};

// Parent pointers point into Children vectors. This runs only after the whole tree is built, once
// no vector will grow and move its elements.
void link(TOutlineNode& node) {
  for (size_t i = 0; i < node.Children.size(); ++i) {
    node.Children[i].Parent = &node;
    node.Children[i].IndexInParent = static_cast<int>(i);
    link(node.Children[i]);
  }
}

// The search goes depth first, parents before children. It returns the first link node that holds
// this exact UrlTarget.
const TOutlineNode* findIn(const TOutlineNode& node, const TUrlTarget* target) {
  if (node.Role == TOutlineRole::Link && node.Link == target) return &node;
  for (const TOutlineNode& child : node.Children)
    if (const TOutlineNode* found = findIn(child, target)) return found;
  return nullptr;
}

}  // namespace

// Sections are collected and sorted by StartCurs because text() relies on that order for its
// binary search.
TOutline::TOutline(TSectionList& Document) : length_(Document.documentLength()), cycle_(Document.CycleNumber) {
  forEachSection(Document, [this](const TSection& s) {
    if (s.Len > 0 && !s.Buff.empty()) sections_.push_back(&s);
  });
  std::stable_sort(sections_.begin(), sections_.end(),
                   [](const TSection* a, const TSection* b) { return a->StartCurs < b->StartCurs; });
  root_.Role = TOutlineRole::Document;
  root_.Name = Document.Title;
  root_.Start = 0;
  root_.End = length_;
  // The root covers the whole document, with a negative size read as zero.
  root_.Box = {0, 0, std::max(Document.DocumentMaxWidth, 0), std::max(Document.DocumentHeight, 0)};
  TBuilder builder(*this);
  // The top level is not a container, so loose text there becomes paragraphs.
  builder.cell(Document, root_, false);
  // Parent and index links are set last, once the tree can no longer change.
  link(root_);
}

std::u16string TOutline::text(int From, int To) const {
  From = std::max(From, 0);
  // The range is clamped to the document, and an empty or reversed range gives an empty string.
  To = std::min(To, length_);
  if (From >= To) return {};
  // Positions no section holds (there should be none) read as spaces.
  std::u16string out(static_cast<size_t>(To - From), u' ');
  // This finds the first section that ends after From. For example, From 8, To 14 and one section
  // at 10 with Len 3 holding "Hi " give "  Hi\n ".
  auto it = std::partition_point(sections_.begin(), sections_.end(),
                                 [From](const TSection* s) { return s->StartCurs + s->Len <= From; });
  for (; it != sections_.end() && (*it)->StartCurs < To; ++it) {
    const TSection& s = **it;
    const int length = std::min(s.Len, static_cast<int>(s.Buff.size()));
    const int a = std::max(From, s.StartCurs), b = std::min(To, s.StartCurs + length);
    for (int p = a; p < b; ++p) {
      const int i = p - s.StartCurs;
      char16_t c = s.Buff[static_cast<size_t>(i)];
      if (isPlaceholderCode(c)) c = kObjectReplacement;
      else if (c == kLineBreakCode || (i == length - 1 && c == u' ')) c = u'\n';
      out[static_cast<size_t>(p - From)] = c;
    }
  }
  return out;
}

// A null link finds nothing.
const TOutlineNode* TOutline::findLink(const TUrlTarget* Link) const { return Link ? findIn(root_, Link) : nullptr; }

// The search descends into the first child whose range holds Position, and stops at the deepest
// such node. Children with empty ranges never match. A position outside every child range returns
// the root.
const TOutlineNode& TOutline::nodeAt(int Position) const {
  const TOutlineNode* node = &root_;
  for (;;) {
    const auto& children = node->Children;
    const auto inside = std::find_if(children.begin(), children.end(), [Position](const TOutlineNode& child) {
      return Position >= child.Start && Position < child.End;
    });
    if (inside == children.end()) return *node;
    node = &*inside;
  }
}

}  // namespace lumora::html

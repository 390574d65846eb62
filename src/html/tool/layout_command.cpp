/*
 * Writes a laid-out page as JSON lines, one object per line, each tagged with a "kind". The
 * document header comes first, then a depth-first walk of blocks, rules and tables with their
 * cells, and the text lines of sections. Each line is followed by the images, inline blocks and
 * form controls that sit at its character positions. writeLayout parses and lays out the page,
 * then TLayoutWriter only reads the result. The writer uses the metrics solely to measure
 * list-marker text. Nesting shows through "depth", which grows by one for each block, inline-block
 * or table cell entered.
 */
#include "html/tool/layout_command.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "html/model/html_blocks.h"
#include "html/parse/html_codepage.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/parse/html_parser.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

using json = nlohmann::ordered_json;

// Holds only the output stream and the metrics. Output order is exactly the order of the walk.
class TLayoutWriter {
 public:
  TLayoutWriter(std::ostream& Out, ITextMetrics& Metrics) : out_(Out), metrics_(Metrics) {}

  void document(const TSectionList& doc, int width) {
    write({{"kind", "document"}, {"width", width}, {"height", doc.DocumentHeight}, {"maxWidth", doc.DocumentMaxWidth}});
    // The document itself is the outermost cell, so its items are written at depth 0.
    cell(doc, 0);
  }

 private:
  // Compact single-line dump, with invalid UTF-8 replaced instead of throwing.
  void write(const json& line) { out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n'; }

  static const char* sideText(TSide side) {
    return side == TSide::Left ? "left" : side == TSide::Right ? "right" : "none";
  }
  static const char* positionText(TPositionKind kind) {
    return kind == TPositionKind::Relative ? "relative" : kind == TPositionKind::Absolute ? "absolute" : "static";
  }
  // Left, top, width, height, taken from the rectangle's edges.
  static json box(const TRect& r) { return json::array({r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}); }

  void cell(const TCellBasic& Cell, int depth) {
    for (const auto& item : Cell.Items) this->item(*item, depth);
  }

  // Items of none of these four kinds write nothing.
  void item(const TSectionBase& Item, int depth) {
    if (const auto* block = dynamic_cast<const TBlock*>(&Item)) return this->block(*block, depth);
    if (const auto* section = dynamic_cast<const TSection*>(&Item)) return this->section(*section, depth);
    if (const auto* rule = dynamic_cast<const THorzLine*>(&Item)) {
      write({{"kind", "rule"},
             {"x", rule->XPosition},
             {"y", rule->ContentTop},
             {"w", rule->HRWidth},
             {"h", rule->VSize}});
      return;
    }
    if (const auto* table = dynamic_cast<const ThtmlTable*>(&Item)) return this->table(*table, depth);
  }

  void block(const TBlock& Block, int depth) {
    // A hidden block writes neither itself nor anything inside it.
    if (Block.DisplayNone) return;
    // The tag is TagClass up to its first "."; with no "." it is the whole string. For example
    // "p.note" gives "P" after upper-casing. The body block is always reported as BODY.
    std::string tag =
        dynamic_cast<const TBodyBlock*>(&Block) ? "body" : Block.TagClass.substr(0, Block.TagClass.find('.'));
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const TRect& b = Block.BorderBox;
    write({{"kind", "block"},
           {"tag", tag},
           {"depth", depth},
           {"x", b.Left},
           {"y", b.Top},
           {"w", b.Right - b.Left},
           {"h", b.Bottom - b.Top},
           {"content", box(Block.ContentBox)},
           {"float", sideText(Block.FloatLR)},
           {"position", positionText(Block.Positioning)}});
    // A list item's marker line follows its block line and comes before its contents.
    if (const auto* item = dynamic_cast<const TBlockLI*>(&Block)) marker(*item);
    cell(*Block.MyCell, depth + 1);
  }

  // Marker x is measured from the item's content left edge. Graphic markers use fixed offsets: 15
  // for disc and square, 16 for circle and image. A text marker ends 10 pixels short of the
  // content: with content left 40 and text width 12, x is 18. The baseline is FirstLineHt as
  // stored.
  void marker(const TBlockLI& item) {
    const int contentX = item.ContentBox.Left;
    const int baseline = item.FirstLineHt;
    switch (item.Marker) {
      case TBlockLI::TMarker::None: return;
      case TBlockLI::TMarker::Disc:
        write({{"kind", "marker"}, {"text", "disc"}, {"x", contentX - 15}, {"baseline", baseline}});
        return;
      case TBlockLI::TMarker::Circle:
        write({{"kind", "marker"}, {"text", "circle"}, {"x", contentX - 16}, {"baseline", baseline}});
        return;
      case TBlockLI::TMarker::Square:
        write({{"kind", "marker"}, {"text", "square"}, {"x", contentX - 15}, {"baseline", baseline}});
        return;
      case TBlockLI::TMarker::Image:
        write({{"kind", "marker"}, {"text", "image"}, {"x", contentX - 16}, {"baseline", baseline}});
        return;
      default: {
        const std::string text = item.markerText();
        std::u16string wide(text.begin(), text.end());
        int width = 0;
        // With no cell, or no section with a font, width stays 0 and the text marker sits 10
        // pixels left of the content.
        if (item.MyCell) {
          // The marker font is the item's font: the first run of its first section.
          for (const auto& content : item.MyCell->Items) {
            if (const auto* s = dynamic_cast<const TSection*>(content.get()); s && !s->Fonts.empty()) {
              width = textExtent(metrics_, s->Fonts.front()->TheFont, wide, nullptr);
              break;
            }
          }
        }
        write({{"kind", "marker"}, {"text", text}, {"x", contentX - 10 - width}, {"baseline", baseline}});
      }
    }
  }

  void section(const TSection& Section, int depth) {
    for (const LineRec& line : Section.Lines) {
      // A zero-length line writes nothing, and neither do the objects of this section.
      if (line.Ln == 0) continue;  // room left below floats or for a clear
      // Trailing spaces and line breaks are trimmed from the text and the width. For example,
      // Start 0 and Ln 4 over "ab  " gives end 2.
      int end = line.Start + line.Ln;
      while (end > line.Start && (Section.Buff[static_cast<size_t>(end - 1)] == u' ' ||
                                  Section.Buff[static_cast<size_t>(end - 1)] == kLineBreakCode))
        --end;
      std::u16string text;
      for (int i = line.Start; i < end; ++i) {
        const char16_t c = Section.Buff[static_cast<size_t>(i)];
        // Object, form-control and line-break codes are placeholders in the buffer. They are left
        // out of the text, and the objects' own boxes follow the line.
        if (c != kObjectCode && c != kFormControlCode && c != kLineBreakCode) text += c;
      }
      int width = Section.piecesWidth(line.Start, end);
      // A line broken at a soft hyphen also counts the hyphen's width at its last character, taken
      // before trimming.
      if (line.Shy) width += Section.hyphenWidthAt(line.Start + line.Ln - 1);
      // Height includes the space above and below. With Y 100, SpaceBefore 4, LineHt 18 and
      // Descent 4, the baseline is 118.
      write({{"kind", "line"},
             {"depth", depth},
             {"x", Section.DrawX + line.LineIndent},
             {"y", line.Y},
             {"w", width},
             {"h", line.LineHt + line.SpaceBefore + line.SpaceAfter},
             {"baseline", line.Y + line.SpaceBefore + line.LineHt - line.Descent},
             {"text", wideToUtf8(text)},
             {"hyphen", line.Shy}});
      for (const auto& o : Section.Images) {
        // Each object is written under the line whose range [Start, Start+Ln) holds its position.
        // Every line scans every object.
        if (o->Pos < line.Start || o->Pos >= line.Start + line.Ln) continue;
        if (const auto* box = dynamic_cast<const TInlineBlockObj*>(o.get())) {
          // Its box, then what is in it.
          write({{"kind", "inline-block"},
                 {"x", o->DrawX},
                 {"y", o->DrawY},
                 {"w", o->ImageWidth},
                 {"h", o->ImageHeight}});
          // An inline block's contents follow its box, one level deeper.
          cell(*box->Content, depth + 1);
          continue;
        }
        std::string src;
        // Objects that are not images are written with an empty src.
        if (const auto* img = dynamic_cast<const TImageObj*>(o.get())) src = img->Source;
        write({{"kind", "image"},
               {"x", o->DrawX},
               {"y", o->DrawY},
               {"w", o->ImageWidth},
               {"h", o->ImageHeight},
               {"src", src},
               {"float", sideText(o->Floating)}});
      }
      for (const TFormControlObj* fc : Section.FormControls.Items) {
        // Form controls are also written under the line holding their position.
        if (fc->Pos < line.Start || fc->Pos >= line.Start + line.Ln) continue;
        write({{"kind", "control"},
               {"type", controlType(*fc)},
               {"x", fc->XValue},
               {"y", fc->TopValue},
               {"w", fc->Width},
               {"h", fc->Height}});
      }
    }
  }

  // The first matching control class decides the name, and unmatched controls are "hidden". Both a
  // file edit and a Browse button report "file".
  static std::string controlType(const TFormControlObj& control) {
    if (const auto* edit = dynamic_cast<const TEditFormControlObj*>(&control))
      return edit->Password ? "password" : edit->EditType == "file" ? "file" : "text";
    if (dynamic_cast<const TCheckBoxFormControlObj*>(&control)) return "checkbox";
    if (dynamic_cast<const TRadioButtonFormControlObj*>(&control)) return "radio";
    if (dynamic_cast<const TImageFormControlObj*>(&control)) return "image";
    if (const auto* button = dynamic_cast<const TButtonFormControlObj*>(&control)) {
      switch (button->Which) {
        case TButtonFormControlObj::TButtonKind::Submit: return "submit";
        case TButtonFormControlObj::TButtonKind::Reset: return "reset";
        case TButtonFormControlObj::TButtonKind::Browse: return "file";
        case TButtonFormControlObj::TButtonKind::Button: return "button";
      }
    }
    if (dynamic_cast<const TComboFormControlObj*>(&control)) return "select";
    if (dynamic_cast<const TListBoxFormControlObj*>(&control)) return "listbox";
    if (dynamic_cast<const TTextAreaFormControlObj*>(&control)) return "textarea";
    return "hidden";
  }

  void table(const ThtmlTable& Table, int depth) {
    // The table line comes first, then one line per cell, row by row. Each cell is followed by its
    // contents.
    write({{"kind", "table"},
           {"x", Table.TableLeft},
           {"y", Table.ContentTop},
           {"w", Table.TableWidth},
           {"h", Table.TableHeight},
           {"rows", Table.Rows.size()},
           {"cols", Table.ColumnCount}});
    // Cell boxes from the column edges and the row tops, the spacing around each left out.
    std::vector<int> lefts(1, Table.CellSpacing);
    // lefts[i] is column i's left edge relative to TableLeft. For example, spacing 2 with widths
    // 50 and 30 gives {2, 52, 82}.
    for (const int w : Table.Widths) lefts.push_back(lefts.back() + w);
    int rowTop = Table.ContentTop;
    for (size_t r = 0; r < Table.Rows.size(); ++r) {
      const auto& row = *Table.Rows[r];
      for (size_t c = 0; c < row.Cells.size(); ++c) {
        const TCellObj& cell = *row.Cells[c];
        // A cell without a positive ColSpan writes nothing, and neither does its content.
        if (cell.ColSpan <= 0) continue;
        // A span running past the last column is cut at the last edge. For example, c 1 with
        // ColSpan 2 and lefts {2, 52, 82} gives last 2, x TableLeft+52 and w 82-52-2 = 28.
        const size_t last = std::min(c + static_cast<size_t>(cell.ColSpan), lefts.size() - 1);
        const int x = Table.TableLeft + (c < lefts.size() ? lefts[c] : lefts.back());
        const int w = (last < lefts.size() ? lefts[last] : lefts.back()) -
                      (c < lefts.size() ? lefts[c] : lefts.back()) - Table.CellSpacing;
        write({{"kind", "cell"},
               {"row", r},
               {"col", c},
               {"rowSpan", cell.RowSpan},
               {"colSpan", cell.ColSpan},
               {"x", x},
               {"y", rowTop + Table.CellSpacing},
               {"w", w},
               {"h", cell.SpannedHeight - Table.CellSpacing}});
        if (cell.Cell) this->cell(*cell.Cell, depth + 1);
      }
      // Row tops accumulate from the table's content top by each row's height.
      rowTop += row.Height;
    }
  }

  std::ostream& out_;
  ITextMetrics& metrics_;
};

}  // namespace

// Sets the viewport size before defaults and parsing, so the page is built for this width and a
// height of 600. Returns 1 if the stream has failed, 0 otherwise.
int writeLayout(const std::string& path, const std::string& document, THtmlHost& host, int width, std::ostream& out) {
  TSectionList doc(&host);
  doc.DocumentPath = std::filesystem::absolute(path).generic_string();
  host.ViewportWidth = width;
  host.ViewportHeight = 600;  // the height the page is laid out for below
  doc.SetDefaults();
  ParseHtmlText(document, doc);
  int scrollWidth = 0;
  doc.LayOut(*host.Metrics, 600, width, scrollWidth);
  TLayoutWriter(out, *host.Metrics).document(doc, width);
  out.flush();
  return out ? 0 : 1;
}

}  // namespace lumora::html

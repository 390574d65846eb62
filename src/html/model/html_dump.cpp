/*
 * Renders a built document as text in two ways: TDumper writes an indented tree of the model, and
 * TTextWriter writes the page's reading text one line per section. Both walk a cell's items in
 * order and pick each item's kind with dynamic_cast, recursing into the cells of blocks, table
 * cells and inline blocks. TDumper gets deeper with each level and adds two spaces of indent per
 * level. After the content it appends the forms, image maps and the name table. Each public entry
 * point builds a fresh writer per call, so no output is shared between calls.
 */
#include "html/model/html_dump.h"

#include <cstdio>
#include <sstream>

#include "html/model/html_blocks.h"
#include "html/parse/html_codepage.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"

namespace lumora::html {

namespace {

// The low byte is printed first, so 0x0000FF gives "#ff0000". Alpha below 255 adds two more hex
// digits at offset 7 (0x80 alpha gives "#ff000080"). The ten-byte buffer holds those nine
// characters and the terminator. kColorNone and system colours are matched before any byte is
// read.
std::string colorText(TColor c) {
  if (c == kColorNone) return "none";
  if ((c & kSystemColorFlag) == kSystemColorFlag) return "sys:" + std::to_string(c & 0xFF);
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  if (const int alpha = colorAlpha(c); alpha < 255) std::snprintf(buf + 7, 3, "%02x", alpha);  // translucent
  return buf;
}

// Only quotes, backslashes and bytes below 32 are escaped, control bytes as \xNN. Bytes from 128
// up pass through unchanged, so UTF-8 text stays readable.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
      out += buf;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The document's special codes get short escapes ahead of the generic below-32 case. Plain
// characters gather in a run that is converted to UTF-8 and flushed before each escape, so the
// output keeps the input's order.
std::string QuoteText(std::u16string_view s) {
  std::string out = "\"";
  std::u16string run;
  const auto flush = [&] {
    out += wideToUtf8(run);
    run.clear();
  };
  for (const char16_t c : s) {
    const char* esc = nullptr;
    char buf[8];
    switch (c) {
      case kLineBreakCode: esc = "\\n"; break;
      case kObjectCode: esc = "\\o"; break;
      case kFormControlCode: esc = "\\c"; break;
      case kNoBreakSpace: esc = "\\_"; break;
      case u'"': esc = "\\\""; break;
      case u'\\': esc = "\\\\"; break;
      default:
        if (c < 32) {
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
          esc = buf;
        }
        break;
    }
    if (esc) {
      flush();
      out += esc;
    } else {
      run += c;
    }
  }
  flush();
  return out + "\"";
}

// An int value may be one of three sentinels printed as "-", "auto" and "p". A double prints in
// default stream format, a string as it stands, and any other alternative as "-".
std::string boxValue(const TPropValue& v) {
  if (const int* n = std::get_if<int>(&v)) {
    if (*n == kUnsetLength) return "-";
    if (*n == kAutoLength) return "auto";
    if (*n == kParagraphSpace) return "p";
    return std::to_string(*n);
  }
  if (const double* d = std::get_if<double>(&v)) {
    std::ostringstream o;
    o << *d;
    return o.str();
  }
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return "-";
}

const char* sideText(TSide s) {
  switch (s) {
    case TSide::Left: return "left";
    case TSide::Right: return "right";
    case TSide::Both: return "both";
    default: return "none";
  }
}

const char* markerName(TBlockLI::TMarker m) {
  switch (m) {
    case TBlockLI::TMarker::Disc: return "disc";
    case TBlockLI::TMarker::Circle: return "circle";
    case TBlockLI::TMarker::Square: return "square";
    case TBlockLI::TMarker::Decimal: return "decimal";
    case TBlockLI::TMarker::LowerAlpha: return "lower-alpha";
    case TBlockLI::TMarker::UpperAlpha: return "upper-alpha";
    case TBlockLI::TMarker::LowerRoman: return "lower-roman";
    case TBlockLI::TMarker::UpperRoman: return "upper-roman";
    case TBlockLI::TMarker::Image: return "image";
    default: return "none";
  }
}

// A negative value means no size was given and prints "-". For example, 50 with percent set prints
// "50%".
std::string sizeText(int v, bool percent) {
  if (v < 0) return "-";
  return std::to_string(v) + (percent ? "%" : "");
}

// Collects the whole dump in out_. The recursive methods pass depth + 1 to their children, so
// nesting shows only as indentation.
class TDumper {
 public:
  explicit TDumper(const TSectionList& Doc) : Doc(Doc) {}
  std::string run();

 private:
  // Depth 3, for example, gives six leading spaces.
  void Line(int depth, const std::string& text) {
    out_ << std::string(static_cast<size_t>(depth) * 2, ' ') << text << '\n';
  }
  void Cell(const TCellBasic& cell, int depth);
  void Item(const TSectionBase& item, int depth);
  void Block(const TBlock& b, int depth);
  void Section(const TSection& s, int depth);
  void Table(const ThtmlTable& t, int depth);
  std::string Control(const TFormControlObj& c);

  const TSectionList& Doc;
  std::ostringstream out_;
};

// The document line and the sections after its content sit at depth 0, with the content itself at
// depth 1. Forms, maps and names follow in that order, each with its children at depth 1.
std::string TDumper::run() {
  Line(0, "document title=" + Quote(wideToUtf8(Doc.Title)) + " base=" + Quote(Doc.BaseUrl) +
              " target=" + Quote(Doc.BaseTarget) + " background=" + colorText(Doc.Background) +
              " bgimage=" + Quote(Doc.BackgroundUrl) + " too-many-links=" + (Doc.TooManyLinks ? "yes" : "no"));
  Cell(Doc, 1);
  // A form is identified only by its index in htmlFormList.
  for (size_t i = 0; i < Doc.htmlFormList.size(); ++i) {
    const ThtmlForm& f = *Doc.htmlFormList[i];
    Line(0, "form " + std::to_string(i) + " method=" + Quote(f.Method) + " action=" + Quote(f.Action) +
                " target=" + Quote(f.Target) + " enctype=" + Quote(f.EncType));
    for (const auto& c : f.ControlList) Line(1, Control(*c));
  }
  for (const auto& m : Doc.MapList) {
    Line(0, "map " + Quote(wideToUtf8(m->MapName())) + " areas=" + std::to_string(m->areaCount()));
    for (const TMapItem::Area& area : m->areas()) {
      using Shape = TAreaRegion::Shape;
      // Any shape other than Rect or Ellipse is printed as "poly", and Ellipse is printed as
      // "circle".
      const Shape shape = area.Region.shape();
      Line(1, std::string("area shape=") +
                  (shape == Shape::Rect      ? "rect"
                   : shape == Shape::Ellipse ? "circle"
                                             : "poly") +
                  " href=" + Quote(wideToUtf8(area.Href)) + " target=" + Quote(wideToUtf8(area.Target)) +
                  " title=" + Quote(wideToUtf8(area.Title)));
    }
  }
  // Names come out in the map's key order. An object that is neither an item, a floating object
  // nor a form control is printed as TChPosObj.
  for (const auto& [name, entry] : Doc.IDNameList.Entries()) {
    const char* cls = "TChPosObj";
    if (auto* item = dynamic_cast<const TSectionBase*>(entry.Object)) cls = item->className();
    else if (auto* obj = dynamic_cast<const TFloatingObj*>(entry.Object)) cls = obj->className();
    else if (auto* ctl = dynamic_cast<const TFormControlObj*>(entry.Object)) cls = ctl->className();
    Line(0, "name " + Quote(name) + " -> " + cls);
  }
  return out_.str();
}

void TDumper::Cell(const TCellBasic& cell, int depth) {
  for (const auto& item : cell.Items) Item(*item, depth);
}

// The first cast that matches decides how the item is printed. Kinds without a case of their own,
// such as TPage, print only their class name.
void TDumper::Item(const TSectionBase& item, int depth) {
  if (auto* b = dynamic_cast<const TBlock*>(&item)) return Block(*b, depth);
  if (auto* s = dynamic_cast<const TSection*>(&item)) return Section(*s, depth);
  if (auto* t = dynamic_cast<const ThtmlTable*>(&item)) return Table(*t, depth);
  if (auto* h = dynamic_cast<const THorzLine*>(&item)) {
    // Align 5 prints left, 6 prints right, and any other value prints center.
    const char* align = h->Align == 5 ? "left" : h->Align == 6 ? "right" : "center";
    Line(depth, std::string("THorzLine size=") + std::to_string(h->VSize) + " align=" + align +
                    " width=" + sizeText(h->WidthAttr, h->PercentWidth) + " color=" + colorText(h->Color) +
                    (h->NoShade ? " noshade" : ""));
    return;
  }
  Line(depth, item.className());
}

// Margins are printed top, right, bottom, left. Top and bottom come from the block's TopMargin and
// BottomMargin fields, with "p" added when the paragraph flag is set; left and right come from
// MargArrayO. List and table-block details follow on the same line, and the block's cell goes one
// level deeper.
void TDumper::Block(const TBlock& b, int depth) {
  const auto& m = b.MargArrayO;
  std::string s = std::string(b.className()) + " tag=" + Quote(b.TagClass) +
                  " display=" + (b.DisplayNone ? "none" : "block") + " float=" + sideText(b.FloatLR) + " position=" +
                  (b.Positioning == TPositionKind::Absolute   ? "absolute"
                   : b.Positioning == TPositionKind::Relative ? "relative"
                                                              : "static");
  s += " margin=" + std::to_string(b.TopMargin) + (b.TopIsParagraph ? "p" : "") + "," + boxValue(m[MarginRight]) + "," +
       std::to_string(b.BottomMargin) + (b.BottomIsParagraph ? "p" : "") + "," + boxValue(m[MarginLeft]);
  s += " padding=" + boxValue(m[PaddingTop]) + "," + boxValue(m[PaddingRight]) + "," + boxValue(m[PaddingBottom]) +
       "," + boxValue(m[PaddingLeft]);
  s += " border=" + boxValue(m[BorderTopWidth]) + "," + boxValue(m[BorderRightWidth]) + "," +
       boxValue(m[BorderBottomWidth]) + "," + boxValue(m[BorderLeftWidth]);
  s += " align=" + Quote(b.TextAlign);
  if (auto* li = dynamic_cast<const TBlockLI*>(&b)) {
    const char* kind = li->ListKind == TListKind::Ordered      ? "ordered"
                       : li->ListKind == TListKind::Unordered  ? "unordered"
                       : li->ListKind == TListKind::Definition ? "definition"
                                                               : "none";
    s += std::string(" list=") + kind + " item=" + Quote(li->ItemTag) + " number=" + std::to_string(li->listNumb) +
         " type=" + Quote(std::string(1, li->ListType)) + " level=" + std::to_string(li->ListLevel) +
         " marker=" + markerName(li->Marker) + " text=" + Quote(li->markerText());
  }
  if (auto* tb = dynamic_cast<const TTableBlock*>(&b)) {
    // A percent width is kept in tenths, so WidthAttr 500 prints "50%".
    std::string width = tb->AsPercent ? std::to_string(tb->WidthAttr / 10) + "%" : std::to_string(tb->WidthAttr);
    s += " width=" + width + " placement=" + std::to_string(tb->Justify) + " hspace=" + std::to_string(tb->HSpace) +
         " vspace=" + std::to_string(tb->VSpace);
    if (tb->BkGnd) s += " bgcolor=" + colorText(tb->BkColor);
  }
  Line(depth, s);
  Cell(*b.MyCell, depth + 1);
}

// Justify and ClearAttr are clamped before indexing, so out-of-range values print as the nearest
// end of each table. Justify 0 and 1 both print left.
void TDumper::Section(const TSection& sec, int depth) {
  static const char* kJustify[] = {"left", "left", "center", "right", "justify"};
  static const char* kClear[] = {"none", "left", "right", "both"};
  std::string s = std::string(sec.className()) + " text=" + QuoteText(sec.Buff);
  // Preformatted sections leave out justify, clear and the no-break marker.
  if (!sec.isPreformatted()) {
    s += std::string(" justify=") + kJustify[std::clamp(sec.Justify, 0, 4)] +
         " clear=" + kClear[std::clamp(sec.ClearAttr, 0, 3)];
    if (sec.Brk.find('n') != std::string::npos) s += " nobreak-text";
  }
  Line(depth, s);
  // Each font run prints its start position, font, size in points, style words, colour and any
  // link target.
  for (const auto& f : sec.Fonts) {
    std::ostringstream size;
    size << f->SizePoints;
    std::string r = "run " + std::to_string(f->Pos) + " " + Quote(f->TheFont.Name) + " " + size.str() + "pt";
    if (f->TheFont.Style & kFontBold) r += " bold";
    if (f->TheFont.Style & kFontItalic) r += " italic";
    if (f->TheFont.Style & kFontUnderline) r += " underline";
    if (f->TheFont.Style & kFontStrikeOut) r += " strike";
    r += " " + colorText(f->TheFont.Color);
    if (f->hasLink()) {
      r += " link=" + Quote(f->UrlTarget->Url);
      if (!f->UrlTarget->Target.empty()) r += " target=" + Quote(f->UrlTarget->Target);
    }
    Line(depth + 1, r);
  }
  // Images holds objects of several kinds. Anything other than an image, panel or inline block
  // prints nothing, and an inline block's own cell goes two levels below the section.
  for (const auto& o : sec.Images) {
    if (auto* img = dynamic_cast<const TImageObj*>(o.get())) {
      std::string r = "image " + std::to_string(img->Pos) + " src=" + Quote(img->Source) +
                      " alt=" + Quote(wideToUtf8(img->Alt)) + " align=" + std::to_string(img->VertAlign) +
                      " float=" + sideText(img->Floating) + " width=" + sizeText(img->SpecWidth, img->PercentWidth) +
                      " height=" + sizeText(img->SpecHeight, img->PercentHeight);
      if (img->UseMap) r += " map=" + Quote(img->MapName);
      Line(depth + 1, r);
    } else if (auto* panel = dynamic_cast<const TPanelObj*>(o.get())) {
      Line(depth + 1, "panel " + std::to_string(panel->Pos) + " name=" + Quote(panel->Name));
    } else if (auto* box = dynamic_cast<const TInlineBlockObj*>(o.get())) {
      Line(depth + 1, "inline-block " + std::to_string(box->Pos) + " align=" + std::to_string(box->VertAlign));
      Cell(*box->Content, depth + 2);
    }
  }
  for (const TFormControlObj* c : sec.FormControls.Items)
    Line(depth + 1, "control " + std::to_string(c->Pos) + " " + c->className() + " name=" + Quote(c->Name));
}

// Each row goes one level below the table, its cells two levels below, and the cells' content
// three levels below.
void TDumper::Table(const ThtmlTable& t, int depth) {
  Line(depth, "ThtmlTable border=" + std::to_string(t.BorderWidth) + " cellpadding=" + std::to_string(t.CellPadding) +
                  " cellspacing=" + std::to_string(t.CellSpacing) + " colspecs=" + std::to_string(t.ColSpecs.size()));
  static const char* kRowType[] = {"body", "head", "foot"};
  for (const auto& row : t.Rows) {
    // RowType is clamped to the three names, so any value above 2 prints as foot.
    std::string r = std::string("row type=") + kRowType[std::clamp(row->RowType, 0, 2)];
    if (row->BkGnd) r += " bgcolor=" + colorText(row->BkColor);
    // A pixel height takes precedence, and the percent height is printed only when no positive
    // pixel height exists.
    if (row->RowHeight > 0) r += " height=" + std::to_string(row->RowHeight);
    else if (row->RowHeightPercent > 0) r += " height=" + std::to_string(row->RowHeightPercent) + "%";
    Line(depth + 1, r);
    for (const auto& cell : row->Cells) {
      std::string c = std::string("cell ") + (cell->IsTH ? "th" : "td") + " colspan=" + std::to_string(cell->ColSpan) +
                      " rowspan=" + std::to_string(cell->RowSpan) + " valign=" + std::to_string(cell->VAlign);
      // Width is printed only when it is positive, with percents in tenths as for table blocks.
      if (cell->WidthAttr > 0)
        c += " width=" +
             (cell->AsPercent ? std::to_string(cell->WidthAttr / 10) + "%" : std::to_string(cell->WidthAttr));
      if (cell->Cell->BkGnd) c += " bgcolor=" + colorText(cell->Cell->BkColor);
      if (!cell->Cell->Url.empty()) c += " href=" + Quote(cell->Cell->Url);
      if (!cell->TextAlign.empty()) c += " align=" + Quote(cell->TextAlign);
      Line(depth + 2, c);
      Cell(*cell->Cell, depth + 3);
    }
  }
}

// Every control gets its class, name and value. The extras come from the first control kind its
// cast matches, and the disabled and readonly flags go last.
std::string TDumper::Control(const TFormControlObj& c) {
  std::string s = std::string(c.className()) + " name=" + Quote(c.Name) + " value=" + Quote(c.Value);
  if (auto* e = dynamic_cast<const TEditFormControlObj*>(&c)) {
    s += " type=" + Quote(e->EditType) + " size=" + std::to_string(e->EditSize) + " text=" + Quote(e->Text);
    if (e->Password) s += " password";
  } else if (auto* b = dynamic_cast<const TButtonFormControlObj*>(&c)) {
    static const char* kKinds[] = {"submit", "reset", "button", "browse"};
    s += std::string(" kind=") + kKinds[static_cast<int>(b->Which)] + " caption=" + Quote(b->Caption);
  } else if (auto* cb = dynamic_cast<const TCheckBoxFormControlObj*>(&c)) {
    s += cb->Checked ? " checked" : "";
  } else if (auto* r = dynamic_cast<const TRadioButtonFormControlObj*>(&c)) {
    s += std::string(r->Checked ? " checked" : "") + (r->TabStop ? " tabstop" : "");
  } else if (auto* lb = dynamic_cast<const TListBoxFormControlObj*>(&c)) {
    s += " size=" + std::to_string(lb->LBSize) + (lb->Multiple ? " multiple" : "") + " options=";
    // Options print as "text"="value" joined by commas, with "*" after each selected one.
    // SelectedItems may be shorter than the option list, so its index is checked first.
    for (size_t i = 0; i < lb->TheOptions.count(); ++i) {
      if (i) s += ",";
      s += Quote(lb->TheOptions.Text(i)) + "=" + Quote(lb->TheOptions.option(i).Value);
      if (i < lb->SelectedItems.size() && lb->SelectedItems[i]) s += "*";
    }
  } else if (auto* ta = dynamic_cast<const TTextAreaFormControlObj*>(&c)) {
    static const char* kWrap[] = {"off", "soft", "hard"};
    s += " rows=" + std::to_string(ta->Rows) + " cols=" + std::to_string(ta->Cols) +
         " wrap=" + kWrap[static_cast<int>(ta->Wrap)] + " text=" + Quote(ta->TheText);
  }
  if (c.Disabled) s += " disabled";
  if (c.ReadOnly) s += " readonly";
  return s;
}

// --- Reading text ---

class TTextWriter {
 public:
  // Writes plain text only: no tree, no attributes, one output line per non-empty section.
  std::string run(const TSectionList& doc) {
    Cell(doc);
    return out_;
  }

 private:
  void Cell(const TCellBasic& cell) {
    for (const auto& item : cell.Items) Item(*item);
  }
  // A list item's marker waits in prefix_ until the first line written inside the item, which
  // consumes it. The prefix is then cleared, so an item without text passes no marker on to the
  // next line. An empty marker text becomes "* ".
  void Item(const TSectionBase& item) {
    if (auto* li = dynamic_cast<const TBlockLI*>(&item)) {
      if (li->Marker != TBlockLI::TMarker::None) {
        const std::string marker = li->markerText();
        prefix_ = marker.empty() ? "* " : marker + " ";
      }
      Cell(*li->MyCell);
      prefix_.clear();
      return;
    }
    // A block with DisplayNone is skipped together with everything inside it.
    if (auto* b = dynamic_cast<const TBlock*>(&item)) {
      if (!b->DisplayNone) Cell(*b->MyCell);
      return;
    }
    // Table text follows row by row and cell by cell, one line per section, with no column
    // separators.
    if (auto* t = dynamic_cast<const ThtmlTable*>(&item)) {
      for (const auto& row : t->Rows)
        for (const auto& c : row->Cells) Cell(*c->Cell);
      return;
    }
    // Object and control codes are dropped. The line-break code becomes a newline and a no-break
    // space becomes a plain space.
    if (auto* s = dynamic_cast<const TSection*>(&item)) {
      std::u16string text;
      for (char16_t c : s->Buff) {
        if (c == kObjectCode || c == kFormControlCode) continue;
        if (c == kLineBreakCode) c = u'\n';
        if (c == kNoBreakSpace) c = u' ';
        text += c;
      }
      // Preformatted text keeps its leading spaces and loses only one trailing space. It is
      // written even when empty, so blank preformatted lines survive.
      if (s->isPreformatted()) {
        if (!text.empty() && text.back() == u' ') text.pop_back();
        line(text);
      } else {
        // Without their objects and controls, lines may start or end with spaces or hold nothing at all.
        const size_t first = text.find_first_not_of(u' ');
        // Other text is trimmed of spaces at both ends and skipped when nothing is left. For
        // example, "  ab " gives first 2 and last 3, so substr(2, 2) is "ab".
        if (first != std::u16string::npos) line(text.substr(first, text.find_last_not_of(u' ') - first + 1));
      }
      // The text of the inline blocks standing in the line (a row of navigation boxes) comes after it.
      for (const auto& object : s->Images)
        if (auto* box = dynamic_cast<const TInlineBlockObj*>(object.get()); box && box->Block) Item(*box->Block);
    }
  }
  // Clearing the prefix here means a list marker appears on one line only.
  void line(const std::u16string& text) {
    out_ += prefix_ + wideToUtf8(text) + "\n";
    prefix_.clear();
  }

  std::string out_;
  std::string prefix_;
};

}  // namespace

// A new dumper per call, so each dump starts from an empty stream.
std::string dumpDocument(const TSectionList& document) { return TDumper(document).run(); }

// A new writer per call, so no list prefix carries over from an earlier document.
std::string documentText(const TSectionList& document) { return TTextWriter().run(document); }

}  // namespace lumora::html

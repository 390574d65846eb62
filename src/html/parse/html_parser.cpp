#include "html/parse/html_parser.h"

#include <algorithm>
#include <bitset>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/paths.h"
#include "html/style/css_attr.h"
#include "html/style/css_parser.h"
#include "html/model/html_blocks.h"
#include "html/parse/html_codepage.h"
#include "html/parse/html_doctype.h"
#include "html/parse/html_first_letter.h"
#include "html/model/html_forms.h"
#include "html/parse/html_parser_internal.h"
#include "html/parse/html_tree_builder.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"
#include "url/url_utils.h"

namespace lumora::html {

TSymbSet syms(std::initializer_list<Symb> list) {
  TSymbSet s;
  for (Symb sy : list) s.set(sy);
  return s;
}

const TSymbSet& inlineGroup() {
  static const TSymbSet s = syms(
      {BSy,        BEndSy,        ISy,        IEndSy,      BrSy,        EmSy,       EmEndSy,   StrongSy, StrongEndSy,
       USy,        UEndSy,        CiteSy,     CiteEndSy,   VarSy,       VarEndSy,   TTSy,      TTEndSy,  CodeSy,
       CodeEndSy,  KbdSy,         KbdEndSy,   SampSy,      SampEndSy,   ImgSy,      ASy,       AEndSy,   InputSy,
       TextAreaSy, TextAreaEndSy, SelectSy,   FontSy,      FontEndSy,   BaseFontSy, SubSy,     SubEndSy, SupSy,
       SupEndSy,   BigSy,         BigEndSy,   SmallSy,     SmallEndSy,  MapSy,      PageSy,    ScriptSy, ScriptEndSy,
       SSy,        SEndSy,        StrikeSy,   StrikeEndSy, PanelSy,     NoBrSy,     NoBrEndSy, WbrSy,    SpanSy,
       SpanEndSy,  LabelSy,       LabelEndSy, ObjectSy,    ObjectEndSy, TextSy,     UnknownSy});
  return s;
}

const TSymbSet& flowGroup() {
  static const TSymbSet s = inlineGroup() | syms({HSy, HEndSy, HrSy, PreSy, PreEndSy, TableSy});
  return s;
}

const TSymbSet& listGroup() {
  static const TSymbSet s = syms({OLSy, ULSy, DirSy, MenuSy, DLSy});
  return s;
}

const TSymbSet& divisionGroup() {
  static const TSymbSet s = syms({AddressSy, BlockQuoteSy, CenterSy, FormSy, DivSy});
  return s;
}

const TSymbSet& cellTerminators() {
  // Row groups end a cell too: pages leave cells open before THEAD, TBODY and TFOOT as often as before TR.
  static const TSymbSet s = syms({TableEndSy, TDSy, TDEndSy, TRSy, TREndSy, THSy, THEndSy, CaptionSy, CaptionEndSy,
                                  ColSy, ColGroupSy, THeadSy, TBodySy, TFootSy, THeadEndSy, TBodyEndSy, TFootEndSy});
  return s;
}

// Inline elements that only push and pop a property set named after the tag.
bool isSimpleInline(Symb sy) {
  switch (sy) {
    case BSy:
    case ISy:
    case EmSy:
    case StrongSy:
    case USy:
    case CiteSy:
    case VarSy:
    case SSy:
    case StrikeSy:
    case TTSy:
    case CodeSy:
    case KbdSy:
    case SampSy:
    case SpanSy:
    case LabelSy:
    case SubSy:
    case SupSy:
    case BigSy:
    case SmallSy: return true;
    default: return false;
  }
}

Symb startOf(Symb endSy) {
  for (const TagEntry& t : tagTable())
    if (t.EndSy == endSy) return t.StartSy;
  return UnknownSy;
}

Symb endOf(Symb startSy) {
  for (const TagEntry& t : tagTable())
    if (t.StartSy == startSy) return t.EndSy;
  return UnknownSy;
}

std::string tagLower(Symb sy) { return lowerAscii(tagName(sy)); }

bool isBlankText(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\n'; });
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\r\n";
    out += l;
  }
  return out;
}

// "left", "center", "right", "justify" from an ALIGN value ("middle" is centre); empty for anything else.
std::string alignHint(std::string_view value) {
  const std::string v = lowerAscii(trimAscii(value));
  if (v == "left" || v == "center" || v == "right" || v == "justify") return v;
  if (v == "middle") return "center";
  return {};
}

int VAlignCode(std::string_view value) {
  const std::string v = lowerAscii(trimAscii(value));
  if (v == "top") return 1;
  if (v == "middle") return 2;
  if (v == "baseline") return 3;
  if (v == "bottom") return 4;
  return 0;
}

TAttributeList THtmlParser::attrs() const { return utf8Attributes(L.Attributes); }

bool THtmlParser::push(std::string_view tag, const TAttributeList* A, std::string_view pseudo, bool inlineStyle) {
  if (Stack.count() >= kMaxPropStack) return false;
  TProperties& pushed = Stack.push(styledSet(tag, A, pseudo));
  if (inlineStyle) noteInlineBox(pushed);
  // A grid box's items are no line of the blocks around it: they stop waiting for their first letter and line.
  if (Doc.Styles.standardsSpacing() && displaysAsGrid(pushed)) {
    FirstLetters.clear();
    FirstLines.clear();
  }
  if (Doc.Styles.hasPseudoElementRules("first-letter") && holdsFirstLetter(tag, pushed))
    FirstLetters.push_back(pushed.serialNumber());
  if (Doc.Styles.hasPseudoElementRules("first-line") && holdsFirstLetter(tag, pushed))
    FirstLines.push_back(pushed.serialNumber());
  if (Tree && A && A->TagPos >= 0) generateContent(*A);
  return true;
}

// The record of an inline box from Start: border, padding, background and, on pages of today, the
// horizontal margins with which it takes room in its line. Null when nothing of it shows or takes room:
// Bordered alone makes a box on the other pages, as a background alone is the text's own (its runs paint it).
std::optional<TInlineRec> inlineRecOf(TProperties& props, int start, bool today) {
  if (!props.isVisible()) return std::nullopt;
  const bool bordered = props.BorderStyleCode() != 0;
  if (!today && !bordered) return std::nullopt;
  TVMarginArray box;
  getVMarginArray(props, box);
  TMarginArray values;
  InlineBoxValues(box, 200, props.EmSize, props.ExSize, values);
  static constexpr int kWidth[] = {BorderLeftWidth, BorderTopWidth, BorderRightWidth, BorderBottomWidth};
  static constexpr int kPadding[] = {PaddingLeft, PaddingTop, PaddingRight, PaddingBottom};
  static constexpr int kStyle[] = {BorderLeftStyle, BorderTopStyle, BorderRightStyle, BorderBottomStyle};
  static constexpr int kColor[] = {BorderLeftColor, BorderTopColor, BorderRightColor, BorderBottomColor};
  TInlineRec rec;
  rec.StartB = start;
  rec.PropSerial = props.serialNumber();
  rec.BorderStyle = props.BorderStyleCode();
  bool edges = false;
  for (size_t i = 0; i < 4; ++i) {
    rec.Paddings[i] = std::max(0, values[kPadding[i]]);
    edges = edges || rec.Paddings[i] > 0;
    if (!bordered) continue;
    rec.Widths[i] = std::max(0, values[kWidth[i]]);
    rec.Styles[i] = box.integer(kStyle[i]) ? *box.integer(kStyle[i]) : 0;
    const int* c = box.integer(kColor[i]);
    rec.Colors[i] = c && *c != kColorNone ? *c : props.colorValue();
  }
  if (today) {
    rec.TakesRoom = true;
    rec.MarginLeft = std::max(0, values[MarginLeft]);
    rec.MarginRight = std::max(0, values[MarginRight]);
    edges = edges || rec.MarginLeft > 0 || rec.MarginRight > 0;
  }
  if (!bordered && !edges) return std::nullopt;
  if (const int* bg = std::get_if<int>(&props.prop(BackgroundColor))) rec.BackgroundColor = *bg;
  return rec;
}

void THtmlParser::noteInlineBox(TProperties& pushed) {
  if (auto rec = inlineRecOf(pushed, L.TagPos, false)) Doc.InlineList.push_back(*rec);
}

void THtmlParser::noteTextBox(TProperties& pushed) {
  if (auto rec = inlineRecOf(pushed, L.TagPos, Doc.Styles.standardsSpacing())) Doc.InlineList.push_back(*rec);
}

void THtmlParser::popAProp(std::string_view tag) {
  for (size_t i = Stack.count() - 1; i >= 1; --i) {
    if (Stack[i].PropTag != tag) continue;
    const uint64_t serial = Stack[i].serialNumber();
    for (auto it = Doc.InlineList.rbegin(); it != Doc.InlineList.rend(); ++it) {
      if (it->PropSerial == serial && it->EndB < 0) {
        it->EndB = L.TagPos;
        break;
      }
    }
    Stack.erase(i);
    for (size_t j = i; j < Stack.count(); ++j) Stack[j].Reinherit(Stack[j - 1]);
    return;
  }
}

void THtmlParser::newSection(const TAttributeList* a, bool firstInBlock) {
  sectionClose();
  if (Mode.InPreChars)
    Section = std::make_unique<TPreFormated>(SectionList, Top(), LinkOpen ? CurrentUrlTarget : nullptr);
  else Section = std::make_unique<TSection>(SectionList, a, Top(), LinkOpen ? CurrentUrlTarget : nullptr, firstInBlock);
  Section->NoBreak = Mode.NoBreak;
}

void THtmlParser::addText(const TokenObj& token) {
  TProperties& top = Top();
  const TWhiteSpace whiteSpace = top.whiteSpace();
  if (!Section) {
    if (token.count() == 1 && token.S()[0] == u' ' && !keepsSpaces(whiteSpace)) return;
    newSection();
  }
  const std::u16string& text = token.S();
  // Only an element that keeps its line ends has them in its text: the lexer made the others spaces.
  const size_t lineEnd = keepsLineEnds(whiteSpace) ? text.find(u'\n') : std::u16string::npos;
  if (lineEnd != std::u16string::npos) {
    // The element keeps its line ends: each one ends a line, the text between goes on as it is.
    size_t from = 0;
    for (size_t end = lineEnd;; end = text.find(u'\n', from)) {
      TokenObj piece;
      const size_t stop = end == std::u16string::npos ? text.size() : end;
      for (size_t i = from; i < stop; ++i) piece.addUnicodeChar(text[i], token.positions()[i]);
      if (piece.count() > 0) addText(piece);
      if (end == std::u16string::npos) break;
      keptLineEnd(token.positions()[end]);
      from = end + 1;
    }
    return;
  }
  if (!PendingBefore.empty()) flushBefore();
  if (!FirstLines.empty()) startFirstLine(token);
  if (!FirstLetters.empty() && addWithFirstLetter(token)) return;
  Section->NoBreak = Mode.NoBreak || !wrapsLines(whiteSpace);
  Section->KeepSpaces = keepsSpaces(whiteSpace);
  const std::string* variant = std::get_if<std::string>(&top.prop(FontVariant));
  if (variant && lowerAscii(*variant) == "small-caps") {
    TProperties small;
    small.InheritFrom("small", top);
    small.ApplyRules(Doc.Styles, Stack, Stack.count() - 1, "small", "", "", "", "", nullptr);
    Section->AppendToken(token, top, &small);
  } else {
    Section->AppendToken(token, top);
  }
}

void THtmlParser::nextInside(std::string_view tag, const TAttributeList& a) {
  const TAttribute* style = a.find(StyleSy);
  if (!Doc.Styles.HasWhiteSpaceRules && !(style && lowerAscii(style->Name).find("white-space") != std::string::npos))
    return Next();
  nextWithWhiteSpace(whiteSpaceAhead(tag, a));
}

TWhiteSpace THtmlParser::whiteSpaceAhead(std::string_view tag, const TAttributeList& a) {
  TProperties ahead;
  ahead.InheritFrom(tag, Top());
  ahead.ApplyRules(Doc.Styles, Stack, Stack.count() - 1, tag, a.theClass(), a.theID(), "", a.theTitle(),
                   parseStyleAttribute(a));
  return ahead.whiteSpace();
}

void THtmlParser::keptLineEnd(int sourcePosition) {
  if (keepLineInSection(sourcePosition)) return;
  ensureSection();
  Section->AppendChar(kLineBreakCode, sourcePosition, Top());
  SectionList->add(std::move(Section), sourcePosition);
  Section.reset();
  newSection(nullptr, false);
}

void THtmlParser::endLink() {
  if (!LinkOpen) return;
  // Every run of the link shares this target, so they all learn where it ends.
  CurrentUrlTarget->last = L.TagPos;
  CurrentUrlTarget.reset();
  LinkOpen = false;
}

// --- The body procedure ---

void THtmlParser::doBody(const TSymbSet& term) {
  while (L.Sy != EofSy && !term[L.Sy]) {
    const uint64_t before = tokens_;
    const Symb sy = L.Sy;
    switch (sy) {
      case TitleSy: doTitle(); break;
      case HtmlSy: doHtmlTag(); break;
      case BodySy: doBodyTag(); break;
      case PSy: doP(term); break;
      case BaseSy: {
        const TAttributeList a = attrs();
        if (const TAttribute* h = a.find(HrefSy)) Doc.BaseUrl = h->Name;
        if (const TAttribute* t = a.find(TargetSy)) Doc.BaseTarget = t->Name;
        Next();
        break;
      }
      case LiSy: doListItem(TListKind::None, 1, false, '1', term); break;
      case DDSy:
      case DTSy: doListItem(TListKind::Definition, 1, false, '1', term); break;
      case LinkSy: doLinkTag(); break;
      case FormEndSy:
        CurrentForm = nullptr;
        Next();
        break;
      case BgSoundSy: doBgSound(); break;
      case MetaSy: doMeta(); break;
      case StyleSy: doStyle(); break;
      case TDSy:
      case THSy:
      case TRSy:
      case CaptionSy:
      case THeadSy:
      case TBodySy:
      case TFootSy: doAnonymousTable(term); break;
      default:
        if (flowGroup()[sy]) doInline(term);
        else if (listGroup()[sy]) {
          doLists(term);
          // The list's own end tag is taken here: left for the caller, it would also end an enclosing list.
          if (L.Sy == endOf(sy)) Next();
        } else if (divisionGroup()[sy]) doDivision(term);
        else Next();
        break;
    }
    // Every branch consumes what it handles; one that stopped at a symbol it cannot take must not stall here.
    if (tokens_ == before && L.Sy != EofSy && !term[L.Sy]) Next();
  }
}

void THtmlParser::doTitle() {
  std::u16string title;
  Next();
  while (L.Sy == TextSy) {
    title += L.Token.S();
    Next();
  }
  Doc.Title = title;
}

// --- Inline content ---

// A start or end tag of an inline element that only pushes or pops its property set; false for any other symbol.
bool THtmlParser::doSimpleInline(Symb sy, const TSymbSet& term) {
  if (sy == SpanSy && MappedDisplay == "inline-table") {
    doTable(term);
    return true;
  }
  if (isSimpleInline(sy)) {
    if (sy == SubSy || sy == SupSy || sy == BigSy || sy == SmallSy) ensureSection();
    const TAttributeList a = attrs();
    const std::string tag = InlineName.empty() ? tagLower(sy) : InlineName;
    if (push(tag, &a)) {
      const Symb end = endOf(sy);
      if (inGridBox() ? doGridItem(tag, term, sy)
          : blockToday()
              ? doAsBlock(tag, term, sy)
              : (childOfFlexBox() || floatsToday() || topDisplay() == "inline-block") && doInlineBlock(tag, term, sy)) {
        if (L.Sy == end) Next();
        return true;
      }
      noteTextBox(Top());
    }
    changeFont();
    advance();
    return true;
  }
  if (isEndTag(sy) && isSimpleInline(startOf(sy))) {
    popAProp(InlineName.empty() ? tagLower(sy) : InlineName);
    changeFont();
    advance();
    return true;
  }
  return false;
}

// PRE's white-space decides how its content is read: "pre" line by line as preformatted text; anything else
// as the flow text of a block, which keeps what that white-space keeps. WRAP turns "pre" into text that flows.
void THtmlParser::doPreStart() {
  const TAttributeList a = attrs();
  const bool wrap = a.find(WrapSy) != nullptr;
  if (whiteSpaceAhead("pre", a) == TWhiteSpace::Pre && !wrap) doPre();
  else doPreAsFlow(a, wrap);
}

void THtmlParser::doImageOrPanel(Symb sy) {
  // In a grid box a picture is an item of its own.
  const bool gridItem = inGridBox();
  if (gridItem) sectionClose();
  ensureSection();
  const TAttributeList a = attrs();
  const bool pushed = push(tagLower(sy), &a, {}, true);
  // In a flex box a picture is an item of its own.
  const bool flexItem = pushed && childOfFlexBox();
  if (flexItem) {
    sectionClose();
    newSection();
  }
  if (sy == ImgSy) {
    TImageObj* image = Section->InsertImage(a, Top(), L.TagPos);
    image->AltWhenBroken = Tree && a.find(AltSy);
  } else {
    auto panel = std::make_unique<TPanelObj>(&Doc, 0, a, false);
    Section->InsertPanel(std::move(panel), Top(), L.TagPos);
  }
  if (flexItem) sectionClose();
  if (pushed) popAProp(tagLower(sy));
  if (gridItem) sectionClose();
  advance();
}

void THtmlParser::doInline(const TSymbSet& term) {
  const Symb sy = L.Sy;
  if (doSimpleInline(sy, term)) return;
  switch (sy) {
    case FontSy:
    case BaseFontSy: doFontTag(false); break;
    case FontEndSy:
      popAProp("font");
      changeFont();
      advance();
      break;
    case BrSy: doBr(); break;
    case HSy: doHeading(term); break;
    case HrSy: doHr(); break;
    case PreSy: doPreStart(); break;
    case PreEndSy:
      popAProp("pre");
      changeFont();
      Next();
      break;
    case ImgSy:
    case PanelSy: doImageOrPanel(sy); break;
    case ASy: doAnchor(term); break;
    case AEndSy:
      endLink();
      popAProp("a");
      changeFont();
      advance();
      break;
    case TextSy:
      addText(L.Token);
      Next();
      break;
    case TableSy: doTable(term); break;
    case InputSy:
    case SelectSy:
    case TextAreaSy: doFormControl(); break;
    case MapSy: doMap(); break;
    case PageSy:
      sectionClose();
      SectionList->add(std::make_unique<TPage>(&Doc), L.TagPos);
      advance();
      break;
    case ScriptSy: doScript(); break;
    case NoBrSy:
    case NoBrEndSy:
      Mode.NoBreak = sy == NoBrSy;
      if (Section) Section->NoBreak = Mode.NoBreak;
      advance();
      break;
    case WbrSy:
      if (Section) Section->markWordBreak();
      advance();
      break;
    case ObjectSy: doObject(); break;
    default: advance(); break;
  }
}

void THtmlParser::doBr() {
  const TAttributeList a = attrs();
  const auto pageBreak = [&] {
    bool before = false, after = false, avoid = false;
    Top().PageBreaks(before, after, avoid);
    return before || after;
  };
  if (a.find(ClearSy)) {
    sectionClose();
    newSection(&a, false);
    bool breaks = false;
    if (push("br", &a)) {
      breaks = pageBreak();
      pop();
    }
    if (breaks) {
      sectionClose();
      SectionList->add(std::make_unique<TPage>(&Doc), L.TagPos);
      newSection(nullptr, false);
    }
  } else {
    if (keepLineInSection(L.TagPos)) return advance();
    ensureSection();
    Section->AppendChar(kLineBreakCode, L.TagPos, Top());
    sectionClose();
    bool breaks = false;
    if (push("br", &a)) {
      breaks = pageBreak();
      pop();
    }
    if (breaks) SectionList->add(std::make_unique<TPage>(&Doc), L.TagPos);
    newSection(nullptr, false);
  }
  advance();
}

// --- Links, fonts, controls, maps, scripts, objects ---

void THtmlParser::doAnchor(const TSymbSet& term) {
  const TAttributeList a = attrs();
  const TAttribute* href = a.find(HrefSy);
  if (href) {
    endLink();
    CurrentUrlTarget = std::make_shared<TUrlTarget>();
    CurrentUrlTarget->Url = href->Name;
    CurrentUrlTarget->Target = attrText(a, TargetSy);
    CurrentUrlTarget->ID = Doc.nextLinkSerial();
    CurrentUrlTarget->Attr = joinLines(a.asStrings());
    CurrentUrlTarget->Start = L.TagPos;
    if (const TAttribute* t = a.find(TabIndexSy)) CurrentUrlTarget->TabIndex = t->Value;
    LinkOpen = true;
  }
  const bool pushed = push("a", &a, href ? "link" : "");
  const TSymbSet aTerm = term | syms({AEndSy});
  if (pushed && (inGridBox()    ? doGridItem("a", aTerm)
                 : blockToday() ? doAsBlock("a", aTerm)
                                : (childOfFlexBox() || floatsToday() || topDisplay() == "inline-block") &&
                                      doInlineBlock("a", aTerm))) {
    if (L.Sy == AEndSy) {
      endLink();
      changeFont();
      Next();
    }
    return;
  }
  if (pushed) noteTextBox(Top());
  if (!Section) newSection();
  else changeFont();
  // A positive TABINDEX puts the link's first run in the keyboard order, unless links take no focus at all.
  if (href && CurrentUrlTarget->TabIndex > 0 && !Doc.TooManyLinks && !Section->Fonts.empty())
    Doc.addTabOrder(CurrentUrlTarget->TabIndex, {nullptr, Section->Fonts.back().get()});
  if (const TAttribute* n = a.find(NameSy)) {
    std::string name = n->Name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!name.empty() && name[0] == '#') name.erase(0, 1);
    Doc.IDNameList.addChPosObject(&Doc, name, L.TagPos);
    Section->AnchorName = true;
  }
  advance();
}

void THtmlParser::doFontTag(bool inPre) {
  const bool isBase = L.Sy == BaseFontSy;
  const TAttributeList a = attrs();
  std::optional<int> size;
  std::string face;
  std::optional<TColor> color;
  std::optional<CharSetCodePage> charSet;
  for (size_t i = 0; i < a.count(); ++i) {
    const TAttribute& at = a[i];
    switch (at.Which) {
      case SizeSy: {
        long long relative = at.Value;  // wide: the attribute may hold any int
        const std::string t(trimAscii(at.Name));
        if (t.size() > 1 && (t[0] == '+' || t[0] == '-')) relative += BaseFontSize;
        const int v = static_cast<int>(std::clamp<long long>(relative, 1, 7));
        size = v;
        if (isBase) BaseFontSize = v;
        break;
      }
      case FaceSy:
        if (!isBase) face = resolveFontFamily(at.Name, Doc.Styles.Fonts, "");
        break;
      case ColorSy: {
        TColor c;
        if (ParseColor(at.Name, false, c)) color = c;
        break;
      }
      case CharSetSy:
        if (!L.BomSeen) {
          if (const auto cs = findCharSet(lowerAscii(at.Name)))
            charSet = charSetNameToCodePage(*cs, Top().CodePage(), L.SystemCodePage);
        }
        break;
      default: break;
    }
  }
  if (push("font", &a, {}, true)) {
    TProperties& p = Top();
    if (color) p.AssignHint(*color, Color);
    if (size) p.AssignHint(htmlFontSizePoints(*size, inPre, Doc.DefFontSize), FontSize);
    if (!face.empty()) p.AssignHint(face, FontFamily);
    if (charSet) p.SetCharSet(static_cast<uint8_t>(charSet->CharSet), charSet->CodePage);
  }
  changeFont();
  advance();
}

void THtmlParser::doMeta() {
  const TAttributeList a = attrs();
  const std::string httpEq = attrText(a, HttpEquivSy);
  const std::string name = attrText(a, NameSy);
  const std::string content = attrText(a, ContentSy);
  if (!L.BomSeen && Doc.SingleDocViewer && lowerAscii(trimAscii(httpEq)) == "content-type") {
    if (const auto applied = L.applyContentType(content)) {
      Top().SetCharSet(static_cast<uint8_t>(applied->CharSet), applied->CodePage);
      L.TextCodePage = applied->CodePage;
    }
  }
  if (Doc.Events.OnMeta) Doc.Events.OnMeta(httpEq, name, content);
  Next();
}

void THtmlParser::doBgSound() {
  const TAttributeList a = attrs();
  if (Doc.Events.OnSoundRequest) {
    if (const TAttribute* src = a.find(SrcSy)) {
      const TAttribute* loop = a.find(LoopSy);
      Doc.Events.OnSoundRequest(src->Name, loop ? loop->Value : 1, false);
    }
  }
  Next();
}

// --- Entry points ---

// The start of every parse: the text in the lexer, the default rule as the stack's base, and the body block.
void THtmlParser::startDocument(std::string text) {
  if (!Doc.Styles.find("default")) Doc.SetDefaults();
  BlockLimit = static_cast<int>(std::max<size_t>(static_cast<size_t>(std::max(0, Doc.MaxBlocks)),
                                                 std::min<size_t>(text.size() / kBytesPerBlock, INT32_MAX)));
  const int codePage = documentDefaultCodePage(text);
  L.SystemCodePage = codePage;
  L.setDocument(std::move(text), codePage);
  Stack.Clear();
  auto base = std::make_unique<TProperties>(*Doc.Styles.find("default"));
  base->SetCharSet(base->CharSet, L.DocCodePage);
  Stack.push(std::move(base));
  auto body = std::make_unique<TBodyBlock>(&Doc, Stack[0], nullptr);
  Body = body.get();
  Doc.BodyBlock = Body;
  Doc.append(std::move(body));
  SectionList = Body->MyCell.get();
}

void THtmlParser::parseHtml(std::string text) {
  const bool standards = isStandardsDoctype(text);
  // XHTML that is not well-formed is read by HTML's rules rather than refused.
  Xml = isXhtmlDocument(Doc.DocumentPath, text) && isWellFormedXml(text);
  // A page of today is built from its element tree, written back with every element closed where HTML
  // closes it. Pages that include text from the host (a comment directive the tree would drop) and frame
  // sets keep the program's own reading.
  if ((standards || Xml) && !(Doc.Events.OnInclude && text.find("<!--#") != std::string::npos)) {
    TTreeOptions options;
    options.Xml = Xml;
    auto tree = std::make_shared<TElementTree>(buildElementTree(text, options));
    flipDetails(*tree, Doc.ToggledDetails);
    if (tree->childNamed(tree->root(), "frameset") == kNoNode) {
      Written = writeTree(*tree);
      noteSheetsAhead(*tree);
      text = std::move(Written.Text);
      Written.Text.clear();
      // Later only whether a text is empty is asked of it.
      for (size_t i = 0; i < tree->size(); ++i) {
        TNode& n = (*tree)[static_cast<TNodeId>(i)];
        if (n.isElement()) continue;
        n.Text.resize(std::min<size_t>(n.Text.size(), 1));
        n.Text.shrink_to_fit();
      }
      Tree = std::move(tree);
    }
  }
  startDocument(std::move(text));
  Doc.Styles.setStandardsSpacing(standards);
  newSection();

  // Counting pass: tags with HREF decide whether links take part in keyboard focus.
  int hrefTags = 0;
  try {
    L.CountingPass = true;
    L.begin();
    for (L.NextToken(); L.Sy != EofSy && hrefTags <= kTooManyLinks; L.NextToken()) {
      if (L.Sy != TextSy && !isEndTag(L.Sy) && L.Attributes.find(HrefSy)) ++hrefTags;
      if ((L.Sy == ScriptSy || L.Sy == StyleSy) && L.LCh == '>') L.NextChar();
    }
  } catch (const std::exception&) {}
  L.CountingPass = false;
  Doc.TooManyLinks = hrefTags > kTooManyLinks;

  // Includes take part in the building pass only.
  L.OnInclude = Doc.Events.OnInclude;
  L.OnProgress = Doc.Events.OnParseProgress;
  L.OnIdAttribute = [this](const std::string& id, int pos) { Doc.IDNameList.addChPosObject(&Doc, id, pos); };
  try {
    L.begin();
    Next();
    doBody({});
  } catch (const std::exception&) {
    // What was built stays.
  }
  // A root element not styled above still gives the canvas its background, unless the body gave one.
  if (HtmlAttributes && !HtmlSeen && !BodyBackground) {
    TProperties root;
    root.InheritFrom("html", Stack[0]);
    root.ApplyRules(Doc.Styles, Stack, 0, "html", HtmlAttributes->theClass(), HtmlAttributes->theID(), "",
                    HtmlAttributes->theTitle(), parseStyleAttribute(*HtmlAttributes));
    if (const int* bg = std::get_if<int>(&root.prop(BackgroundColor)); bg && *bg != kColorNone)
      Doc.SetBackgroundColor(*bg);
  }
  sectionClose();
  collapseNestedMargins(Doc, Tree != nullptr);
  L.OnIdAttribute = nullptr;
  Stack.Clear();
}

void THtmlParser::parsePlain(std::string text) {
  startDocument(std::move(text));
  try {
    L.PlainText = true;
    L.begin();
    push("pre", nullptr);
    enterBlock(nullptr);
    Mode.InPreChars = true;
    newSection();
    while (L.LCh != '\0') {
      if (L.LCh == '\r') {
        if (!keepLineInSection(L.LCPos)) {
          sectionClose();
          newSection();
        }
        L.NextChar();
        continue;
      }
      if (static_cast<unsigned char>(L.LCh) < 9) L.LCh = '?';
      const int cp = Top().CodePage();
      L.TextCodePage = cp > 0 ? cp : L.DocCodePage;
      L.nextPreformattedText();
      if (L.Token.count() > 0) Section->AppendToken(L.Token, Top());
    }
  } catch (const std::exception&) {}
  // A final line end does not start another line.
  if (Section && Section->Buff.empty() && !SectionList->Items.empty()) dropSection();
  sectionClose();
  Stack.Clear();
}

void ParseHtmlText(std::string Text, TSectionList& Document) {
  THtmlParser parser(Document);
  parser.parseHtml(std::move(Text));
}

void ParsePlainText(std::string Text, TSectionList& Document) {
  THtmlParser parser(Document);
  parser.parsePlain(std::move(Text));
}

}  // namespace lumora::html
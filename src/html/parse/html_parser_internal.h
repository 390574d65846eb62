#pragma once
// The builder's working state and procedures, shared by the files of the builder (html_parser*.cpp).
// Not for use outside the builder.

#include <bitset>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/scoped_level.h"
#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/parse/html_lexer.h"
#include "html/parse/html_parser.h"
#include "html/model/html_section.h"
#include "html/dom/html_tree_writer.h"
#include "html/dom/xml_well_formed.h"
#include "html/style/css_generated_content.h"
#include "html/style/css_parser.h"

namespace lumora::html {

// The record of an inline box whose element starts at Start; Today: on a page of today, where its horizontal
// margins, border and padding take room in the line (html_parser.cpp).
std::optional<TInlineRec> inlineRecOf(TProperties& props, int start, bool today);

using TSymbSet = std::bitset<SymbCount>;

TSymbSet syms(std::initializer_list<Symb> list);
const TSymbSet& inlineGroup();
const TSymbSet& flowGroup();
const TSymbSet& listGroup();
const TSymbSet& divisionGroup();
const TSymbSet& cellTerminators();
// Inline elements that only push and pop a property set named after the tag.
bool isSimpleInline(Symb sy);
Symb startOf(Symb endSy);
Symb endOf(Symb startSy);
std::string tagLower(Symb sy);
bool isBlankText(const std::u16string& s);
// The DETAILS whose source positions are in Toggled get OPEN the other way.
void flipDetails(TElementTree& tree, const std::set<int>& toggled);
std::string joinLines(const std::vector<std::string>& lines);
// "left", "center", "right", "justify" from an ALIGN value ("middle" is centre); empty for anything else.
std::string alignHint(std::string_view value);
int VAlignCode(std::string_view value);

class THtmlParser {
 public:
  explicit THtmlParser(TSectionList& Doc) : Doc(Doc) {}

  void parseHtml(std::string text);
  void parsePlain(std::string text);

 private:
  // --- Tokens ---
  void Next() { nextWithWhiteSpace(Top().whiteSpace()); }
  void nextWithWhiteSpace(TWhiteSpace whiteSpace) {
    const int cp = Top().CodePage();
    L.TextCodePage = cp > 0 ? cp : L.DocCodePage;
    L.KeepSpaces = keepsSpaces(whiteSpace);
    L.KeepLineEnds = keepsLineEnds(whiteSpace);
    L.NextToken();
    ++tokens_;
    InlineName.clear();
    MappedName.clear();
    MappedDisplay.clear();
    AnonymousPart = UnknownSy;
    if (Tree && L.Sy != TextSy && L.Sy != EofSy) {
      skipHidden();
      if (!AfterAt.empty() || !PendingBefore.empty()) atEndTag();
    }
    if (L.Sy == UnknownSy) takeSectioningTag();
    if (Tree && L.Sy != TextSy && L.Sy != EofSy) takeTableDisplay();
  }
  // Pages of today: the tag read stands for the table part its display makes of it (a DIV with display:
  // table-cell reads as TD, a TD with display: block as DIV; its end tag too), under its own name.
  void takeTableDisplay();
  // The tag name to push for the current tag read as Sy: its own when its display changed its symbol.
  std::string partTag(Symb sy) const { return MappedName.empty() ? tagLower(sy) : MappedName; }
  // At a start tag of a page built from its tree: passes over the elements from here that display: none
  // hides (they are not built at all, inline ones too).
  void skipHidden();
  // HTML5's sectioning elements (NAV, SECTION, HEADER, ...), which the lexer does not know, are divisions
  // under their own names: their text stands apart from its neighbours' and their style rules apply.
  void takeSectioningTag();
  // The token after the start tag of Tag, whose set is pushed only after it was read: with the white-space
  // that set will have (worked out ahead only when a sheet or the tag's STYLE names white-space).
  void nextInside(std::string_view tag, const TAttributeList& a);
  // The white-space Tag with these attributes will have, worked out without pushing its set.
  TWhiteSpace whiteSpaceAhead(std::string_view tag, const TAttributeList& a);
  // After a handler: the next token, except while PRE content is read character by character (the lexer
  // then already stands after the tag).
  void advance() {
    if (!Mode.InPreChars) Next();
  }
  void skipSpaces() {
    while (L.Sy == TextSy && isBlankText(L.Token.S())) Next();
  }
  // The current tag's attributes with their values as UTF-8.
  TAttributeList attrs() const;
  void startDocument(std::string text);
  std::string attrText(const TAttributeList& a, Symb sy) const {
    const TAttribute* at = a.find(sy);
    return at ? at->Name : std::string();
  }

  // --- Property stack ---
  TProperties& Top() { return Stack.last(); }
  bool push(std::string_view tag, const TAttributeList* a, std::string_view pseudo = {}, bool inlineStyle = false);
  // The set an element of Tag with attributes A gets among the open elements, not pushed.
  std::unique_ptr<TProperties> styledSet(std::string_view tag, const TAttributeList* A, std::string_view pseudo = {});
  // Pushes the set of a box no element stands for (an anonymous table, row or cell): only what it inherits.
  bool pushAnonymous(std::string_view tag);
  void pop() {
    if (Stack.count() > 1) Stack.pop();
  }
  void popTo(size_t count) {
    while (Stack.count() > std::max<size_t>(count, 1)) Stack.pop();
  }
  void popAProp(std::string_view tag);
  // Records the border and padding of the inline element just pushed, for painting around its text.
  void noteInlineBox(TProperties& pushed);
  // The box of an inline element of text: on pages of today its margins, border and padding take room in
  // the line (an element with any of them is recorded); elsewhere as noteInlineBox.
  void noteTextBox(TProperties& pushed);
  // The display the element on top of the stack asks for, in lower case ("" when none).
  std::string topDisplay();
  // Pages of today: the element just pushed floats, so it is a box of its own beside the lines, whatever its
  // display (a SPAN or A with float: right).
  bool floatsToday() { return Doc.Styles.standardsSpacing() && Top().FloatSide() != TSide::None; }
  void Hint(const TAttributeList& A, int Index = TextAlign) {
    if (const TAttribute* al = A.find(AlignSy)) {
      if (const std::string h = alignHint(al->Name); !h.empty()) Top().AssignHint(h, Index);
    }
  }

  // --- Sections ---
  void newSection(const TAttributeList* a = nullptr, bool firstInBlock = true);
  void ensureSection() {
    if (!Section) newSection();
  }
  void sectionClose() {
    if (Section && !FlexCells.empty() && FlexCells.count(SectionList)) closeFlexText();
    if (Section) SectionList->add(std::move(Section), L.TagPos);
    Section.reset();
  }
  // Pages of today: the section, a run of text directly in a flex box, becomes an item of its own in an
  // anonymous block; a run of blanks makes none.
  void closeFlexText();
  // Whether the element just pushed is a child of the flex box whose content is being built (pages of today).
  bool childOfFlexBox() const;
  // An element of an inline kind (a SPAN, an A), already pushed, laid out as a block: a child of a flex box
  // whatever its display, or one whose display makes it a block (blockToday). Its content until a symbol of
  // Term (or Sy's end tag that closes it) is built into a block of its own; its set is popped after. False,
  // with nothing done, when the limits on blocks leave no room for one.
  bool doAsBlock(std::string_view tag, const TSymbSet& term, Symb sy = UnknownSy);
  // Pages of today: the element just pushed is displayed as a block-level box (block, list-item,
  // flow-root, flex, grid).
  bool blockToday();
  // Notes a block just made that is a flex box, with the property set it was made from.
  void noteFlexBox(const TBlock& b, const TProperties& props) {
    if (b.isFlexContainer()) FlexCells[b.MyCell.get()] = props.serialNumber();
  }
  // Throws the current section away without adding it.
  void dropSection() {
    if (Section) Doc.unlinkRuns(*Section);
    Section.reset();
  }
  void changeFont() {
    if (Section) Section->StartLinkRun(Top(), LinkOpen ? CurrentUrlTarget : nullptr);
  }
  void addText(const TokenObj& token);
  // A line end the element's white-space keeps (a "\n" of a text token): ends the line as BR does.
  void keptLineEnd(int sourcePosition);
  void addBlock(std::unique_ptr<TBlock> block) { SectionList->add(std::move(block), L.TagPos); }
  // Adds a block for the element whose set is on top of the stack; its content becomes current.
  template <typename B = TBlock, typename... Args>
  B* enterBlock(const TAttributeList* a, Args&&... extra) {
    ++BlockCount;
    auto block = std::make_unique<B>(SectionList, Top(), a, std::forward<Args>(extra)...);
    B* b = block.get();
    addBlock(std::move(block));
    SectionList = b->MyCell.get();
    noteFlexBox(*b, Top());
    return b;
  }
  void endLink();

  // --- Procedures ---
  void doBody(const TSymbSet& term);
  void doP(const TSymbSet& term);
  void doInline(const TSymbSet& term);
  bool doSimpleInline(Symb sy, const TSymbSet& term);
  void doPreStart();
  void doImageOrPanel(Symb sy);
  void doHeading(const TSymbSet& term);
  void doBr();
  void doHr();
  void doPre();
  // PRE whose white-space is not "pre": a block whose text is read as flow text.
  void doPreAsFlow(const TAttributeList& a, bool wrapAttribute);
  void doPreTag(TBlock* preBlock, TBlock*& paraBlock, size_t& fontPushes, size_t preLevel);
  void doLists(const TSymbSet& term);
  void doListItem(TListKind kind, int number, bool plain, char type, const TSymbSet& term);
  void doDivision(const TSymbSet& term);
  // An element of a block kind whose style puts it in the line (display: inline), already pushed: its
  // content goes on in the text around it until a symbol of Term; its property set is popped after.
  void doInlineFlow(std::string_view tag, const TSymbSet& term);
  // An element shown as an inline block, already pushed (not as an inline box): its content until a symbol
  // of Term is built into a block of its own that stands in the current line; its property set is popped
  // after. False, with nothing done, when the limits on blocks leave no room for one.
  // An inline element (Sy its start symbol) ends at its own end tag, not at one of an element of its kind
  // inside it.
  bool doInlineBlock(std::string_view tag, const TSymbSet& term, Symb sy = UnknownSy);
  // Grid items: whether the content being built goes straight into a grid box (pages of today only: only
  // they make grid boxes). An element of the line there (SPAN, A, a custom element), already pushed, is built
  // as doInlineBlock builds one, but into an item block of the grid; false, with nothing done, when the
  // limits on blocks leave no room for one. Runs of text between them stay sections, each an item of its own.
  bool inGridBox() const;
  bool doGridItem(std::string_view tag, const TSymbSet& term, Symb sy = UnknownSy);
  // The content of an element until a symbol of Term, or the end tag of Sy that closes the element whose
  // property set has serial number Serial: what the body may hold.
  void flowContent(const TSymbSet& term, Symb sy = UnknownSy, uint64_t serial = 0);
  // The content of a box made for an element, up to its end tag; Leave runs once it is built, or the
  // build stopped inside it, and makes the cell around the box current again.
  void boxContent(const TSymbSet& term, Symb sy, uint64_t serial, const std::function<void()>& leave);
  // The block of a paragraph or division: a list item with a marker when its style says display: list-item.
  TBlock* enterFlowBlock(const TAttributeList* a, std::string_view tag);
  void doTable(const TSymbSet& term);
  // Pages of today: a table part (cell, row, row group, caption) outside a table starts a table of its own
  // that holds it and the table parts after it.
  void doAnonymousTable(const TSymbSet& term);
  void doAnchor(const TSymbSet& term);
  void doFontTag(bool inPre);
  void doFormControl();
  void insertFormControl(Symb sy, TFormControlObj* control, const TAttributeList& a, int pos);
  // Read the content of SELECT and TEXTAREA; true when the symbol after the element was already read.
  bool readSelectOptions(TListBoxFormControlObj& list);
  bool readTextAreaText(TTextAreaFormControlObj& area);
  void doMap();
  void doScript();
  void doObject();
  // An OBJECT showing a picture becomes an image; true when it did.
  bool doObjectAsImage();
  void doMeta();
  void doLinkTag();
  // Reads the sheet a LINK element with these attributes names, when it is one for the screen.
  void readLinkedSheet(const TAttributeList& a);
  void doHtmlTag();
  // Whether an element of this tag and set has a first letter for ::first-letter to style.
  static bool holdsFirstLetter(std::string_view tag, const TProperties& p);
  // --- ::before and ::after ---
  struct TGenerated {
    uint64_t End = 0;     // the position of the element's end tag
    std::string Content;  // the content value
    std::shared_ptr<TProperties> Props;
    TAttributeList Attributes;  // the element's, for attr()
    TContentValue Value;        // for ::before, what it shows, once worked out
    // The source position its characters take: inside its element's start tag (::before) or end tag
    // (::after), where no text of the page is, so a box of its own surrounds only them.
    int Pos = 0;
    uint64_t ElementSerial = 0;  // the element's property set
  };
  // For the element just pushed (with attributes A) of a page built from its tree: its counters, and the
  // text of its ::before (added with its first text or at its end) and ::after (added at its end tag).
  void generateContent(const TAttributeList& a);
  // The display of an element of Tag with set P: its own, or the box its tag has when no rule names one.
  static std::string elementDisplay(std::string_view tag, const TProperties& p);
  TContentValue generatedValueOf(const TGenerated& g);
  // Pos: the source position of its characters (the current tag's when negative).
  void emitGenerated(const std::string& utf8, TProperties& props, int pos = -1);
  // Records the border, padding and background of inline generated text at Pos, in source order.
  void noteGeneratedBox(TProperties& props, int pos);
  // The text of a ::before or ::after: in the line, or a block of its own when its display is block or
  // list-item.
  void emitGeneratedBox(const TContentValue& value, TGenerated& g);
  // Whether generated content with this set is a block of its own (display block, list-item, table).
  static bool generatedBlock(const TProperties& props);
  // Its text and pictures in the line.
  void emitGeneratedValue(const TContentValue& value, TProperties& props, int pos);
  // Adds the ::before texts still waiting.
  void flushBefore();
  // At a tag: the ::before and ::after of the element it ends, when it ends one that has them.
  void atEndTag();
  // Whether an element that ends at End (a position in the text read) is still open.
  bool isOpen(uint64_t end) const;
  // Text that holds the first letter of open blocks with ::first-letter rules, added with the letter in
  // their style; false when it is added the plain way.
  // The stack places of the open elements with these serial numbers, outermost first.
  std::vector<size_t> openBlocks(const std::vector<uint64_t>& serials) const;
  bool addWithFirstLetter(const TokenObj& token);
  // The section that Token's text starts gets the ::first-line fonts of the blocks waiting for their first line.
  void startFirstLine(const TokenObj& token);
  void pushHtmlElement();
  // The root element's box on pages of today, when its style gives it room of its own (see TBodyBlock::Root).
  std::unique_ptr<TBlock> rootBox();
  // A SUMMARY that opens and closes its DETAILS (the first one in it, on a page built from its tree).
  struct TSummaryRole {
    bool Opens = false;
    bool Open = false;    // the DETAILS is open
    bool Marker = false;  // the triangle before its text: the default look (display list-item, a list style)
    int DetailsPos = 0;   // the DETAILS' source position
  };
  // For the element just pushed (Tag, with attributes A).
  TSummaryRole summaryRole(std::string_view tag, const TAttributeList& a);
  // The triangle a disclosure's SUMMARY starts with, in its font.
  void addDisclosureMarker(bool open);
  void doBodyTag();
  void doTitle();
  void doBgSound();
  void doStyle();
  // Pages of today: the sheets of STYLE and LINK elements in the body, read before the body is styled, as
  // browsers apply every sheet to the whole page; the builder passes over them where it meets them.
  struct TSheetAhead {
    int Pos;  // the element's start tag in the written text
    TNodeId Node;
    std::string Text;  // a STYLE element's sheet
  };
  void noteSheetsAhead(const TElementTree& tree);
  void readSheetsAhead();
  // Reads the sheets named by @import rules through the document's resource reader.
  TStyleImports styleImports();
  // Reads SCRIPT content up to its end tag; returns it with line ends as CR LF.
  std::string readScriptText(bool collect);

  // --- State the procedures share ---
  TSectionList& Doc;
  THtmlLexer L;
  TPropStack Stack;
  uint64_t tokens_ = 0;  // tokens read, so a loop can tell it made progress
  bool Xml = false;      // the page is XHTML read as XML (isXhtmlDocument)
  // A page of today is read as its element tree written back (see html_tree_writer.h): the tree, for
  // selectors that look at siblings and content, and where its elements start and end in the text read.
  std::shared_ptr<const TElementTree> Tree;
  TWrittenTree Written;
  std::vector<TSheetAhead> SheetsAhead;
  std::vector<int> SheetsRead;  // start tags of the sheets read ahead, sorted

  // Where content goes: the cell receiving items, the section receiving text, the body block.
  TCellBasic* SectionList = nullptr;
  std::unique_ptr<TSection> Section;
  TBodyBlock* Body = nullptr;
  std::map<const TCellBasic*, uint64_t> FlexCells;  // the content cells of flex boxes, with their boxes' sets
  bool BodySeen = false;
  bool HtmlSeen = false;
  bool BodyBackground = false;                     // the body's style gave the canvas its background
  bool RootBackground = false;                     // the root's style gave the canvas its background
  std::unique_ptr<TAttributeList> HtmlAttributes;  // the root's, kept from its tag to the body
  std::vector<uint64_t> FirstLetters;              // serials of the open blocks that wait for their first letter
  std::vector<uint64_t> FirstLines;                // the same for their first line
  std::vector<TGenerated> PendingBefore;           // ::before texts waiting for their element's first text
  std::map<int, TGenerated> AfterAt;               // ::after by the position of its element's end tag
  TCounters Counters;
  int QuoteDepth = 0;
  TNodeId LastGenerated = kNoNode;  // the element generateContent last worked on
  std::string InlineName;           // the name of the current tag when an element unknown to the lexer reads as a SPAN
  // Pages of today (takeTableDisplay): the current tag's own name when its display changed its symbol, and
  // its display when it was worked out ahead; the end tags still to be read as another symbol, by position.
  std::string MappedName, MappedDisplay;
  std::map<int, std::pair<Symb, std::string>> MappedEnds;
  // Elements whose display made them hold table parts (true) or took that from them (false).
  std::map<TNodeId, bool> Containers;
  // A part read as a table's start tag because its parent holds no parts: what it is, and that parent.
  Symb AnonymousPart = UnknownSy;
  TNodeId AnonymousParent = kNoNode;
  // Whether the element Node holds table parts: a TABLE, row group or row, or what its display made it.
  bool holdsTableParts(TNodeId node) const;

  // What is open: the link (its target shared by its runs), the form, the BASEFONT size.
  std::shared_ptr<TUrlTarget> CurrentUrlTarget;
  bool LinkOpen = false;
  ThtmlForm* CurrentForm = nullptr;
  int BaseFontSize = 3;

  // How text is read; a construct that changes a mode for its content puts the modes back at its end.
  struct TModes {
    bool NoBreak = false;     // inside NOBR or a NOWRAP cell: new text is unbreakable
    bool InPreChars = false;  // PRE content is read character by character
    int ListLevel = 0;        // OL, UL, DIR and MENU around the text (a table starts again at 0)
  } Mode;
  // Puts one mode back as it was when the scope began.
  template <typename T>
  class TKeep {
   public:
    explicit TKeep(T& Mode) : mode_(Mode), saved_(Mode) {}
    ~TKeep() { mode_ = saved_; }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

   private:
    T& mode_;
    T saved_;
  };

  // Nesting that the limits above bound; a TNesting counts one level for its scope.
  struct TDepths {
    int Table = 0;
    int Block = 0;
  } Depth;
  int BlockCount = 0;  // blocks and cells made so far
  int BlockLimit = 0;  // how many the page may have (see kBytesPerBlock)
  // Past Doc.MaxSections a line end stays inside the open section as a line-break code.
  bool keepLineInSection(int sourcePosition) {
    if (Doc.SectionCount < Doc.MaxSections) return false;
    ensureSection();
    Section->AppendChar(kLineBreakCode, sourcePosition, Top());
    return true;
  }
  // A block tag read as if it were absent because the page has all it may have: a space keeps the
  // content apart from what came before.
  void skipBlockTag() {
    ensureSection();
    Section->AppendChar(u' ', L.TagPos, Top());
    Next();
  }
  using TNesting = core::ScopedLevel;

  friend class TTableBuilder;
};

}  // namespace lumora::html

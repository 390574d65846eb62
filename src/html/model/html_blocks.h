#pragma once
// Block items: a box with margins, borders, padding and its own content cell. Subclasses: the body, list
// items, the block around a horizontal rule, the block around a table and the table-with-caption container.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/parse/html_common.h"
#include "html/model/html_document.h"
#include "html/layout/html_layout_indent.h"
#include "html/style/css_grid.h"
#include "html/layout/html_layout_positioned.h"
#include "html/layout/html_layout_scroll.h"
#include "html/style/css_box_paint.h"
#include "html/style/html_style_box.h"
#include "html/style/html_style_props.h"

namespace lumora::html {

class ThtmlTable;
class TBlock;
struct TFlexStyle;

// Set by its flex container around each layout of an item: the content width and height (-1: as high as its
// content) and the horizontal margins it gives the item.
struct TFlexPlacement {
  int Width = 0, Height = -1, MarginLeft = 0, MarginRight = 0;
};

// A block's part that only pages of today use (see TBlock::extras).
struct TBlockExtras {
  // display: grid: its items go in the tracks of Grid (layout/html_layout_grid.cpp). An item of a grid has
  // GridItem, its place and alignment; the grid sets GridStretch, the content height a stretched item takes
  // at least (-1: none).
  std::unique_ptr<TGridContainerStyle> Grid;
  std::unique_ptr<TGridItemStyle> GridItem;
  int GridStretch = -1;
  // The block as a flex container or item (html_layout_flex.h), null when it is neither, and the place its
  // container gives an item around each of its layouts.
  std::shared_ptr<const TFlexStyle> Flex;
  std::optional<TFlexPlacement> FlexPlaced;
  // Positioning (layout/html_layout_positioned.cpp): an absolutely positioned box's place while its final
  // layout runs; where the flow would have put it; the bottom margin of the block before it when it was
  // added (the next block in the flow takes that margin over, and the static position stands below it).
  std::optional<TAbsolutePlace> Placed;
  int StaticX = 0, StaticY = 0;
  const TBlock* BlockAbove = nullptr;
  int MarginAbove = 0;
  std::vector<TBlock*> Stacked;  // a stacking root's positioned descendants, in paint order
  uint64_t StackEpoch = 0;       // the stacking root's layout it was last listed in
  bool PaintingStacked = false;  // its stacking root is painting it now
  // Background layers, rounded corners, shadows and opacity (null when none is asked for), and the
  // pictures of its layers (from the first paint).
  std::shared_ptr<const TBoxPaint> BoxPaint;
  std::vector<std::shared_ptr<TBackgroundPicture>> LayerPictures;
  std::optional<TBoxOutline> Outline;
  // An empty block whose margins the flow goes through: how far below where the flow stands its border is.
  int EmptyShift = 0;
  // The float context of a box that holds its own floats (a positioned box, a flex or grid item, and on
  // pages of today floats, flow roots and boxes that clip).
  std::unique_ptr<IndentManager> MyIMgr;
  // A box whose overflow is not visible: its content's extent, its bars and how far it is scrolled.
  std::unique_ptr<TScrollBox> Scroll;
};

class TBlock : public TSectionBase {
 public:
  // Creates the block from the element's property set; OwnerCell is the cell it will be added to (its margins
  // collapse with the previous item there). The block registers its ID in the name table.
  TBlock(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList* Attributes, bool CollapseNow = true);
  const char* className() const override { return "TBlock"; }
  TBlock* asBlock() override { return this; }
  const TBlock* asBlock() const override { return this; }

  // Takes the bottom paragraph margin of its last block child (see MoveTrailingParagraphMargin).
  void takeTrailingParagraphMargin();
  // Removes a bottom paragraph margin of the last non-positioned child block (recursing into a last list
  // item) and reports whether one was removed.
  bool removeTrailingParagraphMargin();

  TCellBasic* OwnerCell;
  std::unique_ptr<TBlockCell> MyCell;
  TVMarginArray MargArrayO;             // the box values as the style gave them
  std::unique_ptr<TSizeLimits> Limits;  // min- and max-width and -height; null when none is given
  int TopMargin = 0, BottomMargin = 0;
  bool TopIsParagraph = false, BottomIsParagraph = false;
  // How the margin passes see the block: the body and the blocks of a table have rules of their own (set by
  // those classes: a field, not a type test, as the pass after building asks it of every block).
  enum class TMarginRole : uint8_t { Plain, Body, Table };
  TMarginRole MarginRole = TMarginRole::Plain;
  // Positioning on pages of today (layout/html_layout_positioned.cpp; here, where the fields pack).
  bool PositionedToday = false;
  bool FixedPosition = false;   // position: fixed, placed against the viewport
  bool StickyPosition = false;  // position: sticky, laid out as relative without offsets
  bool StackRoot = false;       // positioned with a z-index: its positioned descendants paint inside it
  double EmSize = 16, ExSize = 8;
  TColor BorderColor = 0;  // the text colour, default of the border colour
  int BorderStyle = 0;
  TSide FloatLR = TSide::None, ClearAttr = TSide::None;
  TPositionKind Positioning = TPositionKind::Static;
  bool Visible = true;
  bool BreakBefore = false, BreakAfter = false, KeepIntact = false;
  bool HideOverflow = false, DisplayNone = false;
  bool AvoidsFloats = false;  // its box goes beside the floats or below them, never under them
  bool OwnFloats = false;     // a context of its own for the floats inside it, which its height encloses
  // On paper a box that would scroll on screen shows its content whole: no clip, as high as its content.
  bool WholeOnPaper = false;
  // display: flex in a row: its blocks stand side by side (see layOutFlexRow). An item of such a box does
  // not float, and its margins join neither its neighbours' nor the box's.
  bool FlexRow = false;
  bool FlexItem = false;
  // Set by the row for each layout: the row is laid out as one (every item in it a block), and the room
  // left on it, which an item of auto width takes at most.
  bool InFlexRow = false;
  int FlexRoom = 0;
  int StackZ = 0;  // the z-index given (auto: 0)
  // What only pages of today lay out and paint for a block (grid, flex, positioning, box painting), made
  // when first set, so that the blocks of other pages and most blocks of any page do not carry it.
  const TBlockExtras& extras() const { return Extras ? *Extras : kNoExtras; }
  TBlockExtras& extrasToSet();
  bool isFlexContainer() const;
  std::string TagClass;  // tag + "." + class
  std::string HintTitle;
  std::string BgImageUrl;
  TBackgroundPosition BgPosH, BgPosV;
  std::string TextAlign;  // the element's text-align as given
  int Justify = 0;        // placement of the block itself: 0 normal, 2 centre, 3 right

  // --- Hit testing, selection and search (hit/html_hit_test.cpp, hit/html_hit_positions.cpp) ---
  // Point queries take the children topmost first (the paint list from its end); a block with display
  // none answers nothing.
  LUMORA_HTML_HIT_TEST_OVERRIDES

  // --- Layout ---
  TLayoutResult LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) override;
  void MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) override;
  void RegisterPositions() override;
  // The content width for AvailableWidth, given how many of width and the horizontal margins are auto;
  // adjusts the margins (centring, auto margins) in MargArray.
  virtual int ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int AutoCount, int AvailableHeight);
  // For a box that floats stay out of: the outer width it needs beside them in a room RoomWidth wide (0: it
  // narrows to whatever room they leave); -1 for a box the floats reach into.
  virtual int widthBesideFloats(int RoomWidth) const;

  // The narrowest and widest content: its cell's, or a flex row's items' side by side.
  void contentWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth);

  TMarginArray MargArray;               // the box values in pixels, as the last layout converted them
  int ClearAddon = 0;                   // space above to get below floats
  int Indent = 0;                       // X of the content relative to the block's X
  int NewWidth = 0;                     // content width
  int TopP = 0, LeftP = 0;              // offsets of relative and absolute positioning
  TRect BorderBox, ContentBox;          // from the last layout, document coordinates
  std::vector<TSectionBase*> DrawList;  // the content items in paint order (by z-index)

  // --- Positioning on pages of today (layout/html_layout_positioned.cpp) ---
  // Reads position (fixed, sticky) and z-index on pages of today; the constructor calls it.
  void initPositioning(const TProperties& Props);
  // Whether the block is placed as pages of today place positioned boxes.
  bool positionedToday() const { return PositionedToday && Positioning != TPositionKind::Static; }
  // Places an absolutely positioned box against its containing block (the padding box, document
  // coordinates) with the width and height equations.
  void placeAbsolute(TLayoutPass& Pass, const TRect& Block);
  // The border box as painted (relative positioning moves it).
  TRect shownBorderBox() const;
  // The padding box, moved as relative positioning moves it: the containing block of the boxes it holds.
  TRect paddingBoxShown() const;
  void noteMarginAbove();

  // --- Painting ---
  int Paint(TPaintContext& Context) override;
  // Paints the positioned boxes of a stacking context with a negative z-index (Negative) or the others.
  static void paintStacked(TPaintContext& Context, const std::vector<TBlock*>& Boxes, bool Negative);
  // How far relative positioning moves the box from where the flow put it.
  TPoint relativeShift() const { return Positioning == TPositionKind::Relative ? TPoint{LeftP, TopP} : TPoint{0, 0}; }
  // Draws the border between the border box and the padding box (canvas coordinates).
  virtual void PaintBorder(TPaintContext& Context, const TRect& BorderRect, const TRect& PaddingRect);
  std::shared_ptr<TBackgroundPicture> BgPicture;

 protected:
  void collapseMargins();
  void buildDrawList();

 private:
  static const TBlockExtras kNoExtras;
  std::unique_ptr<TBlockExtras> Extras;
  // The box laid out where the flow (or a placement) puts it.
  TLayoutResult layOutBox(TLayoutPass& Pass, const TLayoutRoom& Room, int Y);
  // Positioned boxes of pages of today: an absolutely positioned one met in the flow waits for its
  // containing block; a positioned one holds the absolutely positioned boxes inside it until it is laid out.
  TLayoutResult layOutPositioned(TLayoutPass& Pass, const TLayoutRoom& Room, int Y);
  TLayoutResult layOutHolding(TLayoutPass& Pass, const TLayoutRoom& Room, int Y);
  // The offsets of relative positioning, and none for a box being placed.
  void offsetsToday(const TLayoutRoom& Room);
  void listStacked();
};

// The BODY: margins from the document's settings and the BODY attributes.
class TBodyBlock : public TBlock {
 public:
  TBodyBlock(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList* Attributes);
  const char* className() const override { return "TBodyBlock"; }
  TLayoutResult LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) override;
  int Paint(TPaintContext& Context) override;

  // On pages of today, the root element's box around the body when its style gives it margins, padding,
  // borders or a width (its background is the canvas's); it holds nothing itself.
  std::unique_ptr<TBlock> Root;

 private:
  TLayoutResult layOutBody(TLayoutPass& Pass, const TLayoutRoom& Room, int Y);
};

enum class TListKind { Ordered, Unordered, Definition, None };

// A list item with its marker.
class TBlockLI : public TBlock {
 public:
  enum class TMarker { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Image };
  TBlockLI(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList* Attributes, TListKind Kind,
           std::string_view ItemTag, int Level, int Number, bool Plain, char TypeChar);
  const char* className() const override { return "TBlockLI"; }
  // The marker text of an ordered item ("5.", "V.", "y."); empty for bullets.
  std::string markerText() const;

  TListKind ListKind;
  std::string ItemTag;
  int ListLevel, listNumb;
  bool Plain;
  char ListType;
  TMarker Marker = TMarker::None;
  std::string MarkerImageUrl;
  int FirstLineHt = 0;  // the first baseline of the content, from the last layout
  int Paint(TPaintContext& Context) override;

  TLayoutResult LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) override;
};

// A horizontal rule.
class THorzLine : public TSectionBase {
 public:
  THorzLine(TSectionList* Document, const TAttributeList& Attributes, TProperties& Props);
  const char* className() const override { return "THorzLine"; }
  int VSize = 2;
  int Align = 2;       // 5 left, 6 right, 2 centre
  int WidthAttr = -1;  // pixels or percent; -1 when not given
  bool PercentWidth = false;
  TColor Color = kColorNone;
  bool NoShade = false;
  int XPosition = 0, HRWidth = 0;  // from the last layout
  int Paint(TPaintContext& Context) override;

  TLayoutResult LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) override;
};

// The block around a horizontal rule.
class THRBlock : public TBlock {
 public:
  THRBlock(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList* Attributes)
      : TBlock(OwnerCell, Props, Attributes) {}
  const char* className() const override { return "THRBlock"; }
  int Align = 2;
  int ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int AutoCount, int AvailableHeight) override;
};

// The block around a table: margins, border, float and placement of the table.
class TTableBlock : public TBlock {
 public:
  TTableBlock(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList& Attributes, ThtmlTable* Table);
  const char* className() const override { return "TTableBlock"; }
  ThtmlTable* Table;  // owned by the content cell
  int WidthAttr = 0;
  bool AsPercent = false;
  TColor BkColor = kColorNone;
  bool BkGnd = false;
  int HSpace = 0, VSpace = 0;
  bool Table3D = false;
  bool TableIndent = false;  // inside a caption container

  TLayoutResult LayOut(TLayoutPass& Pass, const TLayoutRoom& Room, int Y) override;
  void MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) override;
  void RegisterPositions() override;
  int ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int AutoCount, int AvailableHeight) override;
  int widthBesideFloats(int RoomWidth) const override;
  // The table's content width for the room AvailableWidth with the horizontal margins, paddings and borders
  // Outer (the specified width is set as a side effect when the table has a width).
  int tableContentWidth(ITextMetrics& metrics, int availableWidth, int outer);
  void PaintBorder(TPaintContext& Context, const TRect& BorderRect, const TRect& PaddingRect) override;
};

// A table block with its caption block.
class TTableAndCaptionBlock : public TBlock {
 public:
  TTableAndCaptionBlock(TCellBasic* OwnerCell, TProperties& Props, const TAttributeList& Attributes,
                        std::unique_ptr<TTableBlock> TableBlock, std::unique_ptr<TBlock> CaptionBlock,
                        bool CaptionBelow);
  const char* className() const override { return "TTableAndCaptionBlock"; }
  TTableBlock* TableBlock;
  TBlock* CaptionBlock;
  int TableID;  // which child is the table: 0 or 1

  void MeasureWidths(ITextMetrics& Metrics, int& MinWidth, int& MaxWidth) override;
  int ResolveWidth(ITextMetrics& Metrics, int AvailableWidth, int AutoCount, int AvailableHeight) override;
};

// Whether the margins of a block's first and last children meet the block's own margins: nothing (border,
// padding, a height, its own float or overflow context) stands between them.
struct TMarginEdges {
  bool Top, Bottom;
};
TMarginEdges marginEdges(const TBlock& b);

// Joins the margins that meet through the ends of blocks, once the document is built: a block's top margin
// with its first child's, its bottom margin with its last child's, the two margins of an empty block, and
// what came through with the next sibling's. Sibling margins were joined as the blocks were added. With
// ThroughEmpty (pages of today) a margin an empty block took from the block before it goes on through it,
// so blocks on both sides of a run of empty ones join their margins as browsers do.
void collapseNestedMargins(TSectionList& document, bool throughEmpty = false);

}  // namespace lumora::html

#pragma once
// Flexible boxes on pages of today: what an element's style says of its flex container and of itself as a
// flex item, and the layout of a container's items (html_layout_flex.cpp). Pages without a current
// standard's declaration keep the row of html_layout_block.cpp (TBlock::FlexRow).

#include <memory>
#include <string>

#include "html/model/html_document.h"
#include "html/style/html_style_props.h"

namespace lumora::html {

class TBlock;

// justify-content, align-items, align-self and align-content in one set of words.
enum class TFlexAlign : uint8_t {
  Auto,  // align-self: auto, the container's align-items
  Normal,
  Stretch,
  Start,
  End,
  Center,
  Baseline,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly
};

enum class TFlexWrap : uint8_t { NoWrap, Wrap, WrapReverse };

struct TFlexStyle {
  // As a container (display: flex or inline-flex).
  bool Container = false;
  bool Column = false, Reverse = false;
  TFlexWrap Wrap = TFlexWrap::NoWrap;
  TFlexAlign Justify = TFlexAlign::Normal, AlignItems = TFlexAlign::Normal, AlignContent = TFlexAlign::Normal;
  std::string RowGap, ColumnGap;  // as given; empty for none
  // As an item.
  double Grow = 0, Shrink = 1;
  std::string Basis;  // as given; empty for auto
  int Order = 0;
  TFlexAlign AlignSelf = TFlexAlign::Auto;
};

// The flex style of an element, or null when it is neither a container nor an item whose flex properties
// are given (an item without a style of its own takes the initial values).
std::shared_ptr<const TFlexStyle> flexStyleOf(const TProperties& props, bool item);

// Lays out the items of Box (a container) in Inner, Y the top of its content; Box's content height, when
// definite, is its given height. Returns the height of the content and its widest wanted width.
TLayoutResult layOutFlexBox(TBlock& box, TLayoutPass& pass, const TLayoutRoom& inner, int y);

// The narrowest and widest content of a container: a row's items side by side (its narrowest one line
// only when it does not wrap), a column's one below the other.
void flexContentWidths(TBlock& box, ITextMetrics& metrics, int& minWidth, int& maxWidth);

}  // namespace lumora::html

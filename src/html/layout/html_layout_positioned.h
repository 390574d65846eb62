#pragma once
// Positioned boxes on pages of today (html_layout_positioned.cpp): what a page's layout keeps while it
// places them, where an absolutely positioned box goes once its containing block is known, and the lists
// of positioned boxes each stacking context paints over its flow.

#include <cstdint>
#include <vector>

namespace lumora::html {

class TBlock;

// Where an absolutely positioned box goes: its margin box's top left corner, its content width and
// height (-1: as high as its content) and the margins the width and height equations gave it.
struct TAbsolutePlace {
  int X = 0, Y = 0;
  int Width = 0, Height = -1;
  int MarginLeft = 0, MarginRight = 0, MarginTop = 0;
};

// What one layout of a page of today keeps while it places its positioned boxes.
struct TPositionedLayout {
  // A containing block being laid out (null: the viewport's) and the absolutely positioned boxes met in
  // it, which wait for its size.
  struct THolder {
    TBlock* Block = nullptr;
    std::vector<TBlock*> Waiting;
  };
  // A stacking context being laid out: the list its positioned boxes go into.
  struct TRoot {
    std::vector<TBlock*>* Boxes = nullptr;
    uint64_t Epoch = 0;
  };
  std::vector<THolder> Holders;
  std::vector<TRoot> Roots;
  std::vector<TBlock*> Stacked;  // the page's own stacking context
  uint64_t Epochs = 0;
  int Provisional = 0;  // layouts in progress that only number characters and find static positions
  int ViewWidth = 0, ViewHeight = 0;
  int Lowest = 0;  // the lowest bottom of a box placed against a block (the page's height reaches it)
};

// The order a stacking context paints its positioned boxes in: by z-index, then in the page's order.
void sortStacked(std::vector<TBlock*>& boxes);
// A stacking list with the lists of the stacking contexts in it, each after the box that makes it: the
// order the boxes are painted in, topmost last.
void appendPaintOrder(const std::vector<TBlock*>& stacked, std::vector<TBlock*>& order, int depth = 0);

}  // namespace lumora::html

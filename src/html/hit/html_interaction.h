#pragma once
// What the reader is doing on a page: the link run and the picture under the mouse, the button held, the
// selection. The viewer owns it and hands it to each document it shows; the document reads it when it paints
// and keeps its hover part up to date when it answers LinkAtPoint. A document on its own (the tools, tests)
// uses one of its own.

#include <utility>
#include <vector>

namespace lumora::html {

class TFontObj;
class TImageObj;

enum class THoverState { Off, OverUp, OverDown };

struct TInteraction {
  TFontObj* ActiveLink = nullptr;    // the link run under the mouse
  TImageObj* ActiveImage = nullptr;  // the image under the mouse
  THoverState ActiveImageState = THoverState::Off;
  bool LeftButtonDown = false;     // an image hovered while the button is held shows pressed
  int SelStart = -1, SelEnd = -1;  // the selection in document positions; empty when SelEnd <= SelStart
  // Marked ranges [from, to) in document positions, in order and apart (the hits of a search), painted on
  // a marker colour under the text; the selection paints over them.
  std::vector<std::pair<int, int>> Marks;

  // A new document: nothing of the one before is hovered or selected (the button stays as the mouse has it).
  void forgetDocument() {
    ActiveLink = nullptr;
    ActiveImage = nullptr;
    ActiveImageState = THoverState::Off;
    SelStart = SelEnd = -1;
    Marks.clear();
  }
};

}  // namespace lumora::html

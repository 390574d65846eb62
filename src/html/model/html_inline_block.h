#pragma once
// An element shown as display: inline-block: a block of its own, with its width, height, padding and
// border, that stands in a line of text like a picture and sits on the line's baseline by its own last line.

#include <memory>

#include "html/model/html_blocks.h"
#include "html/model/html_section.h"

namespace lumora::html {

class TInlineBlockObj : public TFloatingObj {
 public:
  // The block is made from Props (the element's set) in a content cell of its own.
  TInlineBlockObj(TSectionList* Document, TProperties& Props, const TAttributeList* Attributes);
  const char* className() const override { return "TInlineBlockObj"; }

  // The outer width: the given width, or the content's widths shrunk to the room (their widest when the
  // room is unknown, as when a line's widths are measured); then the height and the baseline, from a
  // layout of the block at the origin.
  void sizeFor(ITextMetrics& metrics, int availableWidth, int availableHeight, bool inLink) override;
  // Lays the block out where the line put it (DrawX, DrawY); its characters are counted from the pass's.
  void placeBlock(TLayoutPass& pass);

  std::unique_ptr<TCell> Content;  // holds Block; its own float context
  TBlock* Block = nullptr;
  std::shared_ptr<TUrlTarget> Link;  // the link the box stands in (an A shown as an inline block), or null

 private:
  TLayoutResult layOutAt(TLayoutPass& pass, int x, int y);
  int availableHeight_ = 0;
  int resolvedWidth_ = -1;  // a percentage width in pixels of the line's room; -1 for any other
  // The layout of the document and the width it was last sized for (its height from then).
  int sizedCycle_ = -1, sizedWidth_ = -1;
};

}  // namespace lumora::html

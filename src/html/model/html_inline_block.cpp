/*
 * Builds an inline-block box: its own content cell and indent manager, holding one block made from
 * the element's properties and kept in the line instead of floating or being positioned.
 */
#include "html/model/html_inline_block.h"

#include "html/layout/html_layout_indent.h"

namespace lumora::html {

TInlineBlockObj::TInlineBlockObj(TSectionList* ADocument, TProperties& Props, const TAttributeList* Attributes)
    : TFloatingObj(ADocument), Content(std::make_unique<TCell>(ADocument, nullptr)) {
  Content->IMgr = std::make_unique<IndentManager>();
  auto block = std::make_unique<TBlock>(Content.get(), Props, Attributes);
  // The box stands in the line: neither beside it nor lifted out of it.
  block->FloatLR = TSide::None;
  if (block->Positioning == TPositionKind::Absolute) block->Positioning = TPositionKind::Static;
  block->ZIndex = 0;
  // Taken before the move, so Block points at the block that Content then owns.
  Block = block.get();
  Content->append(std::move(block));
  Title = Props.PropTitle;
  // Stays 3 unless the style asks for top (1), middle (2) or bottom (4).
  VertAlign = 3;
  if (const auto align = Props.verticalAlignment()) {
    if (*align == TVerticalAlign::Top) VertAlign = 1;
    else if (*align == TVerticalAlign::Middle) VertAlign = 2;
    else if (*align == TVerticalAlign::Bottom) VertAlign = 4;
  }
}

}  // namespace lumora::html

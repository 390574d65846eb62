#pragma once
// Grid layout (display: grid and inline-grid on pages of today): the items of a grid box, its blocks and the
// runs of text between them, placed in rows and columns (explicit lines, named areas, auto-placement), the
// tracks sized to their content and to the room, and each item aligned in its area.
//
// TBlock::LayOut lays a grid box's content out through layOutGrid, and TBlock::contentWidths measures it
// through gridContentWidths. The style values come from style/css_grid.h, read when the block was made.

#include "html/model/html_blocks.h"

namespace lumora::html {

// Lays the content of Grid out from Y in Room (its content box): the items in their areas, the positioned
// blocks at the box's start. Returns the height of the tracks and the width they would like.
TLayoutResult layOutGrid(TBlock& grid, TLayoutPass& pass, const TLayoutRoom& room, int y);

// The narrowest and widest content width of a grid box: its columns sized for no room and for all the
// room they want.
void gridContentWidths(TBlock& grid, ITextMetrics& metrics, int& minWidth, int& maxWidth);

}  // namespace lumora::html

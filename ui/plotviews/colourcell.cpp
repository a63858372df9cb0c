/*
 * Draws the cells of a colour grid whose entries carry a bare 16-bit colour in their callback
 * slot, and offers the drawing function to the chooser through COLOUR_CELL_OPS.
 */
#include "ui/plotviews/colourcell.h"

#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"

namespace {
constexpr uint32_t COLOUR_BACKGROUND = 307;
constexpr uint16_t SELECTION_BORDER = 0x7FFF;
}  // namespace

uint16_t ColourCellColour(const TChooseItem* entry) {
  return uint16_t(reinterpret_cast<uintptr_t>(entry->getEntry) & 0xFFFF);
}

void SetColourCellColour(TChooseItem* entry, uint16_t colour) {
  // The slot now holds a number and not a function address, so it must never be called for these
  // entries.
  entry->getEntry = reinterpret_cast<ChooseEntryCallback>(uintptr_t(colour));
}

int32_t DrawColourCell(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width,
                       int32_t height, uint32_t paintFlags, int32_t) {
  const bool selected = (paintFlags & CELL_PAINT_SELECTED) != 0;
  const uint16_t background = DesktopThemeColour(COLOUR_BACKGROUND);
  FillRect(chooser, x, y, width, height, background);
  // The border is drawn in either state, in the background colour when unselected, so the colour
  // area keeps its size when the selection moves. The two black frames then fill the 2 pixels left
  // around it.
  chooser->DrawRect(x + 2, y + 2, width - 4, height - 4, selected ? SELECTION_BORDER : background,
                    ColourCellColour(entry));
  if (selected) {
    chooser->DrawRect(x, y, width, height, COLOUR_BLACK, COLOUR_NONE);
    chooser->DrawRect(x + 1, y + 1, width - 2, height - 2, COLOUR_BLACK, COLOUR_NONE);
  }
  return 1;
}

const ChooseItemOps COLOUR_CELL_OPS = [] {
  ChooseItemOps ops;
  ops.draw = DrawColourCell;
  return ops;
}();

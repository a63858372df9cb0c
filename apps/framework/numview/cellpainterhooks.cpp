/*
 * Connects the numeric view's cell painter to the hooks that the equation writer's cell text goes
 * through. The hooks pass the painter as an untyped pointer, which Flags and Draw cast back, so it
 * must point to a NumViewCellPainter. Both take the cell's state from NumCellPainterFlags.
 */
#include "apps/framework/numview/cellpainterhooks.h"

#include <algorithm>

#include "eqw/views/plotutilities.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/plotviews/numview.h"

namespace {

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_CELL = 307, COLOUR_INDEPENDENT = 308, COLOUR_SELECTED = 309;

uint32_t Flags(const void* painter) { return NumCellPainterFlags(static_cast<const NumViewCellPainter*>(painter)); }

void Draw(void* p, int32_t x, int32_t y, const char16_t* text, int32_t alignment) {
  auto* painter = static_cast<NumViewCellPainter*>(p);
  if (!painter || !painter->view || !text) return;
  const uint32_t flags = NumCellPainterFlags(painter);
  // The style's own width bits give way to the cell width less 4, held at 0 or more: a cell 60
  // wide leaves 56, one 3 wide leaves 0.
  uint32_t attributes = (painter->style & ~TEXT_WIDTH_MASK) | TEXT_BACKGROUND | TEXT_NO_MARGIN |
                        (uint32_t(std::max(painter->cellWidth - 4, 0)) & TEXT_WIDTH_MASK) |
                        uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  if (alignment == CELL_ALIGN_PAINTER && (flags & CELL_FAILED)) attributes |= TEXT_CENTRE;
  // The highlight is tested first, so a selected cell in the independent column still shows the
  // selection colour.
  const uint16_t background = DesktopThemeColour((flags & CELL_HIGHLIGHTED) ? COLOUR_SELECTED
                                                 : (flags & CELL_INDEPENDENT) ? COLOUR_INDEPENDENT
                                                                             : COLOUR_CELL);
  // The colour word holds the text colour in its low 16 bits and the background in the high 16.
  DrawText(painter->view, text, x, y, attributes, uint32_t(DesktopThemeColour(COLOUR_TEXT)) | uint32_t(background) << 16,
           painter->writer);
}

}  // namespace

uint32_t NumCellPainterFlags(const NumViewCellPainter* painter) {
  if (!painter) return 0;
  uint32_t flags = 0;
  if (painter->cellSelected) flags |= CELL_SELECTED | CELL_HIGHLIGHTED;
  if (painter->rowSelected) flags |= CELL_ROW_SELECTED;
  if (painter->independent) flags |= CELL_INDEPENDENT;
  if (painter->failed) flags |= CELL_FAILED;
  return flags;
}

void InstallCellPainterHooks() {
  CellPainterHooks* hooks = MutableCellPainterHooks();
  hooks->flags = Flags;
  hooks->drawText = Draw;
}

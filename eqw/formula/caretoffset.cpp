// The formula operations that the entry line and the views use to place the caret by text offset
// and to paint on the theme's background.
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "ui/windows/window.h"

void CFormula::SetCaretFromTextOffset(int32_t offset) {
  if (!root || offset < 0) return;
  EqwCursor scratch;
  scratch.Init(nullptr, 0);
  int32_t count = 0;
  if (root->LocateTextOffset(uint32_t(offset), &count, &scratch) && scratch.node)
    cursor.Init(scratch.node, int32_t(scratch.offset));
}

void CFormula::PaintAtThemed(Cwindow* window, int32_t x, int32_t y, uint32_t colour) {
  PaintAt(window, x, y, colour, GetThemeColor());
}

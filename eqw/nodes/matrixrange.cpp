/*
 * Implements a selection of a rectangular block of matrix cells. The methods walk the block row by
 * row through CellAt and pass over missing cells; painting builds on Extent, and deleting replaces
 * the cells' content while the selection and the edit context move their positions. The matrix is
 * only referred to, so it must outlive the range.
 */
#include "eqw/nodes/matrixrange.h"

#include <algorithm>
#include <vector>

#include "eqw/formula/formatstate.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/paintitems.h"
#include "ui/windows/window.h"

EqwRange* MatrixRange::Clone(EqwSelection* other) const {
  return new MatrixRange(other, firstColumn, columnCount, firstRow, rowCount, matrix);
}

// Only the block's size counts: cells without characters still make a range that is not empty.
int MatrixRange::IsEmpty() const { return columnCount == 0 || rowCount == 0 ? 1 : 0; }

void MatrixRange::Extent(int32_t* px, int32_t* py, int32_t* pw, int32_t* ph) const {
  // The bounds start inside out so that the first cell replaces all four.
  int32_t minX = EQW_FAR, minY = EQW_FAR, maxX = -EQW_FAR, maxY = -EQW_FAR;
  for (int32_t r = firstRow; r < firstRow + rowCount; ++r)
    for (int32_t c = firstColumn; c < firstColumn + columnCount; ++c) {
      const CEqw5Node* cell = matrix->CellAt(r, c);
      if (!cell) continue;
      // Cell positions are relative to the matrix. Cells at x = 0 and 12 with widths 10 and 8 give
      // 0 and 20, so the reported width is 21.
      minX = std::min(minX, cell->x);
      minY = std::min(minY, cell->y);
      maxX = std::max(maxX, cell->x + cell->width);
      maxY = std::max(maxY, cell->y + cell->height);
    }
  // No cell was found: the box collapses to the matrix's origin and is reported as 1 by 1.
  if (minX > maxX) minX = maxX = minY = maxY = 0;
  *px = minX + CEqw5Node::XInRoot(matrix);
  *py = minY + CEqw5Node::YInRoot(matrix);
  *pw = maxX - minX + 1;
  *ph = maxY - minY + 1;
}

void MatrixRange::Paint(Cwindow* window, int32_t ox, int32_t oy) const {
  if (IsEmpty()) return;
  int32_t ex, ey, ew, eh;
  Extent(&ex, &ey, &ew, &eh);
  const CEqw5Node* root = CEqw5Node::RootOf(matrix);
  // Extent answers in the root's coordinates, so the root's own position is added here.
  DrawSelectionHighlight(window, ox + root->x + ex, oy + root->y + ey, ew, eh);
}

void MatrixRange::Delete(EqwEditContext* edit) {
  if (IsEmpty()) return;
  // The range goes when its selection is recomputed: what it needs is copied first, and the
  // selection's lock keeps it until the end.
  EqwSelection* sel = selection;
  std::vector<CEqw5Node*> cells;
  for (int32_t r = firstRow; r < firstRow + rowCount; ++r)
    for (int32_t c = firstColumn; c < firstColumn + columnCount; ++c)
      if (CEqw5Node* cell = matrix->CellAt(r, c)) cells.push_back(cell);
  sel->Lock();
  if (edit) edit->Hold();
  for (CEqw5Node* cell : cells) {
    CEqw5Node* text = new CEqw5NodeText();
    EqwCursor there;
    there.Init(text, 0);
    // Positions inside the cell move to the new text while the old nodes still exist; deleting
    // first would leave them pointing at freed nodes.
    sel->SubtreeRemoved(cell, there);
    if (edit) edit->SubtreeRemoved(cell, there);
    while (cell->firstChild) delete cell->firstChild;
    // Attached only after the loop has emptied the cell, which would otherwise delete the new text
    // as well.
    CEqw5Node::AddChild(text, cell, -1);
  }
  if (edit) edit->Release();
  // Once the lock is gone this range may be destroyed, so no member may be used after this line.
  sel->Release();
}

// The result is a new tree that belongs to the caller; the matrix stays unchanged.
CEqw5Node* MatrixRange::Copy() const {
  if (IsEmpty()) return nullptr;
  auto* block = new CEqw5NodeMatrix(false, columnCount, rowCount);
  for (int32_t r = firstRow; r < firstRow + rowCount; ++r)
    for (int32_t c = firstColumn; c < firstColumn + columnCount; ++c)
      if (CEqw5Node* cell = matrix->CellAt(r, c)) CEqw5Node::AddChild(DeepCopy(cell), block, -1);
  return new CEqw5NodeLine(new CEqw5NodeText(), block, new CEqw5NodeText());
}

// A block of cells reports the default format and ignores the format changes below.
void MatrixRange::GetFormat(FormatState* out) const { *out = FormatState{}; }

void MatrixRange::ApplyParagraphFormat(const ParagraphFormat*, uint32_t) {}

void MatrixRange::ApplyTextFormat(const TextFormat*, uint32_t, EqwEditContext*) {}

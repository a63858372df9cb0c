/*
 * Adds or removes a matrix's handle nodes and moves tracked positions off the handles that go.
 */
#include "eqw/formula/matrixeditableflag.h"

#include <vector>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodematrixediting.h"

void SetMatrixEditable(CEqw5NodeMatrix* m, bool editable, EqwEditContext* edit) {
  if (!m || m->editable == editable) return;
  if (editable) {
    // Rows are taken from the last up so that the child indices still count cells alone: in a 2 by
    // 3 matrix the handles go after child 5, then after child 2.
    int32_t rows = m->RowCount();
    // Each row's handle after its last cell, the bottom row of handles and the corner last.
    for (int32_t r = rows - 1; r >= 0; --r)
      CEqw5Node::InsertAfter(new CEqw5NodeMatrixEditing(EQW_HANDLE_ROW), m->ChildAt((r + 1) * m->columns - 1));
    for (int32_t c = 0; c < m->columns; ++c)
      CEqw5Node::AddChild(new CEqw5NodeMatrixEditing(EQW_HANDLE_COLUMN), m, -1);
    CEqw5Node::AddChild(new CEqw5NodeMatrixEditing(EQW_HANDLE_CORNER), m, -1);
    m->editable = true;
    if (edit) edit->RecomputeSelections();
    return;
  }
  std::vector<CEqw5Node*> handles;
  for (CEqw5Node* c = m->firstChild; c; c = c->next)
    if (c->KindCode() == EQW_KIND_MATRIX_EDITING) handles.push_back(c);
  if (edit) edit->Hold();
  for (CEqw5Node* h : handles) {
    // Other handles are passed over, because they are about to be deleted too and a position must
    // land in a cell that stays.
    CEqw5Node* cell = h->previous;
    while (cell && cell->KindCode() == EQW_KIND_MATRIX_EDITING) cell = cell->previous;
    EqwCursor to;
    to.Init(cell ? CEqw5Node::FindLastText(cell) : nullptr, -1);
    if (edit && to.node) edit->SubtreeRemoved(h, to);
    delete h;
  }
  m->editable = false;
  if (edit) edit->Release();
}

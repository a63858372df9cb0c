/*
 * Implements the handle cells at the edge of an editable matrix, which turn typed characters and
 * deletions into changes of its rows and columns. A handle stores only its kind; it finds its row
 * or column from its index in the parent matrix whenever it needs it, so it stays right as the
 * grid changes. Typing and deleting work through the matrix's insert and delete methods, and the
 * positions on the handle are moved to another handle or a cell. A deletion can destroy the handle
 * that started it.
 */
#include "eqw/nodes/eqw5nodematrixediting.h"

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/mathnode.h"
#include "eqw/nodes/nodemetrics.h"
#include "ui/fonts/fontengine.h"

namespace {

// The loop stops at the first difference or at the end of a; the units there are equal only if
// both strings end together.
bool Same(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Every position on the handle moves to position 0 of the given text.
void MoveFrom(CEqw5Node* handle, CEqw5Node* node, int32_t offset, EqwEditContext* edit) {
  // An offset of 0 aims at the first text in node, any other, such as -1, at the last. Nothing
  // moves when node holds no text. The handle itself is not deleted here; the call serves only to
  // move positions.
  EqwCursor to;
  to.Init(offset == 0 ? CEqw5Node::FindFirstText(node) : CEqw5Node::FindLastText(node), offset);
  if (to.node) edit->SubtreeRemoved(handle, to);
}

}  // namespace

int32_t CEqw5NodeMatrixEditing::KindCode() const { return EQW_KIND_MATRIX_EDITING; }

CEqw5Node* CEqw5NodeMatrixEditing::CloneShallow() const { return new CEqw5NodeMatrixEditing(handleKind); }

CEqw5NodeMatrix* CEqw5NodeMatrixEditing::Matrix() const {
  return parent && parent->KindCode() == EQW_KIND_MATRIX ? static_cast<CEqw5NodeMatrix*>(parent) : nullptr;
}

int32_t CEqw5NodeMatrixEditing::HandleIndex() const {
  CEqw5NodeMatrix* m = Matrix();
  if (!m || handleKind == EQW_HANDLE_CORNER) return 0;
  int32_t index = IndexInParent();
  // With 2 columns the stride is 3: child 5 is the handle of row 5 / 3 = 1, and child 7 in a
  // matrix of 2 rows that of column 7 % 3 = 1.
  return handleKind == EQW_HANDLE_ROW ? index / m->CellStride() : index % m->CellStride();
}

void CEqw5NodeMatrixEditing::AppendText(EqwTextBuffer* out, TextMark* mark) {
  // Writes no characters; a mark on the handle gets the length written so far.
  if (mark && mark->cursor.node == this) mark->offset = static_cast<int32_t>(out->length);
}

// The handle takes up no characters, so count stays as it is and the search goes on.
int CEqw5NodeMatrixEditing::LocateTextOffset(uint32_t, int32_t*, EqwCursor*) { return 0; }

void CEqw5NodeMatrixEditing::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(static_cast<char16_t>(EQW_KIND_MATRIX_EDITING));
  out->AppendUnit(handleKind == EQW_HANDLE_ROW ? u'R' : handleKind == EQW_HANDLE_COLUMN ? u'C' : u'/');
  // Closes the empty child list that Read expects.
  out->AppendUnit(0);
}

CEqw5Node* CEqw5NodeMatrixEditing::Read(EqwNodeStream* stream) {
  if (stream->Left() < 1) return nullptr;
  char16_t unit = *stream->position++;
  // Any unit other than R or C is read as the corner.
  auto* node = new CEqw5NodeMatrixEditing(unit == u'R' ? EQW_HANDLE_ROW : unit == u'C' ? EQW_HANDLE_COLUMN
                                                                                       : EQW_HANDLE_CORNER);
  // A handle has no children: only the closing 0 may follow.
  if (!ReadChildren(node, stream) || node->firstChild) {
    delete node;
    return nullptr;
  }
  return node;
}

void CEqw5NodeMatrixEditing::Layout(Cwindow*, LayoutContext* context) {
  int32_t size = StyleFontSize(context);
  // Must be set before the width, which is measured on the placeholder text since the handle has
  // no characters.
  placeholderKind = handleKind == EQW_HANDLE_ROW ? 3 : handleKind == EQW_HANDLE_COLUMN ? 4 : 0;
  ResizeWidths();
  width = TextWidth(PLACEHOLDER_TEXTS[placeholderKind], size);
  height = GetLineHeight(size);
  baseline = TextBaseline(size);
}

int CEqw5NodeMatrixEditing::InsertText(const char16_t* typed, EqwEditContext* edit) {
  CEqw5NodeMatrix* m = Matrix();
  if (!m || !edit || !edit->cursors[0] || handleKind == EQW_HANDLE_CORNER || Same(typed, ArgumentSeparator()))
    return 1;
  // Turns the result of the deletion, where 1 is done, into that of typing, where 0 is consumed.
  // This handle may be gone by then.
  if (Same(typed, u"-")) return DeleteForward(nullptr, edit) == 1 ? 0 : 1;
  int32_t at = HandleIndex();
  bool row = handleKind == EQW_HANDLE_ROW;
  if (Same(typed, u"+") || Same(typed, u"*")) {
    // Plus inserts after this row or column, star before it: on the handle of row 1 the new row
    // becomes 2 or 1.
    int32_t place = Same(typed, u"+") ? at + 1 : at;
    if (row) {
      m->InsertMatrixRow(place);
      // Column index columns is the new row's handle, so the caret stays on a handle and further
      // signs can be typed.
      MoveFrom(this, m->CellAt(place, m->columns), 0, edit);
    } else {
      m->InsertMatrixColumn(place);
      MoveFrom(this, m->ColumnHandle(place), 0, edit);
    }
    return 0;
  }
  // Any other text grows the matrix by a cell at this handle for the caller to type into.
  int32_t r = row ? at : m->CellRow(this);
  // In a 2 x 2 matrix the handle of row 1 gives r = 1, c = 2 and appends a column; the handle of
  // column 0 gives r = 2, c = 0 and appends a row. CellAt below finds the new cell with the
  // updated counts.
  int32_t c = row ? m->CellColumn(this) : at;
  if (row)
    m->InsertMatrixColumn(c);
  else
    m->InsertMatrixRow(r);
  edit->RecomputeSelections();
  edit->cursors[0]->Set(FindFirstText(m->CellAt(r, c)), 0);
  return 2;
}

int CEqw5NodeMatrixEditing::DeleteBackward(CEqw5Node*, EqwEditContext* edit) { return Delete(edit, true); }

int CEqw5NodeMatrixEditing::DeleteForward(CEqw5Node*, EqwEditContext* edit) { return Delete(edit, false); }

int CEqw5NodeMatrixEditing::Delete(EqwEditContext* edit, bool backward) {
  CEqw5NodeMatrix* m = Matrix();
  if (!edit || !edit->cursors[0] || !m) return 0;
  EqwCursor* cursor = edit->cursors[0];
  // The first deletion only puts the caret on the handle; another one, made from there, removes
  // the row or column.
  if (cursor->node != this) {
    cursor->Set(this, backward ? -1 : 0);
    return 1;
  }
  if (handleKind == EQW_HANDLE_CORNER) {
    // The corner is the last child: forward there is nothing after it in the matrix.
    if (backward && previous) cursor->Set(FindLastText(previous), -1);
    return 1;
  }
  int32_t at = HandleIndex();
  bool row = handleKind == EQW_HANDLE_ROW;
  int32_t count = row ? m->RowCount() : m->columns;
  // The last row or column cannot go alone, so the whole matrix does, if a text stands before it.
  if (count < 2) return m->RemoveWhole(edit, false);
  // Backward the positions go to the neighbour before (after, from the first); forward to the one
  // after (before, from the last).
  bool toNext = backward ? at == 0 : at < count - 1;
  int32_t step = row ? m->CellStride() : 1;
  // The handle of the next row is one stride away, that of the next column one child. With 2
  // columns, deleting backward on row 0 goes from child 2 to child 5.
  CEqw5Node* neighbour = m->ChildAt(IndexInParent() + (toNext ? step : -step));
  if (backward)
    MoveFrom(this, neighbour, -1, edit);
  else
    MoveFrom(this, neighbour, toNext ? 0 : -1, edit);
  // Positions on this handle have already left, so the matrix's own target applies to those in the
  // cells. This handle is among the deleted nodes; no member may be used afterwards.
  return row ? m->DeleteMatrixRow(at, edit, backward) : m->DeleteMatrixColumn(at, edit, backward);
}

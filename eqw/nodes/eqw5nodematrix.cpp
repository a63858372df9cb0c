/*
 * Keeps a grid of cells as one flat child list in row-major order, and does layout, caret
 * movement, text output, storage and editing by index arithmetic on that list. A child's index
 * divided by CellStride gives its line, the remainder its column; with handles the stride is
 * columns + 1, and a last line of column handles and the corner follows the rows. A vector has
 * rows = 0 but still one line of cells, which is what RowCount allows for. Children and counters
 * must agree: inserting and deleting first change the children and only then count the change,
 * because the index arithmetic reads the counters.
 */
#include "eqw/nodes/eqw5nodematrix.h"

#include <algorithm>
#include <vector>

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodematrixediting.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/formula/orderpair.h"
#include "eqw/nodes/matrixrange.h"
#include "eqw/nodes/textformsink.h"

namespace {

// Offset -1 stands for the end of the text.
EqwCursor EndOf(CEqw5Node* node) {
  EqwCursor c;
  c.Init(CEqw5Node::FindLastText(node), -1);
  return c;
}

EqwCursor StartOf(CEqw5Node* node) {
  EqwCursor c;
  c.Init(CEqw5Node::FindFirstText(node), 0);
  return c;
}

// Positions inside each node move to target, then the nodes are destroyed.
void RemoveNodes(const std::vector<CEqw5Node*>& nodes, const EqwCursor& target, EqwEditContext* edit) {
  // Positions leave a node before it is deleted, so target must lie outside all the listed nodes.
  // With a null edit the nodes are just destroyed.
  if (edit) edit->Hold();
  for (CEqw5Node* n : nodes) {
    if (edit) edit->SubtreeRemoved(n, target);
    delete n;
  }
  if (edit) edit->Release();
}

// The kind is tested before the cast, so a child of another class is never read as a handle.
bool HandleAt(const CEqw5Node* n, int32_t kind) {
  return n && n->KindCode() == EQW_KIND_MATRIX_EDITING &&
         static_cast<const CEqw5NodeMatrixEditing*>(n)->handleKind == kind;
}

}  // namespace

CEqw5NodeMatrix* NewMatrix(bool editable, int32_t columns, int32_t rows) {
  auto* m = new CEqw5NodeMatrix(editable, columns, rows);
  // RowCount, not rows, so that rows = 0 still gets its one line of cells. The order of the
  // AddChild calls is the layout the index arithmetic expects: an editable 2 x 2 matrix gets cells
  // at 0, 1, 3 and 4, row handles at 2 and 5, column handles at 6 and 7 and the corner at 8.
  for (int32_t r = 0; r < m->RowCount(); ++r) {
    for (int32_t c = 0; c < columns; ++c) CEqw5Node::AddChild(NewEmptySlot(), m, -1);
    if (editable) CEqw5Node::AddChild(new CEqw5NodeMatrixEditing(EQW_HANDLE_ROW), m, -1);
  }
  if (editable) {
    for (int32_t c = 0; c < columns; ++c) CEqw5Node::AddChild(new CEqw5NodeMatrixEditing(EQW_HANDLE_COLUMN), m, -1);
    CEqw5Node::AddChild(new CEqw5NodeMatrixEditing(EQW_HANDLE_CORNER), m, -1);
  }
  return m;
}

int32_t CEqw5NodeMatrix::KindCode() const { return EQW_KIND_MATRIX; }

CEqw5Node* CEqw5NodeMatrix::CloneShallow() const { return new CEqw5NodeMatrix(editable, columns, rows); }

// The node may lie deep inside a cell; its ancestor directly below this matrix is what gets
// counted. A column handle or the corner answers RowCount(), and a node outside the matrix -1.
int32_t CEqw5NodeMatrix::CellRow(CEqw5Node* node) const {
  CEqw5Node* child = AncestorBelow(node, this);
  return child ? child->IndexInParent() / CellStride() : -1;
}

// A row handle or the corner answers columns, one past the last cell.
int32_t CEqw5NodeMatrix::CellColumn(CEqw5Node* node) const {
  CEqw5Node* child = AncestorBelow(node, this);
  return child ? child->IndexInParent() % CellStride() : -1;
}

CEqw5Node* CEqw5NodeMatrix::ColumnHandle(int32_t column) const {
  if (!editable) return nullptr;
  // The handle line starts after RowCount() full strides: with 3 columns and 2 rows the handle of
  // column 1 is child 1 + 2 * 4 = 9.
  CEqw5Node* n = ChildAt(column + RowCount() * (columns + 1));
  return n && n->KindCode() == EQW_KIND_MATRIX_EDITING ? n : nullptr;
}

// The order of flag, columns and rows must match Read. The raw rows value is written, so a vector
// comes back as a vector.
void CEqw5NodeMatrix::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(static_cast<char16_t>(EQW_KIND_MATRIX));
  out->AppendUnit(editable ? u'E' : u'R');
  out->AppendU32(static_cast<uint32_t>(columns));
  out->AppendU32(static_cast<uint32_t>(rows));
  SerializeChildren(this, out);
}

// The stream stands just after the kind unit. On failure the partly built matrix is destroyed and
// null returned, but the stream position stays advanced.
CEqw5Node* CEqw5NodeMatrix::Read(EqwNodeStream* stream) {
  // One unit for the flag and two for each of the 32-bit counts.
  if (stream->Left() < 5) return nullptr;
  char16_t flag = *stream->position++;
  int32_t columns = static_cast<int32_t>(ReadU32(&stream->position));
  int32_t rows = static_cast<int32_t>(ReadU32(&stream->position));
  if ((flag != u'E' && flag != u'R') || columns < 1 || rows < 0) return nullptr;
  auto* m = new CEqw5NodeMatrix(flag == u'E', columns, rows);
  bool ok = ReadChildren(m, stream) != 0;
  int64_t stride = m->CellStride(), lines = m->RowsWithHandles();
  // The product is taken in 64 bits: 65536 columns by 65536 rows would wrap to 0 in 32 bits and
  // match a matrix without children. The loop below relies on this count when it turns an index
  // into a line and column.
  ok = ok && int64_t(m->ChildCount()) == stride * lines;
  int32_t i = 0;
  // Each child must be of the kind its place demands, since other methods find cells and handles
  // by index alone. In an editable 2 x 2 matrix, child 2 must be a row handle, 6 and 7 column
  // handles, 8 the corner, and the rest lines.
  for (CEqw5Node* c = m->firstChild; ok && c; c = c->next, ++i) {
    int32_t row = i / static_cast<int32_t>(stride), column = i % static_cast<int32_t>(stride);
    bool handleRow = m->editable && row == m->RowCount();
    bool handleColumn = m->editable && column == columns;
    if (handleRow)
      ok = HandleAt(c, handleColumn ? EQW_HANDLE_CORNER : EQW_HANDLE_COLUMN);
    else if (handleColumn)
      ok = HandleAt(c, EQW_HANDLE_ROW);
    else
      ok = c->KindCode() == EQW_KIND_LINE;
  }
  if (!ok) {
    delete m;
    return nullptr;
  }
  return m;
}

// Writes [a, b] for a vector and [[a, b], [c, d]] for a matrix, with the sink's separator between
// items. Handles are left out. The same calls serve writing and locating, so a change here affects
// both alike.
void CEqw5NodeMatrix::WriteTextForm(TextFormSink* sink) {
  if (rows == 0) {
    sink->Literal(u"[");
    for (int32_t c = 0; c < columns; ++c) {
      if (c) sink->Separator();
      sink->Node(CellAt(0, c));
    }
    sink->Literal(u"]");
    return;
  }
  sink->Literal(u"[[");
  // i counts cells, not children, so it is split by columns and not by CellStride. With 2 columns,
  // i = 2 closes the first row and opens the second.
  for (int32_t i = 0; i < rows * columns; ++i) {
    if (i && i % columns != 0) {
      sink->Separator();
    } else if (i) {
      sink->Literal(u"]");
      sink->Separator();
      sink->Literal(u"[");
    }
    sink->Node(CellAt(i / columns, i % columns));
  }
  sink->Literal(u"]");
  // The caret may stand between the two closing brackets.
  sink->StopIfReached();
  sink->Literal(u"]");
}

// Needs the children's width, height and baseline already set. One pass finds the widest child of
// each column and the extents of each line above and below its baseline; a second one places the
// children.
void CEqw5NodeMatrix::Layout(Cwindow*, LayoutContext*) {
  int32_t stride = CellStride(), lines = RowsWithHandles();
  // A matrix needs 2 more on each side than a vector for its inner pair of brackets.
  int32_t pad = rows != 0 ? 6 : 4;
  std::vector<int32_t> colW(stride, 0), above(lines, 0), below(lines, 0);
  int32_t i = 0;
  for (CEqw5Node* c = firstChild; c && i < stride * lines; c = c->next, ++i) {
    int32_t k = i / stride, j = i % stride;
    colW[j] = std::max(colW[j], c->width);
    above[k] = std::max(above[k], c->baseline);
    below[k] = std::max(below[k], c->height - c->baseline);
  }
  std::vector<int32_t> rowBase(lines, 0), colX(stride, pad);
  int32_t h = above[0] + below[0];
  rowBase[0] = above[0];
  for (int32_t k = 1; k < lines; ++k) {
    // Lines are 4 apart. With 10 above and 4 below the baseline in both of two lines, the second
    // baseline is at 14 + 4 + 10 = 28 and the height becomes 32.
    rowBase[k] = h + 4 + above[k];
    h += 4 + above[k] + below[k];
  }
  int32_t sum = 0;
  for (int32_t j = 0; j < stride; ++j) {
    // Column widths 10, 20 and 10 with a pad of 6 start at 6, 20 and 44, and the full width is 6 +
    // 40 + 8 + 6 = 60.
    colX[j] = pad + sum + 4 * j;
    sum += colW[j];
  }
  i = 0;
  for (CEqw5Node* c = firstChild; c && i < stride * lines; c = c->next, ++i) {
    int32_t k = i / stride, j = i % stride;
    // Centred in the column, while the baselines of one line coincide: a child 6 wide in a column
    // of 10 is moved 2 to the right.
    c->x = colX[j] + (colW[j] - c->width) / 2;
    c->y = rowBase[k] - c->baseline;
  }
  width = pad + sum + 4 * (stride - 1) + pad;
  height = h;
  // Several lines are centred on the surrounding baseline by half their height; a single line
  // keeps its own baseline. The handle line counts, so an editable vector is centred too.
  baseline = lines > 1 ? h / 2 : above[0];
}

void CEqw5NodeMatrix::Strokes(int32_t px, int32_t py, const LayoutContext*, EqwStrokeList* out) const {
  AddSquareBracket(out, px, py, height, true);
  AddSquareBracket(out, px + width - 4, py, height, false);
  if (rows != 0) {
    // The inner pair lies 2 inside the outer one, within the wider pad that Layout gives a matrix.
    AddSquareBracket(out, px + 2, py, height, true);
    AddSquareBracket(out, px + width - 6, py, height, false);
  }
}

// The nearest child may be a handle as well as a cell.
int CEqw5NodeMatrix::Enter(EnterOp enter, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), enter, px, py, cursor);
}
int CEqw5NodeMatrix::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  return Enter(&CEqw5Node::EnterFromRight, px, py, cursor);
}
int CEqw5NodeMatrix::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return Enter(&CEqw5Node::EnterFromLeft, px, py, cursor);
}
int CEqw5NodeMatrix::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return Enter(&CEqw5Node::EnterFromAbove, px, py, cursor);
}
int CEqw5NodeMatrix::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return Enter(&CEqw5Node::EnterFromBelow, px, py, cursor);
}

// Moves to the previous child unless from stands in column 0, where the previous child would
// belong to the line above.
int CEqw5NodeMatrix::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from->IndexInParent() % CellStride() != 0)
    return EnterChild(from->previous, &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

// With handles the row handle is the last stop of a line, so the caret passes through it before
// leaving the matrix.
int CEqw5NodeMatrix::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && (from->IndexInParent() + 1) % CellStride() != 0)
    return EnterChild(from->next, &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

// From the last row of an editable matrix this reaches the column handles; below the last line
// there is no child and the parent takes over.
int CEqw5NodeMatrix::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && RowsWithHandles() > 1)
    if (CEqw5Node* below = ChildAt(from->IndexInParent() + CellStride()))
      return EnterChild(below, &CEqw5Node::EnterFromAbove, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveDown, px, py, cursor);
}

int CEqw5NodeMatrix::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // Negative in the first line or without from, and both cases leave through the parent.
  int32_t above = from ? from->IndexInParent() - CellStride() : -1;
  if (above >= 0) return EnterChild(ChildAt(above), &CEqw5Node::EnterFromBelow, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveUp, px, py, cursor);
}

EqwRange* CEqw5NodeMatrix::CreateRange(EqwSelection* selection) {
  CEqw5Node* a = AncestorBelow(selection->anchor.node, this);
  CEqw5Node* b = AncestorBelow(selection->end.node, this);
  // Both ends in one child make no block of cells.
  if (!a || !b || a == b) return nullptr;
  int32_t stride = CellStride();
  // Pulls an end on a handle back to the nearest cell. With 3 columns, 2 rows and handles, child 7
  // is the handle of row 1: its column 7 % 4 = 3 becomes 2.
  auto limit = [](int32_t v, int32_t most) { return static_cast<uint32_t>(v < most ? v : most); };
  uint32_t rowA = limit(a->IndexInParent() / stride, RowCount() - 1);
  uint32_t rowB = limit(b->IndexInParent() / stride, RowCount() - 1);
  uint32_t colA = limit(a->IndexInParent() % stride, columns - 1);
  uint32_t colB = limit(b->IndexInParent() % stride, columns - 1);
  OrderPair(&rowA, &rowB);
  OrderPair(&colA, &colB);
  // The counts include both ends, hence the + 1, and rely on the pairs being in ascending order.
  return new MatrixRange(selection, int32_t(colA), int32_t(colB - colA + 1), int32_t(rowA), int32_t(rowB - rowA + 1),
                         this);
}

// A null from means the caret comes from behind the matrix and lands at the end of the last cell.
// From the first column it goes to the end of the row above, skipping that row's handle; nothing
// is removed in either case.
int CEqw5NodeMatrix::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  if (edit && edit->cursors[0]) {
    int32_t row = from ? from->IndexInParent() / CellStride() : RowCount();
    if (row > 0 && (!from || from->IndexInParent() % CellStride() == 0)) {
      edit->cursors[0]->Set(FindLastText(CellAt(row - 1, columns - 1)), -1);
      return 1;
    }
  }
  return CEqw5Node::DeleteBackward(from, edit);
}

int CEqw5NodeMatrix::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  if (edit && edit->cursors[0]) {
    if (!from) {
      edit->cursors[0]->Set(FindLastText(CellAt(0, 0)), 0);
      return 1;
    }
    int32_t index = from->IndexInParent(), row = index / CellStride();
    // Tests for the last cell column, so the caret jumps over the row handle to the next row's
    // first cell.
    if (index % CellStride() == columns - 1 && row < RowCount()) {
      if (row < RowCount() - 1) {
        edit->cursors[0]->Set(FindLastText(CellAt(row + 1, 0)), 0);
        return 1;
      }
      // From the last cell of the last row the whole matrix goes when a text follows it. This
      // object no longer exists after the call.
      if (AsText(next)) return RemoveWhole(edit, true);
    }
  }
  return CEqw5Node::DeleteForward(from, edit);
}

// Returns 0 and changes nothing when the sibling on the chosen side is not a text.
int CEqw5NodeMatrix::RemoveWhole(EqwEditContext* edit, bool toNext) {
  CEqw5Node* text = toNext ? next : previous;
  if (!AsText(text)) return 0;
  EqwCursor target;
  target.Init(text, toNext ? 0 : -1);
  if (edit) edit->Hold();
  if (edit) edit->SubtreeRemoved(this, target);
  // No member may be used from here on; text was saved in a local for the merge.
  delete this;
  text->MergeAdjacentText(edit);
  if (edit) edit->Release();
  return 1;
}

void CEqw5NodeMatrix::InsertMatrixRow(int32_t row) {
  // A vector already has one line, so it counts as one row before the increment below makes it
  // two.
  if (rows == 0) rows = 1;
  // Null only when appending without handles; with handles an appended row goes before the first
  // column handle.
  CEqw5Node* before = ChildAt(CellIndex(row, 0));
  CEqw5Node* handle = nullptr;
  if (editable) {
    handle = new CEqw5NodeMatrixEditing(EQW_HANDLE_ROW);
    if (before)
      InsertBefore(handle, before);
    else
      AddChild(handle, this, -1);
    // The handle is in place first and the cells are put before it one by one, so that it ends the
    // row.
    before = handle;
  }
  for (int32_t c = 0; c < columns; ++c) {
    CEqw5Node* cell = NewEmptySlot();
    if (before)
      InsertBefore(cell, before);
    else
      AddChild(cell, this, -1);
  }
  ++rows;
}

void CEqw5NodeMatrix::InsertMatrixColumn(int32_t column) {
  // The handle line comes after all the rows, so adding to it first leaves the cell indexes below
  // unchanged.
  if (editable) {
    CEqw5Node* handle = new CEqw5NodeMatrixEditing(EQW_HANDLE_COLUMN);
    if (CEqw5Node* at = ColumnHandle(column))
      InsertBefore(handle, at);
    else
      AddChild(handle, this, -1);
  }
  // Bottom row first, so that the indexes of the rows above stay valid.
  for (int32_t i = 0; i < RowCount(); ++i) {
    CEqw5Node* cell = NewEmptySlot();
    // For column = columns without handles this is the first cell of the next row, and inserting
    // before it extends the row above; the last row has no such child and appends.
    if (CEqw5Node* at = ChildAt(CellIndex(RowCount() - 1 - i, column)))
      InsertBefore(cell, at);
    else
      AddChild(cell, this, -1);
  }
  // Counted last, as CellIndex must use the old stride while the upper rows still have their old
  // length.
  ++columns;
}

int CEqw5NodeMatrix::DeleteMatrixColumn(int32_t column, EqwEditContext* edit, bool backward) {
  if (columns < 2 || column < 0 || column >= columns) return 0;
  EqwCursor target;
  // Backward goes to the last row's end of the column before, forward to the first row's start of
  // the column after; at the edge each falls back to the other side. The guard above ensures that
  // such a column exists.
  if (backward)
    target = column != 0 ? EndOf(CellAt(RowCount() - 1, column - 1)) : StartOf(CellAt(0, 1));
  else
    target = column < columns - 1 ? StartOf(CellAt(0, column + 1)) : EndOf(CellAt(RowCount() - 1, column - 1));
  std::vector<CEqw5Node*> doomed;
  // The nodes are collected before any is deleted, because a deletion shifts the indexes CellAt
  // works with. The extra line brings in the column's handle.
  for (int32_t k = 0; k < RowsWithHandles(); ++k)
    if (CEqw5Node* n = CellAt(k, column)) doomed.push_back(n);
  RemoveNodes(doomed, target, edit);
  --columns;
  return 1;
}

int CEqw5NodeMatrix::DeleteMatrixRow(int32_t row, EqwEditContext* edit, bool backward) {
  if (rows < 2 || row < 0 || row >= rows) return 0;
  EqwCursor target;
  if (backward)
    target = row != 0 ? EndOf(CellAt(row - 1, columns - 1)) : StartOf(CellAt(1, 0));
  else
    target = row < rows - 1 ? StartOf(CellAt(row + 1, 0)) : EndOf(CellAt(row - 1, columns - 1));
  std::vector<CEqw5Node*> doomed;
  CEqw5Node* n = CellAt(row, 0);
  // Takes a full stride, so the row handle goes with its cells.
  for (int32_t i = 0; n && i < CellStride(); ++i, n = n->next) doomed.push_back(n);
  RemoveNodes(doomed, target, edit);
  // At least 1 remains, so removing rows never turns a matrix into a vector.
  --rows;
  return 1;
}

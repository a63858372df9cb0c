// A matrix between double square brackets, or a vector between single ones, its cells centred in
// columns. An editable matrix ends each row with a row handle and has a last row of column handles
// and a corner, through which rows and columns are added and removed.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5nodetemplate.h"

struct EqwNodeStream;

class CEqw5NodeMatrix : public CEqw5NodeTemplate {
 public:
  CEqw5NodeMatrix(bool editable, int32_t columns, int32_t rows)
      : editable(editable), columns(columns), rows(rows) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Serialize(EqwTextBuffer* out) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  // A block of cells when the ends lie in different children; handles never join it.
  EqwRange* CreateRange(EqwSelection* selection) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  int32_t RowCount() const { return rows == 0 ? 1 : rows; }
  int32_t CellStride() const { return editable ? columns + 1 : columns; }
  int32_t RowsWithHandles() const { return editable ? RowCount() + 1 : RowCount(); }
  int32_t CellIndex(int32_t row, int32_t column) const { return column + row * CellStride(); }
  CEqw5Node* CellAt(int32_t row, int32_t column) const { return ChildAt(CellIndex(row, column)); }
  // Row and column of the child of this matrix that holds node.
  int32_t CellRow(CEqw5Node* node) const;
  int32_t CellColumn(CEqw5Node* node) const;
  // The handle below column c (the corner for c = columns); null in a matrix without handles.
  CEqw5Node* ColumnHandle(int32_t column) const;

  // A row (column) of empty cells before row r (column c); r = RowCount (c = columns) appends. A
  // matrix without handles gets cells only, so that it stays rows x columns.
  void InsertMatrixRow(int32_t row);
  void InsertMatrixColumn(int32_t column);
  // 1 when removed after moving the positions inside out; 0 below two rows (columns).
  int DeleteMatrixRow(int32_t row, EqwEditContext* edit, bool backward);
  int DeleteMatrixColumn(int32_t column, EqwEditContext* edit, bool backward);
  // The whole matrix goes, positions in it moving to the end of the text before it, or to the start
  // of the text after it; the texts around it merge.
  int RemoveWhole(EqwEditContext* edit, bool toNext);

  bool editable;
  int32_t columns;
  int32_t rows;  // 0 a vector

 protected:
  void WriteTextForm(TextFormSink* sink) override;

 private:
  int Enter(EnterOp enter, int32_t x, int32_t y, EqwCursor* cursor);
};

// A matrix of the given shape whose every cell is a row holding one empty text, with the handles
// when editable.
CEqw5NodeMatrix* NewMatrix(bool editable, int32_t columns, int32_t rows);

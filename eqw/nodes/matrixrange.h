// A selection over several cells of a matrix: a rectangular block of cells that is highlighted,
// cleared and copied as a whole.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwcursor.h"

class CEqw5NodeMatrix;

class MatrixRange : public EqwRange {
 public:
  MatrixRange(EqwSelection* selection, int32_t firstColumn, int32_t columnCount, int32_t firstRow, int32_t rowCount,
              CEqw5NodeMatrix* matrix)
      : selection(selection), firstColumn(firstColumn), columnCount(columnCount), firstRow(firstRow),
        rowCount(rowCount), matrix(matrix) {}

  EqwRange* Clone(EqwSelection* selection) const override;
  int IsEmpty() const override;
  // The union of the cells' boxes, one pixel more each way.
  void Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const override;
  // The block's extent inverted with the one highlight of rows and notes.
  void Paint(Cwindow* window, int32_t x, int32_t y) const override;
  // Each cell keeps one empty text, positions inside moving there; the matrix keeps its size.
  void Delete(EqwEditContext* edit) override;
  // A row holding a matrix without handles of the cells' deep copies, between empty texts.
  CEqw5Node* Copy() const override;
  void GetFormat(FormatState* out) const override;
  void ApplyParagraphFormat(const ParagraphFormat* format, uint32_t mask) override;
  void ApplyTextFormat(const TextFormat* format, uint32_t mask, EqwEditContext* edit) override;

  EqwSelection* selection;
  int32_t firstColumn;
  int32_t columnCount;
  int32_t firstRow;
  int32_t rowCount;
  CEqw5NodeMatrix* matrix;
};

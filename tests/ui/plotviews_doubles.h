// Doubles of the app framework's numeric view classes: a view that records the operations painting
// calls and answers from small tables, and a painter that draws plain cells and records its texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/plotviews/numview.h"

// The painter: a cell is its background (309 selected, 308 fixed, 307 data) and its text.
class RecordingPainter : public NumCellPainter {
 public:
  void Prepare(ABCNumView* view, uint32_t textStyle, Utf16TextWriter* textContext) override;
  void StartRow(int32_t row, int32_t top, int32_t bottom) override;
  int32_t StartCell(int32_t column) override;
  void SetText(const char16_t* text) override;
  void NextCell() override;
  void StartEchoLine(int32_t y) override;

  ABCNumView* view = nullptr;
  uint32_t style = 0;
  Utf16TextWriter* context = nullptr;
  int32_t row = 0, top = 0, bottom = 0, column = 0;
  bool rowSelected = false, cellSelected = false, echo = false;
  std::vector<std::string>* log = nullptr;
  std::vector<std::u16string> texts;  // every SetText, "<null>" for none
};

// Fixed columns 0 … n − 1 show "a<row>" and "b<row>"; data column j's cell is first value × 10 + j,
// and fails where (row, j) is the failed cell.
class FakeNumView : public ABCNumView {
 public:
  FakeNumView(const BitmapTemplate& placement, int32_t fixedColumns, int32_t dataColumns, uint32_t flags,
              NumDataSource* source = nullptr);

  void SetPageSize(int32_t rows) override;
  NumColumnWidths ColumnWidths() override;
  int32_t FixedColumnCount() override;
  const char16_t* FixedColumnHeader(int32_t index) override;
  int32_t DataColumnCount() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  int32_t ValuesPerRow() override;
  int32_t RowTest(int32_t relativeRow) override;
  void Value(int32_t row, int32_t column, BcdReal* out) override;
  const char16_t* FixedCellText(NumCellPainter* painter, int32_t index) override;
  const char16_t* DataCellText(NumCellPainter* painter, int32_t column) override;
  const char16_t* DataColumnEchoText(int32_t column) override;
  const char16_t* FixedColumnEchoText(int32_t index) override;
  const char16_t* SelectedCellEchoText(NumCellPainter* painter) override;
  int32_t HasTitle() override;
  const char16_t* TitleText() override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;
  NumCellPainter* CellPainter() override { return &painter; }

  std::vector<std::string> log;
  RecordingPainter painter;
  int32_t fixedColumns, dataColumns;
  int32_t perRow = 1;
  int32_t rows = 1000;      // rows with a value (row test)
  int32_t offset = 0;       // added to every computed cell
  int32_t failedRow = -1, failedColumn = -1;
  int32_t title = 1;
  int32_t contextsSeen = 0;  // cell computations that found the context already made
  NumEvalContext* lastContext = nullptr;
  std::u16string scratch;
};

// The integer value of a small real (for the double's texts).
int32_t SmallInteger(const BcdReal& value);
BcdReal RealOf(int32_t n);
std::string Narrow(const std::u16string& text);

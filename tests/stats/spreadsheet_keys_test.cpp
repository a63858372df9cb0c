// The grid's cursor steps, "Go To" and names typed on the edit line.
#include "apps/stats/spreadsheet/sheetentry.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// Drives the cursor-step, go-to and naming functions directly on the cell state, with no window
// open. Cursor() writes the two cursor words these functions read or move, and Row() and Column()
// read them back. State carries over between the calls of a test, so their order matters: a
// refused reference is checked against the position the last accepted one left, and the name given
// to one cell is what makes the same name fail in another.
class SheetKeys : public SheetTest {
 protected:
  void Cursor(int32_t row, int32_t column) {
    Cells()->SetI32(CELLS_CURSOR_ROW, row);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, column);
  }
  int32_t Row() { return Cells()->I32(CELLS_CURSOR_ROW); }
  int32_t Column() { return Cells()->I32(CELLS_CURSOR_COLUMN); }
  // Size 0 hides a line. A record with column 0 stands for a whole row and one with row 0 for a
  // whole column.
  void Hide(int32_t row, int32_t column) { GetRecord(Cells(), row, column, true)->SetSize(0); }
};

TEST_F(SheetKeys, StepsReachTheHeadersStopAtTheEdgesAndSkipHiddenLines) {
  Hide(3, 0);  // row 3
  Hide(0, 2);  // column B
  struct Case {
    int32_t row, column, rowStep, columnStep;
    bool moved;
    int32_t toRow, toColumn;
  } cases[] = {
      {1, 1, -1, 0, true, 0, 1},           {0, 1, -1, 0, false, 0, 1},          {1, 1, 0, -1, true, 1, 0},
      {1, 0, 0, -1, false, 1, 0},          {2, 1, 1, 0, true, 4, 1},            {4, 1, -1, 0, true, 2, 1},
      {1, 1, 0, 1, true, 1, 3},            {1, 3, 0, -1, true, 1, 1},           {10000, 1, 1, 0, false, 10000, 1},
      {9999, 1, 1, 0, true, 10000, 1},     {1, 702, 0, 1, false, 1, 702},       {1, 701, 0, 1, true, 1, 702},
      {0, 0, 1, 0, true, 1, 0},            {0, 1, 1, 0, true, 1, 1},
  };
  // Row 3 is hidden, so a step down from row 2 lands on 4 and a step up from 4 on 2. A refused
  // step returns false and must leave the cursor where it was.
  for (const Case& c : cases) {
    Cursor(c.row, c.column);
    EXPECT_EQ(StepCursor(Cells(), c.rowStep, c.columnStep), c.moved) << c.row << "," << c.column;
    EXPECT_EQ(Row(), c.toRow) << c.row << "," << c.column << " step " << c.rowStep << "," << c.columnStep;
    EXPECT_EQ(Column(), c.toColumn) << c.row << "," << c.column << " step " << c.rowStep << "," << c.columnStep;
  }
}

TEST_F(SheetKeys, GoToTakesOnlyAWholeReference) {
  EXPECT_EQ(GoToReference(app_, u"B2:C3"), 2);
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Column(), 2);
  const CellSelection s = GetSelection(Cells());
  EXPECT_EQ(s.lastRow, 3);
  EXPECT_EQ(s.lastColumn, 3);
  EXPECT_NE(Cells()->I32(CELLS_SELECTION_ACTIVE), 0);
  EXPECT_EQ(GoToReference(app_, u"D9"), 1);
  EXPECT_EQ(Row(), 9);
  EXPECT_EQ(Column(), 4);
  EXPECT_EQ(Cells()->I32(CELLS_SELECTION_ACTIVE), 0);
  // "A1:" and "A1+1" begin with a good reference, so they show that leftover text refuses the
  // whole entry. Row 9 is still D9's.
  for (const char16_t* bad : {u"A1:", u"", u"A1+1", u"hello", u"A0"}) {
    EXPECT_EQ(GoToReference(app_, bad), 0) << Narrow(bad);
    EXPECT_EQ(Row(), 9) << Narrow(bad);
  }
}

TEST_F(SheetKeys, ANameIsCheckedUnlessItIsTheCellsOwn) {
  Cursor(2, 2);
  int32_t at = -1;
  EXPECT_EQ(NameCursorCell(app_, u"price", &at), 1);
  EXPECT_TRUE(GetRecord(Cells(), 2, 2, false)->NameEquals(u"price", 5));
  EXPECT_EQ(NameCursorCell(app_, u"price", &at), 1);  // unchanged
  Cursor(3, 3);
  EXPECT_EQ(NameCursorCell(app_, u"price", &at), 0);  // another cell's
  EXPECT_EQ(NameCursorCell(app_, u"toolongname", &at), 0);
  // The text has 11 units; position 8, counted from zero, is just after "toolongn".
  EXPECT_EQ(at, 8);
  EXPECT_EQ(NameCursorCell(app_, u"2x", &at), 0);  // not a name
  Cursor(2, 2);
  EXPECT_EQ(NameCursorCell(app_, u"", &at), 1);  // removes it
  EXPECT_EQ(GetRecord(Cells(), 2, 2, false)->NameLength(), 0u);
}

}  // namespace
}  // namespace sheettest

// The grid's pointer gestures on the frozen clock: a long press and a selecting drag with the
// 200 ms auto-scroll that a lift stops, two fingers sizing rows and columns, fitting a header and
// its bounds, and a drag that stops at the sheet's last row and column. Rows of 20 pixels and
// columns of 50 (each with its grid line) keep the cell positions plain.
#include <string>

#include "apps/stats/spreadsheet/sheetentry.h"
#include "apps/stats/spreadsheet/sheetformat.h"
#include "spreadsheet_window_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

class SheetPointer : public SheetWindowTest {
 protected:
  void SetUp() override {
    SheetWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Cells()->SetI32(CELLS_DEFAULT_HEIGHT, 20);
    Cells()->SetI32(CELLS_DEFAULT_WIDTH, 50);
    w_ = Open();
    ASSERT_NE(w_, nullptr);
  }
  // The middle of a cell of the unscrolled grid, in screen coordinates.
  int32_t CellX(int32_t column) { return w_->x + w_->RowHeaderWidth() + (column - 1) * 51 + 25; }
  int32_t CellY(int32_t row) { return w_->y + SHEET_TITLE_HEIGHT + w_->HeaderHeight() + (row - 1) * 21 + 10; }
  int32_t Send(uint32_t type, int32_t x, int32_t y, uint32_t word1 = 0) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    e.words[1] = word1;
    return w_->OnPointer(&e, 0);
  }
  // A drag from the press at (x0, y0) to (x, y), one step.
  void DragTo(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t stepX, int32_t stepY) {
    Send(EVENT_DRAG, stepX, stepY, PackPoint(x - x0, y - y0));
  }
  void Pinch(int32_t dx, int32_t dy) { Send(EVENT_PINCH, 0, 0, PackPoint(dx, dy)); }
  void Advance(uint32_t ms) {
    mirel::host::AdvanceClock(ms);
    TimerList::Service(&screen_.timers);
  }
  CellSelection Selection() { return GetSelection(Cells()); }
  int32_t SizeOf(int32_t row, int32_t column) {
    const CellRecord* r = GetRecord(Cells(), row, column, false);
    return r ? r->Size() : -1;
  }

  CSpreadsheet* w_ = nullptr;
};

TEST_F(SheetPointer, ALongPressStartsASelectingDragAndTheRightTenthScrollsUntilTheLift) {
  const int32_t x0 = CellX(2), y0 = CellY(2);
  Send(EVENT_POINTER_DOWN, x0, y0);
  Send(EVENT_LONG_PRESS, x0, y0);
  EXPECT_EQ(w_->selectionDrag, 1);
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Column(), 2);
  DragTo(x0, y0, CellX(4), CellY(4), 0, 0);
  CellSelection s = Selection();
  EXPECT_EQ(s.firstRow, 2);
  EXPECT_EQ(s.firstColumn, 2);
  EXPECT_EQ(s.lastRow, 4);
  EXPECT_EQ(s.lastColumn, 4);
  EXPECT_EQ(w_->autoScrollTimer, -1);  // inside the grid: no timer
  // Into the right tenth of the window, on row 4.
  const int32_t edge = w_->x + w_->width - 3;
  int32_t row = 0, column = 0;
  ASSERT_TRUE(w_->CellAt(edge - w_->x, CellY(4) - w_->y, &row, &column));
  DragTo(x0, y0, edge, CellY(4), 0, 0);
  EXPECT_GT(w_->autoScrollTimer, 0);
  EXPECT_EQ(Column(), column);
  Advance(190);  // the timer list takes what is due within 2 ms
  EXPECT_EQ(Column(), column);
  Advance(10);
  EXPECT_EQ(Column(), column + 1);
  EXPECT_EQ(Selection().lastColumn, column + 1);
  Advance(200);
  EXPECT_EQ(Column(), column + 2);
  EXPECT_EQ(Row(), 4);
  // Event 4 (the lift) stops it.
  Send(EVENT_POINTER_UP, edge, CellY(4));
  EXPECT_EQ(w_->autoScrollTimer, -1);
  Advance(1000);
  EXPECT_EQ(Column(), column + 2);
  EXPECT_EQ(Selection().firstColumn, 2);
  // A press clears the drag: a drag now scrolls instead of selecting.
  Send(EVENT_POINTER_DOWN, x0, y0);
  EXPECT_EQ(w_->selectionDrag, 0);
}

// The size at the gesture's start plus the delta, clamped, on every selected column (row); the
// default size becomes −1; a press starts a new gesture on the other axis.
TEST_F(SheetPointer, TwoFingersSizeTheSelectedColumnsOrRowsWithinTheirBounds) {
  Select(0, 2, 0, 3);
  Send(EVENT_POINTER_DOWN, 100, 100);
  struct Step {
    int32_t dx, dy, size;
  } columns[] = {{30, 5, 80}, {400, -20, 300}, {-60, 0, 0}, {-51, 0, 0}, {0, 3, -1}, {12, 100, 62}};
  for (const Step& s : columns) {
    Pinch(s.dx, s.dy);
    EXPECT_EQ(SizeOf(0, 2), s.size) << s.dx << "," << s.dy;
    EXPECT_EQ(SizeOf(0, 3), s.size) << s.dx << "," << s.dy;
    EXPECT_EQ(SizeOf(0, 4), -1) << s.dx << "," << s.dy;  // not selected
    EXPECT_EQ(TableCount(Cells(), TableKind::Rows), 0);
  }
  Select(2, 0, 4, 0);
  Send(EVENT_POINTER_DOWN, 100, 100);
  const Step rows[] = {{2, 10, 30}, {0, 150, 120}, {-3, -25, 0}, {1, 0, -1}};
  for (const Step& s : rows) {
    Pinch(s.dx, s.dy);
    for (int32_t r : {2, 3, 4}) EXPECT_EQ(SizeOf(r, 0), s.size) << r << ": " << s.dx << "," << s.dy;
    EXPECT_EQ(SizeOf(5, 0), -1);
  }
  EXPECT_EQ(SizeOf(0, 2), 62);  // the columns keep theirs
}

// Fitting: at least 20 wide and 10 tall, at most the window's width and height; a second tap on a
// header fits only within 999 ms.
TEST_F(SheetPointer, FittingAHeaderIsBoundedAndNeedsTheSecondTapWithin999Ms) {
  // Double taps on header E: 1,000 ms apart fit nothing, 999 ms apart fit the text in E2.
  const int32_t hx = CellX(5), hy = w_->y + SHEET_TITLE_HEIGHT + 2;
  Run(u"E2:=\"" + std::u16string(30, u'w') + u"\"");
  Advance(2000);
  Send(EVENT_TAP, hx, hy);
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(Column(), 5);
  Advance(1000);
  Send(EVENT_TAP, hx, hy);
  EXPECT_EQ(SizeOf(0, 5), -1);
  Advance(999);
  Send(EVENT_TAP, hx, hy);
  EXPECT_GT(SizeOf(0, 5), 50);
  EXPECT_LE(SizeOf(0, 5), w_->width);
  w_->FitHeader(0, 2);  // nothing in B
  EXPECT_EQ(SizeOf(0, 2), 20);
  w_->FitHeader(3, 0);  // nothing in row 3
  EXPECT_EQ(SizeOf(3, 0), 10);
  Run(u"C1:=\"" + std::u16string(200, u'w') + u"\"");
  w_->FitHeader(0, 3);
  EXPECT_EQ(SizeOf(0, 3), w_->width);
  // A column of 40 rows laid out in two dimensions is taller than the window.
  std::u16string tall = u"=[";
  for (int32_t i = 1; i <= 40; ++i) tall += (i > 1 ? u",[" : u"[") + std::u16string(1, u'1') + u"]";
  tall += u"]";
  Cursor(4, 1);
  ASSERT_EQ(CommitEntry(app_, tall.c_str(), EntryOptions{}).result, EntryResult::StoredOne);
  Select(4, 1, 4, 1);
  ApplyFieldValue(Cells(), FormatField::Textbook, 0);
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  w_->FitHeader(4, 0);
  EXPECT_EQ(SizeOf(4, 0), w_->height - SHEET_TITLE_HEIGHT);
}

// A drag scrolls by whole rows and columns as the offsets pass them, and stops at row 10,000 and
// column 702 with the last one shown.
TEST_F(SheetPointer, ADragStopsAtTheLastRowAndColumn) {
  Cells()->SetI32(CELLS_TOP_ROW, 9990);
  Cells()->SetI32(CELLS_LEFT_COLUMN, 695);
  Send(EVENT_POINTER_DOWN, 200, 150);
  DragTo(200, 150, 200 - 21 * 3 - 4, 150 - 21 * 2 - 5, -(21 * 3 + 4), -(21 * 2 + 5));
  EXPECT_EQ(Cells()->I32(CELLS_TOP_ROW), 9992);
  EXPECT_EQ(Cells()->I32(CELLS_VERTICAL_OFFSET), -5);
  EXPECT_EQ(Cells()->I32(CELLS_LEFT_COLUMN), 696);
  EXPECT_EQ(Cells()->I32(CELLS_HORIZONTAL_OFFSET), -(21 * 3 + 4 - 51));
  DragTo(200, 150, 200, 150, -51 * 20, -21 * 30);
  EXPECT_EQ(Cells()->I32(CELLS_TOP_ROW), MAX_ROWS);
  EXPECT_EQ(Cells()->I32(CELLS_LEFT_COLUMN), MAX_COLUMNS);
  EXPECT_EQ(Cells()->I32(CELLS_VERTICAL_OFFSET), 0);
  EXPECT_EQ(Cells()->I32(CELLS_HORIZONTAL_OFFSET), 0);
  for (int32_t i = 0; i < 30; ++i) DragTo(200, 150, 200, 150, 51 * 30, 21 * 400);
  EXPECT_EQ(Cells()->I32(CELLS_TOP_ROW), 1);
  EXPECT_EQ(Cells()->I32(CELLS_LEFT_COLUMN), 1);
  EXPECT_EQ(Cells()->I32(CELLS_VERTICAL_OFFSET), 0);
  EXPECT_EQ(Cells()->I32(CELLS_HORIZONTAL_OFFSET), 0);
}

}  // namespace
}  // namespace sheettest

// Sorting the selection's rows by one column, and the order of cell values.
#include "apps/stats/spreadsheet/sheetentry.h"
#include "apps/stats/spreadsheet/sheetsort.h"
#include "core/memory.h"
#include "language/interpreter/interpreter.h"
#include "language/printer/printer.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// Checks SortSelection on cells entered as typed, and CompareCellValues on its own. Put and Select
// both move the cursor and switch the selection off, so Select has to come after the last Put and
// right before the sort, which takes its rows from the selection in the cell state. Entry gives a
// cell's entry text, a formula and not its result, which shows whether references followed their
// row.
class SheetSort : public SheetTest {
 protected:
  std::string Entry(int32_t row, int32_t column) {
    char16_t* t = CellEntryText(GetRecord(Cells(), row, column, false), nullptr);
    std::string out = t ? Narrow(t) : "";
    // The text is the caller's to free, so it is copied into the string first.
    MemFree(t);
    return out;
  }
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(CELLS_CURSOR_ROW, r1);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, c1);
    SetAnchor(Cells(), r1, c1, 0);
    SetEnd(Cells(), r2, c2);
  }
  void Put(int32_t row, int32_t column, const char16_t* text) {
    // CommitEntry takes no cell argument, so the target is set through the cursor.
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(CELLS_CURSOR_ROW, row);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, column);
    CommitEntry(app_, text, {});
  }
  std::string ColumnA(int32_t rows) {
    std::string s;
    for (int32_t r = 1; r <= rows; ++r) s += Entry(r, 1) + (r < rows ? " " : "");
    return s;
  }
  bool TableSorted() {
    const CellRecord* r = TableRecords(Cells(), TableKind::Cells);
    // Row comes first, then column, and equal positions fail too, so a duplicate cell is caught as
    // well as a misplaced one.
    for (uint16_t i = 1; i < TableCount(Cells(), TableKind::Cells); ++i)
      if (r[i - 1].Row() > r[i].Row() || (r[i - 1].Row() == r[i].Row() && r[i - 1].Column() >= r[i].Column()))
        return false;
    return true;
  }
};

TEST_F(SheetSort, RowsMoveWithTheirCellsAndFormulasFollowTheirRow) {
  const char16_t* a[] = {u"2", u"4", u"1", u"3"};
  for (int32_t r = 1; r <= 4; ++r) Put(r, 1, a[r - 1]);
  for (int32_t r = 1; r <= 4; ++r) Put(r, 2, r == 1 ? u"=A1*10" : r == 2 ? u"=A2*10" : r == 3 ? u"=A3*10" : u"=A4*10");
  Put(6, 1, u"99");  // outside the selection: stays
  Select(1, 1, 4, 2);
  // Descending by column A: old row 2 holds 4 and moves to row 1, so its "=A2*10" must become
  // "=A1*10" to keep pointing at its own row.
  SortSelection(app_, 1, true);
  EXPECT_EQ(ColumnA(4), "4 3 2 1");
  EXPECT_EQ(Entry(1, 2), "=A1*10");  // the formula of old row 2, shifted up by one
  EXPECT_EQ(Entry(4, 2), "=A4*10");
  EXPECT_EQ(Entry(6, 1), "99");
  EXPECT_TRUE(TableSorted());
  // Results cached for the old positions must not outlive the move.
  EXPECT_EQ(CacheCount(Cells()), 0);
  Select(1, 1, 4, 2);
  SortSelection(app_, 1, false);
  EXPECT_EQ(ColumnA(4), "1 2 3 4");
  EXPECT_TRUE(TableSorted());
  EXPECT_EQ(Cells()->LastRow(), 6);
}

TEST_F(SheetSort, ASelectionOfAllRowsSortsTheUsedRows) {
  Put(1, 1, u"3");
  Put(2, 1, u"1");
  Put(3, 1, u"2");
  Select(0, 1, 0, 1);  // the whole column A
  // Empty cells rank below values, so an ascending sort that took in the unused rows would push 1,
  // 2 and 3 to the bottom of the sheet.
  SortSelection(app_, 1, false);
  EXPECT_EQ(ColumnA(3), "1 2 3");
  EXPECT_EQ(Entry(4, 1), "");
}

TEST_F(SheetSort, TheValueOrder) {
  // Lists are decided by the first differing element, so {2} is above {1,9} though shorter; when
  // one list is the start of the other, the shorter is less.
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int32_t order;
  } cases[] = {
      {u"2", u"10", -1},          {u"10", u"2", 1},           {u"3", u"3", 0},
      {u"-1.5", u"-1", -1},       {u"\"b\"", u"\"a\"", 1},    {u"\"ab\"", u"\"b\"", -1},
      {u"\"10\"", u"9", -1},      {u"9", u"\"10\"", 1},        // printed "9" against "10"
      {u"{1,2}", u"{1,3}", -1},   {u"{1,2}", u"{1,2,0}", -1}, {u"{2}", u"{1,9}", 1},
      {u"{1,2}", u"{1,2}", 0},    {u"[[1]]", u"[[2]]", 0},    // anything else is equal
  };
  auto value = [](const char16_t* text) {
    CalcValue* parsed = Parse(text);
    ValueAddRef(parsed);
    // The result gets its own reference before the parsed object is released, so it survives even
    // if the two share storage.
    CalcValue* v = EvaluateObject(parsed);
    ValueAddRef(v);
    ValueRelease(parsed);
    return v;
  };
  for (const Case& c : cases) {
    CalcValue* a = value(c.a);
    CalcValue* b = value(c.b);
    EXPECT_EQ(CompareCellValues(a, b), c.order) << Narrow(c.a) << " vs " << Narrow(c.b);
    // Swapping the operands must flip the sign, or the sorted order would depend on which row is
    // compared first.
    EXPECT_EQ(CompareCellValues(b, a), -c.order) << Narrow(c.b) << " vs " << Narrow(c.a);
    EXPECT_EQ(CompareCellValues(nullptr, a), -1);
    // A missing value and the empty value count as equal.
    EXPECT_EQ(CompareCellValues(CellEmptyValue(), nullptr), 0);
    ValueRelease(a);
    ValueRelease(b);
  }
}

}  // namespace
}  // namespace sheettest

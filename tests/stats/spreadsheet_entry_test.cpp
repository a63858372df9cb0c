// Entries typed on the grid's edit line applied to the selection: values, formulas, spills,
// clears, errors and the cursor's move after a single-cell entry.
#include <cstring>

#include "apps/stats/spreadsheet/sheetentry.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/values.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// The tests put a cursor or selection into the cells object, commit a line of text through
// CommitEntry, and check the outcome and the records it left. Value evaluates a cell and prints
// the result, while Entry reads the text the cell stores, so together they tell a kept formula
// from a kept result. Cells, flags and selection share one object and carry over between the steps
// of a test. That is why CELLS_SELECTION_ACTIVE is zeroed before a later step that must not
// inherit the earlier selection.
class SheetEntry : public SheetTest {
 protected:
  // The cell's value as printed ("" when it is empty).
  std::string Value(int32_t row, int32_t column) {
    CalcValue* v = EvaluateCell(app_, row, column);
    std::string out;
    if (v && !IsEmptyCellValue(v)) {
      char16_t* t = ObjectToText(v, -1, -1, 0);
      // "?" marks a failed print, which would otherwise look like the "" of an empty cell.
      out = Narrow(t ? t : u"?");
      MemFree(t);
    }
    // The value is let go after printing; the fixture counts blocks at the end, so a value kept
    // here would show up as a leak.
    if (v) ValueDestroyIfUnused(v);
    return out;
  }
  // The cell's edit-line text ("=…" for a formula).
  std::string Entry(int32_t row, int32_t column) {
    // With false the lookup does not create a missing record, so reading an entry leaves the table
    // counts unchanged.
    char16_t* t = CellEntryText(GetRecord(Cells(), row, column, false), nullptr);
    std::string out = t ? Narrow(t) : "";
    MemFree(t);
    return out;
  }
  // Moves the cursor fields alone; a selection that is already active stays active.
  void Cursor(int32_t row, int32_t column) {
    Cells()->SetI32(CELLS_CURSOR_ROW, row);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, column);
  }
  // Cursor and anchor share the first corner and the end takes the opposite one. The active flag
  // is not reset first, unlike in the format tests.
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    Cursor(r1, c1);
    SetAnchor(Cells(), r1, c1, 0);
    SetEnd(Cells(), r2, c2);
  }
  // Changes one bit and keeps the others, since the same word also holds FLAG_COMMAND_SELECTION.
  // The bit steers both the cursor's move and the direction in which a list spills.
  void Down(bool down) {
    const int32_t f = Cells()->I32(CELLS_FLAGS);
    Cells()->SetI32(CELLS_FLAGS, down ? f | FLAG_GO_DOWN : f & ~FLAG_GO_DOWN);
  }
  EntryOutcome Commit(const char16_t* text, EntryOptions options = {}) { return CommitEntry(app_, text, options); }
};

TEST_F(SheetEntry, AValueInOneCellMovesTheCursorTheWayTheDirectionKeySays) {
  struct Case {
    bool down;
    int32_t row, column;
  } cases[] = {{true, 2, 1}, {false, 1, 2}};
  for (const Case& c : cases) {
    // Empties A1 so the second round's "5" cannot be left over from the first. Direction and
    // cursor are set afterwards, so they hold whatever the clearing does to them.
    ClearSheet(Cells());
    Down(c.down);
    Cursor(1, 1);
    EXPECT_EQ(Commit(u"5").result, EntryResult::StoredOne);
    EXPECT_EQ(Value(1, 1), "5");
    EXPECT_EQ(Cells()->I32(CELLS_CURSOR_ROW), c.row) << c.down;
    EXPECT_EQ(Cells()->I32(CELLS_CURSOR_COLUMN), c.column) << c.down;
  }
}

TEST_F(SheetEntry, AListSpillsDownAndBecomesACommandSelection) {
  Down(true);
  Cursor(1, 1);
  EXPECT_EQ(Commit(u"{1,2,3}").result, EntryResult::Spilled);
  EXPECT_EQ(Value(1, 1), "1");
  EXPECT_EQ(Value(2, 1), "2");
  EXPECT_EQ(Value(3, 1), "3");
  EXPECT_EQ(Value(4, 1), "");
  // The selection must match the filled block exactly: three elements from A1 give rows 1 to 3 in
  // column 1.
  const CellSelection s = GetSelection(Cells());
  EXPECT_EQ(s.firstRow, 1);
  EXPECT_EQ(s.lastRow, 3);
  EXPECT_EQ(s.firstColumn, 1);
  EXPECT_EQ(s.lastColumn, 1);
  EXPECT_NE(Cells()->I32(CELLS_SELECTION_ACTIVE), 0);
  EXPECT_NE(Cells()->I32(CELLS_FLAGS) & FLAG_COMMAND_SELECTION, 0);
  // Rightward when the cursor moves right.
  ClearSheet(Cells());
  // The first spill left its block selected; dropping that lets the next entry start from B2
  // alone.
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Down(false);
  Cursor(2, 2);
  EXPECT_EQ(Commit(u"{7,8}").result, EntryResult::Spilled);
  EXPECT_EQ(Value(2, 2), "7");
  EXPECT_EQ(Value(2, 3), "8");
  // B3 staying empty shows that the 8 went along the row into C2 and not down the column.
  EXPECT_EQ(Value(3, 2), "");
}

TEST_F(SheetEntry, AFormulaIsStoredShiftedPerCellAndNotEvaluated) {
  Select(1, 1, 3, 1);
  // 1/0 would fail if anything evaluated it.
  EXPECT_EQ(Commit(u"=B1+1/0").result, EntryResult::StoredSeveral);
  // The reference moves by the cell's offset from the first one: 0, 1 and 2 rows give B1, B2 and
  // B3.
  EXPECT_EQ(Entry(1, 1), "=B1+1/0");
  EXPECT_EQ(Entry(2, 1), "=B2+1/0");
  EXPECT_EQ(Entry(3, 1), "=B3+1/0");
  EXPECT_EQ(CacheCount(Cells()), 0);
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  // C1:C3 receive =B1, =B2 and =B3, so C2 turns 4 once B2 is assigned below.
  Select(1, 3, 3, 3);
  EXPECT_EQ(Commit(u"=B1").result, EntryResult::StoredSeveral);
  EXPECT_EQ(Entry(2, 3), "=B2");
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Cursor(5, 5);
  Run(u"B2:=4");
  EXPECT_EQ(Value(2, 3), "4");  // read later, it follows its cell
}

// A value entry is shifted for each cell and evaluated there; the cells keep the values only.
TEST_F(SheetEntry, AValueEntryIsEvaluatedOncePerCellAndStoredAsItsValue) {
  Run(u"B1:=1");
  Run(u"B2:=2");
  Run(u"B3:=3");
  Select(1, 1, 3, 1);
  // B1*2 becomes B2*2 and B3*2 further down, giving 2, 4 and 6. The entry texts carry no "=",
  // which shows that results were stored.
  EXPECT_EQ(Commit(u"B1*2").result, EntryResult::StoredSeveral);
  EXPECT_EQ(Entry(1, 1), "2");
  EXPECT_EQ(Entry(2, 1), "4");
  EXPECT_EQ(Entry(3, 1), "6");
  // Evaluation during the commit must leave nothing on the stack of cells being evaluated.
  EXPECT_EQ(EvaluatingCount(Cells()), 0);
  // A kept formula would now read 20.
  Run(u"B1:=10");
  EXPECT_EQ(Value(1, 1), "2");  // a value, not a formula
}

TEST_F(SheetEntry, BlanksAndAnEmptyFormulaClearTheSelection) {
  for (const char16_t* text : {u"", u"   ", u"=  "}) {
    // The previous round left A1:A2 selected, so the flag is dropped before the cells are filled
    // again.
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Run(u"A1:=1");
    Run(u"A2:=2");
    Select(1, 1, 2, 1);
    EXPECT_EQ(Commit(text).result, EntryResult::ClearedSeveral) << Narrow(text);
    EXPECT_EQ(Value(1, 1), "") << Narrow(text);
    EXPECT_EQ(Value(2, 1), "") << Narrow(text);
  }
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Run(u"A1:=1");
  Cursor(1, 1);
  // The result depends on the size of the target: the same kind of blank text gave ClearedSeveral
  // for two cells.
  EXPECT_EQ(Commit(u" ").result, EntryResult::ClearedOne);
  EXPECT_EQ(Value(1, 1), "");
}

TEST_F(SheetEntry, AParseErrorKeepsEverythingAndSaysWhere) {
  Run(u"A1:=9");
  Cursor(1, 1);
  const EntryOutcome o = Commit(u"2+");
  EXPECT_EQ(o.result, EntryResult::Error);
  EXPECT_NE(o.errorCode, 0);
  // The text has two characters, so a position from 1 to 2 lies inside it; the exact spot is left
  // open.
  EXPECT_GE(o.errorPosition, 1);
  EXPECT_LE(o.errorPosition, 2);
  // The old 9 and the unmoved cursor row show that the failure came before any change to the
  // sheet.
  EXPECT_EQ(Value(1, 1), "9");
  EXPECT_EQ(Cells()->I32(CELLS_CURSOR_ROW), 1);
}

TEST_F(SheetEntry, AMatrixIsStoredAsABlockClippedAtTheSheetsEdge) {
  Cursor(9999, 701);  // ZY9999
  // Two rows and two columns remain from here, so 1, 2, 4 and 5 are kept, while 3, 6 and the whole
  // third row are dropped.
  EXPECT_EQ(Commit(u"[[1,2,3],[4,5,6],[7,8,9]]").result, EntryResult::Spilled);
  EXPECT_EQ(Value(9999, 701), "1");
  EXPECT_EQ(Value(9999, 702), "2");
  EXPECT_EQ(Value(10000, 701), "4");
  EXPECT_EQ(Value(10000, 702), "5");
  // Four records, not nine: the clipped elements created none.
  EXPECT_EQ(TableCount(Cells(), TableKind::Cells), 4);
  const CellSelection s = GetSelection(Cells());
  EXPECT_EQ(s.lastRow, 10000);
  EXPECT_EQ(s.lastColumn, 702);
}

TEST_F(SheetEntry, TheEntryTextOfAFormulaStartsWithEquals) {
  Cursor(1, 2);
  // A1 is still empty at this point; B1 reads 10 later because its formula is evaluated when it is
  // read.
  Commit(u"=A1*2");
  Cursor(1, 1);
  Commit(u"5");
  EXPECT_EQ(Entry(1, 2), "=A1*2");
  EXPECT_EQ(Entry(1, 1), "5");
  EXPECT_EQ(Value(1, 2), "10");
}

TEST_F(SheetEntry, CasAndRpnEntries) {
  Cursor(1, 1);
  EntryOptions cas;
  cas.cas = true;
  EXPECT_EQ(Commit(u"=x^2", cas).result, EntryResult::StoredOne);
  bool isCas = false;
  char16_t* t = CellEntryText(GetRecord(Cells(), 1, 1, false), &isCas);
  EXPECT_TRUE(isCas);
  EXPECT_EQ(Narrow(t ? t : u""), "=x^2");
  MemFree(t);
  // Without "=" the CAS result is printed and wrapped the same way.
  Cursor(2, 1);
  // The sum is worked out first, so the cell keeps "=5" and not "=2+3", still marked as CAS.
  EXPECT_EQ(Commit(u"2+3", cas).result, EntryResult::StoredOne);
  t = CellEntryText(GetRecord(Cells(), 2, 1, false), &isCas);
  EXPECT_TRUE(isCas);
  EXPECT_EQ(Narrow(t ? t : u""), "=5");
  MemFree(t);
  Cursor(3, 1);
  const EntryOutcome bad = Commit(u"=x+*", cas);
  EXPECT_EQ(bad.result, EntryResult::Error);
  EXPECT_TRUE(bad.syntaxError);
  EntryOptions rpn;
  rpn.rpn = true;
  Cursor(4, 1);
  // Postfix order: 2 and 3 are pushed, then added.
  EXPECT_EQ(Commit(u"2 3 +", rpn).result, EntryResult::StoredOne);
  EXPECT_EQ(Value(4, 1), "5");
  // The RPN line keeps its last arguments in the core; this test's core lives on.
  if (gCalcState && gCalcState->rpnAnsList) {
    ValueRelease(gCalcState->rpnAnsList);
    // The global outlives this test, so it must not go on pointing at a list already released.
    gCalcState->rpnAnsList = nullptr;
  }
}

}  // namespace
}  // namespace sheettest

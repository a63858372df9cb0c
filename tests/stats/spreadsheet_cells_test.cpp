// The Spreadsheet's cells read and stored through the language: references bound by the app's
// identifier callback, lazy evaluation with its cache and cycle stack, inherited formulas, the
// shapes of ranges, attributes, names and the store primitives.
#include <cstring>

#include "apps/stats/spreadsheet/cellformulas.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// Tests spreadsheet cells from two sides: lines run through the language, where reference names
// bind to the cell getter and setter, and direct calls on the record tables, parser, cache and
// selection. A stored formula stays an expression and is evaluated when read, so the lines of a
// case table share one sheet and must run in order. Values are reference counted: a test that
// holds one takes a reference and releases it. Records at row 0 stand for whole columns and those
// at column 0 for whole rows; both supply formulas and formats to cells that lack their own.
std::string Text(const CalcValue* v) {
  char16_t* t = ObjectToText(v, -1, -1, 0);
  // The text is copied into a string before its buffer is freed; a null result becomes "?" so that
  // the comparison fails visibly.
  std::u16string s = t ? t : u"?";
  MemFree(t);
  std::string out;
  // The printer's minus sign U+2212 is turned into an ASCII hyphen so that expected values can be
  // typed as "-1". Other characters outside ASCII become "?".
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : c == 0x2212 ? '-' : '?');
  return out;
}

struct LineCase {
  const char16_t* line;
  const char* result;
};

// Lines run in order on the same sheet, so a row may rely on cells stored by earlier rows. A
// mismatch does not stop the run, and one early failure can cause later ones.
void RunCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) EXPECT_EQ(SheetTest::Narrow(RunLanguageLine(c.line)), c.result) << SheetTest::Narrow(c.line);
}

TEST_F(SheetTest, FormulasAreEvaluatedWhenReadAndFollowTheirCells) {
  // Storing a quoted formula returns the formula, not its value. Reading B1 then evaluates A1*2
  // with the current A1, giving 10 for 5 and 14 after A1 becomes 7, with no new store to B1.
  RunCases({
      {u"A1:=5", "5"},
      {u"B1:=QUOTE(A1*2)", "A1*2"},
      {u"B1", "10"},
      {u"A1:=7", "7"},
      {u"B1", "14"},
      // An empty cell counts 0 in arithmetic.
      {u"C1+3", "3"},
      {u"Spreadsheet.B1", "14"},
  });
}

TEST_F(SheetTest, ACircularReferenceReadsError63AndLeavesTheStackEmpty) {
  // A1 refers to itself and gets the error, while B2 refers to another cell and evaluates normally
  // to 4+1.
  RunCases({
      {u"A1:=QUOTE(A1+1)", "A1+1"},
      {u"A1", "error 63"},
      {u"B2:=QUOTE(C2+1)", "C2+1"},
      {u"C2:=4", "4"},
      {u"B2", "5"},
  });
  // The failed read must also take its cell off the stack; a leftover entry would make a later
  // read of that cell look circular.
  EXPECT_EQ(EvaluatingCount(Cells()), 0);
}

// Cell(row, column[, attribute]) through the getter and setter themselves (its variable row is
// the app's variable table's).
std::string CallCell(std::initializer_list<CalcValue*> arguments, CAppInstance* app) {
  CommandEntry entry{};
  entry.owner = app;
  // There is room for four arguments, so a longer list must not be passed.
  CalcValue* args[4] = {};
  int32_t n = 0;
  for (CalcValue* a : arguments) {
    // Each argument is held by a reference during the call and released at the end, which frees
    // values created just for this call.
    ValueAddRef(a);
    args[n++] = a;
  }
  CalcValue* r = CellGetter(&entry, args, n);
  // The result is held before it is inspected and released once its text has been made. Errors and
  // the empty value are tested first because they get names of their own instead of printed text.
  ValueAddRef(r);
  std::string text = ValueIsError(r) ? "error " + std::to_string(ErrorCodeOf(r)) : IsEmptyCellValue(r) ? "empty" : Text(r);
  ValueRelease(r);
  for (int32_t i = 0; i < n; ++i) ValueRelease(args[i]);
  return text;
}

TEST_F(SheetTest, CellReadsEmptyOutsideTheSheetAndChecksItsArguments) {
  RunCases({{u"A1:=2", "2"}, {u"A1(3)", "-1"}, {u"C1+1", "1"}});
  auto I = [](int32_t n) { return IntToObject(n, 1); };
  // Row 0 and column 703 lie outside the sheet and read as empty rather than as an error.
  EXPECT_EQ(CallCell({I(0), I(1)}, app_), "empty");
  EXPECT_EQ(CallCell({I(1), I(703)}, app_), "empty");
  EXPECT_EQ(CallCell({I(1), I(1)}, app_), "2");
  // A row that is not a whole number gives error 24, as does attribute 13 below, while a string in
  // place of an attribute number gives error 47.
  EXPECT_EQ(CallCell({Parse(u"1.5"), I(1)}, app_), "error 24");
  EXPECT_EQ(CallCell({I(1), I(1), Parse(u"\"x\"")}, app_), "error 47");
  EXPECT_EQ(CallCell({I(1), I(1), I(13)}, app_), "error 24");
  // The cell at 5,5 has no record, and its unset attribute 3 reads -1, just as it does for A1,
  // which has one.
  EXPECT_EQ(CallCell({I(5), I(5), I(3)}, app_), "-1");
  EXPECT_EQ(CallCell({I(1), I(1), I(2)}, app_), "\"\"");
  EXPECT_EQ(CallCell({I(1), I(1), I(12)}, app_), "0");
  // Attribute -1 reads attributes 1 to 11 as one list: the content 2, the empty name and nine
  // unset values. Attribute 12 is readable by itself but is not part of the list.
  std::string all = CallCell({I(1), I(1), I(-1)}, app_);
  EXPECT_EQ(all, "{2,\"\",-1,-1,-1,-1,-1,-1,-1,-1,-1}");
  EXPECT_TRUE(IsEmptyCellValue(EvaluateCell(app_, 0, 1)));
  EXPECT_TRUE(IsEmptyCellValue(EvaluateCell(app_, 1, 703)));
  // A typed 0 is a value, the empty value is not.
  EXPECT_FALSE(IsEmptyCellValue(IntToObject(0, 0)));
}

TEST_F(SheetTest, RangesReadAsListsInTheirShapes) {
  // Cells in one column give a flat list. A range over several columns gives one inner list per
  // column, so A1:C1 becomes three lists of one item. The whole row 2:2 is flat again, and its
  // empty B2 shows as 0.
  RunCases({
      {u"A1:=1", "1"}, {u"A2:=2", "2"}, {u"A3:=3", "3"}, {u"B1:=4", "4"}, {u"C1:=5", "5"}, {u"C2:=6", "6"},
      {u"A1:A3", "{1,2,3}"},
      {u"A1:C1", "{{1},{4},{5}}"},
      // A whole row runs to the last used column.
      {u"2:2", "{2,0,6}"},
      // Open ends are cut to the last used row.
      {u"SIZE(A:A)", "3"},
  });
}

TEST_F(SheetTest, InheritedFormulasComeFromColumnRowAndSheetInThatOrder) {
  CSpreadsheetCells* cells = Cells();
  CalcValue* columnFormula = Parse(u"B*2");
  // The record at row 0, column 3 belongs to the whole column C. Its lone B takes the row of the
  // cell being read, so C5 computes B5*2, which is 8.
  ASSERT_TRUE(GetRecord(cells, 0, 3, true)->SetContent(columnFormula));
  RunCases({{u"B5:=4", "4"}, {u"C5", "8"}});
  // A C5 record holding only a format reads empty and inherits nothing.
  CellRecord* c5 = GetRecord(cells, 5, 3, true);
  ASSERT_NE(c5, nullptr);
  // Writing just a format byte leaves the content empty, yet the record's existence is enough to
  // shut out the column formula: C5+1 is 1, not 9.
  c5->bytes[RECORD_NUMBER_FORMAT] = 1;
  EXPECT_EQ(Run(u"C5+1"), "1");
  // A row formula, then the sheet formula, for a cell whose column has none.
  ASSERT_TRUE(GetRecord(cells, 7, 0, true)->SetContent(Parse(u"6:6+100")));
  // In row 7 the reference 6:6 takes the reading cell's column: D7 adds 100 to D6, which is 1, and
  // E7 adds 100 to the empty E6.
  RunCases({{u"D6:=1", "1"}, {u"D7", "101"}, {u"E7", "100"}});
  // The sheet formula is set last because it answers for cells without a column or row formula.
  // Set earlier, it would also supply the empty E6 that E7 has just read as 0.
  ASSERT_TRUE(cells->Sheet()->SetContent(Parse(u"42")));
  EXPECT_EQ(Run(u"E8"), "42");
}

TEST_F(SheetTest, StoringThroughCellCoversRangesShapesAndAttributes) {
  // The right-hand column is what the store returns: the stored value on success, 0 on refusal. A
  // refused store such as A1(5):=7 is therefore followed by valid ones that show the attribute
  // still works.
  RunCases({
      {u"A1:A3:={1,2,3}", "{1,2,3}"},
      {u"A1:A3", "{1,2,3}"},
      // A formula with a relative reference is shifted for every later cell.
      {u"B1:=10", "10"}, {u"B2:=20", "20"}, {u"B3:=30", "30"},
      {u"C1:C3:=QUOTE(B1+1)", "B1+1"},
      {u"C3(1)", "B3+1"},
      {u"C1:C3", "{11,21,31}"},
      // Over several columns a list of lists, column by column.
      {u"D1:E2:={{1,2},{3,4}}", "{{1,2},{3,4}}"},
      {u"E2", "4"},
      // A matrix is used for every cell; an index past a list gives the empty value.
      {u"F1:F2:=[[1,2]]", "[[1,2]]"},
      {u"F2", "[[1,2]]"},
      {u"G1:G3:={7}", "{7}"},
      {u"TYPE(G3)", "0"},
      {u"G3+0", "0"},
      // Names: stored, refused for a second record (result 0).
      {u"A1(2):=\"total\"", "\"total\""},
      {u"total", "1"},
      {u"A2(2):=\"total\"", "0"},
      // Attribute 5 (font size) takes -1 to 6.
      {u"A1(5):=7", "0"},
      {u"A1(5):=3", "3"},
      {u"A1(5)", "3"},
      {u"A1(5):=-1", "-1"},
      {u"A1(5)", "-1"},
      // A list to attribute -1 sets 1, 2, ...; a twelfth item fails.
      {u"H1(-1):={9,\"nine\"}", "{9,\"nine\"}"},
      {u"H1", "9"},
      {u"H1(2)", "\"nine\""},
      {u"H1(-1):={1,\"\",-1,-1,-1,-1,-1,-1,-1,-1,-1,1}", "0"},
  });
  CSpreadsheetCells* cells = Cells();
  ASSERT_NE(FindRecord(cells, TableKind::Cells, 1, 8, false), nullptr);
  // The empty item with attribute -1 removes the record.
  CommandEntry* entry = nullptr;
  // The hook returns the number of characters used, 2 for H1, and creates an entry that the test
  // frees itself after calling the setter directly.
  ASSERT_EQ(CellNameHook(u"H1", &entry, app_), 2);
  CalcValue* attr = IntToObject(-1, 1);
  CalcValue* args[2] = {attr, nullptr};
  ValueAddRef(attr);
  EXPECT_TRUE(IsEmptyCellValue(CellSetter(entry, CellEmptyValue(), args, 1)));
  ValueRelease(attr);
  Free64(entry);
  EXPECT_EQ(FindRecord(cells, TableKind::Cells, 1, 8, false), nullptr);
  // A whole column covers rows 1 ... last used.
  EXPECT_EQ(Run(u"A:=5"), "5");  // a lone column is the letter variable, not a reference
  EXPECT_EQ(Run(u"A:A:=0"), "0");
  // The last used row is 3, so storing to the whole column writes three cells and not all 10000.
  EXPECT_EQ(Run(u"A:A"), "{0,0,0}");
}

// The table of references: text, units consumed, first row, first column, last row, last column.
struct RefCase {
  const char16_t* text;
  uint32_t units;
  int32_t r1, c1, r2, c2;
};

TEST_F(SheetTest, ReferencesParseAsTheirStepsSay) {
  CSpreadsheetCells* cells = Cells();
  // The name belongs to row 7 as a whole. Alone, total means that row; after a column letter, as
  // in Atotal, it supplies the row number and gives A7.
  CellRecord* total = GetRecord(cells, 7, 0, true);
  total->SetName(u"total", 5);
  // Capital L1, M3 and Z2 are refused, but a dollar sign or a small letter makes the column
  // reachable: $L1 and l1 are both column 12. Letters count in base 26 from A as 1, so LA is
  // 12*26+1, or 313, and ZZ is 702. In A1:=5 the colon belongs to the assignment, so two
  // characters are consumed.
  const RefCase cases[] = {
      {u"L1", 0, 0, 0, 0, 0},        {u"M3", 0, 0, 0, 0, 0},        {u"Z2", 0, 0, 0, 0, 0},
      {u"$L1", 3, 1, 12, 1, 12},     {u"l1", 2, 1, 12, 1, 12},      {u"LA1", 3, 1, 313, 1, 313},
      {u"A10000", 6, 10000, 1, 10000, 1}, {u"A10001", 0, 0, 0, 0, 0}, {u"ZZ1", 3, 1, 702, 1, 702},
      {u"AAA1", 0, 0, 0, 0, 0},      {u"Atotal", 6, 7, 1, 7, 1},    {u"AB7", 3, 7, 28, 7, 28},
      {u"$A$1", 4, 1, 1, 1, 1},      {u"A1:B5", 5, 1, 1, 5, 2},     {u"A:C", 3, 0, 1, 0, 3},
      {u"3:7", 3, 3, 0, 7, 0},       {u"A1:B", 0, 0, 0, 0, 0},      {u"A", 0, 0, 0, 0, 0},
      {u"A1:=5", 2, 1, 1, 1, 1},     {u"total", 5, 7, 0, 7, 0},     {u"B2+1", 2, 2, 2, 2, 2},
  };
  for (const RefCase& c : cases) {
    CellRange r{};
    uint32_t n = ParseCellRange(cells, c.text, &r);
    EXPECT_EQ(n, c.units) << Narrow(c.text);
    // After a refusal or a wrong length the range is not compared, which avoids several more
    // failures from one cause.
    if (n == 0 || n != c.units) continue;
    EXPECT_EQ(r.firstRow, c.r1) << Narrow(c.text);
    EXPECT_EQ(r.firstColumn, c.c1) << Narrow(c.text);
    EXPECT_EQ(r.lastRow, c.r2) << Narrow(c.text);
    EXPECT_EQ(r.lastColumn, c.c2) << Narrow(c.text);
  }
  CellRange abs{};
  ASSERT_EQ(ParseCellRange(cells, u"$A$1", &abs), 4u);
  EXPECT_FALSE(abs.firstRowRelative);
  EXPECT_FALSE(abs.firstColumnRelative);
  // A failed part consumes nothing.
  CellRef part{};
  EXPECT_EQ(ParseCellRefPart(cells, u"L1", 0, &part), 0u);
  EXPECT_EQ(ParseCellRefPart(cells, u"$", 0, &part), 0u);
  // ColumnLetters round-trips 1 ... 702.
  for (int32_t col = 1; col <= MAX_COLUMNS; ++col) {
    // Two letters at most, the digit and the terminating zero fit easily. The digit goes in at the
    // returned length and overwrites whatever stood there.
    char16_t text[8];
    uint32_t k = ColumnLetters(col, text);
    text[k] = u'1';
    text[k + 1] = 0;
    CellRange r{};
    // Plain letter references need no sheet, so the parser is given null here; a sheet matters for
    // looking up names.
    ASSERT_EQ(ParseCellRange(nullptr, text, &r), k + 1) << col;
    EXPECT_EQ(r.firstColumn, col);
  }
  char16_t letters[4] = {};
  // Columns 12, 13 and 26 come out as small letters because capital L1, M1 and Z1 would not be
  // read back as cells. Column 7 is written small too.
  for (auto [col, want] : {std::pair{12, u'l'}, {13, u'm'}, {26, u'z'}, {7, u'g'}, {1, u'A'}}) {
    ASSERT_EQ(ColumnLetters(col, letters), 1u);
    EXPECT_EQ(letters[0], want) << col;
  }
}

struct ShiftCase {
  const char16_t* formula;
  int32_t rows, columns;
  const char* shifted;
};

TEST_F(SheetTest, CopiedFormulasMoveTheirRelativeParts) {
  // A dollar sign fixes the part after it: A$1 moved by 2 rows and 1 column becomes B$1. At the
  // sheet's edges A1 and ZZ10000 stay as they are. References inside a string are moved too, but
  // VXA1 is left alone because its A1 is the tail of a longer name.
  const ShiftCase cases[] = {
      {u"$A$1", 1, 1, "$A$1"},
      {u"A$1", 2, 1, "B$1"},
      {u"$A1", 2, 1, "$A3"},
      {u"MAX(A1:B2)", 1, 1, "MAX(B2:C3)"},
      {u"Spreadsheet.A1", 1, 0, "Spreadsheet.A2"},
      {u"A1", -5, -5, "A1"},
      {u"ZZ10000", 5, 5, "ZZ10000"},
      {u"CAS(\"A1+B2*VXA1\")", 1, 0, "CAS(\"A2+B3*VXA1\")"},
  };
  for (const ShiftCase& c : cases) {
    CalcValue* f = Parse(c.formula);
    ValueAddRef(f);
    CalcValue* s = ShiftReferences(Cells(), f, c.rows, c.columns);
    // The result can be the formula itself when nothing moves, so it takes its own reference and
    // the two releases below stay balanced.
    ValueAddRef(s);
    EXPECT_EQ(Text(s), c.shifted) << Narrow(c.formula);
    ValueRelease(s);
    ValueRelease(f);
  }
  CalcValue* absolute = Parse(u"$A$1+X");
  ValueAddRef(absolute);
  EXPECT_FALSE(HasRelativeReference(Cells(), absolute));
  EXPECT_EQ(ShiftReferences(Cells(), absolute, 3, 3), absolute);  // nothing copied
  ValueRelease(absolute);
  // One part without a dollar sign is enough to make a reference relative, here the row of $A1.
  CalcValue* relative = Parse(u"$A1*2");
  ValueAddRef(relative);
  EXPECT_TRUE(HasRelativeReference(Cells(), relative));
  ValueRelease(relative);
}

TEST_F(SheetTest, InheritedFormulasAreRewrittenForTheirCell) {
  CalcValue* column = Parse(u"B*2+AB7");
  ValueAddRef(column);
  // With true the formula comes from a column and 5 is the row to fill in: the lone B becomes B5,
  // while AB7 is already complete and stays.
  CalcValue* forRow5 = RewriteInheritedFormula(Cells(), column, 5, true);
  ValueAddRef(forRow5);
  EXPECT_EQ(Text(forRow5), "B5*2+AB7");
  // The untouched operand is shared, not copied.
  EXPECT_EQ(AsCall(forRow5)->args[1], AsCall(column)->args[1]);
  ValueRelease(forRow5);
  ValueRelease(column);
  CalcValue* row = Parse(u"3:3*10");
  ValueAddRef(row);
  // With false it comes from a row and 3 is the column, so 3:3 becomes C3.
  CalcValue* forColumn3 = RewriteInheritedFormula(Cells(), row, 3, false);
  ValueAddRef(forColumn3);
  EXPECT_EQ(Text(forColumn3), "C3*10");
  ValueRelease(forColumn3);
  ValueRelease(row);
}

TEST_F(SheetTest, TablesStaySortedGrowAndShrinkByTen) {
  CSpreadsheetCells* cells = Cells();
  // The rows arrive out of order to exercise insertion at the front, middle and end. The eleventh
  // record exceeds the first ten places, and the capacity grows to 20.
  const int32_t rows[] = {5, 1, 9, 3, 7, 2, 8, 4, 6, 10, 11};
  for (int32_t r : rows) ASSERT_NE(FindRecord(cells, TableKind::Cells, r, 2, true), nullptr);
  EXPECT_EQ(TableCount(cells, TableKind::Cells), 11);
  EXPECT_EQ(TableCapacity(cells, TableKind::Cells), 20);
  const CellRecord* records = TableRecords(cells, TableKind::Cells);
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(records[i].Row(), i + 1);
  EXPECT_EQ(cells->LastRow(), 11);
  EXPECT_EQ(cells->LastColumn(), 2);
  int32_t index = -1;
  ASSERT_NE(FindRecord(cells, TableKind::Cells, 6, 2, false, &index), nullptr);
  // The index is the position in the sorted table: rows 1 to 5 come before row 6, so it is 5.
  EXPECT_EQ(index, 5);
  EXPECT_EQ(FindRecord(cells, TableKind::Cells, 6, 3, false), nullptr);
  // Removing the last row's cell recomputes the extent; below capacity - 10 the table shrinks.
  RemoveRecord(cells, TableKind::Cells, FindRecord(cells, TableKind::Cells, 11, 2, false));
  EXPECT_EQ(cells->LastRow(), 10);
  EXPECT_EQ(TableCapacity(cells, TableKind::Cells), 20);
  // With ten records left the capacity stays at 20, since 10 is not below 20-10; the ninth record
  // left is what brings it down to 10.
  RemoveRecord(cells, TableKind::Cells, FindRecord(cells, TableKind::Cells, 10, 2, false));
  EXPECT_EQ(TableCapacity(cells, TableKind::Cells), 10);
  ClearSheet(cells);
  EXPECT_EQ(TableCount(cells, TableKind::Cells), 0);
  // An empty sheet still reports 1 as its last row, not 0.
  EXPECT_EQ(cells->LastRow(), 1);
  EXPECT_EQ(cells->Sheet()->bytes[RECORD_PACKED], DEFAULT_SHEET_PACKED);
  EXPECT_EQ(cells->Sheet()->Size(), 0);
}

TEST_F(SheetTest, TheCacheIsARingOfAHundredWithoutEmptiesOrErrors) {
  CSpreadsheetCells* cells = Cells();
  RunCases({{u"A1:=QUOTE(1/0)", "1/0"}, {u"B1+0", "0"}});
  EXPECT_EQ(Run(u"A1").substr(0, 5), "error");
  EXPECT_EQ(CacheCount(cells), 0);  // neither the empty B1 nor the error
  for (int32_t r = 1; r <= 120; ++r) {
    CellRecord* rec = GetRecord(cells, r, 4, true);
    ASSERT_TRUE(rec->SetContent(Parse(u"2+3")));
  }
  EXPECT_EQ(CacheCount(cells), 0);  // every creation emptied it
  // The cache has 100 places, so reads 101 to 120 overwrite those of rows 1 to 20. That leaves the
  // write position at 20, row 120 present and row 1 gone.
  for (int32_t r = 1; r <= 120; ++r) {
    CalcValue* v = EvaluateCell(app_, r, 4);
    EXPECT_EQ(Text(v), "5");
    ValueDestroyIfUnused(v);
  }
  EXPECT_EQ(CacheCount(cells), 100);
  EXPECT_EQ(cells->bytes[CELLS_CACHE_POSITION], 20);
  EXPECT_NE(CacheLookup(cells, 120, 4), nullptr);
  EXPECT_EQ(CacheLookup(cells, 1, 4), nullptr);
  RemoveRecord(cells, TableKind::Cells, FindRecord(cells, TableKind::Cells, 1, 4, false));
  EXPECT_EQ(CacheCount(cells), 0);  // and every removal
  ASSERT_TRUE(SetCacheSize(cells, 0));
  EXPECT_EQ(CacheCount(cells), 0);
  CalcValue* v = EvaluateCell(app_, 1, 4);
  ValueDestroyIfUnused(v);
  EXPECT_EQ(CacheCount(cells), 0);
  ASSERT_TRUE(SetCacheSize(cells, DEFAULT_CACHE_CAPACITY));
}

TEST_F(SheetTest, SelectionCornersClampAndKeepWholeRowsAndColumns) {
  CSpreadsheetCells* cells = Cells();
  // Both numbers are beyond the sheet and are cut to 10000 and 702. The flag moves the cursor
  // along with the anchor.
  SetAnchor(cells, 20000, 800, ANCHOR_MOVE_CURSOR);
  EXPECT_EQ(cells->I32(CELLS_ANCHOR_ROW), MAX_ROWS);
  EXPECT_EQ(cells->I32(CELLS_CURSOR_COLUMN), MAX_COLUMNS);
  // The end lies above and to the left of the anchor, and GetSelection puts the corners in order,
  // so 3,4 becomes the first corner.
  SetEnd(cells, 3, 4);
  CellSelection s = GetSelection(cells);
  EXPECT_EQ(s.firstRow, 3);
  EXPECT_EQ(s.firstColumn, 4);
  EXPECT_EQ(s.lastRow, MAX_ROWS);
  EXPECT_EQ(s.lastColumn, MAX_COLUMNS);
  // A selection begun on a column header keeps its 0 rows.
  cells->bytes[CELLS_SELECTION_ACTIVE] = 0;
  SetAnchor(cells, 0, 2, 0);
  SetEnd(cells, 0, 5);
  s = GetSelection(cells);
  EXPECT_EQ(s.firstRow, 0);
  EXPECT_EQ(s.lastRow, 0);
  EXPECT_EQ(s.lastColumn, 5);
  // Without an active selection the result is the cursor's cell alone. Its column is still 702,
  // because the second anchor was set without the flag that moves the cursor.
  cells->bytes[CELLS_SELECTION_ACTIVE] = 0;
  s = GetSelection(cells);
  EXPECT_EQ(s.firstRow, s.lastRow);
  EXPECT_EQ(s.firstColumn, MAX_COLUMNS);
}

TEST_F(SheetTest, FormatsResolveSheetRowColumnCellAndSizesFollowTheirRules) {
  CSpreadsheetCells* cells = Cells();
  CellFormatDefaults d{2, 5, 4, true, 0x7FFF, 0x0000};
  CellRecord f = CellFormat(cells, 3, 3, d);
  EXPECT_EQ(f.I8(RECORD_NUMBER_FORMAT), 2);
  EXPECT_EQ(f.I8(RECORD_DIGITS), 5);
  EXPECT_EQ(f.I8(RECORD_FONT_SIZE), 3);
  EXPECT_EQ(f.bytes[RECORD_PACKED], DEFAULT_SHEET_PACKED);  // the sheet's own fields stay
  EXPECT_EQ(f.U16(RECORD_FILL_COLOUR), 0x7FFF);
  // Row 3 sets 7 digits and column 3 sets 8. The column wins at 3,3, while 3,4 has no column
  // record and takes the row's 7.
  GetRecord(cells, 3, 0, true)->bytes[RECORD_DIGITS] = 7;
  GetRecord(cells, 0, 3, true)->bytes[RECORD_DIGITS] = 8;
  GetRecord(cells, 0, 3, false)->SetU16(RECORD_TEXT_COLOUR, 0x001F);
  // The top two bits of this byte are the alignment, so 0x80 shifted right by 6 gives 2.
  GetRecord(cells, 3, 3, true)->bytes[RECORD_PACKED] = 0x80;  // right aligned
  f = CellFormat(cells, 3, 3, d);
  EXPECT_EQ(f.I8(RECORD_DIGITS), 8);
  EXPECT_EQ(f.U16(RECORD_TEXT_COLOUR), 0x001F);
  EXPECT_EQ(f.bytes[RECORD_PACKED] >> 6, 2);
  EXPECT_EQ(CellFormat(cells, 3, 4, d).I8(RECORD_DIGITS), 7);
  auto line = [](int32_t size) { return 10 + size; };
  EXPECT_EQ(ColumnWidth(cells, 1, 320), 64);
  // A stored size of 0 is a real width that hides the column, not a request for the default. The
  // default of 50 set below reaches column 2, which has no size.
  GetRecord(cells, 0, 1, true)->SetSize(0);
  EXPECT_EQ(ColumnWidth(cells, 1, 320), 0);
  cells->SetI32(CELLS_DEFAULT_WIDTH, 50);
  EXPECT_EQ(ColumnWidth(cells, 2, 320), 50);
  EXPECT_EQ(RowHeight(cells, 1, line, 3), 13);
  GetRecord(cells, 2, 0, true)->bytes[RECORD_FONT_SIZE] = 4;
  EXPECT_EQ(RowHeight(cells, 2, line, 3), 15);
  cells->Sheet()->bytes[RECORD_FONT_SIZE] = 1;
  EXPECT_EQ(RowHeight(cells, 1, line, 3), 11);
}

struct NameCase {
  const char16_t* name;
  bool valid;
};

TEST_F(SheetTest, NamesFollowTheirRulesAndAreFoundCellsRowsColumns) {
  CSpreadsheetCells* cells = Cells();
  GetRecord(cells, 0, 2, true)->SetName(u"price", 5);
  // The refusals cover a name too long, a leading digit, a function's name, a character that is
  // not allowed and price, which column 2 already has.
  const NameCase cases[] = {
      {u"total", true}, {u"a_b9", true}, {u"\u00E9t\u00E9", true}, {u"toolongname", false},
      {u"9lives", false}, {u"SIN", false}, {u"AAngle", false}, {u"a-b", false}, {u"price", false},
  };
  for (const NameCase& c : cases) {
    uint32_t n = 0;
    while (c.name[n]) ++n;
    EXPECT_EQ(IsValidCellName(cells, c.name, n), c.valid) << Narrow(c.name);
  }
  GetRecord(cells, 4, 0, true)->SetName(u"pri", 3);
  GetRecord(cells, 2, 2, true)->SetName(u"pr", 2);
  uint32_t units = 0;
  // pr and pri are also names and also begin this text, but the longest match wins: 5 characters,
  // stopping before +1.
  const CellRecord* found = FindRecordByName(cells, u"price+1", 7, NameSearch::All, true, &units);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(units, 5u);
  // Here the whole text has to match, so pr finds the cell and not one of the longer names. pri
  // names a row, so a search of columns alone finds nothing.
  EXPECT_EQ(FindRecordByName(cells, u"pr", 2, NameSearch::All, false), GetRecord(cells, 2, 2, false));
  EXPECT_EQ(FindRecordByName(cells, u"pri", 3, NameSearch::ColumnsOnly, false), nullptr);
}

TEST_F(SheetTest, TheIdentifierCallbackBuildsTheReferenceEntry) {
  CommandEntry* entry = nullptr;
  EXPECT_EQ(CellNameHook(u"C9:B2+1", &entry, app_), 5);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->run, CellGetter);
  EXPECT_EQ(entry->store, CellSetter);
  EXPECT_EQ(entry->minArgs, 0);
  EXPECT_EQ(entry->maxArgs, 1);
  EXPECT_EQ(entry->owner, app_);
  EXPECT_TRUE(entry->kindFlags & CMD_RUNTIME);
  // The corners are put in order before packing: C9:B2 covers rows 2 to 9 and columns 2 to 3, so
  // the entry holds B2 as the first cell and C9 as the last. The 5 returned above leaves +1
  // unread.
  EXPECT_EQ(static_cast<uint32_t>(entry->parameter), PackCell(2, 2));
  EXPECT_EQ(entry->extra, PackCell(9, 3));
  Free64(entry);
  // L1, M3 and Z2 stay the list, matrix and complex variables.
  for (const char16_t* name : {u"L1", u"M3", u"Z2"}) EXPECT_EQ(CellNameHook(name, nullptr, app_), 0);
  // The prefix of an app not built on the Spreadsheet is no reference.
  EXPECT_NE(Run(u"Function.A1").find("error"), std::string::npos);
}

TEST_F(SheetTest, AFullCellTableRefusesTheNextCreationWith38) {
  CSpreadsheetCells* cells = Cells();
  // 94 rows of 702 columns offer 65988 cells, and filling stops as soon as the table is full. The
  // assertion after the loops confirms that the limit was really reached.
  for (int32_t r = 1; r <= 94; ++r)
    for (int32_t c = 1; c <= MAX_COLUMNS && TableCount(cells, TableKind::Cells) < TABLE_MAX_RECORDS; ++c)
      ASSERT_NE(FindRecord(cells, TableKind::Cells, r, c, true), nullptr);
  ASSERT_EQ(TableCount(cells, TableKind::Cells), TABLE_MAX_RECORDS);
  // The direct call returns null and the language turns that into error 38. The count below shows
  // that neither attempt changed the table.
  EXPECT_EQ(FindRecord(cells, TableKind::Cells, 9999, 1, true), nullptr);
  EXPECT_EQ(Run(u"A9999:=1"), "error 38");
  EXPECT_EQ(TableCount(cells, TableKind::Cells), TABLE_MAX_RECORDS);
}

}  // namespace
}  // namespace sheettest

namespace sheettest {
namespace {

// From another app the sheet is reached by its name; plain values read as they are.
TEST_F(SheetTest, ASheetIsReadByItsNameFromAnotherApp) {
  RunCases({{u"A1:=5", "5"}, {u"B1:=QUOTE(A1*2)", "A1*2"}});
  // With Function current the sheet's own name is needed in front. The formula in B1 still has a
  // bare A1, which must be looked up in the Spreadsheet to give 10.
  MakeCurrent(u"Function");
  EXPECT_EQ(Run(u"Spreadsheet.A1"), "5");
  EXPECT_EQ(Run(u"Spreadsheet.B1"), "10");
  MakeCurrent(u"Spreadsheet");
}

}  // namespace
}  // namespace sheettest

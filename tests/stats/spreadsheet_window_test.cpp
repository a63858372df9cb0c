// The grid window as the user drives it: the jump and page keys over hidden lines, delete and
// clear, the selection a command leaves, an entry the parser refuses, the bottom line's CAS
// prefix, and what a paste from the clipboard does.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "apps/stats/spreadsheet/sheetclipboard.h"
#include "apps/stats/spreadsheet/sheetentry.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "ui/fonts/fontengine.h"
#include "spreadsheet_window_fixture.h"
#include "tests/support/oracle.h"
#include "ui_test_support.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

constexpr uint8_t K_UP = 2, K_DOWN = 12, K_DELETE = 19, KS_UP = 53, KS_LEFT = 58, KS_RIGHT = 59, KS_DOWN = 63,
                  K_CLEAR = 70, K_PAGE_UP = 104, K_PAGE_LEFT = 109, K_PAGE_RIGHT = 110, K_PAGE_DOWN = 114;

class SheetWindow : public SheetWindowTest {
 protected:
  void Hide(int32_t row, int32_t column) { GetRecord(Cells(), row, column, true)->SetSize(0); }
  bool CommandSelection() { return (Cells()->I32(CELLS_FLAGS) & FLAG_COMMAND_SELECTION) != 0; }
  bool Selecting() { return Cells()->I32(CELLS_SELECTION_ACTIVE) != 0; }
};

// Shifted arrows go to the first visible row (column) or the last visible one within the used
// extent; hidden lines are passed over.
TEST_F(SheetWindow, TheJumpKeysStopAtVisibleLinesOfTheUsedExtent) {
  Run(u"C5:=1");
  Run(u"E8:=2");
  ASSERT_EQ(Cells()->LastRow(), 8);
  ASSERT_EQ(Cells()->LastColumn(), 5);
  Hide(1, 0);
  Hide(8, 0);
  Hide(0, 1);
  Hide(0, 5);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  struct Case {
    int32_t row, column;
    uint8_t key;
    int32_t toRow, toColumn;
  } cases[] = {
      {6, 3, KS_UP, 2, 3},    {6, 3, KS_DOWN, 7, 3},   {6, 3, KS_LEFT, 6, 2},   {6, 3, KS_RIGHT, 6, 4},
      {20, 9, KS_DOWN, 7, 9}, {20, 9, KS_RIGHT, 20, 4}, {0, 3, KS_UP, 2, 3},     {6, 0, KS_LEFT, 6, 2},
  };
  for (const Case& c : cases) {
    Cursor(c.row, c.column);
    EXPECT_EQ(Key(w, c.key), 1);
    EXPECT_EQ(Row(), c.toRow) << c.row << "," << c.column << " key " << int(c.key);
    EXPECT_EQ(Column(), c.toColumn) << c.row << "," << c.column << " key " << int(c.key);
  }
}

// Page keys: to the first (last) fully visible line, and from there one screenful further. Rows of
// 20 pixels (21 with the grid line) and columns of 50 (51).
TEST_F(SheetWindow, ThePageKeysGoToTheEdgeOfTheViewThenAScreenfulOn) {
  Cells()->SetI32(CELLS_DEFAULT_HEIGHT, 20);
  Cells()->SetI32(CELLS_DEFAULT_WIDTH, 50);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  const SpreadsheetGeometry g = w->Geometry();
  const int32_t k = (g.height - g.headerHeight) / 21, kc = (g.width - g.rowNumberWidth) / 51;
  ASSERT_GT(k, 3);
  ASSERT_GT(kc, 2);
  Cursor(3, 2);
  struct Step {
    uint8_t key;
    int32_t row, column;
  } steps[] = {
      {K_PAGE_DOWN, k, 2},          {K_PAGE_DOWN, 2 * k, 2},      {K_PAGE_DOWN, 3 * k, 2},
      {K_PAGE_UP, 2 * k + 1, 2},    {K_PAGE_UP, k + 1, 2},        {K_PAGE_UP, 1, 2},
      {K_PAGE_UP, 1, 2},            {K_PAGE_RIGHT, 1, kc},        {K_PAGE_RIGHT, 1, 2 * kc},
      {K_PAGE_LEFT, 1, kc + 1},     {K_PAGE_LEFT, 1, 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Key(w, s.key), 1);
    EXPECT_EQ(Row(), s.row) << "key " << int(s.key);
    EXPECT_EQ(Column(), s.column) << "key " << int(s.key);
  }
}

// Clear (70) releases contents and keeps formats and names; the selection it leaves goes with the
// next arrow.
TEST_F(SheetWindow, ClearKeepsFormatsAndNamesAndTheNextArrowDropsTheSelection) {
  Run(u"A1:=5");
  Run(u"A2:=6");
  GetRecord(Cells(), 1, 1, true)->SetU16(RECORD_FILL_COLOUR, 0x03E0);
  int32_t at = -1;
  Cursor(1, 1);
  ASSERT_EQ(NameCursorCell(app_, u"first", &at), 1);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  Select(1, 1, 2, 1);
  EXPECT_EQ(Key(w, K_CLEAR), 1);
  for (int32_t r : {1, 2}) {
    ASSERT_NE(GetRecord(Cells(), r, 1, false), nullptr) << r;
    EXPECT_EQ(GetRecord(Cells(), r, 1, false)->Content(), nullptr) << r;
  }
  EXPECT_EQ(GetRecord(Cells(), 1, 1, false)->U16(RECORD_FILL_COLOUR), 0x03E0);
  EXPECT_TRUE(GetRecord(Cells(), 1, 1, false)->NameEquals(u"first", 5));
  EXPECT_TRUE(Selecting());
  EXPECT_TRUE(CommandSelection());
  EXPECT_EQ(Key(w, K_DOWN), 1);
  EXPECT_FALSE(Selecting());
  EXPECT_FALSE(CommandSelection());
  EXPECT_EQ(Row(), 2);
}

// Delete on the corner gives the default sheet record back and empties the cache; on a column
// header it removes the column's record and leaves its cells.
TEST_F(SheetWindow, DeleteOnTheCornerRestoresTheSheetAndOnAHeaderKeepsTheCells) {
  Run(u"B3:=4");
  GetRecord(Cells(), 0, 0, false)->SetU16(RECORD_FILL_COLOUR, 0x7C00);
  GetRecord(Cells(), 0, 0, false)->bytes[RECORD_PACKED] = 0x55;
  GetRecord(Cells(), 0, 2, true)->SetSize(80);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  CellRecord fresh;
  InitSheetRecord(&fresh);
  Cursor(0, 0);
  EXPECT_EQ(Key(w, K_DELETE), 1);
  EXPECT_EQ(std::memcmp(Cells()->Sheet()->bytes, fresh.bytes, CELL_RECORD_BYTES), 0);
  EXPECT_EQ(Cells()->bytes[CELLS_CACHE_COUNT], 0);
  EXPECT_TRUE(CommandSelection());
  Cursor(0, 2);
  EXPECT_EQ(Key(w, K_DELETE), 1);
  EXPECT_EQ(GetRecord(Cells(), 0, 2, false), nullptr);
  ASSERT_NE(GetRecord(Cells(), 3, 2, false), nullptr);
  EXPECT_NE(GetRecord(Cells(), 3, 2, false)->Content(), nullptr);
}

// "2+" on the edit line: the parser's message, the edit-line cursor at the error and the text
// kept; nothing stored.
TEST_F(SheetWindow, AnEntryThatDoesNotParseKeepsTheEditLine) {
  CCommandLine* line = UseEntryLine();
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  WindowEvent typed = MakeTextEvent(u"2+");
  EXPECT_EQ(w->OnText(&typed), 1);
  ASSERT_TRUE(w->Editing());
  EXPECT_EQ(w->Commit(), 0);
  EXPECT_EQ(Narrow(TakeMessage()), "Error: Syntax Error");
  EXPECT_TRUE(w->Editing());
  char16_t* text = line->CopyText();
  EXPECT_EQ(Narrow(text ? text : u""), "2+");
  MemFree(text);
  EXPECT_EQ(line->CursorPosition(), 2);
  EXPECT_EQ(GetRecord(Cells(), 1, 1, false), nullptr);
  // Corrected, it is stored and the edit line goes.
  line->SetText(u"2+3");
  EXPECT_EQ(w->Commit(), 1);
  EXPECT_FALSE(w->Editing());
  EXPECT_EQ(Run(u"A1"), "5");
}

// The bottom line shows the red "CAS" before a CAS formula's text and no red for another formula.
TEST_F(SheetWindow, TheBottomLineMarksACasFormulaInRed) {
  EntryOptions cas;
  cas.cas = true;
  Cursor(1, 1);
  ASSERT_EQ(CommitEntry(app_, u"=x^2", cas).result, EntryResult::StoredOne);
  Cursor(2, 1);
  ASSERT_EQ(CommitEntry(app_, u"=A1", EntryOptions{}).result, EntryResult::StoredOne);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  auto redInBottomLine = [&] {
    w->Paint();
    const std::vector<uint16_t> pixels = RootPixels(desktop_);
    const int32_t lineH = GetLineHeight(GetDefaultFontSize()) + 2;
    int32_t red = 0;
    for (int32_t y = w->y + w->height - lineH; y < w->y + w->height; ++y)
      for (int32_t x = 0; x < 80; ++x) red += pixels[size_t(y) * 320 + x] == 0x7C00;
    return red;
  };
  Cursor(1, 1);
  EXPECT_GT(redInBottomLine(), 10);
  Cursor(2, 1);
  EXPECT_EQ(redInBottomLine(), 0);
}

// A malformed block is answered with the statistics message and changes nothing; a text on the
// clipboard is entered as typed (a list spills and is selected, a number stores and the cursor
// moves on).
TEST_F(SheetWindow, APasteReportsAMalformedBlockAndEntersATextAsTyped) {
  Run(u"A1:=5");
  Cursor(1, 1);
  uint32_t bytes = 0;
  auto* block = static_cast<uint8_t*>(BuildClipboardBlock(app_, &bytes));
  ASSERT_NE(block, nullptr);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  // The length word ten bytes short: the last record runs past the block's end.
  const uint32_t length = block[8] | block[9] << 8 | block[10] << 16 | uint32_t{block[11]} << 24;
  std::vector<uint8_t> broken(block, block + CLIP_HEAD_BYTES + length - 10);
  for (int k = 0; k < 4; ++k) broken[8 + k] = static_cast<uint8_t>((length - 10) >> (8 * k));
  MemFree(block);
  Cursor(3, 3);
  EXPECT_EQ(w->InsertObject(broken.data()), 1);
  EXPECT_EQ(Narrow(TakeMessage()), "Error: Insufficient statistics data");
  EXPECT_EQ(GetRecord(Cells(), 3, 3, false), nullptr);

  ClipboardSetText(core_.get(), u"{7,8}", 0, 0);
  ASSERT_NE(core_->clipboard, nullptr);
  Cursor(2, 2);
  EXPECT_EQ(w->InsertObject(core_->clipboard), 1);
  EXPECT_EQ(Run(u"B2"), "7");
  EXPECT_EQ(Run(u"B3"), "8");
  EXPECT_TRUE(Selecting());
  EXPECT_TRUE(CommandSelection());
  ClipboardSetText(core_.get(), u"9", 0, 0);
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Cursor(5, 5);
  EXPECT_EQ(w->InsertObject(core_->clipboard), 1);
  EXPECT_EQ(Run(u"E5"), "9");
  EXPECT_EQ(Row(), 6);  // moved down as after a typed entry
  MemFree(core_->clipboard);
  core_->clipboard = nullptr;
}

// The window's scroll into view over rows and columns of many sizes, some hidden, with and without
// a selection (and a command's selection, whose corner waits), against a transcription of the
// rule in tests/stats/oracles/sheet_scroll.py.
TEST_F(SheetWindow, ScrollIntoViewMatchesTheOracleOverMixedSizesAndHiddenLines) {
  auto rowSize = [](int32_t r) { return r % 9 == 4 ? 0 : 12 + (r * 5) % 23; };
  auto columnSize = [](int32_t c) { return c % 7 == 3 ? 0 : 25 + (c * 11) % 60; };
  for (int32_t r = 1; r <= 120; ++r) GetRecord(Cells(), r, 0, true)->SetSize(static_cast<int16_t>(rowSize(r)));
  for (int32_t c = 1; c <= 60; ++c) GetRecord(Cells(), 0, c, true)->SetSize(static_cast<int16_t>(columnSize(c)));
  Cells()->SetI32(CELLS_DEFAULT_HEIGHT, 20);
  Cells()->SetI32(CELLS_DEFAULT_WIDTH, 50);
  CSpreadsheet* w = Open();
  ASSERT_NE(w, nullptr);
  std::mt19937 random(20261217);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  auto visible = [&](int32_t at, bool rows) {
    while ((rows ? w->RowHeightOf(at) : w->ColumnWidthOf(at)) == 0) ++at;
    return at;
  };
  std::ostringstream in, ours;
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t firstRow = visible(pick(1, 110), true), firstColumn = visible(pick(1, 55), false);
    const int32_t cursorRow = pick(0, 9) == 0 ? 0 : visible(pick(1, 140), true);
    const int32_t cursorColumn = pick(0, 9) == 0 ? 0 : visible(pick(1, 70), false);
    const int32_t rowOffset = -pick(0, w->RowHeightOf(firstRow)), columnOffset = -pick(0, w->ColumnWidthOf(firstColumn));
    const bool selecting = pick(0, 1), command = selecting && pick(0, 3) == 0;
    const int32_t cornerRow = pick(0, 3) == 0 ? 0 : pick(1, 99), cornerColumn = pick(0, 3) == 0 ? 0 : pick(1, 99);
    Cells()->SetI32(CELLS_TOP_ROW, firstRow);
    Cells()->SetI32(CELLS_LEFT_COLUMN, firstColumn);
    Cells()->SetI32(CELLS_VERTICAL_OFFSET, rowOffset);
    Cells()->SetI32(CELLS_HORIZONTAL_OFFSET, columnOffset);
    Cursor(cursorRow, cursorColumn);
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, selecting ? 1 : 0);
    Cells()->SetI32(CELLS_END_ROW, cornerRow);
    Cells()->SetI32(CELLS_END_COLUMN, cornerColumn);
    Cells()->SetI32(CELLS_FLAGS, command ? FLAG_COMMAND_SELECTION : 0);
    const SpreadsheetGeometry g = w->Geometry();
    in << firstRow << ' ' << firstColumn << ' ' << cursorRow << ' ' << cursorColumn << ' ' << rowOffset << ' '
       << columnOffset << ' ' << int(selecting) << ' ' << int(command) << ' ' << cornerRow << ' ' << cornerColumn << ' '
       << g.height - g.entryLineHeight - g.headerHeight << ' ' << g.width - g.rowNumberWidth << '\n';
    w->ScrollIntoView();
    ours << Cells()->I32(CELLS_TOP_ROW) << ' ' << Cells()->I32(CELLS_LEFT_COLUMN) << ' '
         << Cells()->I32(CELLS_VERTICAL_OFFSET) << ' ' << Cells()->I32(CELLS_HORIZONTAL_OFFSET) << ' '
         << Cells()->I32(CELLS_END_ROW) << ' ' << Cells()->I32(CELLS_END_COLUMN) << '\n';
  }
  const std::string cases = testsupport::TempCaseFile("sheet-scroll");
  std::ofstream(cases) << in.str();
  const std::string theirs =
      PythonOutput(std::string("'") + DEVICEFW_SOURCE_DIR + "/tests/stats/oracles/sheet_scroll.py' < '" + cases + "'");
  std::remove(cases.c_str());
  EXPECT_EQ(theirs, ours.str()) << "seed 20261217";
}

}  // namespace
}  // namespace sheettest

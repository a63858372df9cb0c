// The cells of the statistics data editor as text: column names, display and full-precision
// numbers and the help line; typing the current cell into the editor and opening its "Clear" menu.
// The editor and the apps are the statistics apps'; they install what is reached here.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"
#include "numbers/packed.h"
#include "ui/choosers/chooser.h"

class Cwindow;
struct CAppInstance;

constexpr int32_t STAT_COLUMN_COUNT = 10;
constexpr int32_t STAT_ROW_NUMBER_COLUMN = -1;
constexpr int32_t STAT_HEADER_ROW = -1;
constexpr int32_t STAT_CELL_TEXT_UNITS = 256;  // 255 characters and a zero
constexpr uint32_t TEXT_ENTER_VALUE = 533;       // "Enter value or expression"
constexpr uint32_t TEXT_ENTER_ROW_NUMBER = 534;  // "Enter row number"
constexpr uint32_t TEXT_CLEAR = 542;             // "Clear"
constexpr uint32_t STAT_FORMAT_GROUP_MARK = 8;

// A data column: its count (0 when it holds no data) and its entries.
struct StatDataColumn {
  uint32_t count = 0;
  PackedReal* values = nullptr;
};

// The editor's cursor: column (−1 the row-number column), row (−1 the header row), the data-set
// byte (0 names the columns "C", else "D") and the ten columns.
struct StatEditorCursor {
  int32_t column = 0;
  int32_t row = 0;
  uint8_t dataSet = 0;
  StatDataColumn* columns = nullptr;
};

// What the statistics apps install: the editor window with its cursor and its end test, the
// "Clear" menu's callbacks, the number writers (the full-precision writer and the display
// formatter, whose options are 8 × group mark + format + 16 × digits + 256 × format index) and
// the core object's display flag of the cell formatter.
struct StatCellServices {
  Cwindow* (*editor)() = nullptr;
  StatEditorCursor* (*cursor)() = nullptr;
  int32_t (*isPastEnd)() = nullptr;
  ChooseEntryCallback clearMenuEntry = nullptr;
  ChooseCountCallback clearMenuCount = nullptr;
  ChooserOwnerCallback clearMenuOwner = nullptr;
  void (*writeRealFull)(const BcdReal* value, char16_t* buffer, int32_t length) = nullptr;
  char16_t* (*formatRealForDisplay)(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length) = nullptr;
  int32_t (*displayFlag)() = nullptr;
};
// Entries left null keep the window layer's own: the number writers of numbers/ and no editor.
void InstallStatCellServices(const StatCellServices& services);

// The first word (the count) of column record c of the current app's state block, read where the
// one-variable (byte 472) or the two-variable app (byte 280) keeps its ten 8-byte records; 0 for a
// column outside 0-9, without a current app or when the current app is not that one.
constexpr uint32_t STAT1VAR_APP_INDEX = 2;
constexpr uint32_t STAT2VAR_APP_INDEX = 3;
constexpr uint32_t STAT1VAR_COLUMNS_OFFSET = 472;
constexpr uint32_t STAT2VAR_COLUMNS_OFFSET = 280;
constexpr uint32_t STAT_COLUMN_RECORD_BYTES = 8;
uint32_t Stat1VarColumnHasData(int32_t column);
uint32_t Stat2VarColumnHasData(int32_t column);

// The entry at row, or zero (all bits 0) for a column without data or a row outside it.
PackedReal StatColumnValue(const StatDataColumn& column, int32_t row);
// The display format word for the current app and that format index.
uint32_t StatDisplayOptions(CAppInstance* app, int32_t formatIndex);
// The cell's text in buffer (STAT_CELL_TEXT_UNITS units), or a language text.
const char16_t* StatCellText(char16_t* buffer, int32_t column, int32_t row, int32_t width, int32_t formatIndex,
                             int32_t editFlag, int32_t displayFlag);
void InsertCurrentCellText();
void OpenStatClearMenu();

/*
 * Turns one cell of the statistics data editor into text, reaching the editor only through the
 * function pointers held in g_services. StatCellText chooses between a full-precision text, a
 * display text and a help string; InsertCurrentCellText asks it for the first and sends that to
 * the editor window as a text event. The cursor is fetched afresh for each use, so no column
 * pointer is kept between calls. The column counts take another path, straight from the current
 * app's state bytes, and work without installed services.
 */
#include "ui/plotviews/statcells.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "numbers/numbertext.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t STAT_CLEAR_HELP = 1257;
constexpr uint32_t FULL_PRECISION_DIGITS = 12;

StatCellServices g_services;

// The full-precision writer of numbers/: Standard, 12 digits, at most length characters.
void WriteFullPrecision(const BcdReal* value, char16_t* buffer, int32_t length) {
  // The budget is packed above the digit count from bit 8, so it is held to 0-255: a length of 300
  // gives 12 | 255 << 8 = 65292.
  uint32_t budget = length > 255 ? 255 : length < 0 ? 0 : uint32_t(length);
  if (!BcdToText(value, buffer, CurrentNumberSeparators(), FULL_PRECISION_DIGITS | budget << 8, NUMBER_STANDARD))
    buffer[0] = 0;
}

// The display formatter of numbers/: format bits 0-1 and digits bits 4-7 of the options.
char16_t* FormatForDisplay(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length) {
  // The three fields share one word for FormatReal. Options of 73 (format 1, group mark 8, 16 × 4
  // digits) with length 20 become 20 | 1 << 8 | 4 << 16 = 262420; the group mark and the format
  // index are not passed on.
  uint32_t width = length > 255 ? 255 : length < 0 ? 0 : uint32_t(length);
  uint32_t format = options & NUMBER_FORMAT_MASK, digits = options >> 4 & 0xF;
  if (!FormatReal(buffer, value, width | format << 8 | digits << 16, 0)) buffer[0] = 0;
  return buffer;
}

void WriteFull(const BcdReal* value, char16_t* buffer, int32_t length) {
  (g_services.writeRealFull ? g_services.writeRealFull : WriteFullPrecision)(value, buffer, length);
}

StatEditorCursor* Cursor() { return g_services.cursor ? g_services.cursor() : nullptr; }
// Without an installed test the cursor counts as standing on an entry.
bool IsPastEnd() { return g_services.isPastEnd && g_services.isPastEnd(); }

// The cell's entry, or nothing for a column that is not one of the ten.
bool CellValue(int32_t column, int32_t row, BcdReal* out) {
  // True only says that the column exists: a row outside it still succeeds, with the zero that
  // StatColumnValue gives.
  StatEditorCursor* cursor = Cursor();
  if (!cursor || !cursor->columns || column < 0 || column >= STAT_COLUMN_COUNT) return false;
  PackedToBcd(StatColumnValue(cursor->columns[column], row), out);
  return true;
}

// Leaves buffer as it was when there is no such cell, so StatCellText empties it beforehand.
void WriteCellFull(char16_t* buffer, int32_t column, int32_t row) {
  BcdReal value{};
  if (CellValue(column, row, &value)) WriteFull(&value, buffer, STAT_CELL_TEXT_UNITS - 1);
}

// Only an instance of the app that keeps its columns there is read: another app's block is shorter.
uint32_t ColumnCountAt(uint32_t appIndex, uint32_t offset, int32_t column) {
  if (column < 0 || column >= STAT_COLUMN_COUNT || !gCalcState || !gCalcState->currentApp) return 0;
  if (gCalcState->currentApp->header.appIndex != appIndex) return 0;
  const auto* state = static_cast<const uint8_t*>(CAppInstance::State(gCalcState->currentApp));
  if (!state) return 0;
  // Column 3 of the one-variable app starts at byte 472 + 8 × 3 = 496. The count is put together
  // byte by byte, low byte first, so the address needs no alignment.
  const uint8_t* p = state + offset + STAT_COLUMN_RECORD_BYTES * uint32_t(column);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t Stat1VarColumnHasData(int32_t column) {
  return ColumnCountAt(STAT1VAR_APP_INDEX, STAT1VAR_COLUMNS_OFFSET, column);
}
uint32_t Stat2VarColumnHasData(int32_t column) {
  return ColumnCountAt(STAT2VAR_APP_INDEX, STAT2VAR_COLUMNS_OFFSET, column);
}

// Replaces the whole set: an entry left null also drops what an earlier call installed.
void InstallStatCellServices(const StatCellServices& services) { g_services = services; }

PackedReal StatColumnValue(const StatDataColumn& column, int32_t row) {
  // A row outside the column reads as zero, like a column without data, instead of past its entries.
  if (column.count == 0 || !column.values || row < 0 || uint32_t(row) >= column.count) return PackedReal{0};
  return column.values[row];
}

uint32_t StatDisplayOptions(CAppInstance* app, int32_t formatIndex) {
  // The mode is cut to three bits so that it cannot run into the group mark. With the flag set,
  // mode 2, 4 digits and format index 1 the word is 8 + 2 + 64 + 256 = 330.
  uint32_t group = g_services.displayFlag && g_services.displayFlag() ? STAT_FORMAT_GROUP_MARK : 0;
  uint32_t mode = app ? uint32_t(CAppInstance::ModeSetting(app)) : 0;
  uint32_t digits = app ? uint32_t(CAppInstance::ModeSetting2(app)) : 0;
  return group + (mode & 7) + 16 * digits + 256 * uint32_t(formatIndex);
}

// editFlag wins over displayFlag, and with neither set the help line is made. Callers must use the
// returned pointer, as the help texts do not go through buffer.
const char16_t* StatCellText(char16_t* buffer, int32_t column, int32_t row, int32_t width, int32_t formatIndex,
                             int32_t editFlag, int32_t displayFlag) {
  buffer[0] = 0;
  if (editFlag) {
    if (!IsPastEnd()) WriteCellFull(buffer, column, row);
    return buffer;
  }
  if (displayFlag) {
    StatEditorCursor* cursor = Cursor();
    // The header is handled before any value is read, because row −1 would otherwise come out as
    // the number zero.
    if (row == STAT_HEADER_ROW) {
      buffer[0] = cursor && cursor->dataSet ? u'D' : u'C';
      // The tenth column shows as 0: column 0 gives "C1", column 9 gives "C0".
      buffer[1] = char16_t(u'0' + (column + 1) % 10);
      buffer[2] = 0;
      return buffer;
    }
    BcdReal value{};
    if (!CellValue(column, row, &value)) return buffer;
    uint32_t options = StatDisplayOptions(gCalcState ? gCalcState->currentApp : nullptr, formatIndex);
    if (g_services.formatRealForDisplay)
      g_services.formatRealForDisplay(&value, buffer, options, width - 2);
    else
      FormatForDisplay(&value, buffer, options, width - 2);
    return buffer;
  }
  if (column == STAT_ROW_NUMBER_COLUMN) return GetLangString(TEXT_ENTER_ROW_NUMBER);
  if (IsPastEnd()) return GetLangString(TEXT_ENTER_VALUE);
  WriteCellFull(buffer, column, row);
  return buffer;
}

void InsertCurrentCellText() {
  StatEditorCursor* cursor = Cursor();
  Cwindow* editor = g_services.editor ? g_services.editor() : nullptr;
  if (!cursor || !editor || cursor->column == STAT_ROW_NUMBER_COLUMN) {
    FlashUiError();
    return;
  }
  char16_t buffer[STAT_CELL_TEXT_UNITS];
  // Edit mode gives the full-precision text, or an empty one past the end. It lies in the local
  // buffer, which lives until OnText has returned.
  WindowEvent event = MakeTextEvent(StatCellText(buffer, cursor->column, cursor->row, 255, 0, 1, 0));
  editor->OnText(&event);
}

void OpenStatClearMenu() {
  // Static because the popup is given its address and may still be open after this function
  // returns.
  static TChooseItem menu;
  menu = TChooseItem{};
  menu.item = ITEM_LIST | TEXT_CLEAR << ITEM_TEXT_ID_SHIFT | STAT_CLEAR_HELP << ITEM_HELP_SHIFT | ITEM_HAS_TITLE;
  menu.getEntry = g_services.clearMenuEntry;
  menu.getCount = g_services.clearMenuCount;
  CChoose2Centered::CreatePopup(gDesktop, &menu, g_services.clearMenuOwner, 0, nullptr, 0);
}

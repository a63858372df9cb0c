// ColWidth, RowHeight, Row and Col.
#include "apps/framework/appvars.h"
#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/sheetblock.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

// What differs between column widths and row heights, so that one recall and one store routine
// serve both.
struct SizeKind {
  // Where the cells object keeps the size used when no column or row is named.
  uint32_t defaultOffset;
  TableKind table;
  int32_t largest;  // of a size
  int32_t count;    // columns or rows
};
constexpr SizeKind kWidths = {CELLS_DEFAULT_WIDTH, TableKind::Columns, 300, MAX_COLUMNS};
constexpr SizeKind kHeights = {CELLS_DEFAULT_HEIGHT, TableKind::Rows, 120, MAX_ROWS};

// Without an argument the default size is returned. An index below 1 is an error, but one beyond
// the last column or row gives -1, the same answer as for one that has no record.
CalcValue* RecallSize(const SizeKind& kind, const CommandEntry* entry, CalcValue** args, int32_t count) {
  CSpreadsheetCells* cells = CellsOf(AppOfEntry(entry));
  if (!cells) return MakeError(ERROR_INVALID_INPUT);
  if (count < 1) return IntToObject(cells->I32(kind.defaultOffset), 0);
  int32_t n;
  if (!IntegerArgument(args[0], &n) || n < 1) return MakeError(ERROR_INVALID_INPUT);
  const bool columns = kind.table == TableKind::Columns;
  // A column's record is keyed by row 0 and a row's by column 0: column 3 is looked up as (0, 3),
  // row 3 as (3, 0).
  const CellRecord* record =
      n <= kind.count ? FindRecord(cells, kind.table, columns ? 0 : n, columns ? n : 0, false) : nullptr;
  return IntToObject(record ? record->Size() : -1, 0);
}

// The value and index are checked before CellsForChange is called, so rejected input never gets
// that far. On success the stored value itself is returned.
CalcValue* StoreSize(const SizeKind& kind, const CommandEntry* entry, CalcValue* value, CalcValue** args,
                     int32_t count) {
  CAppInstance* app = AppOfEntry(entry);
  if (!CellsOf(app)) return MakeError(ERROR_INVALID_INPUT);
  int32_t size;
  if (!IntegerArgument(value, &size) || size < -1 || size > kind.largest) return MakeError(ERROR_INVALID_INPUT);
  if (count < 1) {
    if (size < 0) return MakeError(ERROR_INVALID_INPUT);  // the default is a size; automatic is per record
    CellsForChange(app)->SetI32(kind.defaultOffset, size);
    return value;
  }
  int32_t n;
  if (!IntegerArgument(args[0], &n) || n < 1 || n > kind.count) return MakeError(ERROR_INVALID_INPUT);
  CSpreadsheetCells* cells = CellsForChange(app);
  const bool columns = kind.table == TableKind::Columns;
  const int32_t row = columns ? 0 : n, column = columns ? n : 0;
  // Storing -1 only looks for a record, since having none already reads back as -1; a real size
  // creates the record if needed.
  CellRecord* record =
      size < 0 ? FindRecord(cells, kind.table, row, column, false) : GetRecord(cells, row, column, true);
  // A null record is a failure only when a size had to be stored; for -1 it means there is nothing
  // to reset.
  if (!record && size >= 0) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  if (record) record->SetSize(static_cast<int16_t>(size));
  return value;
}

}  // namespace

CalcValue* RecallColWidth(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RecallSize(kWidths, entry, args, count);
}
CalcValue* StoreColWidth(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  return StoreSize(kWidths, entry, value, args, count);
}
CalcValue* RecallRowHeight(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RecallSize(kHeights, entry, args, count);
}
CalcValue* StoreRowHeight(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  return StoreSize(kHeights, entry, value, args, count);
}

// The slot just after the last argument is read as the evaluation context, so args must extend one
// past count. Parameter 0 gives the row, any other the column.
CalcValue* RecallEvaluatingCell(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CSpreadsheetCells* cells = CellsOf(AppOfEntry(entry));
  int32_t row = 0, column = 0;
  CEvalContext* context = args ? reinterpret_cast<CEvalContext*>(args[count]) : nullptr;
  // Outside the evaluation of a cell both are 0, which is no valid position as rows and columns
  // count from 1.
  if (!cells || !CellUnderEvaluation(context, cells, &row, &column)) row = column = 0;
  return IntToObject(entry->parameter == 0 ? row : column, 0);
}

}  // namespace spreadsheet

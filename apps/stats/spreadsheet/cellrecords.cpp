/*
 * Converts a sheet between memory and its numbered file records, and plugs the converters into the
 * app's built-in record at start-up. Tables hold each content as a handle word that has no meaning
 * in another run, so the words are zeroed on reading and the contents travel as separate value
 * streams. Reading relies on rising record numbers: the block supplies the table counts, and the
 * tables give each later content its place. Writing counts through the same tables in the same
 * order.
 */
#include "apps/stats/spreadsheet/cellrecords.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/equationtemplate.h"  // SetStateWordAt
#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellstore.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"

namespace spreadsheet {

namespace {

constexpr int32_t RECORD_BLOCK = 0, RECORD_SHEET = 1, RECORD_COLUMNS = 2, RECORD_CONTENTS = 5;
// Must agree with SPREADSHEET_APP_INDEX in cellstore.cpp, by which the store recognises its own
// app instances.
constexpr uint32_t SPREADSHEET_INDEX = 16;
// The order is part of the file format: it assigns record numbers 2 to 4 and also the numbering of
// the contents from record 5 on. Reordering it would attach contents to the wrong records.
constexpr TableKind kTables[3] = {TableKind::Columns, TableKind::Rows, TableKind::Cells};

CSpreadsheetCells* Block(AppHeader* header) { return static_cast<CSpreadsheetCells*>(header->state); }

// The record of index i over the three tables in file order, or null.
CellRecord* ContentRecord(CSpreadsheetCells* cells, uint32_t i) {
  for (TableKind kind : kTables) {
    // A count read with the block may be nonzero before its array has arrived, so a table without
    // an array counts as empty.
    uint32_t n = TableRecords(cells, kind) ? TableCount(cells, kind) : 0;
    if (i < n) return &TableRecords(cells, kind)[i];
    // With 2 columns and 1 row, file record 9 gives i = 4; taking off 2 and then 1 leaves 1, the
    // second record of the cell table.
    i -= n;
  }
  return nullptr;
}

// A value's stream in a new heap block; the null marker for no value.
int32_t WriteValue(const CalcValue* value, uint32_t* outLength, void** outData) {
  uint32_t size = value ? ValueStorageSize(value) : 4;
  // Asks for at least one byte, so that a null result can be taken as lack of memory.
  auto* buffer = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
  if (!buffer) return APP_RECORD_FAILED;
  if (value) {
    // The writer must end exactly where ValueStorageSize said it would; otherwise the record fails
    // and the buffer is freed here.
    if (WriteValueToStream(value, buffer) != buffer + size) {
      MemFree(buffer);
      return APP_RECORD_FAILED;
    }
  } else {
    std::memset(buffer, 0xFF, 4);
  }
  *outLength = size;
  *outData = buffer;
  return APP_RECORD_WRITE_AND_FREE;
}

// A value read from a record; null for the null marker or a value that cannot be read.
CalcValue* ReadValue(const void* data, uint32_t length) {
  if (!data || length == 0) return nullptr;
  const auto* position = static_cast<const uint8_t*>(data);
  uint32_t remaining = length;
  CalcValue* value = ReadValueFromStream(&remaining, &position);
  // An error object is dropped and null returned, so the record simply ends up without content.
  if (value && ValueIsError(value)) {
    ValueDestroyIfUnused(value);
    return nullptr;
  }
  return value;
}

// The stored table as its records would be, or false: length capacity × 36, count ≤ capacity,
// sorted without repeats, every record in its table's range.
bool TableIsSound(const CSpreadsheetCells* cells, TableKind kind, const uint8_t* data, uint32_t length) {
  uint32_t offset = TableOffset(kind);
  uint32_t count = cells->U16(offset + TABLE_COUNT), capacity = cells->U16(offset + TABLE_CAPACITY);
  // Count and capacity come from the block adopted earlier, so this also checks that the table
  // belongs to that block.
  if (length != capacity * CELL_RECORD_BYTES || count > capacity) return false;
  // Starting below every possible position lets the first record pass the order test.
  int32_t lastRow = -1, lastColumn = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const auto* r = reinterpret_cast<const CellRecord*>(data + i * CELL_RECORD_BYTES);
    int32_t row = r->Row(), column = r->Column();
    if (row > MAX_ROWS || column > MAX_COLUMNS) return false;
    // A column record has row 0, a row record has column 0 and a cell has neither. GetRecord picks
    // the table by the same rule, so a misplaced record could not be found again.
    bool placed = kind == TableKind::Columns ? row == 0 && column >= 1
                  : kind == TableKind::Rows  ? column == 0 && row >= 1
                                             : row >= 1 && column >= 1;
    if (!placed) return false;
    // FindRecord's binary search needs strictly rising (row, column) pairs: (1,3) may be followed
    // by (1,4) or (2,1), but not by (1,3) or (1,2).
    if (row < lastRow || (row == lastRow && column <= lastColumn)) return false;
    lastRow = row;
    lastColumn = column;
  }
  return true;
}

// Frees nothing, so it suits a table whose array was not adopted. ResizeTable with capacity 0 is
// the way to give up an owned array.
void EmptyTable(CSpreadsheetCells* cells, TableKind kind) {
  uint32_t offset = TableOffset(kind);
  cells->SetU16(offset + TABLE_COUNT, 0);
  cells->SetU16(offset + TABLE_CAPACITY, 0);
  SetStateWordAt(cells->bytes, offset + TABLE_ARRAY, 0);
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

// Record 0 adopted: every handle word cleared, the view fields brought into the sheet.
void AdoptBlock(CSpreadsheetCells* cells) {
  // The saved words are handles of the run that wrote the file. They must be zero before any
  // function here follows or frees them. The table counts and capacities stay, because
  // TableIsSound compares the table records with them.
  for (uint32_t offset : {uint32_t(CELLS_SHEET_RECORD) + uint32_t(RECORD_CONTENT), CELLS_COLUMN_TABLE + TABLE_ARRAY,
                          CELLS_ROW_TABLE + TABLE_ARRAY, CELLS_CELL_TABLE + TABLE_ARRAY, uint32_t(CELLS_EVAL_CELLS),
                          uint32_t(CELLS_CACHE)})
    SetStateWordAt(cells->bytes, offset, 0);
  cells->SetI32(CELLS_EVAL_COUNT, 0);
  cells->SetI32(CELLS_EVAL_CAPACITY, 0);
  // The capacity byte is kept: record 1 uses it to build a new cache of the same size.
  cells->bytes[CELLS_CACHE_COUNT] = 0;
  cells->bytes[CELLS_CACHE_POSITION] = 0;
  for (uint32_t offset : {uint32_t(CELLS_TOP_ROW), uint32_t(CELLS_CURSOR_ROW)})
    cells->SetI32(offset, Clamp(cells->I32(offset), 1, MAX_ROWS));
  for (uint32_t offset : {uint32_t(CELLS_LEFT_COLUMN), uint32_t(CELLS_CURSOR_COLUMN)})
    cells->SetI32(offset, Clamp(cells->I32(offset), 1, MAX_COLUMNS));
  // Zero is allowed here, unlike for the cursor, because it marks a selection of whole columns or
  // rows.
  for (uint32_t offset : {uint32_t(CELLS_ANCHOR_ROW), uint32_t(CELLS_END_ROW)})
    cells->SetI32(offset, Clamp(cells->I32(offset), 0, MAX_ROWS));
  for (uint32_t offset : {uint32_t(CELLS_ANCHOR_COLUMN), uint32_t(CELLS_END_COLUMN)})
    cells->SetI32(offset, Clamp(cells->I32(offset), 0, MAX_COLUMNS));
  cells->bytes[CELLS_SELECTION_ACTIVE] = cells->bytes[CELLS_SELECTION_ACTIVE] ? 1 : 0;
  // The smallest extent, until the table records arrive and RecomputeExtent measures them.
  cells->SetI32(CELLS_LAST_ROW, 1);
  cells->SetI32(CELLS_LAST_COLUMN, 1);
}

}  // namespace

// Returns 0 just for a block of the wrong size or when there is no block; other bad input yields
// an empty table or content and returns 1, so that reading can go on. The data is freed here
// unless it is the accepted block or becomes a table's array.
int32_t CellsReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header) {
  CSpreadsheetCells* cells = Block(header);
  if (recordNumber == RECORD_BLOCK) {
    if (length != CELLS_BLOCK_BYTES || !data) {
      MemFree(data);
      return 0;
    }
    AdoptBlock(cells);
    return 1;
  }
  if (!cells) {
    MemFree(data);
    return 0;
  }
  if (recordNumber == RECORD_SHEET) {
    CalcValue* value = ReadValue(data, length);
    MemFree(data);
    cells->Sheet()->SetContent(value);
    // SetContent took its own reference if it kept the value, so this disposes of a value that was
    // not kept.
    if (value) ValueDestroyIfUnused(value);
    // The evaluation stack and cache exist only at run time and are set up here. AdoptBlock must
    // have run first, since SetCacheSize frees whatever array the cache word refers to.
    ClearEvaluating(cells);
    SetCacheSize(cells, cells->bytes[CELLS_CACHE_CAPACITY]);
    return 1;
  }
  if (recordNumber >= RECORD_COLUMNS && recordNumber < RECORD_CONTENTS) {
    TableKind kind = kTables[recordNumber - RECORD_COLUMNS];
    uint32_t offset = TableOffset(kind);
    if (TableRecords(cells, kind)) {  // a second copy of a table adopted already
      MemFree(data);
      return 1;
    }
    // SetStatePointer stands last so that nothing is stored before all checks pass. Once it
    // succeeds the table owns data, which is why that path does not free it.
    if (!data || !TableIsSound(cells, kind, static_cast<const uint8_t*>(data), length) ||
        cells->U16(offset + TABLE_CAPACITY) == 0 || !SetStatePointer(cells->bytes, offset + TABLE_ARRAY, data)) {
      MemFree(data);
      EmptyTable(cells, kind);
      RecomputeExtent(cells);
      return 1;
    }
    // Every content word is a handle of another run: none may be taken for this one's.
    CellRecord* records = TableRecords(cells, kind);
    // Runs to the capacity, not the count, so the unused slots hold no old handles either.
    for (uint32_t i = 0, n = cells->U16(offset + TABLE_CAPACITY); i < n; ++i)
      SetStateWordAt(records[i].bytes, RECORD_CONTENT, 0);
    RecomputeExtent(cells);
    return 1;
  }
  // A number beyond the last record finds nothing, and its data is just freed.
  CellRecord* record = ContentRecord(cells, static_cast<uint32_t>(recordNumber - RECORD_CONTENTS));
  CalcValue* value = record ? ReadValue(data, length) : nullptr;
  MemFree(data);
  if (record) {
    record->SetContent(value);
    if (value) ValueDestroyIfUnused(value);
  }
  return 1;
}

// Meant to be called with rising record numbers until it answers APP_RECORD_END, which comes after
// the content of the last cell. An empty table or content still yields a record, because skipping
// one would shift the numbers that follow.
int32_t CellsWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  CSpreadsheetCells* cells = Block(header);
  if (!cells) return APP_RECORD_END;
  if (recordNumber == RECORD_BLOCK) {
    *outLength = CELLS_BLOCK_BYTES;
    *outData = cells->bytes;
    // The block is handed out itself, not as a copy, so the caller must not free it. Its handle
    // words go along and are cleared by AdoptBlock on reading.
    return APP_RECORD_WRITE;
  }
  if (recordNumber == RECORD_SHEET) return WriteValue(cells->Sheet()->Content(), outLength, outData);
  if (recordNumber >= RECORD_COLUMNS && recordNumber < RECORD_CONTENTS) {
    TableKind kind = kTables[recordNumber - RECORD_COLUMNS];
    const CellRecord* records = TableRecords(cells, kind);
    uint32_t capacity = records ? TableCapacity(cells, kind) : 0, count = records ? TableCount(cells, kind) : 0;
    if (capacity == 0) {
      *outLength = 0;
      *outData = nullptr;
      return APP_RECORD_WRITE;
    }
    // The records as they are, their handle words and the unused slots zero: the same sheet
    // always gives the same bytes.
    auto* copy = static_cast<uint8_t*>(MemAlloc(capacity * CELL_RECORD_BYTES));
    if (!copy) return APP_RECORD_FAILED;
    std::memset(copy, 0, capacity * CELL_RECORD_BYTES);
    std::memcpy(copy, records, count * CELL_RECORD_BYTES);
    for (uint32_t i = 0; i < count; ++i) SetStateWordAt(copy + i * CELL_RECORD_BYTES, RECORD_CONTENT, 0);
    *outLength = capacity * CELL_RECORD_BYTES;
    *outData = copy;
    return APP_RECORD_WRITE_AND_FREE;
  }
  CellRecord* record = ContentRecord(cells, static_cast<uint32_t>(recordNumber - RECORD_CONTENTS));
  if (!record) return APP_RECORD_END;
  return WriteValue(record->Content(), outLength, outData);
}

// Frees what the block refers to, but not the block itself.
void CellsRelease(CAppInstance* instance) {
  if (auto* cells = static_cast<CSpreadsheetCells*>(instance->header.state)) ReleaseCells(cells);
}

void InstallSpreadsheetApp() {
  const AppRecord* constant = BuiltInAppRecord(SPREADSHEET_INDEX);
  const AppHeader* header = BuiltInAppHeader(SPREADSHEET_INDEX);
  if (!constant || !header) return;
  // The framework keeps this record and the default block writable for the app.
  auto* record = const_cast<AppRecord*>(constant);
  record->readRecordHook = CellsReadRecord;
  record->writeRecordHook = CellsWriteRecord;
  record->releaseHook = CellsRelease;
  record->nameHook = CellNameHook;
  // The default block must hold valid start values, since an all-zero one would put the cursor at
  // row 0 and column 0.
  InitCellsBlock(static_cast<CSpreadsheetCells*>(header->state));
  InstallSpreadsheetViews();
  InstallSpreadsheetCommands();
}

}  // namespace spreadsheet

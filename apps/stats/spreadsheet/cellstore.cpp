/*
 * Keeps a sheet's records, names, formats, selection, result cache and evaluation stack in one
 * fixed block of bytes, whose arrays are reached through handle words. GetRecord chooses one of
 * three sorted tables by which coordinate is zero, and FindRecord searches or inserts there.
 * Contents and cached values are reference counted: storing takes a reference and clearing gives
 * it back. Asking for a record with create, removing one, or setting content through SetAttribute
 * empties the cache; code that changes a record directly must do that itself. A record pointer
 * holds until the next insertion or removal in its table.
 */
#include "apps/stats/spreadsheet/cellstore.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/equationtemplate.h"  // StatePointer
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "core/calcstate.h"
#include "language/errors.h"

namespace spreadsheet {

constexpr uint32_t SPREADSHEET_APP_INDEX = 16;

namespace {

// A real zero with the empty flag set, so arithmetic code sees 0 while IsEmptyCellValue can still
// tell it from an entered 0.
const BcdReal kEmptyValue = [] {
  BcdReal v = kBcdConstants.zero;
  v.typeByte = static_cast<uint8_t>(VALUE_REAL | EMPTY_VALUE_FLAG);
  return v;
}();

}  // namespace

// Hands out one shared constant with its const cast away; callers must not write to it.
CalcValue* CellEmptyValue() {
  return const_cast<CalcValue*>(reinterpret_cast<const CalcValue*>(&kEmptyValue));
}

// Null and the flagged zero both count as empty, so callers need not care which of the two they
// were given.
bool IsEmptyCellValue(const CalcValue* value) {
  return !value || (ValueTypeOf(value) == VALUE_REAL && (value->typeByte & EMPTY_VALUE_FLAG));
}

// ---- Records ----

CalcValue* CellRecord::Content() const { return static_cast<CalcValue*>(StatePointer(bytes, RECORD_CONTENT)); }

bool CellRecord::SetContent(CalcValue* value) {
  // Empty is stored as null, so the shared constant never gets into a record or its reference
  // count.
  if (IsEmptyCellValue(value)) value = nullptr;
  CalcValue* old = Content();
  if (value == old) return true;
  // The new reference is taken before the old one is released, because the new value may be held
  // alive just by being part of the old one. If the handle cannot be stored, the reference is
  // given back and the old content stays.
  if (value) ValueAddRef(value);
  if (!SetStatePointer(bytes, RECORD_CONTENT, value)) {
    if (value) ValueRelease(value);
    return false;
  }
  if (old) ValueRelease(old);
  return true;
}

// The name ends at the first zero unit or at CELL_NAME_UNITS, whichever comes first.
uint32_t CellRecord::NameLength() const {
  uint32_t n = 0;
  while (n < CELL_NAME_UNITS && NameUnit(n)) ++n;
  return n;
}

bool CellRecord::NameEquals(const char16_t* text, uint32_t length) const {
  // An empty text equals no name, so records without a name do not match each other.
  if (length == 0 || NameLength() != length) return false;
  for (uint32_t i = 0; i < length; ++i)
    if (NameUnit(i) != text[i]) return false;
  return true;
}

void CellRecord::SetName(const char16_t* text, uint32_t length) {
  // Writes every unit and a terminator, so no rest of a longer old name remains. The text is not
  // read past length, which allows null with length 0; units beyond CELL_NAME_UNITS are cut off.
  for (uint32_t i = 0; i <= CELL_NAME_UNITS; ++i)
    SetU16(RECORD_NAME + 2 * i, i < length && i < CELL_NAME_UNITS ? static_cast<uint16_t>(text[i]) : 0);
}

void InitRecord(CellRecord* record, uint16_t row, uint16_t column) {
  // Overwrites the content handle without releasing it, so the record must not own a content any
  // more.
  std::memset(record->bytes, 0, CELL_RECORD_BYTES);
  record->SetU16(RECORD_ROW, row);
  record->SetU16(RECORD_COLUMN, column);
  record->SetSize(-1);
  // 0xFF reads back as -1, the mark for "not set". The packed two-bit fields use 0 for that, which
  // the clearing above has already given them.
  record->bytes[RECORD_NUMBER_FORMAT] = 0xFF;
  record->bytes[RECORD_DIGITS] = 0xFF;
  record->bytes[RECORD_FONT_SIZE] = 0xFF;
  record->SetU16(RECORD_FILL_COLOUR, NO_COLOUR);
  record->SetU16(RECORD_TEXT_COLOUR, NO_COLOUR);
}

void InitSheetRecord(CellRecord* record) {
  InitRecord(record, 0, 0);
  // The sheet record gets size 0, where table records start with -1, "no size of their own".
  record->SetSize(0);
  record->bytes[RECORD_PACKED] = DEFAULT_SHEET_PACKED;
}

// ---- The block ----

bool IsSpreadsheetApp(const CAppInstance* app) { return app && app->header.appIndex == SPREADSHEET_APP_INDEX; }

// Null for a null instance or another app, so callers can test the result instead of the app.
CSpreadsheetCells* CellsOf(CAppInstance* app) {
  if (!IsSpreadsheetApp(app)) return nullptr;
  return static_cast<CSpreadsheetCells*>(CAppInstance::State(app));
}

// The counterpart of CellsOf for callers that modify the block: it goes through StateForWrite
// rather than State.
CSpreadsheetCells* CellsForChange(CAppInstance* app) {
  if (!IsSpreadsheetApp(app)) return nullptr;
  return static_cast<CSpreadsheetCells*>(CAppInstance::StateForWrite(app));
}

void InitCellsBlock(CSpreadsheetCells* block) {
  // Handles are cleared without being freed, so this is for a block that owns nothing; ClearSheet
  // and ReleaseCells deal with one in use.
  std::memset(block->bytes, 0, CELLS_BLOCK_BYTES);
  block->SetI32(CELLS_TOP_ROW, 1);
  block->SetI32(CELLS_LEFT_COLUMN, 1);
  block->SetI32(CELLS_CURSOR_ROW, 1);
  block->SetI32(CELLS_CURSOR_COLUMN, 1);
  InitSheetRecord(block->Sheet());
  block->SetI32(CELLS_LAST_ROW, 1);
  block->SetI32(CELLS_LAST_COLUMN, 1);
  block->SetI32(CELLS_DEFAULT_WIDTH, -1);
  block->SetI32(CELLS_DEFAULT_HEIGHT, -1);
  block->SetI32(CELLS_FLAGS, 1);
  // Sets the wanted capacity but allocates no array. CacheStore keeps nothing until SetCacheSize
  // has made one.
  block->bytes[CELLS_CACHE_CAPACITY] = DEFAULT_CACHE_CAPACITY;
}

// ---- Tables ----

uint32_t TableOffset(TableKind kind) {
  switch (kind) {
    case TableKind::Columns: return CELLS_COLUMN_TABLE;
    case TableKind::Rows: return CELLS_ROW_TABLE;
    default: return CELLS_CELL_TABLE;
  }
}

uint16_t TableCount(const CSpreadsheetCells* cells, TableKind kind) {
  return cells->U16(TableOffset(kind) + TABLE_COUNT);
}
uint16_t TableCapacity(const CSpreadsheetCells* cells, TableKind kind) {
  return cells->U16(TableOffset(kind) + TABLE_CAPACITY);
}
CellRecord* TableRecords(const CSpreadsheetCells* cells, TableKind kind) {
  return static_cast<CellRecord*>(StatePointer(cells->bytes, TableOffset(kind) + TABLE_ARRAY));
}

namespace {

// Orders by row first and then by column, the order every table is kept in and TableIsSound
// demands of a file.
int Compare(const CellRecord* r, int32_t row, int32_t column) {
  if (r->Row() != row) return r->Row() < row ? -1 : 1;
  if (r->Column() != column) return r->Column() < column ? -1 : 1;
  return 0;
}

// Reallocates the table's array for capacity records.
bool ResizeTable(CSpreadsheetCells* cells, TableKind kind, uint32_t capacity) {
  uint32_t offset = TableOffset(kind);
  CellRecord* records = TableRecords(cells, kind);
  // Leaves the count alone: the caller must have set it to 0 and released the contents before.
  if (capacity == 0) {
    MemFree(records);
    SetStatePointer(cells->bytes, offset + TABLE_ARRAY, nullptr);
    cells->SetU16(offset + TABLE_CAPACITY, 0);
    return true;
  }
  void* grown = MemRealloc(records, capacity * CELL_RECORD_BYTES);
  // On failure the handle and capacity words stay as they were.
  if (!grown) return false;
  if (!SetStatePointer(cells->bytes, offset + TABLE_ARRAY, grown)) {
    // The old block may have moved: keep the new one reachable all the same.
    MemFree(grown);
    cells->SetU16(offset + TABLE_COUNT, 0);
    cells->SetU16(offset + TABLE_CAPACITY, 0);
    SetStateWordAt(cells->bytes, offset + TABLE_ARRAY, 0);
    return false;
  }
  cells->SetU16(offset + TABLE_CAPACITY, static_cast<uint16_t>(capacity));
  return true;
}

void RaiseExtent(CSpreadsheetCells* cells, int32_t row, int32_t column) {
  // Can only grow the extent; after a removal RecomputeExtent has to measure it again.
  if (row > cells->LastRow()) cells->SetI32(CELLS_LAST_ROW, row);
  if (column > cells->LastColumn()) cells->SetI32(CELLS_LAST_COLUMN, column);
}

}  // namespace

void RecomputeExtent(CSpreadsheetCells* cells) {
  // Starts at 1, so even an empty sheet reaches to A1.
  int32_t lastRow = 1, lastColumn = 1;
  for (TableKind kind : {TableKind::Columns, TableKind::Rows, TableKind::Cells}) {
    const CellRecord* records = TableRecords(cells, kind);
    for (uint32_t i = 0, n = TableCount(cells, kind); records && i < n; ++i) {
      lastRow = std::max<int32_t>(lastRow, records[i].Row());
      lastColumn = std::max<int32_t>(lastColumn, records[i].Column());
    }
  }
  cells->SetI32(CELLS_LAST_ROW, lastRow);
  cells->SetI32(CELLS_LAST_COLUMN, lastColumn);
}

// Finds the position of the first record not below the key; if that record has the key it is the
// hit, else the new one goes there. Null means not found, or with create that the table is full or
// memory ran out. The index is written only when a record is returned.
CellRecord* FindRecord(CSpreadsheetCells* cells, TableKind kind, int32_t row, int32_t column, bool create,
                       int32_t* index) {
  uint32_t offset = TableOffset(kind);
  uint32_t n = TableCount(cells, kind);
  CellRecord* records = TableRecords(cells, kind);
  if (!records) n = 0;
  // The first and the last record first: appending at the end and reading the first are common.
  uint32_t place;
  if (n == 0 || Compare(&records[0], row, column) >= 0) {
    place = 0;
  } else if (Compare(&records[n - 1], row, column) < 0) {
    place = n;
  } else if (Compare(&records[n - 1], row, column) == 0) {
    place = n - 1;
  } else {
    // Looking for column 5 among columns 1, 3, 5, 8: low 1 and high 3 give mid 2, not below 5, so
    // high is 2; mid 1 holds 3, so low becomes 2, the place.
    uint32_t low = 1, high = n - 1;  // records[low - 1] < key <= records[high]
    while (low < high) {
      uint32_t mid = low + (high - low) / 2;
      if (Compare(&records[mid], row, column) < 0) low = mid + 1;
      else high = mid;
    }
    place = low;
  }
  if (place < n && Compare(&records[place], row, column) == 0) {
    if (index) *index = static_cast<int32_t>(place);
    return &records[place];
  }
  if (!create) return nullptr;
  if (n >= TABLE_MAX_RECORDS) return nullptr;
  if (n >= TableCapacity(cells, kind) || !records) {
    uint32_t capacity = std::min<uint32_t>(TableCapacity(cells, kind) + TABLE_STEP, TABLE_MAX_RECORDS);
    if (!ResizeTable(cells, kind, capacity)) return nullptr;
    // The array may have moved while growing, so the old pointer must not be used.
    records = TableRecords(cells, kind);
  }
  // Shifts the tail up by one slot; the ranges overlap, hence memmove. The slot that opens still
  // holds a copy of its old record, which InitRecord overwrites without releasing, since the
  // handle has moved on with the tail.
  std::memmove(&records[place + 1], &records[place], (n - place) * CELL_RECORD_BYTES);
  InitRecord(&records[place], static_cast<uint16_t>(row), static_cast<uint16_t>(column));
  cells->SetU16(offset + TABLE_COUNT, static_cast<uint16_t>(n + 1));
  // Column and row records do not raise the extent when they are created.
  if (row != 0 && column != 0) RaiseExtent(cells, row, column);
  if (index) *index = static_cast<int32_t>(place);
  return &records[place];
}

CellRecord* GetRecord(CSpreadsheetCells* cells, int32_t row, int32_t column, bool create) {
  // The sheet's own record lies in the block, not in a table, so it is there whether or not create
  // is set.
  if (row == 0 && column == 0) return cells->Sheet();
  if (row < 0 || column < 0 || row > MAX_ROWS || column > MAX_COLUMNS) return nullptr;
  // Happens even if the record exists already, because the caller may change it through the
  // returned pointer and make cached results stale.
  if (create) EmptyCache(cells);
  TableKind kind = row == 0 ? TableKind::Columns : column == 0 ? TableKind::Rows : TableKind::Cells;
  return FindRecord(cells, kind, row, column, create);
}

void RemoveRecord(CSpreadsheetCells* cells, TableKind kind, CellRecord* record) {
  CellRecord* records = TableRecords(cells, kind);
  uint32_t n = TableCount(cells, kind);
  // A pointer from another table, or one past the count, is ignored.
  if (!records || record < records || record >= records + n) return;
  uint32_t i = static_cast<uint32_t>(record - records);
  // Read before the move below, after which the pointer shows the next record.
  int32_t row = record->Row(), column = record->Column();
  // Must come before the move, which overwrites the handle and would lose the reference.
  record->SetContent(nullptr);
  std::memmove(&records[i], &records[i + 1], (n - i - 1) * CELL_RECORD_BYTES);
  --n;
  cells->SetU16(TableOffset(kind) + TABLE_COUNT, static_cast<uint16_t>(n));
  uint32_t capacity = TableCapacity(cells, kind);
  // Shrinks by one step once more than a step is unused. At least one slot remains free
  // afterwards, so the next insertion need not grow the array again. The first test keeps the
  // unsigned subtraction from wrapping.
  if (capacity >= TABLE_STEP && n < capacity - TABLE_STEP) ResizeTable(cells, kind, capacity - TABLE_STEP);
  // The extent can only have shrunk if the removed cell lay on its edge, so the full scan is saved
  // in other cases.
  if (kind == TableKind::Cells && (row == cells->LastRow() || column == cells->LastColumn())) RecomputeExtent(cells);
  EmptyCache(cells);
}

namespace {

// Every record of the three tables goes, last first, and their arrays; the extent is left to the
// caller (set once rather than after each record).
void DropTables(CSpreadsheetCells* cells) {
  for (TableKind kind : {TableKind::Columns, TableKind::Rows, TableKind::Cells}) {
    CellRecord* records = TableRecords(cells, kind);
    // Releases each content before the array goes, because freeing the array alone would leave the
    // references behind.
    for (uint32_t n = records ? TableCount(cells, kind) : 0; n > 0; --n) records[n - 1].SetContent(nullptr);
    cells->SetU16(TableOffset(kind) + TABLE_COUNT, 0);
    ResizeTable(cells, kind, 0);
  }
  cells->Sheet()->SetContent(nullptr);
}

}  // namespace

void ClearSheet(CSpreadsheetCells* cells) {
  DropTables(cells);
  // Comes after DropTables, which has released the sheet's content; InitRecord would otherwise
  // just wipe its handle.
  InitSheetRecord(cells->Sheet());
  cells->SetI32(CELLS_LAST_ROW, 1);
  cells->SetI32(CELLS_LAST_COLUMN, 1);
  // Empties the cache but keeps its array and capacity. The cursor and the selection are not
  // touched either.
  EmptyCache(cells);
}

// Gives up everything the block owns but not the block. The cached values are released before
// their array is freed, and every handle is cleared, so a second call finds nothing left to free.
void ReleaseCells(CSpreadsheetCells* cells) {
  DropTables(cells);
  EmptyCache(cells);
  MemFree(StatePointer(cells->bytes, CELLS_CACHE));
  SetStatePointer(cells->bytes, CELLS_CACHE, nullptr);
  MemFree(StatePointer(cells->bytes, CELLS_EVAL_CELLS));
  SetStatePointer(cells->bytes, CELLS_EVAL_CELLS, nullptr);
  cells->SetI32(CELLS_EVAL_COUNT, 0);
  cells->SetI32(CELLS_EVAL_CAPACITY, 0);
}

// ---- Cache ----

namespace {

CellCacheEntry* CacheEntries(const CSpreadsheetCells* cells) {
  return static_cast<CellCacheEntry*>(StatePointer(cells->bytes, CELLS_CACHE));
}

// Row 3 of column 2 gives 131,075. Rows stay below 65,536, so no two cells share a key, and no
// cell gets -1, the mark of an unused entry.
int32_t CacheKey(int32_t row, int32_t column) { return row + column * 65536; }

}  // namespace

uint8_t CacheCount(const CSpreadsheetCells* cells) { return CacheEntries(cells) ? cells->bytes[CELLS_CACHE_COUNT] : 0; }

void EmptyCache(CSpreadsheetCells* cells) {
  CellCacheEntry* entries = CacheEntries(cells);
  // Without an array there is nothing to release, but count and position are still reset.
  for (uint32_t i = 0, n = cells->bytes[CELLS_CACHE_COUNT]; entries && i < n; ++i) {
    if (entries[i].value) ValueRelease(entries[i].value);
    entries[i] = {-1, nullptr};
  }
  cells->bytes[CELLS_CACHE_COUNT] = 0;
  cells->bytes[CELLS_CACHE_POSITION] = 0;
}

// Drops all cached values, even if the size does not change. 0 turns the cache off.
bool SetCacheSize(CSpreadsheetCells* cells, uint8_t n) {
  EmptyCache(cells);
  MemFree(CacheEntries(cells));
  SetStatePointer(cells->bytes, CELLS_CACHE, nullptr);
  // Set before the allocation, so a failure leaves a capacity without an array; CacheStore tests
  // for the array as well.
  cells->bytes[CELLS_CACHE_CAPACITY] = n;
  if (n == 0) return true;
  auto* entries = static_cast<CellCacheEntry*>(MemAlloc(n * sizeof(CellCacheEntry)));
  if (!entries) return false;
  for (uint32_t i = 0; i < n; ++i) entries[i] = {-1, nullptr};
  if (!SetStatePointer(cells->bytes, CELLS_CACHE, entries)) {
    MemFree(entries);
    return false;
  }
  return true;
}

// The value is lent without a new reference: it lasts only while its entry does, so a caller that
// keeps it across a cache change needs its own.
CalcValue* CacheLookup(const CSpreadsheetCells* cells, int32_t row, int32_t column) {
  const CellCacheEntry* entries = CacheEntries(cells);
  int32_t key = CacheKey(row, column);
  for (uint32_t i = 0, n = cells->bytes[CELLS_CACHE_COUNT]; entries && i < n; ++i)
    if (entries[i].key == key) return entries[i].value;
  return nullptr;
}

void CacheStore(CSpreadsheetCells* cells, int32_t row, int32_t column, CalcValue* value) {
  CellCacheEntry* entries = CacheEntries(cells);
  uint8_t capacity = cells->bytes[CELLS_CACHE_CAPACITY];
  // Empty and error results are left out, so a null from CacheLookup can only mean that the cell
  // has to be computed.
  if (!entries || capacity == 0 || IsEmptyCellValue(value) || ValueIsError(value)) return;
  uint8_t count = cells->bytes[CELLS_CACHE_COUNT];
  uint32_t slot;
  if (count < capacity) {
    slot = count;
    cells->bytes[CELLS_CACHE_COUNT] = static_cast<uint8_t>(count + 1);
  } else {
    // Once full, entries are replaced in turn. With capacity 3, the first three values fill slots
    // 0 to 2, the fourth replaces slot 0 and moves the position to 1, and after slot 2 it returns
    // to 0.
    slot = cells->bytes[CELLS_CACHE_POSITION] % capacity;
    cells->bytes[CELLS_CACHE_POSITION] = static_cast<uint8_t>((slot + 1) % capacity);
    if (entries[slot].value) ValueRelease(entries[slot].value);
  }
  ValueAddRef(value);
  entries[slot] = {CacheKey(row, column), value};
}

// ---- Evaluation stack ----

namespace {

uint32_t* EvaluatingCells(const CSpreadsheetCells* cells) {
  return static_cast<uint32_t*>(StatePointer(cells->bytes, CELLS_EVAL_CELLS));
}

bool ResizeEvaluating(CSpreadsheetCells* cells, int32_t capacity) {
  void* grown = MemRealloc(EvaluatingCells(cells), static_cast<size_t>(capacity) * sizeof(uint32_t));
  if (!grown || !SetStatePointer(cells->bytes, CELLS_EVAL_CELLS, grown)) return false;
  cells->SetI32(CELLS_EVAL_CAPACITY, capacity);
  return true;
}

// Gives back the memory of a deep evaluation once the stack is empty, keeping one step for the
// next.
void ShrinkWhenEmpty(CSpreadsheetCells* cells) {
  if (cells->I32(CELLS_EVAL_COUNT) == 0 && cells->I32(CELLS_EVAL_CAPACITY) > int32_t(EVAL_STACK_STEP))
    ResizeEvaluating(cells, EVAL_STACK_STEP);
}

}  // namespace

int32_t EvaluatingCount(const CSpreadsheetCells* cells) { return cells->I32(CELLS_EVAL_COUNT); }
int32_t EvaluatingCapacity(const CSpreadsheetCells* cells) { return cells->I32(CELLS_EVAL_CAPACITY); }

// Returns false in two cases, which the caller tells apart by cycle: true means that the cell is
// already being evaluated and so depends on itself, false that memory ran out. In both the stack
// is unchanged and must not be popped for this call.
bool PushEvaluating(CSpreadsheetCells* cells, int32_t row, int32_t column, bool* cycle) {
  *cycle = false;
  // Row in the low half, column in the high half: row 3 of column 2 is 0x00020003. IsEvaluating
  // builds the same pair and TopEvaluating takes it apart, so the three must change together.
  uint32_t pair = static_cast<uint32_t>(row & 0xFFFF) | static_cast<uint32_t>(column & 0xFFFF) << 16;
  int32_t count = EvaluatingCount(cells);
  const uint32_t* pairs = EvaluatingCells(cells);
  for (int32_t i = 0; pairs && i < count; ++i) {
    if (pairs[i] == pair) {
      *cycle = true;
      return false;
    }
  }
  // A count without an array means nothing, so the stack starts again from the bottom.
  if (!pairs) count = 0;
  if (count >= EvaluatingCapacity(cells) || !pairs) {
    if (!ResizeEvaluating(cells, std::max(count, EvaluatingCapacity(cells)) + int32_t(EVAL_STACK_STEP))) return false;
  }
  // Fetches the array again, because growing may have moved it.
  EvaluatingCells(cells)[count] = pair;
  cells->SetI32(CELLS_EVAL_COUNT, count + 1);
  return true;
}

void PopEvaluating(CSpreadsheetCells* cells) {
  int32_t count = EvaluatingCount(cells);
  // Popping an empty stack does nothing, so the count cannot become negative.
  if (count > 0) cells->SetI32(CELLS_EVAL_COUNT, count - 1);
  ShrinkWhenEmpty(cells);
}

void ClearEvaluating(CSpreadsheetCells* cells) {
  cells->SetI32(CELLS_EVAL_COUNT, 0);
  ShrinkWhenEmpty(cells);
}

bool IsEvaluating(const CSpreadsheetCells* cells, int32_t row, int32_t column) {
  uint32_t pair = static_cast<uint32_t>(row & 0xFFFF) | static_cast<uint32_t>(column & 0xFFFF) << 16;
  int32_t count = EvaluatingCount(cells);
  const uint32_t* pairs = EvaluatingCells(cells);
  for (int32_t i = 0; pairs && i < count; ++i)
    if (pairs[i] == pair) return true;
  return false;
}

bool TopEvaluating(const CSpreadsheetCells* cells, int32_t* row, int32_t* column) {
  int32_t count = EvaluatingCount(cells);
  const uint32_t* pairs = EvaluatingCells(cells);
  // Leaves row and column unwritten when nothing is being evaluated.
  if (count <= 0 || !pairs) return false;
  *row = static_cast<int32_t>(pairs[count - 1] & 0xFFFF);
  *column = static_cast<int32_t>(pairs[count - 1] >> 16);
  return true;
}

// ---- Selection ----

namespace {

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

}  // namespace

void SetAnchor(CSpreadsheetCells* cells, int32_t row, int32_t column, int32_t how) {
  row = Clamp(row, 0, MAX_ROWS);
  column = Clamp(column, 0, MAX_COLUMNS);
  if (how != 0) {
    // Scrolling into view is the window's; the store keeps the cursor and the top-left cell.
    cells->SetI32(CELLS_CURSOR_ROW, std::max(row, 1));
    // The cursor must be on a real cell, so a whole column (row 0) puts it in row 1.
    cells->SetI32(CELLS_CURSOR_COLUMN, std::max(column, 1));
  }
  // The first call starts a selection of one position; a 0 passed here makes it a whole row or
  // column for as long as it is active.
  if (!cells->bytes[CELLS_SELECTION_ACTIVE]) {
    cells->bytes[CELLS_SELECTION_ACTIVE] = 1;
    cells->SetI32(CELLS_ANCHOR_ROW, row);
    cells->SetI32(CELLS_ANCHOR_COLUMN, column);
    cells->SetI32(CELLS_END_ROW, row);
    cells->SetI32(CELLS_END_COLUMN, column);
    return;
  }
  // A coordinate that is 0 stays 0, so moving the anchor does not turn a selection of whole
  // columns into one of cells.
  if (cells->I32(CELLS_ANCHOR_ROW) != 0) cells->SetI32(CELLS_ANCHOR_ROW, row);
  if (cells->I32(CELLS_ANCHOR_COLUMN) != 0) cells->SetI32(CELLS_ANCHOR_COLUMN, column);
}

void SetEnd(CSpreadsheetCells* cells, int32_t row, int32_t column) {
  row = Clamp(row == 0 ? 1 : row, 1, MAX_ROWS);
  column = Clamp(column == 0 ? 1 : column, 1, MAX_COLUMNS);
  // With column 2 selected whole, the end is row 0, column 2. SetEnd to row 5, column 4 changes
  // just the column, and GetSelection then gives columns 2 to 4 with row 0.
  if (cells->I32(CELLS_END_ROW) != 0) cells->SetI32(CELLS_END_ROW, row);
  if (cells->I32(CELLS_END_COLUMN) != 0) cells->SetI32(CELLS_END_COLUMN, column);
}

CellSelection GetSelection(const CSpreadsheetCells* cells) {
  // Without an active selection the cursor cell counts as selected, so callers get a range in
  // either case.
  if (!cells->bytes[CELLS_SELECTION_ACTIVE]) {
    int32_t r = cells->I32(CELLS_CURSOR_ROW), c = cells->I32(CELLS_CURSOR_COLUMN);
    return {r, c, r, c};
  }
  int32_t ar = cells->I32(CELLS_ANCHOR_ROW), ac = cells->I32(CELLS_ANCHOR_COLUMN);
  int32_t er = cells->I32(CELLS_END_ROW), ec = cells->I32(CELLS_END_COLUMN);
  // The end may lie above or left of the anchor, so the corners are sorted here; the stored ones
  // keep their roles.
  return {std::min(ar, er), std::min(ac, ec), std::max(ar, er), std::max(ac, ec)};
}

// ---- Attributes ----

namespace {

// Attributes 3 to 11: their largest value.
constexpr int32_t kMaximum[12] = {0, 0, 0, 3, 11, 6, 32768, 32768, 2, 2, 1, 1};

// Raw field of attribute n (3..11) as stored (2-bit fields as value + 1, 0 unset).
int32_t FieldValue(const CellRecord* r, int32_t n) {
  switch (n) {
    case 3: return r->I8(RECORD_NUMBER_FORMAT);
    case 4: return r->I8(RECORD_DIGITS);
    case 5: return r->I8(RECORD_FONT_SIZE);
    case 6: {
      uint16_t c = r->U16(RECORD_TEXT_COLOUR);
      return c == NO_COLOUR ? -1 : c;
    }
    case 7: {
      uint16_t c = r->U16(RECORD_FILL_COLOUR);
      return c == NO_COLOUR ? -1 : c;
    }
    default: {
      int shift = 6 - 2 * (n - 8);  // 8 bits 6-7, 9 bits 4-5, 10 bits 2-3, 11 bits 0-1
      // Attribute 9 has shift 4, so a packed byte of 0x20 gives 2 - 1 = 1, and 0x00 gives -1, not
      // set.
      return ((r->bytes[RECORD_PACKED] >> shift) & 3) - 1;
    }
  }
}

void SetFieldValue(CellRecord* r, int32_t n, int32_t v) {
  switch (n) {
    case 3: r->bytes[RECORD_NUMBER_FORMAT] = static_cast<uint8_t>(v); break;
    case 4: r->bytes[RECORD_DIGITS] = static_cast<uint8_t>(v); break;
    case 5: r->bytes[RECORD_FONT_SIZE] = static_cast<uint8_t>(v); break;
    case 6: r->SetU16(RECORD_TEXT_COLOUR, v < 0 ? NO_COLOUR : static_cast<uint16_t>(v)); break;
    case 7: r->SetU16(RECORD_FILL_COLOUR, v < 0 ? NO_COLOUR : static_cast<uint16_t>(v)); break;
    default: {
      int shift = 6 - 2 * (n - 8);
      // Clears the two bits and stores v + 1, leaving the other three fields alone. Attribute 10
      // set to 1 puts 2 into bits 2-3, and -1 stores 0, which unsets the field.
      r->bytes[RECORD_PACKED] =
          static_cast<uint8_t>((r->bytes[RECORD_PACKED] & ~(3 << shift)) | (((v + 1) & 3) << shift));
      break;
    }
  }
}

CalcValue* NameString(const CellRecord* r) {
  char16_t text[CELL_NAME_UNITS];
  uint32_t n = r->NameLength();
  // NameLength stops at CELL_NAME_UNITS, so the text fits; the string is made by length and needs
  // no terminator.
  for (uint32_t i = 0; i < n; ++i) text[i] = r->NameUnit(i);
  return NewStringFromTextN(text, static_cast<int32_t>(n), false);
}

}  // namespace

// An unset format field reads as -1, the same number SetAttribute accepts to unset it. A number
// that is no attribute gives 0.
CalcValue* GetAttribute(const CellRecord* record, int32_t n) {
  if (n == ATTRIBUTE_CONTENT) {
    CalcValue* content = record->Content();
    return content ? content : CellEmptyValue();
  }
  if (n == ATTRIBUTE_NAME) return NameString(record);
  if (n >= 3 && n <= ATTRIBUTE_COUNT) return IntToObject(FieldValue(record, n), 0);
  if (n == ATTRIBUTE_ALL) {
    CalcValue* list = NewList(ATTRIBUTE_COUNT);
    if (!list || ValueIsError(list)) return list;
    // Builds the list by calling itself for each attribute, with attribute k at index k - 1, the
    // layout SetAttribute takes back.
    for (int32_t k = 1; k <= ATTRIBUTE_COUNT; ++k) {
      CalcValue* item = GetAttribute(record, k);
      if (!item || ValueIsError(item)) {
        // The unfinished list is discarded and the item's own error is passed on, or an
        // out-of-memory error if there was no item.
        ValueDestroyIfUnused(list);
        return item ? item : MakeError(ERROR_INSUFFICIENT_MEMORY);
      }
      ListSetItem(list, static_cast<uint32_t>(k - 1), item);
    }
    return list;
  }
  return IntToObject(0, 0);
}

bool SetAttribute(CSpreadsheetCells* cells, CellRecord* record, int32_t n, CalcValue* value) {
  if (n == ATTRIBUTE_CONTENT) {
    EmptyCache(cells);
    return record->SetContent(value);
  }
  if (n == ATTRIBUTE_NAME) {
    if (!value || ValueTypeOf(value) != VALUE_STRING) return false;
    const StringValue* s = AsString(value);
    // Setting the same name again succeeds at once and leaves the cache alone.
    if (record->NameEquals(s->text, s->length)) return true;
    if (s->length == 0) {
      record->SetName(nullptr, 0);
      return true;
    }
    if (!IsValidCellName(cells, s->text, s->length, record)) return false;
    record->SetName(s->text, s->length);
    EmptyCache(cells);  // a name may now stand for a reference
    return true;
  }
  if (n >= 3 && n <= ATTRIBUTE_COUNT) {
    // An empty value leaves v at -1, which unsets the field so that an outer format shows through.
    int32_t v = -1;
    if (!IsEmptyCellValue(value) && !ObjectToInt(value, &v, false)) return false;
    // The limit matters for the packed fields: they hold v + 1 in two bits, so a 3 would wrap
    // round to "not set".
    if (v < -1 || v > kMaximum[n]) return false;
    SetFieldValue(record, n, v);
    return true;
  }
  if (n == ATTRIBUTE_ALL) {
    if (!value || ValueTypeOf(value) != VALUE_LIST) return false;
    const ListValue* list = AsList(value);
    for (uint32_t i = 0; i < list->itemCount; ++i) {
      int32_t k = static_cast<int32_t>(i) + 1;
      // Items are applied in order, and the first one refused, or one beyond the last attribute,
      // ends the call with false; those before it stay set. A shorter list leaves the remaining
      // attributes as they are.
      if (k > ATTRIBUTE_COUNT || !SetAttribute(cells, record, k, list->items[i])) return false;
    }
    return true;
  }
  return false;
}

// ---- Names ----

namespace {

bool NameUnitAllowed(char16_t c) {
  // Any unit from 128 up is allowed, so accented and other non-ASCII letters can be used in names.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 128;
}

// The app's own variable names (any instance of the app lists the same tables).
bool IsSpreadsheetVariableName(const char16_t* name) {
  const CalcState* core = gCalcState;
  // Asks the first spreadsheet instance it finds and stops there. Without an instance no name
  // counts as a variable.
  for (int32_t i = 0; core && core->appInstances && i < core->persistent.appEntryCount; ++i)
    if (const CAppInstance* app = core->appInstances[i]; IsSpreadsheetApp(app)) return FindAppVariable(app, name, 0) != nullptr;
  return false;
}

// Whether another record of the store carries the name.
bool NameTaken(const CSpreadsheetCells* cells, const char16_t* text, uint32_t length, const CellRecord* self) {
  // The record being named is passed as self, so its own present name does not count as taken.
  for (TableKind kind : {TableKind::Cells, TableKind::Rows, TableKind::Columns}) {
    const CellRecord* records = TableRecords(cells, kind);
    for (uint32_t i = 0, n = TableCount(cells, kind); records && i < n; ++i)
      if (&records[i] != self && records[i].NameEquals(text, length)) return true;
  }
  return false;
}

}  // namespace

bool IsValidCellName(const CSpreadsheetCells* cells, const char16_t* text, uint32_t length, const CellRecord* self) {
  if (!text || length == 0 || length > CELL_NAME_UNITS) return false;
  // A leading digit would read as a row number in a reference.
  if (text[0] >= u'0' && text[0] <= u'9') return false;
  for (uint32_t i = 0; i < length; ++i)
    if (!NameUnitAllowed(text[i])) return false;
  char16_t plain[CELL_NAME_UNITS + 1];
  // The two name tests below take terminated text, while the caller's text comes with a length.
  // The length test above makes the copy fit.
  std::memcpy(plain, text, length * sizeof(char16_t));
  plain[length] = 0;
  if (IsReservedName(plain)) return false;
  if (IsSpreadsheetVariableName(plain)) return false;
  return !NameTaken(cells, text, length, self);
}

// With prefix set, it finds the longest name the text begins with: given records Tax and TaxRate,
// "TaxRate3" matches TaxRate with 7 units. Without prefix the whole text must be the name. If
// nothing matches, units becomes 0.
const CellRecord* FindRecordByName(const CSpreadsheetCells* cells, const char16_t* text, uint32_t length,
                                   NameSearch which, bool prefix, uint32_t* units) {
  const CellRecord* best = nullptr;
  uint32_t bestLength = 0;
  for (TableKind kind : {TableKind::Cells, TableKind::Rows, TableKind::Columns}) {
    if (which == NameSearch::RowsOnly && kind != TableKind::Rows) continue;
    if (which == NameSearch::ColumnsOnly && kind != TableKind::Columns) continue;
    const CellRecord* records = TableRecords(cells, kind);
    for (uint32_t i = 0, n = TableCount(cells, kind); records && i < n; ++i) {
      uint32_t k = records[i].NameLength();
      // Names longer than the text are skipped before comparing, so text is not read past length.
      // Demanding more than the best length keeps the earlier record on a tie, in the order cells,
      // rows, columns.
      if (k == 0 || k > length || (!prefix && k != length) || k <= bestLength) continue;
      bool match = true;
      for (uint32_t j = 0; j < k && match; ++j) match = records[i].NameUnit(j) == text[j];
      if (!match) continue;
      // A prefix name must end where a word ends or a reference part may go on.
      best = &records[i];
      bestLength = k;
    }
  }
  if (units) *units = bestLength;
  return best;
}

// ---- Formats and sizes ----

void ResolveFormat(CellRecord* into, const CellRecord* from, const CellFormatDefaults* defaults) {
  // Works in two steps: defaults fill the fields of into that are unset, then the fields set in
  // from replace them. Either pointer may be null, which skips its step.
  if (defaults) {
    if (into->I8(RECORD_NUMBER_FORMAT) == -1) into->bytes[RECORD_NUMBER_FORMAT] = static_cast<uint8_t>(defaults->numberFormat);
    if (into->I8(RECORD_DIGITS) == -1) into->bytes[RECORD_DIGITS] = static_cast<uint8_t>(defaults->digits);
    if (into->I8(RECORD_FONT_SIZE) == -1)
      into->bytes[RECORD_FONT_SIZE] = static_cast<uint8_t>(defaults->defaultFontSize - 1);
    uint8_t packed = into->bytes[RECORD_PACKED];
    // Packed fields are stored as value + 1, so 1 means value 0 and 2 means value 1; the three
    // fields below default to value 0.
    if ((packed & 0x03) == 0) packed |= defaults->textbook ? 1 : 2;
    if ((packed & 0x0C) == 0) packed |= 1 << 2;
    if ((packed & 0x30) == 0) packed |= 1 << 4;
    if ((packed & 0xC0) == 0) packed |= 1 << 6;
    into->bytes[RECORD_PACKED] = packed;
    if (into->U16(RECORD_FILL_COLOUR) == NO_COLOUR) into->SetU16(RECORD_FILL_COLOUR, defaults->background);
    if (into->U16(RECORD_TEXT_COLOUR) == NO_COLOUR) into->SetU16(RECORD_TEXT_COLOUR, defaults->text);
  }
  if (!from) return;
  for (uint32_t offset : {RECORD_NUMBER_FORMAT, RECORD_DIGITS, RECORD_FONT_SIZE})
    if (from->I8(offset) != -1) into->bytes[offset] = from->bytes[offset];
  for (int shift = 0; shift < 8; shift += 2) {
    // A zero field is unset in this layer, so what the outer layers gave is kept.
    uint8_t field = (from->bytes[RECORD_PACKED] >> shift) & 3;
    if (field) into->bytes[RECORD_PACKED] = static_cast<uint8_t>((into->bytes[RECORD_PACKED] & ~(3 << shift)) | field << shift);
  }
  for (uint32_t offset : {RECORD_FILL_COLOUR, RECORD_TEXT_COLOUR})
    if (from->U16(offset) != NO_COLOUR) into->SetU16(offset, from->U16(offset));
}

CellRecord CellFormat(CSpreadsheetCells* cells, int32_t row, int32_t column, const CellFormatDefaults& defaults) {
  CellRecord format;
  std::memcpy(format.bytes, cells->Sheet()->bytes, CELL_RECORD_BYTES);
  SetStateWordAt(format.bytes, RECORD_CONTENT, 0);  // a copy never owns the content
  // Each later layer overrides the ones before: defaults, sheet, row, column, cell. If a row and a
  // column both set a colour, the column's wins unless the cell has its own. The defaults go in
  // first, so every format field is filled from here on.
  ResolveFormat(&format, GetRecord(cells, row, 0, false), &defaults);
  ResolveFormat(&format, GetRecord(cells, 0, column, false), nullptr);
  ResolveFormat(&format, GetRecord(cells, row, column, false), nullptr);
  // Only the format fields are layered; position, size and name in the result are still those of
  // the sheet record.
  return format;
}

int32_t ColumnWidth(CSpreadsheetCells* cells, int32_t column, int32_t screenWidth) {
  const CellRecord* record = GetRecord(cells, 0, column, false);
  // A width of 0 counts as set; only -1 falls through to the sheet's default and then to a fifth
  // of the screen, such as 64 for a width of 320.
  if (record && record->Size() != -1) return record->Size();
  if (cells->I32(CELLS_DEFAULT_WIDTH) != -1) return cells->I32(CELLS_DEFAULT_WIDTH);
  return screenWidth / 5;
}

int32_t RowHeight(CSpreadsheetCells* cells, int32_t row, int32_t (*lineHeight)(int32_t fontSize),
                  int32_t defaultFontSize) {
  // A height set for the row or for the whole sheet wins over any font; lineHeight is called only
  // when neither is given.
  const CellRecord* record = GetRecord(cells, row, 0, false);
  if (record && record->Size() != -1) return record->Size();
  if (cells->I32(CELLS_DEFAULT_HEIGHT) != -1) return cells->I32(CELLS_DEFAULT_HEIGHT);
  if (record && record->I8(RECORD_FONT_SIZE) != -1) return lineHeight(record->I8(RECORD_FONT_SIZE) + 1);
  int8_t sheetFont = cells->Sheet()->I8(RECORD_FONT_SIZE);
  return lineHeight(sheetFont != -1 ? sheetFont : defaultFontSize);
}

}  // namespace spreadsheet

// The Spreadsheet's cell store: the 144-byte state block, its three sorted tables of 36-byte
// records (columns, rows, cells), the sheet record, the cache of evaluated cells and the stack of
// the cells under evaluation. Every pointer field of the block and the content word of each
// record is a handle word of the framework (StatePointer), cleared when a stored block is loaded.
#pragma once

#include <cstdint>

#include "numbers/values.h"

struct CAppInstance;

namespace spreadsheet {

constexpr int32_t MAX_ROWS = 10000;
constexpr int32_t MAX_COLUMNS = 702;
constexpr uint32_t CELLS_BLOCK_BYTES = 144;
constexpr uint32_t CELL_RECORD_BYTES = 36;
constexpr uint32_t CELL_NAME_UNITS = 8;
constexpr uint32_t TABLE_STEP = 10;            // records a table grows or shrinks by
constexpr uint32_t TABLE_MAX_RECORDS = 65535;  // the count is 16-bit
constexpr uint32_t EVAL_STACK_STEP = 16;
constexpr uint8_t DEFAULT_CACHE_CAPACITY = 100;
constexpr uint16_t NO_COLOUR = 0x8000;
constexpr uint8_t DEFAULT_SHEET_PACKED = 0x6A;
constexpr uint8_t ERROR_CIRCULAR_REFERENCE = 63;

// Byte offsets of the state block.
enum CellsOffset : uint32_t {
  CELLS_TOP_ROW = 0,
  CELLS_LEFT_COLUMN = 4,
  CELLS_CURSOR_ROW = 8,
  CELLS_CURSOR_COLUMN = 12,
  CELLS_ANCHOR_ROW = 16,
  CELLS_ANCHOR_COLUMN = 20,
  CELLS_END_ROW = 24,
  CELLS_END_COLUMN = 28,
  CELLS_SELECTION_ACTIVE = 32,
  CELLS_SHEET_RECORD = 36,
  CELLS_LAST_ROW = 72,
  CELLS_LAST_COLUMN = 76,
  CELLS_COLUMN_TABLE = 80,
  CELLS_ROW_TABLE = 88,
  CELLS_CELL_TABLE = 96,
  CELLS_DEFAULT_WIDTH = 104,
  CELLS_DEFAULT_HEIGHT = 108,
  CELLS_EVAL_COUNT = 112,
  CELLS_EVAL_CAPACITY = 116,
  CELLS_EVAL_CELLS = 120,
  CELLS_HORIZONTAL_OFFSET = 124,
  CELLS_VERTICAL_OFFSET = 128,
  CELLS_FLAGS = 132,
  CELLS_CACHE = 136,
  CELLS_CACHE_CAPACITY = 140,
  CELLS_CACHE_COUNT = 141,
  CELLS_CACHE_POSITION = 142,
};
// RecordTable: u16 count, u16 capacity, handle of the array of capacity records.
constexpr uint32_t TABLE_COUNT = 0, TABLE_CAPACITY = 2, TABLE_ARRAY = 4;

// Byte offsets of a CellRecord.
enum CellRecordOffset : uint32_t {
  RECORD_CONTENT = 0,
  RECORD_ROW = 4,
  RECORD_COLUMN = 6,
  RECORD_SIZE = 8,
  RECORD_NAME = 10,
  RECORD_NUMBER_FORMAT = 28,
  RECORD_DIGITS = 29,
  RECORD_FONT_SIZE = 30,
  RECORD_PACKED = 31,
  RECORD_FILL_COLOUR = 32,
  RECORD_TEXT_COLOUR = 34,
};

// The 36-byte record of a cell, a row (column 0), a column (row 0) or the sheet (both 0).
struct CellRecord {
  uint8_t bytes[CELL_RECORD_BYTES];

  uint16_t Row() const { return U16(RECORD_ROW); }
  uint16_t Column() const { return U16(RECORD_COLUMN); }
  int16_t Size() const { return static_cast<int16_t>(U16(RECORD_SIZE)); }
  void SetSize(int16_t size) { SetU16(RECORD_SIZE, static_cast<uint16_t>(size)); }
  // The content value, null when the record has none.
  CalcValue* Content() const;
  // Replaces the content (the record takes a reference of value; null or the empty value clears it).
  bool SetContent(CalcValue* value);
  // The name's units (at most 8) and its length.
  uint32_t NameLength() const;
  char16_t NameUnit(uint32_t i) const { return static_cast<char16_t>(U16(RECORD_NAME + 2 * i)); }
  bool NameEquals(const char16_t* text, uint32_t length) const;
  void SetName(const char16_t* text, uint32_t length);

  uint16_t U16(uint32_t offset) const { return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8); }
  void SetU16(uint32_t offset, uint16_t v) {
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
  int8_t I8(uint32_t offset) const { return static_cast<int8_t>(bytes[offset]); }
};
static_assert(sizeof(CellRecord) == CELL_RECORD_BYTES);

// A new record: the template with row and column (content empty, size −1, name empty, number
// format, digits and font size −1, packed byte 0, no colours).
void InitRecord(CellRecord* record, uint16_t row, uint16_t column);
// The default sheet record (size 0, packed 0x6A).
void InitSheetRecord(CellRecord* record);

// An in-memory cache entry: key = row + column × 65,536, −1 = free; the cache holds a reference.
struct CellCacheEntry {
  int32_t key;
  CalcValue* value;
};

// The state block.
struct CSpreadsheetCells {
  uint8_t bytes[CELLS_BLOCK_BYTES];

  int32_t I32(uint32_t offset) const {
    return static_cast<int32_t>(uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
                                uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24);
  }
  void SetI32(uint32_t offset, int32_t v) {
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
  }
  uint16_t U16(uint32_t offset) const { return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8); }
  void SetU16(uint32_t offset, uint16_t v) {
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
  CellRecord* Sheet() { return reinterpret_cast<CellRecord*>(bytes + CELLS_SHEET_RECORD); }
  const CellRecord* Sheet() const { return reinterpret_cast<const CellRecord*>(bytes + CELLS_SHEET_RECORD); }
  int32_t LastRow() const { return I32(CELLS_LAST_ROW); }
  int32_t LastColumn() const { return I32(CELLS_LAST_COLUMN); }
};
static_assert(sizeof(CSpreadsheetCells) == CELLS_BLOCK_BYTES);

// The state block of an instance built on the Spreadsheet (loaded when needed), or null.
CSpreadsheetCells* CellsOf(CAppInstance* app);
// The same, marking the instance's state changed (to be written with the app).
CSpreadsheetCells* CellsForChange(CAppInstance* app);
// Whether the instance is built on the Spreadsheet app.
bool IsSpreadsheetApp(const CAppInstance* app);

// The default block (the app's initial state) written over block.
void InitCellsBlock(CSpreadsheetCells* block);

// ---- Tables ----
enum class TableKind { Columns, Rows, Cells };
uint32_t TableOffset(TableKind kind);
uint16_t TableCount(const CSpreadsheetCells* cells, TableKind kind);
uint16_t TableCapacity(const CSpreadsheetCells* cells, TableKind kind);
// The table's records (null when it has none allocated).
CellRecord* TableRecords(const CSpreadsheetCells* cells, TableKind kind);

// The record of (row, column) in the table and its index; null when missing. With create a
// missing record is inserted from the template (null when the table cannot grow: no memory, or
// already 65,535 records); a cell raises the extent.
CellRecord* FindRecord(CSpreadsheetCells* cells, TableKind kind, int32_t row, int32_t column, bool create,
                       int32_t* index = nullptr);
// The table by coordinates (cells, rows for column 0, columns for row 0, the sheet record for
// both 0); with create the cache is emptied first.
CellRecord* GetRecord(CSpreadsheetCells* cells, int32_t row, int32_t column, bool create);
// Releases the record's content, closes the gap, shrinks the table, recomputes the extent when a
// cell on the last row or column went, empties the cache.
void RemoveRecord(CSpreadsheetCells* cells, TableKind kind, CellRecord* record);
// The extent from the records of the three tables: their largest row and column, at least (1, 1).
void RecomputeExtent(CSpreadsheetCells* cells);
// Removes every record, restores the default sheet record and the extent (1, 1).
void ClearSheet(CSpreadsheetCells* cells);
// Releases everything the block refers to (tables, contents, cache, stack); the words become 0.
void ReleaseCells(CSpreadsheetCells* cells);

// ---- Cache ----
void EmptyCache(CSpreadsheetCells* cells);
// Empties the cache and reallocates it for n entries (0 = no cache).
bool SetCacheSize(CSpreadsheetCells* cells, uint8_t n);
// The cached value of the cell (not referenced), or null.
CalcValue* CacheLookup(const CSpreadsheetCells* cells, int32_t row, int32_t column);
// Keeps value for the cell unless it is empty or an error.
void CacheStore(CSpreadsheetCells* cells, int32_t row, int32_t column, CalcValue* value);
uint8_t CacheCount(const CSpreadsheetCells* cells);

// ---- Evaluation stack ----
// Appends (row, column): false when the pair is already there (a cycle) or memory ran out
// (*cycle tells which).
bool PushEvaluating(CSpreadsheetCells* cells, int32_t row, int32_t column, bool* cycle);
void PopEvaluating(CSpreadsheetCells* cells);
void ClearEvaluating(CSpreadsheetCells* cells);
int32_t EvaluatingCount(const CSpreadsheetCells* cells);
int32_t EvaluatingCapacity(const CSpreadsheetCells* cells);
// Whether (row, column) is on the stack.
bool IsEvaluating(const CSpreadsheetCells* cells, int32_t row, int32_t column);
// The top pair; false when the stack is empty.
bool TopEvaluating(const CSpreadsheetCells* cells, int32_t* row, int32_t* column);

// ---- Selection ----
constexpr int32_t ANCHOR_MOVE_CURSOR = 1;
constexpr int32_t ANCHOR_SCROLL = 2;
void SetAnchor(CSpreadsheetCells* cells, int32_t row, int32_t column, int32_t how);
void SetEnd(CSpreadsheetCells* cells, int32_t row, int32_t column);
struct CellSelection {
  int32_t firstRow, firstColumn, lastRow, lastColumn;
};
CellSelection GetSelection(const CSpreadsheetCells* cells);

// ---- The empty value ----
// A constant real 0 whose type byte carries bit 0x80; it counts as 0 in arithmetic.
constexpr uint8_t EMPTY_VALUE_FLAG = 0x80;
CalcValue* CellEmptyValue();
// Absent, or a real with the empty bit.
bool IsEmptyCellValue(const CalcValue* value);

// ---- Attributes ----
constexpr int32_t ATTRIBUTE_ALL = -1;
constexpr int32_t ATTRIBUTE_CONTENT = 1;
constexpr int32_t ATTRIBUTE_NAME = 2;
constexpr int32_t ATTRIBUTE_COUNT = 11;
// Attribute n of a record as a value (owned by the caller, or a constant).
CalcValue* GetAttribute(const CellRecord* record, int32_t n);
// Sets attribute n; false when the value does not fit it.
bool SetAttribute(CSpreadsheetCells* cells, CellRecord* record, int32_t n, CalcValue* value);

// ---- Names ----
// Whether text (length units) may become the name of a record (other than self).
bool IsValidCellName(const CSpreadsheetCells* cells, const char16_t* text, uint32_t length,
                     const CellRecord* self = nullptr);
enum class NameSearch { All, RowsOnly, ColumnsOnly };
// The record named by the whole text, or (prefix) by the longest name that begins it, searched
// cells, rows, columns; *units is the length of the name found.
const CellRecord* FindRecordByName(const CSpreadsheetCells* cells, const char16_t* text, uint32_t length,
                                   NameSearch which, bool prefix, uint32_t* units = nullptr);

// ---- Formats and sizes ----
struct CellFormatDefaults {
  int8_t numberFormat;
  int8_t digits;
  int8_t defaultFontSize;
  bool textbook;
  uint16_t background;
  uint16_t text;
};
// Fills unset fields of into from the defaults (when given), then lays every set field of from over it.
void ResolveFormat(CellRecord* into, const CellRecord* from, const CellFormatDefaults* defaults);
// The format of a cell: the sheet record, the row record with the defaults filled, the column, the cell.
CellRecord CellFormat(CSpreadsheetCells* cells, int32_t row, int32_t column, const CellFormatDefaults& defaults);
// Width of a column and height of a row in pixels (0 hides them).
int32_t ColumnWidth(CSpreadsheetCells* cells, int32_t column, int32_t screenWidth);
int32_t RowHeight(CSpreadsheetCells* cells, int32_t row, int32_t (*lineHeight)(int32_t fontSize),
                  int32_t defaultFontSize);

}  // namespace spreadsheet

// Cell references in text: A1, $B$2, A1:C4, B (a whole column), 3:7 (whole rows) and the names of
// records; the column letters.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

constexpr uint8_t REF_ROW_ABSOLUTE = 0x01;
constexpr uint8_t REF_COLUMN_ABSOLUTE = 0x02;
constexpr uint8_t REF_BY_NAME = 0x04;

// One reference part; a zero row or column was not given.
struct CellRef {
  int32_t column;
  int32_t row;
  uint8_t flags;
};

// Reads one part at text in mode 0 (one or two column letters) or 1 (one letter): the units
// consumed, 0 when there is none (nothing consumed). cells may be null (no names).
uint32_t ParseCellRefPart(const CSpreadsheetCells* cells, const char16_t* text, int32_t mode, CellRef* out);
// The longer of modes 1 and 0, mode 0 on a tie.
uint32_t ParseCellRef(const CSpreadsheetCells* cells, const char16_t* text, CellRef* out);

struct CellRange {
  int32_t firstRow, firstColumn, lastRow, lastColumn;
  bool firstRowRelative, firstColumnRelative, lastRowRelative, lastColumnRelative;
  bool single;  // one part, no ':'
  bool byName;  // the (first) part was found by name
};
// A part, and a second one after ':' (both rows given or both absent, the same for columns); a
// single part must name a cell unless it was found by name (or openSingle: a lone whole column
// or row counts too). The units consumed, 0 = no reference.
uint32_t ParseCellRange(const CSpreadsheetCells* cells, const char16_t* text, CellRange* out, bool openSingle = false);

// The letters of column 1 … 702 into out (2 units at most, no terminator): their count. L, M, Z and
// G alone are written in lower case.
uint32_t ColumnLetters(int32_t column, char16_t* out);
// A reference as text: "$" where absolute, the letters, "$", the row digits, and ":" with the last
// part unless the range is a single cell. Into out (at least 24 units, terminated); the length.
uint32_t FormatCellRange(const CellRange& range, char16_t* out);

}  // namespace spreadsheet

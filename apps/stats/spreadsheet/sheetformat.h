// The Format form's fields over the records of its target (the sheet, whole rows, whole columns or
// cells): their common value, and a value set on every record of the target.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

enum class FormatTarget { Sheet, Rows, Columns, Cells };
enum class FormatField { NumberFormat, Digits, FontSize, TextColour, FillColour, HorizontalAlign, VerticalAlign,
                         StringDisplay, Textbook };
constexpr int32_t FORMAT_UNSET = -1;
constexpr int32_t PALETTE_SIZE = 19;
extern const uint16_t FORMAT_PALETTE[PALETTE_SIZE];

// The labels of the form's items that have no text of their own.
struct FormatLabels {
  const char16_t* numberFormat;
  const char16_t* digits;
  const char16_t* fontSize;
  const char16_t* textbook;
  const char16_t* caching;
};
extern const FormatLabels FORMAT_LABELS;

FormatTarget TargetOf(const CellSelection& selection);
// The positions the target's records sit at: the sheet (0, 0), a header span, or cells.
CellSelection FormatPositions(const CSpreadsheetCells* cells);
// The field of one record (FORMAT_UNSET when unset; a missing record is unset).
int32_t FieldOf(const CellRecord* record, FormatField field);
// The value common to every position of the selection; *mixed when they differ.
int32_t CommonFieldValue(CSpreadsheetCells* cells, FormatField field, bool* mixed);
// The value (FORMAT_UNSET unsets) on every record of the selection, records created as needed
// (the sheet record for the sheet target); the cache is emptied.
void ApplyFieldValue(CSpreadsheetCells* cells, FormatField field, int32_t value);
// The palette entry nearest to a colour: the smallest sum of absolute differences of the 5-bit parts.
int32_t NearestPaletteIndex(uint16_t colour);
// A chooser's entry as the field's value and back: entry 0 "Auto" is unset, except for the sheet's
// alignments and string display, which have no "Auto".
bool ChooserHasAuto(FormatTarget target, FormatField field);
int32_t ValueOfEntry(FormatTarget target, FormatField field, int32_t entry);
int32_t EntryOfValue(FormatTarget target, FormatField field, int32_t value);

// The row heights ("Row \u2195") and column widths ("Column \u2194") of the target: for the sheet the
// default size, for whole rows (columns) each one's record, else nothing (FORMAT_UNSET, false).
constexpr int32_t MAX_ROW_HEIGHT = 120, MAX_COLUMN_WIDTH = 300;
// The size common to the target (FORMAT_UNSET: automatic); *mixed when they differ.
int32_t TargetSize(const CSpreadsheetCells* cells, bool rows, bool* mixed);
// −1 … 120 (rows) or −1 … 300 (columns); −1 returns to the default and creates no record, 0 hides
// and is refused for the sheet. False: refused, nothing changed.
bool SetTargetSize(CSpreadsheetCells* cells, bool rows, int32_t value);

}  // namespace spreadsheet

/*
 * Reads and writes the format fields and line sizes of the current selection. TargetOf classes the
 * selection, and FormatPositions reduces it to the positions whose records hold the format, so
 * that formatting whole rows touches one record per row instead of one per cell. FieldOf and
 * SetField hide how each field is stored and use FORMAT_UNSET for a field without a value.
 * ValueOfEntry and EntryOfValue translate between those values and the entries of a chooser.
 */
#include "apps/stats/spreadsheet/sheetformat.h"

#include <cstdlib>
#include <initializer_list>

namespace spreadsheet {

// Three 5-bit parts per colour; 0x7C00 has 31 in the highest part and 0 in the others. The order
// matters, since an index here is also a position in the colour choosers.
const uint16_t FORMAT_PALETTE[PALETTE_SIZE] = {0x0000, 0x7FFF, 0x6318, 0x4210, 0x294A, 0x7C00, 0x7E80,
                                               0x7FE0, 0x7F40, 0x03E0, 0x03FF, 0x001F, 0x7C1F, 0x4000,
                                               0x4200, 0x0200, 0x0210, 0x0010, 0x4010};

const FormatLabels FORMAT_LABELS = {u"Number Format", u"Digits", u"Font Size", u"Textbook", u"Caching"};

namespace {

// Bits of the packed byte by field: each holds value + 1, 0 = unset.
int32_t PackedShift(FormatField field) {
  // Textbook takes the default shift of 0, so four two-bit fields fill the byte.
  switch (field) {
    case FormatField::HorizontalAlign: return 6;
    case FormatField::VerticalAlign: return 4;
    case FormatField::StringDisplay: return 2;
    default: return 0;
  }
}

void SetField(CellRecord* r, FormatField field, int32_t value) {
  switch (field) {
    // Unset, −1, is stored as 0xFF; FieldOf reads the byte as signed and gets −1 again.
    case FormatField::NumberFormat: r->bytes[RECORD_NUMBER_FORMAT] = static_cast<uint8_t>(value); break;
    case FormatField::Digits: r->bytes[RECORD_DIGITS] = static_cast<uint8_t>(value); break;
    case FormatField::FontSize: r->bytes[RECORD_FONT_SIZE] = static_cast<uint8_t>(value); break;
    case FormatField::TextColour:
      r->SetU16(RECORD_TEXT_COLOUR, value == FORMAT_UNSET ? NO_COLOUR : static_cast<uint16_t>(value));
      break;
    case FormatField::FillColour:
      r->SetU16(RECORD_FILL_COLOUR, value == FORMAT_UNSET ? NO_COLOUR : static_cast<uint16_t>(value));
      break;
    default: {
      const int32_t shift = PackedShift(field);
      // Clears the field's two bits, then sets value + 1: horizontal alignment 2 becomes 3 << 6 =
      // 0xC0, and −1 becomes 0, leaving the other three fields as they were.
      r->bytes[RECORD_PACKED] =
          static_cast<uint8_t>((r->bytes[RECORD_PACKED] & ~(3 << shift)) | ((value + 1) & 3) << shift);
    }
  }
}

template <typename F>
void ForEachPosition(const CellSelection& s, F f) {
  for (int32_t r = s.firstRow; r <= s.lastRow; ++r)
    for (int32_t c = s.firstColumn; c <= s.lastColumn; ++c) f(r, c);
}

}  // namespace

CellSelection FormatPositions(const CSpreadsheetCells* cells) {
  CellSelection s = GetSelection(cells);
  switch (TargetOf(s)) {
    case FormatTarget::Sheet: return {0, 0, 0, 0};
    case FormatTarget::Rows: return {s.firstRow, 0, s.lastRow, 0};
    case FormatTarget::Columns: return {0, s.firstColumn, 0, s.lastColumn};
    case FormatTarget::Cells: return s;
  }
  return s;
}

FormatTarget TargetOf(const CellSelection& s) {
  // Tested first because a selection starting at (0, 0) would also pass the row test below.
  if ((s.firstRow == 0 && s.firstColumn == 0) || (s.lastRow == 0 && s.lastColumn == 0)) return FormatTarget::Sheet;
  if (s.firstColumn == 0) return FormatTarget::Rows;
  if (s.firstRow == 0) return FormatTarget::Columns;
  return FormatTarget::Cells;
}

int32_t FieldOf(const CellRecord* r, FormatField field) {
  if (!r) return FORMAT_UNSET;
  switch (field) {
    case FormatField::NumberFormat: return r->I8(RECORD_NUMBER_FORMAT);
    case FormatField::Digits: return r->I8(RECORD_DIGITS);
    case FormatField::FontSize: return r->I8(RECORD_FONT_SIZE);
    case FormatField::TextColour:
      return r->U16(RECORD_TEXT_COLOUR) == NO_COLOUR ? FORMAT_UNSET : r->U16(RECORD_TEXT_COLOUR);
    case FormatField::FillColour:
      return r->U16(RECORD_FILL_COLOUR) == NO_COLOUR ? FORMAT_UNSET : r->U16(RECORD_FILL_COLOUR);
    default: return ((r->bytes[RECORD_PACKED] >> PackedShift(field)) & 3) - 1;
  }
}

// A missing record counts as unset, so one formatted cell among unformatted ones already makes the
// result mixed.
int32_t CommonFieldValue(CSpreadsheetCells* cells, FormatField field, bool* mixed) {
  bool first = true;
  int32_t common = FORMAT_UNSET;
  *mixed = false;
  ForEachPosition(FormatPositions(cells), [&](int32_t r, int32_t c) {
    const int32_t v = FieldOf(GetRecord(cells, r, c, false), field);
    if (first) common = v;
    else if (v != common) *mixed = true;
    first = false;
  });
  return *mixed ? FORMAT_UNSET : common;
}

void ApplyFieldValue(CSpreadsheetCells* cells, FormatField field, int32_t value) {
  ForEachPosition(FormatPositions(cells), [&](int32_t r, int32_t c) {
    if (CellRecord* record = GetRecord(cells, r, c, true)) SetField(record, field, value);
  });
  EmptyCache(cells);
}

// Parts are compared one by one: 0x7FFE is 1 away from 0x7FFF and gives index 1. On a tie the
// earlier entry wins, and bit 15 plays no part.
int32_t NearestPaletteIndex(uint16_t colour) {
  int32_t best = 0, bestDistance = 1 << 30;
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) {
    int32_t d = 0;
    for (int32_t shift : {10, 5, 0}) d += std::abs(((colour >> shift) & 31) - ((FORMAT_PALETTE[i] >> shift) & 31));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

bool ChooserHasAuto(FormatTarget target, FormatField field) {
  return !(target == FormatTarget::Sheet && (field == FormatField::HorizontalAlign ||
                                            field == FormatField::VerticalAlign || field == FormatField::StringDisplay));
}

// With "Auto" the other entries move up by one: digits entry 5 has index 4 and gives the value 5.
// A colour index outside the palette gives unset.
int32_t ValueOfEntry(FormatTarget target, FormatField field, int32_t entry) {
  const bool hasAuto = ChooserHasAuto(target, field);
  if (hasAuto && entry == 0) return FORMAT_UNSET;
  const int32_t index = hasAuto ? entry - 1 : entry;
  if (field == FormatField::TextColour || field == FormatField::FillColour)
    return index >= 0 && index < PALETTE_SIZE ? FORMAT_PALETTE[index] : FORMAT_UNSET;
  if (field == FormatField::Digits) return index + 1;  // 1 to 11
  return index;
}

// Inverse of ValueOfEntry for values the chooser offers; another colour gives its nearest palette
// entry. Unset gives entry 0 even where there is no "Auto", so the first real choice is shown
// there.
int32_t EntryOfValue(FormatTarget target, FormatField field, int32_t value) {
  const bool hasAuto = ChooserHasAuto(target, field);
  if (value == FORMAT_UNSET) return 0;
  int32_t index = value;
  if (field == FormatField::TextColour || field == FormatField::FillColour)
    index = NearestPaletteIndex(static_cast<uint16_t>(value));
  else if (field == FormatField::Digits)
    index = value - 1;
  return hasAuto ? index + 1 : index;
}

// Rows have only a height and columns only a width, so asking for the other size, or for the size
// of cells, gives FORMAT_UNSET.
int32_t TargetSize(const CSpreadsheetCells* cells, bool rows, bool* mixed) {
  if (mixed) *mixed = false;
  if (!cells) return FORMAT_UNSET;
  const CellSelection s = FormatPositions(cells);
  const FormatTarget target = TargetOf(GetSelection(cells));
  if (target == FormatTarget::Sheet) return cells->I32(rows ? CELLS_DEFAULT_HEIGHT : CELLS_DEFAULT_WIDTH);
  if (target != (rows ? FormatTarget::Rows : FormatTarget::Columns)) return FORMAT_UNSET;
  int32_t common = FORMAT_UNSET;
  bool first = true;
  ForEachPosition(s, [&](int32_t r, int32_t c) {
    const CellRecord* record = GetRecord(const_cast<CSpreadsheetCells*>(cells), r, c, false);
    const int32_t size = record ? record->Size() : FORMAT_UNSET;
    if (first) common = size;
    else if (size != common && mixed) *mixed = true;
    first = false;
  });
  // Without a mixed pointer the caller gets the first position's size, even if others differ.
  return mixed && *mixed ? FORMAT_UNSET : common;
}

bool SetTargetSize(CSpreadsheetCells* cells, bool rows, int32_t value) {
  if (!cells || value < -1 || value > (rows ? MAX_ROW_HEIGHT : MAX_COLUMN_WIDTH)) return false;
  const FormatTarget target = TargetOf(GetSelection(cells));
  if (target == FormatTarget::Sheet) {
    if (value == 0) return false;  // a sheet of hidden lines would show nothing
    cells->SetI32(rows ? CELLS_DEFAULT_HEIGHT : CELLS_DEFAULT_WIDTH, value);
    return true;
  }
  if (target != (rows ? FormatTarget::Rows : FormatTarget::Columns)) return false;
  ForEachPosition(FormatPositions(cells), [&](int32_t r, int32_t c) {
    // The fourth argument asks for a record to be created, except for −1: a line without a record
    // already has the default size.
    if (CellRecord* record = GetRecord(cells, r, c, value != FORMAT_UNSET)) record->SetSize(static_cast<int16_t>(value));
  });
  return true;
}

}  // namespace spreadsheet

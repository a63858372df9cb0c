/*
 * Reads cell references from text and writes them back. ParseCellRange reads one or two parts
 * through ParseCellRef, which tries each part with one and with two column letters and keeps the
 * longer reading. Record names are tried before letters and digits, so the same text can mean
 * different things in different sheets. Row or column 0 stands for a part that was not given, and
 * FormatCellRange leaves such a part out.
 */
#include "apps/stats/spreadsheet/cellrefs.h"

#include <algorithm>

namespace spreadsheet {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Expects an ASCII letter; a and A both give 1, z and Z both give 26.
int32_t LetterValue(char16_t c) { return c >= u'a' ? c - u'a' + 1 : c - u'A' + 1; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

uint32_t TextLength(const char16_t* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Step 5: an optional '$', then a row name or up to five digits (none: row 0). Units read, or
// -1 on failure.
int32_t ParseRowPart(const CSpreadsheetCells* cells, const char16_t* p, bool mustHaveRow, CellRef* out) {
  const char16_t* start = p;
  bool dollar = false;
  if (*p == u'$') {
    dollar = true;
    ++p;
  }
  if (cells) {
    uint32_t units = 0;
    // A row name is tried before digits, so after a column "A" the name of a row record can stand
    // where the number would.
    if (const CellRecord* row = FindRecordByName(cells, p, TextLength(p), NameSearch::RowsOnly, true, &units)) {
      out->row = row->Row();
      if (dollar) out->flags |= REF_ROW_ABSOLUTE;
      out->flags |= REF_BY_NAME;
      return static_cast<int32_t>(p + units - start);
    }
  }
  // Row numbers start at 1 and have no leading zero. Without a row the part means the whole
  // column, but a '$' already read has promised one, so that case fails.
  if (!IsDigit(*p) || *p == u'0') {
    if (dollar || mustHaveRow) return -1;
    out->row = 0;
    return 0;
  }
  int32_t row = 0, digits = 0;
  // Five digits are enough for 10,000 and keep the sum far from overflow.
  while (digits < 5 && IsDigit(*p)) {
    row = row * 10 + (*p - u'0');
    ++p;
    ++digits;
  }
  if (row > MAX_ROWS) return -1;
  out->row = row;
  if (dollar) out->flags |= REF_ROW_ABSOLUTE;
  return static_cast<int32_t>(p - start);
}

}  // namespace

uint32_t ParseCellRefPart(const CSpreadsheetCells* cells, const char16_t* text, int32_t mode, CellRef* out) {
  CellRef ref{0, 0, 0};
  const char16_t* p = text;
  // 1.
  bool dollar = false;
  if (*p == u'$') {
    dollar = true;
    ++p;
  }
  // 2. A record name here wins over letters.
  if (cells) {
    uint32_t units = 0;
    if (const CellRecord* named = FindRecordByName(cells, p, TextLength(p), NameSearch::All, true, &units)) {
      ref.flags |= REF_BY_NAME;
      // A named cell fixes both coordinates, so nothing may follow, and one leading '$' makes both
      // absolute.
      if (named->Row() != 0 && named->Column() != 0) {
        ref.row = named->Row();
        ref.column = named->Column();
        if (dollar) ref.flags |= REF_ROW_ABSOLUTE | REF_COLUMN_ABSOLUTE;
        *out = ref;
        return static_cast<uint32_t>(p + units - text);
      }
      if (named->Column() == 0) {
        ref.row = named->Row();
        if (dollar) ref.flags |= REF_ROW_ABSOLUTE;
        *out = ref;
        return static_cast<uint32_t>(p + units - text);
      }
      // A column name gives just the column, so a row part may follow: with a column named Price,
      // "Price3" is row 3 of that column and "Price" alone the whole column.
      ref.column = named->Column();
      if (dollar) ref.flags |= REF_COLUMN_ABSOLUTE;
      p += units;
      int32_t n = ParseRowPart(cells, p, false, &ref);
      if (n < 0) return 0;
      *out = ref;
      return static_cast<uint32_t>(p + n - text);
    }
  }
  // 3. Letters.
  int32_t column = 0;
  const char16_t* q = p;
  if (IsAsciiLetter(*q)) {
    column = LetterValue(*q);
    ++q;
    if (mode == 0 && IsAsciiLetter(*q)) {
      // Letters count in base 26 without a zero: AB is 1 × 26 + 2 = 28 and ZZ is 26 × 26 + 26 =
      // 702, the last column.
      column = column * 26 + LetterValue(*q);
      // With two letters the variable test below is not reached, so LA1 is column 313, row 1. A
      // '$' or a lower-case letter also makes L, M or Z a column.
      ++q;
    } else if (!dollar && (*p == u'L' || *p == u'M' || *p == u'Z')) {
      // L1, M1 and Z1 stay the list, matrix and complex variables.
      column = 0;
      q = p;
    }
  }
  if (column > MAX_COLUMNS) return 0;
  if (column > 0) {
    ref.column = column;
    if (dollar) ref.flags |= REF_COLUMN_ABSOLUTE;
    int32_t n = ParseRowPart(cells, q, false, &ref);
    if (n < 0) return 0;
    *out = ref;
    return static_cast<uint32_t>(q + n - text);
  }
  // 4. No letter: the '$' was the row's, and a row must follow.
  if (!IsDigit(*p) || *p == u'0') return 0;
  // Passes no cells because step 2 has already looked for every kind of name at this position.
  int32_t n = ParseRowPart(nullptr, p, true, &ref);
  if (n <= 0) return 0;
  if (dollar) ref.flags |= REF_ROW_ABSOLUTE;
  *out = ref;
  return static_cast<uint32_t>(p + n - text);
}

// Both readings are needed because a row name may follow one letter. With a row named Bonus,
// "ABonus" reads in mode 0 as column AB (2 units), but in mode 1 as column A and row Bonus (6
// units), so mode 1 wins.
uint32_t ParseCellRef(const CSpreadsheetCells* cells, const char16_t* text, CellRef* out) {
  CellRef one{}, zero{};
  uint32_t n1 = ParseCellRefPart(cells, text, 1, &one);
  uint32_t n0 = ParseCellRefPart(cells, text, 0, &zero);
  if (n0 == 0 && n1 == 0) return 0;
  if (n0 >= n1) {
    *out = zero;
    return n0;
  }
  *out = one;
  return n1;
}

uint32_t ParseCellRange(const CSpreadsheetCells* cells, const char16_t* text, CellRange* out, bool openSingle) {
  CellRef first{};
  uint32_t n = ParseCellRef(cells, text, &first);
  if (n == 0) return 0;
  CellRef last = first;
  bool single = true;
  // A ':' without a reference after it is left unread: "A1:" consumes 2 units and stays a single
  // cell.
  if (text[n] == u':') {
    CellRef second{};
    if (uint32_t m = ParseCellRef(cells, text + n + 1, &second)) {
      // Both parts must be of one kind: A1:C4, B:D and 3:7 pass, while A1:B is no reference at
      // all.
      if ((first.row == 0) != (second.row == 0) || (first.column == 0) != (second.column == 0)) return 0;
      last = second;
      n += 1 + m;
      single = false;
    }
  }
  // Keeps a lone "B" or "3" from being taken as a column or row where it may be a variable or a
  // number.
  if (single && !openSingle && !(first.flags & REF_BY_NAME) && (first.row == 0 || first.column == 0)) return 0;
  CellRange r{};
  // The corners stay as written and are not sorted, so C4:A1 keeps C4 as its first part.
  r.firstRow = first.row;
  r.firstColumn = first.column;
  r.lastRow = last.row;
  r.lastColumn = last.column;
  // A missing row or column counts as relative even if a '$' flag is set.
  r.firstRowRelative = !(first.flags & REF_ROW_ABSOLUTE) || first.row == 0;
  r.firstColumnRelative = !(first.flags & REF_COLUMN_ABSOLUTE) || first.column == 0;
  r.lastRowRelative = !(last.flags & REF_ROW_ABSOLUTE) || last.row == 0;
  r.lastColumnRelative = !(last.flags & REF_COLUMN_ABSOLUTE) || last.column == 0;
  r.single = single;
  r.byName = (first.flags & REF_BY_NAME) != 0;
  *out = r;
  return n;
}

uint32_t ColumnLetters(int32_t column, char16_t* out) {
  if (column < 1 || column > MAX_COLUMNS) return 0;
  if (column <= 26) {
    char16_t c = static_cast<char16_t>(u'A' + column - 1);
    // ParseCellRefPart does not read a bare capital L, M or Z as a column, so the small letter is
    // what lets these columns be read back.
    if (c == u'L' || c == u'M' || c == u'Z' || c == u'G') c = static_cast<char16_t>(c - u'A' + u'a');
    out[0] = c;
    return 1;
  }
  // Subtracting 1 first makes up for the missing zero digit: column 28 gives 27 / 26 - 1 = 0, A,
  // and 27 % 26 = 1, B; column 702 gives ZZ.
  out[0] = static_cast<char16_t>(u'A' + (column - 1) / 26 - 1);
  out[1] = static_cast<char16_t>(u'A' + (column - 1) % 26);
  return 2;
}

namespace {

uint32_t FormatPart(int32_t row, int32_t column, bool rowRelative, bool columnRelative, char16_t* out) {
  uint32_t n = 0;
  if (column > 0) {
    if (!columnRelative) out[n++] = u'$';
    n += ColumnLetters(column, out + n);
  }
  if (row > 0) {
    if (!rowRelative) out[n++] = u'$';
    char16_t digits[8];
    uint32_t k = 0;
    // Digits come out last first and are then copied in reverse.
    for (int32_t v = row; v > 0; v /= 10) digits[k++] = static_cast<char16_t>(u'0' + v % 10);
    while (k) out[n++] = digits[--k];
  }
  return n;
}

}  // namespace

// The longest text, $ZZ$10000:$ZZ$10000, has 19 units plus the terminator.
uint32_t FormatCellRange(const CellRange& r, char16_t* out) {
  uint32_t n = FormatPart(r.firstRow, r.firstColumn, r.firstRowRelative, r.firstColumnRelative, out);
  bool oneCell = r.firstRow == r.lastRow && r.firstColumn == r.lastColumn && r.firstRow > 0 && r.firstColumn > 0 &&
                 r.firstRowRelative == r.lastRowRelative && r.firstColumnRelative == r.lastColumnRelative;
  // A whole column is written B:B even when it was given alone, because ParseCellRange normally
  // refuses a single B. A1:A1 also keeps its two parts.
  if (!(oneCell && r.single)) {
    out[n++] = u':';
    n += FormatPart(r.lastRow, r.lastColumn, r.lastRowRelative, r.lastColumnRelative, out + n);
  }
  out[n] = 0;
  return n;
}

}  // namespace spreadsheet

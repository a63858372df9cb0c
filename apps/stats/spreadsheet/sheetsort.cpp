/*
 * Puts the rows of a spreadsheet selection in order by one column. SortSelection first evaluates
 * that column, holding a reference on each value, then sorts row indexes instead of cells, with
 * CompareCellValues deciding each pair. The resulting permutation is written into the cell
 * records, and formulas with relative references are shifted by the distance their row moved.
 * Changing the row numbers leaves the cell table out of order, so sorting it, recomputing the
 * extent and emptying the cache come last.
 */
#include "apps/stats/spreadsheet/sheetsort.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellformulas.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {
namespace {

bool IsNumber(const CalcValue* v) {
  const uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER;
}

// Strings are copied by their stored length; any other value is printed into a buffer that is
// freed here after copying.
std::u16string TextOf(const CalcValue* v) {
  if (ValueTypeOf(v) == VALUE_STRING) {
    const auto* s = reinterpret_cast<const StringValue*>(v);
    return std::u16string(s->text, s->length);
  }
  char16_t* t = ObjectToText(v, -1, -1, -1);
  std::u16string out = t ? t : u"";
  MemFree(t);
  return out;
}

int32_t Sign(int32_t n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

}  // namespace

int32_t CompareCellValues(const CalcValue* a, const CalcValue* b) {
  const bool absentA = IsEmptyCellValue(a), absentB = IsEmptyCellValue(b);
  if (absentA || absentB) return absentA == absentB ? 0 : absentA ? -1 : 1;
  if (IsNumber(a) && IsNumber(b)) {
    BcdReal x{}, y{};
    if (!ObjectToBcd(a, &x) || !ObjectToBcd(b, &y)) return 0;
    // Two less-than tests give three outcomes: when neither number is less, they are equal.
    return BcdLess(&x, &y) ? -1 : BcdLess(&y, &x) ? 1 : 0;
  }
  const uint8_t ta = ValueTypeOf(a), tb = ValueTypeOf(b);
  if (ta == VALUE_STRING || tb == VALUE_STRING) return Sign(TextOf(a).compare(TextOf(b)));
  if (ta == VALUE_LIST && tb == VALUE_LIST) {
    const ListValue *la = AsList(a), *lb = AsList(b);
    for (uint32_t i = 0; i < la->itemCount && i < lb->itemCount; ++i)
      if (const int32_t c = CompareCellValues(la->items[i], lb->items[i])) return c;
    // Reached when the shared items all compare equal: {1,2} against {1,2,5} gives Sign(2 - 3) =
    // -1.
    return Sign(int32_t{la->itemCount} - int32_t{lb->itemCount});
  }
  return 0;
}

void SortSelection(CAppInstance* app, int32_t column, bool descending) {
  CSpreadsheetCells* cells = CellsForChange(app);
  if (!cells || column < 1 || column > MAX_COLUMNS) return;
  CellSelection s = GetSelection(cells);
  // A first row of 0, or a span from row 1 to MAX_ROWS, is cut to the used rows, so no keys are
  // built for the unused ones below.
  if (s.firstRow <= 1 && (s.lastRow >= MAX_ROWS || s.firstRow == 0)) {
    s.firstRow = 1;
    s.lastRow = cells->LastRow();
  }
  if (s.firstColumn == 0) {
    s.firstColumn = 1;
    s.lastColumn = cells->LastColumn();
  }
  const int32_t n = s.lastRow - s.firstRow + 1;
  if (n < 2) return;
  std::vector<CalcValue*> keys(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // All keys are taken before any record moves, since a formula in the key column may refer to
    // rows being sorted.
    keys[static_cast<size_t>(i)] = EvaluateCell(app, s.firstRow + i, column);
    if (keys[static_cast<size_t>(i)]) ValueAddRef(keys[static_cast<size_t>(i)]);
  }
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    const int32_t c = CompareCellValues(keys[static_cast<size_t>(x)], keys[static_cast<size_t>(y)]);
    // Testing c > 0 instead of reversing the result keeps equal rows in their old order in both
    // directions. Descending order puts absent values last.
    return descending ? c > 0 : c < 0;
  });
  for (CalcValue* k : keys)
    if (k) ValueRelease(k);
  // Old row → new row.
  std::vector<int32_t> moved(static_cast<size_t>(n));
  // With firstRow 3 and keys 5, 2, 9, order is {1, 0, 2}, so moved is {4, 3, 5}: row 3 goes to 4,
  // row 4 to 3, and row 5 stays.
  for (int32_t i = 0; i < n; ++i) moved[static_cast<size_t>(order[static_cast<size_t>(i)])] = s.firstRow + i;
  CellRecord* records = TableRecords(cells, TableKind::Cells);
  const uint16_t count = TableCount(cells, TableKind::Cells);
  for (uint16_t i = 0; records && i < count; ++i) {
    CellRecord& r = records[i];
    const int32_t row = r.Row(), col = r.Column();
    // The key column may lie outside the selected columns; it then decides the order but its own
    // cells stay put.
    if (row < s.firstRow || row > s.lastRow || col < s.firstColumn || col > s.lastColumn) continue;
    const int32_t to = moved[static_cast<size_t>(row - s.firstRow)];
    if (to == row) continue;
    r.SetU16(RECORD_ROW, static_cast<uint16_t>(to));
    CalcValue* content = r.Content();
    if (content && HasRelativeReference(cells, content)) {
      CalcValue* shifted = ShiftReferences(cells, content, to - row, 0);
      if (shifted && shifted != content && !ValueIsError(shifted)) {
        ValueAddRef(shifted);
        r.SetContent(shifted);
        ValueRelease(shifted);
      }
    }
  }
  if (records)
    std::sort(records, records + count, [](const CellRecord& x, const CellRecord& y) {
      return x.Row() != y.Row() ? x.Row() < y.Row() : x.Column() < y.Column();
    });
  RecomputeExtent(cells);
  EmptyCache(cells);
}

}  // namespace spreadsheet

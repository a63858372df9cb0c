/*
 * Turns a typed line into cell contents and cell contents back into such a line. CommitEntry takes
 * the selection once and then branches: blank text clears, text with "=" or under the CAS option
 * is stored unevaluated, with references shifted for each cell, and other text is evaluated,
 * either for each cell or spilled from a single one. Values are reference counted, so CommitEntry
 * holds its own reference on the entry and on each copy while it works. Failures come back as an
 * error code, with a text position where a parser supplied one. Single-cell clears and stores end
 * by stepping the cursor past hidden lines.
 */
#include "apps/stats/spreadsheet/sheetentry.h"

#include <algorithm>
#include <string>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellformulas.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "home/rpnline.h"
#include "language/cas/casbridge.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {
namespace {

// The one CasParseToValue code that CommitEntry also flags as syntaxError; other codes are passed
// on by number alone.
constexpr uint8_t CAS_PARSE_FAILED = 24;

// The no-break space counts as blank too, so an entry made only of it clears the cell.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == 0x00A0; }

// Null and empty text both count as blank, because the loop then finds no character to refuse.
bool OnlyBlanks(const char16_t* text) {
  for (; text && *text; ++text)
    if (!IsBlank(*text)) return false;
  return true;
}

// The CAS command called with text as its one argument (a new tree, count 0), or null.
CalcValue* CasCall(const char16_t* text) {
  // Parsing a call with an empty string gives a ready node whose argument is swapped below, so
  // quotes inside the text need no escaping.
  const char16_t* at = nullptr;
  CalcValue* call = ParseText(u"CAS(\"\")", &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // args[0] is replaced below, so the parse must have given a call with at least one argument.
  if (!call || at || ValueTypeOf(call) != VALUE_CALL || call->count < 1) {
    if (call) ValueDestroyIfUnused(call);
    return nullptr;
  }
  int32_t n = 0;
  while (text[n]) ++n;
  CalcValue* string = NewStringFromTextN(text, n, false);
  if (!string) {
    ValueDestroyIfUnused(call);
    return nullptr;
  }
  auto* node = reinterpret_cast<CallNodeValue*>(call);
  // The node owns a reference to its argument: the placeholder's is given up and the new string
  // gets one in its place.
  ValueRelease(node->args[0]);
  ValueAddRef(string);
  node->args[0] = string;
  return call;
}

// A copy of the selection taken at the start, so the loops keep their bounds even when Spill sets
// a new selection.
struct Target {
  CSpreadsheetCells* cells;
  CellSelection s;
  bool single() const { return s.firstRow == s.lastRow && s.firstColumn == s.lastColumn; }
};

// At the sheet's edge StepCursor refuses and the cursor stays on the cell just entered.
void MoveAfterEntry(CSpreadsheetCells* cells) {
  if (cells->I32(CELLS_FLAGS) & FLAG_GO_DOWN)
    StepCursor(cells, 1, 0);
  else
    StepCursor(cells, 0, 1);
}

// Creates the record when the cell has none; if none can be had, the value is dropped without an
// error. Callers hold a reference on value across the call.
void Store(CSpreadsheetCells* cells, int32_t row, int32_t column, CalcValue* value) {
  if (CellRecord* record = GetRecord(cells, row, column, true)) record->SetContent(value);
}

// Items of a list, a one-row or one-column matrix, or the block of a matrix, from (row, column):
// clipped at the sheet's edge; the stored block becomes the selection.
void Spill(CSpreadsheetCells* cells, int32_t row, int32_t column, CalcValue* value) {
  int32_t rows = 1, columns = 1;
  const bool down = cells->I32(CELLS_FLAGS) & FLAG_GO_DOWN;
  // For a list or vector only one index moves: i with the go-down flag, otherwise j.
  auto item = [&](int32_t i, int32_t j) -> CalcValue* {
    if (ValueTypeOf(value) == VALUE_LIST) return AsList(value)->items[down ? i : j];
    const MatrixValue* m = AsMatrix(value);
    BcdReal x{};
    if (m->shape == MATRIX_SHAPE_VECTOR || m->rows == 1 || m->columns == 1) {
      Matrix::GetReal(value, static_cast<uint32_t>(down ? i : j), &x);
    } else {
      Matrix::GetRealAt(value, static_cast<uint32_t>(i), static_cast<uint32_t>(j), &x);
    }
    return BcdToObject(&x, 0, 1);
  };
  if (ValueTypeOf(value) == VALUE_LIST) {
    (down ? rows : columns) = AsList(value)->itemCount;
  } else {
    const MatrixValue* m = AsMatrix(value);
    // For a one-row or one-column matrix the product is the item count. It follows the cursor's
    // direction, not its own: a 3 by 1 matrix fills three columns of one row unless the go-down
    // flag is set.
    const int32_t n = static_cast<int32_t>(m->rows * m->columns);
    if (m->shape == MATRIX_SHAPE_VECTOR || m->rows == 1 || m->columns == 1) {
      (down ? rows : columns) = n;
    } else {
      rows = static_cast<int32_t>(m->rows);
      columns = static_cast<int32_t>(m->columns);
    }
  }
  // Both ends count, hence the + 1: from row MAX_ROWS - 1 two rows still fit. Items beyond the
  // edge are not stored.
  rows = std::min(rows, MAX_ROWS - row + 1);
  columns = std::min(columns, MAX_COLUMNS - column + 1);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      CalcValue* v = item(i, j);
      if (!v) continue;
      ValueAddRef(v);
      Store(cells, row + i, column + j, v);
      ValueRelease(v);
    }
  cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
  SetAnchor(cells, row, column, 0);
  // An empty list gives a count of 0; max keeps the end on the start cell instead of one before
  // it.
  SetEnd(cells, row + std::max(rows, 1) - 1, column + std::max(columns, 1) - 1);
  cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) | FLAG_COMMAND_SELECTION);
}

EntryOutcome ErrorOutcome(uint8_t code, int32_t position) {
  EntryOutcome o;
  o.errorCode = code;
  o.errorPosition = position;
  return o;
}

}  // namespace

bool IsFormulaValue(const CalcValue* value) {
  if (!value) return false;
  const uint8_t t = ValueTypeOf(value);
  return t == VALUE_CALL || t == VALUE_NAME || t == VALUE_CAS;
}

// Skips lines whose header record has size 0: with row 3 hidden, a step down from row 2 lands on
// row 4. Both coordinates are worked out before either is written, so a refused step leaves the
// cursor where it was.
bool StepCursor(CSpreadsheetCells* cells, int32_t rowStep, int32_t columnStep) {
  int32_t row = cells->I32(CELLS_CURSOR_ROW), column = cells->I32(CELLS_CURSOR_COLUMN);
  auto hiddenRow = [&](int32_t r) {
    // A row's size sits in its record at column 0, a column's in its record at row 0. No record
    // means the line is shown.
    const CellRecord* rec = r > 0 ? GetRecord(cells, r, 0, false) : nullptr;
    return rec && rec->Size() == 0;
  };
  auto hiddenColumn = [&](int32_t c) {
    const CellRecord* rec = c > 0 ? GetRecord(cells, 0, c, false) : nullptr;
    return rec && rec->Size() == 0;
  };
  int32_t r = row, c = column;
  if (rowStep) {
    do r += rowStep;
    while (r >= 1 && r <= MAX_ROWS && hiddenRow(r));
    if (r > MAX_ROWS) return false;
    if (r < 1) r = row >= 1 ? 0 : -1;  // up from the first shown row reaches the column header
    if (r < 0) return false;
  }
  if (columnStep) {
    do c += columnStep;
    while (c >= 1 && c <= MAX_COLUMNS && hiddenColumn(c));
    if (c > MAX_COLUMNS) return false;
    if (c < 1) c = column >= 1 ? 0 : -1;
    if (c < 0) return false;
  }
  cells->SetI32(CELLS_CURSOR_ROW, r);
  cells->SetI32(CELLS_CURSOR_COLUMN, c);
  return true;
}

EntryOutcome CommitEntry(CAppInstance* app, const char16_t* text, const EntryOptions& options) {
  CSpreadsheetCells* cells = CellsForChange(app);
  if (!cells) return ErrorOutcome(ERROR_INVALID_INPUT, -1);
  if (!text) text = u"";
  Target t{cells, GetSelection(cells)};
  EntryOutcome done;
  // 1. Nothing, blanks or "=" with blanks clear the contents.
  const char16_t* body = text;
  while (IsBlank(*body)) ++body;
  const bool formula = *body == u'=';
  if (formula) ++body;
  if (OnlyBlanks(body)) {
    // Records are only looked up here, not created, since a cell without one has nothing to clear.
    for (int32_t r = t.s.firstRow; r <= t.s.lastRow; ++r)
      for (int32_t c = t.s.firstColumn; c <= t.s.lastColumn; ++c)
        if (CellRecord* record = GetRecord(cells, r, c, false)) record->SetContent(nullptr);
    EmptyCache(cells);
    done.result = t.single() ? EntryResult::ClearedOne : EntryResult::ClearedSeveral;
    if (t.single()) MoveAfterEntry(cells);
    return done;
  }
  const int32_t bodyAt = static_cast<int32_t>(body - text);
  // 2–4. The entry.
  CalcValue* entry = nullptr;
  if (options.cas) {
    CalcValue* parsed = nullptr;
    CasSyntaxError error;
    // Parsed only to check the text; the tree is thrown away because the cell keeps the text
    // itself inside a call of CAS.
    const uint8_t code = CasParseToValue(body, &parsed, &error);
    if (parsed) ValueDestroyIfUnused(parsed);
    if (code != 0) {
      int32_t length = 0;
      while (body[length]) ++length;
      // The parser's column counts from 1 within body. For "=2+*3" with an error at column 3,
      // bodyAt is 1 and the position is 1 + 3 - 1 = 3, the "*".
      EntryOutcome o = ErrorOutcome(code, bodyAt + (error.atEnd || error.column <= 0 ? length : error.column - 1));
      o.syntaxError = code == CAS_PARSE_FAILED;
      return o;
    }
    if (formula) {
      entry = CasCall(body);
    } else {
      uint8_t evalCode = 0;
      // Without "=" the text is evaluated once, and the printed result, not the typed text, goes
      // into the call that the cells receive.
      void* result = CasEvaluateToCopy(body, &error, &evalCode);
      if (!result) return ErrorOutcome(evalCode, -1);
      char16_t* printed = CasValueText(result);
      CasValueRelease(result);
      entry = printed ? CasCall(printed) : nullptr;
      MemFree(printed);
    }
    if (!entry) return ErrorOutcome(ERROR_INSUFFICIENT_MEMORY, -1);
  } else if (options.rpn && !formula) {
    entry = HomeScreen::EvaluateRpnLine(gCalcState, body);
    if (!entry) return ErrorOutcome(ERROR_INVALID_INPUT, -1);
    if (ValueIsError(entry)) {
      // The code must be read before the error object is destroyed.
      const uint8_t code = ErrorCodeOf(entry);
      ValueDestroyIfUnused(entry);
      return ErrorOutcome(code, -1);
    }
  } else {
    const char16_t* at = nullptr;
    entry = ParseText(body, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    if (!entry || at || ValueIsError(entry)) {
      const uint8_t code = entry && ValueIsError(entry) ? ErrorCodeOf(entry) : uint8_t{ERROR_INVALID_INPUT};
      if (entry) ValueDestroyIfUnused(entry);
      // body points into text, so the difference is an index in the whole typed line, counting
      // leading blanks and "=".
      return ErrorOutcome(code, at ? static_cast<int32_t>(at - text) : -1);
    }
  }
  // This reference keeps the entry alive while copies are made from it; the exits below release
  // it.
  ValueAddRef(entry);
  // 5. A formula: a shifted copy per cell, nothing evaluated. A CAS entry is a call of CAS either way.
  if (formula || options.cas) {
    for (int32_t r = t.s.firstRow; r <= t.s.lastRow; ++r)
      for (int32_t c = t.s.firstColumn; c <= t.s.lastColumn; ++c) {
        // Offsets are taken from the selection's first cell, which gets the entry unshifted; with
        // firstRow 2, the cell in row 4 is shifted by 2 rows.
        CalcValue* copy = ShiftReferences(cells, entry, r - t.s.firstRow, c - t.s.firstColumn);
        if (!copy || ValueIsError(copy)) continue;
        ValueAddRef(copy);
        Store(cells, r, c, copy);
        ValueRelease(copy);
      }
    ValueRelease(entry);
    done.result = t.single() ? EntryResult::StoredOne : EntryResult::StoredSeveral;
    if (t.single()) MoveAfterEntry(cells);
    return done;
  }
  // 6–7. A value: evaluated with the cell on the evaluation stack (Row and Col name it).
  for (int32_t r = t.s.firstRow; r <= t.s.lastRow; ++r)
    for (int32_t c = t.s.firstColumn; c <= t.s.lastColumn; ++c) {
      CalcValue* copy = ShiftReferences(cells, entry, r - t.s.firstRow, c - t.s.firstColumn);
      if (!copy || ValueIsError(copy)) {
        ValueRelease(entry);
        return ErrorOutcome(copy ? ErrorCodeOf(copy) : uint8_t{ERROR_INSUFFICIENT_MEMORY}, -1);
      }
      ValueAddRef(copy);
      bool cycle = false;
      const bool pushed = PushEvaluating(cells, r, c, &cycle);
      CalcValue* value = EvaluateObject(copy);
      // Popped only if the push succeeded, and before any return, so the evaluation stack stays
      // balanced.
      if (pushed) PopEvaluating(cells);
      // Taken before the copy is released, so the result survives even if it shares parts with the
      // copy.
      ValueAddRef(value);
      ValueRelease(copy);
      if (!value || ValueIsError(value)) {
        const uint8_t code = value ? ErrorCodeOf(value) : uint8_t{ERROR_INSUFFICIENT_MEMORY};
        if (value) ValueRelease(value);
        ValueRelease(entry);
        return ErrorOutcome(code, -1);
      }
      const uint8_t type = ValueTypeOf(value);
      // Only a single cell spills; in a larger selection each cell stores the whole list or
      // matrix.
      if (t.single() && (type == VALUE_LIST || type == VALUE_MATRIX)) {
        Spill(cells, r, c, value);
        ValueRelease(value);
        ValueRelease(entry);
        done.result = EntryResult::Spilled;
        return done;
      }
      Store(cells, r, c, value);
      ValueRelease(value);
    }
  ValueRelease(entry);
  done.result = t.single() ? EntryResult::StoredOne : EntryResult::StoredSeveral;
  if (t.single()) MoveAfterEntry(cells);
  return done;
}

char16_t* CellEntryText(const CellRecord* record, bool* isCas) {
  if (isCas) *isCas = false;
  CalcValue* content = record ? record->Content() : nullptr;
  if (!content || IsEmptyCellValue(content)) return nullptr;
  std::u16string out;
  if (ValueTypeOf(content) == VALUE_CALL) {
    const auto* call = reinterpret_cast<const CallNodeValue*>(content);
    // A call of CAS with a string argument is shown as that string, so CAS("x+1") comes back as
    // "=x+1" and can be committed again.
    if (call->entry && call->entry->name && std::u16string_view(call->entry->name) == u"CAS" && call->head.count >= 1 &&
        call->args[0] && ValueTypeOf(call->args[0]) == VALUE_STRING) {
      if (isCas) *isCas = true;
      const auto* s = reinterpret_cast<const StringValue*>(call->args[0]);
      out = u"=" + std::u16string(s->text, s->length);
    }
  }
  if (out.empty()) {
    char16_t* printed = ObjectToText(content, -1, -1, -1);
    if (IsFormulaValue(content)) out = u"=";
    out += printed ? printed : u"";
    MemFree(printed);
  }
  // Two bytes for each UTF-16 unit, plus one unit for the closing zero.
  auto* text = static_cast<char16_t*>(MemAlloc(2 * (out.size() + 1)));
  if (!text) return nullptr;
  std::copy(out.begin(), out.end(), text);
  text[out.size()] = 0;
  return text;
}

}  // namespace spreadsheet

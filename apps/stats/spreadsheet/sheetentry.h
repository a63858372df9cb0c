// A text typed on the edit line applied to the selection (or the cursor cell): cleared, stored as
// a formula (never evaluated when stored), evaluated once and spilled, or evaluated per cell.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

constexpr int32_t FLAG_GO_DOWN = 1;          // state flag bit 0: the cursor moves down after an entry
constexpr int32_t FLAG_COMMAND_SELECTION = 2;  // bit 1: the next cursor movement drops the selection

enum class EntryResult { ClearedOne, ClearedSeveral, StoredOne, StoredSeveral, Spilled, Error };

struct EntryOptions {
  bool cas = false;  // the edit line's CAS toggle
  bool rpn = false;  // the calculator's RPN entry setting
};

struct EntryOutcome {
  EntryResult result = EntryResult::Error;
  uint8_t errorCode = 0;       // the error's code (its message is text 647 + code)
  int32_t errorPosition = -1;  // where the edit-line cursor goes, −1 = leave it
  bool syntaxError = false;    // the CAS parser refused the text ("Error: Syntax Error")
};

// Applies text to the selection of the app's sheet; the cursor moves after a single-cell clear or
// store (down with FLAG_GO_DOWN, else right).
EntryOutcome CommitEntry(CAppInstance* app, const char16_t* text, const EntryOptions& options);

// The edit line's text of a record's content: "=" and the printed formula, or the printed value; a
// call of CAS gives its text argument after "=" (isCas set). Empty for no content. MemFree it.
char16_t* CellEntryText(const CellRecord* record, bool* isCas);

// Whether a value is kept unevaluated as a formula (an expression or a call).
bool IsFormulaValue(const CalcValue* value);

// Moves the cursor one visible step (rows or columns); false at the edge.
bool StepCursor(CSpreadsheetCells* cells, int32_t rowStep, int32_t columnStep);

}  // namespace spreadsheet

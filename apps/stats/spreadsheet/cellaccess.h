// Reading and storing cells through the language: the getter and setter of references (A1,
// B2:C9, a name) and of Cell(row, column[, attribute]), the app's identifier callback that turns
// names met while parsing into references, and EvaluateCell for the window, sort and copy.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"
#include "language/cmds/commandentry.h"

struct CEvalContext;

namespace spreadsheet {

// The getter: for a reference entry (owner = the instance, parameter = first cell packed as
// row + column × 65,536, extra = last cell) with an optional attribute argument, or for
// Cell(row, column[, attribute]) (extra 0). Evaluation runs on the interpreter's frames: the
// getter hands over one cell's formula at a time and is called again with its value.
CalcValue* CellGetter(const CommandEntry* entry, CalcValue** args, int32_t count);
// The setter of the same entries: the result is the value given, or the real 0 when an attribute
// could not be set.
CalcValue* CellSetter(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// The cell whose formula is being read in this evaluation: the top of the sheet's evaluation
// stack while a getter's frame is below (pairs left by an abandoned read do not count).
bool CellUnderEvaluation(CEvalContext* context, const CSpreadsheetCells* cells, int32_t* row, int32_t* column);

// The identifier callback of the app record: the units of the reference at name (0 = none) and,
// when asked, a run-time entry for it.
int32_t CellNameHook(const char16_t* name, CommandEntry** outEntry, CAppInstance* instance);

// The value of one cell as a reference to it reads it (the empty value for row or column 0);
// the caller owns the result (ValueDestroyIfUnused).
CalcValue* EvaluateCell(CAppInstance* app, int32_t row, int32_t column);

inline uint32_t PackCell(int32_t row, int32_t column) {
  return static_cast<uint32_t>(row) + static_cast<uint32_t>(column) * 65536u;
}

}  // namespace spreadsheet

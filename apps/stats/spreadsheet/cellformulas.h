// Formulas of the cell store: inherited column and row formulas rewritten for one cell, and
// references moved when a formula is copied to another cell.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

// The expression with its whole-column references (forColumn; n = the cell's row) or whole-row
// references (n = the cell's column) made references to the cell's own row or column. Unchanged
// nodes are shared; the result is expression itself when nothing changed, else a new value
// (count 0), or an error object when memory ran out.
CalcValue* RewriteInheritedFormula(const CSpreadsheetCells* cells, CalcValue* expression, int32_t n, bool forColumn);
// The expression with the deltas added to every relative row and column of its references
// (rows kept within 1 … 10,000, columns within 1 … 702), also inside the text given to CAS.
CalcValue* ShiftReferences(const CSpreadsheetCells* cells, CalcValue* expression, int32_t rowDelta,
                           int32_t columnDelta);
// The expression with every reference written without an app name given the qualifier (an app
// name), so that it reads that app's sheet whichever app is current.
CalcValue* QualifyReferences(const CSpreadsheetCells* cells, CalcValue* expression, const char16_t* qualifier);
// Whether any reference of the expression has a relative part.
bool HasRelativeReference(const CSpreadsheetCells* cells, const CalcValue* expression);

}  // namespace spreadsheet

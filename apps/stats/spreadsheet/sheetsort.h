// Sorting the selection's rows by the values of one column.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

// −1, 0 or 1: numbers numerically, strings by their characters, a string against another value by
// that value's printed text, lists item by item and then by length, an absent value first,
// anything else equal.
int32_t CompareCellValues(const CalcValue* a, const CalcValue* b);

// Reorders the rows of the selection (all used rows when it spans every row) by the values of
// column; moved formulas have their relative references shifted by the row difference. The cell
// table is sorted again, the extent recomputed and the cache emptied.
void SortSelection(CAppInstance* app, int32_t column, bool descending);

}  // namespace spreadsheet

// The Spreadsheet's app variables (ColWidth, RowHeight, Row, Col, Cell) and its nineteen
// commands: sums and averages, and the statistics, fit, test, interval and amortisation tables
// written into the sheet.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"

namespace spreadsheet {

CalcValue* RecallColWidth(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreColWidth(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RecallRowHeight(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreRowHeight(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// Row (parameter 0) and Col (parameter 1) of the cell under evaluation; 0 when none.
CalcValue* RecallEvaluatingCell(const CommandEntry* entry, CalcValue** args, int32_t count);

// SUM (parameter 0) and AVERAGE (1): the additions run on the interpreter's frames.
CalcValue* SumCommand(const CommandEntry* entry, CalcValue** args, int32_t count);

CalcValue* Stat1Command(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RegressionCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
// PredY (parameter 0) and PredX (1).
CalcValue* PredictCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
// The six tests and the six intervals; the parameter selects one (0 … 5).
CalcValue* TestCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* IntervalCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* AmortCommand(const CommandEntry* entry, CalcValue** args, int32_t count);

// The app record's two variable groups and its command group.
void InstallSpreadsheetCommands();

}  // namespace spreadsheet

// The Function app's analysis commands ROOT, EXTREMUM, ISECT, SLOPE and AREA, and the computations
// they share with the Plot view's function menu: the root search with its outcome rules and the
// signed area.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

namespace functionapp {

// The first error value among the count arguments, or null.
CalcValue* ArgFirstError(CalcValue** args, int32_t count);
// Argument i as an expression in X: a bare name of a definition variable gives its compiled
// definition (borrowed from the app), anything else the argument itself; an error value when the
// definition is missing.
CalcValue* ArgAsFunction(CalcValue** args, int32_t count, int32_t i);
// v as a real; false (out undefined) when v is no real number.
bool ArgAsReal(const CalcValue* v, BcdReal* out);

// The search on expr (mode 1: on its derivative) from guess: the x reached for the result kinds 0
// (root), 1 (extremum) and 3 (sign change at a pole), with exact only for the mode's own kind (0,
// or 1 in mode 1); else "No solution found" (39).
CalcValue* FunctionSolve(int32_t mode, int32_t exact, CalcValue* expr, const BcdReal& guess);

// ∫ of fn in X from lower to upper as a real; the undefined real when the integral has no real value.
void FunctionArea(BcdReal* result, CalcValue* fn, const BcdReal& lower, const BcdReal& upper);
// FunctionArea, and a defined area kept in the Function app's SignedArea.
void SignedAreaForPlot(BcdReal* result, CalcValue* fn, const BcdReal& lower, const BcdReal& upper);
// The entry whose call FunctionArea evaluates (the language's ∫; replaceable, null restores it).
const CommandEntry* AreaIntegralEntry();
void SetAreaIntegralEntry(const CommandEntry* entry);

CalcValue* RunExtremum(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIsect(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRoot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunArea(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSlope(const CommandEntry* entry, CalcValue** args, int32_t count);

// The command group's rows: EXTREMUM, ISECT, ROOT, AREA, SLOPE, then CHECK, UNCHECK, ISCHECK.
constexpr uint32_t FUNCTION_COMMAND_COUNT = 8;
extern const CommandEntry FUNCTION_COMMANDS[FUNCTION_COMMAND_COUNT];
// The Function record's command group becomes the table above.
void InstallFunctionCommands();

}  // namespace functionapp

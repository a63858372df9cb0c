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

// The statuses of a search: 0 root, 1 extremum, 2 extremum of the derivative, 3 sign change at a
// pole, 4 and 5 constant, 6 failure.
enum FunctionSolveStatus : int32_t {
  SOLVE_STATUS_ROOT = 0,
  SOLVE_STATUS_EXTREMUM = 1,
  SOLVE_STATUS_INFLECTION = 2,
  SOLVE_STATUS_POLE = 3,
  SOLVE_STATUS_CONSTANT_DERIVATIVE = 4,
  SOLVE_STATUS_CONSTANT = 5,
  SOLVE_STATUS_FAILED = 6,
};
// The finder's outcome (0, 41, 42, 43, other) as the status of mode 0 (roots) or 1 (extrema).
int32_t SolveStatusOf(int32_t mode, int32_t outcome);
// The search on expr (mode 1: on its derivative) from guess: the x reached for statuses 0, 1 and 3
// (with exact only for the mode's own status), else "No solution found" (39).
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

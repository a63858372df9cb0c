// The Solve app's reading of its checked equations: how many are checked, the list of their
// definitions, the two sides of one, and the names of the variables they use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CAppInstance;
struct CalcValue;

namespace solveapp {

constexpr uint32_t SOLVE_APP_INDEX = 1;
constexpr int32_t SOLVE_ENTRIES = 10;

// The Solve instance when it is the current app, else null.
CAppInstance* CurrentSolveApp();

// The number of set bits among bits 0-9 of the checked set.
int32_t CheckedEquationCount(CAppInstance* app);
// A new list (count 0) of the checked definitions in slot order; a slot whose text does not compile
// is skipped. Null without an app; an error value when the list cannot be made.
CalcValue* CheckedEquationList(CAppInstance* app);
// The n-th (from 0) of consecutive zero-terminated strings; the empty text past the last.
const char16_t* NthString(const char16_t* strings, uint32_t used, uint32_t n);
// Side 0 (left) or 1 (right) of the definition in slot i when it is an equation, else the undefined
// real; borrowed from the slot, or the constant undefined value.
CalcValue* EquationSide(CAppInstance* app, int32_t i, int32_t side);
// The entry index of the single checked equation, or -1 when not exactly one is checked.
int32_t SingleCheckedEntry(CAppInstance* app);
// The distinct variable names of the checked equations, in order of appearance.
std::vector<std::u16string> CheckedEquationNames(CAppInstance* app);

}  // namespace solveapp

// Solving in the Solve app's Numeric view: one checked equation for the selected variable by the
// root finder from the variable's value, several for the chosen variables by the CAS library's
// fsolve (its answer read whole before any variable changes); what "Info" and "Defn" show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/dcboperationsc.h"

struct CalcValue;

namespace solveapp {

constexpr uint32_t TEXT_BAD_GUESSES = 635;
constexpr uint32_t TEXT_CONSTANT = 755;
constexpr uint32_t TEXT_SOLVER_ERROR = 637;
constexpr uint32_t TEXT_NO_SOLUTION = 638;
constexpr uint32_t TEXT_SELECT_AS_MANY = 639;
constexpr uint32_t TEXT_ERROR_BASE = 647;
constexpr uint32_t TEXT_ZERO = 752;

// The root finder of one equation: the finder's code, x and the second point as it leaves them.
using SolveRootFinder = int (*)(CalcValue* equation, CalcValue* variable, const BcdReal* guess, BcdReal* x,
                                BcdReal* second);
// The CAS's answer to a text: 0 with its printed answer, else 1 when the text does not parse.
using SolveCasEvaluator = int32_t (*)(const char16_t* text, std::u16string* answer);
// Replace the finder and the CAS (tests); null restores the system's.
void SetSolveRootFinder(SolveRootFinder finder);
void SetSolveCasEvaluator(SolveCasEvaluator evaluator);

// "Solve", "Info" and "Defn".
void SolveAppSolve();
void SolveInfo();
void ShowSolveDefinitions();
// The text SolveInfo shows.
std::u16string SolveInfoText();

// The fsolve text for the checked equations, the chosen names and their guesses.
std::u16string FsolveText(CalcValue* equations, const std::vector<std::u16string>& names,
                          const std::vector<std::u16string>& guesses);
// The numbers of an fsolve answer for n variables, each checked before any is used; false when
// the answer is no list of n numbers.
bool ReadFsolveAnswer(const std::u16string& answer, size_t n, std::vector<std::u16string>* numbers);

// A real as the language reads it back: Standard, 12 digits, "-" and "E".
std::u16string PlainRealText(const BcdReal& x);
// name := x through the language; false when it refused.
bool AssignSolveVariable(const std::u16string& name, const BcdReal& x);
// The variable's real value; false when it has none.
bool SolveVariableValue(const std::u16string& name, BcdReal* out);

// The language's evaluation of a text, its answer let go of; false when it is an error.
bool EvaluateSolveText(const std::u16string& text);

}  // namespace solveapp

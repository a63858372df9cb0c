// The Solve app's Numeric view: a paged form with one field per variable of the checked equations
// (check boxes that choose the unknowns when several are checked), and its soft keys "Info",
// "Defn" and "Solve". One checked equation is solved for the selected variable by the root finder
// from the variable's value; several are solved together by the CAS library's fsolve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/dcboperationsc.h"

class Cdialog;
struct AppViewEntry;
struct CalcValue;
struct SoftKeySet;

namespace solveapp {

constexpr int32_t SOLVE_FIELDS_PER_PAGE = 12;
constexpr int32_t SOLVE_ONE_COLUMN_MOST = 6;
constexpr uint32_t SOLVE_NUMERIC_HELP = 352;
constexpr uint32_t SOLVE_NAME_UNITS = 65;  // the selected name kept at state byte 260, without its terminator

// State block bytes of the view.
constexpr uint32_t SOLVE_SELECTED_NAME = 260;
constexpr uint32_t SOLVE_ROW = 392;
constexpr uint32_t SOLVE_PAGE = 393;
constexpr uint32_t SOLVE_FLAG_COUNT = 396;
constexpr uint32_t SOLVE_FLAGS = 400;

// Texts of the view.
constexpr uint32_t TEXT_NO_EQUATION = 636;
constexpr uint32_t TEXT_NO_VARIABLE = 547;
constexpr uint32_t TEXT_VALUE_PROMPT = 544;
constexpr uint32_t TEXT_SELECT_PROMPT = 545;
constexpr uint32_t TEXT_BAD_GUESSES = 635;
constexpr uint32_t TEXT_CONSTANT = 755;
constexpr uint32_t TEXT_SOLVER_ERROR = 637;
constexpr uint32_t TEXT_NO_SOLUTION = 638;
constexpr uint32_t TEXT_SELECT_AS_MANY = 639;
constexpr uint32_t TEXT_ERROR_BASE = 647;
constexpr uint32_t TEXT_ZERO = 752;
constexpr uint32_t TEXT_NUMERIC_TITLE = 1342;

// Where field i of n lies on a screen of that width.
struct SolveFieldPlace {
  int32_t x = 0, y = 0, width = 0;
};
SolveFieldPlace PlaceSolveField(int32_t i, int32_t n, int32_t screenWidth);
// The room for label i of n (before the field, less the check box and 3 pixels with several).
int32_t SolveLabelRoom(int32_t i, int32_t n, int32_t screenWidth, bool checkBoxes);
// The label cut with "…" so that it and its colon fit the room in the form's label font.
std::u16string FitSolveLabel(const std::u16string& name, int32_t room);

// The root finder of one equation: the finder's code, x and the second point as it leaves them.
using SolveRootFinder = int (*)(CalcValue* equation, CalcValue* variable, const BcdReal* guess, BcdReal* x,
                                BcdReal* second);
// The CAS's answer to a text: 0 with its printed answer, else 1 when the text does not parse.
using SolveCasEvaluator = int32_t (*)(const char16_t* text, std::u16string* answer);
// Replace the finder and the CAS (tests); null restores the system's.
void SetSolveRootFinder(SolveRootFinder finder);
void SetSolveCasEvaluator(SolveCasEvaluator evaluator);

// Views table hooks of view 2.
int32_t OpenSolveNumView(const AppViewEntry* row);
void CloseSolveNumView(const AppViewEntry* next);
// The open form, null when none.
Cdialog* SolveNumForm();
// The variables the open form shows, in order.
const std::vector<std::u16string>& SolveNumNames();
// The index (among all the form's variables) of the selected one, -1 without a form.
int32_t SelectedSolveVariable();
// The form's callback.
int32_t SolveNumFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
const SoftKeySet* SolveNumKeys();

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

}  // namespace solveapp

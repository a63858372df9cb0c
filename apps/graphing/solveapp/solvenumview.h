// The Solve app's Numeric view: a paged form with one field per variable of the checked equations
// (check boxes that choose the unknowns when several are checked), and its soft keys "Info",
// "Defn" and "Solve" (solvesolving.h). The page, the selected row and the chosen variables live in
// the app's state block, so they outlive the view and a power-down.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

class Cdialog;
struct AppViewEntry;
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

// Whether variable k is one the user chose to solve for (several equations).
bool IsSolveVariableChosen(size_t k);
// The shown page's fields read again from the variables.
void RefreshSolveNumView();

}  // namespace solveapp

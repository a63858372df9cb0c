// The two-variable app's Symbolic view (the five analyses with their X, Y, fit-type and fit
// fields), its two-page Plot setup form and its "Fit" soft key, installed into the app's views.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

class CEQList;
class Cdialog;
struct EquationListDesc;
struct FormPage;
struct SoftKey;
struct CalcValue;

namespace Statistics2Var {

// Cells of an analysis' two lines (cellsPerLine 4).
constexpr int32_t SYMB_CELL_CHECK = 0, SYMB_CELL_LABEL = 1, SYMB_CELL_X = 2, SYMB_CELL_Y = 3;
constexpr int32_t SYMB_CELL_TYPE_LABEL = 4, SYMB_CELL_TYPE = 5, SYMB_CELL_FIT_LABEL = 6, SYMB_CELL_FIT = 7;

const EquationListDesc* Stat2VarSymbolicList();
CEQList* Stat2VarSymbolicView();
int32_t OpenStat2VarSymbolicView(const AppViewEntry* row);
void LeaveStat2VarSymbolicView(const AppViewEntry* next);

// The fit field: its text (the held equation, else the fit type's template), what typing stores
// (the user's own equation) and its clearing.
const char16_t* FitFieldText(int32_t analysis, int32_t editing);
CalcValue* StoreFitField(int32_t analysis, const char16_t* typed);
void ClearFitField(int32_t analysis);
// The fit-type chooser's set.
void SetFitTypeField(int32_t analysis, int32_t type);

// The Plot setup form: the mark choosers and the ranges and ticks, then the shared second page.
const FormPage* Stat2VarPlotSetupPage();
int32_t OpenStat2VarPlotSetup(const AppViewEntry* row);
// The names of the mark styles 0-4 as the choosers show them.
constexpr int32_t MARK_COUNT = 5;
extern const char16_t* const MARK_NAMES[MARK_COUNT];

// The "Fit" soft key ("Fit•" while the fit is shown): toggles bit 17 of the flags word, refused
// with the error flash while the desktop is hidden.
const SoftKey* FitSoftKey();
// Its action → true when the bit was toggled.
bool ToggleShowFit();

void InstallStatistics2VarViews();

}  // namespace Statistics2Var

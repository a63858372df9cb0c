// The one-variable app's Symbolic view (the five analyses with their data and frequency fields and
// plot-type choosers) and its Plot setup form, installed into the app's views table.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

class CEQList;
struct EquationListDesc;
struct FormPage;

namespace Statistics1Var {

// Cells of an analysis' first line and of its second.
constexpr int32_t SYMB_CELL_CHECK = 0, SYMB_CELL_LABEL = 1, SYMB_CELL_DATA = 2, SYMB_CELL_FREQ = 3;
constexpr int32_t SYMB_CELL_PLOT_LABEL = 1, SYMB_CELL_PLOT = 2;  // on the second line

const EquationListDesc* Stat1VarSymbolicList();
// The open Symbolic view's list (null when none).
CEQList* Stat1VarSymbolicView();
int32_t OpenStat1VarSymbolicView(const AppViewEntry* row);
void LeaveStat1VarSymbolicView(const AppViewEntry* next);

// The frequency field's operations (entry = analysis).
void StoreFrequencyField(int32_t analysis, CalcValue* value);
void ClearFrequencyField(int32_t analysis);
const char16_t* FrequencyFieldText(int32_t analysis, int32_t editing);
// The plot-type chooser's set and reset.
void SetPlotTypeField(int32_t analysis, int32_t type);
void ResetPlotTypeField(int32_t analysis);
// The list's mark of the frequency field follows the analysis' plot type.
void UpdateFrequencyMark(CEQList* list, int32_t analysis);

// The Plot setup form's first page: nine number fields on six rows.
const FormPage* Stat1VarPlotSetupPage();
int32_t OpenStat1VarPlotSetup(const AppViewEntry* row);
// The refusal text for a value of field f, or null.
const char16_t* Stat1VarPlotSetupRefusal(uint32_t field, const BcdReal* value);

// The Numeric view: the data editor on D1 … D0 with its "Stats" key.
int32_t OpenStat1VarEditor(const AppViewEntry* row);

// The Plot view (and view 6, split): the model of the first checked analysis' plot type, the
// histogram when none is checked.
uint16_t FirstCheckedPlotType(const void* state);
int32_t OpenStat1VarPlotView(const AppViewEntry* row);

void InstallStatistics1VarViews();

}  // namespace Statistics1Var

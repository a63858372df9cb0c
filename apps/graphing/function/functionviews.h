// The Function app's views: the Symbolic view (the equation list of F1 … F0 with check marks and
// the colour chooser), the Plot view and the two split views over the Function plot model, the
// Plot Setup and Num Setup forms; their open and leave hooks go into the app's views table.
#pragma once

#include <cstdint>

#include "apps/framework/equationviews.h"
#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct EquationListDesc;
struct FormPage;

namespace functionapp {

constexpr int32_t FUNCTION_SYMBOLIC_HELP = 56;
constexpr int32_t FUNCTION_PLOT_SETUP_HELP = 58;
constexpr int32_t FUNCTION_NUM_SETUP_HELP = 60;

// The shared Symbolic view's names, as the apps built on this one use them.
using ::EquationSymbolicList;
using ::OpenEquationSymbolicView;
using ::SymbolicViewKind;
int32_t OpenFunctionSymbolicView(const AppViewEntry* row);
void LeaveFunctionSymbolicView(const AppViewEntry* next);
// Views 1, 6 and 7: the plot in mode 0, 1 and 2.
int32_t OpenFunctionPlotView(const AppViewEntry* row);
// View 2: the table of the checked functions over the Num settings ("Independent Variable X").
int32_t OpenFunctionNumericView(const AppViewEntry* row);
int32_t OpenFunctionPlotSetup(const AppViewEntry* row);
int32_t OpenFunctionNumSetup(const AppViewEntry* row);

// The descriptions the views are built from.
const EquationListDesc* FunctionSymbolicList();
const FormPage* FunctionPlotSetupPage();
const FormPage* FunctionNumSetupPage();
// The message that refuses a plot setup field (0 X Rng min … 5 Y Tick), null when it is accepted.
const char16_t* PlotSetupRefusal(uint32_t field, const BcdReal* value);

// The views table's rows of the Function app get their hooks.
void InstallFunctionViews();

}  // namespace functionapp

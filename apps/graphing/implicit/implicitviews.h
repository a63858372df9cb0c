// The relation app's views: the Symbolic view (the equation list of V1 … V0 with their check
// marks), the Plot view and its split detail over the relation plot model, and the Plot Setup
// and Num Setup forms; their hooks go into the app's views table.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct FormPage;
class Cdialog;
struct EquationListDesc;

namespace implicitapp {

constexpr int32_t IMPLICIT_SYMBOLIC_HELP = 76;
constexpr int32_t IMPLICIT_PLOT_SETUP_HELP = 81;
constexpr int32_t IMPLICIT_NUM_SETUP_HELP = 84;

int32_t OpenImplicitSymbolicView(const AppViewEntry* row);
void LeaveImplicitSymbolicView(const AppViewEntry* next);
// Views 1 and 6: the plot in mode 0 and 1.
int32_t OpenImplicitPlotView(const AppViewEntry* row);
int32_t OpenImplicitPlotSetup(const AppViewEntry* row);
int32_t OpenImplicitNumSetup(const AppViewEntry* row);

// The Num Setup form (Num Type, then the starts, steps and zooms of X and Y) and its events.
const FormPage* ImplicitNumSetupPage();
int32_t ImplicitNumSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// The message that refuses a num setup field (0 X start … 5 Y zoom), null when it is accepted.
const char16_t* NumSetupRefusal(uint32_t field, const BcdReal& value);

const EquationListDesc* ImplicitSymbolicList();

// The views table's rows of the app get their hooks.
void InstallImplicitApp();

}  // namespace implicitapp

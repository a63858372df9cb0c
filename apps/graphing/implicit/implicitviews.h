// The relation app's views: the Symbolic view (the equation list of V1 … V0 with their check
// marks), the Plot view and its split detail over the relation plot model, and the Plot Setup
// form; their hooks go into the app's views table.
#pragma once

#include <cstdint>

struct AppViewEntry;
struct EquationListDesc;

namespace implicitapp {

constexpr int32_t IMPLICIT_SYMBOLIC_HELP = 76;
constexpr int32_t IMPLICIT_PLOT_SETUP_HELP = 81;

int32_t OpenImplicitSymbolicView(const AppViewEntry* row);
void LeaveImplicitSymbolicView(const AppViewEntry* next);
// Views 1 and 6: the plot in mode 0 and 1.
int32_t OpenImplicitPlotView(const AppViewEntry* row);
int32_t OpenImplicitPlotSetup(const AppViewEntry* row);

const EquationListDesc* ImplicitSymbolicList();

// The views table's rows of the app get their hooks.
void InstallImplicitApp();

}  // namespace implicitapp

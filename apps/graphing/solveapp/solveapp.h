// The Solve app's part above the framework: its views' hooks and its command table, put in place
// in the app's record at start-up.
#pragma once

#include <cstdint>

struct AppViewEntry;
struct FormPage;

namespace solveapp {

constexpr int32_t SOLVE_SYMBOLIC_HELP = 349;
constexpr uint32_t SOLVE_PLOT_SETUP_HELP = 351;

int32_t OpenSolveSymbolicView(const AppViewEntry* row);
// Views 1 and 6: the plot in mode 0 and 1.
int32_t OpenSolvePlotView(const AppViewEntry* row);
int32_t OpenSolvePlotSetup(const AppViewEntry* row);
// The Plot Setup form of the app: the Function app's fields over the same words, with its own help.
const FormPage* SolvePlotSetupPage();

void InstallSolveApp();

}  // namespace solveapp

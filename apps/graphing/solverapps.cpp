/*
 * Registers the Linear Solver and Triangle Solver apps with the framework. Each public installer
 * gathers its app's variable groups, commands, default state and form hooks and passes them to
 * InstallSolver, which fills the app's record and two view rows. The two apps differ only in those
 * arguments; Symbolic Setup uses the same hooks and help topic for both.
 */
#include "apps/graphing/solverapps.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/appvargroups.h"
#include "apps/graphing/linearsolver/linearsolver.h"
#include "apps/graphing/solverforms.h"
#include "apps/graphing/trianglesolver/trianglesolver.h"

namespace {

constexpr uint32_t LINEAR_SOLVER_INDEX = 9;
constexpr uint32_t TRIANGLE_SOLVER_INDEX = 10;
constexpr uint32_t HELP_LINEAR_SOLVER_FORM = 356;
constexpr uint32_t HELP_TRIANGLE_FORM = 375;
constexpr uint32_t HELP_SYMBOLIC_SETUP = 12;

constexpr AppVarGroup LINEAR_SOLVER_COMMAND_GROUP = {APP_GROUP_COMMANDS, 3, LINEAR_SOLVER_COMMAND_ENTRIES, 0};
// The 6 must match the length of TRIANGLE_SOLVER_COMMAND_ENTRIES, as must the 7 for the numeric
// entries below.
constexpr AppVarGroup TRIANGLE_SOLVER_COMMAND_GROUP = {APP_GROUP_COMMANDS, 6, TRIANGLE_SOLVER_COMMAND_ENTRIES, 0};

// Both apps: their record, their own Numeric view and the shared Symbolic Setup page.
void InstallSolver(uint32_t index, AppStartHook start, const AppVarGroup (&groups)[2], const AppVarGroup* commands,
                   const uint8_t* defaults, AppViewOpenHook openForm, AppViewLeaveHook leaveForm, uint32_t formHelp) {
  AppHooks hooks;
  hooks.startHook = start;
  // Fixed at 2, which the parameter's array type enforces at compile time.
  hooks.varGroupCount = 2;
  hooks.varGroups = groups;
  hooks.commandGroup = commands;
  hooks.defaultState = defaults;
  InstallAppHooks(index, hooks);
  SetViewRowHooks(index, APP_VIEW_NUMERIC, openForm, leaveForm, formHelp);
  SetViewRowHooks(index, APP_VIEW_SYMBOLIC_SETUP, OpenSolverSymbolicSetup, LeaveSolverSymbolicSetup,
                  HELP_SYMBOLIC_SETUP);
}

}  // namespace

void InstallLinearSolverApp() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static const AppVarGroup groups[2] = {{APP_GROUP_NUMERIC, 2, LINEAR_SOLVER_NUMERIC_ENTRIES, 0}, APP_MODES_GROUP};
  InstallSolver(LINEAR_SOLVER_INDEX, LinearSolverStart, groups, &LINEAR_SOLVER_COMMAND_GROUP, LINEAR_SYSTEM_DEFAULT,
                OpenLinearSolverForm, LeaveLinearSolverForm, HELP_LINEAR_SOLVER_FORM);
}

void InstallTriangleSolverApp() {
  // Static because the hooks carry the array's address, not its contents, so it has to outlive
  // this call.
  static const AppVarGroup groups[2] = {{APP_GROUP_NUMERIC, 7, TRIANGLE_SOLVER_NUMERIC_ENTRIES, 0}, APP_MODES_GROUP};
  InstallSolver(TRIANGLE_SOLVER_INDEX, TriangleSolverStart, groups, &TRIANGLE_SOLVER_COMMAND_GROUP,
                TRIANGLE_STATE_DEFAULT, OpenTriangleForm, LeaveTriangleForm, HELP_TRIANGLE_FORM);
}

void InstallSolverApps() {
  InstallLinearSolverApp();
  InstallTriangleSolverApp();
}

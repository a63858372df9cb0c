/*
 * Builds the four-entry command table and points the Solve command group at it. The table has
 * static storage, so the group can keep the bare pointer.
 */
#include "apps/graphing/solveapp/solvecommands.h"

#include "apps/framework/appvargroups.h"
#include "apps/framework/equationtemplate.h"
#include "language/cmds/handlers_calculus.h"

namespace solveapp {

namespace {

constexpr uint16_t FEATURE_SOLVE = 33;

// Two to four arguments, the guesses evaluated before the call: FNROOT's own argument rules.
constexpr CommandEntry SolveEntry() {
  // Value initialisation zeroes the fields that are not set below.
  CommandEntry e{};
  e.name = u"SOLVE";
  e.run = RunFnRoot;
  e.minArgs = 2;
  e.maxArgs = 4;
  // Bits 2 and 3, counted from zero, mark the third and fourth arguments, which are the optional
  // guesses. The first two reach RunFnRoot unevaluated.
  e.evaluateMask = 0x000C;
  e.kindFlags = EQ_ENTRY_KIND;
  e.category = EQ_ENTRY_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = FEATURE_SOLVE;
  return e;
}

}  // namespace

const CommandEntry SOLVE_COMMANDS[SOLVE_COMMAND_COUNT] = {
    SolveEntry(),
    EquationCommandEntry(EQ_COMMAND_CHECK, FEATURE_SOLVE),
    EquationCommandEntry(EQ_COMMAND_UNCHECK, FEATURE_SOLVE),
    EquationCommandEntry(EQ_COMMAND_ISCHECK, FEATURE_SOLVE),
};

void InstallSolveCommands() {
  SOLVE_COMMAND_GROUP.entries = SOLVE_COMMANDS;
  SOLVE_COMMAND_GROUP.entryCount = SOLVE_COMMAND_COUNT;
}

}  // namespace solveapp

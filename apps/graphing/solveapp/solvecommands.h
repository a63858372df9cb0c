// The Solve app's command group: SOLVE, which is the root finder of FNROOT under the app's name,
// then CHECK, UNCHECK and ISCHECK.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"

namespace solveapp {

constexpr uint32_t SOLVE_COMMAND_COUNT = 4;
extern const CommandEntry SOLVE_COMMANDS[SOLVE_COMMAND_COUNT];
// The Solve record's command group becomes the table above.
void InstallSolveCommands();

}  // namespace solveapp

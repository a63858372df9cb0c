// The two solver apps install their start hooks, variables, commands, default blocks and views into
// the framework's built-in tables; called once at start-up (and by the tests that need the apps).
#pragma once

void InstallLinearSolverApp();
void InstallTriangleSolverApp();
void InstallSolverApps();

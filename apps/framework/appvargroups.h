// The variable groups and the command group of each built-in app, as its AppRecord lists them:
// the Modes group in every app; the plot setup block and the plot extras of the graphing and
// statistics apps; the Numeric settings of Function, Parametric, Polar, Sequence and Razedevi
// Vivoduzo; the definitions and CHECK, UNCHECK, ISCHECK of the equation apps. Groups whose
// handlers belong to an app of their own (statistics results and columns, the solvers, Finance,
// Inference, Spreadsheet, Geometry, the Sequence definitions) come with those apps.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

// The caption texts of the groups.
constexpr uint32_t APP_GROUP_RESULTS = 760;
constexpr uint32_t APP_GROUP_SYMBOLIC = 758;
constexpr uint32_t APP_GROUP_PLOT = 757;
constexpr uint32_t APP_GROUP_NUMERIC = 759;
constexpr uint32_t APP_GROUP_MODES = 1129;
constexpr uint32_t APP_GROUP_COMMANDS = 122;

// Menu grids: byte 0 columns, byte 1 rows, bytes 2 and 3 30 and 30.
constexpr uint32_t AppMenuGrid(uint32_t columns, uint32_t rows) { return columns | rows << 8 | 30u << 16 | 30u << 24; }

// The Modes group every app lists last; an app library that installs its own groups ends with it.
extern const AppVarGroup APP_MODES_GROUP;

// Per app: its variable groups (searched from the last) with their count, and its command group
// when it has one. Plain addresses and constants, so the records can refer to them in constant
// initialisation.
constexpr uint32_t FUNCTION_VAR_GROUP_COUNT = 5;
extern const AppVarGroup FUNCTION_VAR_GROUPS[FUNCTION_VAR_GROUP_COUNT];
// CHECK, UNCHECK, ISCHECK until the Function app (apps/graphing/function) puts its whole command
// table in place at start-up: its analysis commands run above the framework.
extern AppVarGroup FUNCTION_COMMAND_GROUP;
constexpr uint32_t SOLVE_VAR_GROUP_COUNT = 3;
extern const AppVarGroup SOLVE_VAR_GROUPS[SOLVE_VAR_GROUP_COUNT];
// CHECK, UNCHECK, ISCHECK until the Solve app (apps/graphing/solveapp) puts its table with SOLVE in place.
extern AppVarGroup SOLVE_COMMAND_GROUP;
constexpr uint32_t ONEVAR_VAR_GROUP_COUNT = 2;
extern const AppVarGroup ONEVAR_VAR_GROUPS[ONEVAR_VAR_GROUP_COUNT];
extern const AppVarGroup ONEVAR_COMMAND_GROUP;
constexpr uint32_t TWOVAR_VAR_GROUP_COUNT = 2;
extern const AppVarGroup TWOVAR_VAR_GROUPS[TWOVAR_VAR_GROUP_COUNT];
extern const AppVarGroup TWOVAR_COMMAND_GROUP;
constexpr uint32_t INFERENCE_VAR_GROUP_COUNT = 1;
extern const AppVarGroup INFERENCE_VAR_GROUPS[INFERENCE_VAR_GROUP_COUNT];
constexpr uint32_t PARAMETRIC_VAR_GROUP_COUNT = 4;
extern const AppVarGroup PARAMETRIC_VAR_GROUPS[PARAMETRIC_VAR_GROUP_COUNT];
extern const AppVarGroup PARAMETRIC_COMMAND_GROUP;
constexpr uint32_t POLAR_VAR_GROUP_COUNT = 4;
extern const AppVarGroup POLAR_VAR_GROUPS[POLAR_VAR_GROUP_COUNT];
extern const AppVarGroup POLAR_COMMAND_GROUP;
constexpr uint32_t SEQUENCE_VAR_GROUP_COUNT = 3;
extern const AppVarGroup SEQUENCE_VAR_GROUPS[SEQUENCE_VAR_GROUP_COUNT];
extern const AppVarGroup SEQUENCE_COMMAND_GROUP;
constexpr uint32_t FINANCE_VAR_GROUP_COUNT = 1;
extern const AppVarGroup FINANCE_VAR_GROUPS[FINANCE_VAR_GROUP_COUNT];
constexpr uint32_t LINEAR_SOLVER_VAR_GROUP_COUNT = 1;
extern const AppVarGroup LINEAR_SOLVER_VAR_GROUPS[LINEAR_SOLVER_VAR_GROUP_COUNT];
constexpr uint32_t TRIANGLE_SOLVER_VAR_GROUP_COUNT = 1;
extern const AppVarGroup TRIANGLE_SOLVER_VAR_GROUPS[TRIANGLE_SOLVER_VAR_GROUP_COUNT];
constexpr uint32_t DIZAZI_VAR_GROUP_COUNT = 1;
extern const AppVarGroup DIZAZI_VAR_GROUPS[DIZAZI_VAR_GROUP_COUNT];
constexpr uint32_t RAVUVIREV_VAR_GROUP_COUNT = 1;
extern const AppVarGroup RAVUVIREV_VAR_GROUPS[RAVUVIREV_VAR_GROUP_COUNT];
constexpr uint32_t RUDI_VAR_GROUP_COUNT = 1;
extern const AppVarGroup RUDI_VAR_GROUPS[RUDI_VAR_GROUP_COUNT];
constexpr uint32_t DEDERIZUZOVO_VAR_GROUP_COUNT = 1;
extern const AppVarGroup DEDERIZUZOVO_VAR_GROUPS[DEDERIZUZOVO_VAR_GROUP_COUNT];
constexpr uint32_t GEOMETRY_VAR_GROUP_COUNT = 1;
extern const AppVarGroup GEOMETRY_VAR_GROUPS[GEOMETRY_VAR_GROUP_COUNT];
constexpr uint32_t SPREADSHEET_VAR_GROUP_COUNT = 1;
extern const AppVarGroup SPREADSHEET_VAR_GROUPS[SPREADSHEET_VAR_GROUP_COUNT];
constexpr uint32_t RAZEDEVI_VAR_GROUP_COUNT = 4;
extern const AppVarGroup RAZEDEVI_VAR_GROUPS[RAZEDEVI_VAR_GROUP_COUNT];
extern const AppVarGroup RAZEDEVI_COMMAND_GROUP;

// The one-variable app's variable groups and commands put in the framework's records at start-up.
#include "apps/framework/appvargroups.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/stateditor/editorviews.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics1var/stat1varviews.h"

namespace Statistics1Var {

namespace {

constexpr uint16_t FEATURE = 44;
constexpr uint32_t GRID_KEYPAD = AppMenuGrid(3, 4);

// The store handler is null, so these entries offer recall only.
constexpr CommandEntry Result(const char16_t* name, int32_t index) {
  return AppVarEntry(name, RecallResult, nullptr, index, FEATURE);
}

// The table order is free, because each row carries its own record position; MinVal, for instance,
// passes 6.
constexpr CommandEntry RESULT_ENTRIES[RESULT_COUNT] = {
    Result(u"NbItem", RESULT_N),        Result(u"MinVal", RESULT_MIN), Result(u"Q\u2081", RESULT_Q1),
    Result(u"MedVal", RESULT_MEDIAN),   Result(u"Q\u2083", RESULT_Q3), Result(u"MaxVal", RESULT_MAX),
    Result(u"\u03A3X", RESULT_SUM),     Result(u"\u03A3X2", RESULT_SUM2), Result(u"MeanX", RESULT_MEAN),
    Result(u"sX", RESULT_SX),           Result(u"\u03C3X", RESULT_SIGMA), Result(u"serrX", RESULT_SERR),
};

// The parameter is the zero-based analysis, so H1 passes 0. One optional argument is allowed,
// which RecallStatAnalysis and StoreStatAnalysis receive.
constexpr CommandEntry Analysis(const char16_t* name, int32_t a) {
  CommandEntry e = AppVarEntry(name, RecallAnalysis, StoreAnalysis, a, FEATURE);
  e.maxArgs = 1;
  return e;
}
constexpr CommandEntry AnalysisType(const char16_t* name, int32_t a) {
  return AppVarEntry(name, RecallAnalysisType, StoreAnalysisType, a, FEATURE);
}

constexpr CommandEntry SYMBOLIC_ENTRIES[10] = {
    Analysis(u"H1", 0),         Analysis(u"H2", 1),         Analysis(u"H3", 2),         Analysis(u"H4", 3),
    Analysis(u"H5", 4),         AnalysisType(u"H1Type", 0), AnalysisType(u"H2Type", 1), AnalysisType(u"H3Type", 2),
    AnalysisType(u"H4Type", 3), AnalysisType(u"H5Type", 4),
};

// Commands whose name argument is read unevaluated.
constexpr CommandEntry Command(const char16_t* name, RunHandler run, uint8_t minArgs, uint8_t maxArgs) {
  // Starts from a check command's row so that the fields not set below keep that row's values.
  CommandEntry e = EquationCommandEntry(EQ_COMMAND_CHECK, FEATURE);
  e.name = name;
  e.run = run;
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  // With no mask bit set, no argument is evaluated first, so H1 reaches the handler as a name and
  // not as its contents.
  e.evaluateMask = 0;
  return e;
}

// Three commands of this app come first, then the three shared check commands.
const CommandEntry COMMAND_ENTRIES[6] = {
    Command(u"Do1VStats", RunDo1VStats, 0, 1), Command(u"SetSample", RunSetSample, 2, 2),
    Command(u"SetFreq", RunSetFreq, 2, 2),     ONEVAR_CHECK_COMMANDS[0],
    ONEVAR_CHECK_COMMANDS[1],                  ONEVAR_CHECK_COMMANDS[2],
};
// The count must equal the length of COMMAND_ENTRIES.
const AppVarGroup COMMAND_GROUP = {APP_GROUP_COMMANDS, 6, COMMAND_ENTRIES, 0};

}  // namespace

void InstallStatistics1VarApp() {
  // Made here, not at static initialisation: the plot and modes groups are another unit's.
  static const AppVarGroup VAR_GROUPS[statistics::STAT_VAR_GROUP_COUNT] = {
      {APP_GROUP_RESULTS, RESULT_COUNT, RESULT_ENTRIES, 0},
      {APP_GROUP_SYMBOLIC, 10, SYMBOLIC_ENTRIES, 0},
      ONEVAR_VAR_GROUPS[0],
      {APP_GROUP_NUMERIC, statistics::COLUMN_COUNT, statistics::STAT1VAR_COLUMN_ENTRIES, GRID_KEYPAD},
      APP_MODES_GROUP,
  };
  // VAR_GROUPS and COMMAND_GROUP are handed over by address and both have static storage, so the
  // pointers stay valid after this function returns.
  statistics::InstallStatAnalysisApp(&ANALYSIS_APP, VAR_GROUPS, &COMMAND_GROUP);
  InstallStatistics1VarViews();
  statistics::InstallStatEditorViews();
}

}  // namespace Statistics1Var

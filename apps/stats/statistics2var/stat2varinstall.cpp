// The two-variable app's variable groups and commands put in the framework's records at start-up.
#include "apps/framework/appvargroups.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/stat2varplotmodel.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "apps/stats/statistics2var/stat2varviews.h"

namespace Statistics2Var {

namespace {

// This number goes into each entry built here and into ANALYSIS_APP, so the variables, the
// commands and the app record name one feature.
constexpr uint16_t FEATURE = 75;
constexpr uint32_t GRID_KEYPAD = AppMenuGrid(3, 4);

// The fit word gives the type and the type gives the row of FIT_TYPES, so the points needed change
// as soon as another fit type is chosen.
int32_t MinimumPoints(const void* state, int32_t analysis) {
  return FIT_TYPES[FitTypeOfWord(FitWordOf(state, analysis))].minimumPoints;
}

// The index is what RecallResult later finds in the entry's parameter and uses to pick a value
// from the results cache. Null stands where Analysis passes a store handler, because results are
// computed and cannot be stored.
constexpr CommandEntry Result(const char16_t* name, int32_t index) {
  return AppVarEntry(name, RecallResult, nullptr, index, FEATURE);
}

// Rows carry their own result index, so this order is free to differ from that of the
// index-ordered label tables: NbItem is first here, while "n" is last there.
constexpr CommandEntry RESULT_ENTRIES[PUBLISHED_RESULTS] = {
    Result(u"NbItem", RESULT_N),          Result(u"Corr", RESULT_CORR),
    Result(u"CoefDet", RESULT_COEF_DET),  Result(u"sCov", RESULT_SCOV),
    Result(u"\u03C3Cov", RESULT_SIGMA_COV), Result(u"\u03A3XY", RESULT_SUM_XY),
    Result(u"MeanX", RESULT_MEAN_X),      Result(u"\u03A3X", RESULT_SUM_X),
    Result(u"\u03A3X2", RESULT_SUM_X2),   Result(u"sX", RESULT_SX),
    Result(u"\u03C3X", RESULT_SIGMA_X),   Result(u"serrX", RESULT_SERR_X),
    Result(u"MeanY", RESULT_MEAN_Y),      Result(u"\u03A3Y", RESULT_SUM_Y),
    Result(u"\u03A3Y2", RESULT_SUM_Y2),   Result(u"sY", RESULT_SY),
    Result(u"\u03C3Y", RESULT_SIGMA_Y),   Result(u"serrY", RESULT_SERR_Y),
};

// One optional argument is allowed, which RecallAnalysis and StoreAnalysis hand on to the shared
// code. The analysis number counts from 0, so S1 carries 0.
constexpr CommandEntry Analysis(const char16_t* name, int32_t a) {
  CommandEntry e = AppVarEntry(name, RecallAnalysis, StoreAnalysis, a, FEATURE);
  e.maxArgs = 1;
  return e;
}
constexpr CommandEntry AnalysisType(const char16_t* name, int32_t a) {
  return AppVarEntry(name, RecallAnalysisType, StoreAnalysisType, a, FEATURE);
}

// Names count from 1 and parameters from 0: S3 and S3Type both carry 2 and so reach the same
// analysis.
constexpr CommandEntry SYMBOLIC_ENTRIES[10] = {
    Analysis(u"S1", 0),         Analysis(u"S2", 1),         Analysis(u"S3", 2),         Analysis(u"S4", 3),
    Analysis(u"S5", 4),         AnalysisType(u"S1Type", 0), AnalysisType(u"S2Type", 1), AnalysisType(u"S3Type", 2),
    AnalysisType(u"S4Type", 3), AnalysisType(u"S5Type", 4),
};

// The framework's check-command entry supplies the fields not set here. A mask of 0xFFFF has the
// number for PredX evaluated before the call, while 0 passes an analysis name through untouched.
constexpr CommandEntry Command(const char16_t* name, RunHandler run, uint8_t minArgs, uint8_t maxArgs,
                               uint16_t evaluateMask) {
  CommandEntry e = EquationCommandEntry(EQ_COMMAND_CHECK, FEATURE);
  e.name = name;
  e.run = run;
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.evaluateMask = evaluateMask;
  return e;
}

// The names of Resid, Do2VStats and the Set commands are read unevaluated.
const CommandEntry COMMAND_ENTRIES[9] = {
    Command(u"PredX", RunPredX, 1, 1, 0xFFFF),      Command(u"PredY", RunPredY, 1, 1, 0xFFFF),
    Command(u"Resid", RunResid, 0, 1, 0),           Command(u"Do2VStats", RunDo2VStats, 0, 1, 0),
    Command(u"SetIndep", RunSetIndep, 2, 2, 0),     Command(u"SetDepend", RunSetDepend, 2, 2, 0),
    TWOVAR_CHECK_COMMANDS[0],                       TWOVAR_CHECK_COMMANDS[1],
    TWOVAR_CHECK_COMMANDS[2],
};
// The count must match COMMAND_ENTRIES: six commands of this app and three shared check commands
// make 9.
const AppVarGroup COMMAND_GROUP = {APP_GROUP_COMMANDS, 9, COMMAND_ENTRIES, 0};

}  // namespace

// The shared statistics code works on this app through this record. RESULTS_CACHE is a byte offset
// into the app's state, and u'S' is the same prefix that AnalysisOfName uses.
const statistics::StatAnalysisApp ANALYSIS_APP = {APP_INDEX, u'S', RESULTS_CACHE, RESULT_RECORD_BYTES, FEATURE,
                                                  ComputeFit2Var, MinimumPoints};

void InstallStatistics2VarApp() {
  // Made here, not at static initialisation: the plot and modes groups are another unit's.
  static const AppVarGroup VAR_GROUPS[statistics::STAT_VAR_GROUP_COUNT] = {
      {APP_GROUP_RESULTS, PUBLISHED_RESULTS, RESULT_ENTRIES, 0},
      {APP_GROUP_SYMBOLIC, 10, SYMBOLIC_ENTRIES, 0},
      TWOVAR_VAR_GROUPS[0],
      {APP_GROUP_NUMERIC, statistics::COLUMN_COUNT, statistics::STAT2VAR_COLUMN_ENTRIES, GRID_KEYPAD},
      APP_MODES_GROUP,
  };
  // Both group tables have static storage, so their addresses stay valid after this function
  // returns.
  statistics::InstallStatAnalysisApp(&ANALYSIS_APP, VAR_GROUPS, &COMMAND_GROUP);
  InstallStatistics2VarViews();
  InstallStat2VarPlotViews();
}

}  // namespace Statistics2Var

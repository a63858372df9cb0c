// The one-variable statistics app: its analyses H1 … H5 computed into the results cache and the
// result variables, its Symbolic variables and commands, and its start-up installation.
#pragma once

#include <cstdint>

#include "apps/stats/statistics/statanalyses.h"
#include "language/cmds/commandentry.h"
#include "numbers/packed.h"

struct CAppInstance;

namespace Statistics1Var {

constexpr uint32_t APP_INDEX = 2;
constexpr int32_t RESULT_COUNT = 12;
constexpr uint32_t RESULT_RECORD_BYTES = 104;  // index byte, 7 spare, twelve PackedReal
constexpr uint32_t RESULTS_CACHE = 368;
constexpr uint32_t HWIDTH_OFFSET = 320, HMIN_OFFSET = 336, HMAX_OFFSET = 352;

// Result indices (positions in a record).
enum ResultIndex : int32_t {
  RESULT_MEAN = 0, RESULT_SX = 1, RESULT_SIGMA = 2, RESULT_SERR = 3, RESULT_SUM = 4, RESULT_SUM2 = 5,
  RESULT_MIN = 6, RESULT_Q1 = 7, RESULT_MEDIAN = 8, RESULT_Q3 = 9, RESULT_MAX = 10, RESULT_N = 11,
};
// The statistics view's row r shows result STATS_VIEW_ROWS[r].
extern const int32_t STATS_VIEW_ROWS[RESULT_COUNT];
// Its short labels and descriptions, in row order.
extern const char16_t* const STATS_ROW_LABELS[RESULT_COUNT];
extern const char16_t* const STATS_ROW_DESCRIPTIONS[RESULT_COUNT];

// The plot names shown for the types 0-5.
constexpr int32_t PLOT_TYPE_COUNT = 6;
extern const char16_t* const PLOT_TYPE_NAMES[PLOT_TYPE_COUNT];
// The plot type of analysis a (0-5).
uint16_t PlotType(const void* state, int32_t analysis);
// Sets it (clamped to the table) and clears the up-to-date bit.
void SetPlotType(CAppInstance* instance, int32_t analysis, uint16_t type);
inline bool PlotTypeTakesFrequency(uint16_t type) { return type <= 1; }

// Result index i of the record at record (104 bytes).
PackedReal ResultOf(const uint8_t* record, int32_t index);

// The app's analyses as the shared routines reach them.
extern const statistics::StatAnalysisApp ANALYSIS_APP;

// One prepared analysis into record `slot` of results (slot 0 also fills the cache and sets the
// up-to-date bit) → 0 or an error code. sortIndex (may be null) receives the sorted rows; the
// caller then frees it with MemFree.
int32_t ComputeColumnStats(void* state, int32_t analysis, int32_t slot, uint8_t* results, int32_t** sortIndex);
// Every checked analysis in analysis order into a new array (*records of *count records; the
// caller frees it with MemFree) → 0 or an error code; *failing the analysis to blame, or -1. On
// failure the cache and the up-to-date bit are as they were.
int32_t ComputeCheckedAnalyses(CAppInstance* instance, uint8_t** records, int32_t* count, int32_t* failing);
// The analysis a plot of that type draws → 0, 61, 62 (with *analysis) or 32; prepares the
// current app's analyses.
int32_t FindStatAnalysisForColumn(int32_t plotType, int32_t* analysis);

// The analysis number of an unevaluated name whose own part begins "H" and a digit 1 to 5 →
// 0-4, or -1.
int32_t AnalysisOfName(const CalcValue* name);

// The definition of slot (0 data, 1 frequency) of analysis a stored as a store into H1 … H5
// stores it (a string's text kept, an empty string clearing and unchecking) → the language's
// answer.
CalcValue* StoreAnalysisSlot(CAppInstance* instance, int32_t analysis, int32_t slot, CalcValue* value);

// The variable and command rows.
CalcValue* RecallResult(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallAnalysis(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAnalysis(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RecallAnalysisType(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAnalysisType(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RunDo1VStats(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSetSample(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSetFreq(const CommandEntry* entry, CalcValue** args, int32_t count);

// The app's groups, commands and view rows put in place (start-up, before any instance).
void InstallStatistics1VarApp();

}  // namespace Statistics1Var

/*
 * Computes the one-variable summaries of the analyses H1 to H5 and backs the app's result
 * variables, analysis variables and commands. ComputeColumnStats reads one prepared analysis
 * through row callbacks, first for the sums and then in sorted order for the quartiles, and writes
 * a fixed-size record. The shared statistics routines reach it through ANALYSIS_APP. The record of
 * slot 0 is also copied into the app state, and RecallResult reads that copy after having the
 * results made current. A change of plot type clears the up-to-date bit.
 */
#include "apps/stats/statistics1var/stat1var.h"

#include <cstring>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/numbertext.h"
#include "numbers/stats.h"
#include "numbers/valueconversions.h"

namespace Statistics1Var {

using namespace statistics;

// The view order differs from the record order: row 0 shows result 11 (the count) and row 8 shows
// result 0 (the mean). The label and description tables below follow the row order, so the three
// tables must be changed together.
const int32_t STATS_VIEW_ROWS[RESULT_COUNT] = {RESULT_N,   RESULT_MIN, RESULT_Q1,   RESULT_MEDIAN,
                                               RESULT_Q3,  RESULT_MAX, RESULT_SUM,  RESULT_SUM2,
                                               RESULT_MEAN, RESULT_SX, RESULT_SIGMA, RESULT_SERR};
const char16_t* const STATS_ROW_LABELS[RESULT_COUNT] = {
    u"n", u"Min", u"Q1", u"Med", u"Q3", u"Max", u"\u03A3X", u"\u03A3X\u00B2", u"x\u0304", u"sX", u"\u03C3X", u"serrX"};
const char16_t* const STATS_ROW_DESCRIPTIONS[RESULT_COUNT] = {
    u"Number of items", u"Minimum value", u"Lower quartile", u"Median", u"Upper quartile", u"Maximum value",
    u"Sum of X", u"Sum of X\u00B2", u"Mean of X", u"Sample standard deviation of X",
    u"Population standard deviation of X", u"Standard error of sample X"};
// Indexed by the stored type, which starts at 0. The type variables count from 1, so a histogram
// is 0 here and 1 when recalled.
const char16_t* const PLOT_TYPE_NAMES[PLOT_TYPE_COUNT] = {u"Histogram", u"BoxWhisker", u"Normal Probability",
                                                          u"Line", u"Bar", u"Pareto"};

namespace {

const StatLayout& Layout() { return *StatLayoutOf(APP_INDEX); }

// Gives null for an entry of another app, so the handlers below refuse it or pass the null on to
// the shared routines.
CAppInstance* OneVarOf(const CommandEntry* entry) {
  CAppInstance* app = AppOfEntry(entry);
  return app && app->header.appIndex == APP_INDEX ? app : nullptr;
}

// Byte 0 of a record is the analysis number and the packed reals start at byte 8. The last one,
// index 11, takes bytes 96 to 103 and so ends the 104-byte record.
void SetResult(uint8_t* record, int32_t index, const BcdReal& x) {
  PackedRealToBytes(PackedReal{BcdToPacked(&x)}, record + 8 + 8 * index);
}

// The rows of one analysis as the engine reads them.
struct AnalysisRows {
  const void* state;
  int32_t analysis;
  int32_t count;
  // Null until the first pass has succeeded; RowByNumber does not need it.
  int32_t* order;  // sorted row numbers
  // Set when some frequency is not 1; otherwise a rank is simply a sorted position.
  bool weighted;
  // The single buffer behind the pointers the row callbacks return, so each fetched row overwrites
  // the one before.
  StatPoint point;
};

const StatPoint* RowByNumber(void* context, const void*, int32_t, int32_t row) {
  auto* rows = static_cast<AnalysisRows*>(context);
  rows->point.x = LoadPackedReal(StatColumnEntry(rows->state, rows->analysis, row));
  rows->point.y = LoadPackedReal(StatFreqEntry(rows->state, rows->analysis, row));
  return &rows->point;
}

const StatPoint* RowBySortedPosition(void* context, const void* data, int32_t count, int32_t position) {
  auto* rows = static_cast<AnalysisRows*>(context);
  return RowByNumber(context, data, count, rows->order[position]);
}

// Sorting moves row numbers only; the column and its frequencies stay where they are.
void SwapPositions(void* context, int32_t, int32_t i, int32_t j) {
  auto* rows = static_cast<AnalysisRows*>(context);
  const int32_t t = rows->order[i];
  rows->order[i] = rows->order[j];
  rows->order[j] = t;
}

int32_t FrequencyOf(AnalysisRows* rows, int32_t row) {
  BcdReal f = LoadPackedReal(StatFreqEntry(rows->state, rows->analysis, row));
  return BcdToInt(&f);
}

// The value at rank r of the data expanded by frequency.
const StatPoint* RowByRank(void* context, const void* data, int32_t, int32_t rank) {
  auto* rows = static_cast<AnalysisRows*>(context);
  if (!rows->weighted) return RowBySortedPosition(context, data, rows->count, rank);
  // Walks the sorted rows, taking off each frequency until the rank falls inside one. With
  // frequencies 2, 3 and 1, rank 4 becomes 2 after the first row, and 2 < 3 picks the second.
  int32_t r = rank;
  for (int32_t p = 0; p < rows->count; ++p) {
    const int32_t f = FrequencyOf(rows, rows->order[p]);
    if (r < f) return RowBySortedPosition(context, data, rows->count, p);
    r -= f;
  }
  // A rank at or past the total frequency gives the last sorted row.
  return RowBySortedPosition(context, data, rows->count, rows->count - 1);
}

bool IsFiniteInteger(const BcdReal& x) {
  return !BcdIsUndefined(&x) && !BcdIsInfinite(&x) && BcdIsInteger(&x);
}

// The low five bits of the check word are the check marks of H1 to H5.
bool HoldsCheckedAnalysis(const void* state) { return (StateWordAt(state, STAT_CHECK_WORD) & 0x1F) != 0; }

}  // namespace

uint16_t PlotType(const void* state, int32_t analysis) {
  return ReadStatColumnRef(state, Layout(), analysis).other;
}

void SetPlotType(CAppInstance* instance, int32_t analysis, uint16_t type) {
  void* state = CAppInstance::StateForWrite(instance);
  if (!state || analysis < 0 || analysis >= ANALYSIS_COUNT) return;
  StatColumnRef ref = ReadStatColumnRef(state, Layout(), analysis);
  // A type past the table is stored as 0, a histogram, and not refused.
  ref.other = type < PLOT_TYPE_COUNT ? type : 0;
  WriteStatColumnRef(state, Layout(), analysis, ref);
  ClearResultsCurrent(instance);
}

PackedReal ResultOf(const uint8_t* record, int32_t index) { return PackedRealFromBytes(record + 8 + 8 * index); }

// Works in two passes and fills the record as it goes, so a failure in the second pass leaves a
// partly filled record, while the cache is touched only after both succeed. The results buffer
// must have room for slot + 1 records.
int32_t ComputeColumnStats(void* state, int32_t analysis, int32_t slot, uint8_t* results, int32_t** sortIndex) {
  const StatColumnRef ref = ReadStatColumnRef(state, Layout(), analysis);
  const int32_t n = static_cast<int32_t>(ref.count);
  if (n <= 0 || !ref.first) return STAT_ERR_INSUFFICIENT_DATA;
  // Frequencies must be whole and finite: an infinite weight would make every result undefined.
  AnalysisRows rows{state, analysis, n, nullptr, false, {}};
  for (int32_t i = 0; i < n; ++i) {
    const BcdReal f = LoadPackedReal(StatFreqEntry(state, analysis, i));
    if (!IsFiniteInteger(f)) return STAT_ERR_BAD_WEIGHT;
    if (BcdToInt(&f) != 1) rows.weighted = true;
  }
  BcdReal sum, sum2, mean, sx, sigma, serr, w;
  StatSummaryOutputs out;
  out.sum = &sum;
  out.sumOfSquares = &sum2;
  out.mean = &mean;
  out.sampleDeviation = &sx;
  out.populationDeviation = &sigma;
  out.standardError = &serr;
  // A status below 2 counts as success, here and after the second pass. The weight w becomes the
  // item count and also the number of ranks the quartiles are taken over, in place of the row
  // count n.
  int32_t status = StatSummary(&rows, nullptr, n, RowByNumber, STAT_MODE_FREQUENCY, out, &w);
  if (status >= 2) return status;
  uint8_t* record = results + RESULT_RECORD_BYTES * static_cast<uint32_t>(slot);
  // Clears the spare bytes and the order results, which are not known until the second pass.
  std::memset(record, 0, RESULT_RECORD_BYTES);
  record[0] = static_cast<uint8_t>(analysis);
  SetResult(record, RESULT_SUM, sum);
  SetResult(record, RESULT_SUM2, sum2);
  SetResult(record, RESULT_MEAN, mean);
  SetResult(record, RESULT_SX, sx);
  SetResult(record, RESULT_SIGMA, sigma);
  SetResult(record, RESULT_SERR, serr);
  SetResult(record, RESULT_N, w);
  // Allocated only after the first pass, so the returns above have nothing to free.
  rows.order = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * static_cast<size_t>(n)));
  if (!rows.order) return STAT_INSUFFICIENT_MEMORY;
  for (int32_t i = 0; i < n; ++i) rows.order[i] = i;
  const int32_t total = BcdToInt(&w);
  BcdReal minimum, maximum, median, q1, q3;
  status = StatOrderSummary(&rows, nullptr, n, RowBySortedPosition, SwapPositions, total, RowByRank, nullptr, nullptr,
                            &minimum, &maximum, &median, &q1, &q3);
  if (sortIndex)
    *sortIndex = rows.order;
  else
    MemFree(rows.order);
  // The order array has been freed or handed over by now. With sortIndex given, the caller
  // therefore owns the array even when this returns an error.
  if (status >= 2) return status;
  SetResult(record, RESULT_MIN, minimum);
  SetResult(record, RESULT_Q1, q1);
  SetResult(record, RESULT_MEDIAN, median);
  SetResult(record, RESULT_Q3, q3);
  SetResult(record, RESULT_MAX, maximum);
  // The cache holds a single record, so slot 0 is what the result variables show. The up-to-date
  // bit is set after the copy, once the cache is complete.
  if (slot == 0) {
    uint8_t* cache = static_cast<uint8_t*>(state) + RESULTS_CACHE;
    std::memcpy(cache, record, RESULT_RECORD_BYTES);
    cache[0] = static_cast<uint8_t>(analysis);
    SetStateWordAt(state, STAT_FLAGS_WORD, StateWordAt(state, STAT_FLAGS_WORD) | STAT_RESULTS_CURRENT);
  }
  return 0;
}

namespace {

int32_t ComputeRecord(CAppInstance* instance, int32_t analysis, int32_t slot, uint8_t* results) {
  void* state = CAppInstance::StateForWrite(instance);
  return state ? ComputeColumnStats(state, analysis, slot, results, nullptr) : STAT_ERR_INVALID_INPUT;
}
int32_t MinimumPoints(const void*, int32_t) { return 2; }

}  // namespace

// The cache offset and record size given here must match what ComputeColumnStats writes, and the
// letter must match the one AnalysisOfName looks for.
const StatAnalysisApp ANALYSIS_APP = {APP_INDEX, u'H', RESULTS_CACHE, RESULT_RECORD_BYTES, 44, ComputeRecord, MinimumPoints};

int32_t ComputeCheckedAnalyses(CAppInstance* instance, uint8_t** records, int32_t* count, int32_t* failing) {
  return ComputeCheckedStatAnalyses(instance, records, count, failing);
}

int32_t FindStatAnalysisForColumn(int32_t plotType, int32_t* analysis) {
  *analysis = -1;
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  void* state = app && app->header.appIndex == APP_INDEX ? CAppInstance::State(app) : nullptr;
  if (!state) return STAT_ERR_INVALID_INPUT;
  // Runs before the check word is read, so that first definitions can count as checked analyses.
  EnsureFirstDefinitions(app);
  if (!HoldsCheckedAnalysis(state)) return STAT_ERR_NONE_CHECKED;
  int32_t failing = -1;
  if (int32_t status = PrepareStatAnalyses(app, &failing); status >= 2) {
    *analysis = failing;
    return status;
  }
  const uint32_t check = StateWordAt(state, STAT_CHECK_WORD);
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    if (!((check >> a) & 1)) continue;
    const StatColumnRef ref = ReadStatColumnRef(state, Layout(), a);
    if (ref.other != plotType) continue;
    if (ref.count > 0) return 0;
    // A matching analysis without rows is blamed for unequal sizes unless its second column is
    // constant. In that case the search goes on, and ends in insufficient data if no later
    // analysis fits.
    if (!(ref.flags & REF_SECOND_CONSTANT)) {
      *analysis = a;
      return STAT_ERR_SIZE_NOT_EQUAL;
    }
  }
  return STAT_ERR_INSUFFICIENT_DATA;
}

int32_t AnalysisOfName(const CalcValue* name) { return StatAnalysisOfName(name, u'H'); }

CalcValue* StoreAnalysisSlot(CAppInstance* instance, int32_t analysis, int32_t slot, CalcValue* value) {
  return StoreStatAnalysisSlot(instance, analysis, slot, value);
}

// ---- Variables ----
CalcValue* RecallResult(const CommandEntry* entry, CalcValue**, int32_t count) {
  CAppInstance* app = OneVarOf(entry);
  if (!app || count < 0 || entry->parameter < 0 || entry->parameter >= RESULT_COUNT)
    return MakeError(STAT_ERR_INVALID_INPUT);
  if (int32_t status = MakeStatResultsCurrent(app); status >= 2) return MakeError(static_cast<uint8_t>(status));
  void* state = CAppInstance::State(app);
  // The entry's parameter is a position in the record, not a row of the statistics view.
  const PackedReal value = ResultOf(static_cast<const uint8_t*>(state) + RESULTS_CACHE, entry->parameter);
  return PackedToObject(value.Low(), value.High());
}

CalcValue* RecallAnalysis(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RecallStatAnalysis(OneVarOf(entry), entry ? entry->parameter : -1, args, count);
}

CalcValue* StoreAnalysis(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  return StoreStatAnalysis(OneVarOf(entry), entry ? entry->parameter : -1, value, args, count);
}

CalcValue* RecallAnalysisType(const CommandEntry* entry, CalcValue**, int32_t count) {
  CAppInstance* app = OneVarOf(entry);
  const int32_t a = entry ? entry->parameter : -1;
  void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state || a < 0 || a >= ANALYSIS_COUNT || count < 0) return MakeError(STAT_ERR_INVALID_INPUT);
  // Stored types run from 0 to 5 and the variable shows 1 to 6; StoreAnalysisType takes the 1 off
  // again.
  return IntToObject(PlotType(state, a) + 1, 0);
}

CalcValue* StoreAnalysisType(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  CAppInstance* app = OneVarOf(entry);
  const int32_t a = entry ? entry->parameter : -1;
  int32_t type = 0;
  if (!app || a < 0 || a >= ANALYSIS_COUNT || !value || !ObjectToInt(value, &type, false) || type < 1 ||
      type > PLOT_TYPE_COUNT)
    return MakeError(STAT_ERR_INVALID_INPUT);
  SetPlotType(app, a, static_cast<uint16_t>(type - 1));
  return value;
}

// ---- Commands ----
CalcValue* RunDo1VStats(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunDoStats(OneVarOf(entry), args, count);
}

// The last argument is the slot to set: 0 for the data here, 1 for the frequency in RunSetFreq.
CalcValue* RunSetSample(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunSetStatSlot(OneVarOf(entry), args, count, 0);
}

CalcValue* RunSetFreq(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunSetStatSlot(OneVarOf(entry), args, count, 1);
}

}  // namespace Statistics1Var

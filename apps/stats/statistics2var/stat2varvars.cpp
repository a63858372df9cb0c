// The two-variable app's variables (the results, S1 … S5, S1Type … S5Type) and its commands
// (PredX, PredY, Resid, Do2VStats, SetIndep, SetDepend).
#include <cstring>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/stats.h"
#include "numbers/valueconversions.h"

namespace Statistics2Var {

using namespace statistics;

namespace {

const StatLayout& Layout() { return *StatLayoutOf(APP_INDEX); }
// Each analysis has three slots: 0 for the independent column, 1 for the dependent column and 2
// for the fit equation.
constexpr int32_t FIT_SLOT = 2;

// Gives null for an entry that belongs to another app, so handlers need a single test before they
// touch this app's state layout.
CAppInstance* TwoVarOf(const CommandEntry* entry) {
  CAppInstance* app = AppOfEntry(entry);
  return app && app->header.appIndex == APP_INDEX ? app : nullptr;
}

CalcValue* Error(int32_t status) { return MakeError(static_cast<uint8_t>(status)); }

}  // namespace

int32_t AnalysisOfName(const CalcValue* name) { return StatAnalysisOfName(name, u'S'); }

// Returns 0 as soon as a checked analysis has points to plot, and otherwise an error status. On
// failure *analysis names the analysis at fault, or stays -1 when no single one is to blame.
int32_t FindStatAnalysisForColumn(int32_t, int32_t* analysis) {
  // Every checked analysis counts, whatever its fit type: the plot draws them all.
  *analysis = -1;
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  void* state = app && app->header.appIndex == APP_INDEX ? CAppInstance::State(app) : nullptr;
  if (!state) return STAT_ERR_INVALID_INPUT;
  EnsureFirstDefinitions(app);
  if (LowestCheckedAnalysis(state) < 0) return STAT_ERR_NONE_CHECKED;
  int32_t failing = -1;
  int32_t status = PrepareStatAnalyses(app, &failing);
  uint8_t* records = nullptr;
  int32_t count = 0;
  // Statuses below 2 count as success throughout, so computing goes ahead unless preparation
  // really failed.
  if (status < 2) status = ComputeCheckedStatAnalyses(app, &records, &count, &failing);
  // The call is made for its status alone. The records are released before the status is tested,
  // so the failure path does not leak them.
  MemFree(records);
  if (status >= 2) {
    *analysis = failing;
    return status;
  }
  // The state is fetched anew rather than carrying the earlier pointer across the preparing and
  // computing calls.
  state = CAppInstance::State(app);
  const uint32_t check = StateWordAt(state, STAT_CHECK_WORD);
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    // Bit a of the check word belongs to analysis a: a word of 5 (binary 101) means S1 and S3 are
    // checked.
    if (!((check >> a) & 1)) continue;
    const StatColumnRef ref = ReadStatColumnRef(state, Layout(), a);
    if (ref.count > 0) return 0;
    // With no points and a second column that is not a constant, the search stops and blames this
    // analysis. With a constant there, the loop goes on to the next checked analysis.
    if (!(ref.flags & REF_SECOND_CONSTANT)) {
      *analysis = a;
      return STAT_ERR_SIZE_NOT_EQUAL;
    }
  }
  return STAT_ERR_INSUFFICIENT_DATA;
}

// ---- Variables ----
CalcValue* RecallResult(const CommandEntry* entry, CalcValue**, int32_t count) {
  CAppInstance* app = TwoVarOf(entry);
  if (!app || count < 0 || entry->parameter < 0 || entry->parameter >= PUBLISHED_RESULTS)
    return Error(STAT_ERR_INVALID_INPUT);
  // The cache may still hold values from before the last edit, so it is brought up to date before
  // it is read.
  if (int32_t status = MakeStatResultsCurrent(app); status >= 2) return Error(status);
  const PackedReal value =
      ResultOf(static_cast<const uint8_t*>(CAppInstance::State(app)) + RESULTS_CACHE, entry->parameter);
  return PackedToObject(value.Low(), value.High());
}

CalcValue* RecallAnalysis(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RecallStatAnalysis(TwoVarOf(entry), entry ? entry->parameter : -1, args, count);
}

CalcValue* StoreAnalysis(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CAppInstance* app = TwoVarOf(entry);
  const int32_t a = entry ? entry->parameter : -1;
  CalcValue* answer = StoreStatAnalysis(app, a, value, args, count);
  // The fit word needs attention only after a whole definition was stored as a list that reaches
  // the fit slot. A two-item list stops here, since 2 <= 2, while a three-item list goes on.
  // Errors and stores with an argument also leave the word alone.
  if (!answer || ValueIsError(answer) || count >= 1 || ValueTypeOf(value) != VALUE_LIST ||
      AsList(value)->itemCount <= FIT_SLOT)
    return answer;
  // A fit equation stored with the definitions is the user's own.
  void* state = CAppInstance::StateForWrite(app);
  // Both flags are dropped first and FIT_TYPED comes back only if the slot now holds something, so
  // an empty third item does not count as the user's equation.
  uint16_t word = static_cast<uint16_t>(FitWordOf(state, a) & ~(FIT_COMPUTED | FIT_TYPED));
  if (EntryValue(app, a, FIT_SLOT)) word |= FIT_TYPED;
  SetFitWord(state, a, word);
  return answer;
}

CalcValue* RecallAnalysisType(const CommandEntry* entry, CalcValue**, int32_t count) {
  CAppInstance* app = TwoVarOf(entry);
  const int32_t a = entry ? entry->parameter : -1;
  void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state || a < 0 || a >= ANALYSIS_COUNT || count < 0) return Error(STAT_ERR_INVALID_INPUT);
  // Types count from 0 inside and from 1 for the user, so index 0 reads as 1. StoreAnalysisType
  // takes the 1 off again.
  return IntToObject(ShownFitType(FitWordOf(state, a)) + 1, 0);
}

CalcValue* StoreAnalysisType(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  CAppInstance* app = TwoVarOf(entry);
  const int32_t a = entry ? entry->parameter : -1;
  int32_t type = 0;
  // The tests run left to right: the conversion must succeed before the range check looks at type.
  // Accepted numbers are 1 to FIT_TYPE_COUNT.
  if (!app || a < 0 || a >= ANALYSIS_COUNT || !value || !ObjectToInt(value, &type, false) || type < 1 ||
      type > FIT_TYPE_COUNT)
    return Error(STAT_ERR_INVALID_INPUT);
  SetFitType(app, a, type - 1);
  return value;
}

// ---- Commands ----
namespace {

// The one real argument of PredX and PredY, with the results made current.
CalcValue* Predict(const CommandEntry* entry, CalcValue** args, int32_t count,
                   int32_t (*model)(const uint8_t*, const void*, const BcdReal*, BcdReal*)) {
  // The argument is converted before the results are made current, so an unusable one is refused
  // without computing. The state pointer is taken after that step, and the model reads both the
  // cache and the state through it.
  CAppInstance* app = TwoVarOf(entry);
  if (!app || count < 1) return Error(STAT_ERR_INVALID_INPUT);
  BcdReal at{};
  if (!ObjectToBcd(args[0], &at)) return Error(STAT_ERR_BAD_ARGUMENT);
  if (int32_t status = MakeStatResultsCurrent(app); status >= 2) return Error(status);
  const void* state = CAppInstance::State(app);
  BcdReal result{};
  if (int32_t status = model(static_cast<const uint8_t*>(state) + RESULTS_CACHE, state, &at, &result); status >= 2)
    return Error(status);
  return BcdToObjectRounded(&result, 0);
}

}  // namespace

CalcValue* RunPredX(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return Predict(entry, args, count, PredictX);
}

CalcValue* RunPredY(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return Predict(entry, args, count, PredictY);
}

// Gives the list of y minus the fitted y, in column order: a point with y = 7 and a fitted value
// of 5 gives 2. Without an argument the lowest checked analysis is used, and a named analysis must
// itself be checked.
CalcValue* RunResid(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CAppInstance* app = TwoVarOf(entry);
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state || count < 0) return Error(STAT_ERR_INVALID_INPUT);
  int32_t a = LowestCheckedAnalysis(state);
  if (count >= 1) {
    a = AnalysisOfName(args[0]);
    if (a < 0 || !((StateWordAt(state, STAT_CHECK_WORD) >> a) & 1)) return Error(STAT_ERR_INVALID_INPUT);
  } else if (a < 0) {
    return Error(STAT_ERR_NONE_CHECKED);
  }
  // Runs before the cache and columns are read, because PredictY works from the cached results and
  // they must belong to analysis a. The state and everything derived from it are fetched
  // afterwards.
  if (int32_t status = HoldStatAnalysis(app, a); status >= 2) return Error(status);
  state = CAppInstance::StateForWrite(app);
  const uint8_t* cache = static_cast<const uint8_t*>(state) + RESULTS_CACHE;
  const StatColumnRef ref = ReadStatColumnRef(state, Layout(), a);
  const auto n = static_cast<int32_t>(ref.count);
  CalcValue* list = NewList(n);
  if (ValueIsError(list)) return list;
  for (int32_t i = 0; i < n; ++i) {
    // A constant column is read at index 0 for all points, where index i would run past its single
    // value.
    const BcdReal x = LoadPackedReal(ref.first[(ref.flags & REF_FIRST_CONSTANT) ? 0 : i]);
    const BcdReal y = LoadPackedReal(ref.second[(ref.flags & REF_SECOND_CONSTANT) ? 0 : i]);
    BcdReal fit{}, residual{};
    int32_t status = PredictY(cache, state, &x, &fit);
    if (status < 2) status = BcdSubRound(&y, &fit, &residual) >= 2 ? STAT_ERR_INFINITE_RESULT : 0;
    if (status >= 2) {
      // The half-filled list is not returned, so it must be destroyed here before the error goes
      // out.
      ValueDestroyIfUnused(list);
      return Error(status);
    }
    ListSetItem(list, static_cast<uint32_t>(i), BcdToObjectRounded(&residual, 1));
  }
  return list;
}

CalcValue* RunDo2VStats(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunDoStats(TwoVarOf(entry), args, count);
}

// Shares its code with RunSetDepend; the last argument is the slot to write, 0 here and 1 there.
CalcValue* RunSetIndep(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunSetStatSlot(TwoVarOf(entry), args, count, 0);
}

CalcValue* RunSetDepend(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return RunSetStatSlot(TwoVarOf(entry), args, count, 1);
}

}  // namespace Statistics2Var

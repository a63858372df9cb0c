// The Numeric variables NbPmt … GSize and the commands CalcNbPmt … CalcFV and DoFinance.
#include "apps/framework/appvars.h"
#include "apps/stats/financeapp/financeapp.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/finance.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace financeapp {
namespace {

// Four arguments are the four known quantities; the optional fifth to seventh are P/YR, C/YR and
// the timing, in that order.
constexpr int32_t CALC_MIN_ARGS = 4, CALC_MAX_ARGS = 7;
constexpr int32_t DEFAULT_FREQUENCY = 12;

// The entry's parameter is a word offset into the state block, not a slot number: SLOT_GROUP, 13,
// becomes word 52.
constexpr CommandEntry Var(const char16_t* name, StoreHandler store, uint32_t slot) {
  return AppVarEntry(name, RecallAppVar, store, int32_t(SlotWord(slot)), FINANCE_FEATURE);
}

constexpr CommandEntry Command(const char16_t* name, RunHandler run, int32_t parameter, uint8_t minArgs,
                               uint8_t maxArgs, uint16_t evaluateMask) {
  CommandEntry e = AppVarEntry(name, run, nullptr, parameter, FINANCE_FEATURE);
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.evaluateMask = evaluateMask;
  e.kindFlags = APP_VAR_KIND_FLAGS & ~CMD_LISTWISE;  // a list argument is refused, not mapped
  return e;
}

// The name an unevaluated argument calls: a late-bound name (its qualifier dropped) or the name of
// the variable it was bound to; null for anything else.
const char16_t* CalledName(const CalcValue* v) {
  // A call that carries arguments is refused too, so DoFinance(PV) names a variable while PV with
  // an argument list does not.
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 0) return nullptr;
  const CallNodeValue* call = AsCall(v);
  if (call->name && ValueTypeOf(call->name) == VALUE_NAME) return NameValueName(call->name);
  return call->entry ? call->entry->name : nullptr;
}

}  // namespace

// Anything that converts to a real is reduced to 0 or 1 before it is stored: 5 and −2 both become
// 1. The value returned is the reduced one, not the argument.
CalcValue* StoreTiming(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  BcdReal x;
  if (!value || !ObjectToBcd(value, &x)) return MakeError(ERROR_INVALID_INPUT);
  CAppInstance* app = AppOfEntry(entry);
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  // The two failures are told apart: with no app the entry itself is unusable, while an app
  // without a writable block is reported as a lack of memory.
  if (!state) return MakeError(app ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
  const int32_t stored = BcdIsZero(&x) ? 0 : 1;
  SetSlot(state, SLOT_TIMING, IntToBcdValue(stored));
  return IntToObject(stored, 0);
}

// Works from its arguments alone: it neither reads nor writes the app's state block, unlike
// RunDoFinance.
CalcValue* RunCalcCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (count < CALC_MIN_ARGS || count > CALC_MAX_ARGS) return MakeError(ERROR_INVALID_INPUT);
  BcdReal x[CALC_MAX_ARGS];
  for (int32_t i = 0; i < count; ++i)
    if (!args[i] || !ObjectToBcd(args[i], &x[i])) return MakeError(ERROR_INVALID_INPUT);
  const auto unknown = static_cast<TvmUnknown>(entry->parameter);
  TvmProblem p;
  int32_t next = 0;
  // The first four arguments fill the places of the known quantities in enum order, skipping the
  // unknown. For CalcPV, x[0] and x[1] become N and I%YR, x[2] and x[3] become PMT and FV. The
  // unknown's own place keeps its initial value, which for the rate is the starting guess.
  for (int32_t q = UNKNOWN_N; q < UNKNOWN_COUNT; ++q)
    if (q != unknown) p.values[q] = x[next++];
  p.ppyr = count > 4 ? x[4] : IntToBcdValue(DEFAULT_FREQUENCY);
  // With five arguments C/YR follows the P/YR that was given; with four both are 12. So a fifth
  // argument of 4 means quarterly payments and quarterly compounding.
  p.cpyr = count > 5 ? x[5] : count == 5 ? p.ppyr : IntToBcdValue(DEFAULT_FREQUENCY);
  p.timing = count > 6 ? x[6] : kBcdOne;
  BcdReal result;
  const int status = SolveTvm(unknown, p, &result);
  return BcdResultToValue(status, &result);
}

// Takes the name of the unknown, solves from the stored values and leaves the answer in the
// variable as well as returning it.
CalcValue* RunDoFinance(const CommandEntry* entry, CalcValue** args, int32_t count) {
  const int32_t unknown = count == 1 ? UnknownOfName(CalledName(args[0])) : -1;
  if (unknown < 0) return MakeError(ERROR_INVALID_INPUT);
  CAppInstance* app = AppOfEntry(entry);
  // The state is tested here, ahead of SolveAndStore, so that a missing block is reported as a
  // memory error and not as a solver status.
  if (!app || !CAppInstance::State(app)) return MakeError(app ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
  BcdReal result;
  const int status = SolveAndStore(app, static_cast<TvmUnknown>(unknown), &result);
  return BcdResultToValue(status, &result);
}

const CommandEntry FINANCE_NUMERIC_ENTRIES[9] = {
    Var(u"NbPmt", StoreAppVar, SLOT_N),
    Var(u"IPYR", StoreAppVar, SLOT_IYR),
    Var(u"PV", StoreAppVar, SLOT_PV),
    Var(u"PMTV", StoreAppVar, SLOT_PMT),
    Var(u"FV", StoreAppVar, SLOT_FV),
    Var(u"PPYR", StoreAppVarPositiveInteger, SLOT_PPYR),
    Var(u"CPYR", StoreAppVarPositiveInteger, SLOT_CPYR),
    Var(u"BEG", StoreTiming, SLOT_TIMING),
    Var(u"GSize", StoreAppVarPositiveInteger, SLOT_GROUP),
};

// A mask of 0xFFFF has the arguments of the Calc commands evaluated; DoFinance has 0, because
// CalledName needs the call node itself and not the number the variable holds.
const CommandEntry FINANCE_COMMAND_ENTRIES[6] = {
    Command(u"CalcNbPmt", RunCalcCommand, UNKNOWN_N, CALC_MIN_ARGS, CALC_MAX_ARGS, 0xFFFF),
    Command(u"CalcIPYR", RunCalcCommand, UNKNOWN_IYR, CALC_MIN_ARGS, CALC_MAX_ARGS, 0xFFFF),
    Command(u"CalcPV", RunCalcCommand, UNKNOWN_PV, CALC_MIN_ARGS, CALC_MAX_ARGS, 0xFFFF),
    Command(u"CalcPMT", RunCalcCommand, UNKNOWN_PMT, CALC_MIN_ARGS, CALC_MAX_ARGS, 0xFFFF),
    Command(u"CalcFV", RunCalcCommand, UNKNOWN_FV, CALC_MIN_ARGS, CALC_MAX_ARGS, 0xFFFF),
    Command(u"DoFinance", RunDoFinance, 0, 1, 1, 0),  // the name is read, never evaluated
};

}  // namespace financeapp

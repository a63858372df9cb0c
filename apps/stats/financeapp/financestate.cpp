// The Finance state block, its defaults and the solver calls that the commands, DoFinance and the
// form share.
#include <algorithm>
#include <string_view>

#include "apps/framework/plotsetup.h"
#include "apps/stats/financeapp/financeapp.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/finance.h"
#include "numbers/integerfunctions.h"

namespace financeapp {
namespace {

// Words of the view data after its four reals: undo step, type, first column, visible columns.
constexpr uint32_t VIEW_VISIBLE_COLUMNS_WORD = AMORT_VIEW_WORD + 22;
constexpr int32_t DEFAULT_PLACES = 2;
constexpr int32_t DEFAULT_GROUP = 12;
constexpr int32_t DEFAULT_FREQUENCY = 12;
constexpr int32_t ALL_PLACES = 12;
constexpr int32_t NUMBER_FORMAT_STANDARD = 0;

}  // namespace

// The engine's flag is the reverse of the stored timing: timing 0 gives one, anything else zero.
// The reference is to a shared constant, so it outlives the argument.
const BcdReal& BeginningFlag(const BcdReal& timing) { return BcdIsZero(&timing) ? kBcdOne : kBcdZero; }

int32_t WholeCountOf(const BcdReal& x) {
  BcdReal whole;
  BcdIntPart(&x, &whole);
  // The lower limit keeps the count usable as a divisor and as a step: 12.7 gives 12, while 0.5
  // and −3 give 1.
  return std::max(BcdToIntSaturating(&whole), 1);
}

// A last, partly filled group counts: N 30 in groups of 12 is 2.5, so 3. A negative N gives 0,
// which callers must guard against before dividing by the result; groupSize must not be 0.
int32_t GroupCount(const BcdReal& n, int32_t groupSize) {
  const BcdReal g = IntToBcdValue(groupSize);
  BcdReal q, up;
  BcdDivRound(&n, &g, &q);
  BcdCeiling(&q, &up);
  return std::max(BcdToIntSaturating(&up), 0);
}

const uint8_t* FinanceDefaultBlock() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static uint8_t block[FINANCE_STATE_BYTES] = {};
  // The static initialiser runs the lambda once, and later calls return the same filled block.
  static const bool built = [] {
    ResetTvmValues(block);
    SetSlot(block, SLOT_RESERVED_8, kBcdZero);
    SetSlot(block, SLOT_VIEW, IntToBcdValue(1));      // start
    SetSlot(block, SLOT_VIEW + 1, IntToBcdValue(1));  // step
    SetSlot(block, SLOT_VIEW + 2, kBcdZero);          // zoom factor
    SetSlot(block, SLOT_VIEW + 3, IntToBcdValue(1));  // undo start
    // Word 78, that is 56 for the start of the view data plus 22, inside the block's 82 words.
    SetStateWord(block, VIEW_VISIBLE_COLUMNS_WORD, 3);
    return true;
  }();
  (void)built;
  return block;
}

BcdReal SlotValue(const void* state, uint32_t slot) { return StateReal(state, SlotWord(slot)); }

void SetSlot(void* state, uint32_t slot, const BcdReal& x) { SetStateReal(state, SlotWord(slot), x); }

// Slot 8 and the view data from slot 14 on are left untouched, so a reset of the form keeps the
// table's view settings. FinanceDefaultBlock sets those itself for the same reason.
void ResetTvmValues(void* state) {
  for (uint32_t s = SLOT_N; s <= SLOT_FV; ++s) SetSlot(state, s, kBcdZero);
  SetSlot(state, SLOT_PPYR, IntToBcdValue(DEFAULT_FREQUENCY));
  SetSlot(state, SLOT_CPYR, IntToBcdValue(DEFAULT_FREQUENCY));
  SetSlot(state, SLOT_TIMING, kBcdOne);
  SetSlot(state, SLOT_PRINCIPAL, kBcdZero);
  SetSlot(state, SLOT_INTEREST, kBcdZero);
  SetSlot(state, SLOT_PLACES, IntToBcdValue(DEFAULT_PLACES));
  SetSlot(state, SLOT_RESERVED, kBcdZero);
  SetSlot(state, SLOT_GROUP, IntToBcdValue(DEFAULT_GROUP));
}

TvmProblem ProblemOf(const void* state) {
  TvmProblem p;
  // Slots 0 to 4 carry the same numbers as the TvmUnknown values, so one index serves both.
  for (uint32_t s = SLOT_N; s <= SLOT_FV; ++s) p.values[s] = SlotValue(state, s);
  p.ppyr = SlotValue(state, SLOT_PPYR);
  p.cpyr = SlotValue(state, SLOT_CPYR);
  p.timing = SlotValue(state, SLOT_TIMING);
  return p;
}

// Each case passes the four known quantities and leaves out the unknown. N, PV, PMT and FV have
// direct routines; the rate goes through the general solver.
int SolveTvm(TvmUnknown unknown, const TvmProblem& p, BcdReal* out) {
  const BcdReal* v = p.values;
  const BcdReal& beg = BeginningFlag(p.timing);
  switch (unknown) {
    case UNKNOWN_N:
      return TvmPeriods(&v[UNKNOWN_IYR], &v[UNKNOWN_PV], &v[UNKNOWN_PMT], &v[UNKNOWN_FV], &p.ppyr, &p.cpyr, &beg, out);
    case UNKNOWN_IYR:
      *out = v[UNKNOWN_IYR];
      // The rate argument is out itself: it holds the starting guess on entry, copied in just
      // above, and the answer on return. Without that copy the solver would start from an
      // uninitialised value.
      return TvmSolve(&v[UNKNOWN_N], out, &v[UNKNOWN_PV], &v[UNKNOWN_PMT], &v[UNKNOWN_FV], &p.ppyr, &p.cpyr, &beg,
                      nullptr, TVM_ODD_NONE);
    case UNKNOWN_PV:
      return TvmPresentValue(&v[UNKNOWN_N], &v[UNKNOWN_IYR], &v[UNKNOWN_PMT], &v[UNKNOWN_FV], &p.ppyr, &p.cpyr, &beg,
                             out);
    case UNKNOWN_PMT:
      return TvmPayment(&v[UNKNOWN_N], &v[UNKNOWN_IYR], &v[UNKNOWN_PV], &v[UNKNOWN_FV], &p.ppyr, &p.cpyr, &beg, out);
    case UNKNOWN_FV:
      return TvmFutureValue(&v[UNKNOWN_N], &v[UNKNOWN_IYR], &v[UNKNOWN_PV], &v[UNKNOWN_PMT], &p.ppyr, &p.cpyr, &beg,
                            out);
    default:
      return TVM_INVALID_INPUT;
  }
}

// The match is exact and case-sensitive: "I" and "IPYR" both give the rate, "ipyr" gives −1. The
// null second names of PV and FV are skipped in the loop.
int32_t UnknownOfName(const char16_t* name) {
  if (!name) return -1;
  static constexpr struct {
    const char16_t* names[2];
    TvmUnknown unknown;
  } NAMES[] = {
      {{u"N", u"NbPmt"}, UNKNOWN_N}, {{u"I", u"IPYR"}, UNKNOWN_IYR}, {{u"PV", nullptr}, UNKNOWN_PV},
      {{u"PMT", u"PMTV"}, UNKNOWN_PMT}, {{u"FV", nullptr}, UNKNOWN_FV},
  };
  for (const auto& row : NAMES)
    for (const char16_t* n : row.names)
      if (n && std::u16string_view(n) == name) return row.unknown;
  return -1;
}

// ProblemOf copies the inputs out of the block before anything is written, so solving cannot
// disturb its own input.
int SolveAndStore(CAppInstance* app, TvmUnknown unknown, BcdReal* out) {
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return TVM_INVALID_INPUT;
  const int status = SolveTvm(unknown, ProblemOf(state), out);
  // A failed solve returns before the write, so the stored value of the unknown stays as it was.
  if (status >= 2) return status;
  // The unknown's number doubles as its slot: UNKNOWN_PMT and SLOT_PMT are both 3.
  if (void* writable = CAppInstance::StateForWrite(app)) SetSlot(writable, uint32_t(unknown), *out);
  return status;
}

int32_t AmortisationPlaces(const CAppInstance* app) {
  // An app without a format of its own, or with the standard format, has no fixed digit count to
  // follow, so the amounts are computed to 12 places.
  if (!app || !app->header.numberFormat || CAppInstance::ModeSetting(app) == NUMBER_FORMAT_STANDARD) return ALL_PLACES;
  return int32_t(app->header.digits);
}

CAppInstance* FinanceApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == FINANCE_APP_INDEX ? app : nullptr;
}

}  // namespace financeapp

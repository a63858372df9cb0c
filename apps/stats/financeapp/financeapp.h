// The Finance app: time value of money over a 328-byte state block of 16-byte reals (N, I%YR, PV,
// PMT, FV, P/YR, C/YR, the payment timing, the amortisation places and group size, and the
// amortisation table's view data), its nine variables and six commands, the "Time Value of
// Money" form, the amortisation table and the amortisation plot. The formulas are the number
// engine's (numbers/finance.h); nothing here computes money itself.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct CAppInstance;
class Cdialog;

namespace financeapp {

constexpr uint32_t FINANCE_APP_INDEX = 8;
constexpr uint32_t FINANCE_STATE_BYTES = 328;
constexpr uint16_t FINANCE_FEATURE = 150;

// The state block's 16-byte slots.
enum FinanceSlot : uint32_t {
  SLOT_N = 0,
  SLOT_IYR = 1,
  SLOT_PV = 2,
  SLOT_PMT = 3,
  SLOT_FV = 4,
  SLOT_PPYR = 5,
  SLOT_CPYR = 6,
  SLOT_TIMING = 7,     // 1 payments at the end of each period, 0 at the beginning
  SLOT_RESERVED_8 = 8,
  SLOT_PRINCIPAL = 9,  // of the amortisation row last computed
  SLOT_INTEREST = 10,
  SLOT_PLACES = 11,    // decimal places of the amortisation amounts
  SLOT_RESERVED = 12,
  SLOT_GROUP = 13,     // payments per amortisation row
  SLOT_VIEW = 14,      // the amortisation table's numeric view settings, to the end of the block
};
constexpr uint32_t SlotWord(uint32_t slot) { return 4 * slot; }
constexpr uint32_t AMORT_VIEW_WORD = SlotWord(SLOT_VIEW);

// The default block: P/YR and C/YR 12, timing 1, places 2, group size 12, the view's start 1,
// step 1, zoom 0, undo start 1 and three columns shown; reserved slots 0, the rest zero bytes.
const uint8_t* FinanceDefaultBlock();

BcdReal SlotValue(const void* state, uint32_t slot);
void SetSlot(void* state, uint32_t slot, const BcdReal& x);
// The form's reset: N … FV 0, P/YR = C/YR = 12, timing 1, slots 9 and 10 cleared, places 2,
// slot 12 cleared, group size 12.
void ResetTvmValues(void* state);

// ---- Solving ----
enum TvmUnknown : int32_t { UNKNOWN_N = 0, UNKNOWN_IYR, UNKNOWN_PV, UNKNOWN_PMT, UNKNOWN_FV, UNKNOWN_COUNT };
// N, I%YR, PV, PMT, FV (the unknown's place only a starting guess for I%YR), P/YR, C/YR and the
// timing as the app keeps it (0 = payments at the beginning).
struct TvmProblem {
  BcdReal values[UNKNOWN_COUNT]{};
  BcdReal ppyr{}, cpyr{}, timing{};
};
TvmProblem ProblemOf(const void* state);
// The engine's solver for the unknown → its status (0 or 1 success) with the result in *out.
int SolveTvm(TvmUnknown unknown, const TvmProblem& problem, BcdReal* out);
// The unknown of a DoFinance name ("N", "NbPmt", "I", "IPYR", "PV", "PMT", "PMTV", "FV"); −1 for
// any other name.
int32_t UnknownOfName(const char16_t* name);
// Solves the unknown from the app's stored values; on success stores it in its slot. → status.
int SolveAndStore(CAppInstance* app, TvmUnknown unknown, BcdReal* out);

// The engine's beginning flag of the app's timing: 1 when payments are at the beginning (timing 0).
const BcdReal& BeginningFlag(const BcdReal& timing);
// The integer part of x, at least 1 (a group size or a frequency as a count of payments).
int32_t WholeCountOf(const BcdReal& x);
// Groups of groupSize payments that N payments fill: N ÷ group size rounded up.
int32_t GroupCount(const BcdReal& n, int32_t groupSize);

// The decimal places of the amortisation amounts: the digits of the app's own number format when
// it has one with digits, else 12.
int32_t AmortisationPlaces(const CAppInstance* app);
// The current app when it is the Finance app, else null.
CAppInstance* FinanceApp();

// ---- Variables and commands ----
CalcValue* StoreTiming(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RunCalcCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDoFinance(const CommandEntry* entry, CalcValue** args, int32_t count);
extern const CommandEntry FINANCE_NUMERIC_ENTRIES[9];  // NbPmt … GSize
extern const CommandEntry FINANCE_COMMAND_ENTRIES[6];  // CalcNbPmt … CalcFV, DoFinance

// ---- The form (view 2) ----
constexpr uint32_t TVM_FIELD_COUNT = 8;  // N … C/YR, Group Size; the check box is apart
constexpr uint32_t TVM_FIELD_GROUP = 7;
int32_t FinanceStart(CAppInstance* instance);
int32_t OpenTvmForm(const AppViewEntry* row);
void LeaveTvmForm(const AppViewEntry* next);  // also closes an open amortisation table
Cdialog* TvmForm();
int32_t TvmFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// "Solve" on the focused field (DoTvmCommand): 0 when nothing was solved.
int32_t DoTvmCommand(uint32_t field);
// "Amort": the checks, then the table over the form; 0 when a check refused.
int32_t OpenAmortisation();
// The status code of the first failed check of "Amort", 0 when the table may open.
int AmortisationCheck(const void* state);

// ---- The plot (view 1) ----
int32_t OpenFinancePlot(const AppViewEntry* row);
void LeaveFinancePlot(const AppViewEntry* next);

void InstallFinanceApp();

}  // namespace financeapp

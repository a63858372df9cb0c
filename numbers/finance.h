// Time value of money: the equation
//   PV·(1+r)^N + PMT·(1 + r·BEG)·((1+r)^N − 1)/r + FV = 0   (middle term PMT·N for r = 0)
// solved for any one of N, I%YR, PV, PMT and FV, and the amortization of a range of payments.
//
// Money received is positive, money paid out negative. BEG is set (payments at the beginning of
// each period) when it is nonzero. Everything runs on the 15-digit engine; the solved value is
// rounded to 12 digits with the sticky flag, so a success answers 0 or 1. A failure answers the
// status below and leaves the solved value undefined. Nothing here allocates.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// Statuses, numbered like the language's errors.
enum TvmStatus : int {
  TVM_UNDERFLOW = 2,
  TVM_OVERFLOW = 3,
  TVM_INVALID_PYR = 23,       // "Invalid P/YR" (also for C/YR)
  TVM_INVALID_INPUT = 24,     // "Invalid input"
  TVM_INVALID_RATE = 25,      // "Invalid I%"
  TVM_NO_SOLUTION = 26,       // "No solution"
  TVM_MANY_OR_NO = 27,        // "Many or no solutions"
  TVM_INVALID_N = 29,         // "Invalid N"
  TVM_USER_ABORT = 30,        // "User abort"
  TVM_INFINITE_RESULT = 31,   // "∞ result"
};

// Odd-period modes of TvmSolve: the fraction of N is a first, shorter period.
inline constexpr int TVM_ODD_NONE = 0;
inline constexpr int TVM_ODD_COMPOUND = 1;  // the odd period earns compound interest
inline constexpr int TVM_ODD_SIMPLE = 2;    // the odd period earns simple interest

// The rate solver gives up after this many Newton steps with "No solution".
inline constexpr int32_t TVM_MAX_ITERATIONS = 1000;

// Asked before each Newton step with the step number and the current periodic rate; a nonzero
// answer stops the solve with "User abort".
using TvmProgress = int (*)(int32_t iteration, const BcdReal* rate);

// A non-finite N, I%YR, PV, PMT or FV gives 24; P/YR or C/YR not a positive integer 23; I%YR at
// or below −100 gives 25. rateOut (optional) receives the periodic rate of I%YR.
int TvmValidate(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                const BcdReal* fv, const BcdReal* ppyr, const BcdReal* cpyr, BcdReal* rateOut);
// In place: a rate in percent per year to the rate per payment period (15 digits).
void TvmPeriodicRate(BcdReal* rate, const BcdReal* ppyr, const BcdReal* cpyr);
// s = ((1+r)^k − 1)/r and c = (1+r)^k, with k negated when negate is set (r = 0: s = k, c = 1).
// Status 3 when c overflows, 2 when it underflows to 0, else 0.
int TvmGrowthFactors(const BcdReal* r, const BcdReal* k, int negate, BcdReal* s, BcdReal* c);

// The five solvers; the unknown is the output only.
int TvmPeriods(const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt, const BcdReal* fv,
               const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* nOut);
// I%YR by Newton's method; *iyr on entry is only the starting guess. progress may be null.
int TvmSolve(const BcdReal* n, BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
             const BcdReal* fv, const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg,
             TvmProgress progress, int oddPeriodMode);
int TvmPresentValue(const BcdReal* n, const BcdReal* iyr, const BcdReal* pmt, const BcdReal* fv,
                    const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* pvOut);
int TvmPayment(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* fv,
               const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* pmtOut);
int TvmFutureValue(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                   const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* fvOut);

// The future value after payment k (the money still owed, in FV's sign); k < 1 gives −PV.
int TvmBalanceAt(int32_t k, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                 const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* out);

// Principal and interest of payments start … start + count − 1 (start ≥ 1, count ≥ 1, cut at N)
// of the loan PV. *pv becomes the balance after the range, in PV's sign. With digits 0 … 10 and
// at most 480 payments, the payment and every balance are rounded to that many decimal places,
// payment by payment; otherwise the closed form. Bad bounds give 29.
int AmortizeRange(const BcdReal* start, const BcdReal* count, const BcdReal* n,
                  const BcdReal* iyr, BcdReal* pv, const BcdReal* pmt, const BcdReal* ppyr,
                  const BcdReal* cpyr, const BcdReal* beg, int32_t digits, BcdReal* principal,
                  BcdReal* interest);

// One row per payment p: (context, p, balance before, balance after, interest, principal); a
// status above 1 ends the table with that status.
using AmortizeRowCallback = int (*)(void* context, int32_t p, const BcdReal* previousBalance,
                                    const BcdReal* newBalance, const BcdReal* interest,
                                    const BcdReal* principal);
// The rows start … end of the loan PV (left unchanged); start > end does nothing.
int AmortizeTable(const BcdReal* start, const BcdReal* end, const BcdReal* n, const BcdReal* iyr,
                  const BcdReal* pv, const BcdReal* pmt, const BcdReal* ppyr, const BcdReal* cpyr,
                  const BcdReal* beg, int32_t digits, AmortizeRowCallback row, void* context);

// One row per group of groupSize payments: (context, first, last, balance after, principal,
// interest); an answer of 30 stops with 30, another status above 1 ends with it.
using AmortizeGroupCallback = int (*)(void* context, int32_t first, int32_t last,
                                      const BcdReal* balance, const BcdReal* principal,
                                      const BcdReal* interest);
// Groups k = 0, 1, … run AmortizeRange(k·G + 1, G) on a copy of the loan PV until N is reached.
int AmortiseGroups(int32_t groupSize, const BcdReal* n, const BcdReal* iyr, const BcdReal* pv,
                   const BcdReal* pmt, const BcdReal* ppyr, const BcdReal* cpyr,
                   const BcdReal* beg, int32_t digits, AmortizeGroupCallback group,
                   void* context);

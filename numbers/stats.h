// The statistics engine: one-variable summaries with frequencies or weights, order statistics,
// the least-squares fits of the two-variable models, and the evaluation and inversion of a
// fitted model. Data is reached through the caller's accessors and is never copied.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/finder.h"

// One row: for two-variable data the pair; for one-variable data x is the value and y its
// frequency or weight.
struct StatPoint {
  BcdReal x;
  BcdReal y;
};

// Row index (0 … count − 1) → the row's point, in a record the accessor owns (valid until its
// next call).
using StatAccessor = const StatPoint* (*)(void* context, const void* data, int32_t count, int32_t index);
// Exchanges rows i and j of the caller's data.
using StatSwap = void (*)(void* context, int32_t count, int32_t i, int32_t j);

// Statuses beyond the engine's.
inline constexpr int STAT_NO_SOLUTION = 26;
inline constexpr int STAT_INSUFFICIENT_DATA = 32;   // "Insufficient statistics data"
inline constexpr int STAT_INSUFFICIENT_MEMORY = 38;
inline constexpr int STAT_BAD_WEIGHT = 60;          // "Weight/Frequency is < 0"

// Modes of StatSummary.
inline constexpr int STAT_MODE_Y = 0;          // the value is y
inline constexpr int STAT_MODE_X = 1;          // the value is x
inline constexpr int STAT_MODE_FREQUENCY = 2;  // x with the integer frequency y ≥ 0
inline constexpr int STAT_MODE_WEIGHT = 3;     // x with the weight y ≥ 0
inline constexpr int STAT_MODE_PRODUCT = 4;    // Σ x·y over n rows

// Optional outputs (any may be null), each rounded to 12 digits; undefined when not computed.
struct StatSummaryOutputs {
  BcdReal* sum = nullptr;
  BcdReal* sumOfSquares = nullptr;
  BcdReal* mean = nullptr;
  BcdReal* sampleDeviation = nullptr;      // s
  BcdReal* sampleVariance = nullptr;       // s²
  BcdReal* populationDeviation = nullptr;  // σ
  BcdReal* populationVariance = nullptr;   // σ²
  BcdReal* squaredDeviations = nullptr;    // Σ (value − mean)²
  BcdReal* standardError = nullptr;        // s/√n
};

// Sums, mean and deviations of the rows in the mode; n (may be null) gets the count or the sum of
// frequencies. With logY, rows with y ≤ 0 are skipped and y becomes ln y. Status 0; 60 for a
// frequency or weight that breaks its rule; 32 for n = 0, or n ≤ 1 when s, s² or the standard
// error is asked for (the other outputs are still given).
int StatSummary(void* context, const void* data, int32_t count, StatAccessor accessor, int mode,
                const StatSummaryOutputs& out, BcdReal* n, int logY);
int StatSummary(void* context, const void* data, int32_t count, StatAccessor accessor, int mode,
                const StatSummaryOutputs& out, BcdReal* n);

// Sorts rows low … high (inclusive) by x, ascending, through the swap callback.
void SortPoints(void* context, const void* data, int32_t count, StatAccessor accessor, StatSwap swap, int32_t low,
                int32_t high);

// Median of the sorted x values at indices start … end − 1 (rounded mean of the middle pair for an
// even count); *lowerEnd gets the last index of the lower half, *upperStart the first of the upper.
void MedianOfRange(void* context, const void* data, int32_t count, StatAccessor accessor, int32_t end, int32_t start,
                   BcdReal* median, int32_t* lowerEnd, int32_t* upperStart);

// Minimum, maximum, median and the quartiles by halves. rowAccessor gives the rows (x the value)
// and is sorted through swap; byExpanded gives the value at an index that counts each row as
// often as its frequency (n in total); frequency (may be null: each row counts once) gives the
// rows as {value, frequency}. k (may be null) drops the rows outside mean ± k·s first. Outputs may
// be null. Status 0; 32 for no rows; 3 when a frequency is 2147483647 or the drops exceed n.
int StatOrderSummary(void* context, const void* data, int32_t rows, StatAccessor rowAccessor, StatSwap swap, int32_t n,
                     StatAccessor byExpanded, const BcdReal* k, StatAccessor frequency, BcdReal* minimum,
                     BcdReal* maximum, BcdReal* median, BcdReal* q1, BcdReal* q3);

// Model types of the linearisable fits.
inline constexpr int MODEL_LINEAR = 0;       // y = m·x + b
inline constexpr int MODEL_LOGARITHMIC = 1;  // y = m·ln x + b
inline constexpr int MODEL_EXPONENTIAL = 2;  // y = b·e^(m·x)
inline constexpr int MODEL_POWER = 3;        // y = b·x^m
inline constexpr int MODEL_BASE_POWER = 4;   // y = b·m^x
inline constexpr int MODEL_INVERSE = 5;      // y = m/x + b
inline constexpr int MODEL_POWER_ALT = 6;    // as MODEL_POWER

struct LinearFitOutputs {
  BcdReal* slope = nullptr;      // m
  BcdReal* intercept = nullptr;  // b
  BcdReal* correlation = nullptr;
  BcdReal* determination = nullptr;
  BcdReal* sampleCovariance = nullptr;
  BcdReal* populationCovariance = nullptr;
};

// Least squares on the model's transformed rows, outputs rounded. Status 32 for fewer than two
// usable rows, 24 for an unknown type; with Sxx = 0 m and b stay undefined.
int LinearFit(void* context, const void* data, int32_t count, StatAccessor accessor, int type,
              const LinearFitOutputs& out);
inline int RegressionFit2(void* context, const void* data, int32_t count, StatAccessor accessor, int type,
                          const LinearFitOutputs& out) {
  return LinearFit(context, data, count, accessor, type, out);
}

// Polynomial of degree *degree (2 … 4) by the normal equations at 15 digits; coefficients c0 … cd
// (constant first) rounded; *degree is lowered when the system is singular. r2 may be null.
// Status 32 for degree < 2 or ≥ count, 24 for degree > 4, 26 when no degree ≥ 2 can be solved.
int PolynomialFit(void* context, const void* data, int32_t count, StatAccessor accessor, BcdReal* coefficients,
                  int* degree, BcdReal* r2);

// y = L/(1 + a·e^(b·x)): record {L, a, b, 0}. Status 24 when some y ≤ 0.1, 32 for too few rows.
int LogisticFit(void* context, const void* data, int32_t count, StatAccessor accessor, BcdReal record[4]);
// y = a·sin(b·x + c) + d: record {a, b, c, d} by Gauss–Newton from estimated start values; sorts
// the rows. Status 32 for fewer than 4 rows, 38, or a matrix status.
int SineFit(void* context, const void* data, int32_t count, StatAccessor accessor, StatSwap swap, BcdReal record[4],
            int angleMode);

// Evaluation and inversion; types 0 … 5 (24 otherwise). Results of types 0 … 4 and Horner's rule
// are rounded to 12 digits; type 5, the logistic and the sine forms keep 15 digits.
int RegressionEvaluateModel(int type, const BcdReal* m, const BcdReal* b, const BcdReal* x, BcdReal* result);
// Σ from the highest coefficient down, count coefficients; rounded.
int BcdHornerEvaluate(int count, const BcdReal* coefficients, const BcdReal* x, BcdReal* result);
int LogisticEvaluate(const BcdReal record[4], const BcdReal* x, BcdReal* result);
int RegressionSineModel(const BcdReal record[4], const BcdReal* x, BcdReal* result, int angleMode);
int RegressionInverseModel(int type, const BcdReal* m, const BcdReal* b, BcdReal* x, const BcdReal* y);
int LogisticInverse(const BcdReal record[4], const BcdReal* y, BcdReal* x);
int SineInverse(const BcdReal record[4], const BcdReal* y, BcdReal* x, int angleMode);

// The x at which the polynomial (degree + 1 coefficients, highest first) equals y, by the root
// finder from the guesses 0 and 0; progress (may be null) is passed on, nonzero stops with 30.
// Returns the root finder's status.
int PolynomialInverse(int degree, const BcdReal* coefficients, const BcdReal* y, BcdReal* x,
                      RootProgressFn progress = nullptr, void* progressContext = nullptr);

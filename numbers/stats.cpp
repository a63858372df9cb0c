// Statistics and regression. Sums are formed in passes over the caller's accessor at 15 digits;
// each output is rounded once.
#include "numbers/stats.h"

#include <initializer_list>

#include "numbers/finder.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

namespace {

// By-value forms without a status, so that formulas can nest. Where a failure has to be noticed,
// the code calls the status-returning BcdDiv, BcdLn and the like, or tests the value with
// BcdIsFinite.
BcdReal Add(const BcdReal& a, const BcdReal& b) { return BcdAddValue(&a, &b); }
BcdReal Sub(const BcdReal& a, const BcdReal& b) { return BcdSubValue(&a, &b); }
BcdReal Mul(const BcdReal& a, const BcdReal& b) { return BcdMulValue(&a, &b); }
BcdReal Div(const BcdReal& a, const BcdReal& b) { return BcdDivValue(&a, &b); }
BcdReal Abs(BcdReal x) {
  BcdAbs(&x);
  return x;
}
BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}
BcdReal Sqrt(const BcdReal& x) {
  BcdReal r;
  BcdSqrt(&x, &r);
  return r;
}
BcdReal Ln(const BcdReal& x) {
  BcdReal r;
  BcdLn(&x, &r);
  return r;
}
BcdReal Exp(const BcdReal& x) {
  BcdReal r;
  BcdExp(&x, &r);
  return r;
}
// A null output means the caller does not want that figure. Rounding waits until here, so sums and
// means go into later steps with their guard digits.
void Put(BcdReal* out, const BcdReal& x) {
  if (out) *out = Rounded(x);
}
void Undefine(BcdReal* out) {
  if (out) *out = kBcdUndefined;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One-variable summaries

int StatSummary(void* context, const void* data, int32_t count, StatAccessor accessor, int mode,
                const StatSummaryOutputs& out, BcdReal* nOut, int logY) {
  // Outputs start undefined, so an early return leaves undefined whatever it did not get to: with
  // zero total weight the caller still gets the sum and n, but no mean.
  for (BcdReal* p : {out.sum, out.sumOfSquares, out.mean, out.sampleDeviation, out.sampleVariance,
                     out.populationDeviation, out.populationVariance, out.squaredDeviations, out.standardError, nOut})
    Undefine(p);
  // In these three modes y multiplies x. Frequency and weight add y to n, while product counts
  // each row once: rows (2, 3) and (4, 5) give sum 26, n 2 and mean 13.
  const bool weighted = mode == STAT_MODE_FREQUENCY || mode == STAT_MODE_WEIGHT || mode == STAT_MODE_PRODUCT;
  // The row's value and multiplicity; false for a row the log transform skips.
  auto row = [&](int32_t i, BcdReal* value, BcdReal* weight) {
    // Copied, because an accessor may reuse its buffer on the next call, as TransformedPoint and
    // SlopeRow do.
    StatPoint p = *accessor(context, data, count, i);
    if (logY) {
      if (!BcdGreater(&p.y, &kBcdZero)) return false;
      p.y = Ln(p.y);
    }
    *value = mode == STAT_MODE_Y ? p.y : p.x;
    *weight = weighted ? p.y : kBcdOne;
    return true;
  };
  BcdReal sum = kBcdZero, n = kBcdZero;
  for (int32_t i = 0; i < count; ++i) {
    BcdReal v, w;
    if (!row(i, &v, &w)) continue;
    // Frequencies must be whole, so 2.5 passes only as a weight. A refusal in this loop leaves the
    // outputs undefined.
    if (mode == STAT_MODE_FREQUENCY && !(BcdIsNonNegativeInteger(&w) && BcdIsFinite(&w))) return STAT_BAD_WEIGHT;
    if (mode == STAT_MODE_WEIGHT && !(BcdIsFinite(&w) && !BcdLess(&w, &kBcdZero))) return STAT_BAD_WEIGHT;
    sum = Add(sum, weighted ? Mul(v, w) : v);
    n = Add(n, mode == STAT_MODE_PRODUCT ? kBcdOne : w);
  }
  Put(out.sum, sum);
  Put(nOut, n);
  if (BcdIsZero(&n)) return STAT_INSUFFICIENT_DATA;
  const BcdReal mean = Div(sum, n);
  Put(out.mean, mean);
  const bool sampleWanted = out.sampleDeviation || out.sampleVariance || out.standardError;
  const bool secondOrder = sampleWanted || out.sumOfSquares || out.populationDeviation || out.populationVariance ||
                           out.squaredDeviations;
  if (!secondOrder) return BCD_EXACT;
  BcdReal squares = kBcdZero, ss = kBcdZero;
  for (int32_t i = 0; i < count; ++i) {
    BcdReal v, w;
    if (!row(i, &v, &w)) continue;
    // Squaring deviations from the mean avoids subtracting two large, nearly equal numbers, as Σx²
    // − n·mean² would.
    const BcdReal d = Sub(v, mean);
    squares = Add(squares, Mul(Mul(v, v), w));
    ss = Add(ss, Mul(Mul(d, d), w));
  }
  Put(out.sumOfSquares, squares);
  Put(out.squaredDeviations, ss);
  const BcdReal popVar = Div(ss, n);
  Put(out.populationVariance, popVar);
  Put(out.populationDeviation, Sqrt(popVar));
  if (!sampleWanted) return BCD_EXACT;
  // Also weights adding up to less than one leave no sample deviation.
  if (BcdLessEqual(&n, &kBcdOne)) return STAT_INSUFFICIENT_DATA;
  // The values 1, 2, 3, 4 have mean 2.5 and squared deviations 5, so the population variance is
  // 5/4 and the sample variance 5/3.
  const BcdReal var = Div(ss, Sub(n, kBcdOne));
  const BcdReal s = Sqrt(var);
  Put(out.sampleVariance, var);
  Put(out.sampleDeviation, s);
  Put(out.standardError, Div(s, Sqrt(n)));
  return BCD_EXACT;
}

int StatSummary(void* context, const void* data, int32_t count, StatAccessor accessor, int mode,
                const StatSummaryOutputs& out, BcdReal* n) {
  return StatSummary(context, data, count, accessor, mode, out, n, 0);
}

// ---------------------------------------------------------------------------------------------
// Order statistics

void SortPoints(void* context, const void* data, int32_t count, StatAccessor accessor, StatSwap swap, int32_t low,
                int32_t high) {
  // Only x decides the order. The swap callback has to move the whole row, since StatOrderSummary
  // and SineFit read the frequency or y by the same index after sorting.
  auto value = [&](int32_t i) { return accessor(context, data, count, i)->x; };
  while (low < high) {
    int32_t p = low + (high - low) / 2;
    // A copy, as the swaps below may move the pivot's row. Rows equal to the pivot stop both
    // scans, which keeps them from running past the ends.
    const BcdReal pivot = value(p);
    int32_t i = low, j = high;
    while (i <= j) {
      while (BcdLess(&(const BcdReal&)value(i), &pivot)) ++i;
      while (BcdGreater(&(const BcdReal&)value(j), &pivot)) --j;
      if (i <= j) {
        if (i != j) swap(context, count, i, j);
        ++i;
        --j;
      }
    }
    // Here j < i, with nothing above the pivot in low..j and nothing below it in i..high, so the
    // parts can be sorted apart: the left by recursion, the right by another turn of this loop.
    if (low < j) SortPoints(context, data, count, accessor, swap, low, j);
    low = i;
  }
}

void MedianOfRange(void* context, const void* data, int32_t count, StatAccessor accessor, int32_t end, int32_t start,
                   BcdReal* median, int32_t* lowerEnd, int32_t* upperStart) {
  // The range is half open, [start, end), and must not be empty; lowerEnd is the last index of the
  // lower half. Five elements from 0 give median index 2, lowerEnd 1 and upperStart 3, the median
  // in neither half. Four give the mean of elements 1 and 2, lowerEnd 1 and upperStart 2. A single
  // element serves as both halves.
  const int32_t k = end - start;
  const int32_t c = start + k / 2;
  if (k % 2) {
    *median = accessor(context, data, count, c)->x;
    *lowerEnd = k == 1 ? start : c - 1;
    *upperStart = k == 1 ? start : c + 1;
  } else {
    const BcdReal a = accessor(context, data, count, c - 1)->x;
    const BcdReal b = accessor(context, data, count, c)->x;
    *median = Rounded(BcdHalfValue(&(const BcdReal&)Add(a, b)));
    *lowerEnd = c - 1;
    *upperStart = c;
  }
}

int StatOrderSummary(void* context, const void* data, int32_t rows, StatAccessor rowAccessor, StatSwap swap, int32_t n,
                     StatAccessor byExpanded, const BcdReal* k, StatAccessor frequency, BcdReal* minimum,
                     BcdReal* maximum, BcdReal* median, BcdReal* q1, BcdReal* q3) {
  for (BcdReal* p : {minimum, maximum, median, q1, q3}) Undefine(p);
  if (rows <= 0 || n <= 0) return STAT_INSUFFICIENT_DATA;
  // The reads through byExpanded rely on this order. Its n positions count a row as often as its
  // frequency, while rowAccessor and frequency go by row.
  SortPoints(context, data, rows, rowAccessor, swap, 0, rows - 1);
  if (minimum) *minimum = byExpanded(context, data, n, 0)->x;
  if (maximum) *maximum = byExpanded(context, data, n, n - 1)->x;
  int32_t lo = 0, hi = n;
  if (k) {
    BcdReal mean, s;
    StatSummaryOutputs o;
    o.mean = &mean;
    o.sampleDeviation = &s;
    const int st = frequency ? StatSummary(context, data, rows, frequency, STAT_MODE_FREQUENCY, o, nullptr)
                             : StatSummary(context, data, rows, rowAccessor, STAT_MODE_X, o, nullptr);
    // Statuses 0 and 1 come with a usable result; 2 and up are treated as failures, here and in
    // the fits below.
    if (st >= 2) return st;
    const BcdReal ks = Mul(*k, s);
    BcdReal lower = Sub(mean, ks), upper = Add(mean, ks);
    // A negative k turns the limits round: mean 10, s 1 and k = -2 give 12 and 8, swapped to 8 and
    // 12.
    if (BcdLess(&upper, &lower)) {
      const BcdReal t = lower;
      lower = upper;
      upper = t;
    }
    auto freqOf = [&](int32_t r, int32_t* f) {
      if (!frequency) {
        *f = 1;
        return true;
      }
      *f = BcdToInt(&frequency(context, data, rows, r)->y);
      return *f != 2147483647;
    };
    int32_t r = 0;
    // r walks over rows and lo over expanded positions: with frequencies 2, 3, 1 and only the
    // first row below the limit, r ends at 1 and lo at 2.
    for (; r < rows; ++r) {
      const BcdReal v = rowAccessor(context, data, rows, r)->x;
      if (!BcdLess(&v, &lower)) break;
      int32_t f;
      if (!freqOf(r, &f)) return 3;
      lo += f;
    }
    // Stopping at r keeps a row from being dropped from both ends, and testing f against hi - lo
    // keeps hi from falling below lo.
    for (int32_t t = rows - 1; t >= r; --t) {
      const BcdReal v = rowAccessor(context, data, rows, t)->x;
      if (!BcdGreater(&v, &upper)) break;
      int32_t f;
      if (!freqOf(t, &f) || f > hi - lo) return 3;
      hi -= f;
    }
    if (hi <= lo) return 3;
  }
  BcdReal med;
  int32_t lowerEnd, upperStart;
  MedianOfRange(context, data, n, byExpanded, hi, lo, &med, &lowerEnd, &upperStart);
  if (median) *median = med;
  BcdReal qa, qb;
  int32_t e1, s1;
  // lowerEnd is inclusive, hence the + 1. For the values 1 to 5, the lower half {1, 2} gives 1.5
  // and the upper half {4, 5} gives 4.5.
  MedianOfRange(context, data, n, byExpanded, lowerEnd + 1, lo, &qa, &e1, &s1);
  MedianOfRange(context, data, n, byExpanded, hi, upperStart, &qb, &e1, &s1);
  if (q1) *q1 = qa;
  if (q3) *q3 = qb;
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Linearisable fits

namespace {

// Wraps the caller's accessor with the model's transform.
struct TransformContext {
  void* context;
  StatAccessor accessor;
  bool lnX, lnY, inverseX;
  // Backing store for the pointer that TransformedPoint returns. The next call overwrites it, so a
  // point must be copied before another is fetched.
  StatPoint point;
};

const StatPoint* TransformedPoint(void* context, const void* data, int32_t count, int32_t index) {
  auto* t = static_cast<TransformContext*>(context);
  t->point = *t->accessor(t->context, data, count, index);
  if (t->lnX) t->point.x = Ln(t->point.x);
  if (t->inverseX) t->point.x = Div(kBcdOne, t->point.x);
  if (t->lnY) t->point.y = Ln(t->point.y);
  return &t->point;
}

}  // namespace

int LinearFit(void* context, const void* data, int32_t count, StatAccessor accessor, int type,
              const LinearFitOutputs& out) {
  for (BcdReal* p : {out.slope, out.intercept, out.correlation, out.determination, out.sampleCovariance,
                     out.populationCovariance})
    Undefine(p);
  if (type < 0 || type > 6) return BCD_INVALID_INPUT;
  if (count <= 1) return STAT_INSUFFICIENT_DATA;
  // The models become straight lines: y = b·e^(m·x) (type 2) turns into ln y = ln b + m·x, and y =
  // b·x^m (type 3) into ln y = ln b + m·ln x. The caller's context and accessor are captured here,
  // before the next lines replace them.
  TransformContext tc{context, accessor, type == 1 || type == 3 || type == 6, (type >= 2 && type <= 4) || type == 6,
                      type == 5, {}};
  if (type != MODEL_LINEAR) {
    context = &tc;
    accessor = TransformedPoint;
  }
  BcdReal xMean, sxx, yMean, syy;
  StatSummaryOutputs ox;
  ox.mean = &xMean;
  ox.squaredDeviations = &sxx;
  int st = StatSummary(context, data, count, accessor, STAT_MODE_X, ox, nullptr);
  if (st >= 2) return st;
  StatSummaryOutputs oy;
  oy.mean = &yMean;
  oy.squaredDeviations = &syy;
  st = StatSummary(context, data, count, accessor, STAT_MODE_Y, oy, nullptr);
  if (st >= 2) return st;
  // Unrounded means for the cross sum.
  BcdReal sx = kBcdZero, sy = kBcdZero;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    sx = Add(sx, p.x);
    sy = Add(sy, p.y);
  }
  const BcdReal n = IntToBcdValue(count);
  const BcdReal mx = Div(sx, n), my = Div(sy, n);
  BcdReal sxy = kBcdZero;
  int32_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    const BcdReal prod = Mul(Sub(p.x, mx), Sub(p.y, my));
    if (!BcdIsFinite(&prod)) continue;
    sxy = Add(sxy, prod);
    ++used;
  }
  if (used <= 1) return STAT_INSUFFICIENT_DATA;
  const BcdReal nUsed = IntToBcdValue(used);
  Put(out.sampleCovariance, Div(sxy, Sub(nUsed, kBcdOne)));
  Put(out.populationCovariance, Div(sxy, nUsed));
  BcdReal r;
  // The points (1, 2), (2, 4), (3, 6) give sxx 2, syy 8 and sxy 4: r = 4/√16 = 1, slope 4/2 = 2
  // and intercept 4 − 2·2 = 0.
  int st4 = BcdDiv(&sxy, &(const BcdReal&)Sqrt(Mul(sxx, syy)), &r);
  // Zero by zero arises when x or y does not vary; the correlation is then set to 1 instead of
  // staying undefined.
  if (st4 == BCD_ZERO_BY_ZERO) {
    r = kBcdOne;
    st4 = BCD_EXACT;
  }
  r = Rounded(r);
  Put(out.correlation, r);
  Put(out.determination, Mul(r, r));
  // With a single x value there is no slope: slope and intercept stay undefined, while the
  // covariances and correlation are already out.
  if (BcdIsZero(&sxx)) return st4;
  BcdReal slope;
  const int stSlope = BcdDiv(&sxy, &sxx, &slope);
  BcdReal intercept = Sub(my, Mul(slope, mx));
  // Undoes the logarithm of y. The intercept had to be computed first, with the slope still
  // logarithmic: y = 3·2^x (type 4) comes out of the line as slope ln 2 and intercept ln 3, and
  // leaves as 2 and 3.
  if ((type >= 2 && type <= 4) || type == 6) intercept = Exp(intercept);
  if (type == 4) slope = Exp(slope);
  Put(out.slope, slope);
  Put(out.intercept, intercept);
  return stSlope < 2 ? stSlope : st4;
}

// ---------------------------------------------------------------------------------------------
// Polynomial fits

int PolynomialFit(void* context, const void* data, int32_t count, StatAccessor accessor, BcdReal* coefficients,
                  int* degree, BcdReal* r2) {
  if (r2) *r2 = kBcdUndefined;
  int d = *degree;
  if (d < 2 || d >= count) return STAT_INSUFFICIENT_DATA;
  if (d > 4) return BCD_INVALID_INPUT;
  // Done for the degree asked for, so if a lower one is settled on, the coefficients above it stay
  // undefined.
  for (int i = 0; i <= d; ++i) coefficients[i] = kBcdUndefined;
  // Power sums Σx^k (k ≤ 2d) and Σx^k·y (k ≤ d).
  BcdReal px[9], pxy[5];
  for (BcdReal& v : px) v = kBcdZero;
  for (BcdReal& v : pxy) v = kBcdZero;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    BcdReal xk = kBcdOne;
    for (int k = 0; k <= 2 * d; ++k) {
      px[k] = Add(px[k], xk);
      if (k <= d) pxy[k] = Add(pxy[k], Mul(xk, p.y));
      xk = Mul(xk, p.x);
    }
  }
  BcdReal c[5];
  // If the system for d cannot be solved, the next lower degree is tried: four rows with only
  // three distinct x values cannot fix a cubic and may end as a parabola. The power sums already
  // cover the lower degrees, so no new pass over the data is needed.
  for (;; --d) {
    if (d < 2) {
      *degree = d;
      return STAT_NO_SOLUTION;
    }
    const int size = d + 1;
    BcdReal m[5][6];
    for (int r = 0; r < size; ++r) {
      // The normal equations, with the right-hand side as an extra column so that row swaps and
      // elimination carry it along.
      for (int col = 0; col < size; ++col) m[r][col] = px[r + col];
      m[r][size] = pxy[r];
    }
    bool failed = false;
    for (int col = 0; col < size && !failed; ++col) {
      int best = col;
      for (int r = col + 1; r < size; ++r)
        if (BcdCompareMagnitude(&m[best][col], &m[r][col])) best = r;
      if (best != col)
        for (int t = 0; t <= size; ++t) {
          const BcdReal tmp = m[col][t];
          m[col][t] = m[best][t];
          m[best][t] = tmp;
        }
      for (int r = col + 1; r < size && !failed; ++r) {
        BcdReal f;
        if (BcdDiv(&m[r][col], &m[col][col], &f) >= 2) failed = true;
        for (int t = col; t <= size; ++t) m[r][t] = Sub(m[r][t], Mul(f, m[col][t]));
      }
    }
    for (int r = size - 1; r >= 0 && !failed; --r) {
      BcdReal acc = m[r][size];
      for (int t = r + 1; t < size; ++t) acc = Sub(acc, Mul(m[r][t], c[t]));
      // The last pivot is tested only here, since the elimination has no row below it to divide.
      if (BcdDiv(&acc, &m[r][r], &c[r]) >= 2) failed = true;
    }
    if (!failed) break;
  }
  *degree = d;
  // Lowest power first: coefficients[i] belongs to x^i.
  for (int i = 0; i <= d; ++i) coefficients[i] = Rounded(c[i]);
  if (r2) {
    BcdReal sy = kBcdZero;
    for (int32_t i = 0; i < count; ++i) sy = Add(sy, accessor(context, data, count, i)->y);
    const BcdReal my = Div(sy, IntToBcdValue(count));
    BcdReal reg = kBcdZero, tot = kBcdZero;
    for (int32_t i = 0; i < count; ++i) {
      const StatPoint p = *accessor(context, data, count, i);
      BcdReal yhat = kBcdZero;
      // Evaluates with the rounded coefficients, so r2 describes the polynomial the caller
      // receives.
      for (int k = d; k >= 0; --k) yhat = Add(Mul(yhat, p.x), coefficients[k]);
      yhat = Rounded(yhat);
      const BcdReal a = Sub(yhat, my), b = Sub(p.y, my);
      reg = Add(reg, Mul(a, a));
      tot = Add(tot, Mul(b, b));
    }
    *r2 = Rounded(Div(reg, tot));
  }
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Evaluation and inversion

int RegressionEvaluateModel(int type, const BcdReal* m, const BcdReal* b, const BcdReal* x, BcdReal* result) {
  // The models by type are 0 m·x + b, 1 m·ln x + b, 2 b·e^(m·x), 3 b·x^m, 4 b·m^x and 5 m/x + b.
  // With m = 2, b = 3 and x = 3, type 3 gives 3·9 = 27 and type 4 gives 3·8 = 24.
  BcdReal r;
  int st = 0;
  switch (type) {
    case 0:
      st = BcdMul(m, x, &r);
      // OR keeps the joint status at 2 or more if either step failed, and at 1 or below otherwise.
      st |= BcdAdd(&r, b, &r, Subtract::No);
      break;
    case 1: {
      BcdReal l;
      st = BcdLn(x, &l);
      if (st >= 2) break;
      st = BcdMul(m, &l, &r);
      st |= BcdAdd(&r, b, &r, Subtract::No);
      break;
    }
    case 2: {
      BcdReal mx;
      BcdMul(m, x, &mx);
      st = BcdExp(&mx, &r);
      if (st >= 2) break;
      st = BcdMul(&r, b, &r);
      break;
    }
    case 3:
      st = BcdPow(x, m, &r, POW_SPECIAL_VALUES);
      if (st >= 2) break;
      st = BcdMul(&r, b, &r);
      break;
    case 4:
      st = BcdPow(m, x, &r, POW_SPECIAL_VALUES);
      if (st >= 2) break;
      st = BcdMul(&r, b, &r);
      break;
    case 5:
      st = BcdDiv(m, x, &r);
      if (st >= 2) break;
      st = BcdAdd(&r, b, &r, Subtract::No);
      *result = r;
      return st;
    default:
      *result = kBcdUndefined;
      return BCD_INVALID_INPUT;
  }
  if (st >= 2) {
    *result = kBcdUndefined;
    return st;
  }
  *result = r;
  return BcdRound12(st, result, 0);
}

// Highest power first, the reverse of what PolynomialFit writes: {2, 3, 4} at x = 5 runs through
// 2, 13 and 69. A count of 0 gives 0.
int BcdHornerEvaluate(int count, const BcdReal* coefficients, const BcdReal* x, BcdReal* result) {
  BcdReal acc = kBcdZero;
  int st = 0;
  for (int i = 0; i < count; ++i) {
    st |= BcdMul(&acc, x, &acc);
    st |= BcdAdd(&acc, &coefficients[i], &acc, Subtract::No);
  }
  *result = acc;
  // Codes above 1 go into the rounding as 1, so a failed step has to be recognised from the value
  // itself; PolynomialMinusY therefore also tests that it is finite.
  return BcdRound12(st > 1 ? 1 : st, result, 0);
}

// Computes L/(1 + a·e^(b·x)) from the record {L, a, b}: {10, 4, -1} at x = 0 gives 10/5 = 2. If
// the exponential fails, *result is left as it was.
int LogisticEvaluate(const BcdReal record[4], const BcdReal* x, BcdReal* result) {
  BcdReal e;
  const int st = BcdExp(&(const BcdReal&)Mul(record[2], *x), &e);
  if (st >= 2) return st;
  return BcdDiv(&record[0], &(const BcdReal&)Add(kBcdOne, Mul(record[1], e)), result);
}

// Computes a·sin(b·x + c) + d, with b·x + c in the unit of angleMode: {2, 90, 0, 3} in degrees at
// x = 1 gives 5. A record therefore has to be evaluated in the angle mode it was fitted in.
int RegressionSineModel(const BcdReal record[4], const BcdReal* x, BcdReal* result, int angleMode) {
  BcdReal s;
  const int st = BcdSin(&(const BcdReal&)Add(Mul(record[1], *x), record[2]), &s, angleMode);
  if (st >= 2) return st;
  *result = Add(Mul(record[0], s), record[3]);
  return BcdIsFinite(result) ? BCD_EXACT : BCD_UNDEFINED_RESULT;
}

// Solves the models of RegressionEvaluateModel for x. A step runs only if the one before left a
// status below 2, so the first failure is carried to the end and x becomes undefined.
int RegressionInverseModel(int type, const BcdReal* m, const BcdReal* b, BcdReal* x, const BcdReal* y) {
  BcdReal r, t;
  int st = 0;
  switch (type) {
    case 0:
      st = BcdDiv(&(const BcdReal&)Sub(*y, *b), m, &r);
      break;
    case 1:
      st = BcdDiv(&(const BcdReal&)Sub(*y, *b), m, &t);
      if (st < 2) st = BcdExp(&t, &r);
      break;
    case 2:
      st = BcdDiv(y, b, &t);
      if (st < 2) st = BcdLn(&t, &t);
      if (st < 2) st = BcdDiv(&t, m, &r);
      break;
    case 3: {
      st = BcdDiv(y, b, &t);
      BcdReal inv;
      if (st < 2) st = BcdDiv(&kBcdOne, m, &inv);
      if (st < 2) st = BcdPow(&t, &inv, &r, POW_SPECIAL_VALUES);
      break;
    }
    case 4: {
      // For 24 = 3·2^x this gives ln 8 / ln 2 = 3.
      st = BcdDiv(y, b, &t);
      if (st < 2) st = BcdLn(&t, &t);
      BcdReal lm;
      if (st < 2) st = BcdLn(m, &lm);
      if (st < 2) st = BcdDiv(&t, &lm, &r);
      break;
    }
    case 5:
      st = BcdDiv(m, &(const BcdReal&)Sub(*y, *b), &r);
      *x = st < 2 ? r : kBcdUndefined;
      return st;
    default:
      *x = kBcdUndefined;
      return BCD_INVALID_INPUT;
  }
  if (st >= 2) {
    *x = kBcdUndefined;
    return st;
  }
  *x = r;
  return BcdRound12(st, x, 0);
}

// Computes ln((L/y − 1)/a)/b: for {10, 4, -1} and y = 2 that is ln(4/4)/(−1) = 0, the x used in
// the example at LogisticEvaluate. With L and a positive, a y at or above L has no logarithm.
int LogisticInverse(const BcdReal record[4], const BcdReal* y, BcdReal* x) {
  BcdReal t;
  int st = BcdDiv(&record[0], y, &t);
  if (st < 2) st = BcdDiv(&(const BcdReal&)Sub(t, kBcdOne), &record[1], &t);
  if (st < 2) st = BcdLn(&t, &t);
  if (st < 2) st = BcdDiv(&t, &record[2], x);
  if (st >= 2) *x = kBcdUndefined;
  return st;
}

// Computes (arcsin((y − d)/a) − c)/b. The curve meets a level again in every period; this gives
// just the solution belonging to the arcsine's principal value. A y further than |a| from d has no
// arcsine.
int SineInverse(const BcdReal record[4], const BcdReal* y, BcdReal* x, int angleMode) {
  BcdReal t;
  int st = BcdDiv(&(const BcdReal&)Sub(*y, record[3]), &record[0], &t);
  if (st < 2) st = BcdArcTrig(&t, &t, TRIG_SIN, angleMode);
  if (st < 2) st = BcdDiv(&(const BcdReal&)Sub(t, record[2]), &record[1], x);
  if (st >= 2) *x = kBcdUndefined;
  return st;
}

namespace {

// Bundles the polynomial, the level y and the caller's progress callback behind the single context
// pointer that SolveRoot takes.
struct PolynomialRoot {
  int count;
  const BcdReal* coefficients;
  BcdReal y;
  RootProgressFn progress;
  void* context;
};

bool PolynomialMinusY(const BcdReal* x, void* context, BcdReal* f) {
  auto* p = static_cast<PolynomialRoot*>(context);
  BcdReal v;
  if (BcdHornerEvaluate(p->count, p->coefficients, x, &v) >= 2) return false;
  *f = Sub(v, p->y);
  return BcdIsFinite(f);
}

// The solver hands over the PolynomialRoot as context, so the caller's own context is put back
// here. progress must not be null, which PolynomialInverse ensures by passing this function only
// when there is one.
int PolynomialProgress(const BcdReal* lower, const BcdReal* upper, const BcdReal* fLower, const BcdReal* fUpper,
                       void* context, int32_t iteration) {
  auto* p = static_cast<PolynomialRoot*>(context);
  return p->progress(lower, upper, fLower, fUpper, p->context, iteration);
}

}  // namespace

// Expects degree + 1 coefficients, highest power first, as BcdHornerEvaluate reads them. A
// polynomial may meet y at several places; the caller gets one x, searched for from 0.
int PolynomialInverse(int degree, const BcdReal* coefficients, const BcdReal* y, BcdReal* x,
                      RootProgressFn progress, void* progressContext) {
  PolynomialRoot p{degree + 1, coefficients, *y, progress, progressContext};
  BcdReal companion;
  return SolveRoot(&kBcdZero, &kBcdZero, PolynomialMinusY, progress ? PolynomialProgress : nullptr, &p, x,
                   &companion);
}

// ---------------------------------------------------------------------------------------------
// Logistic and sine fits

namespace {

// Rows {y_i, (Δy/Δx)/y_i} of consecutive pairs; the last row repeats the pair before it.
struct SlopeRows {
  void* context;
  StatAccessor accessor;
  StatPoint point;
};

const StatPoint* SlopeRow(void* context, const void* data, int32_t count, int32_t index) {
  auto* s = static_cast<SlopeRows*>(context);
  // With count below 2 the last row would fall back to index -1, so LogisticFit turns such data
  // away beforehand.
  const int32_t i = index + 1 < count ? index : index - 1;
  const StatPoint a = *s->accessor(s->context, data, count, i);
  const StatPoint b = *s->accessor(s->context, data, count, i + 1);
  BcdReal q = Div(Div(Sub(b.y, a.y), Sub(b.x, a.x)), a.y);
  // Neighbours with the same x have no slope; they enter as 0 so that they do not spoil the sums
  // of the line fit.
  if (!BcdIsFinite(&q)) q = kBcdZero;
  s->point.x = a.y;
  s->point.y = q;
  return &s->point;
}

}  // namespace

int LogisticFit(void* context, const void* data, int32_t count, StatAccessor accessor, BcdReal record[4]) {
  for (int i = 0; i < 4; ++i) record[i] = kBcdUndefined;
  if (count < 2) return STAT_INSUFFICIENT_DATA;
  int32_t iMinX = -1, iMaxX = -1;
  BcdReal minX = kBcdUndefined, maxX = kBcdUndefined, minY = kBcdUndefined;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    if (BcdIsFinite(&p.x)) {
      if (iMinX < 0 || BcdLess(&p.x, &minX)) iMinX = i, minX = p.x;
      if (iMaxX < 0 || BcdGreater(&p.x, &maxX)) iMaxX = i, maxX = p.x;
    }
    if (BcdIsFinite(&p.y) && (BcdIsUndefined(&minY) || BcdLess(&p.y, &minY))) minY = p.y;
  }
  const BcdReal tenth = MakeBcdReal(BCD_KIND_POSITIVE, -1, BCD_ONE_MANTISSA);
  if (BcdIsUndefined(&minY) || iMinX < 0) return STAT_INSUFFICIENT_DATA;
  if (BcdLessEqual(&minY, &tenth)) return BCD_INVALID_INPUT;
  const BcdReal yAtMax = accessor(context, data, count, iMaxX)->y;
  const BcdReal yAtMin = accessor(context, data, count, iMinX)->y;
  // Compares only the rows with the smallest and largest x: (0, 5), (1, 9), (2, 6) counts as
  // rising.
  const bool rising = BcdGreaterEqual(&yAtMax, &yAtMin);

  // The carrying capacity from the relative slope, which falls linearly in y to 0 at y = L.
  SlopeRows rows{context, accessor, {}};
  BcdReal slope, intercept;
  LinearFitOutputs lo;
  lo.slope = &slope;
  lo.intercept = &intercept;
  // The status is not needed: a failed fit leaves slope and intercept undefined, and the test
  // below then sets L to 0, which the floor raises to 0.05.
  LinearFit(&rows, data, count, SlopeRow, MODEL_LINEAR, lo);
  BcdReal L;
  // The line intercept + slope·y reaches 0 at y = −intercept/slope, so intercept 1 and slope −0.1
  // give L = 10 after the negation.
  if (BcdDiv(&intercept, &slope, &L) >= 2 || !BcdIsFinite(&L)) L = kBcdZero;
  BcdNegateInPlace(&L);
  const BcdReal floor = MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0500000000000000ull);  // 0.05
  if (BcdLess(&L, &floor)) L = floor;
  L = Rounded(L);

  // ln u = ln|a| + b·x with u = L/y − 1 (rising) or 1 − L/y (falling).
  auto lnU = [&](const StatPoint& p, BcdReal* v) {
    // L = 10 and y = 2 give u = 4. A row whose u is not positive, such as y above L in rising
    // data, has no logarithm and is left out.
    BcdReal u = Sub(Div(L, p.y), kBcdOne);
    if (!rising) BcdNegateInPlace(&u);
    if (!BcdIsFinite(&u) || !BcdGreater(&u, &kBcdZero) || !BcdIsFinite(&p.x)) return false;
    *v = Ln(u);
    return true;
  };
  BcdReal sx = kBcdZero, su = kBcdZero;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    BcdReal v;
    if (!lnU(p, &v)) continue;
    sx = Add(sx, p.x);
    su = Add(su, v);
    ++n;
  }
  if (n == 0) return STAT_INSUFFICIENT_DATA;
  const BcdReal nn = IntToBcdValue(n);
  const BcdReal mx = Div(sx, nn), mu = Div(su, nn);
  BcdReal sxx = kBcdZero, sxu = kBcdZero;
  int32_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    const StatPoint p = *accessor(context, data, count, i);
    BcdReal v;
    if (!lnU(p, &v)) continue;
    const BcdReal dx = Sub(p.x, mx);
    const BcdReal prod = Mul(dx, Sub(v, mu));
    if (!BcdIsFinite(&prod)) continue;
    sxx = Add(sxx, Mul(dx, dx));
    sxu = Add(sxu, prod);
    ++used;
  }
  if (used < 4 || BcdIsZero(&sxx)) return STAT_INSUFFICIENT_DATA;
  // Rounded before a is derived, so that a matches the b stored in the record.
  const BcdReal b = Rounded(Div(sxu, sxx));
  BcdReal a = Exp(Sub(mu, Mul(b, mx)));
  // Falling data was fitted with u negated. The negative a restores the sign, so L/y − 1 =
  // a·e^(b·x) holds in both directions.
  if (!rising) BcdNegateInPlace(&a);
  record[0] = L;
  record[1] = Rounded(a);
  record[2] = b;
  record[3] = kBcdZero;
  return BCD_EXACT;
}

namespace {

// The angle mode's full turn and its radian factor.
void AngleUnit(int mode, BcdReal* turn, BcdReal* perRadian) {
  const BcdReal twoPi = Add(kBcdPi, kBcdPi);
  switch (mode) {
    case ANGLE_DEGREES:
    case ANGLE_DMS:
      *turn = IntToBcdValue(360);
      break;
    case ANGLE_GRADIANS:
      *turn = IntToBcdValue(400);
      break;
    default:
      *turn = twoPi;
  }
  *perRadian = Div(twoPi, *turn);
}

// Gives up the matrix on whichever return path is taken. Holders must not be copied, as both
// copies would then destroy the same matrix.
struct MatrixHolder {
  CalcValue* m = nullptr;
  ~MatrixHolder() {
    if (m) ValueDestroyIfUnused(m);
  }
};

}  // namespace

int SineFit(void* context, const void* data, int32_t count, StatAccessor accessor, StatSwap swap, BcdReal record[4],
            int angleMode) {
  for (int i = 0; i < 4; ++i) record[i] = kBcdUndefined;
  if (count < 4) return STAT_INSUFFICIENT_DATA;
  const int sinMode = angleMode == ANGLE_DMS ? ANGLE_DEGREES : angleMode;
  // Crossings are looked for between neighbouring rows, so the rows must be in order of x.
  SortPoints(context, data, count, accessor, swap, 0, count - 1);
  auto at = [&](int32_t i) { return *accessor(context, data, count, i); };

  // Start values.
  int32_t iMin = 0, iMax = 0;
  for (int32_t i = 1; i < count; ++i) {
    const StatPoint p = at(i);
    if (BcdLess(&p.y, &(const BcdReal&)at(iMin).y)) iMin = i;
    if (BcdGreater(&p.y, &(const BcdReal&)at(iMax).y)) iMax = i;
  }
  const BcdReal yMin = at(iMin).y, yMax = at(iMax).y;
  // Half the range and its middle: y from 1 to 5 starts with a = 2 and d = 3.
  BcdReal a = BcdHalfValue(&(const BcdReal&)Sub(yMax, yMin));
  BcdReal d = BcdHalfValue(&(const BcdReal&)Add(yMax, yMin));
  int32_t crossings = 0;
  BcdReal first = kBcdZero, last = kBcdZero;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const StatPoint p = at(i), q = at(i + 1);
    const BcdReal dp = Sub(p.y, d), dq = Sub(q.y, d);
    // Only a strict change of sign counts; a row lying exactly on d adds no crossing on either
    // side.
    if (BcdIsZero(&dp) || BcdIsZero(&dq) || BcdSameSign(&dp, &dq)) continue;
    // x where the chord meets the level d.
    const BcdReal x = Sub(p.x, Mul(dp, Div(Sub(q.x, p.x), Sub(q.y, p.y))));
    if (crossings == 0) first = x;
    last = x;
    ++crossings;
  }
  // Neighbouring crossings lie half a period apart, hence the doubling below: crossings at 1, 4
  // and 7 give 6/2 = 3 and a period of 6. With fewer than two, the distance between the extremes
  // stands in for the half period.
  BcdReal period = crossings <= 1 ? Abs(Sub(at(iMax).x, at(iMin).x))
                                  : Div(Sub(last, first), IntToBcdValue(crossings - 1));
  period = Add(period, period);
  if (BcdIsZero(&period) || !BcdIsFinite(&period)) period = kBcdTwo;
  BcdReal turn, perRadian;
  AngleUnit(angleMode, &turn, &perRadian);
  BcdReal b = Div(turn, period);
  BcdReal phasePoint = crossings ? last : at(0).x;
  const StatPoint end = at(count - 1);
  // The phase needs a crossing where the curve rises. If the data ends below d, the last crossing
  // was a falling one, and the rising one lies half a period on.
  if (crossings && BcdLess(&end.y, &d)) phasePoint = Add(phasePoint, BcdHalfValue(&period));
  BcdReal quotient, reduced;
  if (BcdDivMod(&phasePoint, &period, &quotient, &reduced) != 0) reduced = phasePoint;
  // Makes b·x + c zero at the rising crossing. In degrees with period 6, b is 60; a rising
  // crossing at 7 reduces to 1 and gives c = −60.
  BcdReal c = Mul(b, reduced);
  BcdNegateInPlace(&c);

  // Gauss–Newton on (a, b, c, d).
  MatrixHolder J, Jt, R;
  J.m = NewMatrixValue(MATRIX_SHAPE_MATRIX, static_cast<uint32_t>(count), 4, 1, false);
  R.m = NewMatrixValue(MATRIX_SHAPE_MATRIX, static_cast<uint32_t>(count), 1, 1, false);
  if (!J.m || !R.m) return STAT_INSUFFICIENT_MEMORY;
  BcdReal previous = kBcdUndefined;
  // Each round rebuilds the residuals R and derivatives J at the current parameters, solves
  // (JᵀJ)·delta = JᵀR and adds delta, for at most eight steps.
  for (int iteration = 0; iteration < 8; ++iteration) {
    BcdReal ssr = kBcdZero;
    for (int32_t i = 0; i < count; ++i) {
      const StatPoint p = at(i);
      const BcdReal arg = Add(Mul(b, p.x), c);
      BcdReal s, co;
      BcdSin(&arg, &s, sinMode);
      BcdCos(&arg, &co, sinMode);
      const BcdReal r = Sub(p.y, Add(Mul(a, s), d));
      ssr = Add(ssr, Mul(r, r));
      // The derivatives in b and c carry the angle unit's factor.
      const BcdReal ac = Mul(Mul(a, co), perRadian);
      // The columns are the derivatives in a, b, c and d, and delta comes back in that same order.
      const BcdReal row[4] = {s, Mul(ac, p.x), ac, kBcdOne};
      for (uint32_t k = 0; k < 4; ++k) Matrix::SetRealAt(J.m, static_cast<uint32_t>(i), k, &row[k]);
      Matrix::SetRealAt(R.m, static_cast<uint32_t>(i), 0, &r);
    }
    // An exact fit needs no further step; leaving here also keeps previous from being 0 in the
    // division below.
    if (BcdIsZero(&ssr)) break;
    if (!BcdIsUndefined(&previous)) {
      const BcdReal change = Abs(Div(Sub(previous, ssr), previous));
      // An exponent below -2 means a relative change under 0.01: 0.0099 stops the loop, 0.01 does
      // not. Growth counts like shrinkage because of Abs.
      if (BcdIsZero(&change) || change.exponent < -2) break;
    }
    previous = ssr;
    // Jt outlives the round, so the last transpose must be given up before its pointer is
    // overwritten.
    if (Jt.m) {
      ValueDestroyIfUnused(Jt.m);
      Jt.m = nullptr;
    }
    int st = MatrixTranspose(J.m, &Jt.m);
    if (st) return st;
    MatrixHolder JtJ, Jtr, Aug;
    st = MatrixMultiply(Jt.m, J.m, &JtJ.m, 0);
    if (st) return st;
    st = MatrixMultiply(Jt.m, R.m, &Jtr.m, 0);
    if (st) return st;
    Aug.m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 4, 5, 1, false);
    if (!Aug.m) return STAT_INSUFFICIENT_MEMORY;
    for (uint32_t r = 0; r < 4; ++r) {
      BcdReal v;
      for (uint32_t k = 0; k < 4; ++k) {
        Matrix::GetRealAt(JtJ.m, r, k, &v);
        Matrix::SetRealAt(Aug.m, r, k, &v);
      }
      Matrix::GetRealAt(Jtr.m, r, 0, &v);
      Matrix::SetRealAt(Aug.m, r, 4, &v);
    }
    BcdReal delta[4];
    st = MatrixSolveVector(Aug.m, delta, 0);
    // A negative status carries an error code with its sign turned. On this and the other early
    // returns the record stays undefined, since it is filled only after the loop.
    if (st < 0) return -st;
    if (st > 0) return 27;  // no unique step
    // Added, not subtracted, because the residual is data minus model.
    a = Add(a, delta[0]);
    b = Add(b, delta[1]);
    c = Add(c, delta[2]);
    d = Add(d, delta[3]);
  }
  record[0] = Rounded(a);
  record[1] = Rounded(b);
  record[2] = Rounded(c);
  record[3] = Rounded(d);
  return BCD_EXACT;
}

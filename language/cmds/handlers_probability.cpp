/*
 * Computes probability distributions and random draws in decimal arithmetic. A distribution
 * command reads its arguments as reals, calls an engine function and lets EngineResult round and
 * convert the outcome; the inverse binomial and Poisson commands go to the CAS bridge instead.
 * Random values come from one two-word generator state, which each draw advances and RANDSEED
 * resets, so the sequence of draws decides the results. RANDMAT also uses the evaluate and store
 * steps of the matrix commands, so it is called more than once.
 */
#include "language/cmds/handlers_probability.h"

#include <utility>

#include "core/calcstate.h"
#include "language/cas/casbridge.h"
#include "language/cmds/handlers_matrix.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/integerfunctions.h"
#include "numbers/matrixvalues.h"
#include "numbers/probacalc.h"
#include "numbers/rng.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel.h"

namespace {

// Lists of random draws stay below the list limit.
constexpr int32_t RANDOM_LIST_LIMIT = 1000;

// An argument as the engine reads it: a real, an integer, or a complex with zero imaginary part.
bool ReadReal(const CalcValue* v, BcdReal* out) {
  // With out null this only tests whether the value converts, which lets ReadNormalArguments check
  // its arguments before it fills anything.
  if (!v || !ObjectToBcd(v, out)) return false;
  if (!out) return true;
  out->refCount = 0;
  out->typeByte = 0;
  return true;
}

BcdReal RealOf(int32_t n) {
  BcdReal x{};
  IntToBcd(n, &x);
  return x;
}

// The engine's result rounded to 12 digits (a no-op where the engine rounded already).
CalcValue* EngineResult(int status, BcdReal* x) {
  // An infinite or undefined number, or another status, skips the rounding and reaches
  // BcdResultToValue unchanged.
  if ((status == BCD_EXACT || status == BCD_INEXACT) && BcdIsFinite(x)) BcdRound12(status, x, 0);
  return BcdResultToValue(status, x);
}

using Engine2 = int (*)(const BcdReal*, const BcdReal*, BcdReal*);
using Engine3 = int (*)(const BcdReal*, const BcdReal*, const BcdReal*, BcdReal*);

// N comes from the array's length, so args must hold at least that many entries. Reading stops at
// the first argument that does not convert.
template <int N>
bool ReadReals(CalcValue** args, BcdReal (&x)[N]) {
  for (int i = 0; i < N; ++i)
    if (!ReadReal(args[i], &x[i])) return false;
  return true;
}

CalcValue* RunDistribution2(CalcValue** args, Engine2 f) {
  BcdReal x[2];
  if (!ReadReals(args, x)) return MakeError(ERROR_INVALID_INPUT);
  // Starting from undefined means that an engine function which fails without writing its output
  // leaves no stray number behind.
  BcdReal out = kBcdUndefined;
  return EngineResult(f(&x[0], &x[1], &out), &out);
}

// order: which argument the engine takes first, second and third.
CalcValue* RunDistribution3(CalcValue** args, Engine3 f, int a = 0, int b = 1, int c = 2) {
  BcdReal x[3];
  if (!ReadReals(args, x)) return MakeError(ERROR_INVALID_INPUT);
  BcdReal out = kBcdUndefined;
  return EngineResult(f(&x[a], &x[b], &x[c], &out), &out);
}

// μ, σ and the point of the normal family: one argument is the point of the standard normal.
CalcValue* ReadNormalArguments(CalcValue** args, int32_t count, BcdReal* mu, BcdReal* sigma, BcdReal* x) {
  for (int32_t i = 0; i < count; ++i)
    if (!ReadReal(args[i], nullptr)) return MakeError(ERROR_INVALID_INPUT);
  if (count == 1) {
    *mu = RealOf(0);
    *sigma = RealOf(1);
    ReadReal(args[0], x);
    return nullptr;
  }
  if (count != 3) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  ReadReal(args[0], mu);
  ReadReal(args[1], sigma);
  ReadReal(args[2], x);
  return nullptr;
}

// ---- The generator ----

uint32_t* GeneratorState() {
  static uint32_t detached[2] = {0, 0};  // used only when no core object runs
  // Chosen anew on each call, so the draws move to the core's state as soon as a core object
  // exists.
  return gCalcState ? gCalcState->randomState : detached;
}

// Each call moves the shared state on; adding, dropping or reordering a draw changes the later
// results for a given seed.
BcdReal Draw() {
  BcdReal r{};
  BcdRandom(GeneratorState(), &r);
  return r;
}

// The count of a list of draws: an integer (else 47) from 1 to 999 (else 24).
CalcValue* ReadDrawCount(const CalcValue* v, int32_t* n) {
  if (!ObjectToInt(v, n, false)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (*n < 1 || *n >= RANDOM_LIST_LIMIT) return MakeError(ERROR_INVALID_INPUT);
  return nullptr;
}

// A list of n values made by next(); the first failure ends it.
template <typename Next>
CalcValue* ListOfDraws(int32_t n, Next next) {
  CalcValue* list = NewList(n);
  if (ValueIsError(list)) return list;
  for (int32_t i = 0; i < n; ++i) {
    CalcValue* v = next();
    if (ValueIsError(v)) {
      // The partly filled list is given up, and the failed value itself becomes the result.
      ValueDestroyIfUnused(list);
      return v;
    }
    ListReplaceItem(list, static_cast<uint32_t>(i), v);
  }
  return list;
}

// A draw between from and bound that rounding carried onto bound (or past it) is taken back by
// one unit in the 12th digit of the larger magnitude, which is representable; from itself when
// the range is narrower than that.
BcdReal ShortOf(const BcdReal& x, const BcdReal& from, const BcdReal& bound) {
  bool upward = BcdLess(&from, &bound);
  // Equal ends leave no room to step back, and a draw still short of bound needs no correction.
  if (BcdSameValue(&from, &bound) || (upward ? BcdLess(&x, &bound) : BcdGreater(&x, &bound))) return x;
  BcdReal mf = from, mb = bound;
  BcdAbs(&mf);
  BcdAbs(&mb);
  int32_t exponent = BcdLess(&mf, &mb) ? bound.exponent : from.exponent;
  // One unit of the 12th digit is 10^(exponent - 11). From 0 up to bound 1 the exponent is 0 and
  // the unit 10^-11, so a draw rounded to 1 becomes 0.99999999999.
  BcdReal unit = MakeBcdReal(BCD_KIND_POSITIVE, exponent - 11, BCD_ONE_MANTISSA);
  BcdReal inside{};
  BcdAdd(&bound, &unit, &inside, upward ? Subtract::Yes : Subtract::No);
  BcdRound12(BCD_EXACT, &inside, 0);
  // In a very narrow range the step back can pass from; the draw then falls back to from itself.
  bool between = upward ? BcdGreaterEqual(&inside, &from) && BcdLess(&inside, &bound)
                        : BcdLessEqual(&inside, &from) && BcdGreater(&inside, &bound);
  return between ? inside : from;
}

// a + r·(b − a) in [a, b), each step rounded.
BcdReal UniformBetween(const BcdReal& a, const BcdReal& b) {
  // For a = 2, b = 5 and r = 0.5 the width is 3, the scaled draw 1.5 and the result 3.5.
  BcdReal r = Draw();
  BcdReal width{}, scaled{}, x{};
  BcdSubRound(&b, &a, &width);
  BcdMulRound(&r, &width, &scaled);
  BcdAddRound(&a, &scaled, &x);
  return ShortOf(x, a, b);
}

CalcValue* ReadBounds(CalcValue* a, CalcValue* b, BcdReal* lo, BcdReal* hi) {
  if (!ReadReal(a, lo) || !ReadReal(b, hi)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Swapped ends are put in order, so (5, 2) draws from the same range as (2, 5).
  if (BcdLess(hi, lo)) {
    BcdReal t = *lo;
    *lo = *hi;
    *hi = t;
  }
  return nullptr;
}

// floor(lo + r·span) held in [lo, hi]: rounding the product can reach span itself.
CalcValue* IntegerBetween(int64_t lo, int64_t hi) {
  // Unsigned arithmetic wraps without overflow even for the widest bounds. For -3 to 3 the span is
  // 7; lo must not be above hi, which ReadIntegerBounds sees to.
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;  // 0 stands for 2^64
  BcdReal r = Draw();
  BcdReal width{}, low{}, high{}, x{}, whole{};
  if (span == 0) {
    // 2^64 does not fit the type, so the largest 64-bit number stands in as the width.
    UInt64ToBcd(~uint64_t{0}, &width);
  } else {
    UInt64ToBcd(span, &width);
  }
  Int64ToBcd(lo, &low);
  Int64ToBcd(hi, &high);
  // With lo = 1, hi = 6 and r = 0.5 this gives 1 + 3 = 4; with r = 0.99 it gives 6.94, and the
  // floor is 6.
  BcdMul(&r, &width, &x);
  BcdAdd(&low, &x, &x, Subtract::No);
  BcdFloor(&x, &whole);
  if (BcdGreater(&whole, &high)) whole = high;
  if (BcdLess(&whole, &low)) whole = low;
  return BcdToObjectRounded(&whole, 0);
}

CalcValue* ReadIntegerBounds(CalcValue* a, CalcValue* b, int64_t* lo, int64_t* hi) {
  if (!ObjectToInt64(a, lo, false) || !ObjectToInt64(b, hi, false)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (*hi < *lo) std::swap(*lo, *hi);
  return nullptr;
}

CalcValue* NormalDraw(const BcdReal& mu, const BcdReal& sigma) {
  BcdReal out = kBcdUndefined;
  // The generator state is passed in and advanced. A failing status becomes an error value, which
  // also ends a list of draws.
  int status = RandomNormal(&out, &mu, &sigma, GeneratorState());
  return EngineResult(status, &out);
}

// A count of RANDMAT: a 64-bit integer above 0 (else 24) that fits a matrix dimension.
bool ReadDimension(const CalcValue* v, uint32_t* out) {
  int64_t n = 0;
  if (!ObjectToInt64(v, &n, false) || n < 1) return false;
  // Tested before the narrowing, which would otherwise turn a larger count into a small one.
  if (n > 0xFFFFFFFFll) return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

// An entry of RANDMAT: floor(200·r − 99), so −99 … 100 with equal chances.
BcdReal MatrixEntryDraw() {
  static const BcdReal kTwoHundred = RealOf(200);
  static const BcdReal kNinetyNine = RealOf(99);
  static const BcdReal kHundred = RealOf(100);
  BcdReal r = Draw();
  BcdReal x{}, whole{};
  // r = 0 gives -99, r = 0.5 gives 1, and r = 0.999 gives 100.8 and so 100.
  BcdMul(&r, &kTwoHundred, &x);
  BcdSub(&x, &kNinetyNine, &x);
  BcdFloor(&x, &whole);
  // If rounding takes the product to 200, the floor would be 101, so the upper end is enforced
  // here.
  if (BcdGreater(&whole, &kHundred)) whole = kHundred;
  return whole;
}

}  // namespace

CalcValue* RunNormalD(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal mu, sigma, x;
  if (CalcValue* failure = ReadNormalArguments(args, count, &mu, &sigma, &x)) return failure;
  BcdReal out = kBcdUndefined;
  // The density takes σ itself, unlike the two functions below, whose engine calls take the
  // variance.
  return EngineResult(NormalPdf(&x, &mu, &sigma, &out), &out);
}

CalcValue* RunNormalDCdf(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal mu, sigma, x;
  if (CalcValue* failure = ReadNormalArguments(args, count, &mu, &sigma, &x)) return failure;
  // The engine gives the upper tail; the upper tail at 2μ − x is the lower tail at x.
  BcdReal variance{}, twoMu{}, mirrored{};
  // For μ = 0 and x = 1 the mirrored point is -1, and the upper tail at -1 equals the lower tail
  // at 1.
  BcdMul(&sigma, &sigma, &variance);
  BcdAdd(&mu, &mu, &twoMu, Subtract::No);
  BcdSub(&twoMu, &x, &mirrored);
  BcdReal out = kBcdUndefined;
  return EngineResult(NormalCdf(&mu, &variance, &mirrored, &out), &out);
}

CalcValue* RunNormalDIcdf(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal mu, sigma, p;
  if (CalcValue* failure = ReadNormalArguments(args, count, &mu, &sigma, &p)) return failure;
  BcdReal variance{};
  // The third argument is a probability here, and it is passed on without mirroring.
  BcdMul(&sigma, &sigma, &variance);
  BcdReal out = kBcdUndefined;
  return EngineResult(NormalIcdf(&mu, &variance, &p, &out), &out);
}

CalcValue* RunBinomial(const CommandEntry*, CalcValue** args, int32_t) {
  return RunDistribution3(args, BinomialPdf, 0, 2, 1);  // (n, k, p) → (n, p, k)
}
CalcValue* RunBinomialCdf(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution3(args, BinomialCdf); }
CalcValue* RunBinomialIcdf(const CommandEntry*, CalcValue** args, int32_t) {
  BcdReal x[3];
  if (!ReadReals(args, x)) return MakeError(ERROR_INVALID_INPUT);
  // The bridge's value is returned as it is, without passing through EngineResult.
  return CasBinomialIcdf(&x[0], &x[1], &x[2]);
}
CalcValue* RunChiSquare(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution2(args, ChiSquarePdf); }
CalcValue* RunChiSquareCdf(const CommandEntry*, CalcValue** args, int32_t) {
  return RunDistribution2(args, ChiSquareCdf);
}
CalcValue* RunChiSquareIcdf(const CommandEntry*, CalcValue** args, int32_t) {
  return RunDistribution2(args, ChiSquareIcdf);
}
CalcValue* RunFisher(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution3(args, FisherPdf); }
CalcValue* RunFisherCdf(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution3(args, FisherCdf); }
CalcValue* RunFisherIcdf(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution3(args, FisherIcdf); }
CalcValue* RunPoisson(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution2(args, PoissonPdf); }
CalcValue* RunPoissonCdf(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution2(args, PoissonCdf); }
CalcValue* RunPoissonIcdf(const CommandEntry*, CalcValue** args, int32_t) {
  BcdReal x[2];
  if (!ReadReals(args, x)) return MakeError(ERROR_INVALID_INPUT);
  return CasPoissonIcdf(&x[0], &x[1]);
}
CalcValue* RunStudent(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution2(args, StudentPdf); }
CalcValue* RunStudentCdf(const CommandEntry*, CalcValue** args, int32_t) { return RunDistribution2(args, StudentCdf); }
CalcValue* RunStudentIcdf(const CommandEntry*, CalcValue** args, int32_t) {
  return RunDistribution2(args, StudentIcdf);
}

CalcValue* RunRandom(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count == 0) {
    BcdReal r = Draw();
    return BcdToObject(&r, 0, 0);
  }
  if (count == 1) {
    // Stricter than ReadReal: only a real object is accepted, so an integer object is a type error
    // in this form.
    if (ValueTypeOf(args[0]) != VALUE_REAL) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    BcdReal x, r = Draw(), out{};
    ReadReal(args[0], &x);
    BcdMulRound(&r, &x, &out);
    // Works for either sign: x = 5 draws from 0 up to 5 and x = -5 from 0 down to -5, with x
    // itself left out.
    out = ShortOf(out, RealOf(0), x);
    return BcdToObject(&out, 0, 0);
  }
  BcdReal lo, hi;
  if (count == 2) {
    if (CalcValue* failure = ReadBounds(args[0], args[1], &lo, &hi)) return failure;
    BcdReal x = UniformBetween(lo, hi);
    return BcdToObject(&x, 0, 0);
  }
  int32_t n = 0;
  // In the three-argument form the first argument is the list length and the other two are the
  // bounds.
  if (CalcValue* failure = ReadDrawCount(args[0], &n)) return failure;
  if (CalcValue* failure = ReadBounds(args[1], args[2], &lo, &hi)) return failure;
  return ListOfDraws(n, [&] {
    BcdReal x = UniformBetween(lo, hi);
    return BcdToObject(&x, 0, 0);
  });
}

CalcValue* RunRandInt(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count == 0) {
    static const BcdReal kHalf = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0500000000000000ull);
    BcdReal r = Draw();
    // Draws of 0.5 and above count as 1, the others as 0.
    return IntToObject(BcdGreaterEqual(&r, &kHalf) ? 1 : 0, 0);
  }
  if (count == 1) {
    int64_t n = 0;
    if (!ObjectToInt64(args[0], &n, false)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (n >= 0) return IntegerBetween(0, n);
    // Below zero the draw keeps the integer part of r·(n + 1).
    BcdReal r = Draw(), limit{}, x{}, whole{};
    // n is negative here, so n + 1 cannot overflow. The cut goes toward zero: n = -3 and r = 0.9
    // give -1.8 and so -1.
    Int64ToBcd(n + 1, &limit);
    BcdMul(&r, &limit, &x);
    BcdIntPart(&x, &whole);
    return BcdToObjectRounded(&whole, 0);
  }
  int64_t lo = 0, hi = 0;
  if (count == 2) {
    if (CalcValue* failure = ReadIntegerBounds(args[0], args[1], &lo, &hi)) return failure;
    return IntegerBetween(lo, hi);
  }
  int32_t n = 0;
  if (CalcValue* failure = ReadDrawCount(args[0], &n)) return failure;
  if (CalcValue* failure = ReadIntegerBounds(args[1], args[2], &lo, &hi)) return failure;
  // The bounds are read once and shared by the draws; each draw takes a new number from the
  // generator.
  return ListOfDraws(n, [&] { return IntegerBetween(lo, hi); });
}

CalcValue* RunRandNorm(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal mu = RealOf(0), sigma = RealOf(1);
  if (count < 3) {
    // A single argument is μ, with σ left at 1; without arguments the draw is from the standard
    // normal.
    if ((count >= 1 && !ReadReal(args[0], &mu)) || (count == 2 && !ReadReal(args[1], &sigma)))
      return MakeError(ERROR_INVALID_INPUT);
    BcdReal zero = RealOf(0);
    if (count == 2 && !BcdGreater(&sigma, &zero)) return MakeError(ERROR_INVALID_INPUT);
    return NormalDraw(mu, sigma);
  }
  int32_t n = 0;
  if (CalcValue* failure = ReadDrawCount(args[0], &n)) return failure;
  if (!ReadReal(args[1], &mu) || !ReadReal(args[2], &sigma)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  return ListOfDraws(n, [&] { return NormalDraw(mu, sigma); });
}

CalcValue* RunRandSeed(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal seed{};
  if (count == 0) {
    // Without an argument the system's millisecond counter is the seed, so the sequence depends on
    // when the command runs.
    UIntToBcd(mirel::TickMs(), &seed);
  } else if (!ReadReal(args[0], &seed)) {
    return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  }
  uint32_t* state = GeneratorState();
  // A zero seed sets both state words directly and does not go through RandomSeed, which gives a
  // fixed starting point.
  if (BcdIsZero(&seed)) {
    state[0] = state[1] = 0;
  } else {
    RandomSeed(&seed, state, nullptr);
  }
  return IntToObject(1, 0);
}

CalcValue* RunRandMat(const CommandEntry*, CalcValue** args, int32_t count) {
  CalcValue* target = nullptr;
  // Argument 1 must evaluate to a matrix, but its contents and size are not used; it only says
  // where the new matrix is stored.
  if (!EvaluateMatrixArgument(args, count, &target)) return target;
  uint32_t rows = 1, columns = 0;
  // With one count the result is a single row of that many columns; with two they are rows and
  // columns.
  bool counts = count == 2 ? ReadDimension(args[1], &columns)
                           : ReadDimension(args[1], &rows) && ReadDimension(args[2], &columns);
  if (!counts) return MakeError(ERROR_INVALID_INPUT);
  // The element count must fit 32 bits, and this is checked before anything is allocated.
  if (MatrixElementCount(rows, columns) > 0xFFFFFFFFull) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  CalcValue* m = NewMatrixValue(count == 2 ? 1 : 2, rows, columns, 0, false);
  if (!m) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      BcdReal x = MatrixEntryDraw();
      Matrix::SetRealAt(m, r, c, &x);
    }
  }
  return StoreMatrixBack(args, count, m);
}

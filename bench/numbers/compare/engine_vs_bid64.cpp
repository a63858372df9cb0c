// The engine's operations beside the BID64 decimal library's on the same 4,096 operands, in one
// run, with the ratio engine / BID64 per operation and the 40 x 40 matrix product and inverse.
// With --benchmark_repetitions=5 the table gives the medians' ratio, whether it meets the target,
// and the ratio of the fastest repetitions (--benchmark_enable_random_interleaving=true spreads a
// shared machine's load over both sides).
// For the record; never timed in tests. The firmware never links BID64: only this program does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

#include "numbers/matrices.h"
#include "numbers/numbertext.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

namespace {

// Operands are drawn from fixed seeds and kept as the engine's decimal, as text and as the BID64
// value read from that text, so both sides work on the same numbers. The templates fetch a set,
// then run one operation over it through Loop, with small adapters giving the functions the shape
// the templates expect. The registered names, engine/ or bid64/ plus an operation, are the keys
// under which RatioReporter keeps the times. PrintRatios pairs them up by those keys, so main
// calls it after the benchmarks have run.
constexpr size_t kCount = 4096;

// Round to nearest; the flags are collected and never read.
constexpr _IDEC_round kNearest = 0;
// Shared by the BID64 calls here, which take its address as their last argument.
_IDEC_flags gFlags = 0;

struct Operand {
  BcdReal bcd;
  BID_UINT64 bid;
  std::string text;
};

// Writes the value as d.ddddddddddd and an exponent. The mantissa holds one digit per four bits
// with the leading one at index 14, so indexes 14 to 3 are the 12 digits. Indexes 2 to 0 are left
// out, which loses nothing for MakeOperands, where they are zero.
std::string Text(const BcdReal& x) {
  std::string s = x.kind < 0 ? "-" : "";
  for (int i = 14; i >= 3; --i) {
    s += static_cast<char>('0' + ((x.mantissa >> (4 * i)) & 0xF));
    if (i == 14) s += '.';
  }
  return s + "E" + std::to_string(x.exponent);
}

// 12-digit operands with exponents in lo ... hi; positive ones when asked.
std::vector<Operand> MakeOperands(uint64_t seed, int lo, int hi, bool positive) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> digit(0, 9), lead(1, 9), exp(lo, hi), sign(0, 1);
  std::vector<Operand> v;
  for (size_t i = 0; i < kCount; ++i) {
    uint64_t m = static_cast<uint64_t>(lead(rng));
    // The leading digit, 1 to 9, is shifted 14 times and ends at index 14. Turns 1 to 11 add
    // random digits and turns 12 to 14 add zeros, which makes 12 digits in a mantissa of 15.
    for (int d = 1; d < 15; ++d) m = (m << 4) | static_cast<uint64_t>(d < 12 ? digit(rng) : 0);
    // With positive set, the short circuit draws no sign, so the same seed gives a different
    // sequence of operands from the second one on.
    const bool negative = !positive && sign(rng);
    Operand o;
    o.bcd = MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exp(rng), m, 0x10);
    o.text = Text(o.bcd);
    // BID64 holds 16 decimal digits, so a text of 12 is converted exactly and no rounding sets the
    // two sides apart. The cast is there because the text is passed as a plain char pointer.
    o.bid = bid64_from_string(const_cast<char*>(o.text.c_str()), kNearest, &gFlags);
    v.push_back(std::move(o));
  }
  return v;
}

// Like the sets below, built on the first call and kept for the whole run. The benchmarks call it
// before their timed loop, so the building is not measured.
const std::vector<Operand>& General() {
  static const std::vector<Operand> v = MakeOperands(12, -20, 20, false);
  return v;
}
// For the square root and the logarithm, which have no real result for a negative operand.
const std::vector<Operand>& Positive() {
  static const std::vector<Operand> v = MakeOperands(13, -20, 20, true);
  return v;
}
// Arguments of e^x and the circular functions: 10^-3 ... 99.
const std::vector<Operand>& Moderate() {
  static const std::vector<Operand> v = MakeOperands(14, -3, 1, false);
  return v;
}
// Bases of y^x: positive, 10^-20 ... 10^21.
const std::vector<Operand>& Bases() {
  // With Powers the largest result is below (10^21)^10 = 10^210, while BID64 reaches beyond
  // 10^384.
  static const std::vector<Operand> v = MakeOperands(15, -20, 20, true);
  return v;
}
// Non-integer powers of both signs, 10^-3 ... 9.99: every result stays in both ranges.
const std::vector<Operand>& Powers() {
  static const std::vector<Operand> v = MakeOperands(16, -3, 0, false);
  return v;
}

// Calls body with a running index and the one after it, both wrapped by a mask. The mask works
// only while kCount is a power of two: with 4096, i = 4095 gives the pair 4095 and 0. Bodies for
// one operand ignore the second index.
template <typename Body>
void Loop(benchmark::State& state, Body body) {
  size_t i = 0;
  for (auto _ : state) {
    body(i & (kCount - 1), (i + 1) & (kCount - 1));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

int Add(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdAdd(a, b, out, Subtract::No); }
int Sub(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdAdd(a, b, out, Subtract::Yes); }

// The operation and the operand set are template arguments, so each pairing becomes a benchmark
// function of its own. Both the return code and out go through DoNotOptimize, so that the compiler
// can't drop the work.
template <int (*Op)(const BcdReal*, const BcdReal*, BcdReal*), const std::vector<Operand>& (*Set)()>
void EngineBinary(benchmark::State& state) {
  const auto& v = Set();
  BcdReal out = kBcdZero;
  Loop(state, [&](size_t i, size_t j) {
    benchmark::DoNotOptimize(Op(&v[i].bcd, &v[j].bcd, &out));
    benchmark::DoNotOptimize(out);
  });
}

template <BID_UINT64 (*Op)(BID_UINT64, BID_UINT64), const std::vector<Operand>& (*Set)()>
void BidBinary(benchmark::State& state) {
  const auto& v = Set();
  Loop(state, [&](size_t i, size_t j) { benchmark::DoNotOptimize(Op(v[i].bid, v[j].bid)); });
}

// x^y with x from Bases() and y from Powers(), the same pairs on both sides.
void EnginePow(benchmark::State& state) {
  const auto& x = Bases();
  const auto& y = Powers();
  BcdReal out = kBcdZero;
  // The same index picks base and power, so turn i computes Bases()[i] ^ Powers()[i], as BidPow
  // does.
  Loop(state, [&](size_t i, size_t) {
    benchmark::DoNotOptimize(BcdPow(&x[i].bcd, &y[i].bcd, &out, POW_SPECIAL_VALUES | POW_ZERO_ZERO_ERROR));
    benchmark::DoNotOptimize(out);
  });
}
void BidPow(benchmark::State& state) {
  const auto& x = Bases();
  const auto& y = Powers();
  Loop(state, [&](size_t i, size_t) { benchmark::DoNotOptimize(bid64_pow(x[i].bid, y[i].bid, kNearest, &gFlags)); });
}

// These adapters fix the rounding and the flags, leaving the two-operand signature BidBinary
// takes.
BID_UINT64 BidAdd(BID_UINT64 a, BID_UINT64 b) { return bid64_add(a, b, kNearest, &gFlags); }
BID_UINT64 BidSub(BID_UINT64 a, BID_UINT64 b) { return bid64_sub(a, b, kNearest, &gFlags); }
BID_UINT64 BidMul(BID_UINT64 a, BID_UINT64 b) { return bid64_mul(a, b, kNearest, &gFlags); }
BID_UINT64 BidDiv(BID_UINT64 a, BID_UINT64 b) { return bid64_div(a, b, kNearest, &gFlags); }

template <int (*Op)(const BcdReal*, BcdReal*), const std::vector<Operand>& (*Set)()>
void EngineUnary(benchmark::State& state) {
  const auto& v = Set();
  BcdReal out = kBcdZero;
  Loop(state, [&](size_t i, size_t) {
    benchmark::DoNotOptimize(Op(&v[i].bcd, &out));
    benchmark::DoNotOptimize(out);
  });
}

template <BID_UINT64 (*Op)(BID_UINT64), const std::vector<Operand>& (*Set)()>
void BidUnary(benchmark::State& state) {
  const auto& v = Set();
  Loop(state, [&](size_t i, size_t) { benchmark::DoNotOptimize(Op(v[i].bid)); });
}

// The angle unit is fixed to radians in these four, since the BID64 circular functions work in
// radians.
int Sin(const BcdReal* x, BcdReal* out) { return BcdSin(x, out, ANGLE_RADIANS); }
int Cos(const BcdReal* x, BcdReal* out) { return BcdCos(x, out, ANGLE_RADIANS); }
int Tan(const BcdReal* x, BcdReal* out) { return BcdTrig(x, out, TRIG_TAN, ANGLE_RADIANS); }
int Atan(const BcdReal* x, BcdReal* out) { return BcdArcTrig(x, out, TRIG_TAN, ANGLE_RADIANS); }
BID_UINT64 BidSqrt(BID_UINT64 x) { return bid64_sqrt(x, kNearest, &gFlags); }
BID_UINT64 BidLog(BID_UINT64 x) { return bid64_log(x, kNearest, &gFlags); }
BID_UINT64 BidExp(BID_UINT64 x) { return bid64_exp(x, kNearest, &gFlags); }
BID_UINT64 BidSin(BID_UINT64 x) { return bid64_sin(x, kNearest, &gFlags); }
BID_UINT64 BidCos(BID_UINT64 x) { return bid64_cos(x, kNearest, &gFlags); }
BID_UINT64 BidTan(BID_UINT64 x) { return bid64_tan(x, kNearest, &gFlags); }
BID_UINT64 BidAtan(BID_UINT64 x) { return bid64_atan(x, kNearest, &gFlags); }

// Reads the very strings from which the BID64 operands were made, as BidParse does.
void EngineParse(benchmark::State& state) {
  const auto& v = General();
  BcdReal out = kBcdZero;
  Loop(state, [&](size_t i, size_t) {
    benchmark::DoNotOptimize(ParseBcdText(v[i].text.c_str(), &out, nullptr, 1, '.', 0));
    benchmark::DoNotOptimize(out);
  });
}
void BidParse(benchmark::State& state) {
  const auto& v = General();
  Loop(state, [&](size_t i, size_t) { benchmark::DoNotOptimize(bid64_from_string(const_cast<char*>(v[i].text.c_str()), kNearest, &gFlags)); });
}
void EnginePrint(benchmark::State& state) {
  const auto& v = General();
  char16_t text[BCD_TEXT_UNITS];
  // '.' and the mark E; Standard with 12 digits in 20 characters.
  const uint32_t separators = '.' | (static_cast<uint32_t>('E') << 16);
  // The three numbers go into successive bytes from the lowest, which gives 0x0C140C.
  const uint32_t digits = 12 | (20u << 8) | (12u << 16);
  Loop(state, [&](size_t i, size_t) {
    benchmark::DoNotOptimize(BcdToText(&v[i].bcd, text, separators, digits, NUMBER_STANDARD));
    // Makes the compiler assume that the buffer is read here, so the written characters count as
    // used.
    benchmark::ClobberMemory();
  });
}
void BidPrint(benchmark::State& state) {
  const auto& v = General();
  char text[64];
  Loop(state, [&](size_t i, size_t) {
    bid64_to_string(text, v[i].bid, &gFlags);
    benchmark::ClobberMemory();
  });
}

// 40 x 40 matrices of 12-digit entries in -10 ... 10.
CalcValue* RandomMatrix(uint64_t seed) {
  // A fixed seed gives the same matrix on every run; the callers pass different seeds to get
  // different ones.
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> digit(0, 9), lead(1, 9), sign(0, 1);
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 40, 40, 0, false);
  // The reference taken here passes to the caller, who ends it with ValueRelease.
  ValueAddRef(m);
  for (uint32_t r = 0; r < 40; ++r)
    for (uint32_t c = 0; c < 40; ++c) {
      // Same digit layout as in MakeOperands. The exponent is 0 and the leading digit is not, so
      // an entry's magnitude is at least 1.
      uint64_t d = static_cast<uint64_t>(lead(rng));
      for (int k = 1; k < 15; ++k) d = (d << 4) | static_cast<uint64_t>(k < 12 ? digit(rng) : 0);
      const BcdReal x = MakeBcdReal(sign(rng) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, 0, d);
      Matrix::SetRealAt(m, r, c, &x);
    }
  return m;
}

void MatrixProduct40(benchmark::State& state) {
  CalcValue* a = RandomMatrix(40);
  CalcValue* b = RandomMatrix(41);
  // Made once before the loop and reused by each product. No reference is taken on it here, so it
  // goes through ValueDestroyIfUnused, while a and b are released.
  CalcValue* out = NewMatrixValue(MATRIX_SHAPE_MATRIX, 40, 40, 1, false);
  for (auto _ : state) benchmark::DoNotOptimize(MatrixMultiply(a, b, &out, 1));
  ValueDestroyIfUnused(out);
  ValueRelease(a);
  ValueRelease(b);
}

void MatrixInverse40(benchmark::State& state) {
  CalcValue* a = RandomMatrix(42);
  CalcValue* out = NewMatrixValue(MATRIX_SHAPE_MATRIX, 40, 40, 1, false);
  for (auto _ : state) benchmark::DoNotOptimize(MatrixInverse(a, &out, 1));
  ValueDestroyIfUnused(out);
  ValueRelease(a);
}

// Console output as usual, and the times kept for the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The library calls this with finished runs. Single repetitions and aggregates such as the
  // median arrive as separate entries, told apart by run_type.
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the table takes the median of the repetitions.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        median_[r.run_name.str()] = r.GetAdjustedCPUTime();
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        // Each repetition overwrites the one before, so the last time stays until PrintRatios puts
        // the median over it. The figure is CPU time per iteration in the benchmark's own unit.
        ns_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        // The fastest repetition beside the median: on a shared machine it moves least.
        const auto f = fastest_.find(r.run_name.str());
        if (f == fastest_.end() || r.GetAdjustedCPUTime() < f->second) fastest_[r.run_name.str()] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() {
    // Medians, where there are any, replace the last repetition's times, so the rows below need
    // only ns_.
    for (const auto& [name, ns] : median_) ns_[name] = ns;
    std::printf("\n%-12s %12s %12s %10s %8s %5s %9s\n", "operation", "engine ns", "BID64 ns", "ratio", "target", "met",
                "fastest");
    const struct {
      const char* name;
      double target;
    } rows[] = {{"add", 1.0},   {"subtract", 1.0}, {"multiply", 1.0}, {"divide", 1.0},
                {"sqrt", 1.0},  {"ln", 1.3},       {"exp", 1.3},      {"pow", 1.5},
                {"sin", 2.0},   {"cos", 2.0},      {"tan", 0.0},      {"atan", 0.0},
                {"parse", 1.0}, {"print", 1.0}};  // no target for tan and atan: timed for the record
    for (const auto& row : rows) {
      const auto e = ns_.find(std::string("engine/") + row.name);
      const auto b = ns_.find(std::string("bid64/") + row.name);
      // An operation lacking either side, for instance under --benchmark_filter, gets no row.
      if (e == ns_.end() || b == ns_.end()) continue;
      std::printf("%-12s %12.1f %12.1f %10.2f", row.name, e->second, b->second, e->second / b->second);
      if (row.target > 0) {
        // The target is the largest allowed ratio: 120 ns against 100 ns with target 1.3 is met,
        // as 120 <= 130.
        std::printf(" %8.1f %5s", row.target, e->second <= row.target * b->second ? "yes" : "no");
      } else {
        // Blanks of the same widths keep the last column in line.
        std::printf(" %8s %5s", "", "");
      }
      const auto fe = fastest_.find(std::string("engine/") + row.name);
      const auto fb = fastest_.find(std::string("bid64/") + row.name);
      // Printed only when the engine's side has a median, so a run without repetitions leaves the
      // column empty.
      if (fe != fastest_.end() && fb != fastest_.end() && median_.count(fe->first)) std::printf(" %9.2f", fe->second / fb->second);
      std::printf("\n");
    }
    for (const char* name : {"matrix/product40", "matrix/inverse40"}) {
      const auto m = ns_.find(name);
      if (m != ns_.end()) std::printf("%-18s %10.3f ms\n", name, m->second);  // reported in ms
    }
  }

 private:
  std::map<std::string, double> ns_;
  std::map<std::string, double> median_;
  std::map<std::string, double> fastest_;
};

}  // namespace

// The part after the slash must equal a row name in PrintRatios, and both sides of a pair must use
// the same operand set, or the ratio would be missing or compare different work.
BENCHMARK(EngineBinary<Add, General>)->Name("engine/add");
BENCHMARK(BidBinary<BidAdd, General>)->Name("bid64/add");
BENCHMARK(EngineBinary<Sub, General>)->Name("engine/subtract");
BENCHMARK(BidBinary<BidSub, General>)->Name("bid64/subtract");
BENCHMARK(EngineBinary<BcdMul, General>)->Name("engine/multiply");
BENCHMARK(BidBinary<BidMul, General>)->Name("bid64/multiply");
BENCHMARK(EngineBinary<BcdDiv, General>)->Name("engine/divide");
BENCHMARK(BidBinary<BidDiv, General>)->Name("bid64/divide");
BENCHMARK(EngineUnary<BcdSqrt, Positive>)->Name("engine/sqrt");
BENCHMARK(BidUnary<BidSqrt, Positive>)->Name("bid64/sqrt");
BENCHMARK(EngineUnary<BcdLn, Positive>)->Name("engine/ln");
BENCHMARK(BidUnary<BidLog, Positive>)->Name("bid64/ln");
BENCHMARK(EngineUnary<BcdExp, Moderate>)->Name("engine/exp");
BENCHMARK(BidUnary<BidExp, Moderate>)->Name("bid64/exp");
BENCHMARK(EnginePow)->Name("engine/pow");
BENCHMARK(BidPow)->Name("bid64/pow");
BENCHMARK(EngineUnary<Sin, Moderate>)->Name("engine/sin");
BENCHMARK(BidUnary<BidSin, Moderate>)->Name("bid64/sin");
BENCHMARK(EngineUnary<Cos, Moderate>)->Name("engine/cos");
BENCHMARK(BidUnary<BidCos, Moderate>)->Name("bid64/cos");
BENCHMARK(EngineUnary<Tan, Moderate>)->Name("engine/tan");
BENCHMARK(BidUnary<BidTan, Moderate>)->Name("bid64/tan");
BENCHMARK(EngineUnary<Atan, Moderate>)->Name("engine/atan");
BENCHMARK(BidUnary<BidAtan, Moderate>)->Name("bid64/atan");
BENCHMARK(EngineParse)->Name("engine/parse");
BENCHMARK(BidParse)->Name("bid64/parse");
BENCHMARK(EnginePrint)->Name("engine/print");
BENCHMARK(BidPrint)->Name("bid64/print");
// PrintRatios prints the stored figure with "ms" after it, so the unit set here has to stay
// milliseconds.
BENCHMARK(MatrixProduct40)->Name("matrix/product40")->Unit(benchmark::kMillisecond);
BENCHMARK(MatrixInverse40)->Name("matrix/inverse40")->Unit(benchmark::kMillisecond);

// A main of its own is needed to hand RatioReporter to the library and to print the table once the
// runs are over.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

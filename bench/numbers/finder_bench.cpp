// Evaluations and time of the root finder on x² − 2 and of ∫ sin on [0, π], for the record.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "numbers/finder.h"
#include "numbers/integrate.h"
#include "numbers/trigcalc.h"

namespace {

// Each callback raises the counter behind its context pointer and then computes its function, and
// each benchmark passes a local counter as that context. The counter runs on over the whole loop
// and is divided by the iterations at the end, giving the mean number of calls per solve or
// integral.
bool SquareMinusTwo(const BcdReal* x, void* context, BcdReal* f) {
  ++*static_cast<int64_t*>(context);
  BcdReal sq;
  BcdMul(x, x, &sq);
  BcdSub(&sq, &kBcdTwo, f);
  return true;
}

void Sine(const BcdReal* x, void* context, BcdReal* out) {
  ++*static_cast<int64_t*>(context);
  BcdSin(x, out, ANGLE_RADIANS);
}

void BM_SolveRootSquareMinusTwo(benchmark::State& state) {
  // The guesses enclose the root √2: the function is -1 at 1 and 2 at 2.
  const BcdReal g1 = kBcdOne, g2 = kBcdTwo;
  int64_t evaluations = 0;
  for (auto _ : state) {
    BcdReal root, companion;
    benchmark::DoNotOptimize(SolveRoot(&g1, &g2, SquareMinusTwo, nullptr, &evaluations, &root, &companion));
  }
  state.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations) / state.iterations());
}
BENCHMARK(BM_SolveRootSquareMinusTwo);

void BM_IntegrateSineToPi(benchmark::State& state) {
  const BcdReal a = kBcdZero, b = kBcdPi;
  // A mantissa of one with exponent -10, that is 10^-10.
  const BcdReal tol = MakeBcdReal(BCD_KIND_POSITIVE, -10, BCD_ONE_MANTISSA);
  int64_t evaluations = 0;
  for (auto _ : state) {
    BcdReal result;
    benchmark::DoNotOptimize(NumericIntegrate(Sine, &evaluations, &tol, &a, &b, &result, nullptr));
  }
  state.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations) / state.iterations());
}
BENCHMARK(BM_IntegrateSineToPi);

}  // namespace

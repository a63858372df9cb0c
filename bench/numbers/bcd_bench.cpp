// Operations per second of the decimal engine's add, multiply and divide, with and without the
// final rounding to 12 digits. bcd_decimal_timing.py beside this file times the same operations
// of Python's decimal module at 12 digits, for comparison.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numbers/dcboperationsc.h"

namespace {

// 1024 random 12-digit operands of both signs, exponents -20 ... 20.
const std::vector<BcdReal>& Operands() {
  static const std::vector<BcdReal> values = [] {
    std::mt19937_64 rng(12);
    std::uniform_int_distribution<int> digit(0, 9), lead(1, 9), exp(-20, 20), sign(0, 1);
    std::vector<BcdReal> v;
    for (int i = 0; i < 1024; ++i) {
      uint64_t m = static_cast<uint64_t>(lead(rng));
      for (int d = 1; d < 15; ++d) m = (m << 4) | static_cast<uint64_t>(d < 12 ? digit(rng) : 0);
      v.push_back(MakeBcdReal(sign(rng) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exp(rng), m, 0x10));
    }
    return v;
  }();
  return values;
}

template <int (*Op)(const BcdReal*, const BcdReal*, BcdReal*)>
void Run(benchmark::State& state) {
  const std::vector<BcdReal>& v = Operands();
  BcdReal out = MakeBcdReal(0, 0, 0);
  size_t i = 0;
  for (auto _ : state) {
    Op(&v[i & 1023], &v[(i + 1) & 1023], &out);
    benchmark::DoNotOptimize(out);
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

int AddUnrounded(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdAdd(a, b, out, Subtract::No); }

BENCHMARK(Run<AddUnrounded>)->Name("BcdAdd");
BENCHMARK(Run<BcdMul>)->Name("BcdMul");
BENCHMARK(Run<BcdDiv>)->Name("BcdDiv");
BENCHMARK(Run<BcdAddRound>)->Name("BcdAddRound");
BENCHMARK(Run<BcdMulRound>)->Name("BcdMulRound");
BENCHMARK(Run<BcdDivRound>)->Name("BcdDivRound");

}  // namespace

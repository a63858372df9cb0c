// Throughput of the square root, LN, EXP and y^x at the command level, for the record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "numbers/trancendentalcalc.h"

namespace {

// 256 positive 12-digit arguments spread over a few decades, built digit by digit.
std::vector<BcdReal> Arguments(int exponentLo, int exponentHi) {
  std::vector<BcdReal> v;
  // The start value is fixed, so each call yields the same digit sequences and only the exponents
  // depend on the range.
  uint64_t state = 0x243F6A8885A308D3ull;
  for (int i = 0; i < 256; ++i) {
    uint64_t m = 0;
    for (int d = 0; d < 12; ++d) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The state steps modulo 2^64, where the low bits repeat after short cycles; the digit is
      // therefore taken from bit 33 upwards.
      int digit = static_cast<int>((state >> 33) % 10);
      // A leading zero becomes 1, so all 12 digits count.
      if (d == 0 && digit == 0) digit = 1;
      m = (m << 4) | static_cast<uint64_t>(digit);
    }
    // The exponents cycle: for −20 to 20 there are 41 of them, so i = 0 and i = 41 both get −20.
    const int exponent = exponentLo + i % (exponentHi - exponentLo + 1);
    // Twelve digits fill 48 bits; the shift by 12 appends three zero digits.
    v.push_back(MakeBcdReal(BCD_KIND_POSITIVE, exponent, m << 12, 0x10));
  }
  return v;
}

template <int (*Fn)(const BcdReal*, BcdReal*)>
void Unary(benchmark::State& state, int lo, int hi) {
  const std::vector<BcdReal> args = Arguments(lo, hi);
  size_t i = 0;
  BcdReal out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Fn(&args[i++ & 255], &out));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Sqrt(benchmark::State& state) { Unary<RealSqrt>(state, -20, 20); }
void BM_Ln(benchmark::State& state) { Unary<RealLn>(state, -20, 20); }
void BM_Exp(benchmark::State& state) { Unary<RealExp>(state, -2, 2); }

void BM_Pow(benchmark::State& state) {
  const std::vector<BcdReal> x = Arguments(-3, 3), y = Arguments(-1, 1);
  size_t i = 0;
  BcdReal out;
  for (auto _ : state) {
    // Both lists hold the same digits, so equal indices would pair each x with its own digits. The
    // step of 7 is odd and still visits all 256 entries of y.
    benchmark::DoNotOptimize(RealPow(&x[i & 255], &y[(i * 7) & 255], &out));
    benchmark::DoNotOptimize(out);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Sqrt);
BENCHMARK(BM_Ln);
BENCHMARK(BM_Exp);
BENCHMARK(BM_Pow);

}  // namespace

// Inverses and determinants of 10 × 10 real matrices per second (random 12-digit entries), and
// 10 × 10 products for comparison. For the record; never timed in tests.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numbers/matrices.h"

namespace {

// One side length for every benchmark here, so the inverse, determinant and product figures can be
// set against each other.
constexpr uint32_t kSize = 10;

// 16 random matrices, entries of 12 digits in −10 … 10.
const std::vector<CalcValue*>& Matrices() {
  // Built once, on the first call, from a fixed seed, so the three benchmarks work on the same
  // matrices. The call stands before the timed loops, which keeps the building out of the figures.
  static const std::vector<CalcValue*> values = [] {
    std::mt19937_64 rng(10);
    std::uniform_int_distribution<int> digit(0, 9), lead(1, 9), sign(0, 1);
    std::vector<CalcValue*> v;
    for (int i = 0; i < 16; ++i) {
      CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, kSize, kSize, 0, false);
      // This reference is the list's own hold on the matrix. The benchmarks' result values get
      // none and go through ValueDestroyIfUnused instead.
      ValueAddRef(m);
      for (uint32_t r = 0; r < kSize; ++r)
        for (uint32_t c = 0; c < kSize; ++c) {
          // The first digit is 1 to 9, so no entry starts with a zero digit.
          uint64_t d = static_cast<uint64_t>(lead(rng));
          // Fifteen 4-bit digits in all: the lead, eleven random ones for k = 1 to 11, then three
          // zeros.
          for (int k = 1; k < 15; ++k) d = (d << 4) | static_cast<uint64_t>(k < 12 ? digit(rng) : 0);
          const BcdReal x = MakeBcdReal(sign(rng) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, 0, d);
          Matrix::SetRealAt(m, r, c, &x);
        }
      v.push_back(m);
    }
    return v;
  }();
  return values;
}

void Inverse(benchmark::State& state) {
  const std::vector<CalcValue*>& v = Matrices();
  CalcValue* out = NewMatrixValue(MATRIX_SHAPE_MATRIX, kSize, kSize, 1, false);
  size_t i = 0;
  // The mask cycles through the 16 matrices, which works because 16 is a power of two.
  for (auto _ : state) benchmark::DoNotOptimize(MatrixInverse(v[i++ & 15], &out, 1));
  ValueDestroyIfUnused(out);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Determinant(benchmark::State& state) {
  const std::vector<CalcValue*>& v = Matrices();
  BcdReal det = MakeBcdReal(0, 0, 0);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatrixDet(v[i++ & 15], &det, 1));
    // The determinant is written to det, so it is marked as used along with the return value.
    benchmark::DoNotOptimize(det);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Product(benchmark::State& state) {
  const std::vector<CalcValue*>& v = Matrices();
  CalcValue* out = NewMatrixValue(MATRIX_SHAPE_MATRIX, kSize, kSize, 1, false);
  size_t i = 0;
  for (auto _ : state) {
    // Neighbours are multiplied; at i = 15 the second index wraps to 0.
    benchmark::DoNotOptimize(MatrixMultiply(v[i & 15], v[(i + 1) & 15], &out, 1));
    ++i;
  }
  ValueDestroyIfUnused(out);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(Inverse);
BENCHMARK(Determinant);
BENCHMARK(Product);

}  // namespace

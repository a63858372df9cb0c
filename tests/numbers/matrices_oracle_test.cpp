// Random integer matrices against tests/numbers/oracles/matrices_oracle.py: products exact,
// determinants against fractions, A·A^-1 against I, the singular status exactly when the exact
// determinant is 0. MATRIX_ORACLE_CASES scales the sweeps, MATRIX_ORACLE_SEED replays one.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "matrices_support.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// The seed used when MATRIX_ORACLE_SEED is unset or empty. Because it is fixed, repeated plain
// runs draw the same cases.
constexpr uint64_t kSeed = 0x6d617472ull;

long Cases(long fallback) {
  const char* s = std::getenv("MATRIX_ORACLE_CASES");
  // An empty variable counts as unset. Text that is not a number makes atol return 0, and the
  // sweep then writes no cases.
  return s && *s ? std::atol(s) : fallback;
}

uint64_t Seed() {
  const char* s = std::getenv("MATRIX_ORACLE_SEED");
  // Base 0 accepts decimal, hex with 0x, or octal with a leading 0, so the decimal seed printed on
  // a failure can be passed back unchanged.
  return s && *s ? std::strtoull(s, nullptr, 0) : kSeed;
}

int Uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Lets the callback write one case per line, then runs the oracle on the file and expects exit
// code 0. The generator restarts from the seed here, so a test can be replayed alone, and a larger
// case count adds cases after the earlier ones without changing them. An ASSERT in the callback
// returns from the callback only: the oracle still runs on the lines written so far.
void RunSweep(const char* stem, const std::function<void(std::mt19937_64&, std::ostream&)>& write) {
  const uint64_t seed = Seed();
  std::mt19937_64 rng(seed);
  const std::string file = testsupport::TempCaseFile(stem);
  {
    // The inner block closes the stream before the oracle starts; otherwise buffered lines could
    // be missing from the file it reads.
    std::ofstream os(file);
    write(rng, os);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/matrices_oracle.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (MATRIX_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  // After a failure the case file stays on disk, so the rejected lines can be looked up.
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

// Entries −9 … 9; about a third of the matrices get an exact dependency: a repeated or negated
// row, a zero row, or a row that is the sum of two others.
std::vector<int> RandomSquare(std::mt19937_64& rng, int n) {
  std::vector<int> a(n * n);
  const int spread = Uniform(rng, 0, 4) == 0 ? 1 : 9;  // small entries are often singular
  for (int& x : a) x = Uniform(rng, -spread, spread);
  if (n >= 2 && Uniform(rng, 0, 2) == 0) {
    const int target = Uniform(rng, 0, n - 1);
    // Drawn from one value fewer and shifted past target, so from is a different row and the
    // others stay equally likely. With n = 3 and target = 1, 0 stays 0 and 1 becomes 2.
    int from = Uniform(rng, 0, n - 2);
    if (from >= target) ++from;
    const int how = Uniform(rng, 0, 3);
    for (int c = 0; c < n; ++c) {
      int& t = a[target * n + c];
      if (how == 0) t = a[from * n + c];
      if (how == 1) t = -a[from * n + c];
      if (how == 2) t = 0;
    }
    // The sum needs a third row. For n = 2 this choice leaves the matrix as drawn.
    if (how == 3 && n >= 3) {
      // Takes the lowest row that is neither target nor from; n >= 3 guarantees one below n.
      // Target 0 and from 1 give 2.
      int other = 0;
      while (other == target || other == from) ++other;
      for (int c = 0; c < n; ++c) a[target * n + c] = a[from * n + c] + a[other * n + c];
    }
  }
  return a;
}

// Builds a real matrix or vector from integers in row order. v must hold rows × columns entries,
// and a vector is passed as one row.
CalcValue* FromInts(uint32_t shape, uint32_t rows, uint32_t columns, const std::vector<int>& v) {
  CalcValue* m = NewMatrixValue(shape, rows, columns, 0, false);
  for (uint32_t i = 0; i < v.size(); ++i) {
    BcdReal x{};
    IntToBcd(v[i], &x);
    // With 3 columns, i = 5 lands in row 1, column 2.
    Matrix::SetRealAt(m, i / columns, i % columns, &x);
  }
  return m;
}

void PutElements(std::ostream& os, const CalcValue* m) {
  // A complex element takes two words, real then imaginary, so a 2×2 complex matrix writes 8
  // numbers.
  const uint32_t words = AsMatrix(m)->rows * AsMatrix(m)->columns * (MatrixIsComplex(m) ? 2 : 1);
  for (uint32_t i = 0; i < words; ++i) Put(os, LoadPackedReal(AsMatrix(m)->elements[i]));
}

using MatricesOracle = valuetest::ValuesTest;

TEST_F(MatricesOracle, ProductsAreExact) {
  const long n = Cases(600);
  RunSweep("matrices-prod", [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      // matrix × matrix, matrix × vector, vector × matrix.
      const int kind = Uniform(rng, 0, 2);
      // A vector on the left acts as a single row, one on the right as a single column. These are
      // the sizes of the mathematical product, which the oracle is given.
      const int rows = kind == 2 ? 1 : Uniform(rng, 1, 8);
      const int inner = Uniform(rng, 1, 8);
      const int columns = kind == 1 ? 1 : Uniform(rng, 1, 8);
      std::vector<int> a(rows * inner), b(inner * columns);
      for (int& x : a) x = Uniform(rng, -9, 9);
      for (int& x : b) x = Uniform(rng, -9, 9);
      mattest::Keep keep;
      CalcValue* l = keep(FromInts(kind == 2 ? MATRIX_SHAPE_VECTOR : MATRIX_SHAPE_MATRIX, rows, inner, a));
      // The right-hand vector is stored as 1 × inner although it multiplies as an inner × 1
      // column.
      CalcValue* r = keep(kind == 1 ? FromInts(MATRIX_SHAPE_VECTOR, 1, inner, b)
                                    : FromInts(MATRIX_SHAPE_MATRIX, inner, columns, b));
      CalcValue* out = nullptr;
      const int status = MatrixMultiply(l, r, &out, 1);
      // Handed over before the assertions, which leave the callback on failure; the result is then
      // still released.
      keep(out);
      ASSERT_EQ(status, 0) << "case " << i;
      // Compares the element count and not the two sizes, so the check does not depend on which
      // way a vector result is laid out.
      ASSERT_EQ(AsMatrix(out)->rows * AsMatrix(out)->columns, static_cast<uint32_t>(rows * columns)) << "case " << i;
      os << "prod " << rows << ' ' << inner << ' ' << columns;
      for (int x : a) os << ' ' << x;
      for (int x : b) os << ' ' << x;
      PutElements(os, out);
      os << '\n';
    }
  });
}

TEST_F(MatricesOracle, DeterminantsAndInverses) {
  const long n = Cases(600);
  RunSweep("matrices-square", [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const int size = Uniform(rng, 1, 8);
      const std::vector<int> a = RandomSquare(rng, size);
      mattest::Keep keep;
      CalcValue* m = keep(FromInts(MATRIX_SHAPE_MATRIX, size, size, a));
      BcdReal det{};
      // Singular matrices are expected in this sweep, so neither status is asserted here. Both go
      // into the case line for the oracle to judge against the exact determinant.
      const int detStatus = MatrixDet(m, &det, 1);
      CalcValue* inverse = nullptr;
      const int invStatus = MatrixInverse(m, &inverse, 1);
      keep(inverse);
      os << "sq " << size;
      for (int x : a) os << ' ' << x;
      os << " det";
      Put(os, det);
      os << ' ' << detStatus << " inv " << invStatus;
      // The elements follow only a status of 0, so a line for a failed inverse ends at its status.
      if (invStatus == 0) PutElements(os, inverse);
      os << '\n';
    }
  });
}

// Gaussian integers, parts −9 … 9; about a third get a row that is i, −1 or 1 times another.
std::vector<int> RandomComplexSquare(std::mt19937_64& rng, int n) {
  // Each element is two neighbouring ints: the real part at 2 * (row * n + column), the imaginary
  // part right after it.
  std::vector<int> a(2 * n * n);
  for (int& x : a) x = Uniform(rng, -9, 9);
  if (n >= 2 && Uniform(rng, 0, 2) == 0) {
    const int target = Uniform(rng, 0, n - 1);
    int from = Uniform(rng, 0, n - 2);
    if (from >= target) ++from;
    const int how = Uniform(rng, 0, 2);
    for (int c = 0; c < n; ++c) {
      const int re = a[2 * (from * n + c)], im = a[2 * (from * n + c) + 1];
      int* t = &a[2 * (target * n + c)];
      // i · (re + im·i) = −im + re·i, so 3 + 2i becomes −2 + 3i.
      if (how == 0) t[0] = -im, t[1] = re;  // i · row
      if (how == 1) t[0] = -re, t[1] = -im;
      if (how == 2) t[0] = re, t[1] = im;
    }
  }
  return a;
}

// The complex counterpart of FromInts. v holds 2 × rows × columns ints, the parts of each element
// side by side.
CalcValue* FromIntPairs(uint32_t shape, uint32_t rows, uint32_t columns, const std::vector<int>& v) {
  CalcValue* m = NewMatrixValue(shape, rows, columns, 0, true);
  for (uint32_t i = 0; i < v.size(); ++i) {
    BcdReal x{};
    IntToBcd(v[i], &x);
    // The pairs in v are in the same order as the stored words, so one index serves both and no
    // row or column is computed.
    AsMatrix(m)->elements[i] = PackedReal{BcdToPacked(&x)};
  }
  return m;
}

TEST_F(MatricesOracle, ComplexProductsAreExact) {
  const long n = Cases(300);
  RunSweep("matrices-cprod", [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const int rows = Uniform(rng, 1, 6), inner = Uniform(rng, 1, 6), columns = Uniform(rng, 1, 6);
      std::vector<int> a(2 * rows * inner), b(2 * inner * columns);
      for (int& x : a) x = Uniform(rng, -9, 9);
      for (int& x : b) x = Uniform(rng, -9, 9);
      mattest::Keep keep;
      CalcValue* out = nullptr;
      // The operands may be built in either order, as C++ leaves argument order open. That changes
      // nothing in the cases, because the random numbers were drawn above.
      const int status = MatrixMultiply(keep(FromIntPairs(MATRIX_SHAPE_MATRIX, rows, inner, a)),
                                        keep(FromIntPairs(MATRIX_SHAPE_MATRIX, inner, columns, b)), &out, 1);
      keep(out);
      ASSERT_EQ(status, 0) << "case " << i;
      os << "cprod " << rows << ' ' << inner << ' ' << columns;
      for (int x : a) os << ' ' << x;
      for (int x : b) os << ' ' << x;
      PutElements(os, out);
      os << '\n';
    }
  });
}

TEST_F(MatricesOracle, ComplexDeterminantsAndInverses) {
  const long n = Cases(300);
  RunSweep("matrices-csquare", [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const int size = Uniform(rng, 1, 6);
      const std::vector<int> a = RandomComplexSquare(rng, size);
      mattest::Keep keep;
      CalcValue* m = keep(FromIntPairs(MATRIX_SHAPE_MATRIX, size, size, a));
      BcdComplex det{};
      const int detStatus = MatrixDetComplex(m, &det, 1);
      CalcValue* inverse = nullptr;
      const int invStatus = MatrixInverse(m, &inverse, 1);
      keep(inverse);
      os << "csq " << size;
      for (int x : a) os << ' ' << x;
      os << " det";
      // The determinant takes two numbers on the line, real part first, matching the order of the
      // elements.
      Put(os, det.re);
      Put(os, det.im);
      os << ' ' << detStatus << " inv " << invStatus;
      if (invStatus == 0) PutElements(os, inverse);
      os << '\n';
    }
  });
}

}  // namespace

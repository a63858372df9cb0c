// Seeded differential sweeps: the engine's binary-integer multiply, divide, square root and
// 31-digit products against the long-hand routines they replaced (bcd_reference.h), record for
// record: kind, exponent, all 16 nibbles, the header bytes and the status. BCD_ORACLE_CASES sets
// the number of cases per operation, BCD_ORACLE_SEED replays a run.
//
// The compared domain is what the engine holds: decimal digits, a zero carry nibble, exponents in
// the working range. Composed functions (logarithms, powers, circular and hyperbolic functions,
// floor division, matrices) are checked against a digest of their results on fixed cases,
// recorded from the long-hand engine.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bcd_reference.h"
#include "bcd_test_util.h"
#include "numbers/bcdbinary.h"
#include "numbers/matrices.h"
#include "numbers/trigcalc.h"

namespace {

using bcdwide::Wide;

constexpr uint64_t kDefaultSeed = 0xd1ff0bcd2026ull;
constexpr long kDefaultCases = 20000;

class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint64_t Bits() { return rng_(); }

  // n random decimal digits, the leading one nonzero.
  uint64_t Digits(int n) {
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    for (int i = 1; i < n; ++i) m = (m << 4) | static_cast<uint64_t>(Uniform(0, 9));
    return m;
  }

  // A normalised 15-digit mantissa: random, 12 digits, trailing zeros, nines, powers of ten.
  uint64_t Mantissa() {
    switch (Uniform(0, 11)) {
      case 0: return BCD_NINES_15;
      case 1: return BCD_NINES_12;
      case 2: return BCD_ONE_MANTISSA;
      case 3: return Digits(Uniform(1, 14)) << (4 * Uniform(1, 14)) & ~BCD_CARRY_NIBBLE;
      case 4: {  // a run of nines under random digits
        const int k = Uniform(1, 14);
        return (Digits(15 - k) << (4 * k)) | (BCD_NINES_15 >> (4 * (15 - k)));
      }
      case 5: case 6: case 7: return Digits(12) << 12;
      default: return Digits(15);
    }
  }

  // The leading digit moved to nibble 14 (shifted digit counts can leave it lower).
  static uint64_t Normal(uint64_t m) {
    while (m && (m & 0x0F00000000000000ull) == 0) m <<= 4;
    return m & ~BCD_CARRY_NIBBLE;
  }

  int Exponent() {
    switch (Uniform(0, 9)) {
      case 0: return Uniform(BCD_WORKING_EXPONENT_MIN, BCD_WORKING_EXPONENT_MAX);
      case 1: return Uniform(0, 1) ? Uniform(49980, 49999) : Uniform(-49999, -49980);
      case 2: case 3: case 4: return Uniform(-499, 499);
      default: return Uniform(-20, 20);
    }
  }

  BcdReal Finite() {
    const uint64_t m = Normal(Mantissa());
    return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, m ? Exponent() : 0, m, 0x10);
  }

  // Finite values with zeros among them; specials too when asked.
  BcdReal Any(bool specials) {
    const int pick = Uniform(0, 99);
    if (pick < 3) return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
    if (specials && pick == 3) return kBcdConstants.plusInfinity;
    if (specials && pick == 4) return kBcdConstants.minusInfinity;
    if (specials && pick == 5) return kBcdConstants.undefined;
    return Finite();
  }

 private:
  std::mt19937_64 rng_;
};

// An output record with header bytes that the operations must keep or set as before.
BcdReal Scratch(Draw& d) {
  BcdReal r = MakeBcdReal(static_cast<int8_t>(d.Uniform(-2, 2)), d.Uniform(-9, 9), d.Bits(),
                          static_cast<uint8_t>(d.Uniform(0, 255)));
  r.refCount = static_cast<uint16_t>(d.Uniform(0, 65535));
  return r;
}

bool SameRecord(const BcdReal& a, const BcdReal& b) {
  return a.refCount == b.refCount && a.typeByte == b.typeByte && bcdtest::SameWords(a, b);
}

std::string Replay(uint64_t seed) {
  return "seed " + std::to_string(seed) + " (BCD_ORACLE_SEED=" + std::to_string(seed) + " replays)";
}

using BinaryOp = int (*)(const BcdReal*, const BcdReal*, BcdReal*);

// Runs fast and reference on the same operands and scratch output; stops at the first mismatch.
void SweepBinary(const char* name, BinaryOp fast, BinaryOp reference, bool normalise) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  for (long i = 0; i < n; ++i) {
    const BcdReal a = d.Any(false), b = d.Any(false);
    BcdReal got = Scratch(d), want = got;
    int gotStatus = fast(&a, &b, &got);
    int wantStatus = reference(&a, &b, &want);
    if (normalise) {
      gotStatus = BcdNormalize(gotStatus, &got);
      wantStatus = BcdNormalize(wantStatus, &want);
    }
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << name << " case " << i << ": " << a << " , " << b << "\n got " << got << " status " << gotStatus
        << "\nwant " << want << " status " << wantStatus << "\n" << Replay(seed);
    // In place: the output is the first operand.
    BcdReal inPlace = a;
    const int inPlaceStatus = fast(&inPlace, &b, &inPlace);
    BcdReal inPlaceWant = a;
    const int inPlaceWantStatus = reference(&inPlaceWant, &b, &inPlaceWant);
    ASSERT_TRUE(SameRecord(inPlace, inPlaceWant) && inPlaceStatus == inPlaceWantStatus)
        << name << " in place, case " << i << ": " << a << " , " << b << "\n" << Replay(seed);
  }
}

TEST(BcdReference, MultiplyMatchesLongHand) {
  SweepBinary("BcdMulFinite", BcdMulFinite, bcdref::MulFinite, false);
  SweepBinary("BcdMulFinite normalised", BcdMulFinite, bcdref::MulFinite, true);
}

TEST(BcdReference, DivideMatchesLongHand) { SweepBinary("BcdDivFinite", BcdDivFinite, bcdref::DivFinite, false); }

TEST(BcdReference, SquareRootMatchesLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  for (long i = 0; i < n; ++i) {
    const BcdReal x = d.Any(true);
    BcdReal got = Scratch(d), want = got;
    const int gotStatus = BcdSqrt(&x, &got);
    const int wantStatus = bcdref::Sqrt(&x, &want);
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << "case " << i << ": sqrt " << x << "\n got " << got << " status " << gotStatus << "\nwant " << want
        << " status " << wantStatus << "\n" << Replay(seed);
  }
}

// Operands of the 31-digit products: a and the used digits of b short enough that the product
// stays within 32 digits, as in the fixed-point code.
TEST(BcdReference, WideProductsMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  auto wide = [&](int digits) -> Wide {
    if (digits <= 0) return 0;
    if (d.Uniform(0, 15) == 0) return bcdwide::WShr(~static_cast<Wide>(0) / 15 * 9, 32 - digits);  // nines
    Wide w = 0;
    for (int i = 0; i < digits; ++i) w = (w << 4) | static_cast<Wide>(i == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
    return w;
  };
  for (long i = 0; i < n; ++i) {
    const int pick = d.Uniform(0, 3);
    const int nb = pick < 2 ? 31 : pick == 2 ? 15 : d.Uniform(1, 31);
    const int da = d.Uniform(1, 31);
    const int db = d.Uniform(1, 31);
    // digits(a) + min(digits(b), nb) - (nb - 1) <= 32 keeps the product inside the word.
    const int used = std::min(db, nb);
    const int daMax = 32 + nb - 1 - used;
    const Wide a = wide(std::min(da, daMax)), b = wide(db);
    const Wide got = bcdwide::WMulWide(a, b, nb);
    const Wide want = bcdref::MulWide(a, b, nb);
    const uint32_t small = static_cast<uint32_t>(d.Uniform(0, 99999999));
    const Wide w = wide(d.Uniform(1, 24));
    ASSERT_TRUE(bcdwide::WMulSmall(w, small) == bcdref::MulSmall(w, small)) << "case " << i << " x " << small << "\n"
                                                                          << Replay(seed);
    ASSERT_TRUE(got == want) << "case " << i << " nb " << nb << ": " << std::hex
                             << static_cast<uint64_t>(a >> 64) << ":" << static_cast<uint64_t>(a) << " x "
                             << static_cast<uint64_t>(b >> 64) << ":" << static_cast<uint64_t>(b) << "\n"
                             << Replay(seed);
  }
}

TEST(BcdReference, BinaryConversionsRoundTrip) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  Draw d(seed);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bcd = d.Uniform(0, 9) == 0 ? 0x9999999999999999ull : (d.Digits(d.Uniform(1, 16)));
    uint64_t expect = 0;
    for (int k = 15; k >= 0; --k) expect = expect * 10 + ((bcd >> (4 * k)) & 0xF);
    ASSERT_EQ(BcdNibblesToBinary(bcd), expect) << std::hex << bcd << "\n" << Replay(seed);
    ASSERT_EQ(BinaryToBcdNibbles(expect), bcd) << expect << "\n" << Replay(seed);
  }
}

// ---------------------------------------------------------------------------------------------
// Composed functions: FNV-1a over the kind, exponent, mantissa and status of every result on fixed
// cases (not the header bytes: some functions pass on a scratch record's type byte).

class Digest {
 public:
  void Add(int status, const BcdReal& r) {
    Mix(static_cast<uint64_t>(static_cast<uint32_t>(status)));
    Mix(static_cast<uint8_t>(r.kind));
    Mix(static_cast<uint32_t>(r.exponent));
    Mix(r.mantissa);
  }
  uint64_t value() const { return h_; }

 private:
  void Mix(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (v >> (8 * i)) & 0xFF;
      h_ *= 0x100000001b3ull;
    }
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

constexpr uint64_t kComposedSeed = 0xc0b05ed2026ull;
constexpr int kComposedCases = 1500;

// Arguments where the functions do their real work, with the edges and specials mixed in.
BcdReal Argument(Draw& d) {
  const int pick = d.Uniform(0, 19);
  if (pick == 0) return d.Any(true);
  BcdReal x = d.Finite();
  x.exponent = pick < 4 ? d.Uniform(-30, 6) : d.Uniform(-3, 2);
  return x;
}

uint64_t ComposedDigest(const std::string& function) {
  Draw d(kComposedSeed);
  Digest h;
  for (int i = 0; i < kComposedCases; ++i) {
    const BcdReal x = Argument(d), y = Argument(d);
    BcdReal r = MakeBcdReal(0, 0, 0), s = MakeBcdReal(0, 0, 0);
    const int mode = d.Uniform(0, 3);
    int status = 0;
    if (function == "add") status = BcdAdd(&x, &y, &r, Subtract::No);
    else if (function == "subtract") status = BcdAdd(&x, &y, &r, Subtract::Yes);
    else if (function == "multiply") status = BcdMulRound(&x, &y, &r);
    else if (function == "divide") status = BcdDivRound(&x, &y, &r);
    else if (function == "divmod") status = BcdDivMod(&x, &y, &r, &s);
    else if (function == "sqrt") status = BcdSqrt(&x, &r);
    else if (function == "ln") status = BcdLn(&x, &r);
    else if (function == "exp") status = BcdExp(&x, &r);
    else if (function == "pow") status = BcdPow(&x, &y, &r, POW_SPECIAL_VALUES);
    else if (function == "sin") status = BcdSin(&x, &r, mode);
    else if (function == "cos") status = BcdCos(&x, &r, mode);
    else if (function == "tan") status = BcdTrig(&x, &r, TRIG_TAN, mode);
    else if (function == "atan") status = BcdArcTrig(&x, &r, TRIG_TAN, mode);
    else if (function == "asin") status = BcdArcTrig(&x, &r, TRIG_SIN, mode);
    else if (function == "sinhcosh") status = BcdSinhCosh(&x, &r, &s);
    else if (function == "tanh") status = BcdTanh(&x, &r);
    else if (function == "asinh") status = BcdAsinhCore(&x, &r);
    else if (function == "acosh") status = BcdAcoshCore(&x, &r);
    else if (function == "atanh") status = BcdAtanhCore(&x, &r);
    else ADD_FAILURE() << "no function " << function;
    h.Add(status, r);
    h.Add(0, s);
  }
  return h.value();
}

// Products and inverses of 12 x 12 matrices of random 12-digit entries.
uint64_t MatrixDigest() {
  Draw d(kComposedSeed);
  Digest h;
  constexpr uint32_t n = 12;
  for (int round = 0; round < 6; ++round) {
    CalcValue* m[2];
    for (CalcValue*& v : m) {
      v = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 0, false);
      ValueAddRef(v);
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
          BcdReal x = MakeBcdReal(d.Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, d.Uniform(-2, 2),
                                  Draw::Normal(d.Digits(12) << 12));
          Matrix::SetRealAt(v, r, c, &x);
        }
    }
    CalcValue* product = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    CalcValue* inverse = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    h.Add(MatrixMultiply(m[0], m[1], &product, 1), kBcdZero);
    h.Add(MatrixInverse(m[0], &inverse, 1), kBcdZero);
    for (CalcValue* v : {product, inverse})
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
          BcdComplex z;
          Matrix::GetAt(v, r, c, &z);
          h.Add(0, z.re);
          h.Add(0, z.im);
        }
    for (CalcValue* v : {m[0], m[1], product, inverse}) {
      ValueRelease(v);
    }
  }
  return h.value();
}

TEST(BcdReference, ComposedFunctionsKeepTheirResults) {
  const struct {
    const char* function;
    uint64_t digest;
  } cases[] = {
#include "bcd_reference_digests.inc"
  };
  for (const auto& c : cases) {
    const uint64_t got = std::string(c.function) == "matrices" ? MatrixDigest() : ComposedDigest(c.function);
    EXPECT_EQ(got, c.digest) << c.function << ": results differ from the long-hand engine's (digest 0x"
                             << std::hex << got << ")";
  }
}

}  // namespace

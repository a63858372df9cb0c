// The random generator: the default sequence, seeding, the draw's digits and the polar pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/rng.h"

using bcdtest::Num;
using bcdtest::SameWords;

namespace {

// (x·y) mod 10^15 and the inverse of the multiplier, to steer the state in tests.
uint64_t MulMod(uint64_t x, uint64_t y) {
  // Two factors below 10^15 can give a product near 10^30, far beyond 64 bits, so the
  // multiplication is done in 128 bits before the remainder is taken.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(x) * y % 1000000000000000ull);
}
uint64_t InverseOfMultiplier() {
  // a is odd and not a multiple of 5, so a^(φ(10^15) − 1) is its inverse; φ(10^15) = 4·10^14.
  uint64_t result = 1, base = RANDOM_MULTIPLIER, e = 400000000000000ull - 1;
  // Square and multiply: the body uses the current power of the base, then the loop step halves e
  // and squares the base. The exponent has 49 bits, so 49 passes replace some 4·10^14
  // multiplications.
  for (; e; e >>= 1, base = MulMod(base, base))
    if (e & 1) result = MulMod(result, base);
  return result;
}
// Packs a number below 10^15 as decimal digits, four bits apiece: the lower eight digits go to
// state[0], the upper seven to state[1]. 622554679055689 becomes 0x79055689 and 0x6225546. The
// words are cleared first because the digits are combined with OR.
void PutState(uint32_t state[2], uint64_t v) {
  state[0] = state[1] = 0;
  for (int i = 0; i < 15; ++i, v /= 10) (i < 8 ? state[0] : state[1]) |= static_cast<uint32_t>(v % 10) << (4 * (i % 8));
}

TEST(Random, FirstDrawsFromTheUnseededState) {
  // Two zero words stand for a state that was not seeded, from which BcdRandom begins the default
  // sequence.
  uint32_t state[2] = {0, 0};
  for (const char* expected : {"0.925574520450", "0.150082152465", "0.622554679055"}) {
    BcdReal x;
    BcdRandom(state, &x);
    EXPECT_TRUE(SameWords(x, Num(expected))) << x << " expected " << expected;
  }
  // 622554679055689: the state keeps all fifteen digits.
  EXPECT_EQ(state[0], 0x79055689u);
  EXPECT_EQ(state[1], 0x6225546u);
}

TEST(Random, SeedRule) {
  struct Case {
    const char* seed;
    uint32_t low, high;
  };
  // The state is read as twelve seed digits, two digits of an exponent code and a final 1. In
  // these rows the code is the exponent plus 1, or plus 1001 when the exponent is negative. From
  // 500 on, the seed digits are lost and 12 is added. The last two digits of the code are kept:
  // 499 leaves 99, 512 and 1012 leave 12, 514 leaves 14. That is why 0.5, 0.25 and 7E499 give the
  // same state.
  const Case cases[] = {
      {"42", 0x00000021u, 0x4200000u},               // 420000000000 02 1
      {"-42", 0x00000021u, 0x4200000u},              // the sign plays no part
      {"123456789012", 0x89012121u, 0x1234567u},     // exponent 11: code 12
      {"3.14159265359", 0x65359011u, 0x3141592u},    // exponent 0: code 1
      {"7E498", 0x00000991u, 0x7000000u},            // code 499 keeps its digits
      {"7E499", 0x00000121u, 0x0000000u},            // code 500: digits shifted out, 512
      {"0.5", 0x00000121u, 0x0000000u},              // code 1000, shifted out: 1012
      {"0.25", 0x00000121u, 0x0000000u},
      {"1E-499", 0x00000141u, 0x0000000u},           // code 502 + 12
  };
  for (const Case& c : cases) {
    uint32_t state[2] = {1, 1};
    const BcdReal seed = Num(c.seed);
    RandomSeed(&seed, state, nullptr);
    EXPECT_EQ(state[0], c.low) << c.seed;
    EXPECT_EQ(state[1], c.high) << c.seed;
    // A number ending in 1 shares no factor with 10, and neither does its product with the
    // multiplier modulo 10^15. The state therefore cannot reach 0, which would mean "not seeded"
    // and restart the default sequence.
    EXPECT_EQ(state[0] & 0xF, 1u) << c.seed << ": the state ends in 1";
  }
  uint32_t state[2] = {1, 1};
  // A zero seed asks the callback for a value; with no callback the default state is stored.
  RandomSeed(&kBcdZero, state, nullptr);
  EXPECT_EQ(state[0], RANDOM_DEFAULT_LOW);
  EXPECT_EQ(state[1], RANDOM_DEFAULT_HIGH);
  // The callback's digits 7654321 07654321 keep their first twelve, and the last three give way to
  // the code 01 and the final 1, hence 0x07654011 in the low word.
  RandomSeed(&kBcdZero, state, [] { return static_cast<uint64_t>(0x0765432107654321ull); });
  EXPECT_EQ(state[0], 0x07654011u);
  EXPECT_EQ(state[1], 0x7654321u);
}

TEST(Random, SameSeedSameSequence) {
  const BcdReal seed = Num("2026.1214");
  uint32_t a[2], b[2];
  RandomSeed(&seed, a, nullptr);
  RandomSeed(&seed, b, nullptr);
  for (int i = 0; i < 1000; ++i) {
    BcdReal x, y;
    BcdRandom(a, &x);
    BcdRandom(b, &y);
    ASSERT_TRUE(SameWords(x, y)) << "draw " << i;
  }
  // Differs from the first seed in the last digit alone. a is seeded again as well, so that both
  // sides compare their first draw.
  const BcdReal other = Num("2026.1215");
  RandomSeed(&other, b, nullptr);
  RandomSeed(&seed, a, nullptr);
  BcdReal x, y;
  BcdRandom(a, &x);
  BcdRandom(b, &y);
  EXPECT_FALSE(SameWords(x, y));
}

TEST(Random, ClearedStateStartsAgainFromTheDefault) {
  uint32_t state[2] = {0, 0};
  BcdReal first, x;
  BcdRandom(state, &first);
  for (int i = 0; i < 10; ++i) BcdRandom(state, &x);
  state[0] = state[1] = 0;  // what RANDSEED(0) leaves
  BcdRandom(state, &x);
  EXPECT_TRUE(SameWords(x, first));
}

TEST(Random, DrawsLieInTheUnitIntervalWithTwelveDigits) {
  uint32_t state[2] = {0, 0};
  for (int i = 0; i < 20000; ++i) {
    BcdReal x;
    BcdRandom(state, &x);
    // A positive kind also rules out a draw of exactly zero, and the exponent below 0 keeps the
    // value under 1.
    ASSERT_EQ(x.kind, BCD_KIND_POSITIVE) << i;
    ASSERT_LT(x.exponent, 0) << i;
    ASSERT_EQ(x.mantissa & BCD_GUARD_MASK, 0u) << i;
    ASSERT_NE(x.mantissa & 0x0F00000000000000ull, 0u) << i << ": normalised";
    ASSERT_EQ(x.mantissa & BCD_CARRY_NIBBLE, 0u) << i;
  }
}

TEST(Random, LeadingZeroDigitsAreShiftedOut) {
  const uint64_t inverse = InverseOfMultiplier();
  ASSERT_EQ(MulMod(inverse, RANDOM_MULTIPLIER), 1u);
  struct Case {
    uint64_t next;
    const char* expected;
  };
  const Case cases[] = {
      {123456789012345ull, "0.123456789012"},
      {1234567890123ull, "1.23456789012E-3"},  // two zero digits, then twelve kept
      {10000000000001ull, "1E-2"},             // the last digit falls with the guard digits
      {1ull, "1E-15"},
  };
  for (const Case& c : cases) {
    uint32_t state[2];
    // A draw multiplies the state by the multiplier, so storing next times the inverse makes the
    // coming product exactly c.next. 1234567890123 has two leading zeros among fifteen digits;
    // they move into the exponent, giving 1.23456789012E-3, and the final 3 is cut off.
    PutState(state, MulMod(c.next, inverse));
    BcdReal x;
    BcdRandom(state, &x);
    EXPECT_TRUE(SameWords(x, Num(c.expected))) << x << " expected " << c.expected;
  }
}

double D(const BcdReal& x) { return BcdToDouble(&x); }

TEST(Random, NormalDrawsComeInPolarPairs) {
  // The kept half of a pair lives outside the state words and survives from test to test; without
  // this call the first draw could be a leftover.
  RandomNormalClearCache();
  const BcdReal seed = Num("17");
  uint32_t state[2], copy[2];
  RandomSeed(&seed, state, nullptr);
  // Saved before anything is drawn, so the uniforms can be replayed below from the same starting
  // point.
  copy[0] = state[0];
  copy[1] = state[1];
  BcdReal z1, z2;
  ASSERT_LE(RandomNormal(&z1, &kBcdZero, &kBcdOne, state), 1);
  const uint32_t afterFirst[2] = {state[0], state[1]};
  ASSERT_LE(RandomNormal(&z2, &kBcdZero, &kBcdOne, state), 1);
  EXPECT_EQ(state[0], afterFirst[0]) << "the second half draws nothing";
  EXPECT_EQ(state[1], afterFirst[1]);
  // Replay the uniforms: the accepted pair (u, v) gives z1 = u·f and z2 = v·f.
  double u = 0, v = 0, s = 0;
  int pairs = 0;
  // Pairs outside the unit circle are thrown away and drawn again. s = 0 is excluded too, since
  // the logarithm and the division by s below would break down.
  do {
    BcdReal a, b;
    BcdRandom(copy, &a);
    BcdRandom(copy, &b);
    u = 2 * D(a) - 1;
    v = 2 * D(b) - 1;
    s = u * u + v * v;
    ++pairs;
  } while (!(s > 0 && s < 1));
  // The replay must end at the same state, which proves that RandomNormal used the same number of
  // uniforms, rejected pairs included.
  EXPECT_EQ(copy[0], afterFirst[0]);
  EXPECT_EQ(copy[1], afterFirst[1]);
  const double f = std::sqrt(-2 * std::log(s) / s);
  EXPECT_NEAR(D(z1), u * f, 1e-9 * (1 + std::fabs(u * f)));
  EXPECT_NEAR(D(z2), v * f, 1e-9 * (1 + std::fabs(v * f)));
  // Mean and deviation scale the same pair.
  RandomNormalClearCache();
  RandomSeed(&seed, state, nullptr);
  const BcdReal mean = Num("100"), deviation = Num("15");
  BcdReal w1, w2;
  RandomNormal(&w1, &mean, &deviation, state);
  RandomNormal(&w2, &mean, &deviation, state);
  EXPECT_NEAR(D(w1), 100 + 15 * D(z1), 1e-8);
  EXPECT_NEAR(D(w2), 100 + 15 * D(z2), 1e-8);
}

TEST(Random, ASeedDoesNotEmptyTheKeptVariate) {
  RandomNormalClearCache();
  const BcdReal seed = Num("5");
  uint32_t state[2];
  RandomSeed(&seed, state, nullptr);
  BcdReal z1, z2, again;
  RandomNormal(&z1, &kBcdZero, &kBcdOne, state);
  // Puts back the two state words but not the kept variate, so the next call still returns the old
  // second half, and the call after it repeats z1.
  RandomSeed(&seed, state, nullptr);
  RandomNormal(&z2, &kBcdZero, &kBcdOne, state);  // the kept half of the first pair
  RandomNormal(&again, &kBcdZero, &kBcdOne, state);  // a new pair from the reseeded state
  EXPECT_FALSE(SameWords(z1, z2));
  EXPECT_TRUE(SameWords(again, z1));
  RandomNormalClearCache();
}

TEST(Random, NormalSampleHasMeanZeroAndVarianceOne) {
  RandomNormalClearCache();
  uint32_t state[2] = {0, 0};
  double sum = 0, squares = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    BcdReal z;
    RandomNormal(&z, &kBcdZero, &kBcdOne, state);
    sum += D(z);
    squares += D(z) * D(z);
  }
  const double mean = sum / n;
  // The standard error of the mean over 4000 draws is about 0.016 and that of the variance about
  // 0.022, so the limits lie more than four errors out. The start state is fixed, so the outcome
  // is the same in every run.
  EXPECT_NEAR(mean, 0, 0.08);
  EXPECT_NEAR(squares / n - mean * mean, 1, 0.1);
  RandomNormalClearCache();
}

}  // namespace

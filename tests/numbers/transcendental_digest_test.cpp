// Square root, logarithms, exponentials and powers against digests of their results recorded from
// the 31-digit fixed-point code before it was reworked for speed: kind, exponent, mantissa and
// status of every result (not the type byte, which e^x passes on from a scratch record) must come
// out the same on a seeded sweep. BCD_ORACLE_CASES sets the operands per function (10^4 by
// default; the long run takes 10^6).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "numbers/trancendentalcalc.h"

namespace {

// Kind, exponent, mantissa and status of one result.
void AddResult(bcdtest::Fnv1a* h, int status, const BcdReal& r) {
  h->Mix(static_cast<uint32_t>(status));
  h->Mix(static_cast<uint8_t>(r.kind));
  h->Mix(static_cast<uint32_t>(r.exponent));
  h->Mix(r.mantissa);
}

class Operands {
 public:
  explicit Operands(uint64_t seed) : rng_(seed) {}
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // 15 random digits (some with a trailing run of zeros or nines), exponent in lo ... hi.
  BcdReal Finite(int lo, int hi, bool negative) {
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    const int tail = Uniform(0, 3) == 0 ? Uniform(1, 13) : 0;
    const int fill = Uniform(0, 1) ? 9 : 0;
    for (int d = 1; d < 15; ++d) m = (m << 4) | static_cast<uint64_t>(d >= 15 - tail ? fill : Uniform(0, 9));
    return MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, Uniform(lo, hi), m);
  }
  // Just above or below 1 (or 1 + x near 0 for ln(1 + x)), the digits past a run of zeros or nines.
  BcdReal NearOne() {
    const int run = Uniform(1, 13);
    const bool below = Uniform(0, 1);
    uint64_t m = below ? 9 : 1;
    for (int d = 1; d < 15; ++d) m = (m << 4) | static_cast<uint64_t>(d <= run ? (below ? 9 : 0) : Uniform(0, 9));
    return MakeBcdReal(BCD_KIND_POSITIVE, below ? -1 : 0, m);
  }
  BcdReal Special() {
    switch (Uniform(0, 5)) {
      case 0: return bcdtest::Num("inf");
      case 1: return bcdtest::Num("-inf");
      case 2: return bcdtest::Num("undef");
      case 3: return bcdtest::Num("0");
      case 4: return bcdtest::Num("1");
      default: return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, Uniform(-400, 400), BCD_ONE_MANTISSA);
    }
  }
  // A positive argument for the square root and logarithms.
  BcdReal Positive() {
    const int pick = Uniform(0, 31);
    if (pick == 0) return Special();
    if (pick == 1) return Finite(-49990, 49990, Uniform(0, 1));
    if (pick < 6) return NearOne();
    if (pick < 8) return Finite(-49999, 49999, false);
    return Finite(-40, 40, false);
  }
  // An exponent argument, inside and beyond the working range.
  BcdReal Exponent() {
    const int pick = Uniform(0, 31);
    if (pick == 0) return Special();
    if (pick == 1) return Finite(-30, 6, Uniform(0, 1));
    return Finite(-9, 5, Uniform(0, 1));
  }
  // A power: an integer exponent now and then (negative bases then pass).
  BcdReal Power() {
    const int pick = Uniform(0, 15);
    if (pick == 0) return Special();
    if (pick < 3) return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, Uniform(0, 2), static_cast<uint64_t>(Uniform(1, 9)) << 56);
    return Finite(-8, 3, Uniform(0, 1));
  }

 private:
  std::mt19937_64 rng_;
};

uint64_t SweepDigest(const std::string& function, long cases) {
  Operands o(0x7ab1e5eedull);
  bcdtest::Fnv1a h;
  for (long i = 0; i < cases; ++i) {
    BcdReal r = MakeBcdReal(BCD_KIND_POSITIVE, 7, BCD_ONE_MANTISSA), s = r;
    if (function == "sqrt") {
      const BcdReal x = o.Positive();
      AddResult(&h, BcdSqrt(&x, &r), r);
    } else if (function == "ln") {
      const BcdReal x = o.Positive();
      AddResult(&h, BcdLn(&x, &r), r);
    } else if (function == "lnp1") {
      BcdReal x = o.Uniform(0, 1) ? o.Finite(-20, 1, o.Uniform(0, 1)) : o.Positive();
      if (x.exponent < 0 && o.Uniform(0, 1)) x.kind = BCD_KIND_NEGATIVE;
      AddResult(&h, BcdLnp1(&x, &r), r);
    } else if (function == "log10") {
      const BcdReal x = o.Positive();
      AddResult(&h, BcdLog10Special(&x, &r), r);
    } else if (function == "exp") {
      const BcdReal x = o.Exponent();
      AddResult(&h, BcdExp(&x, &r), r);
    } else if (function == "expm1") {
      const BcdReal x = o.Exponent();
      const int status = BcdExpExpm1(&x, &r, &s);
      AddResult(&h, status, r);
      AddResult(&h, status, s);
    } else if (function == "pow") {
      BcdReal x = o.Positive();
      const BcdReal y = o.Power();
      if (o.Uniform(0, 7) == 0 && BcdIsFinite(&x) && !BcdIsZero(&x)) x.kind = BCD_KIND_NEGATIVE;
      AddResult(&h, BcdPow(&x, &y, &r, o.Uniform(0, 3)), r);
    } else if (function == "alog") {
      const BcdReal x = o.Exponent();
      AddResult(&h, RealAlog(&x, &r), r);
    }
  }
  return h.value();
}

struct Recorded {
  const char* function;
  long cases;
  uint64_t digest;
};

constexpr Recorded kRecorded[] = {
#include "transcendental_digests.inc"
};

TEST(TranscendentalDigest, SameResultsAsBeforeTheRework) {
  const long cases = bcdtest::SweepCount(10000);
  for (const char* function : {"sqrt", "ln", "lnp1", "log10", "exp", "expm1", "pow", "alog"}) {
    const uint64_t got = SweepDigest(function, cases);
    const Recorded* want = nullptr;
    for (const Recorded& r : kRecorded)
      if (function == std::string(r.function) && r.cases == cases) want = &r;
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(got));
    if (!want) {
      ADD_FAILURE() << "no digest recorded for " << function << " at " << cases << " cases (got " << text << ")";
      continue;
    }
    EXPECT_EQ(got, want->digest) << function << " at " << cases << " cases: results differ (got " << text << ")";
  }
}

}  // namespace

// Sine, cosine, tangent and arctangent for the circular functions on 128-bit binary fixed point
// (value x 2^128), with the checks that the long-hand digits would come out the same.
#include "numbers/circularbinary.h"

#include "numbers/bcdbinary.h"
#include "numbers/trancendentalcalc.h"

namespace {

using U128 = unsigned __int128;

constexpr U128 kAllOnes = ~static_cast<U128>(0);

// floor(a x b / 2^128).
constexpr U128 MulHigh(U128 a, U128 b) {
  const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  const U128 p00 = static_cast<U128>(a0) * b0, p01 = static_cast<U128>(a0) * b1;
  const U128 p10 = static_cast<U128>(a1) * b0, p11 = static_cast<U128>(a1) * b1;
  const U128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  return p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

// floor(2^bits / 10^30), for 127 <= bits < 228.
constexpr U128 PowerOfTwoOverTen30(int bits) {
  return ScaledQuotient(static_cast<U128>(1) << 127, kWidePowers.p[30], bits - 127);
}

// atan x x 2^128 by its series for x below 1/8, a few units low at most.
constexpr U128 AtanSeries(U128 x) {
  const U128 x2 = MulHigh(x, x);
  U128 sum = 0, power = x;
  for (int n = 0; power != 0; ++n, power = MulHigh(power, x2)) {
    const U128 term = power / static_cast<U128>(2 * n + 1);
    sum = n % 2 == 0 ? sum + term : sum - term;
  }
  return sum;
}

// The series coefficients 1 / m! x 2^128: odd m for the sine, even m for the cosine.
inline constexpr int kSeriesTerms = 13;
struct SeriesTable {
  U128 sine[kSeriesTerms + 1];    // sine[n] = 1 / (2n + 1)!
  U128 cosine[kSeriesTerms + 1];  // cosine[n] = 1 / (2n)!
  U128 atan[8];                   // atan[k] = atan(10^-k)
  constexpr SeriesTable() : sine(), cosine(), atan() {
    U128 factorial = 1;
    for (int m = 1; m <= 2 * kSeriesTerms + 1; ++m) {
      factorial *= static_cast<U128>(m);
      if (m >= 2 && m % 2 == 0) cosine[m / 2] = kAllOnes / factorial;
      if (m >= 3 && m % 2 == 1) sine[m / 2] = kAllOnes / factorial;
    }
    for (int k = 1; k <= 7; ++k) atan[k] = AtanSeries(kAllOnes / kWidePowers.p[k]);
  }
};
constexpr SeriesTable kSeries;

// atan(j / 32) for j = 0 ... 31, each from the last: atan(j/32) - atan((j-1)/32) =
// atan(32 / (1024 + j (j - 1))); and the coefficients 1 / (2n + 1) of the arctangent's series.
inline constexpr int kArcTerms = 9;
struct ArcTable {
  U128 atan[32];
  U128 odd[kArcTerms + 1];
  double reciprocal[8];  // 1 / (atan(10^-k) x 2^63) for estimating quotients
  constexpr ArcTable() : atan(), odd(), reciprocal() {
    for (int j = 1; j < 32; ++j) atan[j] = atan[j - 1] + AtanSeries((kAllOnes / static_cast<U128>(1024 + j * (j - 1))) << 5);
    for (int n = 1; n <= kArcTerms; ++n) odd[n] = kAllOnes / static_cast<U128>(2 * n + 1);
    for (int k = 1; k <= 7; ++k) reciprocal[k] = 1.0 / static_cast<double>(static_cast<int64_t>(SeriesTable().atan[k] >> 65));
  }
};
constexpr ArcTable kArc;

// t < 1 at scale 30 shifted 28 bits up, times 2^227 / 10^30, high half, doubled, is t x 2^128.
constexpr U128 kArgumentScale = PowerOfTwoOverTen30(227);

// A residual below 2^77 shifted 51 bits up, times 2^205 / 10^30, high half, is the residual x
// 2^128 / 10^30.
constexpr U128 kResidualScale = PowerOfTwoOverTen30(205);
inline constexpr int kResidualShift = 51;

// The rotations' angle r + sum counts[k] atan(10^-k), below 1.
U128 AngleOf(const int counts[8], U128 residual) {
  U128 theta = MulHigh(residual << kResidualShift, kResidualScale);
  for (int k = 1; k <= 7; ++k) theta += static_cast<U128>(counts[k]) * kSeries.atan[k];
  return theta;
}

// Horner on t2 = theta^2 with the table's coefficients from n = 1 up; every partial sum stays
// positive.
U128 Series(const U128* c, U128 t2) {
  U128 q = c[kSeriesTerms];
  for (int n = kSeriesTerms - 1; n >= 1; --n) q = c[n] - MulHigh(t2, q);
  return q;
}

// sin = theta - theta t2 q; cos = 1 - t2 q, below 1 and above 0 here.
U128 Sine(U128 theta, U128 t2) { return theta - MulHigh(theta, MulHigh(t2, Series(kSeries.sine, t2))); }
U128 Cosine(U128 t2) { return static_cast<U128>(0) - MulHigh(t2, Series(kSeries.cosine, t2)); }

// 2^254 / c (1 / c at 2^126) for 2^127 <= c < 2^128, to 2^-100 relative: a double estimate and
// one Newton step r (2 - c r).
U128 Reciprocal(U128 c) {
  const double estimate = 1.0 / (static_cast<double>(static_cast<int64_t>(c >> 65)) * 0x1p-63);
  const U128 r = static_cast<U128>(static_cast<uint64_t>(estimate * 0x1p62)) << 64;
  const U128 cr = MulHigh(c, r);
  return MulHigh(r, (static_cast<U128>(1) << 127) - cr) << 2;
}

}  // namespace

bool CertainTruncation(U128 d, U128 margin, BcdReal* out) {
  const U128 high = d + margin;
  const int digits = DecimalDigits(high);
  if (digits < 16) return false;
  const U128 unit = kWidePowers.p[digits - 15];
  uint64_t kept = 0;
  U128 rest = 0;
  if (digits <= 34) {  // the unit fits a machine word
    uint64_t r = 0;
    kept = DivideToWord(high, static_cast<uint64_t>(unit), &r);
    rest = r;
  } else {
    kept = static_cast<uint64_t>(high / unit);
    rest = high - kept * unit;
  }
  if (rest <= 2 * margin) return false;
  bcdwide::SetFinite(out, false, digits - 31, BinaryToBcdNibbles(kept));
  return true;
}

bool BinarySineCosine(const int counts[8], U128 residual, bool sine, BcdReal* out) {
  const U128 theta = AngleOf(counts, residual);
  const U128 t2 = MulHigh(theta, theta);
  return CertainTruncation(MulHigh(sine ? Sine(theta, t2) : Cosine(t2), kWidePowers.p[30]), kCircularMargin, out);
}

bool BinaryTangent(const int counts[8], U128 residual, bool cotangent, BcdReal* out) {
  const U128 theta = AngleOf(counts, residual);
  const U128 t2 = MulHigh(theta, theta);
  const U128 sine = Sine(theta, t2), cosine = Cosine(t2);
  if (!cotangent) {
    // tan at 2^126 (it may pass 1 by a hair); 4 x 10^30 brings it to scale 30.
    const U128 tangent = MulHigh(sine, Reciprocal(cosine));
    return CertainTruncation(MulHigh(tangent, 4 * kWidePowers.p[30]), kCircularMargin, out);
  }
  // cot = cos / sin up to 10^8: the sine is normalised for the reciprocal and the quotient scaled
  // back. Its long-hand error is relative, at most 2 x 10^-28 / sin 2y, under 10^-20 here.
  const uint64_t top = static_cast<uint64_t>(sine >> 64);
  const int shift = top != 0 ? __builtin_clzll(top) : 64 + __builtin_clzll(static_cast<uint64_t>(sine));
  const U128 quotient = MulHigh(cosine, Reciprocal(sine << shift));  // cot / 2^shift at 2^126
  const U128 d = MulHigh(quotient, 4 * kWidePowers.p[30]) << shift;
  return CertainTruncation(d, d >> 60, out);
}

bool BinaryVectoring(U128 t, int counts[8], U128* residual) {
  // atan t = atan(j/32) + atan((t - j/32) / (1 + t j/32)), the second below atan(1/32).
  const U128 x = MulHigh(t << 28, kArgumentScale) << 1;
  const int j = static_cast<int>(x >> 123);
  const U128 base = static_cast<U128>(j) << 123;
  const U128 halfDenominator = (static_cast<U128>(1) << 127) + (MulHigh(x, base) >> 1);
  const U128 delta = MulHigh(x - base, Reciprocal(halfDenominator)) << 1;
  const U128 d2 = MulHigh(delta, delta);
  U128 q = kArc.odd[kArcTerms];
  for (int n = kArcTerms - 1; n >= 1; --n) q = kArc.odd[n] - MulHigh(d2, q);
  U128 angle = kArc.atan[j] + delta - MulHigh(delta, MulHigh(d2, q));
  // The vectoring's turns: while the angle left is at least atan(10^-k), one more. Each of those
  // comparisons must be clear of the margin, for the long-hand truncations to decide alike.
  constexpr U128 kAngleMargin = static_cast<U128>(1) << 45;  // 10^-25
  for (int k = 1; k <= 7; ++k) {
    const U128 step = kSeries.atan[k];
    const uint64_t count = SettleQuotient(
        &angle, step, static_cast<uint64_t>(static_cast<double>(static_cast<int64_t>(angle >> 65)) * kArc.reciprocal[k]));
    if (angle < kAngleMargin || step - angle <= kAngleMargin) return false;
    counts[k] = static_cast<int>(count);
  }
  *residual = MulHigh(angle, kWidePowers.p[30]);
  return true;
}

bool CertainRatio(U128 angle, U128 scale, U128 margin, BcdReal* out) {
  // (angle 2^26) (2^102 10^30 / unit) / 2^128 = angle 10^30 / unit; the margin grows alike.
  const U128 d = MulHigh(angle << 26, scale);
  return CertainTruncation(d, MulHigh(margin << 26, scale) + 2, out);
}

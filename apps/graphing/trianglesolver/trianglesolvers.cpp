// The Triangle Solver's state block, its units, the five solvers and the core that picks one by the
// set of known parts.
#include <array>

#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "core/programs/appinstance.h"
#include "numbers/numbertext.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

namespace {

// Reads and writes the parts and flags of the state block, supplies the constants of the angle
// unit, and computes the remaining parts of a triangle from three given ones. The solvers work on
// plain values and do not touch the state. Each chains its steps through a Calc, which remembers
// the first failure, and rounds its results in Finish. The order of out differs per solver, so a
// caller must match it to the parts it asked for.
constexpr int STATUS_UNDEFINED_RESULT = 56;

// Each part takes 16 bytes, with the kind in byte 3 and the mantissa in bytes 8 to 15, lowest byte
// first. AngleC, part 5, thus has its kind at byte 83 and its mantissa at 88 to 95; bytes 96 to
// 103 stay zero, which leaves the flags 0.
constexpr std::array<uint8_t, TRIANGLE_STATE_BYTES> DefaultImage() {
  std::array<uint8_t, TRIANGLE_STATE_BYTES> a{};
  // −1: kind −1, exponent 0, mantissa 1.00000000000000.
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p) {
    a[16 * p + 3] = uint8_t(BCD_KIND_NEGATIVE);
    for (int i = 0; i < 8; ++i) a[16 * p + 8 + i] = uint8_t(BCD_ONE_MANTISSA >> (8 * i));
  }
  return a;
}
constexpr std::array<uint8_t, TRIANGLE_STATE_BYTES> DEFAULT_IMAGE = DefaultImage();

// The parse status is not looked at, so this is for literals known to be valid numbers.
BcdReal Constant(const char* text) {
  BcdReal x{};
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  BcdRound12(0, &x, 0);
  return x;
}

bool Failed(int status) { return status >= 2; }

// Running arithmetic at the engine's 15 digits; the first failure is kept.
struct Calc {
  int status = 0;
  // r must stay a reference: the callers fill it in the same argument list, and a by-value copy
  // could be taken before the engine has written it.
  BcdReal Keep(int s, const BcdReal& r) {
    if (Failed(s) && !Failed(status)) status = s;
    return r;
  }
  BcdReal Add(const BcdReal& a, const BcdReal& b) { BcdReal r; return Keep(BcdAdd(&a, &b, &r, Subtract::No), r); }
  BcdReal Sub(const BcdReal& a, const BcdReal& b) { BcdReal r; return Keep(BcdSub(&a, &b, &r), r); }
  BcdReal Mul(const BcdReal& a, const BcdReal& b) { BcdReal r; return Keep(BcdMul(&a, &b, &r), r); }
  BcdReal Div(const BcdReal& a, const BcdReal& b) { BcdReal r; return Keep(BcdDiv(&a, &b, &r), r); }
  BcdReal Sqrt(const BcdReal& a) { BcdReal r; return Keep(BcdSqrt(&a, &r), r); }
  BcdReal Sin(const BcdReal& a, int mode) { BcdReal r; return Keep(BcdTrig(&a, &r, TRIG_SIN, mode), r); }
  BcdReal Cos(const BcdReal& a, int mode) { BcdReal r; return Keep(BcdTrig(&a, &r, TRIG_COS, mode), r); }
  BcdReal Asin(const BcdReal& a, int mode) { BcdReal r; return Keep(BcdArcTrig(&a, &r, TRIG_SIN, mode), r); }
  BcdReal Acos(const BcdReal& a, int mode) { BcdReal r; return Keep(BcdArcTrig(&a, &r, TRIG_COS, mode), r); }
  BcdReal Square(const BcdReal& a) { return Mul(a, a); }
  // The results rounded to 12 digits; the status of the whole computation.
  int Finish(BcdReal* out, int n) {
    // Rounds in place; Keep is called just for the status, so a failed rounding is reported too.
    for (int i = 0; i < n; ++i) Keep(BcdRound12(0, &out[i], 0), out[i]);
    return status;
  }
};

// acos((x² + y² − z²) / (2xy)): the angle opposite z.
BcdReal CosineRule(Calc& c, const BcdReal& x, const BcdReal& y, const BcdReal& z, int mode) {
  // Sides 3, 4 and 5 with z = 5 give (9 + 16 − 25) / 24 = 0, a right angle. The arc cosine covers
  // the full range up to the straight angle, so an obtuse result needs no second case.
  const BcdReal num = c.Sub(c.Add(c.Square(x), c.Square(y)), c.Square(z));
  return c.Acos(c.Div(num, c.Mul(kBcdTwo, c.Mul(x, y))), mode);
}

BcdReal Abs(BcdReal x) {
  BcdAbs(&x);
  return x;
}

}  // namespace

// A plain array cannot be initialised from a std::array, so P spells out the 16 bytes of each
// part. The six parts fill 96 bytes and the language zeroes the last 8, flags included.
alignas(16) const uint8_t TRIANGLE_STATE_DEFAULT[TRIANGLE_STATE_BYTES] = {
#define P(n)                                                                                                   \
  DEFAULT_IMAGE[16 * n + 0], DEFAULT_IMAGE[16 * n + 1], DEFAULT_IMAGE[16 * n + 2], DEFAULT_IMAGE[16 * n + 3], \
      DEFAULT_IMAGE[16 * n + 4], DEFAULT_IMAGE[16 * n + 5], DEFAULT_IMAGE[16 * n + 6], DEFAULT_IMAGE[16 * n + 7], \
      DEFAULT_IMAGE[16 * n + 8], DEFAULT_IMAGE[16 * n + 9], DEFAULT_IMAGE[16 * n + 10], DEFAULT_IMAGE[16 * n + 11], \
      DEFAULT_IMAGE[16 * n + 12], DEFAULT_IMAGE[16 * n + 13], DEFAULT_IMAGE[16 * n + 14], DEFAULT_IMAGE[16 * n + 15]
    P(0), P(1), P(2), P(3), P(4), P(5),
#undef P
};

// The part must be below 6, because 16 * 6 = 96 is already the flags word.
BcdReal TrianglePartValue(const void* state, uint32_t part) {
  return BcdRealFromBytes(static_cast<const uint8_t*>(state) + 16 * part);
}

void SetTrianglePart(void* state, uint32_t part, const BcdReal& x) {
  BcdReal v = x;
  // Clears the value's bookkeeping fields on a copy, so the block stores just the number.
  v.refCount = 0;
  v.typeByte = 0;
  BcdRealToBytes(&v, static_cast<uint8_t*>(state) + 16 * part);
}

bool TrianglePartKnown(const BcdReal& x) { return x.kind == BCD_KIND_POSITIVE; }

uint32_t TriangleFlags(const void* state) {
  // Word 24 is byte 96, directly behind the parts. Going byte by byte, lowest first, makes the
  // layout independent of the machine's byte order and alignment.
  const auto* p = static_cast<const uint8_t*>(state) + 4 * TRIANGLE_FLAGS_WORD;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SetTriangleFlags(void* state, uint32_t flags) {
  auto* p = static_cast<uint8_t*>(state) + 4 * TRIANGLE_FLAGS_WORD;
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(flags >> (8 * i));
}

TriangleUnits TriangleUnitsFor(bool degrees) {
  // Built once on first use. The radian pair is cut so that the right angle is exactly half of the
  // straight one.
  static const BcdReal straightDegrees = Constant("180"), rightDegrees = Constant("90");
  static const BcdReal straightRadians = Constant("3.14159265358"), rightRadians = Constant("1.57079632679");
  TriangleUnits u;
  u.mode = degrees ? ANGLE_DEGREES : ANGLE_RADIANS;
  u.straight = degrees ? straightDegrees : straightRadians;
  u.right = degrees ? rightDegrees : rightRadians;
  return u;
}

bool TriangleAppInDegrees(const CAppInstance* app) {
  // Without an app the unit is degrees.
  if (!app) return true;
  const int32_t mode = CAppInstance::AngleSetting(app);
  return mode == ANGLE_DEGREES || mode == ANGLE_DMS;
}

TriangleUnits TriangleUnitsOf(const CAppInstance* app) { return TriangleUnitsFor(TriangleAppInDegrees(app)); }

const BcdReal& TriangleTolerance() {
  static const BcdReal tolerance = Constant("0.01");
  return tolerance;
}

const BcdReal& TriangleDegreeFactor() {
  static const BcdReal factor = Constant("0.0174532925199");
  return factor;
}

// The tolerance is absolute and inclusive, the same for sides and angles in either unit: 5 matches
// 5.01 but not 5.02. A failed subtraction counts as no match.
bool MatchesWithin(const BcdReal& a, const BcdReal& b) {
  BcdReal d;
  if (Failed(BcdSub(&a, &b, &d))) return false;
  BcdAbs(&d);
  return BcdLessEqual(&d, &TriangleTolerance());
}

int SolveThreeSides(const BcdReal& a, const BcdReal& b, const BcdReal& c, BcdReal out[3], const TriangleUnits& u) {
  Calc k;
  // Equal sides skip the arc cosine and take a third of the straight angle, 60 in degrees.
  if (BcdSameValue(&a, &b) && BcdSameValue(&b, &c)) {
    const BcdReal three = IntToBcdValue(3);
    out[0] = out[1] = out[2] = k.Div(u.straight, three);
  } else {
    // The last side passed is the one opposite the wanted angle, so out holds the angles opposite
    // a, b and c: for 3, 4, 5 about 36.87, 53.13 and 90 degrees.
    out[0] = CosineRule(k, b, c, a, u.mode);
    out[1] = CosineRule(k, a, c, b, u.mode);
    out[2] = CosineRule(k, a, b, c, u.mode);
  }
  return k.Finish(out, 3);
}

// Law of sines with s opposite alpha; out is the side opposite beta, the side opposite gamma, then
// gamma. For 30 and 90 degrees with s = 5 that is 10, about 8.66 and 60. The angle sum is not
// tested here: 100 and 90 would make gamma −10.
int SolveTwoAnglesSide(const BcdReal& alpha, const BcdReal& beta, const BcdReal& s, BcdReal out[3],
                       const TriangleUnits& u) {
  Calc k;
  const BcdReal gamma = k.Sub(k.Sub(u.straight, alpha), beta);
  const BcdReal sinAlpha = k.Sin(alpha, u.mode);
  out[0] = k.Div(k.Mul(s, k.Sin(beta, u.mode)), sinAlpha);
  out[1] = k.Div(k.Mul(s, k.Sin(gamma, u.mode)), sinAlpha);
  out[2] = gamma;
  return k.Finish(out, 3);
}

// Here s lies between the two angles and so is opposite gamma, which makes sin gamma the divisor.
// For 30 and 60 degrees with s = 10, out is 5, about 8.66 and 90.
int SolveAngleSideAngle(const BcdReal& alpha, const BcdReal& beta, const BcdReal& s, BcdReal out[3],
                        const TriangleUnits& u) {
  Calc k;
  const BcdReal gamma = k.Sub(k.Sub(u.straight, alpha), beta);
  const BcdReal sinGamma = k.Sin(gamma, u.mode);
  out[0] = k.Div(k.Mul(s, k.Sin(alpha, u.mode)), sinGamma);
  out[1] = k.Div(k.Mul(s, k.Sin(beta, u.mode)), sinGamma);
  out[2] = gamma;
  return k.Finish(out, 3);
}

int SolveSideAngleSide(const BcdReal& gamma, const BcdReal& s1, const BcdReal& s2, BcdReal out[3],
                       const TriangleUnits& u) {
  Calc k;
  // The factor 2 of the cosine rule is already in product. With gamma = 90 degrees, s1 = 3 and s2
  // = 4 it is 0, so t is 5, out[1] about 53.13 and out[2] about 36.87.
  const BcdReal product = k.Mul(kBcdTwo, k.Mul(k.Mul(s1, s2), k.Cos(gamma, u.mode)));
  const BcdReal t = k.Sqrt(k.Sub(k.Add(k.Square(s1), k.Square(s2)), product));
  const BcdReal opposite1 = CosineRule(k, t, s2, s1, u.mode);
  out[0] = t;
  out[1] = k.Sub(k.Sub(u.straight, gamma), opposite1);  // the angle opposite s2
  out[2] = opposite1;
  return k.Finish(out, 3);
}

// Alpha is opposite p, and q is the other given side. Each triangle is written as the third side,
// the angle opposite q, and the angle opposite the third side.
int SolveSideSideAngle(const BcdReal& alpha, const BcdReal& p, const BcdReal& q, BcdReal out[6], bool* two,
                       const TriangleUnits& u) {
  *two = false;
  Calc k;
  // A right or obtuse angle must be the largest: opposite the longer side, and not of equal sides.
  if (BcdGreaterEqual(&alpha, &u.right) && BcdGreaterEqual(&q, &p)) return STATUS_UNDEFINED_RESULT;
  const BcdReal sinAlpha = k.Sin(alpha, u.mode);
  // One triangle from the angle opposite q.
  auto complete = [&](const BcdReal& beta, BcdReal* o) {
    const BcdReal gamma = k.Sub(k.Sub(u.straight, alpha), beta);
    o[0] = k.Div(k.Mul(p, k.Sin(gamma, u.mode)), sinAlpha);
    o[1] = beta;
    o[2] = gamma;
  };
  // With q no longer than p, beta cannot exceed alpha, so its supplement would leave no room for a
  // third angle. For alpha = 30, p = 10, q = 6 beta is about 17.46, and 162.54 + 30 passes 180.
  // Slots 3 to 5 stay untouched.
  if (BcdLessEqual(&q, &p)) {
    complete(k.Asin(k.Div(k.Mul(q, sinAlpha), p), u.mode), out);
    return k.Finish(out, 3);
  }
  // The height h is the shortest p that still reaches the third side: alpha = 30 degrees and q =
  // 10 give 5.
  const BcdReal h = k.Mul(q, sinAlpha);
  // The comparisons below would mean nothing with a failed h.
  if (Failed(k.status)) return k.status;
  const BcdReal gap = Abs(k.Sub(p, h));
  if (BcdLessEqual(&gap, &TriangleTolerance())) {
    BcdReal ratio = k.Div(h, p);
    // Within the tolerance p may be slightly shorter than h, which would push the sine above 1.
    // With h = 5 and p = 4.995 the ratio 1.001 becomes 1, so beta is a right angle.
    if (BcdGreater(&ratio, &kBcdOne)) ratio = kBcdOne;
    complete(k.Asin(ratio, u.mode), out);
    return k.Finish(out, 3);
  }
  if (BcdLess(&p, &h)) return STATUS_UNDEFINED_RESULT;
  // Between h and q, p meets the third side twice, giving beta and its supplement. For alpha = 30,
  // q = 10, p = 6 the angles are about 56.44 and 123.56, and the third sides about 11.98 and 5.34.
  const BcdReal beta1 = k.Asin(k.Div(h, p), u.mode);
  complete(beta1, out);
  complete(k.Sub(u.straight, beta1), out + 3);
  const int status = k.Finish(out, 6);
  // A failure in either triangle returns with *two still false. After that, *two is set unless all
  // three parts agree within the tolerance, in which case the pair counts as one triangle.
  if (Failed(status)) return status;
  *two = !(MatchesWithin(out[0], out[3]) && MatchesWithin(out[1], out[4]) && MatchesWithin(out[2], out[5]));
  return status;
}

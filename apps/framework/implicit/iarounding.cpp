#include "apps/framework/implicit/iarounding.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool g_directedDisabled = false;

// Between the outermost save of the mode and its restoring only this file changes the mode, so
// it is known there and not read again before every operation (a read costs more than one).
thread_local int32_t g_savedDepth = 0;
thread_local uint32_t g_knownMode = 0;

void Change(uint32_t mode) {
  if (g_knownMode == mode) return;
  UpdateFpStatus(IA_ROUND_MASK, mode);
  g_knownMode = mode;
}

}  // namespace

void GetFpRoundingMode(uint32_t* saved) {
  if (g_savedDepth++ == 0) g_knownMode = UpdateFpStatus(0, 0) & IA_ROUND_MASK;
  *saved = g_knownMode;
}

void SetFpRoundingMode(uint32_t saved) {
  if (g_savedDepth > 0) {
    Change(saved);
    --g_savedDepth;
  } else {
    UpdateFpStatus(IA_ROUND_MASK, saved);
  }
}

void SetDirectedRoundingDisabled(bool disabled) { g_directedDisabled = disabled; }

void SelectFpRounding(uint32_t mode) {
  const uint32_t wanted = g_directedDisabled ? IA_ROUND_NEAREST : mode;
  if (g_savedDepth > 0) Change(wanted);
  else UpdateFpStatus(IA_ROUND_MASK, wanted);
}

// nextafter's answers by the bits, without its call.
double NextUp(double x) {
  if (std::isnan(x) || x == HUGE_VAL) return x;
  if (x == 0) return std::numeric_limits<double>::denorm_min();
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = x > 0 ? bits + 1 : bits - 1;
  std::memcpy(&x, &bits, sizeof bits);
  return x;
}
double NextDown(double x) { return -NextUp(-x); }

bool IsInteger(double x) { return std::floor(x) == x; }
bool IsOddInteger(double x) { return std::floor(x / 2) * 2 + 1 == x; }

namespace {

// Below it a product's or quotient's rounding error need not be a double: such operations are
// done in the downward mode itself.
constexpr double kTiny = 0x1p-968;

// The double next below a finite x.
double Below(double x) {
  if (x == 0) return -std::numeric_limits<double>::denorm_min();
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = x > 0 ? bits - 1 : bits + 1;
  std::memcpy(&x, &bits, sizeof bits);
  return x;
}

// A result rounded to nearest that overflowed: the downward one is the largest double above 0.
double DownFromOverflow(double nearest) { return nearest > 0 ? DBL_MAX : nearest; }

double InDownwardMode(double a, double b, double (*op)(double, double)) {
  SelectFpRounding(IA_ROUND_DOWN);
  const double r = Pinned(op(Pinned(a), Pinned(b)));
  SelectFpRounding(IA_ROUND_NEAREST);
  return r;
}

}  // namespace

// The downward results come from the nearest ones and the sign of the exact error they leave
// (the error of a sum, product or quotient rounded to nearest is itself a double): the mode stays
// to nearest, the library functions' own, so an evaluation never changes it (a change costs far
// more than an operation). Upward bounds are the negated downward results of the negated operands.
double AddDown(double a, double b) {
  SelectFpRounding(IA_ROUND_NEAREST);
  const double s = Pinned(Pinned(a) + Pinned(b));
  if (g_directedDisabled || std::isnan(s)) return s;
  if (std::isinf(s)) return std::isinf(a) || std::isinf(b) ? s : DownFromOverflow(s);
  // A zero sum is exact; downward it is −0 unless both terms are +0.
  if (s == 0) return a == 0 && b == 0 && !std::signbit(a) && !std::signbit(b) ? 0.0 : -0.0;
  const double bb = Pinned(s - a);
  const double error = Pinned(Pinned(a - Pinned(s - bb)) + Pinned(b - bb));
  return error < 0 ? Below(s) : s;
}
double AddUp(double a, double b) { return -AddDown(-a, -b); }
double SubDown(double a, double b) { return AddDown(a, -b); }
double SubUp(double a, double b) { return -SubDown(b, a); }
double MulDown(double a, double b) {
  if (a == 0 || b == 0) return 0;
  SelectFpRounding(IA_ROUND_NEAREST);
  const double p = Pinned(Pinned(a) * Pinned(b));
  if (g_directedDisabled || std::isnan(p)) return p;
  if (std::isinf(p)) return std::isinf(a) || std::isinf(b) ? p : DownFromOverflow(p);
  if (std::fabs(p) < kTiny) return InDownwardMode(a, b, [](double x, double y) { return x * y; });
  return std::fma(a, b, -p) < 0 ? Below(p) : p;
}
double MulUp(double a, double b) {
  if (a == 0 || b == 0) return 0;
  return -MulDown(-a, b);
}
double DivDown(double a, double b) {
  SelectFpRounding(IA_ROUND_NEAREST);
  const double q = Pinned(Pinned(a) / Pinned(b));
  if (g_directedDisabled || std::isnan(q)) return q;
  if (std::isinf(q)) return std::isinf(a) || b == 0 ? q : DownFromOverflow(q);
  // Zero over anything and anything finite over an infinity are exact.
  if (a == 0 || std::isinf(b)) return q;
  if (std::fabs(q) < kTiny || std::fabs(a) < kTiny) return InDownwardMode(a, b, [](double x, double y) { return x / y; });
  // The remainder a − q·b is exact; the quotient was rounded up where it has the other sign from b.
  const double remainder = std::fma(-q, b, a);
  return remainder != 0 && (remainder < 0) != (b < 0) ? Below(q) : q;
}
double DivUp(double a, double b) { return -DivDown(-a, b); }

double Nearest(double (*f)(double), double x) {
  SelectFpRounding(IA_ROUND_NEAREST);
  return Pinned(f(Pinned(x)));
}

#include "apps/framework/implicit/iarounding.h"

#include <cmath>

void GetFpRoundingMode(uint32_t* saved) { *saved = UpdateFpStatus(0, 0) & IA_ROUND_MASK; }

void SetFpRoundingMode(uint32_t saved) { UpdateFpStatus(IA_ROUND_MASK, saved); }

namespace {
bool g_directedDisabled = false;
}  // namespace

void SetDirectedRoundingDisabled(bool disabled) { g_directedDisabled = disabled; }

void SelectFpRounding(uint32_t mode) { UpdateFpStatus(IA_ROUND_MASK, g_directedDisabled ? IA_ROUND_NEAREST : mode); }

double NextUp(double x) { return std::nextafter(x, HUGE_VAL); }
double NextDown(double x) { return std::nextafter(x, -HUGE_VAL); }

bool IsInteger(double x) { return std::floor(x) == x; }
bool IsOddInteger(double x) { return std::floor(x / 2) * 2 + 1 == x; }

double AddDown(double a, double b) {
  SelectFpRounding(IA_ROUND_DOWN);
  return Pinned(Pinned(a) + Pinned(b));
}
double AddUp(double a, double b) {
  SelectFpRounding(IA_ROUND_UP);
  return Pinned(Pinned(a) + Pinned(b));
}
double SubDown(double a, double b) {
  SelectFpRounding(IA_ROUND_DOWN);
  return Pinned(Pinned(a) - Pinned(b));
}
double SubUp(double a, double b) {
  SelectFpRounding(IA_ROUND_UP);
  return Pinned(Pinned(a) - Pinned(b));
}
double MulDown(double a, double b) {
  if (a == 0 || b == 0) return 0;
  SelectFpRounding(IA_ROUND_DOWN);
  return Pinned(Pinned(a) * Pinned(b));
}
double MulUp(double a, double b) {
  if (a == 0 || b == 0) return 0;
  SelectFpRounding(IA_ROUND_UP);
  return Pinned(Pinned(a) * Pinned(b));
}
double DivDown(double a, double b) {
  SelectFpRounding(IA_ROUND_DOWN);
  return Pinned(Pinned(a) / Pinned(b));
}
double DivUp(double a, double b) {
  SelectFpRounding(IA_ROUND_UP);
  return Pinned(Pinned(a) / Pinned(b));
}

double Nearest(double (*f)(double), double x) {
  SelectFpRounding(IA_ROUND_NEAREST);
  return Pinned(f(Pinned(x)));
}

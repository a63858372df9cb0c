// Control of the floating-point rounding mode for interval work, the one-unit steps that widen a
// library result, and the integer tests of the step functions.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Mode bits as the status word holds them (mask 0xC000).
constexpr uint32_t IA_ROUND_MASK = FP_ROUND_MASK;
constexpr uint32_t IA_ROUND_DOWN = FP_ROUND_DOWN;
constexpr uint32_t IA_ROUND_UP = FP_ROUND_UP;
constexpr uint32_t IA_ROUND_NEAREST = FP_ROUND_NEAREST;

// Saves the current mode bits into *saved; SetFpRoundingMode puts them back. Between the two the
// mode is changed only through this file.
void GetFpRoundingMode(uint32_t* saved);
void SetFpRoundingMode(uint32_t saved);
// Selects one of the three modes above.
void SelectFpRounding(uint32_t mode);
// A test hook of the self-test report: while set, every mode selected here is to nearest, as a
// device whose rounding control does nothing would compute.
void SetDirectedRoundingDisabled(bool disabled);

// The mode is saved when made and restored when left, on every way out of a scope.
class FpModeScope {
 public:
  FpModeScope() { GetFpRoundingMode(&saved_); }
  ~FpModeScope() { SetFpRoundingMode(saved_); }
  FpModeScope(const FpModeScope&) = delete;
  FpModeScope& operator=(const FpModeScope&) = delete;

 private:
  uint32_t saved_ = 0;
};

// nextafter toward +infinity and toward -infinity.
double NextUp(double x);
double NextDown(double x);

bool IsInteger(double x);     // floor(x) = x
bool IsOddInteger(double x);  // floor(x / 2) * 2 + 1 = x

// A value forced through memory, so that the compiler neither folds nor moves an operation across
// a change of the rounding mode.
inline double Pinned(double x) {
  volatile double v = x;
  return v;
}

// One operation rounded the way it names, whatever the caller's mode; each leaves the mode to
// nearest.
double AddDown(double a, double b);
double AddUp(double a, double b);
double SubDown(double a, double b);
double SubUp(double a, double b);
double MulDown(double a, double b);  // an exact 0 factor gives 0 without multiplying
double MulUp(double a, double b);
double DivDown(double a, double b);
double DivUp(double a, double b);
// A library function of one argument, called to nearest.
double Nearest(double (*f)(double), double x);

// What the interval tests share: an owned output stack, records as vectors, hex text of doubles
// for the oracles, and seeded operands over the whole range of doubles.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "apps/framework/implicit/intervalops.h"
#include "core/intervalstack.h"

namespace implicittest {

// An output stack that gives its storage back.
struct OwnedStack {
  IntervalStack stack{0, 0, nullptr};
  OwnedStack() = default;
  OwnedStack(const OwnedStack&) = delete;
  ~OwnedStack() { IntervalStackRelease(&stack); }
  std::vector<Interval> Records() const { return std::vector<Interval>(stack.records, stack.records + stack.count); }
};

inline Interval Iv(double lo, double hi, uint8_t flags = 0, uint8_t values = 0, uint8_t mask = 0) {
  return Interval{lo, hi, flags, values, mask};
}

inline std::string Hex(double v) {
  char text[40];
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// Doubles of every kind: subnormals to 1E308, both signs, exact zeros, small integers; an end may
// be infinite (never both ends the same infinity).
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : random_(seed) {}
  double Value() {
    const uint32_t kind = random_() % 16;
    const double sign = random_() % 2 ? -1.0 : 1.0;
    if (kind == 0) return 0.0;
    if (kind == 1) return sign * double(random_() % 10);
    if (kind == 2) return sign * std::ldexp(double(random_() % 1000 + 1), -1074);  // subnormal
    if (kind <= 5) return sign * std::ldexp(1.0 + double(random_() % (1ull << 52)) / 0x1p52, int(random_() % 2046) - 1022);
    return sign * std::ldexp(1.0 + double(random_() % (1ull << 52)) / 0x1p52, int(random_() % 80) - 40);
  }
  Interval Operand() {
    double a = Value(), b = Value();
    if (a > b) std::swap(a, b);
    const uint32_t ends = random_() % 12;
    if (ends == 0) a = -HUGE_VAL;
    if (ends == 1) b = HUGE_VAL;
    return Iv(a, b);
  }
  // An operand that does not contain 0.
  Interval NonZero() {
    for (;;) {
      Interval x = Operand();
      if (x.lo > 0 || x.hi < 0) return x;
    }
  }
  int Mode() {
    static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    return modes[random_() % 4];
  }
  std::mt19937_64& Random() { return random_; }

 private:
  std::mt19937_64 random_;
};

}  // namespace implicittest

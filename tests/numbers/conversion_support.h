// Small helpers shared by the conversion and number-text tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "numbers/dcboperationsc.h"

namespace convtest {

// A finite real from its significant digits ("123" = 1.23) and decimal exponent.
inline BcdReal Real(const char* digits, int32_t exponent, int8_t kind = BCD_KIND_POSITIVE) {
  uint64_t m = 0;
  int pos = 14;
  for (const char* p = digits; *p; ++p, --pos) m |= static_cast<uint64_t>(*p - '0') << (4 * pos);
  if (m == 0) return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0, 0x10);
  return MakeBcdReal(kind, exponent, m, 0x10);
}

// The 15 digits d14 ... d0 as text.
inline std::string Digits15(const BcdReal& x) {
  std::string s;
  for (int d = 14; d >= 0; --d) s += static_cast<char>('0' + ((x.mantissa >> (4 * d)) & 0xF));
  return s;
}

// "kind:digits:exponent", for failure messages and comparisons.
inline std::string Describe(const BcdReal& x) {
  std::ostringstream o;
  o << int(x.kind) << ":" << Digits15(x) << "E" << x.exponent;
  return o.str();
}

// Oracle field form: sign, 15 digits, exponent.
inline std::string OracleFields(const BcdReal& x) {
  return std::string(x.kind < 0 ? "-" : "+") + " " + Digits15(x) + " " + std::to_string(x.exponent);
}

inline bool SameNumber(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

// A random normalised value with `digits` significant digits and an exponent in [lo, hi].
inline BcdReal RandomReal(std::mt19937_64& rng, int digits, int lo, int hi, bool allowNegative = true) {
  uint64_t m = static_cast<uint64_t>(1 + rng() % 9) << 56;
  for (int d = 13; d > 14 - digits; --d) m |= static_cast<uint64_t>(rng() % 10) << (4 * d);
  int32_t e = lo + static_cast<int32_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
  int8_t kind = allowNegative && (rng() & 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  return MakeBcdReal(kind, e, m, 0x10);
}

inline std::string Hex64(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

inline uint64_t BitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

inline double DoubleOf(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

}  // namespace convtest

// Test helpers for BcdReal: build records from short texts, show them, and write them into the
// case files that the oracle scripts read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "numbers/dcboperationsc.h"

namespace bcdtest {

// "1.5E-3", "-42", "0", "inf", "-inf", "undef". Up to 15 significant digits; the record is
// normalised by hand (leading digit nonzero) so that tests do not depend on the engine to build
// their inputs.
inline BcdReal Num(const std::string& text) {
  if (text == "inf") return MakeBcdReal(BCD_KIND_PLUS_INFINITY, 49999, BCD_NINES_15);
  if (text == "-inf") return MakeBcdReal(BCD_KIND_MINUS_INFINITY, 49999, BCD_NINES_15);
  if (text == "undef") return MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);
  size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  std::string digits;
  int pointPos = -1;
  for (; i < text.size() && (isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
    if (text[i] == '.')
      pointPos = static_cast<int>(digits.size());
    else
      digits += text[i];
  }
  if (pointPos < 0) pointPos = static_cast<int>(digits.size());
  int exp10 = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) exp10 = std::atoi(text.c_str() + i + 1);
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
  // Exponent of the leading significant digit.
  const int exponent = pointPos - static_cast<int>(first) - 1 + exp10;
  std::string sig = digits.substr(first);
  while (sig.size() < 15) sig += '0';
  if (sig.size() > 15) std::abort();  // a test asked for more digits than a record holds
  uint64_t m = 0;
  for (char c : sig) m = (m << 4) | static_cast<uint64_t>(c - '0');
  return MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, m);
}

// The value's 15 digits as a decimal literal ("-1.23…E4"), for the Python oracles.
inline std::string ScientificText(const BcdReal& x) {
  if (BcdIsZero(&x)) return "0";
  std::string digits;
  for (int i = 14; i >= 0; --i) digits += char('0' + ((x.mantissa >> (4 * i)) & 0xF));
  return std::string(x.kind == BCD_KIND_NEGATIVE ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + "E" +
         std::to_string(x.exponent);
}

inline std::string Show(const BcdReal& x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{kind %d, exp %d, %016llx}", x.kind, x.exponent,
                static_cast<unsigned long long>(x.mantissa));
  return buf;
}

// Kind, exponent and mantissa agree (the header bytes are not compared).
inline bool SameWords(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

// One field group of a case line: "kind exponent mantissa-hex".
inline void Put(std::ostream& os, const BcdReal& x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %d %d %016llx", x.kind, x.exponent, static_cast<unsigned long long>(x.mantissa));
  os << buf;
}

// FNV-1a over 64-bit words, a byte at a time: the digests of results recorded from earlier code.
class Fnv1a {
 public:
  void Mix(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (v >> (8 * i)) & 0xFF;
      h_ *= 0x100000001b3ull;
    }
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// Case count of the random sweeps: BCD_ORACLE_CASES, else the given default.
inline long SweepCount(long fallback) {
  const char* s = std::getenv("BCD_ORACLE_CASES");
  return s && *s ? std::atol(s) : fallback;
}

inline uint64_t SweepSeed(uint64_t fallback) {
  const char* s = std::getenv("BCD_ORACLE_SEED");
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

}  // namespace bcdtest

inline std::ostream& operator<<(std::ostream& os, const BcdReal& x) { return os << bcdtest::Show(x); }

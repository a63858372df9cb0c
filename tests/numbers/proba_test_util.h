// Shared pieces of the distribution and inference tests: random BcdReal inputs and the run of an
// oracle script over a case file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "tests/support/oracle.h"

namespace probatest {

inline int Uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A value with the given exponent and `digits` significant digits (leading digit nonzero).
inline BcdReal Random(std::mt19937_64& rng, int exponent, int digits, bool negative = false) {
  uint64_t m = static_cast<uint64_t>(Uniform(rng, 1, 9));
  for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(rng, 0, 9) : 0);
  return MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, m, 0x10);
}

inline BcdReal Int(int32_t n) { return IntToBcdValue(n); }

// Writes the cases, runs the oracle, and fails with the seed and the oracle's report.
inline void RunOracleCases(const char* script, const char* stem, uint64_t seed,
                           const std::function<void(std::mt19937_64&, std::ostream&)>& write) {
  std::mt19937_64 rng(seed);
  const std::string file = testsupport::TempCaseFile(stem);
  {
    std::ofstream os(file);
    write(rng, os);
  }
  const testsupport::OracleResult r = testsupport::RunOracle(script, file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

// One case line: name, the records, the status.
template <typename... Records>
void Line(std::ostream& os, const char* name, int status, const Records&... records) {
  os << name;
  (bcdtest::Put(os, records), ...);
  os << ' ' << status << '\n';
}

}  // namespace probatest

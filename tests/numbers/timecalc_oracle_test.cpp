// Every date the calendar accepts, against Python's datetime.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "numbers/timecalc.h"
#include "tests/support/oracle.h"

namespace {

// Each line of the case file holds one year: the year, its leap flag and 14 masks, one per month
// from 0 to 13, where bit d is set when day d is accepted.
TEST(TimecalcOracle, ValidDatesFrom1582To9999) {
  const std::string file = testsupport::TempCaseFile("timecalc-dates");
  {
    // The inner block closes the stream, so the file is complete before the script reads it.
    std::ofstream os(file);
    for (int32_t y = 1580; y <= 10000; ++y) {
      int32_t leap = -1;
      IsValidDate(1, 2, y, &leap);
      os << y << ' ' << leap;
      for (int32_t m = 0; m < 14; ++m) {
        uint64_t mask = 0;
        for (int32_t d = 0; d <= 32; ++d)
          if (IsValidDate(d, m, y, nullptr)) mask |= uint64_t{1} << d;
        os << ' ' << mask;
      }
      os << '\n';
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/timecalc_dates.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

}  // namespace

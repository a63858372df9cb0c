// The clock as the system reads it: seconds since 1970 of the OS clock's local time, and the date
// and time setters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/power/power.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"

namespace {

struct Civil {
  int year, month, day, hour, minute, second;
};

class PowerClock : public ::testing::Test {
 protected:
  // Resetting before and after each test keeps a changed date or tick start from reaching another
  // test.
  void SetUp() override { mirel::host::Reset(); }
  void TearDown() override { mirel::host::Reset(); }
};

// Writes one date a line, runs the script on the file and reads back one number for each date, in
// the same order.
std::vector<uint64_t> OracleSeconds(const std::vector<Civil>& dates) {
  std::string path = testsupport::TempCaseFile("clock");
  {
    std::ofstream f(path);
    for (const Civil& c : dates)
      f << c.year << " " << c.month << " " << c.day << " " << c.hour << " " << c.minute << " " << c.second << "\n";
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/core/oracles/clock_seconds.py", path);
  std::remove(path.c_str());
  // An ASSERT cannot be used in a function that returns a value, so a failed run is only recorded
  // here and the caller checks the number of results.
  EXPECT_EQ(0, r.exitCode) << r.output;
  std::vector<uint64_t> out;
  std::istringstream in(r.output);
  uint64_t v;
  while (in >> v) out.push_back(v);
  return out;
}

// The dates sit on both sides of the places where a calendar goes wrong: leap days, the centuries
// 2000 and 2100, year ends, and the limits of signed and unsigned 32-bit seconds.
const std::vector<Civil> kDates = {
    {1970, 1, 1, 0, 0, 0},    {1970, 1, 1, 0, 0, 1},     {1970, 12, 31, 23, 59, 59}, {1972, 2, 29, 12, 0, 0},
    {1999, 12, 31, 23, 59, 59}, {2000, 2, 28, 23, 59, 59}, {2000, 2, 29, 0, 0, 0},   {2000, 2, 29, 23, 59, 59},
    {2000, 3, 1, 0, 0, 0},    {2001, 3, 1, 0, 0, 0},     {2024, 2, 29, 6, 30, 15},  {2026, 1, 1, 0, 0, 0},
    {2038, 1, 19, 3, 14, 7},  {2038, 1, 19, 3, 14, 8},   {2099, 12, 31, 23, 59, 59}, {2100, 2, 28, 12, 0, 0},
    {2100, 3, 1, 0, 0, 0},    {2106, 2, 7, 6, 28, 16},   {2400, 2, 29, 0, 0, 0},    {9999, 12, 31, 23, 59, 59},
};

// Through the OS clock: the record the system reads, turned into seconds.
TEST_F(PowerClock, CurrentTimeMatchesOracle) {
  std::vector<uint64_t> want = OracleSeconds(kDates);
  // Stops the test if the oracle gave too few values, since the loop indexes both lists together.
  ASSERT_EQ(kDates.size(), want.size());
  for (size_t i = 0; i < kDates.size(); ++i) {
    const Civil& c = kDates[i];
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second);
    ASSERT_TRUE(mirel::host::SetClockLocal(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(want[i], GetCurrentTime());
  }
}

TEST_F(PowerClock, KnownValues) {
  struct Case {
    Civil when;
    uint64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2000, 3, 1, 0, 0, 0}, 951868800},
      {{2038, 1, 19, 3, 14, 8}, 2147483648ull},  // past the signed 32-bit range
      {{2106, 2, 7, 6, 28, 16}, 4294967296ull},  // past the unsigned 32-bit range
  };
  // These values need neither the oracle nor the OS clock. For 1 March 2000: 30 × 365 days, 7 leap
  // days and 60 days of that year make 11017 days, times 86400 is 951868800.
  for (const Case& c : cases) {
    mirel::ClockRecord r;
    r.year = uint16_t(c.when.year);
    r.month = uint16_t(c.when.month);
    r.day = uint16_t(c.when.day);
    r.hour = uint16_t(c.when.hour);
    r.minute = uint16_t(c.when.minute);
    r.second = uint16_t(c.when.second);
    EXPECT_EQ(c.seconds, TimeOfClockRecord(r)) << c.when.year;
  }
}

// 2100 is no leap year: 28 February and 1 March are one day apart.
TEST_F(PowerClock, CenturyYearsFollowTheGregorianRule) {
  // Zeroed records have the same time of day, so the difference is a whole number of days.
  mirel::ClockRecord feb28{}, mar1{};
  feb28.year = mar1.year = 2100;
  feb28.month = 2;
  feb28.day = 28;
  mar1.month = 3;
  mar1.day = 1;
  EXPECT_EQ(uint64_t(SECONDS_PER_DAY), TimeOfClockRecord(mar1) - TimeOfClockRecord(feb28));
  // 2000 is divisible by 400 and so a leap year: 29 February lies between the two dates and makes
  // them two days apart.
  feb28.year = mar1.year = 2000;
  EXPECT_EQ(uint64_t(2 * SECONDS_PER_DAY), TimeOfClockRecord(mar1) - TimeOfClockRecord(feb28));
}

TEST_F(PowerClock, TickAndClockRecord) {
  mirel::host::SetTickStart(0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 is 0x100000100, of which the 32-bit tick keeps 0x100.
  mirel::host::AdvanceClock(0x200);  // the tick wraps
  EXPECT_EQ(0x100u, GetTickMs());
  mirel::ClockRecord r;
  // One call gives both the tick, as its return value, and the date and time, through the record.
  EXPECT_EQ(0x100u, OsGetClock(&r));
  EXPECT_EQ(2026, r.year);
}

TEST_F(PowerClock, SettersChangeOnlyTheirFields) {
  // All six fields differ from the values set later in at least one step, so a setter that touches
  // the other half of the clock is noticed.
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 5, 17, 14, 25, 36));
  SetSystemDate(2030, 2, 28);
  mirel::ClockRecord r;
  OsGetClock(&r);
  EXPECT_EQ((std::vector<int>{2030, 2, 28, 14, 25, 36}), (std::vector<int>{r.year, r.month, r.day, r.hour, r.minute, r.second}));
  SetClockTime(1, 2, 3);
  OsGetClock(&r);
  EXPECT_EQ((std::vector<int>{2030, 2, 28, 1, 2, 3}), (std::vector<int>{r.year, r.month, r.day, r.hour, r.minute, r.second}));
  SetSystemDate(2031, 2, 29);  // no such day: the clock refuses it and keeps its date
  // The impossible day must not be turned into 28 February or 1 March 2031; even the year stays at
  // 2030.
  OsGetClock(&r);
  EXPECT_EQ((std::vector<int>{2030, 2, 28}), (std::vector<int>{r.year, r.month, r.day}));
}

}  // namespace

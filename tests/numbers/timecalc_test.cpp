// Dates and times: the calendar rule, the Date and Time variables on the virtual clock, and the
// refusal during an exam.
#include <gtest/gtest.h>

#include <memory>

#include "bcd_test_util.h"
#include "core/calcstate.h"
#include "numbers/containers.h"
#include "numbers/timecalc.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"
#include "values_support.h"

using bcdtest::Num;
using bcdtest::SameWords;

namespace {

// The century cases pin the 400-year rule: 2000 and 1600 are leap, 1900 and 2100 are not. Years 4
// and 0 show that this function has no lower bound, unlike IsValidDate, which refuses years before
// 1582.
TEST(Dates, LeapYears) {
  const struct {
    int32_t year, leap;
  } cases[] = {{2024, 1}, {2023, 0}, {2000, 1}, {1900, 0}, {2100, 0}, {1600, 1}, {4, 1}, {0, 1}};
  for (auto c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

// Arguments run day, month, year. The accepted range starts on 15 October 1582 and ends on 31
// December 9999, so both edges are tested with the day just outside them.
TEST(Dates, Validity) {
  const struct {
    int32_t d, m, y, valid;
  } cases[] = {
      {15, 10, 1582, 1}, {14, 10, 1582, 0}, {1, 10, 1582, 0}, {31, 12, 1582, 1}, {30, 9, 1582, 0},
      {1, 1, 1581, 0},   {31, 12, 9999, 1}, {1, 1, 10000, 0}, {29, 2, 2024, 1},  {29, 2, 2023, 0},
      {29, 2, 2100, 0},  {29, 2, 2000, 1},  {31, 4, 2024, 0}, {30, 4, 2024, 1},  {0, 1, 2024, 0},
      {32, 1, 2024, 0},  {1, 0, 2024, 0},   {1, 13, 2024, 0}, {-1, 1, 2024, 0},  {1, -1, 2024, 0},
  };
  for (auto c : cases) EXPECT_EQ(IsValidDate(c.d, c.m, c.y, nullptr), c.valid) << c.y << "-" << c.m << "-" << c.d;
  // The flag is only ever 0 or 1, so a leftover 7 proves it was not written. 30 February fails on
  // the day alone and still reports the leap year, while month 13 and year 1500 are refused
  // earlier and leave the 7 in place.
  int32_t leap = 7;
  EXPECT_EQ(IsValidDate(30, 2, 2024, &leap), 0);
  EXPECT_EQ(leap, 1) << "the leap flag is written once year and month pass";
  leap = 7;
  EXPECT_EQ(IsValidDate(1, 13, 2024, &leap), 0);
  EXPECT_EQ(leap, 7);
  EXPECT_EQ(IsValidDate(1, 1, 1500, &leap), 0);
  EXPECT_EQ(leap, 7);
}

class DateTime : public valuetest::ValuesTest {
 protected:
  // The store functions look up the exam state through gCalcState, so it has to point at a live
  // CalcState before a test calls them. The fixed clock, 14 December 2026 at 14:30, is what the
  // tests compare with.
  void SetUp() override {
    ValuesTest::SetUp();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    mirel::host::SetClockLocal(2026, 12, 14, 14, 30, 0);
  }
  // The global is cleared before the object is freed, so it never points at a destroyed CalcState.
  void TearDown() override {
    gCalcState = nullptr;
    core_.reset();
    ValuesTest::TearDown();
  }
  static mirel::ClockRecord Clock() {
    mirel::ClockRecord c;
    mirel::ClockRead(&c);
    return c;
  }
  std::unique_ptr<CalcState> core_;
};

// A date is packed as year.MMDD, with month and day padded to two digits: 14 December 2026 reads
// 2026.1214 and 1 January 2000 reads 2000.0101. SameWords is used because the digits must match
// exactly.
TEST_F(DateTime, DateReadsTodayExactly) {
  BcdReal x;
  TodayAsReal(&x);
  EXPECT_TRUE(SameWords(x, Num("2026.1214"))) << x;
  mirel::host::SetClockLocal(2000, 1, 1, 0, 0, 0);
  TodayAsReal(&x);
  EXPECT_TRUE(SameWords(x, Num("2000.0101"))) << x;
  int32_t y, m, d;
  GetToday(&y, &m, &d);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  CalcValue* v = RecallDate();
  BcdReal back;
  ASSERT_TRUE(ObjectToBcd(v, &back));
  EXPECT_TRUE(SameWords(back, Num("2000.0101")));
  // The test took no reference of its own, so the value is dropped here without a ValueRelease.
  ValueDestroyIfUnused(v);
}

// The number itself is decimal hours, so 14:30 is 14.5; the flag in the type byte only marks how
// it is to be shown. RecallTime has to carry that flag over to the value it makes.
TEST_F(DateTime, TimeReadsHoursShownAsDegreesMinutesSeconds) {
  BcdReal x;
  TimeOfDayAsReal(&x);
  EXPECT_TRUE(SameWords(x, Num("14.5"))) << x;
  EXPECT_TRUE(x.typeByte & REAL_FLAG_DMS);
  mirel::host::SetClockLocal(2026, 12, 14, 0, 0, 1);
  TimeOfDayAsReal(&x);
  EXPECT_TRUE(SameWords(x, Num("0.000277777777778"))) << x;  // 1/3600 to 12 digits
  mirel::host::SetClockLocal(2026, 12, 14, 23, 59, 59);
  CalcValue* v = RecallTime();
  ASSERT_EQ(ValueTypeOf(v), VALUE_REAL);
  EXPECT_TRUE(v->typeByte & REAL_FLAG_DMS);
  BcdReal back;
  ASSERT_TRUE(ObjectToBcd(v, &back));
  // 23:59:59 is 86399 seconds, and 86399/3600 to 12 digits is 23.9997222222.
  EXPECT_TRUE(SameWords(back, Num("23.9997222222"))) << back;
  ValueDestroyIfUnused(v);
}

// Storing accepts only the years 2000 to 2099, a narrower range than IsValidDate. A bare 2024 has
// month 0 and day 0, and 2024.0100 has day 0, so both are refused with status 24.
TEST_F(DateTime, DateStoreBounds) {
  const struct {
    const char* value;
    int status;
    int y, m, d;
  } cases[] = {
      {"2000.0101", 0, 2000, 1, 1},    {"2099.1231", 0, 2099, 12, 31},  {"2024.0229", 0, 2024, 2, 29},
      {"2027.0704", 0, 2027, 7, 4},    {"2023.0229", 24, 0, 0, 0},      {"2100.0101", 24, 0, 0, 0},
      {"1999.1231", 24, 0, 0, 0},      {"2100.0229", 24, 0, 0, 0},      {"2024.1301", 24, 0, 0, 0},
      {"2024.0100", 24, 0, 0, 0},      {"2024.0431", 24, 0, 0, 0},      {"2024", 24, 0, 0, 0},
      {"-2024.0101", 24, 0, 0, 0},     {"inf", 24, 0, 0, 0},            {"undef", 24, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The clock is set again for each case, so a date stored by one case cannot hide a wrong
    // change made by the next.
    mirel::host::SetClockLocal(2026, 12, 14, 14, 30, 0);
    const BcdReal x = Num(c.value);
    EXPECT_EQ(SetDateFromReal(&x), c.status) << c.value;
    const mirel::ClockRecord clock = Clock();
    if (c.status == 0) {
      EXPECT_EQ(clock.year, c.y) << c.value;
      EXPECT_EQ(clock.month, c.m) << c.value;
      EXPECT_EQ(clock.day, c.d) << c.value;
    } else {
      EXPECT_EQ(clock.year, 2026) << c.value << ": a refused date leaves the clock";
      EXPECT_EQ(clock.month, 12) << c.value;
      EXPECT_EQ(clock.day, 14) << c.value;
    }
    EXPECT_EQ(clock.hour, 14) << c.value << ": the time of day stays";
    EXPECT_EQ(clock.minute, 30) << c.value;
  }
}

TEST_F(DateTime, TimeStoreSetsTheClock) {
  const struct {
    const char* value;
    int status;
    int h, m, s;
  } cases[] = {
      {"12.5", 0, 12, 30, 0},        {"0", 0, 0, 0, 0},            {"23.9997222222", 0, 23, 59, 59},
      {"7.25", 0, 7, 15, 0},         {"1.0002777777778", 0, 1, 0, 1},
      {"24", 24, 0, 0, 0},           {"25", 24, 0, 0, 0},          {"-1", 24, 0, 0, 0},
      {"-0.5", 24, 0, 0, 0},         {"inf", 24, 0, 0, 0},         {"undef", 24, 0, 0, 0},
  };
  for (const auto& c : cases) {
    mirel::host::SetClockLocal(2026, 12, 14, 14, 45, 10);
    const BcdReal x = Num(c.value);
    EXPECT_EQ(SetTimeFromReal(&x), c.status) << c.value;
    const mirel::ClockRecord clock = Clock();
    if (c.status == 0) {
      EXPECT_EQ(clock.hour, c.h) << c.value;
      EXPECT_EQ(clock.minute, c.m) << c.value;
      EXPECT_EQ(clock.second, c.s) << c.value;
    } else {
      EXPECT_EQ(clock.hour, 14) << c.value << ": a refused time leaves the clock";
      EXPECT_EQ(clock.minute, 45) << c.value;
      EXPECT_EQ(clock.second, 10) << c.value;
    }
    EXPECT_EQ(clock.day, 14) << c.value << ": the date stays";
  }
}

TEST_F(DateTime, StoresAnswerTheValueOrTheError) {
  const BcdReal half = Num("12.5");
  CalcValue* v = BcdToObject(&half, 0, 1);
  // The test holds its own reference so that the value outlives both stores, and it gives that up
  // only after the last use. On success a store answers the same pointer it was given, not a copy.
  ValueAddRef(v);
  EXPECT_EQ(StoreTime(v), v);
  EXPECT_EQ(Clock().hour, 12);
  EXPECT_EQ(Clock().minute, 30);
  EXPECT_EQ(Clock().second, 0);
  EXPECT_TRUE(valuetest::IsErrorCode(StoreDate(v), 24)) << "12.5 is no date";
  ValueRelease(v);
  const BcdReal june = Num("2030.0615");
  CalcValue* date = BcdToObject(&june, 0, 1);
  ValueAddRef(date);
  EXPECT_EQ(StoreDate(date), date);
  EXPECT_EQ(Clock().year, 2030);
  EXPECT_EQ(Clock().month, 6);
  EXPECT_EQ(Clock().day, 15);
  ValueRelease(date);
  CalcValue* text = NewStringFromTextN(u"2030.0615", 9, false);
  ValueAddRef(text);
  // The string spells a date that was accepted as a number just above, yet it is refused: a store
  // does not parse text.
  EXPECT_TRUE(valuetest::IsErrorCode(StoreDate(text), 24));
  ValueRelease(text);
}

TEST_F(DateTime, StoresAreRefusedDuringAnExam) {
  // A nonzero first entry of examBlock is enough to refuse both stores. Each value is tried on
  // both functions, so 66 is expected whether or not the value would suit that function.
  core_->examBlock[0] = 1;
  for (const char* value : {"12.5", "2027.0101"}) {
    const BcdReal x = Num(value);
    EXPECT_EQ(SetTimeFromReal(&x), 66) << value;
    EXPECT_EQ(SetDateFromReal(&x), 66) << value;
  }
  const BcdReal bad = Num("-1");
  // Outside an exam, -1 gives 24, so getting 66 here fixes the order of the two checks.
  EXPECT_EQ(SetTimeFromReal(&bad), 66) << "the exam is checked first";
  const BcdReal half = Num("12.5");
  CalcValue* v = BcdToObject(&half, 0, 1);
  ValueAddRef(v);
  EXPECT_TRUE(valuetest::IsErrorCode(StoreTime(v), 66));
  EXPECT_TRUE(valuetest::IsErrorCode(StoreDate(v), 66));
  ValueRelease(v);
  // The refused values would have shown up here: 12.5 as hour 12, and 2027.0101 as year 2027.
  const mirel::ClockRecord clock = Clock();
  EXPECT_EQ(clock.year, 2026);
  EXPECT_EQ(clock.hour, 14);
  EXPECT_EQ(clock.minute, 30);
  // Reading stays allowed.
  BcdReal today;
  TodayAsReal(&today);
  EXPECT_TRUE(SameWords(today, Num("2026.1214")));
  // The block is read on every call, so clearing it lets the next store through.
  core_->examBlock[0] = 0;
  const BcdReal noon = Num("12");
  EXPECT_EQ(SetTimeFromReal(&noon), 0);
}

}  // namespace

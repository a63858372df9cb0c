/*
 * Converts between the device clock and decimal reals, and checks calendar dates. Recalls pack the
 * clock's fields into one real and wrap it as a value object. Stores go the other way: the object
 * becomes a real, the real is split into fields two digits at a time, and the clock is set only
 * after each field has passed its range check. A running exam blocks stores but not recalls.
 */
#include "numbers/timecalc.h"

#include "core/calcstate.h"
#include "core/power/power.h"
#include "numbers/errorobject.h"
#include "numbers/integerfunctions.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel.h"

namespace {

constexpr int8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr int STATUS_INVALID_INPUT = 24;
constexpr int STATUS_FUNCTION_DISABLED = 66;

// The active exam block is in force: the clock belongs to the exam.
bool ExamRunning() { return gCalcState && gCalcState->examBlock[0] != 0; }

// Integer and fraction of a finite x ≥ 0: the integer part as int32, the fraction into frac.
int32_t Split(const BcdReal* x, BcdReal* frac) {
  BcdReal whole;
  BcdIntPart(x, &whole);
  BcdFracPart(x, frac);
  return BcdToInt(&whole);
}

// The next two decimal digits of a fraction 0 ≤ f < 1: IP(f·100), and f becomes FP(f·100).
int32_t NextPair(BcdReal* f) {
  // With f = 0.0305 the first call returns 3 and leaves 0.05, the second returns 5 and leaves 0.
  // Digits after the pairs taken are ignored.
  if (BcdIsZero(f)) return 0;
  BcdTimes100(f);
  BcdReal copy = *f;
  return Split(&copy, f);
}

}  // namespace

int32_t IsLeapYear(int32_t year) {
  return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0;
}

int32_t IsValidDate(int32_t day, int32_t month, int32_t year, int32_t* leap) {
  if (year <= 1581 || year > 9999) return 0;
  // Must come before the table lookup below, which is indexed by month − 1.
  if (month < 1 || month > 12) return 0;
  const int32_t isLeap = IsLeapYear(year);
  if (leap) *leap = isLeap;
  // The Gregorian calendar starts on 15 October 1582.
  if (year == 1582 && (month < 10 || (month == 10 && day <= 14))) return 0;
  const int32_t length = kMonthDays[month - 1] + (month == 2 ? isLeap : 0);
  return (day >= 1 && day <= length) ? 1 : 0;
}

void GetToday(int32_t* year, int32_t* month, int32_t* day) {
  mirel::ClockRecord c;
  OsGetClock(&c);
  *year = c.year;
  *month = c.month;
  *day = c.day;
}

void TodayAsReal(BcdReal* out) {
  int32_t y = 0, m = 0, d = 0;
  GetToday(&y, &m, &d);
  // 5 March 2024 becomes 20240305; shifted under exponent 3 it reads 2024.0305.
  const uint32_t digits = BinToBcd8(static_cast<uint32_t>(y * 10000 + m * 100 + d));
  // Eight digits with the point after the year's four.
  *out = MakeBcdReal(BCD_KIND_POSITIVE, 3, static_cast<uint64_t>(digits) << 28);
  if (digits == 0) {
    *out = kBcdZero;
    return;
  }
  BcdNormalize(0, out);
}

void TimeOfDayAsReal(BcdReal* out) {
  mirel::ClockRecord c;
  OsGetClock(&c);
  const BcdReal seconds = IntToBcdValue(c.hour * 3600 + c.minute * 60 + c.second);
  const int status = BcdDiv(&seconds, &kBcdConstants.secondsPerHour, out);
  // The division's status goes into the rounding, so digits cut from the quotient still count: one
  // second, 1/3600, gives 2.77777777778E-4.
  BcdRound12(status, out, 0);
  out->typeByte |= REAL_FLAG_DMS;
}

int SetDateFromReal(const BcdReal* x) {
  if (ExamRunning()) return STATUS_FUNCTION_DISABLED;
  // Split and NextPair need a finite value that is not negative.
  if (!BcdIsFinite(x) || x->kind < 0) return STATUS_INVALID_INPUT;
  BcdReal frac;
  const int32_t year = Split(x, &frac);
  if (year < 2000 || year >= 2100) return STATUS_INVALID_INPUT;
  const int32_t month = NextPair(&frac);
  const int32_t day = NextPair(&frac);
  if (!IsValidDate(day, month, year, nullptr)) return STATUS_INVALID_INPUT;
  SetSystemDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day));
  return BCD_EXACT;
}

int SetTimeFromReal(const BcdReal* x) {
  if (ExamRunning()) return STATUS_FUNCTION_DISABLED;
  // The clock's fields are unsigned: a negative hour must never reach them.
  const BcdReal hours24 = IntToBcdValue(24);
  if (!BcdIsFinite(x) || x->kind < 0 || !BcdLess(x, &hours24)) return STATUS_INVALID_INPUT;
  BcdReal dms, frac;
  // 13.5 hours becomes 13.30, which splits into hour 13, minute 30, second 0.
  BcdDegreesToDms(x, &dms);
  const int32_t hour = Split(&dms, &frac);
  const int32_t minute = NextPair(&frac);
  const int32_t second = NextPair(&frac);
  // 23.99999999999 carries to 24.0000 in H.MMSS form; there is no such time.
  if (hour > 23 || minute > 59 || second > 59) return STATUS_INVALID_INPUT;
  SetClockTime(static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second));
  return BCD_EXACT;
}

CalcValue* RecallDate() {
  BcdReal today;
  TodayAsReal(&today);
  return BcdToObject(&today, 0, 1);
}

CalcValue* RecallTime() {
  BcdReal now;
  TimeOfDayAsReal(&now);
  // The flag on the real is cleared because the degree-minute-second form is requested through the
  // conversion argument instead.
  now.typeByte &= static_cast<uint8_t>(~REAL_FLAG_DMS);
  return BcdToObject(&now, TO_OBJECT_DMS, 1);
}

namespace {

CalcValue* StoreWith(CalcValue* value, int (*set)(const BcdReal*)) {
  // Tested before the value is converted, so during an exam even an unusable value reports 66
  // rather than 24.
  if (ExamRunning()) return ErrorConstant(STATUS_FUNCTION_DISABLED);
  BcdReal x;
  if (!value || !ObjectToBcd(value, &x)) return ErrorConstant(STATUS_INVALID_INPUT);
  const int status = set(&x);
  // On success the caller gets back the very object it passed in, not a copy.
  return status ? ErrorConstant(static_cast<uint8_t>(status)) : value;
}

}  // namespace

CalcValue* StoreDate(CalcValue* value) { return StoreWith(value, SetDateFromReal); }
CalcValue* StoreTime(CalcValue* value) { return StoreWith(value, SetTimeFromReal); }

// The calendar rules (leap years, valid dates) and the language variables Date and Time, which
// read and set the device clock.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

// 1 when the year is divisible by 400, or by 4 and not by 100; else 0.
int32_t IsLeapYear(int32_t year);
// 1 for a day of the Gregorian calendar (15 October 1582 … 31 December 9999), else 0. leap
// (optional) receives IsLeapYear(year) once the year and the month are in range.
int32_t IsValidDate(int32_t day, int32_t month, int32_t year, int32_t* leap);
// Today from the clock record.
void GetToday(int32_t* year, int32_t* month, int32_t* day);

// Today as YYYY.MMDD, exactly y + m/100 + d/10000.
void TodayAsReal(BcdReal* out);
// The time of day in hours, rounded to 12 digits, flagged to show in degree-minute-second form.
void TimeOfDayAsReal(BcdReal* out);
// Sets the clock's date from YYYY.MMDD (year 2000 … 2099): 0, 24 for anything else, 66 while an
// exam runs. The clock is touched only on success.
int SetDateFromReal(const BcdReal* x);
// Sets the clock's time of day from decimal hours, 0 ≤ x < 24: 0, 24 or 66 as SetDateFromReal.
int SetTimeFromReal(const BcdReal* x);

// The bodies of the Date and Time variables: a new real value (or "Insufficient memory"), and for a
// store the stored value itself or the error constant.
CalcValue* RecallDate();
CalcValue* RecallTime();
CalcValue* StoreDate(CalcValue* value);
CalcValue* StoreTime(CalcValue* value);

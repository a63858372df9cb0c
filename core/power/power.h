// Idle power-off, power-down and wake, the battery level, the clock, the RTC alarm and the screen
// brightness.
#pragma once

#include <cstdint>

#include "platform/mirel/mirel.h"

class CalcState;

constexpr uint32_t IDLE_POWER_OFF_MS = 300000;
constexpr int32_t IDLE_TIMER_NONE = -1;
constexpr int32_t IDLE_TIMER_HANDED_OVER = -2;  // in the OS power-saving state
constexpr uint32_t WAKE_GUARD_MS = 500;
constexpr uint32_t SECONDS_PER_DAY = 86400;

// ---- Idle power-off and power-down ----
// Software-timer callback of the idle power-off timer. With an exam in force it hands the
// calculator to the OS power-saving state and stops (0); otherwise it powers down and goes on
// with 300,000 ms.
uint32_t AutoPowerOffTick(int32_t handle, uintptr_t argument);
// Sets the core's power-down request byte and wakes the loop, which looks at it.
void RequestPowerDown();
// The battery's charge, power or state changed: the next turn of the loop repaints the status areas
// (and so shows a warning the new reading calls for), without waiting for the minute tick.
void RequestStatusRefresh();
// The state goes to its files as at a power-down (the open editor's text, "calc.settings" and
// "cas.settings"), and the calculator goes on.
void SaveStateFiles(CalcState* core);
// Sets the core's save request byte and wakes the loop, which saves at its next turn.
void RequestStateSave();
// Kills the idle timer when its handle is above 0; handle −1 (while a computer is attached).
void CancelPowerOffTimer(CalcState* core);
// Arms a new idle timer when the handle is not above 0; answers the handle.
int32_t EnsureIdleTimer();
// Applies a brightness level when the back light supports it.
void SetBrightness(uint32_t level);

// ---- Battery ----
// Battery level in percent, with the flags the title bar draws from (each a byte, 0 or 1). The
// earliest call clears the flags; the call that opens the battery device answers the kept level;
// later calls read it. On battery the level only falls until a full reading or external power.
uint32_t ReadBatteryLevel(uint8_t* low, uint8_t* criticallyLow, uint8_t* critical, uint8_t* external);
// Forgets the reader's state (closes the device): the next call is an earliest call again.
void ReadBatteryLevelReset();

// ---- Clock ----
uint32_t GetTickMs();
// Reads the clock record; answers its tick.
uint32_t OsGetClock(mirel::ClockRecord* record);
// Seconds since 1970-01-01 00:00 of the date and time in the record (Gregorian years), 64-bit.
uint64_t TimeOfClockRecord(const mirel::ClockRecord& record);
// The same for the clock now.
uint64_t GetCurrentTime();
// Change those three fields of the clock and write it back.
void SetSystemDate(uint16_t year, uint16_t month, uint16_t day);
void SetClockTime(uint16_t hour, uint16_t minute, uint16_t second);

// ---- RTC alarm ----
// Runs in interrupt context every ten seconds, at seconds 0, 10, 20, ... of the clock.
using RtcAlarmHook = void (*)();
// Arms the alarm for the next multiple of ten seconds and attaches its handler to line 30; hook
// may be null (the alarm runs and calls nothing).
void RtcAlarmInstall(RtcAlarmHook hook);
// Sets the hook and leaves the alarm as it is (null: the ticks call nothing).
void RtcAlarmSetHook(RtcAlarmHook hook);
RtcAlarmHook RtcAlarmCurrentHook();

// Power-down and wake, idle power-off, the battery level, the clock, the RTC alarm and the
// brightness. Power-down runs on the main thread; the wake from the power-saving state on the
// input pump's thread; the alarm handler in interrupt context.
#include "core/power/power.h"

#include <atomic>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/keyboard/inputpump.h"
#include "core/keyboard/keystate.h"
#include "core/startup/startupservices.h"
#include "core/timers/timerlist.h"
#include "platform/hw/devices.h"
#include "platform/hw/rtc.h"

namespace {

constexpr int32_t BRIGHTNESS_OPTION = 6;
constexpr int KEYS_RELEASED_AT_WAKE = 62;  // keys 0 to 62

// The calculator goes to the OS power-saving state instead of powering down; the ON key brings
// it back once the guard has passed.
void HandOverToPowerSaving(CalcState* core) {
  core->idleTimer.store(IDLE_TIMER_HANDED_OVER);
  core->wakeGuard.store(mirel::TickMs() + WAKE_GUARD_MS);
  mirel::PowerSavingEnter();
}

}  // namespace

// ---- Idle power-off and power-down ----

uint32_t AutoPowerOffTick(int32_t, uintptr_t) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  if (ExamBlockInForce(core->examBlock)) {
    HandOverToPowerSaving(core);
    return 0;
  }
  CalcState::PowerDown(core, 0);
  return IDLE_POWER_OFF_MS;
}

void RequestPowerDown() {
  if (!gCalcState) return;
  gCalcState->powerDownRequest.store(1);
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

void RequestStateSave() {
  if (!gCalcState) return;
  gCalcState->saveRequest.store(1);
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

void RequestStatusRefresh() {
  if (!gCalcState) return;
  gCalcState->statusRefreshRequest.store(1);
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

int32_t EnsureIdleTimer() {
  if (!gCalcState) return 0;
  int32_t handle = gCalcState->idleTimer.load();
  if (handle > 0 || !gTimerList) return handle;
  handle = TimerList::Arm(gTimerList, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0);
  gCalcState->idleTimer.store(handle);
  return handle;
}

void CancelPowerOffTimer(CalcState* core) {
  int32_t handle = core->idleTimer.load();
  if (handle > 0 && gTimerList) TimerList::Kill(gTimerList, handle);
  core->idleTimer.store(IDLE_TIMER_NONE);
}

void SetBrightness(uint32_t level) {
  mirel::Handle back = mirel::DeviceOpen("\\\\?\\BACK");
  if (back <= 0) return;
  uint32_t highest = 0;
  if (mirel::DeviceControl(back, hw::BACK_MAX_LEVEL, nullptr, 0, &highest, sizeof highest) != -1 && level <= highest)
    mirel::PlatformOption(BRIGHTNESS_OPTION, 2, static_cast<int32_t>(level));
  mirel::DeviceClose(back);
}

void SaveStateFiles(CalcState* core) {
  if (Links().keepEditText) Links().keepEditText();
  CalcState::SaveCalcSettings(core);
  if (Startup().saveCasSettings) Startup().saveCasSettings(core);
}

void CalcState::PowerDown(CalcState* core, int32_t) {
  // 1. The state goes to the files before anything else.
  core->refusalIconOff = 0;
  SaveStateFiles(core);
  // 2. An exam in force keeps the calculator running in the power-saving state.
  if (ExamBlockInForce(core->examBlock)) {
    int32_t handle = core->idleTimer.load();
    if (handle > 0 && gTimerList) TimerList::Kill(gTimerList, handle);
    HandOverToPowerSaving(core);
    return;
  }
  // 3. The pump posts nothing while the device sleeps.
  mirel::Handle pump = gInputPumpThread.load();
  if (pump > 0) mirel::ThreadSuspend(pump);
  mirel::PowerDown();
  for (int key = 0; key <= KEYS_RELEASED_AT_WAKE; ++key) MarkKeyReleased(key);
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
  ThreadTimerRebase();
  if (gTimerList) TimerList::Rebase(gTimerList);
  if (pump > 0) mirel::ThreadResume(pump);
  for (int byte : {2, 3, 5, 6}) core->powerState[byte - 1] = 0;
  core->criticalBattery = 0;
  if (Links().markTreeForRedraw && Links().desktop) Links().markTreeForRedraw(Links().desktop());
}

// ---- Battery ----

namespace {

constexpr uint32_t BATTERY_FULL = 100;

struct BatteryReader {
  bool initialised = false;
  mirel::Handle device = 0;  // 0: not open
  uint32_t kept = BATTERY_FULL;
};
BatteryReader g_battery;

}  // namespace

uint32_t ReadBatteryLevel(uint8_t* low, uint8_t* criticallyLow, uint8_t* critical, uint8_t* external) {
  uint8_t none[4] = {};
  if (!low) low = &none[0];
  if (!criticallyLow) criticallyLow = &none[1];
  if (!critical) critical = &none[2];
  if (!external) external = &none[3];
  BatteryReader& r = g_battery;
  // 1.
  if (!r.initialised) {
    *low = *criticallyLow = *critical = *external = 0;
    r.initialised = true;
  }
  // 2. The reading begins with the call after the one that opens the device.
  if (r.device <= 0) {
    mirel::Handle h = mirel::DeviceOpen("\\\\?\\BAT", 3);
    r.device = h > 0 ? h : 0;
    return r.kept;
  }
  // 3. A status that cannot be read changes nothing: the kept level and the flags stand.
  uint8_t status[hw::BAT_STATUS_SIZE] = {};
  if (mirel::DeviceControl(r.device, hw::BAT_STATUS, nullptr, 0, status, sizeof status) == -1) return r.kept;
  if (status[hw::BAT_EXTERNAL_OFFSET] == 1) {
    *low = *criticallyLow = *critical = 0;
    *external = 1;
    r.kept = BATTERY_FULL;
    return r.kept;
  }
  // 4. The charge counts quarters of a full charge.
  *external = 0;
  int16_t quarters = static_cast<int16_t>(status[hw::BAT_CHARGE_OFFSET] | status[hw::BAT_CHARGE_OFFSET + 1] << 8);
  double percent = quarters / 4.0 * 100.0;
  uint32_t level = percent <= 0.0 ? 0 : static_cast<uint32_t>(percent);  // a negative reading is empty
  if (level < r.kept) r.kept = level;
  if (level == BATTERY_FULL) {
    r.kept = BATTERY_FULL;
    *low = *criticallyLow = *critical = 0;
  }
  // 5.
  int32_t state = mirel::BatteryState(1, 0);
  if (state == mirel::BATTERY_LOW) {
    if (!*criticallyLow) *low = 1;
  } else if (state == mirel::BATTERY_CRITICAL) {
    *low = 0;
    *criticallyLow = 1;
  }
  return r.kept;
}

void ReadBatteryLevelReset() {
  if (g_battery.device > 0) mirel::DeviceClose(g_battery.device);
  g_battery = BatteryReader{};
}

// ---- Clock ----

namespace {

bool GregorianLeap(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t MonthLength(uint32_t year, uint32_t month) {
  static const uint8_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return lengths[month - 1] + (month == 2 && GregorianLeap(year) ? 1 : 0);
}

}  // namespace

uint32_t GetTickMs() { return mirel::TickMs(); }

uint32_t OsGetClock(mirel::ClockRecord* record) {
  mirel::ClockRead(record);
  return record->tick;
}

uint64_t TimeOfClockRecord(const mirel::ClockRecord& c) {
  uint64_t days = 0;
  for (uint32_t y = 1970; y < c.year; ++y) days += GregorianLeap(y) ? 366 : 365;
  for (uint32_t m = 1; m < c.month && m <= 12; ++m) days += MonthLength(c.year, m);
  return (days + c.day - 1) * SECONDS_PER_DAY + uint64_t(c.hour) * 3600 + uint64_t(c.minute) * 60 + c.second;
}

uint64_t GetCurrentTime() {
  mirel::ClockRecord c;
  OsGetClock(&c);
  return TimeOfClockRecord(c);
}

void SetSystemDate(uint16_t year, uint16_t month, uint16_t day) {
  mirel::ClockRecord c;
  OsGetClock(&c);
  c.year = year;
  c.month = month;
  c.day = day;
  mirel::ClockWrite(&c);
}

void SetClockTime(uint16_t hour, uint16_t minute, uint16_t second) {
  mirel::ClockRecord c;
  OsGetClock(&c);
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  mirel::ClockWrite(&c);
}

// ---- RTC alarm ----

namespace {

std::atomic<RtcAlarmHook> g_alarmHook{nullptr};

// Opens the clock and sets the alarm to the next multiple of ten seconds.
void ArmNextTenSeconds() {
  hw::RtcWrite(hw::RTC_CONTROL, hw::RtcRead(hw::RTC_CONTROL) | hw::RTC_CONTROL_OPEN);
  hw::RtcWrite(hw::RTC_ALARM_CONTROL, 0);
  uint32_t tens = (hw::RtcRead(hw::RTC_SECONDS) >> 4) & 0xF;
  hw::RtcWrite(hw::RTC_ALARM_SECONDS, tens == 5 ? 0x00 : (tens + 1) << 4);
  hw::RtcWrite(hw::RTC_ALARM_CONTROL, hw::RTC_ALARM_COMPARE_SECONDS);
  hw::RtcWrite(hw::RTC_ALARM_CONTROL, hw::RTC_ALARM_COMPARE_SECONDS | hw::RTC_ALARM_ENABLE);
}

void RtcAlarmHandler() {
  ArmNextTenSeconds();
  hw::RtcWrite(hw::RTC_CONTROL, hw::RtcRead(hw::RTC_CONTROL) & ~hw::RTC_CONTROL_OPEN);
  if (RtcAlarmHook hook = g_alarmHook.load()) hook();
  mirel::InterruptAcknowledge(mirel::IRQ_RTC_ALARM);
}

}  // namespace

void RtcAlarmInstall(RtcAlarmHook hook) {
  g_alarmHook.store(hook);
  ArmNextTenSeconds();
  mirel::InterruptDisable(mirel::IRQ_RTC_ALARM);
  mirel::InterruptAttach(mirel::IRQ_RTC_ALARM, 0, RtcAlarmHandler, 0);
  mirel::InterruptAcknowledge(mirel::IRQ_RTC_ALARM);
  mirel::InterruptEnable(mirel::IRQ_RTC_ALARM);
}

void RtcAlarmSetHook(RtcAlarmHook hook) { g_alarmHook.store(hook); }

RtcAlarmHook RtcAlarmCurrentHook() { return g_alarmHook.load(); }

/*
 * Models the clock's registers as atomics, so they can be used from several threads without a
 * lock. The seconds register is worked out at each read from the connected source, while the alarm
 * is checked only when RtcSecondBegins reports a second.
 */
#include "platform/hw/rtc.h"

#include <atomic>

namespace hw {
namespace {

std::atomic<uint32_t> g_control{0};
std::atomic<uint32_t> g_alarmControl{0};
std::atomic<uint32_t> g_alarmSeconds{0};
std::atomic<uint32_t (*)()> g_currentSecond{nullptr};
std::atomic<void (*)(uint32_t)> g_raiseLine{nullptr};

// Holds for 0 to 99: 59 gives 5 << 4 | 9 = 0x59.
uint32_t ToBcd(uint32_t v) { return (v / 10) << 4 | (v % 10); }

}  // namespace

uint32_t RtcRead(uint32_t offset) {
  switch (offset) {
    case RTC_CONTROL: return g_control.load();
    case RTC_ALARM_CONTROL: return g_alarmControl.load();
    case RTC_ALARM_SECONDS: return g_alarmSeconds.load();
    case RTC_SECONDS: {
      auto source = g_currentSecond.load();
      return source ? ToBcd(source() % 60) : 0;
    }
    default: return 0;
  }
}

void RtcWrite(uint32_t offset, uint32_t value) {
  switch (offset) {
    case RTC_CONTROL: g_control.store(value); break;
    case RTC_ALARM_CONTROL: g_alarmControl.store(value); break;
    case RTC_ALARM_SECONDS: g_alarmSeconds.store(value & 0xFF); break;
    default: break;  // the seconds register and unknown offsets ignore writes
  }
}

void RtcConnect(uint32_t (*currentSecond)(), void (*raiseLine)(uint32_t)) {
  g_currentSecond.store(currentSecond);
  g_raiseLine.store(raiseLine);
}

bool RtcAlarmArmed() {
  uint32_t c = g_alarmControl.load();
  // Both bits are needed, as in 0x41; either one alone leaves the alarm off.
  return (c & RTC_ALARM_ENABLE) && (c & RTC_ALARM_COMPARE_SECONDS);
}

void RtcSecondBegins(uint32_t second) {
  if (!RtcAlarmArmed() || g_alarmSeconds.load() != ToBcd(second % 60)) return;
  if (auto raise = g_raiseLine.load()) raise(RTC_ALARM_LINE);
}

// The two connected functions stay in place; only the registers are cleared.
void RtcReset() {
  g_control.store(0);
  g_alarmControl.store(0);
  g_alarmSeconds.store(0);
}

}  // namespace hw

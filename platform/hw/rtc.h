// The real-time clock's registers. The current-seconds register follows the OS clock; the alarm
// compares it once per new second and raises interrupt line 30.
#pragma once

#include <cstdint>

namespace hw {

constexpr uint32_t RTC_CONTROL = 0x40;        // bit 0 opens the clock for access
constexpr uint32_t RTC_ALARM_CONTROL = 0x50;  // bit 0 seconds compare, bit 6 alarm enable
constexpr uint32_t RTC_ALARM_SECONDS = 0x54;  // two BCD digits
constexpr uint32_t RTC_SECONDS = 0x70;        // two BCD digits, read only
constexpr uint32_t RTC_CONTROL_OPEN = 0x1;
constexpr uint32_t RTC_ALARM_COMPARE_SECONDS = 0x1;
constexpr uint32_t RTC_ALARM_ENABLE = 0x40;
constexpr uint32_t RTC_ALARM_LINE = 30;

uint32_t RtcRead(uint32_t offset);
void RtcWrite(uint32_t offset, uint32_t value);

// Wiring to the OS layer: where the current second comes from and how a line is raised.
void RtcConnect(uint32_t (*currentSecond)(), void (*raiseLine)(uint32_t line));
// Called by the clock for every second that begins (0-59), in order.
void RtcSecondBegins(uint32_t second);
// True when the alarm compares seconds, so the clock must report every second.
bool RtcAlarmArmed();
void RtcReset();

}  // namespace hw

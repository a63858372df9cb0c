// Idle power-off, power-down requests and the screen brightness.
#pragma once

#include <cstdint>

constexpr uint32_t IDLE_POWER_OFF_MS = 300000;
constexpr int32_t IDLE_TIMER_NONE = -1;
constexpr int32_t IDLE_TIMER_HANDED_OVER = -2;  // in the OS power-saving state
constexpr uint32_t WAKE_GUARD_MS = 500;

// Software-timer callback of the idle power-off timer.
uint32_t AutoPowerOffTick(int32_t handle, uintptr_t argument);
// Sets the core's power-down request byte and wakes the loop, which looks at it.
void RequestPowerDown();
// Arms a new idle timer when the handle is not above 0; answers the handle.
int32_t EnsureIdleTimer();
// Applies a brightness level when the back light supports it.
void SetBrightness(uint32_t level);

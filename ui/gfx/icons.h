// The notice icons that flash in the middle of the screen, and the busy sign that the timer thread
// turns in the top right corner.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

constexpr int32_t BUSY_SIGN_LEFT = 312;
constexpr int32_t BUSY_SIGN_TOP = 1;
constexpr uint32_t BUSY_SIGN_DELAY_MS = 250;

// Thread-timer callback: writes the next of the seven frames straight into the desktop's pixels
// (no clipping, no lock: the main thread may be busy for long) and answers 250.
uint32_t BusyIndicatorTick();

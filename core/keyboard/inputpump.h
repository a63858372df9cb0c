// The OS input pump: a thread that turns OS key and touch records into the key-state mask, touch
// tracking and queue messages, passes on system notices and wakes the calculator from the OS
// power-saving state.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mirel/mirel.h"

constexpr uint32_t NOTICE_LISTENER_ID = 0x3000;

// Set by notices 0x2B and 0x2D, cleared by 0x2C and 0x24; exam mode reads it.
extern std::atomic<uint8_t> NetworkAttachedFlag;
// The pump thread, which power-down suspends; 0 before it starts.
extern std::atomic<mirel::Handle> gInputPumpThread;

// Handles one OS message as the pump does (on the pump thread).
void PumpOsMessage(const mirel::OsMessage& message);
// Creates the pump thread. When the OS ends the program it stops the timer thread, asks the event
// loops to end (RequestEnd) and returns.
mirel::Handle StartInputPump();

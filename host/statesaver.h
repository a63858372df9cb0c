// Saves of the calculator's state that the host asks for beside the power-down's: once a change
// has stood for a while with no input after it, and when the window's display goes away.
#pragma once

#include <cstdint>

namespace devicefw_host {

// The quiet time after the last input that brings the idle save; DEVICEFW_IDLE_SAVE_MS overrides
// it (tests).
constexpr uint32_t IDLE_SAVE_MS = 60000;

// Starts a thread that asks the firmware for its power-down save, without the power-down, each
// time input came and then none for idleMs of real time. It ends with the program.
void StartIdleSaver(uint32_t idleMs);
uint32_t IdleSaveMsFromEnvironment();

// Under X, a lost display connection (the server gone, the client killed) and a request the server
// refuses (the window destroyed under the program: BadWindow and the like) call onLost on the
// window's thread with what happened, instead of Xlib's default handlers, which end the process at
// once; onLost must not return. Elsewhere nothing.
void GuardDisplayConnection(void (*onLost)(const char* what));

}  // namespace devicefw_host

// The simulator window: the screen scaled ×2 and the keypad beside it; keys and mouse as the
// keyboard and touch.
#pragma once

#include <string>

namespace devicefw_host {

// Runs the window on the calling thread until it is closed or the OS asks the program to end,
// with the keypad beside the screen unless withKeypad is false. Returns "" or why the window could
// not be opened.
std::string RunWindow(bool withKeypad = true);

}  // namespace devicefw_host

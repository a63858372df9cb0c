// The simulator window: the screen scaled ×2 and the keypad beside it; keys and mouse as the
// keyboard and touch.
#pragma once

#include <string>

namespace devicefw_host {

// Runs the window on the calling thread until it is closed or the OS asks the program to end,
// with the keypad beside the screen unless withKeypad is false. Returns "" or why the window could
// not be opened. A lost display connection or window calls onDisplayLost (when given) with what
// happened; it does not return.
std::string RunWindow(bool withKeypad = true, void (*onDisplayLost)(const char* what) = nullptr);

// For a script played beside the window, from its own thread; each answers "" or an error and
// returns once the window's loop has taken the request. A press or release of the left mouse
// button at a window point (the keypad's keys, or a touch on the screen):
std::string MouseButtonInWindow(int x, int y, bool pressed);
// The whole window as it is shown (screen and keypad), as a PNG file:
std::string SnapWindow(const std::string& path);

}  // namespace devicefw_host

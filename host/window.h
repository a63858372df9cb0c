// The simulator window: the screen scaled ×2, keys and mouse as the keyboard and touch.
#pragma once

#include <string>

namespace devicefw_host {

// Runs the window on the calling thread until it is closed or the OS asks the program to end.
// Returns "" or why the window could not be opened.
std::string RunWindow();

}  // namespace devicefw_host

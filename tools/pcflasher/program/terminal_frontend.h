// The terminal front end: each dialog a framed panel with its controls in template order, over the
// windows below it. Tab and the arrows move the focus, Enter presses, Space ticks, Esc cancels,
// F10 opens the system menu.
#pragma once

#include <functional>

namespace terminal {

// Runs `app` with the terminal as its front end; the program's exit code.
int RunInTerminal(const std::function<void()>& app);

}  // namespace terminal

// The "Get from Home" pop-up: the home list's part of the window system's pop-up table.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

namespace HomeScreen {

// The list at (10, 10, 300, 199) of parent over the algebraic history or the RPN stack (mode 0,
// by the entry setting in force) or over the CAS history (mode 1); null for any other mode.
Cwindow* NewHomeListPopup(Cbitmap* parent, int32_t mode);
// The pop-up selects its newest entry.
void FillHomeListPopup(Cwindow* list, int32_t how);
// Before the list's own handling: the list's keys; Enter hands the selected entry to the window
// the pop-up was opened over; ON and Esc close it; a view key closes it and is sent again.
int32_t HomeListKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
void InstallHomeListPopup();

}  // namespace HomeScreen

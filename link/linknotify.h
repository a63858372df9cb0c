// Waking the main event loop when link data waits or the attached device changed.
#pragma once

#include <cstdint>

// When the core object and the input queue exist: unless quiet, the core's redraw request is set
// and the queue's event signalled; the event is signalled (again) while computer-link bytes wait.
void NotifyLinkData(int32_t quiet);

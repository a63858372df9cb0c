// The menus that the menu keys open when no window takes the key, installed into the core's links
// at start-up; each reports its variant and page to the core when it closes.
#pragma once

#include <cstdint>

// The menu of a MENU_KEY_* variant at that page → 1 when it opened.
int32_t OpenKeyMenu(int32_t menu, uint32_t page);
void InstallMenuKeyLinks();

// The menus that the menu keys open when no window takes the key, installed into the core's links
// at start-up; each reports its variant and page to the core when it closes.
#pragma once

#include <cstdint>

class CChoose2;
struct SoftKeySet;

// The menu of a MENU_KEY_* variant at that page → 1 when it opened.
int32_t OpenKeyMenu(int32_t menu, uint32_t page);
void InstallMenuKeyLinks();

// What the home screen lends the key menus: the command catalogue (opened above a soft key at a
// row) and the toolbox's soft-key set, which the units and constants menus show while open.
struct KeyMenuLinks {
  CChoose2* (*openCatalogue)(int32_t softKey, uint32_t row) = nullptr;
  const SoftKeySet* toolboxKeys = nullptr;
};
void InstallKeyMenuLinks(const KeyMenuLinks& links);

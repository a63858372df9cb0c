// What the window system reaches in the subsystems built over it. Each installs its entries at
// start-up; a null entry is a service not present.
#pragma once

#include <cstdint>

struct CAppInstance;
class Cbitmap;

struct UiLinks {
  // The name an app instance shows: the localised app name for a built-in instance.
  const char16_t* (*appInstanceDisplayName)(const CAppInstance* instance) = nullptr;
  // 1 when the window is a form whose description lacks flag 2 (its titles take no margin).
  int32_t (*isBareDialog)(const Cbitmap* window) = nullptr;
};

const UiLinks& GetUiLinks();
void InstallUiLinks(const UiLinks& links);

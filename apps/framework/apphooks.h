// App libraries call these at start-up, before any instance exists, so that the framework never names their functions:
// InstallAppHooks fills the built-in record of an app index, SetViewRowHooks one row of its views table.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

// What an app library brings to its record; a null or zero member keeps the framework's entry.
struct AppHooks {
  AppStartHook startHook = nullptr;
  AppLeaveHook leaveHook = nullptr;
  uint32_t varGroupCount = 0;  // the groups end with APP_MODES_GROUP
  const AppVarGroup* varGroups = nullptr;
  const AppVarGroup* commandGroup = nullptr;
  const uint8_t* defaultState = nullptr;  // the record's defaultStorageSize bytes, read-only
};

// Both → false (nothing changed) for an index or a view the built-in tables do not have.
bool InstallAppHooks(uint32_t appIndex, const AppHooks& hooks);
bool SetViewRowHooks(uint32_t appIndex, int32_t view, AppViewOpenHook open, AppViewLeaveHook leave, uint32_t helpTopic);
// The row's save and restore hooks: a view left for another keeps its record until it opens again.
bool SetViewRowStateHooks(uint32_t appIndex, int32_t view, AppViewSaveHook save, AppViewRestoreHook restore);

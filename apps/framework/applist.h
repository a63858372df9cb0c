// The app list of the core object as far as start-up needs it. With no app built in yet the list
// stays empty: a rebuild drops empty slots and makes no app current, and no kept app view can be
// resumed.
#pragma once

#include <cstdint>

class CalcState;

// Compacts the core's app-instance array (null entries dropped; the array freed when it becomes
// empty) and leaves the current app as it was when the list holds none.
void RebuildAppList();
// The view action record of view `view` of app `app`; null while no app exists.
const void* AppViewRecord(CalcState* core, int32_t app, int32_t view);
// Fills the app framework's entries of the start-up services.
void InstallAppsStartup();

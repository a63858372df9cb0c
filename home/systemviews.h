// The rows of the system's own full-screen views (app index −1, view number 0-14); row 0 is the
// home screen. Rows of views that do not exist yet have no open hook.
#pragma once

#include <cstdint>

struct AppViewEntry;

constexpr int32_t SYSTEM_VIEW_COUNT = 15;

const AppViewEntry* SystemViewTable();
const AppViewEntry* HomeViewRecord();
// Row index (0-14) of the table, null outside it: the start-up service.
const void* SpecialViewRecord(int32_t index);
// The table behind the start-up services and the core's links.
void InstallSystemViews();

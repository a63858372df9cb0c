// Building the app list at start-up and the framework's entries of the start-up services.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

class CalcState;

// The held key that keeps the stored app files out of the list.
constexpr int32_t KEY_SKIP_STORED_APPS = 19;

// Null entries dropped (the arrays freed when none remain), an instance added for each built-in
// app that has none, then (unless key 19 is held) one for each stored app file not listed; the
// first instance becomes current without being started.
void RebuildAppList();
// An instance of the header's app appended with its default key, unless an instance with the
// built-in mark is already bound to that app. The new instance, or null when none was added.
CAppInstance* AddAppInstance(CalcState* core, const AppHeader* header);
// Row `view` of app `app`'s views table; null when the app or the view does not exist, or when
// the current app lacks its built-in name while exam mode disables the user apps.
const void* AppViewRecord(CalcState* core, int32_t app, int32_t view);
// Fills the app framework's entries of the start-up services: the built-in headers among them.
void InstallAppsStartup();

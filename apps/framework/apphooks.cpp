/*
 * Patches the built-in app tables in place: an app index is turned into its header, record or view
 * row with const removed, and the given hooks are stored there. Both row setters go through
 * WritableRow, while InstallAppHooks works on header and record directly. An unknown index or view
 * gives false before anything is written.
 */
#include "apps/framework/apphooks.h"

namespace {

// The built-in headers, records and views tables are defined writable (appheaders.cpp); only the
// table of their addresses is const.
AppHeader* WritableHeader(uint32_t appIndex) {
  return appIndex < BUILT_IN_APP_COUNT ? const_cast<AppHeader*>(BUILT_IN_APP_HEADERS[appIndex]) : nullptr;
}

AppRecord* WritableRecord(AppHeader* header) { return const_cast<AppRecord*>(header->record); }

AppViewEntry* WritableRow(uint32_t appIndex, int32_t view) {
  AppHeader* header = WritableHeader(appIndex);
  if (!header) return nullptr;
  AppRecord* record = WritableRecord(header);
  if (view < 0 || uint32_t(view) >= record->viewCount) return nullptr;
  return &const_cast<AppViewEntry*>(record->views)[view];
}

}  // namespace

bool InstallAppHooks(uint32_t appIndex, const AppHooks& hooks) {
  AppHeader* header = WritableHeader(appIndex);
  if (!header) return false;
  AppRecord* record = WritableRecord(header);
  if (hooks.startHook) record->startHook = hooks.startHook;
  if (hooks.leaveHook) record->leaveHook = hooks.leaveHook;
  // Both are required, since groups stored without their count would be paired with the
  // framework's count.
  if (hooks.varGroups && hooks.varGroupCount) {
    record->varGroupCount = hooks.varGroupCount;
    record->varGroups = hooks.varGroups;
  }
  if (hooks.commandGroup) {
    record->commandGroupCount = 1;
    record->commandGroup = hooks.commandGroup;
  }
  if (hooks.defaultState) header->state = const_cast<uint8_t*>(hooks.defaultState);
  return true;
}

bool SetViewRowHooks(uint32_t appIndex, int32_t view, AppViewOpenHook open, AppViewLeaveHook leave,
                     uint32_t helpTopic) {
  AppViewEntry* row = WritableRow(appIndex, view);
  if (!row) return false;
  // Unlike in InstallAppHooks, null is stored too: a null open hook makes AppViewRecord refuse the
  // view again.
  row->openHook = open;
  row->leaveHook = leave;
  row->helpTopic = helpTopic;
  return true;
}

bool SetViewRowStateHooks(uint32_t appIndex, int32_t view, AppViewSaveHook save, AppViewRestoreHook restore) {
  AppViewEntry* row = WritableRow(appIndex, view);
  if (!row) return false;
  row->saveHook = save;
  row->restoreHook = restore;
  return true;
}

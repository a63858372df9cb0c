/*
 * Builds the list of app instances and publishes the framework's entry points to the start-up
 * services. RebuildAppList works in a fixed order: gaps are closed, missing built-in apps are
 * appended, stored files with unlisted names follow, and the first entry becomes current. Closing
 * the gaps first lets the later steps append behind live entries only. AppViewRecord answers view
 * lookups from the built-in tables and not from the list.
 */
#include "apps/framework/applist.h"

#include <new>
#include <string_view>

#include "apps/framework/appslots.h"
#include "apps/framework/numview/cellpainterhooks.h"
#include "apps/framework/numview/tableview.h"
#include "ui/plotviews/numview.h"
#include "apps/framework/plot/descriptoritems.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"

namespace {

// The count is ignored while the array is null, so the loops here never index a null array.
int32_t AppCount(const CalcState* core) { return core->appInstances ? core->persistent.appEntryCount : 0; }

void DropEmptyEntries(CalcState* core) {
  int32_t kept = 0;
  for (int32_t i = 0; i < AppCount(core); ++i) {
    if (!core->appInstances[i]) continue;
    // Keys move with their instances: A, null, B becomes A, B with kept at 2, and B's key moves
    // from slot 2 to slot 1.
    core->appInstances[kept] = core->appInstances[i];
    if (core->appKeys) core->appKeys[kept] = core->appKeys[i];
    ++kept;
  }
  if (kept == 0) {
    MemFree(core->appInstances);
    core->appInstances = nullptr;
    MemFree(core->appKeys);
    core->appKeys = nullptr;
  }
  core->persistent.appEntryCount = kept;
}

bool ListedExactly(const CalcState* core, const char16_t* name) {
  for (int32_t i = 0; i < AppCount(core); ++i)
    if (core->appInstances[i] && std::u16string_view(core->appInstances[i]->name) == name) return true;
  return false;
}

// The names of the stored app files, gathered before any is read: reading one may write files.
struct StoredNames {
  char16_t (*names)[APP_INSTANCE_NAME_UNITS] = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

int CollectStoredName(const char16_t* baseName, void* user) {
  auto* list = static_cast<StoredNames*>(user);
  // A longer base name can belong to no instance.
  if (WideLength(baseName) >= APP_INSTANCE_NAME_UNITS) return 0;
  if (list->count == list->capacity) {
    // Room grows by 16 names at a time, so the 17th name brings the second allocation, for 32.
    uint32_t capacity = list->capacity + 16;
    void* grown = MemRealloc(list->names, capacity * sizeof *list->names);
    if (!grown) return 1;  // what was gathered is still listed
    list->names = static_cast<char16_t(*)[APP_INSTANCE_NAME_UNITS]>(grown);
    list->capacity = capacity;
  }
  WideCopyN(list->names[list->count++], baseName, APP_INSTANCE_NAME_UNITS);
  return 0;
}

// The rebuild's step for one stored app file: a name not yet among the instances becomes a new
// instance (its key the new index). 0: go on.
int AddAppInstanceForFile(CalcState* core, const char16_t* name) {
  if (!ListedExactly(core, name)) AppendAppFromFile(core, name);
  return 0;
}

void AddStoredApps(CalcState* core) {
  StoredNames list;
  ForEachFileOfType(FILE_APP, CollectStoredName, &list);
  for (uint32_t i = 0; i < list.count; ++i)
    if (AddAppInstanceForFile(core, list.names[i]) != 0) break;
  MemFree(list.names);
}

}  // namespace

CAppInstance* AddAppInstance(CalcState* core, const AppHeader* header) {
  if (!core || !header || !header->record) return nullptr;
  for (int32_t i = 0; i < AppCount(core); ++i) {
    const CAppInstance* instance = core->appInstances[i];
    // Only an instance whose name starts with the built-in mark counts, so a differently named app
    // on the same record does not keep the built-in one out.
    if (instance && instance->name[0] == APP_BUILT_IN_MARK && instance->header.record &&
        instance->header.record->nameTextId == header->record->nameTextId)
      return nullptr;
  }
  void* storage = MemAlloc(sizeof(CAppInstance));
  if (!storage) return nullptr;
  auto* instance = new (storage) CAppInstance(header);
  // Until the append succeeds the instance belongs to this function, which therefore destroys it
  // on failure.
  if (!AppendAppInstance(core, instance, APP_ORDER_KEYS[header->appIndex])) {
    DestroyAppInstance(instance);
    return nullptr;
  }
  return instance;
}

void RebuildAppList() {
  CalcState* core = gCalcState;
  if (!core) return;
  // 1.
  DropEmptyEntries(core);
  // 2.
  for (const AppHeader* header : BUILT_IN_APP_HEADERS) AddAppInstance(core, header);
  // 3.
  if (!IsKeyDown(KEY_SKIP_STORED_APPS)) AddStoredApps(core);
  // 4.
  CalcState::SetCurrentApp(core, AppCount(core) > 0 ? core->appInstances[0] : nullptr, 0);
}

const void* AppViewRecord(CalcState* core, int32_t app, int32_t view) {
  const AppRecord* record = app >= 0 ? BuiltInAppRecord(uint32_t(app)) : nullptr;
  // The range is checked before the row is read, and a row without an open hook counts as a view
  // not offered.
  if (!record || view < 0 || uint32_t(view) >= record->viewCount || !record->views[view].openHook) return nullptr;
  const CAppInstance* current = core ? core->currentApp : nullptr;
  // The exam check looks at the current app, not at the one asked for, so a user app gets no row
  // even of a built-in app.
  if (IsDisabledByExamMode(EXAM_FEATURE_USER_APPS) && !CAppInstance::HasBuiltInName(current)) return nullptr;
  return &record->views[view];
}

void InstallAppsStartup() {
  StartupServices* s = MutableStartupServices();
  s->appHeaders = BUILT_IN_APP_HEADERS;
  s->rebuildAppList = RebuildAppList;
  s->appViewRecord = AppViewRecord;
  s->digitForSlot = DigitForSlot;
  Grapher::InstallDescriptorPlotItems();
  Grapher::InstallTableViews();
  InstallNumViewMenus();
  InstallCellPainterHooks();
}

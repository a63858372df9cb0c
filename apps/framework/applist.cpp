#include "apps/framework/applist.h"

#include "apps/framework/appslots.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"

void RebuildAppList() {
  CalcState* core = gCalcState;
  if (!core) return;
  int32_t kept = 0;
  if (core->appInstances) {
    for (int32_t i = 0; i < core->persistent.appEntryCount; ++i) {
      if (!core->appInstances[i]) continue;
      core->appInstances[kept] = core->appInstances[i];
      if (core->appKeys) core->appKeys[kept] = core->appKeys[i];
      ++kept;
    }
  }
  if (kept == 0) {
    MemFree(core->appInstances);
    core->appInstances = nullptr;
    MemFree(core->appKeys);
    core->appKeys = nullptr;
  }
  core->persistent.appEntryCount = kept;
}

const void* AppViewRecord(CalcState*, int32_t, int32_t) { return nullptr; }

void InstallAppsStartup() {
  StartupServices* s = MutableStartupServices();
  s->rebuildAppList = RebuildAppList;
  s->appViewRecord = AppViewRecord;
  s->digitForSlot = DigitForSlot;
}

// The app start of the data-streaming app's views: by name.
#include "core/calcstate.h"
#include "core/programs/appinstance.h"

void CalcState::SetCurrentAppByName(CalcState* core, const char16_t* name, int32_t start) {
  if (!core) return;
  CAppInstance* instance = name ? FindAppInstance(core, name) : nullptr;
  // No instance of that name: the default that the app list's other users pick.
  if (!instance && core->appInstances) instance = core->appInstances[0];
  SetCurrentApp(core, instance, start);
}

// Apps started by name: the data-streaming app's views, and the apps that open one another.
#include "core/menus/appstartbyname.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/programs/appinstance.h"

void CalcState::SetCurrentAppByName(CalcState* core, const char16_t* name, int32_t start) {
  if (!core) return;
  // No instance of that name: SetCurrentApp picks its own default.
  SetCurrentApp(core, name ? FindAppInstance(core, name) : nullptr, start);
}

int32_t OpenAppByName(const char16_t* name, int32_t view) {
  CalcState* core = gCalcState;
  CAppInstance* app = core && name ? FindAppInstance(core, name) : nullptr;
  if (!app) {
    FlashRefusal();
    return 0;
  }
  CalcState::SetCurrentApp(core, app, 1);
  return CalcState::RunAppAction(core, view, nullptr);
}

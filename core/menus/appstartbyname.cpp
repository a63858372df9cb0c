// The app start of the data-streaming app's views: by name.
#include "core/calcstate.h"
#include "core/programs/appinstance.h"

void CalcState::SetCurrentAppByName(CalcState* core, const char16_t* name, int32_t start) {
  if (!core) return;
  // No instance of that name: SetCurrentApp picks its own default.
  SetCurrentApp(core, name ? FindAppInstance(core, name) : nullptr, start);
}

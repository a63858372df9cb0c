// Apps that open another app: by its name, on one of its views.
#pragma once

#include <cstdint>

// The app of that name (FindAppInstance: the last of the list, none that exam mode refuses) made
// current and started, then its view opened (CalcState::RunAppAction) → that result; 0 with the
// refusal signal when no app answers to the name. Unlike CalcState::SetCurrentAppByName, an
// unknown name starts nothing.
int32_t OpenAppByName(const char16_t* name, int32_t view);

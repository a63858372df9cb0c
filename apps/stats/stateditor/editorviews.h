// The data editor as the Numeric view of the statistics apps, and their start: both open the
// editor.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

struct CAppInstance;

namespace statistics {

// The app's start: its Numeric view, once the entry that started it (STARTAPP) has finished.
int32_t StatEditorStart(CAppInstance* instance);
// The two-variable app's Numeric view; its "Stats" key runs the opener that app installs (it
// flashes until one is).
int32_t OpenStat2VarEditor(const AppViewEntry* row);
void SetStat2VarStatisticsOpener(void (*open)());
// Both apps start in the editor; the two-variable app's Numeric view row.
void InstallStatEditorViews();

}  // namespace statistics

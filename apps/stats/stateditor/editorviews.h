// The data editor as the Numeric view of the statistics apps, and their start: both open the
// editor.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

struct CAppInstance;

namespace statistics {

// The app's start: its Numeric view, once the entry that started it (STARTAPP) has finished.
int32_t StatEditorStart(CAppInstance* instance);
// The two-variable app's Numeric view; its "Stats" key opens that app's statistics view.
int32_t OpenStat2VarEditor(const AppViewEntry* row);
// Both apps start in the editor; the two-variable app's Numeric view row.
void InstallStatEditorViews();

}  // namespace statistics

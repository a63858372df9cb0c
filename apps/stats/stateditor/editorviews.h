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
// The editor's view record (cursor column and row, scroll offsets, row count, text size and menu)
// saved when the Numeric view is left and put back when it opens again.
void SaveStatEditorState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreStatEditorState(const AppViewEntry* row, const void* buffer, uint32_t length);
// Both apps start in the editor; the two-variable app's Numeric view row; both Numeric rows keep
// the editor's record.
void InstallStatEditorViews();

}  // namespace statistics

/*
 * Lets the user try out values of a setting from a chooser. PreviewPick moves the shared index,
 * closes the chooser and leaves a per-turn hook; StartLivePreviewChooser then applies the value
 * and opens a new chooser on it.
 */
#include "ui/forms/livepreview.h"

#include "core/calcstate.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"

namespace {

// Indexed by chooser position: position 2 previews value 5.
constexpr int32_t PREVIEW_VALUES[PREVIEW_VALUE_COUNT] = {4, 1, 5, 3, 6, 7, 2};

LivePreview g_preview;
CChoose2* g_chooser = nullptr;

void Apply(int32_t index) {
  if (g_preview.setPreview) g_preview.setPreview(PREVIEW_VALUES[index]);
}

// The pointer is cleared first, so a closing event that arrives during CloseChoosers no longer
// matches g_chooser.
void Close() {
  CChoose2* chooser = g_chooser;
  g_chooser = nullptr;
  if (chooser) CloseChoosers(chooser);
}

int32_t Restore(Cwindow*) {
  g_preview.index = g_preview.savedIndex;
  Apply(g_preview.index);
  Close();
  return 1;
}

int32_t PreviewPick(CChoose2* chooser, int32_t code, intptr_t) {
  if (code == CHOOSE_CLOSING && chooser == g_chooser) g_chooser = nullptr;
  if (code == CHOOSE_PICK && chooser) {
    // The picked value is kept: set, written to the settings file, and the chooser closed.
    const int32_t picked = chooser->Selection();
    if (picked < 0 || picked >= PREVIEW_VALUE_COUNT) return 0;
    g_preview.index = picked;
    Apply(picked);
    if (gCalcState) CalcState::SaveCalcSettings(gCalcState);
    Close();
    return 0;
  }
  if (code != CHOOSE_UP && code != CHOOSE_DOWN) return 1;
  // At either end the index stays, but the chooser is still rebuilt around it.
  const int32_t next = g_preview.index + (code == CHOOSE_DOWN ? 1 : -1);
  // Down from index 6 would give 7 and is held at 6.
  g_preview.index = next < 0 ? 0 : next >= PREVIEW_VALUE_COUNT ? PREVIEW_VALUE_COUNT - 1 : next;
  Close();
  // The rebuild waits for the hook because this code still runs inside the callback of the chooser
  // being closed.
  if (gCalcState) {
    gCalcState->perTurnHook = StartLivePreviewChooser;
    gCalcState->hookArgument = 0;
  }
  return 0;
}

}  // namespace

LivePreview& GetLivePreview() { return g_preview; }

int32_t PreviewValueIndex(int32_t value) {
  for (int32_t i = 0; i < PREVIEW_VALUE_COUNT; ++i)
    if (PREVIEW_VALUES[i] == value) return i;
  return 0;
}

void StartLivePreviewChooser(uintptr_t) {
  // The hook removes itself, so one move causes one rebuild.
  if (gCalcState) gCalcState->perTurnHook = nullptr;
  Apply(g_preview.index);
  if (!gDesktop || !g_preview.list) return;
  g_chooser = CChoose2Fullscreen::CreatePopup(gDesktop, g_preview.list, PreviewPick, g_preview.index, nullptr,
                                              PREVIEW_CHOOSER_FLAGS);
  if (g_chooser) g_chooser->cancelHook = Restore;
  g_preview.savedIndex = PreviewValueIndex(1);
}

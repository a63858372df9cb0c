/*
 * Runs the language choice through the core's single per-turn hook. ArrangeLanguageChoice arms the
 * hook with a position; LanguageChooser then clears it, applies that language and opens the
 * window, and a move of the highlight arms it again. Only a choice writes the settings; closing
 * applies English without saving it.
 */
#include "core/startup/languagechooser.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/persistance.h"

namespace {

constexpr int32_t LANGUAGE_ENGLISH = 1;

void SetLanguage(CalcState* core, int32_t language) {
  core->persistent.language = language;
  CalcState::PublishSettings(core);
}

}  // namespace

namespace {

// A hook already waiting (the boot message) runs first; the choice follows at the next turn.
PerTurnHook g_earlierHook = nullptr;
uintptr_t g_earlierArgument = 0;

// Both hook slots are cleared before the call, so the earlier hook may install another one, which
// ArrangeLanguageChoice then saves in turn.
void RunEarlierHookThenChoose(uintptr_t position) {
  PerTurnHook earlier = g_earlierHook;
  g_earlierHook = nullptr;
  if (gCalcState) gCalcState->perTurnHook = nullptr;
  if (earlier) earlier(g_earlierArgument);
  ArrangeLanguageChoice(gCalcState, uint32_t(position));
}

}  // namespace

void ArrangeLanguageChoice(CalcState* core, uint32_t position) {
  if (!core) return;
  uintptr_t at = position < LANGUAGE_CHOOSER_COUNT ? position : 0;
  // The wrapper is excluded because saving it as the earlier hook would lose the one it already
  // holds.
  if (core->perTurnHook && core->perTurnHook != LanguageChooser && core->perTurnHook != RunEarlierHookThenChoose) {
    g_earlierHook = core->perTurnHook;
    g_earlierArgument = core->hookArgument;
    core->perTurnHook = RunEarlierHookThenChoose;
    core->hookArgument = at;
    return;
  }
  // With the wrapper still waiting, only the position changes.
  core->perTurnHook = core->perTurnHook == RunEarlierHookThenChoose ? RunEarlierHookThenChoose : LanguageChooser;
  core->hookArgument = at;
}

void LanguageChooser(uintptr_t position) {
  CalcState* core = gCalcState;
  if (!core) return;
  core->perTurnHook = nullptr;
  uint32_t at = position < LANGUAGE_CHOOSER_COUNT ? uint32_t(position) : 0;
  SetLanguage(core, int32_t(LanguageAtChooserPosition(at)));
  if (Links().openLanguageChooser) Links().openLanguageChooser(at);
}

void LanguageChooserMoved(uint32_t position, int32_t delta) {
  // Widened before adding: position 0 with delta -1 gives -1 and is held at 0, where unsigned
  // arithmetic would wrap.
  int64_t next = int64_t(position) + delta;
  if (next < 0) next = 0;
  if (next > int64_t(LANGUAGE_CHOOSER_COUNT) - 1) next = LANGUAGE_CHOOSER_COUNT - 1;
  ArrangeLanguageChoice(gCalcState, uint32_t(next));
}

void LanguageChooserChosen(uint32_t position) {
  CalcState* core = gCalcState;
  if (!core) return;
  SetLanguage(core, int32_t(LanguageAtChooserPosition(position)));
  WriteSystemSettings(core->persistent);
}

void LanguageChooserClosed() {
  if (gCalcState) SetLanguage(gCalcState, LANGUAGE_ENGLISH);
}

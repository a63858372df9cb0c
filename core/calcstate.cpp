/*
 * Builds and tears down the core object and answers small questions about its state. The
 * constructor starts from the default persistent block, seeds the indicator taps, calls whichever
 * window builders are installed, then publishes the settings. Most operations are static and take
 * the core as an argument, while the statistics helpers go through gCalcState and tolerate it
 * being null.
 */
#include "core/calcstate.h"

#include <cstring>

#include "apps/framework/apprecord.h"
#include "core/currentsettings.h"
#include "core/eventloop/corelinks.h"
#include "core/keptviews.h"
#include "core/memory.h"
#include "core/keyboard/unhandledkeys.h"
#include "core/startup/startupservices.h"
#include "numbers/values.h"

CalcState* gCalcState = nullptr;

namespace {
// Tap bit positions of the exam indicator's four generators: fixed, the same on every device.
constexpr uint8_t INDICATOR_TAPS[INDICATOR_GENERATOR_COUNT][4] = {
    {31, 21, 1, 0}, {31, 29, 25, 24}, {31, 27, 26, 0}, {31, 30, 10, 0}};
}  // namespace

CalcState::~CalcState() {
  DropKeptViewRecords(this, true);
  // The classroom's log, poll and pending text are the core's own.
  for (char16_t*& m : chatMessages) MemFree(m), m = nullptr;
  MemFree(currentPoll);
  MemFree(pendingMessage);
}

int32_t CalcState::SetCurrentPoll(CalcState* core, void* record) {
  // Ownership passes even when there is no core, so the record is freed here and the caller must
  // not touch it after a 0.
  if (!core) {
    MemFree(record);
    return 0;
  }
  // Installing the pointer already held must not free it, or the next lines would read a freed
  // block.
  if (core->currentPoll != record) MemFree(core->currentPoll);
  core->currentPoll = record;
  // The empty record (first word 0) ends the poll: nothing stays installed.
  uint32_t first = 0;
  if (record) std::memcpy(&first, record, sizeof first);
  if (record && first == 0) {
    MemFree(record);
    core->currentPoll = nullptr;
  }
  return 1;
}

CalcState::CalcState() : dispatchFilter(UnhandledKeyFilter), persistent(DefaultPersistentBlock()) {
  for (int g = 0; g < INDICATOR_GENERATOR_COUNT; ++g)
    for (int t = 0; t < 4; ++t) indicators[g].taps[t] = INDICATOR_TAPS[g][t];
  const StartupServices& s = Startup();
  if (s.buildMenuBar) menuBar = s.buildMenuBar();
  if (s.buildEntryLine) entryLine = s.buildEntryLine();
  if (s.buildTerminal) terminal = s.buildTerminal();
  PublishSettings(this);
  // The views and the core ask the core object which view is current; a test's own answer stays.
  if (!Links().isCurrentViewAction) {
    // The links are copied and reinstalled with one field changed, so those set earlier survive.
    CoreLinks links = Links();
    // gCalcState is read at each call, so the answer is 0 until the object is published.
    links.isCurrentViewAction = [](int32_t code) { return gCalcState ? IsCurrentViewAction(gCalcState, code) : 0; };
    InstallCoreLinks(links);
  }
}

int32_t CalcState::IsCurrentViewAction(const CalcState* core, int32_t code) {
  const AppViewEntry* view = core->viewAction;
  return view && view->appIndex == -1 && view->viewIndex == code ? 1 : 0;
}

void CalcState::ResetCasContext(CalcState* core) {
  if (Startup().resetCasContext) Startup().resetCasContext(core);
}

void CalcState::PublishSettings(CalcState* core) {
  SetCurrentLanguage(uint32_t(core->persistent.language));
  SetCurrentNumberFormatWord(core->persistent.numberFormatWord);
}

void CalcState::ClearHistory(CalcState* core, int32_t rpn) {
  int32_t* count = rpn ? &core->persistent.rpnHistoryCount : &core->persistent.homeHistoryCount;
  int first = rpn ? VALUE_SLOT_RPN_HISTORY : VALUE_SLOT_HOME_HISTORY;
  int limit = rpn ? RPN_HISTORY_SLOTS : HOME_HISTORY_SLOTS;
  // The clamp keeps a bad count inside its own list: a home count of 200 becomes 128, releasing
  // slots 164 down to 37 and leaving RPN slot 165 alone.
  int n = *count < 0 ? 0 : *count > limit ? limit : *count;
  for (int i = n - 1; i >= 0; --i) {
    CalcValue*& slot = core->valueTable[first + i];
    if (slot) ValueRelease(slot);
    slot = nullptr;
  }
  *count = 0;
}

int32_t StatsSettingsFlag() { return gCalcState ? int32_t(gCalcState->persistent.statsWord & 1u) : 0; }

void SetStatsSettingsField(int32_t v) {
  if (!gCalcState) return;
  uint32_t& word = gCalcState->persistent.statsWord;
  // With word 1 and v 5, bit 0 stays and 5 << 1 adds 10, giving 11.
  word = (word & ~0xEu) | (uint32_t(v) & 7u) << 1;
}

int32_t CalcState::IsRpnEntryActive(const CalcState* core) {
  if ((core->persistent.flags & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT != ENTRY_MODE_RPN) return 0;
  if (core->byte19) return 0;
  // Without a current view, −1 matches neither editor code, so RPN entry still counts as active.
  int32_t view = core->viewAction ? core->viewAction->viewIndex : -1;
  return view != VIEW_CODE_PROGRAM_EDITOR && view != VIEW_CODE_NOTE_EDITOR;
}

/*
 * Makes another view record current and runs the hooks around the change. SwitchViewAction does
 * the work; the two home functions set the CAS flag and reach it through the core link that
 * InstallViewSwitch fills. The order matters: pop-ups close first, the old view is kept and left,
 * and only then does the new record become current and open.
 */
#include "ui/services/viewswitch.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/keptviews.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/services/uilinks.h"
#include "ui/windows/window.h"

namespace {

const AppViewEntry* HomeRecord() {
  const UiLinks& ui = GetUiLinks();
  return ui.homeViewRecord ? ui.homeViewRecord() : nullptr;
}

int32_t SwitchThroughLink(const void* record) {
  return CalcState::SwitchViewAction(gCalcState, static_cast<const AppViewEntry*>(record));
}

// Whoever installed the core's switch sees the home views change too.
void SwitchHome() {
  if (Links().switchViewAction) Links().switchViewAction(nullptr);
  // Needed because switching to the record already current returns early: going from one home view
  // to the other changes only the flag.
  if (GetUiLinks().refreshHomeView) GetUiLinks().refreshHomeView();
}

}  // namespace

int32_t CalcState::SwitchViewAction(CalcState* core, const AppViewEntry* record) {
  if (!core) return 0;
  // 1.
  const AppViewEntry* home = HomeRecord();
  if (!record) record = home;
  // 2.
  if (record == core->viewAction) return 1;
  // 3.
  uint8_t terminalHidden = 0;
  // A pop-up that will not close cancels the switch with the current view untouched.
  if (!CloseAllPopups(core, &terminalHidden)) return 0;
  // 4. The home record itself is never refused.
  if (record && record != home && IsDisabledByExamMode(record->examFeature)) {
    FlashIcon(&IMAGE_NOT_ALLOWED_ICON);
    record = home;
    if (record == core->viewAction) return 1;
  }
  // 5. A row that can restore its state keeps its record until it opens again.
  KeepViewRecord(core, core->viewAction);
  // The old record is still current while its leave hook learns what follows.
  if (core->viewAction && core->viewAction->leaveHook) core->viewAction->leaveHook(record);
  // 6.
  const UiLinks& ui = GetUiLinks();
  if (Cwindow* line = ui.entryLine ? ui.entryLine() : nullptr) line->Hide();
  // 7.
  core->viewAction = record;
  if (record && record->openHook) {
    record->openHook(record);
    // An open hook that went on to another view leaves its record for the next time.
    if (core->viewAction == record) RestoreKeptViewRecord(core, record);
  }
  // 8.
  if (terminalHidden)
    if (Cwindow* terminal = ui.terminalWindow ? ui.terminalWindow() : nullptr) terminal->Show();
  return 1;
}

void ShowHome(CalcState* core) {
  if (!core) return;
  // Set before the switch, since the home view reads it when refreshed.
  core->persistent.casFlag = 0;
  SwitchHome();
}

int32_t ShowCasHome(CalcState* core) {
  if (!core) return 0;
  if (IsDisabledByExamMode(EXAM_FEATURE_CAS_GROUP)) {
    FlashUiError();
    return 0;
  }
  core->persistent.casFlag = 1;
  SwitchHome();
  return 1;
}

const char16_t* AppInstanceDisplayName(const CAppInstance* instance) {
  if (!instance) return u"";
  const AppRecord* record = instance->header.record;
  // A built-in app without a language text falls back to the stored name.
  if (instance->name[0] == APP_BUILT_IN_MARK && record)
    if (const char16_t* text = GetLangString(record->nameTextId)) return text;
  return instance->name;
}

const char16_t* AppInstanceDisplayName(const char16_t* text) { return text; }

void InstallViewSwitch() {
  // Starts from the installed table so that the other links survive.
  CoreLinks links = Links();
  links.switchViewAction = SwitchThroughLink;
  InstallCoreLinks(links);
}

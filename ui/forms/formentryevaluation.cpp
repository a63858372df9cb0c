// The core's evaluation of the typed entry, clipboard and recent entries as the forms reach them,
// and the window system's parts of the core's entry services.
#include "core/calcstate.h"
#include "core/entry/casentry.h"
#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/entry/fieldedit.h"
#include "language/printer/printer.h"
#include "ui/choosers/pastelist.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"

// Reads the current table, replaces just the core's entries and installs the result, so services
// that other folders installed earlier survive. Installing a fresh table instead would reset
// theirs to null.
void InstallFormEntryEvaluation() {
  FormServices s = GetFormServices();
  // The lambdas look at gCalcState when they are called, not when they are installed, so this may
  // run before the state exists; until then they return null or 0, or do nothing.
  s.evaluateEditLine = [](int32_t push) { return gCalcState ? CalcState::EvaluateEditLine(gCalcState, push) : nullptr; };
  s.enterCasEditLine = [](CalcValue** result) { return gCalcState ? EnterCasEditLine(gCalcState, result) : 0; };
  s.rpnEntryValue = []() { return gCalcState ? EvaluateRpnEntry(gCalcState) : nullptr; };
  s.parseEditLineName = [](FormNameRecord* record) {
    return gCalcState ? CalcState::ParseEditLineName(gCalcState, record) : 0;
  };
  s.pushRecentText = []() {
    if (gCalcState) CalcState::PushRecentText(gCalcState);
  };
  s.valueText = [](const CalcValue* value) { return value ? ObjectToText(value, -1, -1, -1) : nullptr; };
  s.clipboardSetText = [](const char16_t* text) {
    if (gCalcState) ClipboardSetText(gCalcState, text, 0, 0);
  };
  InstallFormServices(s);
  // The entry links are read, changed and put back in the same way.
  EntryLinks links = GetEntryLinks();
  links.flashCopyIcon = []() { FlashIcon(&IMAGE_COPY_ICON); };
  links.isDialogNavKey = IsDialogNavKey;
  InstallEntryLinks(links);
  InstallPasteListLinks();
}

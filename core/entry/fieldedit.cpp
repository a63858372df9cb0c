/*
 * Lets the entry line edit a field of a view. The key handler chooses between commit and cancel; a
 * commit evaluates the entry, checks its type, offers it to the target's store callback and, if
 * that accepts, records the text, closes the edit and lets the view refresh and move on. The value
 * stays owned here throughout, and a field that wants to keep it must hold its own reference.
 */
#include "core/entry/fieldedit.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/startup/startupservices.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/valuetree.h"
#include "numbers/values.h"

namespace {

constexpr uint32_t TEXT_INVALID_INPUT = 491;

void ShowInvalidInput() {
  const char16_t* text = GetLangString(TEXT_INVALID_INPUT);
  if (text && Startup().showTextMessageBox) Startup().showTextMessageBox(text);
}

bool EntryEmpty() {
  const char16_t* text = GetEntryLinks().text ? GetEntryLinks().text() : nullptr;
  return !text || !*text;
}

// Types outside this list, error values among them, are refused before the store callback sees
// them.
bool Storable(const CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
    case VALUE_INTEGER:
    case VALUE_COMPLEX:
    case VALUE_MATRIX:
    case VALUE_CALL: return true;
    default: return false;
  }
}

// The value the field receives: the RPN entry evaluated (what lands on level 1), or the entry line
// evaluated without pushing. Null when the RPN entry gave nothing.
CalcValue* EntryValue(CalcState* core) {
  // No push here: the text is recorded only after the field has accepted the value.
  if (!CalcState::IsRpnEntryActive(core)) return CalcState::EvaluateEditLine(core, 0);
  CalcValue* entry = GetEntryLinks().takeRpnEntry ? GetEntryLinks().takeRpnEntry() : nullptr;
  // An error entry is returned as it is, with no message from here; only an error from evaluating
  // it is shown below.
  if (!entry || ValueIsError(entry)) return entry;
  CalcValue* v = EvaluateReleasing(entry);
  if (ValueIsError(v)) ShowError(ErrorCodeOf(v));
  return v;
}

}  // namespace

void EndFieldEdit(CalcState*) {
  const EntryLinks& links = GetEntryLinks();
  if (links.endFieldEdit) links.endFieldEdit();
  if (links.restoreListSelection) links.restoreListSelection();
}

int32_t CommitEntryToField(CalcState* core, const FieldEditTarget* target) {
  if (EntryEmpty()) {
    EndFieldEdit(core);
    return 0;
  }
  CalcValue* v = EntryValue(core);
  // An error leaves the edit open, so the entry can be corrected and committed again.
  if (v && ValueIsError(v)) {
    ValueDestroyIfUnused(v);
    return 0;
  }
  // A missing or unsuitable value closes the edit, whereas a value refused by the store callback
  // leaves it open.
  if (!v || !Storable(v)) {
    if (v) ValueDestroyIfUnused(v);
    EndFieldEdit(core);
    ShowInvalidInput();
    return 0;
  }
  // Held during the callback, so a release inside it cannot destroy the value while it is in use.
  ValueAddRef(v);
  int32_t stored = target && target->store ? target->store(target->view, target->field, v) : 0;
  ValueDecRef(v);
  if (!stored) {
    ValueDestroyIfUnused(v);
    ShowInvalidInput();
    return 0;
  }
  // Destroys the value only if the field took no reference of its own.
  ValueDestroyIfUnused(v);
  CalcState::PushRecentText(core);
  EndFieldEdit(core);
  // A nonzero stored implies a non-null target, so no further check is needed here.
  if (target->refresh) target->refresh(target->view);
  if (target->nextField) target->nextField(target->view);
  return 1;
}

int32_t FieldEditKeyHandler(CalcState* core, const FieldEditTarget* target, const WindowEvent* key) {
  if (!key || key->type != EVENT_KEY) return 0;
  const EntryLinks& links = GetEntryLinks();
  uint8_t code = EventKeyCode(*key);
  bool commit = code == FIELD_KEY_ENTER;
  // ESC cancels only on an empty entry; with text present it is not treated as a cancel and goes
  // on to the checks below.
  bool cancel = code == FIELD_KEY_ON || (code == FIELD_KEY_ESC && EntryEmpty());
  if (commit || cancel) {
    // While this flag is set the key only triggers the redraw: it neither commits nor cancels, yet
    // counts as handled.
    if (links.flags && (links.flags() & ENTRY_LINE_SOFT_MENU_OPEN)) {
      if (links.redrawWithMenuBar) links.redrawWithMenuBar();
    } else if (commit) {
      CommitEntryToField(core, target);
    } else {
      EndFieldEdit(core);
    }
    return 1;
  }
  if (links.isDialogNavKey && links.isDialogNavKey(key)) {
    // Navigation keys are refused but still reported as handled, so the caller does not see them
    // as unused.
    if (Links().flashRefusalIcon) Links().flashRefusalIcon();
    return 1;
  }
  return 0;
}

// Editing a form's items in the shared entry line, and committing what was typed back into the
// current item.
#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formentries.h"
#include "ui/forms/formservices.h"
#include "ui/gfx/icons.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_ENTER = 30, KEY_CANCEL = 46;
constexpr uint32_t ENTRY_LINE_KEEP_ON_REFUSAL = 0x2;
constexpr uint32_t ENTRY_LINE_SPECIAL_MODE = 0x800;
constexpr uint8_t VALUE_ERROR = 5;
// Both rules stay off here, so a store selects the next edit field whatever the page's flags, and
// an error value does not bring the typed text back.
constexpr FormCommitRules FORM_OWN_COMMIT{};

bool RpnEntry() { return gCalcState && CalcState::IsRpnEntryActive(gCalcState); }

void ShowMessage(uint32_t textId) { ShowMessageBox(textId, nullptr, nullptr, 0); }

// Whether a code is listed in the groups of bits − 8 upward (a 0 group ends; none listed: any).
bool Accepts(uint32_t flags, uint32_t code, uint32_t bits) {
  // The groups start at bit 8, above the field's own flags, and hold code + 1 so that 0 can mark
  // the end. With bits = 4 and flags 0x3100 the groups are 1 and 3, which accept codes 0 and 2 and
  // refuse the rest.
  uint32_t groups = flags >> 8;
  if (groups == 0) return true;
  const uint32_t mask = (1u << bits) - 1;
  for (; groups & mask; groups >>= bits)
    if ((groups & mask) == code + 1) return true;
  return false;
}

// The value of what was typed: the RPN entry while it is active, else the home evaluation, which
// shows its own errors and, on success, adds the text to the recent texts.
CalcValue* EvaluateTyped() {
  // The caller releases the value. Null means there is nothing to store, also when the service is
  // not installed, and CommitTypedText then returns with the edit still open.
  const FormServices& s = GetFormServices();
  if (RpnEntry()) return s.rpnEntryValue ? s.rpnEntryValue() : nullptr;
  return s.evaluateEditLine ? s.evaluateEditLine(1) : nullptr;
}

void Release(CalcValue* v) {
  if (v) ValueRelease(v);
}

void EndEdit(Cdialog* form) {
  const FormServices& s = GetFormServices();
  if (s.endFieldEdit) s.endFieldEdit(form);
}

void Reject(Cdialog* form) {
  EndEdit(form);
  const uint32_t message = form->pendingRejection;
  // The id is cleared before the box is shown, so one rejection gives one message.
  form->pendingRejection = 0;
  if (message) ShowMessage(message);
}

// After a store: the form's own commit moves to the next field, ends the edit and accepts a page
// that accepts after each edit; the other moves on only when the page's flag 4 asks for it.
void Finish(Cdialog* form, const FormCommitRules& rules) {
  const bool flag4 = (form->page->flags & FORM_PAGE_ACCEPT_EACH_EDIT) != 0;
  if (!rules.nextFieldOnFlag4 || flag4) form->NextEditField();
  EndEdit(form);
  // A commit under nextFieldOnFlag4 returns here and so never reaches the deletion below.
  if (rules.nextFieldOnFlag4) {
    form->SetFlags(WINDOW_REDRAW, 1);
    return;
  }
  // A page without a close callback is accepted at once, and a callback that answers 0 keeps the
  // form open. The form may be gone after this line, so Finish has to be the last use of it on
  // every path of a commit.
  if (flag4 && form->IsPopup() && (!form->page->close || form->page->close(form, 1))) delete form;
}

// The form the entry line edits a field for, null when it edits none of a form's.
Cdialog* FieldEditForm() {
  const FormServices& s = GetFormServices();
  return s.fieldEditOwner ? dynamic_cast<Cdialog*>(s.fieldEditOwner()) : nullptr;
}

// The current item's kind picks the route: a choice is parsed, a numeric field evaluated to a
// real, an expression or name checked against the accepted codes, and other text stored as typed.
// Returning without Finish, Reject or EndEdit leaves the edit open for another try.
void CommitTypedText(Cdialog* form, const char16_t* typed, const FormCommitRules& rules) {
  const FormServices& s = GetFormServices();
  const uint32_t kind = form->state->currentKind, index = form->state->currentIndex;
  if (kind == FORM_ITEM_CHOICE && index < form->page->choiceCount) {
    form->SetChoice(ChoiceParseText(form->page->choices[index].entries, typed, form->state->choiceValues[index]));
    if (s.pushRecentText) s.pushRecentText();
    Finish(form, rules);
    return;
  }
  if (kind != FORM_ITEM_EDIT || index >= form->page->editFieldCount) return;
  const FormEditField& field = form->page->editFields[index];
  if (field.flags & FORM_EDIT_NUMERIC) {
    CalcValue* v = EvaluateTyped();
    if (!v) return;
    BcdReal real{};
    if (ValueTypeOf(v) == VALUE_ERROR) {
      // Its message was shown; the text that gave it comes back to be mended.
      if (rules.restoreTextOnError && s.setEntryText) s.setEntryText(typed);
      return Release(v);
    }
    // The value has no form as a real, so the typed text goes back into the entry line whatever
    // the rules say, and the edit stays open.
    if (!ObjectToBcd(v, &real)) {
      Release(v);
      if (s.setEntryText) s.setEntryText(typed);
      ShowMessage(TEXT_INVALID_INPUT);
      return;
    }
    Release(v);
    if (!form->StoreReal(real)) {
      Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
      // The entry line's flag decides whether a refused number ends the edit or may be corrected
      // in place; without an entry line the edit ends.
      if (!line || !line->HasFlag(ENTRY_LINE_KEEP_ON_REFUSAL)) EndEdit(form);
      const uint32_t message = form->pendingRejection;
      form->pendingRejection = 0;
      if (message) ShowMessage(message);
      return;
    }
    Finish(form, rules);
    return;
  }
  if (field.flags & FORM_EDIT_EXPRESSION) {
    CalcValue* v = EvaluateTyped();
    if (!v) return;
    if (ValueTypeOf(v) == VALUE_ERROR) return Release(v);
    // Value types are listed in 4-bit groups, the name kinds below in 5-bit groups, so the two
    // calls must keep different widths.
    if (!Accepts(field.flags, ValueTypeOf(v), 4)) {
      Release(v);
      ShowMessage(TEXT_INVALID_INPUT);
      return;
    }
    // During RPN entry the stored text is written from the evaluated value; otherwise, or when no
    // text comes back, it is what was typed. The result text is freed right after StoreText, so
    // the form must not keep this pointer.
    char16_t* resultText = RpnEntry() && s.valueText ? s.valueText(v) : nullptr;
    Release(v);
    form->StoreText(resultText ? resultText : typed);
    MemFree(resultText);
  } else if (field.flags & FORM_EDIT_NAME) {
    FormNameRecord record;
    if (!s.parseEditLineName || !s.parseEditLineName(&record)) return;
    if (!Accepts(field.flags, record.kind & NAME_KIND_MASK, 5)) {
      ShowMessage(TEXT_INVALID_INPUT);
      return;
    }
    form->StoreText(typed);
  } else {
    if (s.pushRecentText) s.pushRecentText();
    form->StoreText(typed);
  }
  // The text branches ignore StoreText's result and learn of a refusal from pendingRejection.
  // Reject ends the edit but does not move to the next field.
  if (form->pendingRejection) return Reject(form);
  Finish(form, rules);
}

}  // namespace

char16_t* FormRealText(const BcdReal& real) {
  if (real.kind == BCD_KIND_UNDEFINED) return nullptr;
  // A real is a value of type 0: the printer writes it in the current format and separators.
  BcdReal value = real;
  // Only the local copy gets the value header, so the field's own real stays as it is.
  value.refCount = 0;
  value.typeByte = 0;
  return ValueToShortText(reinterpret_cast<const CalcValue*>(&value));
}

// Turns the stored value into a text event and sends it the way typed text goes: the page's edit
// event may take it, else OnText starts the entry line with it.
void EditCurrentItem() {
  Cdialog* form = GetFocusedDialog();
  int32_t flag = 0;
  if (!form || !form->CurrentItemEditable(&flag)) return;
  const uint32_t kind = form->state->currentKind, index = form->state->currentIndex;
  std::u16string text;
  if (kind == FORM_ITEM_CHOICE) {
    text = ChoiceEntryText(form->page->choices[index].entries, form->state->choiceValues[index]);
  } else {
    const FormEditField& field = form->page->editFields[index];
    if (field.flags & FORM_EDIT_NUMERIC) {
      char16_t* t = FormRealText(form->state->editReals[index]);
      // At most 255 units of the number's text are taken over.
      if (t) text.assign(t, std::min<size_t>(std::char_traits<char16_t>::length(t), 255));
      MemFree(t);
    } else {
      const char16_t* t = form->GetTextField(index);
      text = t ? t : u"";
      // During RPN entry an expression is put in quotes: x+1 becomes 'x+1', and an empty field
      // gives two quotes.
      if ((field.flags & FORM_EDIT_EXPRESSION) && RpnEntry()) text = u"'" + text + u"'";
    }
  }
  WindowEvent request = MakeTextEvent(text.c_str());
  // The item is packed with its index in the low byte and its kind above it: kind 2, index 3 gives
  // 0x203.
  if (!form->Event(FORM_EVENT_EDIT, reinterpret_cast<intptr_t>(&request), intptr_t(index | kind << 8)))
    form->OnText(&request);
}

int32_t Cdialog::BeginEdit(void* record) {
  int32_t flag = 0;
  if (!valid_ || !CurrentItemEditable(&flag)) return 0;
  const FormServices& s = GetFormServices();
  if (Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr)
    line->SetFlags(ENTRY_LINE_SPECIAL_MODE, 0);
  if (s.beginFieldEdit)
    s.beginFieldEdit(this, nullptr, FormEditKeyHook, static_cast<WindowEvent*>(record), flag, EditLineTop(), 0, 1);
  return 1;
}

int32_t Cdialog::OnText(WindowEvent* event) {
  if (!valid_ || !HasItems()) return 0;
  // The entry line comes first. A choice that is not editable there takes the event's text
  // directly as its new value.
  if (BeginEdit(event) == 1) return 1;
  const uint32_t index = state->currentIndex;
  if (state->currentKind == FORM_ITEM_CHOICE && index < page->choiceCount) {
    SetChoice(ChoiceParseText(page->choices[index].entries, EventText(*event), state->choiceValues[index]));
    return 1;
  }
  return 0;
}

// Acts on key events in phase 1 only; 1 means the key is used up and 0 passes it on.
int32_t FormEditKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || event->type != EVENT_KEY) return 0;
  const uint8_t code = EventKeyCode(*event);
  const FormServices& s = GetFormServices();
  const UiLinks& ui = GetUiLinks();
  if (code == KEY_ENTER) {
    FormCommitEdit();
    return 1;
  }
  // Escape ends the edit only when the entry line is empty; with text in it the key goes on to the
  // tests below.
  if (code == KEY_CANCEL || (code == KEY_ESCAPE && s.entryTextEmpty && s.entryTextEmpty())) {
    // While temporary soft keys are up, the first cancel only removes them and the edit goes on;
    // the next one ends the edit.
    if (ui.softKeysTemporary && ui.softKeysTemporary()) {
      if (ui.popSoftKeySet) ui.popSoftKeySet(1);
      if (Cwindow* line = ui.entryLine ? ui.entryLine() : nullptr) line->SetFlags(WINDOW_REDRAW, 1);
      return 1;
    }
    if (s.endFieldEdit) s.endFieldEdit(s.fieldEditOwner ? s.fieldEditOwner() : nullptr);
    return 1;
  }
  // Navigation keys are refused, so the form's current item cannot change by them while the typed
  // text still waits to be committed to it.
  if (IsDialogNavKey(event)) {
    FlashUiError();
    return 1;
  }
  return 0;
}

void FormCommitEdit() {
  Cdialog* form = FieldEditForm();
  if (form && form->page->commitEdit) return form->page->commitEdit();
  CommitEntryLine(FORM_OWN_COMMIT);
}

void CommitEntryLine(const FormCommitRules& rules) {
  const FormServices& s = GetFormServices();
  Cdialog* form = FieldEditForm();
  if (!form) return;
  char16_t* typed = s.entryText ? s.entryText() : nullptr;
  // A missing text is committed as an empty one. The commit may delete the form, so only the
  // text's own copy is touched afterwards.
  CommitTypedText(form, typed ? typed : u"", rules);
  MemFree(typed);
}

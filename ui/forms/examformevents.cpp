/*
 * Edits the exam-mode settings through one file-local model. When the page is built the event
 * handler loads the model and shows it; each later change is stored in the model first, then
 * passed on to ExamConfigForm::Change, and the items are shown again when the configuration itself
 * changed. The chooser's actions, the confirmation boxes and the Start key work on the same model,
 * so they see what the form last stored. Pages and the name field's timer hook come from outside
 * through setters and are tested for null before use.
 */
#include "ui/forms/examformevents.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/menus/chooseritems.h"
#include "core/stringutil.h"
#include "core/testmode.h"
#include "core/testmodeconfiguration.h"
#include "numbers/values.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/gfx/imageset.h"
#include "ui/forms/stringchoices.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/examactions.h"
#include "ui/services/textservices.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t NAME_FIELD = 0, PASSWORD_FIELD = 1;

// Shared by the page, the Start key and the delete and reset boxes, so a change made through one
// is seen by the others.
ExamConfigForm g_model;
const FormPage* g_newConfigurationPage = nullptr;
const FormPage* g_programNamePage = nullptr;
WindowEventHook g_nameTimerHook = nullptr;

// The event packs the item into b: kind in bits 8 to 15, index in bits 0 to 7. So 0x201 is kind 2,
// index 1, the password field.
uint32_t KindOf(intptr_t b) { return uint32_t(b) >> 8 & 0xFF; }
uint32_t IndexOf(intptr_t b) { return uint32_t(b) & 0xFF; }

// The model's values on the items the page has.
void ShowModel(Cdialog* form) {
  const FormPage* p = form->page;
  FormPageState* s = form->state;
  if (p->checkBoxCount > 0) form->ForceCheck(0, g_model.erase);
  if (p->checkBoxCount > 1) form->ForceCheck(1, g_model.blink);
  // The order must match EXAM_CHOICES and the choice indexes in FieldOf, or a value would appear
  // under the wrong label.
  const uint32_t values[] = {uint32_t(g_model.configuration), uint32_t(g_model.timeout), uint32_t(g_model.angle)};
  for (uint32_t i = 0; i < p->choiceCount && i < 3; ++i) s->choiceValues[i] = values[i];
  // The name field is left alone here; it is an input for a new name and has no value in the
  // model.
  if (p->editFieldCount > PASSWORD_FIELD) form->SetTextField(PASSWORD_FIELD, g_model.password);
  // The choice values were written straight into the form's state, so the redraw is requested
  // here.
  form->flags |= WINDOW_REDRAW;
}

// The item of event 3 as the model's field; −1 for none.
int32_t FieldOf(intptr_t b) {
  // For example 0x102 splits into kind 1, index 2 and gives the angle field, while the name field,
  // 0x200, gives −1.
  const uint32_t kind = KindOf(b), index = IndexOf(b);
  if (kind == 0) return index == 0 ? EXAM_FIELD_ERASE : index == 1 ? EXAM_FIELD_BLINK : -1;
  if (kind == FORM_ITEM_CHOICE)
    return index == 0 ? EXAM_FIELD_CONFIGURATION : index == 1 ? EXAM_FIELD_TIMEOUT : index == 2 ? EXAM_FIELD_ANGLE : -1;
  if (kind == FORM_ITEM_EDIT && index == PASSWORD_FIELD) return EXAM_FIELD_PASSWORD;
  return -1;
}

// The meaning of a depends on the field: a state for check boxes, an entry index for choices, and
// the address of UTF-16 text for the password.
void TakeChange(int32_t field, intptr_t a) {
  switch (field) {
    case EXAM_FIELD_ERASE: g_model.erase = a ? 1 : 0; break;
    case EXAM_FIELD_BLINK: g_model.blink = a ? 1 : 0; break;
    case EXAM_FIELD_CONFIGURATION: g_model.configuration = int32_t(a); break;
    case EXAM_FIELD_TIMEOUT: g_model.timeout = int32_t(a); break;
    case EXAM_FIELD_ANGLE: g_model.angle = int32_t(a); break;
    case EXAM_FIELD_PASSWORD:
      // Clearing the whole buffer first leaves no tail of a longer earlier password; with a null
      // text the password stays empty.
      std::memset(g_model.password, 0, sizeof g_model.password);
      if (a) WideCopyN(g_model.password, reinterpret_cast<const char16_t*>(a), EXAM_PASSWORD_ENTRY_MAX + 1);
      break;
    default: break;
  }
}

// The box's answer is handed on unexamined, so what each button does is decided in
// ExamConfigDelete.
int32_t ConfirmDelete(Cwindow*, int32_t result, void*) {
  ExamConfigDelete(&g_model, result);
  return 1;
}
int32_t ConfirmReset(Cwindow*, int32_t result, void*) {
  ExamConfigResetDefault(&g_model, result);
  return 1;
}

void ShowMessage(uint32_t textId, MessageBoxCallback callback, int32_t withCancel) {
  CMessageBox::ShowText(GetLangString(textId), nullptr, callback, withCancel);
}

// A name typed into the name field: the prompt's rule; an accepted name empties the field again.
void TakeNewName(Cdialog* form, const char16_t* name) {
  // A refused name returns early, which leaves the typed text in the field.
  if (!ExamConfigNewName(&g_model, name, 1)) return;
  form->SetTextField(NAME_FIELD, u"");
  // The accepted name is now the selected configuration, so the choice has to show it.
  ShowModel(form);
}

// ---- The exam-mode pages ----

constexpr uint32_t TEXT_START_KEY = 122;

const char16_t* ConfigurationText(CChoose2*, int32_t index, int32_t) {
  const char16_t* name = gCalcState ? ExamConfigItemText(gCalcState, index) : nullptr;
  return name ? name : u"";
}
int32_t ConfigurationCount(CChoose2*, const TChooseItem*) { return gCalcState ? gCalcState->examConfigCount : 0; }
// One row object serves all entries: the text callback receives the index, so the row itself holds
// nothing that differs between configurations.
TChooseItem g_configurationRow = [] {
  TChooseItem row;
  row.InitText();
  row.entryText = ConfigurationText;
  return row;
}();
TChooseItem* ConfigurationRow(CChoose2*, int32_t) { return &g_configurationRow; }
// The count is asked for through a callback and read from gCalcState each time, so added or
// deleted configurations need no rebuilding of this list.
const TChooseItem CONFIGURATIONS = [] {
  TChooseItem list;
  list.InitList();
  list.getEntry = ConfigurationRow;
  list.getCount = ConfigurationCount;
  return list;
}();
// An index outside the table, such as −1 or the count itself, gives an empty label instead of
// reading past the array.
const NumberedChoices TIMEOUTS{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                                 return i >= 0 && i < EXAM_TIMEOUT_CHOICE_COUNT ? EXAM_TIMEOUT_CHOICES[i].label : u"";
                               },
                               EXAM_TIMEOUT_CHOICE_COUNT};
const NumberedChoices ANGLES{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                               return i >= 0 && i < EXAM_ANGLE_CHOICE_COUNT ? EXAM_ANGLE_CHOICE_LABELS[i] : u"";
                             },
                             EXAM_ANGLE_CHOICE_COUNT};

// Starting at 141 with width 172, a choice ends at 313, the same right edge that Field computes
// for edit fields.
FormChoice Choice(int32_t y, const TChooseItem* entries, const char16_t* label, const char16_t* help) {
  FormChoice c;
  c.x = 141, c.y = y, c.width = 172;
  c.entries = entries;
  c.label.literal = label;
  c.helpText = help;
  return c;
}
FormCheckBox Box(int32_t x, const char16_t* label, const char16_t* help) {
  FormCheckBox b;
  b.x = x, b.y = 102;
  b.label.literal = label;
  b.helpText = help;
  return b;
}
// The width fills the row up to 313: a field at 141 is 172 wide, the one at 190 is 123 wide.
FormEditField Field(int32_t x, int32_t y, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = 313 - x;
  f.defaultText = u"";
  f.label.literal = label;
  f.helpText = help;
  return f;
}

constexpr const char16_t* PASSWORD_HELP = u"Enter the password to exit exam mode";
// The position in this array is the choice index reported in events, so reordering it means
// changing ShowModel and FieldOf too.
const FormChoice EXAM_CHOICES[] = {
    Choice(24, &CONFIGURATIONS, u"Configuration", u"Choose exam mode configuration"),
    Choice(50, &TIMEOUTS.list, u"Timeout", u"How long until the calculator exits exam mode"),
    Choice(76, &ANGLES.list, u"Default Angle", u"Default angle measure for exam mode"),
};
const FormCheckBox EXAM_BOXES[] = {Box(141, u"Erase memory", u"Erase memory before exam mode"),
                                   Box(282, u"Blink LED", u"Blink LED while in exam mode")};
// The prompt's title is longer than the other labels.
const FormEditField EXAM_FIELDS[] = {Field(190, 128, u"New Exam Configuration", u"Enter name for new exam configuration"),
                                     Field(141, 154, u"Password", PASSWORD_HELP)};
// LeaveKeyAction recognises the active exam page by the address of this array, so the page must
// keep pointing at it.
const FormEditField ACTIVE_FIELDS[] = {Field(141, 24, u"Password", PASSWORD_HELP)};

const FormPage EXAM_MODE_PAGE = [] {
  FormPage p;
  p.choiceCount = 3;
  p.choices = EXAM_CHOICES;
  p.checkBoxCount = 2;
  p.checkBoxes = EXAM_BOXES;
  p.editFieldCount = 2;
  p.editFields = EXAM_FIELDS;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = ExamFormEvents;
  return p;
}();
// The password is edit field 0 on this page, not PASSWORD_FIELD, and the page has its own event
// callback; FieldOf would take it for the name field.
const FormPage EXAM_ACTIVE_PAGE = [] {
  FormPage p;
  p.editFieldCount = 1;
  p.editFields = ACTIVE_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = ExamPasswordFormEvent;
  return p;
}();

void StartKeyAction(const SoftKey*, int32_t) { ExamModeStartCommand(&g_model); }
void LeaveKeyAction(const SoftKey*, int32_t) {
  const Cdialog* form = GetFocusedDialog();
  // The field array's address tells the pages apart. With no focused dialog, or one on another
  // page, the password form is opened instead.
  if (form && form->page && form->page->editFields == ACTIVE_FIELDS)
    LeaveExamMode();
  else
    ExamExitDialog();
}
const SoftKey CONFIG_KEY{nullptr, 0, {u'C', u'o', u'n', u'f', u'i', u'g'}, ExamConfigKeyAction, nullptr};
const SoftKey START_KEY{ExamStartKeyLabel, TEXT_START_KEY, {}, StartKeyAction, nullptr};
const SoftKey LEAVE_KEY{nullptr, TEXT_OK_KEY, {}, LeaveKeyAction, nullptr};

// The form's keys with the last two replaced.
SoftKeySet WithLastKeys(const SoftKey* fifth, const SoftKey* sixth) {
  // Works on a copy, so the form's shared key set keeps its own last two keys.
  SoftKeySet set = *FormSoftKeys();
  set.keys[4] = fifth;
  set.keys[5] = sixth;
  return set;
}

}  // namespace

ExamConfigForm* ExamFormModel() { return &g_model; }
const FormPage* ExamModePage() { return &EXAM_MODE_PAGE; }
const FormPage* ExamActivePage() { return &EXAM_ACTIVE_PAGE; }
const SoftKeySet* ExamModePageKeys() {
  // Built at the first call and kept, so the returned pointer stays valid; the form's keys are
  // copied just that once.
  static const SoftKeySet keys = WithLastKeys(&CONFIG_KEY, &START_KEY);
  return &keys;
}
const SoftKeySet* ExamModeKeys() {
  static const SoftKeySet keys = WithLastKeys(nullptr, &LEAVE_KEY);
  return &keys;
}
void SetExamFormPages(const FormPage* newConfiguration) { g_newConfigurationPage = newConfiguration; }
void SetProgramNameFormPage(const FormPage* page) { g_programNamePage = page; }
void SetExamNameTimerHook(WindowEventHook hook) { g_nameTimerHook = hook; }

int32_t ExamFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      // Loading comes first, since ShowModel copies whatever the model holds at that moment.
      ExamConfigForm::Load(&g_model);
      ShowModel(form);
      return 1;
    case FORM_EVENT_PAGE_BACK:
    case FORM_EVENT_PAGE_FORWARD:
      // The neighbouring pages have no use for Config and Start, so the standard keys return
      // before paging; 0 lets the paging go on.
      SetSoftKeys(FormSoftKeys());
      return 0;
    case FORM_EVENT_CHANGED: {
      // Must come before FieldOf, which has no model field for the name and would make the event
      // end without effect.
      if (KindOf(b) == FORM_ITEM_EDIT && IndexOf(b) == NAME_FIELD) {
        TakeNewName(form, reinterpret_cast<const char16_t*>(a));
        return 1;
      }
      const int32_t field = FieldOf(b);
      if (field < 0) return 1;
      TakeChange(field, a);
      // The new value is already in the model here; Change is told just which field it was.
      ExamConfigForm::Change(&g_model, field);
      if (field == EXAM_FIELD_CONFIGURATION) ShowModel(form);
      return 1;
    }
    // The hook is chosen anew at each edit start, so the name field's hook does not carry over to
    // the password field. Returning 0 leaves the edit itself to the form.
    case FORM_EVENT_EDIT:
      // Without a hook of its own the name field keeps the line's.
      if (form->state->currentKind == FORM_ITEM_EDIT && form->state->currentIndex == NAME_FIELD && g_nameTimerHook)
        SetEntryTimerHook(g_nameTimerHook);
      else
        RestoreEntryTimerHook();
      return 0;
    default:
      return 0;
  }
}

// Codes other than a pick go back unchanged; a pick is used up here and gives 0.
int32_t ExamChooserPick(CChoose2* chooser, int32_t code, intptr_t index) {
  if (code != CHOOSE_PICK) return code;
  // The chooser is closed before a form or message box opens.
  if (chooser) CloseChoosers(chooser);
  if (index == 0) {
    if (FreeUserMemory() == 0) {
      ShowMessage(TEXT_INSUFFICIENT_MEMORY, nullptr, 0);
      return 0;
    }
    // The timer hook is installed only once the form exists; a missing page or a failed creation
    // leaves the current hook in place.
    if (g_newConfigurationPage &&
        CreateForm(g_newConfigurationPage, reinterpret_cast<uintptr_t>(ExamConfigForm::Current(&g_model))) &&
        g_nameTimerHook)
      SetEntryTimerHook(g_nameTimerHook);
    return 0;
  }
  if (index == 1) {
    // The default configuration is entry 0; every later one is the user's own.
    if (g_model.configuration > 0)
      ShowMessage(TEXT_CONFIRM_DELETE_EXAM, ConfirmDelete, 1);
    else
      ShowMessage(TEXT_CONFIRM_RESET_EXAM, ConfirmReset, 1);
  }
  return 0;
}

// Sets the model alone: nothing is loaded and no open form is redrawn.
void ExamSelectConfig(int32_t index) { g_model.configuration = index; }
int32_t ExamSelectedConfig() { return g_model.configuration; }
// Replaces the whole options byte, so a caller changing one flag must pass the others along.
void ExamConfigSetFlags(ExamConfig* config, uint8_t value) {
  if (config) config->options = value;
}

void OpenProgramNameForm(int32_t mode) {
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS)) {
    FlashUiError();
    return;
  }
  const ProgramCatalogEntry* entry = SelectedProgramEntry();
  // An entry exactly as large as the free memory is refused too: 1000 bytes do not pass with 1000
  // free. Without a selected entry there is no size to check.
  if (mode == 0 && entry && entry->size >= FreeUserMemory()) {
    ShowMessage(TEXT_INSUFFICIENT_MEMORY, nullptr, 0);
    return;
  }
  if (!g_programNamePage) return;
  // With no entry selected the address part is zero, so the user data is the mode alone.
  Cdialog* form = CreateForm(g_programNamePage, reinterpret_cast<uintptr_t>(entry) + uintptr_t(mode));
  if (form && entry) form->SetTextField(0, entry->name);
}

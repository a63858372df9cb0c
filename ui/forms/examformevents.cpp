#include "ui/forms/examformevents.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "numbers/values.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/textservices.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t NAME_FIELD = 0, PASSWORD_FIELD = 1;

ExamConfigForm g_model;
const FormPage* g_newConfigurationPage = nullptr;
const FormPage* g_programNamePage = nullptr;
WindowEventHook g_nameTimerHook = nullptr;

uint32_t KindOf(intptr_t b) { return uint32_t(b) >> 8 & 0xFF; }
uint32_t IndexOf(intptr_t b) { return uint32_t(b) & 0xFF; }

// The model's values on the items the page has.
void ShowModel(Cdialog* form) {
  const FormPage* p = form->page;
  FormPageState* s = form->state;
  if (p->checkBoxCount > 0) form->ForceCheck(0, g_model.erase);
  if (p->checkBoxCount > 1) form->ForceCheck(1, g_model.blink);
  const uint32_t values[] = {uint32_t(g_model.configuration), uint32_t(g_model.timeout), uint32_t(g_model.angle)};
  for (uint32_t i = 0; i < p->choiceCount && i < 3; ++i) s->choiceValues[i] = values[i];
  if (p->editFieldCount > PASSWORD_FIELD) form->SetTextField(PASSWORD_FIELD, g_model.password);
  form->flags |= WINDOW_REDRAW;
}

// The item of event 3 as the model's field; −1 for none.
int32_t FieldOf(intptr_t b) {
  const uint32_t kind = KindOf(b), index = IndexOf(b);
  if (kind == 0) return index == 0 ? EXAM_FIELD_ERASE : index == 1 ? EXAM_FIELD_BLINK : -1;
  if (kind == FORM_ITEM_CHOICE)
    return index == 0 ? EXAM_FIELD_CONFIGURATION : index == 1 ? EXAM_FIELD_TIMEOUT : index == 2 ? EXAM_FIELD_ANGLE : -1;
  if (kind == FORM_ITEM_EDIT && index == PASSWORD_FIELD) return EXAM_FIELD_PASSWORD;
  return -1;
}

void TakeChange(int32_t field, intptr_t a) {
  switch (field) {
    case EXAM_FIELD_ERASE: g_model.erase = a ? 1 : 0; break;
    case EXAM_FIELD_BLINK: g_model.blink = a ? 1 : 0; break;
    case EXAM_FIELD_CONFIGURATION: g_model.configuration = int32_t(a); break;
    case EXAM_FIELD_TIMEOUT: g_model.timeout = int32_t(a); break;
    case EXAM_FIELD_ANGLE: g_model.angle = int32_t(a); break;
    case EXAM_FIELD_PASSWORD:
      std::memset(g_model.password, 0, sizeof g_model.password);
      if (a) WideCopyN(g_model.password, reinterpret_cast<const char16_t*>(a), EXAM_PASSWORD_ENTRY_MAX + 1);
      break;
    default: break;
  }
}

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

}  // namespace

ExamConfigForm* ExamFormModel() { return &g_model; }
void SetExamFormPages(const FormPage* newConfiguration) { g_newConfigurationPage = newConfiguration; }
void SetProgramNameFormPage(const FormPage* page) { g_programNamePage = page; }
void SetExamNameTimerHook(WindowEventHook hook) { g_nameTimerHook = hook; }

int32_t ExamFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      ExamConfigForm::Load(&g_model);
      ShowModel(form);
      return 1;
    case FORM_EVENT_PAGE_BACK:
    case FORM_EVENT_PAGE_FORWARD:
      SetSoftKeys(FormSoftKeys());
      return 0;
    case FORM_EVENT_CHANGED: {
      const int32_t field = FieldOf(b);
      if (field < 0) return 1;
      TakeChange(field, a);
      ExamConfigForm::Change(&g_model, field);
      if (field == EXAM_FIELD_CONFIGURATION) ShowModel(form);
      return 1;
    }
    case FORM_EVENT_EDIT:
      if (form->state->currentKind == FORM_ITEM_EDIT && form->state->currentIndex == NAME_FIELD)
        SetEntryTimerHook(g_nameTimerHook);
      else
        RestoreEntryTimerHook();
      return 0;
    default:
      return 0;
  }
}

int32_t ExamChooserPick(CChoose2* chooser, int32_t code, intptr_t index) {
  if (code != CHOOSE_PICK) return code;
  if (chooser) CloseChoosers(chooser);
  if (index == 0) {
    if (FreeUserMemory() == 0) {
      ShowMessage(TEXT_INSUFFICIENT_MEMORY, nullptr, 0);
      return 0;
    }
    if (g_newConfigurationPage &&
        CreateForm(g_newConfigurationPage, reinterpret_cast<uintptr_t>(ExamConfigForm::Current(&g_model))))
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

void ExamSelectConfig(int32_t index) { g_model.configuration = index; }
int32_t ExamSelectedConfig() { return g_model.configuration; }
void ExamConfigSetFlags(ExamConfig* config, uint8_t value) {
  if (config) config->options = value;
}

void OpenProgramNameForm(int32_t mode) {
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS)) {
    FlashUiError();
    return;
  }
  const ProgramCatalogEntry* entry = SelectedProgramEntry();
  if (mode == 0 && entry && entry->size >= FreeUserMemory()) {
    ShowMessage(TEXT_INSUFFICIENT_MEMORY, nullptr, 0);
    return;
  }
  if (!g_programNamePage) return;
  Cdialog* form = CreateForm(g_programNamePage, reinterpret_cast<uintptr_t>(entry) + uintptr_t(mode));
  if (form && entry) form->SetTextField(0, entry->name);
}

/*
 * Keeps the Num Setup form's NumType choice equal to a word in the current app's state, and copies
 * a proposed start and step into the app and the form once the user agrees. NumSetupFormEvents
 * shows the word when the form is built and writes it back through WriteNumType. The copy runs
 * from ShowNumSetupCopy through CopyAnswered to ApplyNumSetupCopy, which looks up the app and the
 * focused form again when the answer arrives.
 */
#include "apps/framework/numsetupform.h"

#include <string>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t NUM_TYPE_CHOICE = 0;
constexpr uint32_t START_FIELD = 0;
constexpr uint32_t STEP_FIELD = 1;

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

int32_t CopyAnswered(Cwindow*, int32_t result, void*) {
  ApplyNumSetupCopy(result == MESSAGE_OK ? 1 : 0);
  return 1;
}

// The NumType word's byte offset in the app's state block; false for an app without one.
bool NumTypeOffset(const CAppInstance* app, uint32_t* offset) {
  // State words are 4 bytes wide, so word 3 lies at byte offset 12.
  uint32_t word = 0;
  if (!app || !NumSetupNumTypeWord(app->header.appIndex, &word)) return false;
  *offset = 4 * word;
  return true;
}

void WriteNumType(uint32_t value) {
  CAppInstance* app = CurrentApp();
  uint32_t offset = 0;
  if (!NumTypeOffset(app, &offset)) return;
  if (void* state = CAppInstance::StateForChange(app)) SetStateWordAt(state, offset, value);
}

uint32_t DefaultNumType(CAppInstance* app, uint32_t offset) {
  const void* defaults = CAppInstance::DefaultState(app);
  return defaults ? StateWordAt(defaults, offset) : 0;
}

}  // namespace

CMessageBox* ShowNumSetupCopy() {
  const std::u16string text = NumSetupCopyText(CurrentApp());
  if (text.empty()) return nullptr;
  return CMessageBox::ShowText(text.c_str(), nullptr, CopyAnswered, 1);
}

void ApplyNumSetupCopy(int32_t confirmed) {
  Cdialog* form = GetFocusedDialog();
  CAppInstance* app = CurrentApp();
  BcdReal start{}, step{};
  // The chain stops at the first failure, so the form's fields change only after the app has taken
  // the values.
  if (!confirmed || !form || !NumSetupCopyValues(app, &start, &step) || !CopyNumSetupValues(app)) return;
  form->SetRealField(START_FIELD, start);
  form->SetRealField(STEP_FIELD, step);
}

int32_t NumSetupFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = CurrentApp();
  uint32_t offset = 0;
  if (!form || !form->state || !NumTypeOffset(app, &offset)) return 0;
  // The choice flag is tested with the index, because edit field 0 has the same index as this
  // choice.
  const bool numType = (uint32_t(b) & FORM_INDEX_CHOICE) && (uint32_t(b) & 0xFF) == NUM_TYPE_CHOICE;
  switch (event) {
    case FORM_EVENT_BUILT:
      if (const void* state = CAppInstance::State(app)) form->state->choiceValues[NUM_TYPE_CHOICE] = StateWordAt(state, offset);
      form->flags |= WINDOW_REDRAW;
      return 1;
    case FORM_EVENT_CHANGED:
      if (!numType) return 0;
      WriteNumType(uint32_t(a));
      return 1;
    case FORM_EVENT_RESET_ITEM:
      // A reset packs b differently: the item type in bits 8 to 15, the index in bits 0 to 7.
      if ((uint32_t(b) >> 8 & 0xFF) != FORM_ITEM_CHOICE || (uint32_t(b) & 0xFF) != NUM_TYPE_CHOICE) return 0;
      form->SelectItem(FORM_ITEM_CHOICE, NUM_TYPE_CHOICE);
      form->SetChoice(DefaultNumType(app, offset));  // which reports the change, written back there
      return 1;
    case FORM_EVENT_CLEARED:
      form->state->choiceValues[NUM_TYPE_CHOICE] = DefaultNumType(app, offset);
      // The choice was set directly above, not through SetChoice, so the app's word needs its own
      // write.
      WriteNumType(DefaultNumType(app, offset));
      return 1;
    default:
      return 0;
  }
}

/*
 * Shows a two-field form for a timed run and passes its values to the stream model. The
 * application state holds the values: an edit is checked by ExperimentValueValid, written to the
 * state, and then ArmTimedRun derives the model's milliseconds and sample count from it. Opening
 * the form stops a collection in progress. The form lives in g_form, with a second pointer in the
 * calculator state that has to be cleared before the form is deleted.
 */
#include "apps/stats/dederizuzovo/experimentform.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerapp.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "numbers/dcboperationsc.h"
#include "ui/forms/dialog.h"

namespace {

constexpr uint32_t HELP_STREAMER = 345;
constexpr uint32_t MESSAGE_INVALID_INPUT = LANG_ERROR_MESSAGE_BASE + 24;  // "Error: Invalid input"
constexpr uint32_t FIELD_LENGTH = 0, FIELD_SAMPLES = 1;
// Indexed by field number, so the order has to match FIELDS as well as the two constants above.
constexpr uint32_t FIELD_OFFSETS[2] = {STATE_LENGTH, STATE_SAMPLES};

Cdialog* g_form = nullptr;

constexpr FormEditField Field(int32_t y, const char16_t* label, const char16_t* help) {
  FormEditField f{};
  f.x = 110;
  f.y = y;
  f.width = 150;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

constexpr FormEditField FIELDS[2] = {
    Field(40, u"Length", u"Enter length of experiment (s)"),
    Field(70, u"Samples", u"Enter number of samples"),
};

// Returns the current app only if its index is 14; the state offsets used here would not fit
// another app's block.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == 14 ? app : nullptr;
}

void LoadFields(Cdialog* form) {
  CAppInstance* app = App();
  const auto* state = app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
  if (!form || !state) return;
  for (uint32_t i = 0; i < 2; ++i) form->SetRealField(i, StateReal(state, FIELD_OFFSETS[i]));
  form->flags |= WINDOW_REDRAW;
}

// The form's values onto the model: a timed run armed when its option is on, else disarmed.
void ArmTimedRun() {
  CAppInstance* app = App();
  CStreamData* m = StreamerModel();
  const auto* state = app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
  if (!m || !state) return;
  // A sample count of 0 is what marks the run as disarmed.
  if (!m->timedRunOption) {
    m->timedRunSamples = 0;
    return;
  }
  const BcdReal thousand = IntToBcdValue(1000), length = StateReal(state, STATE_LENGTH);
  const BcdReal samples = StateReal(state, STATE_SAMPLES);
  BcdReal ms;
  BcdMulRound(&length, &thousand, &ms);
  // Seconds become milliseconds, 5 giving 5000. A very short length such as 0.0001 s would come to
  // 0, so 1 is the least.
  m->lengthMs = uint32_t(std::max(1, BcdToIntSaturating(&ms)));
  // Clamped again although the form validates, since the stored state may not have come through
  // the form.
  m->timedRunSamples = uint32_t(std::clamp(BcdToIntSaturating(&samples), 10, 999));
}

int32_t Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form) return 0;
  // The low byte is the field's index; higher bits carry flags such as FORM_INDEX_EDIT.
  const uint32_t index = uint32_t(b) & 0xFF;
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadFields(form);
      return 1;
    case FORM_EVENT_VALIDATE:
      if (!a || index >= 2) return 1;
      if (ExperimentValueValid(index, *reinterpret_cast<const BcdReal*>(a))) return 1;
      // Returning 0 refuses the value, and the pending message tells the user why.
      form->pendingRejection = MESSAGE_INVALID_INPUT;
      return 0;
    case FORM_EVENT_CHANGED: {
      CAppInstance* app = App();
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !a || index >= 2 || !app) return 0;
      if (auto* state = static_cast<uint8_t*>(CAppInstance::StateForWrite(app)))
        SetStateReal(state, FIELD_OFFSETS[index], *reinterpret_cast<const BcdReal*>(a));
      // Comes after the store, because it reads both values back from the state.
      ArmTimedRun();
      return 1;
    }
    // Clearing restores 5 seconds and 100 samples. They are written first, as LoadFields and
    // ArmTimedRun both read the state.
    case FORM_EVENT_CLEARED: {
      CAppInstance* app = App();
      if (auto* state = app ? static_cast<uint8_t*>(CAppInstance::StateForWrite(app)) : nullptr) {
        SetStateReal(state, STATE_LENGTH, IntToBcdValue(5));
        SetStateReal(state, STATE_SAMPLES, IntToBcdValue(100));
      }
      LoadFields(form);
      ArmTimedRun();
      return 1;
    }
    default:
      return 0;
  }
}

constexpr FormPage MakePage() {
  FormPage p{};
  p.editFieldCount = 2;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = Events;
  p.helpTopic = HELP_STREAMER;
  p.title = [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Experiment"; };
  return p;
}
const FormPage PAGE = MakePage();

}  // namespace

// A length may be fractional, so 0.5 passes and 0 does not; a sample count of 10.5 is refused.
// Infinite and undefined values are ruled out before any comparison.
bool ExperimentValueValid(uint32_t field, const BcdReal& value) {
  if (!BcdIsFinite(&value)) return false;
  if (field == FIELD_LENGTH) return BcdGreater(&value, &kBcdZero);
  if (field != FIELD_SAMPLES || !BcdIsInteger(&value)) return false;
  // Saturating keeps a huge number large, so it cannot wrap round into the accepted range.
  const int32_t n = BcdToIntSaturating(&value);
  return n >= 10 && n <= 999;
}

Cdialog* ExperimentForm() { return g_form; }

int32_t OpenExperimentForm(const AppViewEntry*) {
  if (!App() || !Cdialog::DescriptionFits(&PAGE)) return 0;
  // The view makes the model if needed and ends a run in progress.
  if (CStreamData* m = StreamerEnsureModel(); m && m->collecting) m->RequestStop();
  delete g_form;
  g_form = new Cdialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, &PAGE, 0);
  if (gCalcState) gCalcState->viewWindow = g_form;
  return 1;
}

void LeaveExperimentForm(const AppViewEntry*) {
  // The shared pointer is cleared before the form is deleted so that it does not dangle, and only
  // if it still points to this form.
  if (gCalcState && gCalcState->viewWindow == g_form) gCalcState->viewWindow = nullptr;
  delete g_form;
  g_form = nullptr;
}

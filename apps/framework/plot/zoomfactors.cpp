/*
 * Runs the form that edits the current app's X and Y zoom factors and its Recenter bit, all kept
 * in the app's state, where the zoom reads them. Events go to ZoomFactorsEvents, which leaves the
 * two fields to AppValuesFormEvents and the kFactors bindings, and itself moves the check box
 * between bit 0 of the form state and PLOT_FLAG_RECENTER in the PLOT_FLAGS word.
 */
#include "apps/framework/plot/zoomfactors.h"

#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/forms/appformevents.h"
#include "ui/forms/dialog.h"
#include "ui/plotviews/plotforms.h"

namespace Grapher {

namespace {

constexpr uint32_t TEXT_X_ZOOM = 743, TEXT_Y_ZOOM = 745, TEXT_X_HELP = 747, TEXT_Y_HELP = 748;
constexpr uint32_t TEXT_RECENTER_HELP = 749, TEXT_RECENTER = 750;

// Kept in the order of kFields: X first, then Y.
const AppValueBinding kFactors[2] = {
    {PLOT_XZOOM, ZoomFactorValid, TEXT_X_ZOOM_ABOVE_ONE},
    {PLOT_YZOOM, ZoomFactorValid, TEXT_Y_ZOOM_ABOVE_ONE},
};

FormEditField Field(int32_t y, uint32_t label, uint32_t help) {
  FormEditField f;
  f.x = 110;
  f.y = y;
  f.width = 120;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.textId = label;
  f.helpTextId = help;
  return f;
}
const FormEditField kFields[2] = {Field(40, TEXT_X_ZOOM, TEXT_X_HELP), Field(70, TEXT_Y_ZOOM, TEXT_Y_HELP)};

const FormCheckBox kRecenter = [] {
  FormCheckBox c;
  c.x = 110;
  c.y = 105;
  c.label.textId = TEXT_RECENTER;
  c.helpTextId = TEXT_RECENTER_HELP;
  return c;
}();

CAppInstance* App() { return gCalcState ? gCalcState->currentApp : nullptr; }

void ShowRecenter(Cdialog* form, uint32_t flags) {
  if (!form->state) return;
  form->state->checked = (form->state->checked & ~1u) | ((flags & PLOT_FLAG_RECENTER) ? 1u : 0u);
}

Cwindow* OpenZoomFactors(CPlotModel*) { return CreateForm(&kZoomFactorsForm, 0); }

}  // namespace

int32_t ZoomFactorValid(const BcdReal* value) {
  const BcdReal one = IntToBcdValue(1);
  return BcdLess(&one, value) ? 1 : 0;
}

int32_t ZoomFactorsEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = App();
  if (!app) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      AppValuesFormEvents(form, event, a, b, kFactors, 2, 1);
      ShowRecenter(form, StateWord(CAppInstance::State(app), PLOT_FLAGS));
      return 1;
    case FORM_EVENT_CLEARED: {
      AppValuesFormEvents(form, event, a, b, kFactors, 2, 1);
      const void* defaults = CAppInstance::DefaultState(app);
      // Without a default state the reset turns Recenter off; the other plot flags keep their
      // values.
      const uint32_t recenter = defaults ? StateWord(defaults, PLOT_FLAGS) & PLOT_FLAG_RECENTER : 0;
      void* state = CAppInstance::StateForWrite(app);
      SetStateWord(state, PLOT_FLAGS, (StateWord(state, PLOT_FLAGS) & ~PLOT_FLAG_RECENTER) | recenter);
      ShowRecenter(form, recenter);
      return 1;
    }
    case FORM_EVENT_CHANGED:
      // An index with neither the choice nor the edit bit set stands for the check box, the form's
      // only item besides the two fields.
      if ((uint32_t(b) & (FORM_INDEX_CHOICE | FORM_INDEX_EDIT)) == 0) {
        void* state = CAppInstance::StateForWrite(app);
        const uint32_t on = (form->state && (form->state->checked & 1)) ? PLOT_FLAG_RECENTER : 0;
        // Only the Recenter bit is replaced, because the same word holds the other plot flags.
        SetStateWord(state, PLOT_FLAGS, (StateWord(state, PLOT_FLAGS) & ~PLOT_FLAG_RECENTER) | on);
        return 1;
      }
      return AppValuesFormEvents(form, event, a, b, kFactors, 2, 1);
    default:
      return AppValuesFormEvents(form, event, a, b, kFactors, 2, 1);
  }
}

const FormPage kZoomFactorsForm = [] {
  FormPage p;
  p.editFieldCount = 2;
  p.editFields = kFields;
  p.checkBoxCount = 1;
  p.checkBoxes = &kRecenter;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = ZoomFactorsEvents;
  p.titleTextId = TEXT_ZOOM_FACTORS;
  p.commitEdit = CommitEditToField;
  return p;
}();

// 13 is the number that action 9 of the zoom menu passes to OpenModelView.
const PlotModelView kZoomFactorsView{13, OpenZoomFactors};

}  // namespace Grapher

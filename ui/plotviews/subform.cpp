/*
 * Runs a sub-form from its record: AcceptSubForm decides before a chooser opens, then SubFormEvent
 * turns the chooser's events into calls on the plot model. Each callback is tested for null before
 * it is called.
 */
#include "ui/plotviews/subform.h"

#include "ui/choosers/chooser.h"
#include "ui/services/uilinks.h"

namespace Grapher {

int32_t SubFormEvent(SubFormState* state, CChoose2* chooser, int32_t event, int32_t index, SubFormRows* rows) {
  if (!state || !state->record) return 0;
  // The entry and the model are taken before the chooser closes, so nothing after the close reads
  // state again.
  const SubFormEntry& entry = state->record->entry;
  CPlotModel* model = state->model;
  switch (event) {
    case SUBFORM_CHOSEN:
      // Set before the close, so that a move event raised while closing no longer starts a
      // preview.
      state->closing = true;
      if (state->close)
        state->close(chooser);
      else if (chooser)
        CloseChoosers(chooser);
      if (entry.action) entry.action(model, index);
      if (entry.afterAction) entry.afterAction(model);
      if (entry.preview) entry.preview(model, index, 1);
      return 1;
    case SUBFORM_MOVED:
      if (!state->closing && entry.preview) entry.preview(model, index, 0);
      return 1;
    case SUBFORM_ENTER_TEST:
      return !entry.enterAllowed || entry.enterAllowed(model, index) ? 1 : 0;
    case SUBFORM_ROWS: {
      SubFormRows answer;
      // Without a rows callback the defaults stand: no rows and none selected.
      if (entry.rows) entry.rows(model, &answer.count, &answer.initial);
      if (answer.initial >= answer.count) answer.initial = -1;  // a row beyond the count is not selected
      if (rows) *rows = answer;
      return 1;
    }
    default:
      return 0;
  }
}

bool AcceptSubForm(SubFormState* state) {
  const SubFormRecord* record = state ? state->record : nullptr;
  if (!record) return false;
  if (record->accepts && !record->accepts(state->model)) {
    FlashUiError();
    return false;
  }
  if (record->accepted) record->accepted(state->model);
  return true;
}

}  // namespace Grapher

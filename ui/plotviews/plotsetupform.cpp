/*
 * Moves an app's plot window between the app and the input form that edits it. FormRangePair finds
 * the fields of a range and both hooks depend on it: PlotSetupMessage fills the fields from the
 * current app when the form is built, cleared or has one of these fields reset, and PlotSetupStore
 * reads them back on closing. The form's own edit values hold the ranges in between, so nothing
 * reaches the app before a committed close.
 */
#include "ui/plotviews/plotsetupform.h"

#include <string_view>

#include "core/calcstate.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "ui/forms/dialog.h"

namespace {

constexpr uint32_t ITEM_INDEX_MASK = 0xFF;
constexpr uint32_t ITEM_KIND_SHIFT = 8;

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

PlotRange FieldsRange(const Cdialog* form, const FormRangeFields& fields) {
  return PlotRange{form->state->editReals[fields.minField], form->state->editReals[fields.maxField]};
}

// Pair index's fields set to the app's range; an app without a plot window leaves them as they are.
void FillPair(Cdialog* form, uint32_t index) {
  FormRangeFields fields;
  if (!FormRangePair(&fields, form, index)) return;
  PlotRangePair app{};
  // Both ranges start as the pair's present values, so whatever GetPlotRange leaves unwritten goes
  // back into the fields unchanged.
  app.x = app.y = FieldsRange(form, fields);
  CAppInstance::GetPlotRange(CurrentApp(), &app.x.min, &app.x.max, &app.y.min, &app.y.max);
  const PlotRange& range = index == FORM_RANGE_X ? app.x : app.y;
  form->SetRealField(fields.minField, range.min);
  form->SetRealField(fields.maxField, range.max);
}

}  // namespace

bool FormRangePair(FormRangeFields* out, const Cdialog* form, uint32_t index) {
  if (!form || !form->page || index > FORM_RANGE_Y) return false;
  const FormPage& page = *form->page;
  // The pair starts at the field labelled "X Rng" or "Y Rng" (forms that lead with other fields,
  // as the statistics apps' do), else at field 2 × index.
  uint32_t first = 2 * index;
  const std::u16string_view label = index == FORM_RANGE_X ? u"X Rng" : u"Y Rng";
  // The first matching label wins: "Y Rng" at field 5 gives the pair 5 and 6, while without that
  // label Y is the pair 2 and 3.
  for (uint32_t k = 0; k < page.editFieldCount; ++k) {
    const char16_t* text = page.editFields[k].label.literal;
    if (text && label == text) {
      first = k;
      break;
    }
  }
  if (first + 1 >= page.editFieldCount) return false;
  if (!(page.editFields[first].flags & FORM_EDIT_NUMERIC) || !(page.editFields[first + 1].flags & FORM_EDIT_NUMERIC))
    return false;
  *out = FormRangeFields{first, first + 1};
  return true;
}

int32_t PlotSetupMessage(Cdialog* form, int32_t message, intptr_t, intptr_t which) {
  if (!form) return 0;
  switch (message) {
    case FORM_EVENT_BUILT:
    case FORM_EVENT_CLEARED:
      FillPair(form, FORM_RANGE_X);
      FillPair(form, FORM_RANGE_Y);
      return 0;
    case FORM_EVENT_RESET_ITEM: {
      // which packs two numbers, the item kind in bits 8 to 15 and the field index in the low
      // byte, so 0x0203 is field 3 of kind 2.
      const uint32_t kind = uint32_t(which) >> ITEM_KIND_SHIFT & 0xFF;
      const uint32_t field = uint32_t(which) & ITEM_INDEX_MASK;
      FormRangeFields fields;
      for (uint32_t index = FORM_RANGE_X; index <= FORM_RANGE_Y; ++index) {
        if (kind != FORM_ITEM_EDIT || !FormRangePair(&fields, form, index)) continue;
        if (field != fields.minField && field != fields.maxField) continue;
        FillPair(form, index);
        return 1;
      }
      return 0;
    }
    case FORM_EVENT_CHANGED:
      return 1;
    default:
      return 0;
  }
}

int32_t PlotSetupStore(Cdialog* form, int32_t commit) {
  if (!form) return 1;
  FormRangeFields x, y;
  if (!FormRangePair(&x, form, FORM_RANGE_X) || !FormRangePair(&y, form, FORM_RANGE_Y)) return 1;
  const PlotRangePair ranges{FieldsRange(form, x), FieldsRange(form, y)};
  const auto* ops = reinterpret_cast<const PlotSetupFormOps*>(form->stateWord);
  // The operation also runs when commit is 0. The ranges were copied from the fields before it, so
  // fields it changes do not alter what is stored below.
  if (ops && ops->rangeOperation) ops->rangeOperation(form, &ranges);
  if (commit) StorePlotRange(CurrentApp(), ranges);
  return 1;
}

#include "ui/plotviews/gotoview.h"

#include "core/calcstate.h"
#include "numbers/bcdcheck.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/plotlabel.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

CPlotModel* CurrentModel() { return gCalcState ? gCalcState->plotModel : nullptr; }

// The row's label and the field's place, laid out again each time the entry opens: the field
// follows the label, whose text is the current model's.
PlotLabelField g_valueLabel;

const char16_t* VariableLabel(Cdialog*, int32_t) { return g_valueLabel.label; }

int32_t CloseGoTo(Cdialog* form, int32_t accepted) {
  BcdReal x{};
  if (accepted && form->state) x = form->state->editReals[0];
  if (CPlotModel* model = CurrentModel()) CompleteGoTo(model, x);
  return 1;
}

FormEditField g_valueField = [] {
  FormEditField f;
  f.x = PLOT_LABEL_MIN_WIDTH + PLOT_LABEL_GAP;
  f.y = 100;
  f.width = FORM_WIDTH - f.x - 2;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.callback = VariableLabel;
  return f;
}();

const char16_t* GoToTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Go To"; }

// Opening lays the row out and, as the clear key does, puts the trace position in the field.
int32_t GoToEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  CPlotModel* model = CurrentModel();
  switch (event) {
    case FORM_EVENT_BUILT:
      FitPlotLabel(&g_valueLabel, form, model ? model->HorizontalName() : u"X");
      g_valueField.x = g_valueLabel.labelWidth;
      g_valueField.width = g_valueLabel.valueWidth;
      [[fallthrough]];
    case FORM_EVENT_CLEARED: {
      BcdReal x{};
      if (model) model->LastTracedX(&x);
      form->SetRealField(0, x);
      return 1;
    }
    case FORM_EVENT_CHANGED:
    case FORM_EVENT_RESET_ITEM:
      return 1;
    default:
      return 0;
  }
}

int32_t ClosePointGoTo(Cdialog* form, int32_t accepted) {
  if (gDesktop) gDesktop->DropCaret();
  CPlotModel* model = CurrentModel();
  if (model && accepted && form->state) model->GoToPoint(form->state->editReals[0], form->state->editReals[1]);
  // The form gives back the pixels it covered, the cursor at its old place among them: the plot
  // is drawn again with the cursor where the jump put it.
  if (model && model->mainSketch) model->mainSketch->MarkForRedraw();
  if (model && model->caption) model->caption->MarkForRedraw();
  return 1;
}

FormEditField PointField(int32_t y, const char16_t* label, const char16_t* prompt) {
  FormEditField f;
  f.x = 40;
  f.y = y;
  f.width = 260;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = prompt;
  return f;
}

const FormEditField kPointFields[2] = {
    PointField(80, u"X", u"Enter the X value to which to jump"),
    PointField(120, u"Y", u"Enter the Y value to which to jump"),
};

Cwindow* CreateGoTo(CPlotModel* model) {
  // An app may give its own entry for this kind; the base's is the one value of the variable.
  const FormPage* page = model->FormDescription(14);
  return CreateForm(page ? page : &kGoToForm, 0);
}

}  // namespace

const FormPage kGoToForm = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP | FORM_PAGE_ACCEPT_EACH_EDIT;
  p.editFieldCount = 1;
  p.editFields = &g_valueField;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = CloseGoTo;
  p.event = GoToEvents;
  p.title = GoToTitle;
  return p;
}();

const PlotModelView kGoToView{14, CreateGoTo};

const FormPage kGoToPointForm = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = 2;
  p.editFields = kPointFields;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = ClosePointGoTo;
  p.title = GoToTitle;
  return p;
}();

bool IsGoToForm(const FormPage* page) { return page && FormPageMatch(FormFirstPage(page), &kGoToForm); }

void CompleteGoTo(CPlotModel* model, const BcdReal& x) {
  if (gDesktop) gDesktop->DropCaret();
  CSketch* sketch = model->mainSketch;
  if (!BcdIsUndefined(&x) && sketch) {
    BcdReal y = model->traceY;
    if (BcdIsUndefined(&y)) y = PixelToValue(&sketch->yAxis, sketch->cursor.y);
    const bool tracing = gCalcState && (gCalcState->traceWord & TRACE_ON);
    model->GoToPoint(x, y);
    if (!tracing) {
      // The tap handler moves a tracing cursor; a free one goes to the point's pixel.
      int32_t column = 0, row = 0;
      sketch->PointPixels(x, y, &column, &row);
      const SketchPoint target{column, row};
      sketch->SetCursorPixel(target, column, row, 1);
    }
  }
  if (model->caption) model->caption->MarkForRedraw();
}

}  // namespace Grapher

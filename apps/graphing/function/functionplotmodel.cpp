/*
 * Adapts the plotter to the Function app's curves and keeps the state of the tangent line.
 * InstallFunctionPlotModel sets the base up and opens the view; the plotter then works through the
 * overrides. PublishTrace copies the trace x to gCalcState->lastTracedX, and TangentSlope reads it
 * from there, so the slope belongs to the last published x. SetTracing and ToggleTangent share
 * tangentOption and must keep it in step with what the sketches show.
 */
#include "apps/graphing/function/functionplotmodel.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/functionsketch.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plotsetup.h"
#include "apps/graphing/function/functionmenu.h"
#include "apps/graphing/function/functionservices.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/menubar/softkeys.h"
#include "apps/framework/numview/tableview.h"
#include "apps/framework/viewhooks.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/sketch.h"

namespace functionapp {

namespace {

constexpr uint32_t FUNCTION_APP_INDEX = 0;

// Kind, exponent and mantissa: the comparison that decides whether the slope is evaluated again.
bool SameReal(const BcdReal& a, const BcdReal& b) {
  // Fields are compared, not numeric values, so two undefined reals with the same fields count as
  // the same.
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

}  // namespace

CFunctionPlotModel::~CFunctionPlotModel() { ValueSlotRelease(&derivative); }

Grapher::CSketch* CFunctionPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CFunctionSketch(placement, this);
}

Grapher::CTable* CFunctionPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreateSplitTable(FUNCTION_APP_INDEX, this, placement);
}

// The app's own kinds are tried first and so take precedence over the base model's.
const Grapher::PlotSubForm* CFunctionPlotModel::SubForm(int32_t id) {
  if (const Grapher::PlotSubForm* form = FunctionSubForm(id)) return form;
  return CPlotModel::SubForm(id);
}

void CFunctionPlotModel::AutoscaleItem(int32_t index, Cwindow* progress) {
  Grapher::AutoscaleFunctionItem(this, index, progress);
}

void CFunctionPlotModel::PublishTrace() {
  // An undefined trace x is not published; the last defined one stays in place.
  if (gCalcState && !BcdIsUndefined(&traceX)) gCalcState->lastTracedX = traceX;
}

void CFunctionPlotModel::EvaluateCurrent(BcdReal* out) { *out = traceY; }

void CFunctionPlotModel::SetTracing(int32_t on, int32_t showCaption) {
  // The line must go while the option is still set and before the base ends tracing. Clearing the
  // option first would leave the drawn line without an owner to remove it.
  if (!on && tangentOption) {
    // The line is exclusive-or: drawn once more it is gone.
    for (Grapher::CSketch* w : {mainSketch, secondSketch})
      if (w) w->DrawOverlay(0);
    tangentOption = 0;
  }
  CPlotModel::SetTracing(on, showCaption);
}

// The qualified call reaches the free function; the bare name would find this member. The result
// is true even for an undefined slope, so the caller has to look at the value.
bool CFunctionPlotModel::TangentSlope(BcdReal* out) {
  *out = functionapp::TangentSlope(this);
  return true;
}

BcdReal TangentSlope(CFunctionPlotModel* model) {
  const int32_t index = model->CurrentItem();
  // Two caches work in turn: the derivative is kept per curve index, the slope per trace x. The
  // index starts as TANGENT_NO_CURVE (255), so the first call with curve 0 already builds a
  // derivative.
  if (index != model->tangentCurve) {
    model->tangentCurve = uint8_t(index);
    ValueSlotRelease(&model->derivative);
    if (index >= 0 && index < model->list.count && model->list.definitions[index]) {
      CalcValue* f = FunctionOfX(model->list.definitions[index]);
      if (!ValueIsError(f)) {
        CalcValue* d = DerivativeOfX(f);
        // f is a reference held only for the differentiation, so it is dropped whether or not a
        // derivative came out. Error results are not released, since FunctionOfX takes no
        // reference on them.
        ValueRelease(f);
        if (!ValueIsError(d)) model->derivative = d;  // the reference DerivativeOfX took
      }
    }
    // The same x on another curve needs a new slope. Forgetting the old x makes a defined trace x
    // count as moved.
    model->tangentX = kBcdUndefined;
  }
  const BcdReal x = gCalcState ? gCalcState->lastTracedX : kBcdUndefined;
  if (!SameReal(model->tangentX, x)) {
    model->tangentX = x;
    // Without a derivative the undefined slope is cached as well, so asking again at the same x
    // costs nothing.
    model->tangentSlope = model->derivative ? EvaluateFunctionAt(model->derivative, x) : kBcdUndefined;
  }
  return model->tangentSlope;
}

void ToggleTangent(CFunctionPlotModel* model) {
  if (model->tangentOption) {
    for (Grapher::CSketch* w : {model->mainSketch, model->secondSketch})
      if (w) w->DrawOverlay(0);
    model->tangentOption = 0;
    return;
  }
  if (!gCalcState) return;
  if (!(gCalcState->traceWord & Grapher::TRACE_ON)) {
    if (model->list.count == 0) return;
    // Tracing starts before the option is set, so the overlay is drawn on a model that is already
    // tracing.
    model->SetTracing(1, 1);
  }
  model->tangentOption = 1;
  for (Grapher::CSketch* w : {model->mainSketch, model->secondSketch})
    if (w) w->DrawOverlay(1);
}

const SoftKeySet* FunctionCaptionSet(uint32_t mode, bool curves) { return Grapher::PlotCaptionSet(mode, curves, true); }

void InstallFunctionPlotModel(CalcState* state, CFunctionPlotModel* model, uint32_t mode) {
  // The order matters: the row for a plot with curves comes first, the one without second.
  const SoftKeySet* const pair[2] = {FunctionCaptionSet(mode, true), FunctionCaptionSet(mode, false)};
  CreatePlotModelBase(model);
  const void* block = state && state->currentApp ? CAppInstance::State(state->currentApp) : nullptr;
  InstallPlotView(block, model, pair, mode);
}

uint32_t PointsOfInterestLabel(int32_t shortForm) { return shortForm ? 2277 : 2394; }

}  // namespace functionapp

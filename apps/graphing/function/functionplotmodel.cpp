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
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

struct CaptionSets {
  SoftKeySet sets[6];
  CaptionSets() {
    const SoftKeySet* main = Grapher::PlotViewMenu();
    const SoftKeySet* split = Grapher::PlotSplitMenu();
    const SoftKey* zoom = main->keys[0];
    const SoftKey* trace = main->keys[1];
    const SoftKey* goTo = main->keys[2];
    const SoftKey* fcn = main->keys[3];
    const SoftKey* defn = main->keys[4];
    const SoftKey* menu = main->keys[5];
    const SoftKey* back = split->keys[2];
    const SoftKey* size = split->keys[4];
    const SoftKey* none = &EMPTY_SOFT_KEY;
    const SoftKey* rows[6][6] = {
        {zoom, trace, goTo, fcn, defn, menu}, {zoom, none, goTo, none, none, menu},
        {zoom, trace, back, fcn, defn, menu}, {zoom, none, back, none, none, menu},
        {zoom, size, none, fcn, defn, none},  {zoom, size, none, none, none, none},
    };
    for (int i = 0; i < 6; ++i) {
      for (int k = 0; k < SOFT_KEY_COUNT; ++k) sets[i].keys[k] = rows[i][k];
      sets[i].stateMask = SOFT_KEYS_PAINT_MARKED_ONLY;
    }
  }
};

}  // namespace

CFunctionPlotModel::~CFunctionPlotModel() { ValueSlotRelease(&derivative); }

Grapher::CSketch* CFunctionPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CFunctionSketch(placement, this);
}

Grapher::CTable* CFunctionPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreateSplitTable(FUNCTION_APP_INDEX, this, placement);
}

const Grapher::PlotSubForm* CFunctionPlotModel::SubForm(int32_t id) {
  if (const Grapher::PlotSubForm* form = FunctionSubForm(id)) return form;
  return CPlotModel::SubForm(id);
}

void CFunctionPlotModel::AutoscaleItem(int32_t index, Cwindow* progress) {
  Grapher::AutoscaleFunctionItem(this, index, progress);
}

void CFunctionPlotModel::PublishTrace() {
  if (gCalcState && !BcdIsUndefined(&traceX)) gCalcState->lastTracedX = traceX;
}

void CFunctionPlotModel::EvaluateCurrent(BcdReal* out) { *out = traceY; }

void CFunctionPlotModel::SetTracing(int32_t on, int32_t showCaption) {
  if (!on && tangentOption) {
    // The line is exclusive-or: drawn once more it is gone.
    for (Grapher::CSketch* w : {mainSketch, secondSketch})
      if (w) w->DrawOverlay(0);
    tangentOption = 0;
  }
  CPlotModel::SetTracing(on, showCaption);
}

bool CFunctionPlotModel::TangentSlope(BcdReal* out) {
  *out = functionapp::TangentSlope(this);
  return true;
}

BcdReal TangentSlope(CFunctionPlotModel* model) {
  const int32_t index = model->CurrentItem();
  if (index != model->tangentCurve) {
    model->tangentCurve = uint8_t(index);
    ValueSlotRelease(&model->derivative);
    if (index >= 0 && index < model->list.count && model->list.definitions[index]) {
      CalcValue* f = FunctionOfX(model->list.definitions[index]);
      if (!ValueIsError(f)) {
        CalcValue* d = DerivativeOfX(f);
        ValueRelease(f);
        if (!ValueIsError(d)) model->derivative = d;  // the reference DerivativeOfX took
      }
    }
    model->tangentX = kBcdUndefined;
  }
  const BcdReal x = gCalcState ? gCalcState->lastTracedX : kBcdUndefined;
  if (!SameReal(model->tangentX, x)) {
    model->tangentX = x;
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
    model->SetTracing(1, 1);
  }
  model->tangentOption = 1;
  for (Grapher::CSketch* w : {model->mainSketch, model->secondSketch})
    if (w) w->DrawOverlay(1);
}

const SoftKeySet* FunctionCaptionSet(uint32_t mode, bool curves) {
  static const CaptionSets sets;
  return &sets.sets[(mode > 2 ? 0 : mode) * 2 + (curves ? 0 : 1)];
}

void InstallFunctionPlotModel(CalcState* state, CFunctionPlotModel* model, uint32_t mode) {
  const SoftKeySet* const pair[2] = {FunctionCaptionSet(mode, true), FunctionCaptionSet(mode, false)};
  CreatePlotModelBase(model);
  const void* block = state && state->currentApp ? CAppInstance::State(state->currentApp) : nullptr;
  InstallPlotView(block, model, pair, mode);
}

uint32_t PointsOfInterestLabel(int32_t shortForm) { return shortForm ? 2277 : 2394; }

}  // namespace functionapp

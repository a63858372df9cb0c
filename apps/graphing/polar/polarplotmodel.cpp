/*
 * Gives the shared parameter plot model its polar parts: a sketch, a split table, a caption that
 * reads θ and r, and autoscaling. The traced r travels from the sketch through EvaluateCurrent to
 * the caption, while the traced θ comes from the global calculator state.
 */
#include "apps/graphing/polar/polarplotmodel.h"

#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/popasketch.h"
#include "core/calcstate.h"
#include "core/textwriter.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/plottable.h"

namespace polarapp {

namespace {

// "θ: " and the traced θ, the curve's "R1: " and its r, in two columns.
class CPolarCaption : public Grapher::CCaption {
 public:
  using CCaption::CCaption;
  // Both values start as undefined, so the readout can still be drawn without a calculator state
  // or a polar sketch. The label is built in a local buffer, of which the writer is given 22 of 24
  // units.
  void DrawTracedReadout(Utf16TextWriter* textContext) override {
    const BcdReal theta = gCalcState ? gCalcState->lastTracedX : kBcdUndefined;
    BcdReal radius = kBcdUndefined;
    model->EvaluateCurrent(&radius);
    char16_t curve[24];
    Utf16TextWriter sink;
    sink.Init(curve, 22);
    CurveLabel(&sink);
    sink.AppendString(u": ");
    DrawTwoColumns(textContext, u"\u03B8: ", &theta, curve, &radius);
  }
};

}  // namespace

Grapher::CSketch* CPolarPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CPolarSketch(placement, this);
}

Grapher::CTable* CPolarPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreatePolarTable(this, placement, Grapher::DefaultTableSetup());
}

Grapher::CBaseCaption* CPolarPlotModel::CreateCaption(const BitmapTemplate& placement) {
  return new CPolarCaption(placement, this);
}

// Each curve is one list entry, so the last index is valid here. The angle mode is read once, when
// the evaluator is built, and serves the whole scan.
void CPolarPlotModel::AutoscaleItem(int32_t index, Cwindow* progress) {
  auto* scaler = dynamic_cast<Grapher::CAutoscaler*>(progress);
  if (!scaler || index < 0 || index >= list.count) return;
  PolarPointEvaluator evaluator(list.definitions[index], IndependentVariable(), Grapher::CurrentAngleMode());
  Grapher::ScanCurveExtremes(scaler, &evaluator);
}

// The radius is the one the sketch already holds, not a new evaluation; a missing or different
// sketch gives undefined.
void CPolarPlotModel::EvaluateCurrent(BcdReal* out) {
  auto* sketch = dynamic_cast<Grapher::CPolarSketch*>(mainSketch);
  *out = sketch ? sketch->radius : kBcdUndefined;
}

}  // namespace polarapp

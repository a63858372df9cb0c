#include "apps/graphing/polar/polarplotmodel.h"

#include "apps/framework/plot/popasketch.h"
#include "ui/plotviews/plottable.h"

namespace polarapp {

Grapher::CSketch* CPolarPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CPolarSketch(placement, this);
}

Grapher::CTable* CPolarPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreatePolarTable(this, placement, Grapher::DefaultTableSetup());
}

void CPolarPlotModel::EvaluateCurrent(BcdReal* out) {
  auto* sketch = dynamic_cast<Grapher::CPolarSketch*>(mainSketch);
  *out = sketch ? sketch->radius : kBcdUndefined;
}

}  // namespace polarapp

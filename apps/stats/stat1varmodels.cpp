#include "apps/stats/stat1varmodels.h"

#include "ui/plotviews/stat1varplots.h"

// Interim for the kinds other than 14: they are the plotter's own forms, which the app framework
// brings.
const FormPage* Stat1VarPlotModel::FormDescription(int32_t) { return nullptr; }

Grapher::CSketch* StatBarModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarBarSketch(placement, this);
}

Grapher::CBaseCaption* StatBarModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBarCaption(placement, this);
}

Grapher::CSketch* StatBoxWhiskerModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarBoxWhiskSketch(placement, this);
}

Grapher::CBaseCaption* StatBoxWhiskerModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBoxWhiskCaption(placement, this);
}

void Stat1VarPlotModel::SetupXRange(PlotRange* out) { PlotSetupXRange(out); }
void Stat1VarPlotModel::SetupXStep(BcdReal* out) { PlotSetupXStep(out); }

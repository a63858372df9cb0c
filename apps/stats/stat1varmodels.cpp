#include "apps/stats/stat1varmodels.h"

#include "ui/plotviews/stat1varplots.h"

// Interim for the kinds other than 14: they are the plotter's own forms, which the app framework
// brings.
const FormPage* Stat1VarPlotModel::FormDescription(int32_t) { return nullptr; }

Cwindow* StatBarModel::CreateSketch(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBarSketch(placement, this);
}

Cwindow* StatBarModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBarCaption(placement, this);
}

Cwindow* StatBoxWhiskerModel::CreateSketch(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBoxWhiskSketch(placement, this);
}

Cwindow* StatBoxWhiskerModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBoxWhiskCaption(placement, this);
}

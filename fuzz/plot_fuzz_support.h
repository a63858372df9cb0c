// What the plot fuzz targets share: a plot model of framebuffer windows over the Function app's
// plot setup (X and Y −10 … 10), with a core object and a desktop for one input.
#pragma once

#include <cstdint>
#include <memory>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/dcboperationsc.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodel.h"

namespace plotfuzz {

class FuzzModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new Grapher::ABCFramebufferSketch(placement, this);
  }
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
};

// The core object current with the Function app of that plot setup, and a desktop, for its life.
struct PlotWorld {
  PlotWorld() : core(std::make_unique<CalcState>()), desktop(320, 240) {
    gCalcState = core.get();
    gDesktop = &desktop;
    const BcdReal ten = IntToBcdValue(10), minusTen = IntToBcdValue(-10);
    for (int i = 0; i < 4; ++i) BcdRealToBytes(i % 2 ? &ten : &minusTen, block + 16 * i);
    app.header.appIndex = 0;
    app.header.state = block;
    core->currentApp = &app;
  }
  ~PlotWorld() {
    app.header.state = nullptr;
    core->currentApp = nullptr;
    gDesktop = nullptr;
    gCalcState = nullptr;
  }
  std::unique_ptr<CalcState> core;
  CDesktop desktop;
  uint8_t block[512] = {};
  CAppInstance app{};
};

}  // namespace plotfuzz

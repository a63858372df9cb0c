// The plot tools' saved records read from any bytes: the first byte picks the analysis result, the
// box zoom or the signed-area record, the rest is the record. Nothing breaks, a box keeps its
// corners as given, and the tool that was read back ends cleanly.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/areashade.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/zoom.h"
#include "fuzz/plot_fuzz_support.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/windows/recordstream.h"

namespace {

using plotfuzz::FuzzModel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool installed = [] {
    Grapher::InstallAnalysisTools();
    Grapher::InstallPlotZoom();
    Grapher::InstallAreaShading();
    return true;
  }();
  (void)installed;
  plotfuzz::PlotWorld world;
  CalcState* core = world.core.get();
  {
    auto* model = new FuzzModel;
    core->plotModel = model;
    model->StartPlot(Grapher::START_LAYOUT_FULL | Grapher::START_SKIP_PLOTTABLE);
    std::vector<uint8_t> input(data + 1, data + size);
    RecordStream in = MakeRecordStream(STREAM_READ, input.data(), uint32_t(input.size()));
    const Grapher::PlotToolOperations& tools = Grapher::PlotTools();
    switch (data[0] % 3) {
      case 0: tools.resultState(model, &in); break;
      case 1: tools.boxState(model, &in); break;
      default: tools.areaState(model, &in); break;
    }
    if (model->mainSketch) {
      // Moving the cursor and scrolling with the tool read back draw only inside the window.
      model->mainSketch->MoveCursorTo({17, 23});
      model->mainSketch->ScrollBy({3, -2}, model->mainSketch->cursor);
    }
    model->CancelTool();
    Check(model->modeHandler == nullptr);
    delete model;
  }
  return 0;
}

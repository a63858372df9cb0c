// The plot view's state read from any bytes into a model with two plot windows over the Function
// app's plot setup: nothing breaks, the trace point and the axes are values the engine can take,
// and the state measured afterwards is what a write then gives (also with a chooser or the "Go To"
// entry opened again from the bytes).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/plot_fuzz_support.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/bcdcheck.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/windows/recordstream.h"

namespace {

using plotfuzz::FuzzModel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plotfuzz::PlotWorld world;
  {
    auto* model = new FuzzModel;
    model->StartPlot(Grapher::START_LAYOUT_TWO_PLOTS | Grapher::START_SKIP_PLOTTABLE);
    std::vector<uint8_t> input(data, data + size);
    RecordStream in = MakeRecordStream(STREAM_READ, input.data(), uint32_t(input.size()));
    model->StreamState(&in);
    Check(BcdIsWellFormed(&model->traceX) && BcdIsWellFormed(&model->traceY));
    for (Grapher::CSketch* s : {model->mainSketch, model->secondSketch}) {
      if (!s) continue;
      Check(BcdIsWellFormed(&s->xAxis.scale) && BcdIsWellFormed(&s->yAxis.offset));
      Check(s->cursor.x >= 0 && s->cursor.x < s->width && s->cursor.y >= 0 && s->cursor.y < s->height);
    }
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    model->StreamState(&measure);
    std::vector<uint8_t> out(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, out.data(), uint32_t(out.size()));
    model->StreamState(&write);
    Check(write.size == 0 && !RecordStreamFailed(write));
    // A stored chooser or "Go To" entry opens again above the plot: it goes before the model.
    while (Cwindow* open = Grapher::OpenAbovePlot(model)) delete open;
    delete model;
  }
  return 0;
}

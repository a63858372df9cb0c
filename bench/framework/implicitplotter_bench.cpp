// The implicit plotter on the default window: the coarse levels and first sub-pixel passes of a
// disc and of a curve, and the layered picture's painting of a whole window.
#include <benchmark/benchmark.h>

#include <string>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitplotter.h"
#include "apps/framework/plot/onion.h"
#include "eqw/eqwservices.h"
#include "language/parser/parser.h"
#include "numbers/dcboperationsc.h"
#include "numbers/plotpixels.h"
#include "numbers/values.h"
#include "ui/windows/window.h"

namespace {

class BenchOnion : public Grapher::OnionStack {
 public:
  using OnionStack::OnionStack;
  // Cycles through three five-bit fields: plane 0 gives 0x001F, plane 1 0x03E0, plane 2 0x7C00,
  // and plane 3 is 0x001F again.
  uint16_t PlaneColour(int32_t i) override { return uint16_t(0x001F << (5 * (i % 3))); }
  uint32_t Flags() override { return 0x10001 | 0x2; }
};

void Axes(SketchAxis* x, SketchAxis* y) {
  // Pixel bounds are inclusive, so 32 units over 319 steps make about 0.1 a column, on a window
  // 320 wide and 219 high.
  InitSketchAxis(x, IntToBcdValue(-16), IntToBcdValue(16), 0, 319, 0);
  InitSketchAxis(y, IntToBcdValue(-11), IntToBcdValue(11), 0, 218, SKETCH_AXIS_VERTICAL);
}

// Parses and compiles the relation once, outside the timing, then plots it from scratch in each
// iteration, so building the onion, the axis tables and the driver is part of the time measured.
void PlotToLevel(benchmark::State& state, const char16_t* text, int32_t level) {
  InstallEqwServices();
  std::u16string source(text);
  CalcValue* relation = ParseText(source.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  IaProgram program;
  NewIaProgram(&program, relation, 0);
  Cwindow window(nullptr, 0, 0, 320, 219);
  SketchAxis x, y;
  Axes(&x, &y);
  for (auto _ : state) {
    BenchOnion onion(&window, true);
    onion.SetCurvePlanes(1);
    ImplicitPlotter plotter;
    plotter.relationCount = 1;
    plotter.relations[0].program = &program;
    RebuildAxisTables(&plotter, &x, &y, &onion, 0);
    RestartAllRelations(&plotter, &onion);
    ImplicitDriver driver;
    RegisterPlotter(&driver, &plotter);
    uint16_t progress = 0;
    // The slices run in the condition, until RunSlice answers zero, so the body stays empty.
    while (RunSlice(&driver, &progress, 1000, level)) {
    }
    ReleasePlotter(&plotter);
  }
  // Released after the loop, since the plotter of each iteration points at this one program.
  ReleaseIaProgram(&program);
  ValueDestroyIfUnused(relation);
}

// A lower last level means more work: 35 goes on through sub-pixel passes, four levels below the
// 39 of BM_SineCosineToPixels.
void BM_DiscToPassLimit6(benchmark::State& state) { PlotToLevel(state, u"X^2+Y^2<4", 35); }
void BM_CircleToPassLimit6(benchmark::State& state) { PlotToLevel(state, u"X^2+Y^2=4", 35); }
void BM_SineCosineToPixels(benchmark::State& state) { PlotToLevel(state, u"SIN(X)=COS(Y)", 39); }

void BM_PaintWindow(benchmark::State& state) {
  Cwindow window(nullptr, 0, 0, 320, 219);
  BenchOnion onion(&window, true);
  onion.SetCurvePlanes(int32_t(state.range(0)));
  std::vector<uint16_t> out(320 * 219);
  for (auto _ : state) {
    // The row stride is in bytes: 320 pixels of two bytes make 640.
    onion.PaintSpan(0, 319, 0, 219, out.data(), 640);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_DiscToPassLimit6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleToPassLimit6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SineCosineToPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWindow)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

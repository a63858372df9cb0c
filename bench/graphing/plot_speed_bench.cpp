// Plot speed, each figure beside its floor in one run, medians of five repetitions: the Function
// app's full draw of its Plot view against the bare evaluation of the plotted definitions at the
// very parameters the sketch samples, a trace step against two evaluations and the repaint of
// what it changes, and the relation app's implicit plot against the CAS library's own plotter on
// the same relation and window. The apps are set up by the graphing tests' fixtures, headless on
// the host's frame buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "apps/framework/implicit/implicitsketch.h"
#include "apps/framework/plot/functionsketch.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "implicit_cas.h"
#include "language/program/program.h"
#include "relation_app_fixture.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/samplers.h"
#include "ui/windows/keycodes.h"
#include "ui_test_support.h"

namespace {

// A fixture set up and torn down by hand, outside a test run.
template <class Fixture>
class Stage : public Fixture {
 public:
  Stage() { Fixture::SetUp(); }
  ~Stage() override { Fixture::TearDown(); }
  void TestBody() override {}
  using Fixture::app_;
  using Fixture::core;
  using Fixture::desktop;
  using Fixture::Run;
};

using FunctionStage = Stage<functiontest::FunctionAppTest>;
using RelationStage = Stage<relationtest::RelationAppTest>;

// The parameters a sampler asks for, passed on to the function evaluator.
class RecordingEvaluator : public Grapher::CurveEvaluator {
 public:
  RecordingEvaluator(CalcValue* f, const char16_t* variable) : f(f, variable) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override {
    samples.push_back(t);
    *x = t;
    *y = f.At(t);
  }
  Grapher::DefinitionValue f;
  std::vector<BcdReal> samples;
};

// The sets of functions of the figures: their definitions and a user program they call (F alone
// names the farad, so the program's function is PF).
struct FunctionCase {
  const char* name;
  std::vector<std::u16string> lines;
  const char16_t* program;
};
const FunctionCase kCases[] = {
    {"sin", {u"F1:=\"SIN(X)\"", u"CHECK(1)"}, nullptr},
    {"program", {u"F1:=\"PF(X)\"", u"CHECK(1)"}, u"EXPORT PF(X)\nBEGIN\n RETURN 0.02*X^3-0.3*X^2+X-2;\nEND;"},
    {"four",
     {u"F1:=\"SIN(X)\"", u"F2:=\"X^2/10-3\"", u"F3:=\"COS(2*X)+2\"", u"F4:=\"1/X\"", u"CHECK(1)", u"CHECK(2)",
      u"CHECK(3)", u"CHECK(4)"},
     nullptr},
};

// The Function app with the case's functions and its Plot view open, drawn once.
class FunctionPlot {
 public:
  explicit FunctionPlot(const FunctionCase& c) {
    if (c.program) {
      // A user program in the core object's list, as the Program catalog keeps it.
      for (uint32_t i = 0; u"BENCH"[i]; ++i) program.name[i] = u"BENCH"[i];
      program.cachedSize = -1;
      ProgramResetNameTable(&program);
      programs[0] = &program;
      stage.core->programs = programs;
      stage.core->programCount = 1;
      compiled = CompileProgram(&program, WideDup(c.program), 0, 1, 0) == 1;
    }
    for (const std::u16string& line : c.lines) stage.Run(line);
    model = new functionapp::CFunctionPlotModel();
    functionapp::InstallFunctionPlotModel(stage.core.get(), model, 0);
    sketch = compiled ? dynamic_cast<Grapher::CFunctionSketch*>(model->mainSketch) : nullptr;
    if (sketch) stage.desktop->PaintTree();
  }
  ~FunctionPlot() {
    delete stage.core->plotModel;
    stage.core->plotModel = nullptr;
    if (stage.core->programs == programs) {
      ProgramDestroy(&program);
      stage.core->programs = nullptr;
      stage.core->programCount = 0;
    }
  }
  // What the sketch's full draw samples, curve by curve (the order of the draw does not matter
  // to the floor), taken through the same sampler on the same window.
  std::vector<std::vector<BcdReal>> Samples() {
    std::vector<std::vector<BcdReal>> out;
    for (int32_t i = 0; i < model->list.count; ++i) {
      const SketchAxis axes[2] = {sketch->xAxis, sketch->yAxis};
      Grapher::PlotTarget target(axes, sketch, 0, sketch);
      target.firstPixel = 0;
      target.lastPixel = sketch->width - 1;
      RecordingEvaluator recorder(model->list.definitions[i], model->IndependentVariable());
      Grapher::SampleAdaptiveByPixels(&target, &recorder, 1, 4);
      out.push_back(recorder.samples);
    }
    sketch->MarkForRedraw();
    sketch->PaintPlot();  // the recording drew over the picture
    return out;
  }
  void Draw() {
    sketch->MarkForRedraw();
    sketch->PaintPlot();
  }

  FunctionStage stage;
  ProgramRecord program{};
  ProgramRecord* programs[1] = {};
  bool compiled = true;
  functionapp::CFunctionPlotModel* model = nullptr;
  Grapher::CFunctionSketch* sketch = nullptr;
};

size_t Count(const std::vector<std::vector<BcdReal>>& samples) {
  size_t n = 0;
  for (const auto& s : samples) n += s.size();
  return n;
}

// A figure and its floor timed in turn in each iteration, so that the load of a shared machine
// weighs on both alike: the iteration's time is the figure's; the counters give the floor's mean
// and the ratio of the sums.
class Pair {
 public:
  template <class Figure, class Floor>
  void Time(benchmark::State& state, Figure figure, Floor floor) {
    const auto t0 = Clock::now();
    figure();
    const auto t1 = Clock::now();
    floor();
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
    figureSeconds_ += a, floorSeconds_ += b;
  }
  // The floor's mean in the unit that scale gives (1e6 microseconds, 1e3 milliseconds).
  void Report(benchmark::State& state, const char* floorName, double scale = 1e6) const {
    state.counters[floorName] = benchmark::Counter(floorSeconds_ * scale, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floorSeconds_ > 0 ? figureSeconds_ / floorSeconds_ : 0.0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  double figureSeconds_ = 0, floorSeconds_ = 0;
};

// 1. A full draw of the Plot view, and its floor: each definition evaluated at the parameters
// that the draw samples.
void BM_FunctionDraw(benchmark::State& state) {
  FunctionPlot plot(kCases[state.range(0)]);
  if (!plot.sketch) return state.SkipWithError("no plot window");
  const std::vector<std::vector<BcdReal>> samples = plot.Samples();
  const uint64_t before = Grapher::DefinitionValue::total;
  plot.Draw();
  // The recorded parameters are the draw's own: as many evaluations as the draw makes.
  if (Grapher::DefinitionValue::total - before != Count(samples)) return state.SkipWithError("sample count differs");
  std::vector<std::unique_ptr<Grapher::DefinitionValue>> values;
  for (int32_t i = 0; i < plot.model->list.count; ++i)
    values.push_back(std::make_unique<Grapher::DefinitionValue>(plot.model->list.definitions[i], u"X"));
  Pair pair;
  for (auto _ : state)
    pair.Time(state, [&] { plot.Draw(); },
              [&] {
                for (size_t i = 0; i < samples.size(); ++i)
                  for (const BcdReal& t : samples[i]) benchmark::DoNotOptimize(values[i]->At(t));
              });
  pair.Report(state, "floor_us");
  state.SetLabel(kCases[state.range(0)].name);
  state.counters["samples"] = double(Count(samples));
}

BENCHMARK(BM_FunctionDraw)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// 2. Tracing F1 and F2: a right step at a time, from column 40 to 280 and back by jumps.
const FunctionCase kTraceCase = {"trace", {u"F1:=\"SIN(X)\"", u"F2:=\"X^2/10-3\"", u"CHECK(1)", u"CHECK(2)"}, nullptr};
constexpr int32_t kFirstColumn = 40, kLastColumn = 280;

struct TracePlot : FunctionPlot {
  TracePlot() : FunctionPlot(kTraceCase) {
    if (!sketch) return;
    model->SetTracing(1, 1);
    stage.desktop->PaintTree();
    Restart();
  }
  void Restart() {
    sketch->MoveTrace(kFirstColumn - sketch->traceColumn);
    stage.desktop->PaintTree();
  }
  // The Right key as the plot view takes it, then the repaint of what it marked.
  void Step() {
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = KEY_RIGHT;
    sketch->OnKey(&key);
    stage.desktop->StopKeyRepeat();
    stage.desktop->PaintTree();
  }
};

// 2. A step, and its floor: F1 and F2 evaluated at the new x, the caption repainted and the
// cursor moved by a column (the restore under it and its image drawn again).
void BM_TraceStep(benchmark::State& state) {
  TracePlot plot;
  if (!plot.sketch || !plot.sketch->cursorShown) return state.SkipWithError("no trace cursor");
  // One step counted: no curve drawn again, and the pixels written are the cursor's and the caption's.
  const std::vector<uint16_t> before = RootPixels(plot.stage.desktop);
  const int32_t drawings = plot.sketch->curveDrawings, column = plot.sketch->traceColumn;
  const uint32_t cursorWrites = plot.sketch->cursorWrites;
  plot.Step();
  if (plot.sketch->traceColumn != column + 1) return state.SkipWithError("the step did not move");
  const std::vector<uint16_t> after = RootPixels(plot.stage.desktop);
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  Grapher::CBaseCaption* caption = plot.model->caption;
  state.counters["curve_draws"] = double(plot.sketch->curveDrawings - drawings);
  state.counters["cursor_px"] = double(plot.sketch->cursorWrites - cursorWrites);
  state.counters["caption_px"] = caption ? double(caption->width * caption->height) : 0.0;
  state.counters["changed_px"] = double(changed);
  state.counters["screen_px"] = double(after.size());
  plot.Restart();
  // The floor's cursor move takes the cursor a column back, so that each step moves it two.
  Grapher::DefinitionValue f1(plot.model->list.definitions[0], u"X"), f2(plot.model->list.definitions[1], u"X");
  Pair pair;
  for (auto _ : state) {
    if (plot.sketch->traceColumn >= kLastColumn) {
      state.PauseTiming();
      plot.Restart();
      state.ResumeTiming();
    }
    pair.Time(state, [&] { plot.Step(); },
              [&] {
                const BcdReal x = PixelToValue(&plot.sketch->xAxis, plot.sketch->traceColumn);
                benchmark::DoNotOptimize(f1.At(x));
                benchmark::DoNotOptimize(f2.At(x));
                if (caption) caption->MarkForRedraw();
                plot.stage.desktop->PaintTree();
                const Grapher::SketchPoint at = plot.sketch->cursorPoint;
                plot.sketch->PlaceCursor({at.x - 1, at.y}, plot.sketch->cursorImage);
              });
  }
  pair.Report(state, "floor_us");
}

BENCHMARK(BM_TraceStep)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// 3. The relation app's plot of V1 on the default window, down to the level given (the engine's
// levels: 47 the first, 39 the first sub-pixel pass; RunSlice's lowest, so 39 ends with every
// whole pixel decided).
const char16_t* const kRelations[] = {u"X^2+Y^2=1", u"SIN(X)=COS(Y)", u"X*Y>1"};
const char* const kRelationNames[] = {"circle", "sincos", "hyperbola"};

struct RelationPlot {
  explicit RelationPlot(const char16_t* relation) {
    stage.core->flashSilenced = 1;
    stage.Run(u"V1:=\"" + std::u16string(relation) + u"\"");
    stage.Run(u"CHECK(1)");
    model = new implicitapp::ImplicitPlotModel();
    implicitapp::InstallImplicitPlotModel(stage.core.get(), model, 0);
    sketch = model->plotWindows[0];
    if (sketch) model->StopPlotTimer();  // the benchmark runs the engine itself
  }
  ~RelationPlot() {
    delete stage.core->plotModel;
    stage.core->plotModel = nullptr;
  }
  // A fresh plot as the app makes it: the engine restarted and the window repainted (the plot
  // timer waits for that repaint), then the engine run down to the level, painting as it clears.
  void Plot(int32_t lowest) {
    sketch->ResetPlotter(true);
    stage.desktop->PaintTree();
    ImplicitDriver driver;
    sketch->RegisterForRun(&driver);
    uint16_t progress = 0;
    while (RunSlice(&driver, &progress, 1000, lowest)) {
    }
    stage.desktop->PaintTree();
  }
  RelationStage stage;
  implicitapp::ImplicitPlotModel* model = nullptr;
  Grapher::CImplicitSketch* sketch = nullptr;
};

// 3. The CAS library's plotter on the same relation and window, a step of a pixel (0.1 in x
// and y; its inequality plotter for the inequality).
const char* const kCasCommands[] = {
    "plotimplicit(x^2+y^2=1,x=-15.9..15.9,y=-10.9..10.9,xstep=0.1,ystep=0.1)",
    "plotimplicit(sin(x)=cos(y),x=-15.9..15.9,y=-10.9..10.9,xstep=0.1,ystep=0.1)",
    "plotinequation(x*y>1,[x=-15.9..15.9,y=-10.9..10.9],xstep=0.1,ystep=0.1)",
};

// 3. The relation's plot down to the level, beside the CAS library's plot of it.
void BM_ImplicitPlot(benchmark::State& state) {
  RelationPlot plot(kRelations[state.range(0)]);
  if (!plot.sketch) return state.SkipWithError("no plot window");
  const int32_t lowest = int32_t(state.range(1));
  int pieces = 0;
  Pair pair;
  for (auto _ : state)
    pair.Time(state, [&] { plot.Plot(lowest); }, [&] { benchcas::TimePlot(kCasCommands[state.range(0)], &pieces); });
  pair.Report(state, "cas_ms", 1e3);
  if (pieces == 0) state.SkipWithError("the CAS library drew nothing");
  int32_t set = 0;
  for (int32_t y = 0; y < plot.sketch->height; ++y)
    for (int32_t x = 0; x < plot.sketch->width; ++x) set += plot.sketch->onion.CurveBit(0, x, y) ? 1 : 0;
  state.SetLabel(kRelationNames[state.range(0)]);
  state.counters["pixels_set"] = set;
  // The picture's hash: the same at both levels when the sub-pixel passes change nothing.
  state.counters["frame_hash"] = double(RootHash(plot.stage.desktop));
}

BENCHMARK(BM_ImplicitPlot)
    ->ArgsProduct({{0, 1, 2}, {IMPLICIT_PIXEL_LEVEL, IMPLICIT_PIXEL_LEVEL - 2}})
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

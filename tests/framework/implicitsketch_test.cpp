// The plot window of the relations over a test relation model of three relations and a scripted
// trace task, on the frozen clock: the plot timer, restarts, resets, pans, the trace keys and
// presses, the trace programs and task protocol, the caption, the menu hooks and pictures.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitcaption.h"
#include "apps/framework/implicit/implicitmodel.h"
#include "apps/framework/implicit/implicitsketch.h"
#include "apps/framework/implicit/searchranges.h"
#include "core/currentsettings.h"
#include "core/textwriter.h"
#include "core/power/power.h"
#include "eqw/eqwservices.h"
#include "eqw/views/intersectionitems.h"
#include "implicit_program_support.h"
#include "platform/mirel/mirel_host.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"
#include "window_fixture.h"

namespace {

using namespace Grapher;

// What the scripted task did and what it answers.
struct TaskScript {
  int32_t steps = 3;           // Step answers done at the last
  uint32_t msPerStep = 0;      // the clock moves this much each step
  bool resultAtStart = false;  // a result from Start on
  TraceTarget result{bcdtest::Num("1.5"), bcdtest::Num("2.5")};
  // Counters the tests compare: tasks made by the model, calls of Start, and calls of Step.
  int32_t created = 0, starts = 0, stepsRun = 0;
  // The argument of each creation in order, true for the small variant.
  std::vector<bool> variants;
  // The extents of the latest Start; −1 means that no search has started yet.
  int32_t lastWidth = -1, lastHeight = -1;
};
TaskScript gScript;

class ScriptedTask : public TraceTask {
 public:
  // Rearms the same object, so one task can serve several searches: the step count is loaded again
  // and an old result is dropped unless the script gives one at once.
  void Start(CImplicitSketch*, int32_t width, int32_t height) override {
    ++gScript.starts;
    gScript.lastWidth = width, gScript.lastHeight = height;
    left_ = gScript.steps;
    fresh_ = gScript.resultAtStart;
  }
  // Each step produces a result, and the last of gScript.steps reports done. With 2 steps the
  // first leaves 1 and answers false, the second leaves 0 and answers true.
  bool Step() override {
    ++gScript.stepsRun;
    if (gScript.msPerStep) mirel::host::SetTickStart(GetTickMs() + gScript.msPerStep);
    fresh_ = true;
    return --left_ <= 0;
  }
  // Only looks: the result stays available for a later call. TakeResult below hands out a result
  // once and then waits for the next step.
  bool HasResult(TraceTarget* out) override {
    if (!fresh_ && !gScript.resultAtStart) return false;
    *out = gScript.result;
    return true;
  }
  bool TakeResult(TraceTarget* out) override {
    if (!fresh_) return false;
    fresh_ = false;
    *out = gScript.result;
    return true;
  }

 private:
  int32_t left_ = 0;
  bool fresh_ = false;
};

// A deque because DefinitionText gives out pointers into these strings: adding at the end leaves
// the earlier strings where they are, whereas a vector could move them.
std::deque<std::u16string> gTexts;
// Runs on across tests. Only its remainder by 100 matters, so a test may begin anywhere within a
// millisecond, and timing checks need a tolerance of 1 ms.
uint64_t gEvaluationsSeen = 0;
bool gTimerSeenWhileRunning = false;  // the plot timer's entry armed during an evaluation
// Indexed by function number; each entry holds the reference that Parse added.
CalcValue* gDefinitions[10] = {};

// Unset functions and numbers from 10 up have no definition and give null.
CalcValue* Definition(int32_t function, int32_t) { return function < 10 ? gDefinitions[function] : nullptr; }
uint32_t Colour(int32_t function) {
  static const uint32_t rgb[] = {0x0000E0, 0xC00000, 0x008000};
  return rgb[function % 3];
}
const char16_t* Name(int32_t function) {
  static const char16_t* names[] = {u"V1", u"V2", u"V3", u"V4"};
  return names[function % 4];
}
// Matches texts to functions by position, which holds because Open empties the list and then
// parses in order. A text parsed later goes to the end and leaves the earlier functions' texts
// alone.
const char16_t* DefinitionText(int32_t function, int32_t) { return function < int32_t(gTexts.size()) ? gTexts[size_t(function)].c_str() : u""; }
const PlotItemOperations kOperations{0, Definition, Colour, Name, nullptr, DefinitionText};

// The smallest model the plot window can work with. It leaves the relations to kOperations, and
// records instead of acting where the real program would open a window or start a search, so tests
// can read what was asked for.
class RelationModel : public CImplicitPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  CSketch* CreateSketch(const SketchRect& placement) override { return new CImplicitSketch(placement, this); }
  void SetupXRange(PlotRange* out) override { *out = PlotRange{bcdtest::Num("-1"), bcdtest::Num("1")}; }
  void SetupXStep(BcdReal* out) override { *out = bcdtest::Num("0.1"); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t kind) override { return kind == PLOT_FORM_FIRST_KIND ? viewForm : nullptr; }
  uint32_t DecorationFlags() override { return 0x10001; }  // axes, no labels
  const char16_t* ItemDefinitionText(int32_t n) override { return DefinitionText(list.FunctionNumber(n), 0); }
  // Notes the variant before making the task; the tests tell a reused task from a new one by these
  // records.
  TraceTask* CreateTraceTask(bool small) override {
    ++gScript.created;
    gScript.variants.push_back(small);
    return new ScriptedTask;
  }
  // Opens nothing; the point is kept so that a test can check its offset from the press.
  void OpenRelationChooser(CImplicitSketch*, SketchPoint at) override {
    ++choosers;
    chooserAt = at;
  }
  // Switched by tests to see the trace put off while the model is at work.
  bool IsBusy() override { return busy; }
  int32_t choosers = 0;
  SketchPoint chooserAt{};
  bool busy = false;
  const FormPage* viewForm = nullptr;  // the model's input form of the first kind
};

class ImplicitSketchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    SetCurrentNumberFormatWord(0);
    InstallEqwServices();
    // Both resets are needed because the script and the flag are globals that the previous test
    // may have changed.
    gScript = TaskScript{};
    gTimerSeenWhileRunning = false;
    // The engine's time: 1 ms every 100 evaluations, so that its slices end on the frozen clock.
    ImplicitProbes probes;
    probes.evaluation = [](const PlotRunContext*, const double*, int32_t) {
      if (++gEvaluationsSeen % 100 == 0) mirel::host::SetTickStart(GetTickMs() + 1);
      // Looks through the armed timers during each evaluation. An entry with the plot timer's
      // callback at that moment means the engine is running while its own tick could still fire.
      for (const TimerEntry& e : gTimerList->entries)
        if (e.period && e.callback == &CImplicitPlotModel::PlotTimerTick) gTimerSeenWhileRunning = true;
    };
    SetImplicitProbes(probes);
  }
  void TearDown() override {
    SetImplicitProbes(ImplicitProbes{});
    // The model goes before the definitions, because its list and programs were made from them.
    model.reset();
    for (CalcValue*& v : gDefinitions)
      if (v) ValueRelease(v), v = nullptr;
    gTexts.clear();
    WindowTest::TearDown();
  }
  // Returns the value with one reference added for the caller, who has to release it: Open leaves
  // that to gDefinitions, other tests do it themselves.
  static CalcValue* Parse(const std::u16string& text) {
    gTexts.push_back(text);
    const char16_t* at = nullptr;
    CalcValue* v = ParseText(gTexts.back().c_str(), &at, nullptr, implicittest::KnownNames, nullptr, PARSE_ALGEBRAIC);
    EXPECT_TRUE(v && !ValueIsError(v));
    ValueAddRef(v);
    return v;
  }
  // The model over the relations and its main window over −10 … 10 × −7 … 7.
  CImplicitSketch* Open(const std::vector<std::u16string>& relations) {
    gTexts.clear();
    for (CalcValue*& v : gDefinitions)
      if (v) ValueRelease(v), v = nullptr;
    for (size_t i = 0; i < relations.size(); ++i) gDefinitions[i] = Parse(relations[i]);
    model = std::make_unique<RelationModel>();
    model->list.operations = &kOperations;
    // Relation i is function i, which ties the list to gDefinitions, the texts and the curve
    // planes.
    for (size_t i = 0; i < relations.size(); ++i) model->list.Add(int32_t(i));
    model->CompileRelations();
    Cbitmap* parent = desktop;
    BitmapTemplate placement{&parent, 0, 0, 320, 219};
    sketch = new CImplicitSketch(SketchRect(placement), model.get());
    model->mainSketch = sketch;
    PlotWindowRecord window;
    window.window = PlotRangePair{{bcdtest::Num("-10"), bcdtest::Num("10")}, {bcdtest::Num("-7"), bcdtest::Num("7")}};
    // −10 … 10 over 320 columns and −7 … 7 over 219 rows: about 16 pixels to the unit on both
    // axes.
    sketch->SetRange(window);
    return sketch;
  }
  std::vector<uint32_t> Plane(int32_t k) const {
    const uint32_t* p = sketch->onion.Curve(k);
    return std::vector<uint32_t>(p, p + sketch->onion.scrollPage.Words());
  }
  // Ticks of the plot timer until the pass with limit 4 is done (or the engine stops), repaints
  // taken as the desktop takes them.
  int32_t RunToEnd(int32_t level = 36, int32_t limit = 2000) {
    int32_t ticks = 0;
    model->StartPlotTimer();
    while (model->plotTimer && PlotterMaxLevel(&sketch->plotter) > level && ticks < limit) {
      // The tick does no work while a repaint is pending, so the flag is cleared before each one
      // as a painted window would have it.
      sketch->flags &= ~WINDOW_REDRAW;
      Advance(IMPLICIT_TIMER_PERIOD_MS);
      ++ticks;
    }
    return ticks;
  }
  // A circle of radius 5, a sine wave of height 3 and a hyperbola; all of them cross the window,
  // so each keeps the engine busy.
  const std::vector<std::u16string> kThree{u"X^2+Y^2=25", u"Y=SIN(X)*3", u"X*Y=4"};
  std::unique_ptr<RelationModel> model;
  CImplicitSketch* sketch = nullptr;
};

// Painted, the window no longer holds the plotter back.
TEST_F(ImplicitSketchTest, PaintingEndsTheWaitForARepaint) {
  Open(kThree);
  // Set by hand in place of a real invalidation.
  sketch->flags |= WINDOW_REDRAW;
  ASSERT_TRUE(sketch->RepaintPending());
  sketch->PaintPlot();
  EXPECT_FALSE(sketch->RepaintPending());
}

TEST_F(ImplicitSketchTest, TheTimerRunsThePlotterAndWaitsForRepaints) {
  Open(kThree);
  ASSERT_EQ(sketch->plotter.relationCount, 3);
  model->StartPlotTimer();
  ASSERT_NE(model->plotTimer, 0);
  // A repaint pending: the tick passes without work and keeps the timer.
  sketch->flags |= WINDOW_REDRAW;
  const int32_t level = PlotterMaxLevel(&sketch->plotter);
  const uint64_t before = gImplicitEvaluations;
  // The callback is called directly with the model as its argument, so that the result and the
  // state after a single tick can be examined without the timer list.
  EXPECT_EQ(CImplicitPlotModel::PlotTimerTick(model->plotTimer, reinterpret_cast<uintptr_t>(model.get())), 1u);
  EXPECT_EQ(gImplicitEvaluations, before);
  EXPECT_EQ(PlotterMaxLevel(&sketch->plotter), level);
  EXPECT_NE(model->plotTimer, 0);
  // Without one the engine runs with its own entry cancelled, and the timer comes back while work is left.
  sketch->flags &= ~WINDOW_REDRAW;
  const int32_t handle = model->plotTimer;
  EXPECT_EQ(CImplicitPlotModel::PlotTimerTick(handle, reinterpret_cast<uintptr_t>(model.get())), 1u);
  EXPECT_GT(gImplicitEvaluations, before);
  EXPECT_FALSE(gTimerSeenWhileRunning) << "its own entry is cancelled before the engine runs";
  // Either one entry or none: a tick must not leave a second timer armed beside its own.
  EXPECT_EQ(ArmedTimers(), model->plotTimer ? 1 : 0);
  RunToEnd();
  EXPECT_LE(PlotterMaxLevel(&sketch->plotter), 36);
  // A relation false everywhere is finished at once, and the timer stops with it.
  model.reset();
  Open({u"X^2+1<0"});
  // Level 0 would take very long for an ordinary curve. Here X^2 + 1 is at least 1, so the
  // relation is refuted for whole cells and the loop ends after little work.
  RunToEnd(0);
  EXPECT_EQ(PlotterMaxLevel(&sketch->plotter), 0);
  EXPECT_EQ(model->plotTimer, 0) << "the timer stops once every relation is finished";
  EXPECT_EQ(ArmedTimers(), 0);
}

TEST_F(ImplicitSketchTest, ASearchThatStillWorksLeavesTheEngineTenMilliseconds) {
  Open(kThree);
  struct Case {
    int32_t steps;
    uint32_t msPerStep;
    uint32_t engineMs;  // the most the engine may take of the tick
  };
  // A search still busy after its 30 ms leaves 10 ms; one that finished leaves 100 ms.
  const Case cases[] = {{1000, 1, IMPLICIT_TRACE_SLICE_MS}, {1, 1, IMPLICIT_SLICE_MS}};
  for (const Case& c : cases) {
    model->SetTraceMode(0x400);  // class 2
    core->tracedRelation = 0;
    gScript.steps = c.steps;
    gScript.msPerStep = c.msPerStep;
    ASSERT_EQ(model->StartTraceTask(sketch, TraceTarget{}, 320, 219, {}, TRACE_SEARCH_AT_POINT), 1);
    // Gives the engine a full plot to work on in both rounds, so that its budget ends the tick and
    // not a lack of work.
    sketch->ResetPlotter(false);
    sketch->flags &= ~WINDOW_REDRAW;
    // The engine moves the clock 1 ms every 100 evaluations; the tick's length tells its budget.
    const uint32_t start = GetTickMs();
    const int32_t steps0 = gScript.stepsRun;
    CImplicitPlotModel::PlotTimerTick(model->plotTimer, reinterpret_cast<uintptr_t>(model.get()));
    // The script moves the clock by a known amount per step, so the search's share can be taken
    // off the tick and the rest is the engine's. A margin of 1 ms either way covers the clock's
    // whole steps.
    const uint32_t taskMs = uint32_t(gScript.stepsRun - steps0) * c.msPerStep;
    EXPECT_LE(taskMs, IMPLICIT_TASK_MS);
    EXPECT_GE(GetTickMs() - start - taskMs, c.engineMs - 1) << c.steps;
    EXPECT_LE(GetTickMs() - start - taskMs, c.engineMs + 1) << c.steps;
    // Ends the long search of the first round before the second one starts.
    model->StopTraceTask();
  }
}

TEST_F(ImplicitSketchTest, ADefinitionChangeRestartsOnlyItsRelation) {
  Open(kThree);
  RunToEnd();
  const auto p0 = Plane(0), p1 = Plane(1), p2 = Plane(2);
  // The pointers are kept to show that unchanged relations keep their programs and are not
  // compiled again.
  IaProgram* old0 = model->programs[0];
  IaProgram* old2 = model->programs[2];
  CalcValue* line = Parse(u"Y=X");
  model->SetRelation(1, line);
  // The test drops its reference right after the call, so the plot below has to run on what the
  // model holds itself.
  ValueRelease(line);
  EXPECT_EQ(model->programs[0], old0);
  EXPECT_EQ(model->programs[2], old2);
  // Checked before any further tick, so this is the effect of SetRelation alone; the check after
  // RunToEnd shows that the new curve's run leaves the neighbours untouched too.
  EXPECT_EQ(Plane(0), p0);
  EXPECT_EQ(Plane(2), p2);
  for (uint32_t w : Plane(1)) ASSERT_EQ(w, ~0u) << "the changed plane starts full";
  EXPECT_GT(PlotterMaxLevel(&sketch->plotter), 0);
  RunToEnd();
  EXPECT_EQ(Plane(0), p0);
  EXPECT_EQ(Plane(2), p2);
  EXPECT_NE(Plane(1), p1);
  // A new window resets the plotter and fills every plane.
  PlotWindowRecord window;
  window.window = PlotRangePair{{bcdtest::Num("-5"), bcdtest::Num("5")}, {bcdtest::Num("-3.5"), bcdtest::Num("3.5")}};
  // Half the span in each direction, so no old pixel keeps its meaning and all planes have to
  // start full.
  sketch->SetRange(window);
  for (int32_t k = 0; k < 3; ++k)
    for (uint32_t w : Plane(k)) ASSERT_EQ(w, ~0u);
  EXPECT_GT(PlotterMaxLevel(&sketch->plotter), 0);
}

TEST_F(ImplicitSketchTest, BlocksAreRefusedInCountAndReadModeAndRedrawnInWriteMode) {
  Open(kThree);
  for (int32_t mode : {PIXELS_COUNT, PIXELS_READ, PIXELS_DRAW}) {
    PixelBlockTransfer transfer;
    transfer.mode = mode;
    PixelBlockRequest request{0, 0, 9, 9, &transfer};
    // Cleared each time, so that the flag seen afterwards comes from this request.
    sketch->flags &= ~WINDOW_REDRAW;
    // The window answers 1 in all three modes; whether it took the block is told by
    // transfer.refused. In draw mode the window asks for its own repaint and takes no pixels from
    // the block.
    EXPECT_EQ(sketch->Notify(&request), 1);
    EXPECT_EQ(transfer.refused, mode == PIXELS_DRAW ? 0 : 1);
    EXPECT_EQ((sketch->flags & WINDOW_REDRAW) != 0, mode == PIXELS_DRAW);
    EXPECT_EQ(transfer.remaining, 0u) << "no pixels move";
  }
}

TEST_F(ImplicitSketchTest, PansShiftTheEngineAndEndAsAFreshPlot) {
  Open(kThree);
  RunToEnd();
  const uint64_t before = gImplicitEvaluations;
  const int32_t level = PlotterMaxLevel(&sketch->plotter);
  EXPECT_TRUE(sketch->ScrollBy({10, 0}, {0, 0}));
  EXPECT_EQ(gImplicitEvaluations, before);
  EXPECT_EQ(PlotterMaxLevel(&sketch->plotter), level) << "a pan inside the tile margin leaves the engine alone";
  // 50 pixels in all, past the margin. The level rises again because the job for the new strip
  // starts at the first level while the old cells stay as fine as they were.
  EXPECT_TRUE(sketch->ScrollBy({40, 0}, {0, 0}));
  EXPECT_GT(PlotterMaxLevel(&sketch->plotter), level) << "the uncovered strip is computed";
  RunToEnd();
  std::vector<std::vector<uint32_t>> panned;
  for (int32_t k = 0; k < 3; ++k) panned.push_back(Plane(k));
  // The same window plotted afresh.
  sketch->ResetPlotter(true);
  RunToEnd();
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(Plane(k), panned[size_t(k)]) << k;
  // A state read back resets with refill.
  std::vector<uint8_t> buffer(4096);
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer.data(), uint32_t(buffer.size()));
  sketch->SaveState(&out);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer.data(), uint32_t(buffer.size()));
  sketch->SaveState(&in);
  for (uint32_t w : Plane(0)) ASSERT_EQ(w, ~0u);
  EXPECT_GT(PlotterMaxLevel(&sketch->plotter), 0);
}

TEST_F(ImplicitSketchTest, ALongPressPicksTheRelationUnderIt) {
  // Two upright lines half a unit apart and one level line far above the middle, so a press can be
  // near one relation, near two, or near none.
  Open({u"X=0", u"X=0.5", u"Y=5"});
  RunToEnd();
  // Y = 5 alone: row 219 / 14 × 2 from the top.
  const int32_t row = ValueToPixel(&sketch->yAxis, bcdtest::Num("5"));
  // At X = 8 the upright lines are more than 100 pixels away, which leaves Y=5 as the only
  // candidate.
  const int32_t column = ValueToPixel(&sketch->xAxis, bcdtest::Num("8"));
  core->traceWord &= ~TRACE_ON;
  desktop->SetFocus(sketch);
  sketch->OnLongPress({column, row});
  EXPECT_EQ(model->choosers, 0);
  EXPECT_EQ(gScript.created, 1) << "tracing on starts a search at the point";
  EXPECT_EQ(core->tracedRelation, 2);
  EXPECT_EQ(sketch->cursor.x, column);
  EXPECT_EQ(sketch->cursor.y, row);
  // The trace stores the value of the pixel after rounding, so the expected value has to pass
  // through the same rounding before the words can be compared.
  BcdReal rounded = PixelToValue(&sketch->xAxis, column);
  BcdRound12(0, &rounded, 0);
  EXPECT_TRUE(bcdtest::SameWords(model->traceX, rounded));
  EXPECT_TRUE(core->traceWord & TRACE_ON);
  // Between the two vertical lines both pass within reach: the chooser, 3 pixels up and left.
  const int32_t between = ValueToPixel(&sketch->xAxis, bcdtest::Num("0.25"));
  sketch->OnLongPress({between, 100});
  EXPECT_EQ(model->choosers, 1);
  EXPECT_EQ(model->chooserAt.x, between - 3);
  EXPECT_EQ(model->chooserAt.y, 97);
  // Far from all: the chooser too.
  sketch->OnLongPress({300, 200});
  EXPECT_EQ(model->choosers, 2);
  // While the model is busy the trace only asks to restart.
  model->busy = true;
  // Cleared so that the flag found below was set by this press. The point is the one that started
  // a search before; only the busy model makes the difference.
  model->plotFlags = 0;
  core->traceWord &= ~TRACE_ON;
  sketch->OnLongPress({column, row});
  EXPECT_TRUE(model->plotFlags & IMPLICIT_RESTART_PENDING);
  EXPECT_FALSE(core->traceWord & TRACE_ON);
}

TEST_F(ImplicitSketchTest, TraceProgramsByModeWord) {
  Open({u"X^2+Y^2=4", u"Y=X", u"X+Y<1"});
  struct Case {
    // The class is the word divided by 0x200, so 0x400 is class 2 and 0xC00 class 6. In 2048 + 1
    // the low part names the other relation.
    uint32_t mode;
    bool program;
    // (x0, x1, y0, y1) of a cell where it holds and one where it does not.
    double in[4], out[4];
  };
  const Case cases[] = {
      {0x000, true, {1.9, 2.1, -0.1, 0.1}, {0.2, 0.3, 0.2, 0.3}},                 // the relation
      {0x200, false, {}, {}},                                                         // class 1
      {0x400, true, {1.9, 2.1, -0.1, 0.1}, {0.2, 0.3, 0.2, 0.3}},                 // class 2
      {2048 + 1, true, {1.35, 1.5, 1.35, 1.5}, {1.9, 2.1, -0.1, 0.1}},            // AND relation 1
      {0xA00, true, {1.9, 2.1, -0.1, 0.1}, {-0.1, 0.1, 1.9, 2.1}},                // tangent by y
      {0xB00, true, {-0.1, 0.1, 1.9, 2.1}, {1.9, 2.1, -0.1, 0.1}},                // by x
      {0xC00, false, {}, {}},                                                       // class 6: none on a circle
      {3584, false, {}, {}},
      {0xFFFF, false, {}, {}},
  };
  for (const Case& c : cases) {
    IaProgram* p = model->ProgramForTrace(c.mode, 0);
    if (c.mode == 0xC00) {
      // The table says false for this mode although a program is built: it exists, but finds
      // nothing. The cell 1.3 … 1.5 in both directions holds (√2, √2), a point of the circle, and
      // the answer is still 0.
      ASSERT_NE(p, nullptr);
      double a = 1.3, b = 1.5;
      SetXInterval(p, &a, &b);
      SetYInterval(p, &a, &b);
      EXPECT_EQ(EvaluateIntervalProgram(p), 0);
      DeleteIaProgram(p);
      continue;
    }
    // For the other modes null means that the mode has no program, and then there is no cell to
    // try.
    ASSERT_EQ(p != nullptr, c.program) << std::hex << c.mode;
    if (!p) continue;
    SetXInterval(p, &c.in[0], &c.in[1]);
    SetYInterval(p, &c.in[2], &c.in[3]);
    // Nonzero means the relation may hold in the cell. For 2048 + 1 the cell holds (√2, √2), where
    // the circle meets Y=X; its other cell lies on the circle at (2, 0) but off the line and must
    // give 0.
    EXPECT_NE(EvaluateIntervalProgram(p), 0) << std::hex << c.mode;
    SetXInterval(p, &c.out[0], &c.out[1]);
    SetYInterval(p, &c.out[2], &c.out[3]);
    EXPECT_EQ(EvaluateIntervalProgram(p), 0) << std::hex << c.mode;
    // ProgramForTrace gives the program to the caller, who deletes it.
    DeleteIaProgram(p);
  }
}

TEST_F(ImplicitSketchTest, TheTaskProtocol) {
  Open(kThree);
  core->tracedRelation = 1;
  model->SetTraceMode(0x400);
  // Enough steps that no search here ends by itself until the script is shortened below.
  gScript.steps = 1000;
  gScript.msPerStep = 10;
  ASSERT_EQ(model->StartTraceTask(sketch, TraceTarget{}, 320, 219, {}, TRACE_SEARCH_AT_POINT), 1);
  ASSERT_EQ(gScript.created, 1);
  EXPECT_FALSE(gScript.variants[0]) << "kind 0 outside class 3 is the large variant";
  EXPECT_EQ(model->traceTask->searchKind, 2);
  TraceTask* first = model->traceTask;
  // Kept to see that the program outlives the task it was first built for.
  IaProgram* program = first->program;
  // Same mode, relation and variant: only retargeted.
  const TraceTarget at{bcdtest::Num("3"), bcdtest::Num("4")};
  model->StartTraceTask(sketch, at, 320, 219, {}, TRACE_SEARCH_AT_POINT);
  EXPECT_EQ(model->traceTask, first);
  EXPECT_EQ(gScript.created, 1);
  // The second start reached the same object: one creation, two starts.
  EXPECT_EQ(gScript.starts, 2);
  EXPECT_TRUE(bcdtest::SameWords(first->target.x, at.x));
  // The small variant: a new task with the same program.
  model->StartTraceTask(sketch, at, 0, 8, {}, TRACE_SEARCH_ALONG_X);
  EXPECT_EQ(gScript.created, 2);
  EXPECT_TRUE(gScript.variants[1]);
  EXPECT_EQ(model->traceTask->program, program);
  EXPECT_EQ(model->traceTask->direction, 1);
  // Results at most every 100 ms of the clock: 30 ms runs three steps of 10 ms.
  model->traceX = model->traceY = BcdReal{};
  // True while the search has work left. The steps have produced results by now, but the 100 ms
  // between two publications have not passed.
  EXPECT_TRUE(model->RunTraceTask(30));
  EXPECT_TRUE(BcdIsUndefined(&model->traceX)) << "too early to publish";
  mirel::host::SetTickStart(GetTickMs() + 100);
  EXPECT_TRUE(model->RunTraceTask(30));
  EXPECT_TRUE(bcdtest::SameWords(model->traceX, gScript.result.x));
  // Stopped: no more work; the final result when done.
  model->StopTraceTask();
  EXPECT_EQ(model->traceTask->stop, 1);
  // A stopped task stays in place but answers that there is nothing to do.
  EXPECT_FALSE(model->RunTraceTask(30));
  gScript.steps = 2;
  gScript.result.x = bcdtest::Num("-2");
  model->StartTraceTask(sketch, at, 0, 8, {}, TRACE_SEARCH_ALONG_X);
  // Two steps take 20 ms, less than the spacing of publications, so the result appears because the
  // search has finished. False and the stop mark then show that it is over.
  EXPECT_FALSE(model->RunTraceTask(1000));
  EXPECT_TRUE(bcdtest::SameWords(model->traceX, gScript.result.x));
  EXPECT_EQ(model->traceTask->stop, 1);
  // Any input but type 30 stops it.
  model->StartTraceTask(sketch, at, 0, 8, {}, TRACE_SEARCH_ALONG_X);
  WindowEvent timer{IMPLICIT_INPUT_TIMER, {}};
  sketch->BeforeInput(&timer);
  EXPECT_EQ(model->traceTask->stop, 0);
  WindowEvent key{1, {}};
  sketch->BeforeInput(&key);
  EXPECT_EQ(model->traceTask->stop, 1);
  // Without a program: the error icon and the cursor moved only.
  const int32_t flashes = Doubles().errorFlashes;
  // Class 1 has no program, as the test of the mode words shows. The call answers 0, leaves no
  // task behind and puts the cursor on the target itself.
  model->SetTraceMode(0x200);
  EXPECT_EQ(model->StartTraceTask(sketch, at, 320, 219, {}, TRACE_SEARCH_AT_POINT), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(model->traceTask, nullptr);
  EXPECT_TRUE(bcdtest::SameWords(model->traceX, at.x));
  // A result at once: the cursor goes there and the task stops.
  model->SetTraceMode(0x400);
  // HasResult then answers true before any step, so the cursor jumps within StartTraceTask and no
  // tick is needed.
  gScript.resultAtStart = true;
  gScript.result.x = bcdtest::Num("6");
  model->StartTraceTask(sketch, at, 320, 219, {}, TRACE_SEARCH_AT_POINT);
  EXPECT_TRUE(bcdtest::SameWords(model->traceX, gScript.result.x));
  EXPECT_EQ(model->traceTask->stop, 1);
}

TEST_F(ImplicitSketchTest, ArrowsSearchAlongTheRelationInBandsOfFourPixelsAStep) {
  Open(kThree);
  core->tracedRelation = 0;
  model->SetTraceMode(0x600);  // class 3: the window's own searches
  model->traceX = bcdtest::Num("1");
  model->traceY = bcdtest::Num("2");
  // One step forward and three back: the bands are 4 and 12 pixels, so the sign moves the target
  // and only the size sets the width of the band.
  for (int32_t n : {1, -3}) {
    sketch->MoveTrace(n);
    EXPECT_EQ(gScript.lastWidth, 0);
    EXPECT_EQ(gScript.lastHeight, 4 * std::abs(n));
    EXPECT_TRUE(bcdtest::SameWords(model->traceTask->target.x, SnapToPixelStep(&sketch->xAxis, model->traceX, n)));
    // The same search turned by a quarter: the band lies along X and the target moves in Y. The
    // step is −n because pixel rows grow downwards while values grow upwards.
    sketch->SelectCurve(n);
    EXPECT_EQ(gScript.lastWidth, 4 * std::abs(n));
    EXPECT_EQ(gScript.lastHeight, 0);
    EXPECT_TRUE(bcdtest::SameWords(model->traceTask->target.y, SnapToPixelStep(&sketch->yAxis, model->traceY, -n)));
  }
  // The shifted arrows go to the window's edge and search there.
  PlotKeyRecord key;
  // The shifted code differs from the plain one, and base tells which arrow it was.
  key.code = KEY_RIGHT + 51;
  key.base = KEY_RIGHT;
  EXPECT_EQ(sketch->OnTraceKey(&key), 1);
  EXPECT_EQ(bcdtest::ScientificText(model->traceX), bcdtest::ScientificText(bcdtest::Num("10")));
  key.code = KEY_DOWN + 51;
  key.base = KEY_DOWN;
  EXPECT_EQ(sketch->OnTraceKey(&key), 1);
  EXPECT_EQ(bcdtest::ScientificText(model->traceY), bcdtest::ScientificText(bcdtest::Num("-7")));
  // In classes 0 and 2 the arrows run the model's step handlers, which refuse on a zero reference.
  model->SetTraceMode(TRACE_MODE_VERTICAL);
  key.code = key.base = KEY_UP;
  sketch->OnTraceKey(&key);
  // OnTraceKey leaves the handler it chose in repeatAction, so the choice can be read there
  // without comparing results.
  EXPECT_TRUE(sketch->repeatAction == &CSketch::SelectCurve) << "class 3 searches along the relation";
  model->SetTraceMode(0x400);
  key.code = key.base = KEY_LEFT;
  sketch->OnTraceKey(&key);
  // The handler is a member of the derived window, so it is cast to the base type of the pointer
  // before the comparison.
  EXPECT_TRUE(sketch->repeatAction == static_cast<CSketch::RepeatAction>(&CImplicitSketch::StepHorizontally));
  EXPECT_EQ(sketch->StepHorizontally(-1), 1);
  EXPECT_EQ(gScript.lastWidth, 320) << "the model's step searches the whole window";
  model->SetTraceMode(TRACE_MODE_VERTICAL);
  model->traceY = BcdReal{};
  model->traceY = bcdtest::Num("0");
  const int32_t flashes = Doubles().errorFlashes;
  // With Y at 0 the step is refused with 0 and the error icon, and no search is started.
  EXPECT_EQ(model->TraceStepVertical(sketch, 1), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
}

TEST_F(ImplicitSketchTest, TheTraceStateIsKeptOnlyForAPlottedRelationInAMode) {
  Open(kThree);
  core->tracedRelation = 2;
  model->SetTraceMode(0x400);
  sketch->UpdateTrace();
  EXPECT_EQ(core->tracedRelation, 2);
  // Three relations are plotted, so 3 is one past the last and −1 is none: the two nearest numbers
  // that must be rejected.
  for (int32_t relation : {3, -1}) {
    core->tracedRelation = relation;
    model->SetTraceMode(0x400);
    // Left over on purpose, so that the reset has something to clear; the trace word starts at 0
    // for the same reason and must come out with exactly the bits below.
    core->traceSearch[1] = 7;
    core->traceWord = 0;
    sketch->UpdateTrace();
    EXPECT_EQ(core->tracedRelation, -1);
    EXPECT_EQ(model->GetTraceMode(), 0u);
    EXPECT_EQ(core->traceSearch[1], 0u);
    EXPECT_EQ(core->traceWord, 0xFF000u | TRACE_ON);
  }
  SketchPoint points[] = {{-5, 400}, {400, -2}, {100, 100}};
  const SketchPoint want[] = {{0, 218}, {319, 0}, {100, 100}};
  for (int32_t i = 0; i < 3; ++i) {
    // Each coordinate is clamped by itself to 0 … 319 and 0 … 218, so (−5, 400) becomes (0, 218)
    // and a point inside stays as it is.
    sketch->ClampPoint(&points[i]);
    EXPECT_EQ(points[i].x, want[i].x);
    EXPECT_EQ(points[i].y, want[i].y);
  }
}

TEST_F(ImplicitSketchTest, TheIntersectionMenuListsThePlottedRelationsButTheTracedOne) {
  Open(kThree);
  EXPECT_EQ(core->plotSketch, sketch);
  // Item numbers skip the traced relation: with relation 1 traced, item 0 is relation 0 and item 1
  // is relation 2. Past the last item the text is null, which ends the list.
  core->tracedRelation = 1;
  EXPECT_EQ(std::u16string(IntersectionItemText(0)), u"V1");
  EXPECT_EQ(std::u16string(IntersectionItemText(1)), u"V3");
  EXPECT_EQ(IntersectionItemText(2), nullptr);
  sketch->flags &= ~WINDOW_REDRAW;
  ChooseIntersectionWith(1);
  // What is stored is the number of the relation, 2, and not that of the menu item, 1, so it keeps
  // its meaning when another relation is traced.
  EXPECT_EQ(core->intersectionOption, INTERSECTION_OPTION_WITH + 2);
  EXPECT_TRUE(sketch->flags & WINDOW_REDRAW);
  char16_t text[40];
  // The name is followed by the definition and cut to the buffer: 8 units hold 7 characters and
  // the terminator, V1 and X^2+Y.
  model->ItemText(text, 8, 0);
  EXPECT_EQ(std::u16string(text), u"V1X^2+Y");
}

}  // namespace

namespace {

// Runs one of the caption's readouts into a buffer in place of the screen. The buffer starts
// zeroed, so a readout that writes nothing gives an empty string.
std::u16string CaptionText(CImplicitCaption* caption, void (CCaption::*draw)(Utf16TextWriter*)) {
  char16_t buffer[200] = {};
  Utf16TextWriter sink;
  sink.Init(buffer, 200);
  (caption->*draw)(&sink);
  return buffer;
}

TEST_F(ImplicitSketchTest, TheCaptionShowsThePointWhileTracingAndTheTracedRelationsDefinition) {
  Open(kThree);
  // Made by the model's own factory and then entered as its caption, as the window would find it.
  auto* caption = static_cast<CImplicitCaption*>(model->CreateCaption(DesktopPlacement(PLOT_CAPTION_RECT)));
  model->caption = caption;
  model->traceX = bcdtest::Num("3");
  model->traceY = bcdtest::Num("4");
  core->tracedRelation = 2;
  EXPECT_EQ(CaptionText(caption, &CCaption::DrawTracedReadout), CaptionText(caption, &CCaption::DrawPointReadout));
  EXPECT_NE(CaptionText(caption, &CCaption::DrawPointReadout).find(u"X: "), std::u16string::npos);
  EXPECT_EQ(CaptionText(caption, &CCaption::DrawDefinitionReadout), u"V3: X*Y=4");
}

// ---- Pictures ----

TEST_F(ImplicitSketchTest, PicturesOfThreeRelationsAndOfATrace) {
  Open(kThree);
  RunToEnd();
  // Cleared before the layers are drawn again, so the hash covers this drawing alone.
  desktop->Clear(0);
  sketch->onion.InvalidateAll();
  EXPECT_EQ(DumpPng(desktop, "a9-relations.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xda0b4708u) << PicturePath("a9-relations.png");

  model.reset();
  // The added product has the factor 0, so the curve is still the circle of radius 5, while the
  // definition shown in the caption becomes long.
  Open({u"X^2+Y^2=25+0*SIN(X)*COS(Y)*SIN(X*Y)*COS(X*Y)*SIN(X+Y)*COS(X-Y)*SIN(2*X)"});
  RunToEnd();
  auto* caption = static_cast<CImplicitCaption*>(model->CreateCaption(DesktopPlacement(PLOT_CAPTION_RECT)));
  model->caption = caption;
  core->tracedRelation = 0;
  core->traceWord |= TRACE_ON;
  int32_t column = 0, row = 0;
  // (3, 4) lies on the circle, as 9 + 16 = 25, so the trace cursor belongs on the curve in the
  // picture.
  sketch->PointPixels(bcdtest::Num("3"), bcdtest::Num("4"), &column, &row);
  sketch->CursorMoveTo(column, row, 1);
  caption->flags |= CAPTION_DEFINITIONS;
  desktop->Clear(0);
  sketch->onion.InvalidateAll();
  caption->Paint();
  EXPECT_EQ(DumpPng(desktop, "a9-trace.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xe177ab63u) << PicturePath("a9-trace.png");
}

}  // namespace

#include "ui/choosers/chooser.h"
#include "ui/choosers/pastelist.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"

namespace {

TEST_F(ImplicitSketchTest, ThePopUpOverThePlotPassesThroughTheStateAsFourBytesAndItsOwnState) {
  Open(kThree);
  desktop->SetFocus(sketch);
  // Nothing above the plot: kind 0 in 4 bytes.
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_EQ(model->StreamPopupState(&measure), POPUP_NONE);
  EXPECT_EQ(measure.size, 4u);
  const char16_t* texts[] = {u"one", u"two", u"three"};
  CChoose2* chooser = OpenPasteList(texts, 3);
  ASSERT_NE(chooser, nullptr);
  // The chooser counts as lying over the plot because the focus came from there; that is why the
  // plot gets the focus before it is opened.
  ASSERT_EQ(chooser->PreviousFocus(), sketch);
  // A chooser that is not sub-form 12 is kind 0 as well.
  model->openSubFormWindow = chooser;
  model->openSubForm = 11;
  measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_EQ(model->StreamPopupState(&measure), POPUP_NONE);
  model->openSubForm = POPUP_CHOOSER_SUBFORM;
  chooser->SetSelection(2);
  measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_EQ(model->StreamPopupState(&measure), POPUP_SUBFORM_CHOOSER);
  EXPECT_GT(measure.size, 4u) << "the chooser's own state follows";
  std::vector<uint8_t> buffer(measure.size);
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer.data(), measure.size);
  EXPECT_EQ(model->StreamPopupState(&out), POPUP_SUBFORM_CHOOSER);
  EXPECT_EQ(buffer[0], POPUP_SUBFORM_CHOOSER);
  // The kind takes four bytes with the lowest first: the value in byte 0 and zeros in the other
  // three.
  EXPECT_EQ(buffer[1] | buffer[2] | buffer[3], 0);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer.data(), measure.size);
  EXPECT_EQ(model->StreamPopupState(&in), POPUP_SUBFORM_CHOOSER) << "read back, for the caller to open it again";
  delete chooser;
}

// A global because the chooser's callback captures nothing.
int32_t gCurrentEntry = 0;  // what the chooser's opener counts as current, from 1

TEST_F(ImplicitSketchTest, TheCustomKeySelectsTheCurrentEntryOfAFocusedChooserThatKnowsIt) {
  Open(kThree);
  desktop->SetFocus(sketch);
  WindowEvent custom{EVENT_KEY, {13}};
  int32_t flashes = Doubles().errorFlashes;
  // The plot focused, no chooser: refused with the error icon.
  EXPECT_EQ(sketch->OnCustomKey(&custom), 0);
  // The two calls together show the error icon once.
  sketch->OnKey(&custom);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  // Static, because the list item below hands out a pointer to this row and the chooser goes on
  // using both after they are built; a static can also be named in the lambda without a capture.
  static const TChooseItem row = [] {
    TChooseItem e;
    e.item = ITEM_TEXT;
    e.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"V"; };
    return e;
  }();
  static const TChooseItem list = [] {
    TChooseItem e;
    e.item = ITEM_LIST;
    e.getEntry = [](CChoose2*, int32_t) { return const_cast<TChooseItem*>(&row); };
    e.getCount = [](CChoose2*, const TChooseItem*) { return int32_t(3); };
    return e;
  }();
  CChoose2* chooser = CChoose2Centered::CreatePopup(desktop, &list, nullptr, 0, nullptr, 0);
  ASSERT_NE(chooser, nullptr);
  // The popup takes the focus, and yet the events below are sent to the plot window, which has to
  // find the chooser through the focus.
  ASSERT_EQ(desktop->GetFocus(0), chooser);
  ASSERT_EQ(chooser->Count(), 3);
  // A chooser without a selection callback: refused as well.
  EXPECT_EQ(sketch->OnCustomKey(&custom), 0);
  chooser->selectionCallback = [](CChoose2*) { return gCurrentEntry; };
  // Entries count from 1 and selections from 0, so 3, 1 and 2 must select rows 2, 0 and 1. The
  // order makes every round change the selection.
  for (int32_t current : {3, 1, 2}) {
    gCurrentEntry = current;
    chooser->flags &= ~WINDOW_REDRAW;
    flashes = Doubles().errorFlashes;
    EXPECT_EQ(sketch->OnKey(&custom), 1);
    EXPECT_EQ(chooser->Selection(), current - 1);
    EXPECT_TRUE(chooser->flags & WINDOW_REDRAW);
    EXPECT_EQ(Doubles().errorFlashes, flashes);
  }
  delete chooser;
}

// Two handlers that do nothing; they serve as the one difference between the two pages below.
int32_t ViewFormEvents(Cdialog*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t OtherFormEvents(Cdialog*, int32_t, intptr_t, intptr_t) { return 0; }

TEST_F(ImplicitSketchTest, TheModelsOwnFormOverThePlotIsKindTwoAndOnlyItsKindComesBack) {
  Open(kThree);
  static const FormEditField field = [] {
    FormEditField f;
    f.x = 110, f.y = 30, f.width = 90;
    f.flags = FORM_EDIT_NUMERIC;
    f.label.literal = u"X";
    return f;
  }();
  static const FormPage view = [] {
    FormPage p;
    p.flags = FORM_PAGE_POPUP;
    p.editFieldCount = 1, p.editFields = &field, p.initialItemKind = FORM_ITEM_EDIT;
    p.event = ViewFormEvents;
    return p;
  }();
  // A copy of the view page with another handler, so that looks and fields cannot be what tells
  // them apart.
  static const FormPage other = [] {
    FormPage p = view;
    p.event = OtherFormEvents;
    return p;
  }();
  // From here the model gives this page out as its input form of the first kind.
  model->viewForm = &view;
  // Another form over the plot is nothing of the plot view's.
  desktop->SetFocus(sketch);
  Cdialog* form = CreateForm(&other, 0);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->PreviousFocus(), sketch);
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_EQ(model->StreamPopupState(&measure), POPUP_NONE);
  EXPECT_EQ(measure.size, 4u);
  delete form;

  // The focus is put back on the plot first, since the next form records the window it was opened
  // from.
  desktop->SetFocus(sketch);
  form = CreateForm(&view, 0);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->PreviousFocus(), sketch);
  measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_EQ(model->StreamPopupState(&measure), POPUP_VIEW_FORM);
  EXPECT_GT(measure.size, 4u) << "the form's own state follows";
  std::vector<uint8_t> buffer(measure.size);
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer.data(), measure.size);
  EXPECT_EQ(model->StreamPopupState(&out), POPUP_VIEW_FORM);
  // A writing stream counts down the room left, in contrast to the measuring one, so 0 means the
  // buffer was filled exactly.
  EXPECT_EQ(out.size, 0u) << "as much written as counted";
  EXPECT_EQ(buffer[0], POPUP_VIEW_FORM);
  EXPECT_EQ(buffer[1] | buffer[2] | buffer[3], 0);
  delete form;
  // Read back: the kind, 4 bytes, and nothing opened (only kind 1 is opened again, by the caller).
  desktop->SetFocus(sketch);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer.data(), measure.size);
  EXPECT_EQ(model->StreamPopupState(&in), POPUP_VIEW_FORM);
  // Reading takes the 4 bytes of the kind and leaves the form's own state in the stream.
  EXPECT_EQ(in.size, measure.size - 4u) << "only the kind is read";
  EXPECT_EQ(desktop->GetFocus(0), sketch);
}

}  // namespace

namespace {

TEST_F(ImplicitSketchTest, RetracingSearchesWithTheFocusAndOtherwiseAsksToRestart) {
  Open(kThree);
  core->tracedRelation = 0;
  model->SetTraceMode(0x400);
  // Without the focus the window must not search, so the call leaves nothing but the request to
  // restart.
  desktop->SetFocus(nullptr);
  sketch->RetraceColumn();
  EXPECT_EQ(gScript.created, 0);
  EXPECT_TRUE(model->plotFlags & IMPLICIT_RESTART_PENDING);
  // Back in the view while tracing, the restart runs.
  core->traceWord |= TRACE_ON;
  // The view event finds the request, clears it and starts the search that was put off.
  model->OnViewEvent(1);
  EXPECT_FALSE(model->plotFlags & IMPLICIT_RESTART_PENDING);
  EXPECT_EQ(gScript.created, 1);
  // Without this the task would match in mode, relation and variant and would just be given a new
  // target, so no second creation could be counted.
  model->traceTask->mode = 0;  // a task of another mode: the next search builds its own
  desktop->SetFocus(sketch);
  sketch->RetraceColumn();
  EXPECT_EQ(gScript.created, 2);
  EXPECT_EQ(gScript.lastWidth, 320);
  EXPECT_EQ(gScript.lastHeight, 219);
  // A tap record of another window's pixel: the cursor goes where its values lie here first.
  TapPoint record;
  // The pixel of the record belongs to another window and is deliberately wrong here; the values
  // (2, 1) are what counts.
  record.column = 5, record.row = 5;
  record.x = bcdtest::Num("2"), record.y = bcdtest::Num("1");
  sketch->TraceToX(&record);
  int32_t column = 0, row = 0;
  sketch->PointPixels(record.x, record.y, &column, &row);
  EXPECT_EQ(sketch->cursor.x, column);
  EXPECT_EQ(sketch->cursor.y, row);
  // The target is the value of the cursor's pixel and not the 2 of the record, so it lies on the
  // pixel grid of this window.
  EXPECT_TRUE(bcdtest::SameWords(model->traceTask->target.x, PixelToValue(&sketch->xAxis, column)));
}

}  // namespace

// The implicit plot engine over a layered picture of the test desktop: enclosures against exact
// arithmetic, evaluation counts, time slices and their interruption, the undecided bitmap, the
// tile scan, memory failures, pans and the axis tables, and pictures.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <deque>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <cstring>

#include "core/memory.h"

#include "apps/framework/implicit/implicitplotter.h"
#include "apps/framework/implicit/iaprogram.h"
#include "core/currentsettings.h"
#include "eqw/eqwservices.h"
#include "implicit_program_support.h"
#include "onion_support.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"
#include "ui/plotviews/axislabels.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotcanvas.h"
#include "core/power/power.h"
#include "window_fixture.h"

namespace {

using namespace Grapher;
using oniontest::TestOnion;

// Shared by the probes and the running test, because the probe signatures carry no user pointer.
// SetUp assigns a fresh value, so counts and hooks of one test do not reach the next.
struct EngineProbe {
  int32_t advanceEvery = 0;  // the clock moves 1 ms every this many evaluations (0: frozen)
  uint64_t count = 0;
  std::vector<std::array<double, 4>> certain;  // cells answered 2
  bool recordCertain = false;
  // Level, then pixel (x, y), to the number of searches of that pixel in the pass at that level.
  std::map<int32_t, std::map<std::pair<int32_t, int32_t>, int32_t>> searches;  // by level
  std::function<void()> onEvaluation;
};
EngineProbe gEngine;

// The engine's time budgets are in milliseconds while the test clock stands still, so this probe
// turns work into time. With advanceEvery = 50, evaluations 50, 100, 150 and so on each move the
// clock by 1 ms, and a 1 ms slice ends after about 50 evaluations on any machine.
void OnEvaluation(const PlotRunContext*, const double cell[4], int32_t answer) {
  ++gEngine.count;
  if (gEngine.recordCertain && answer == 2) gEngine.certain.push_back({cell[0], cell[1], cell[2], cell[3]});
  if (gEngine.advanceEvery && gEngine.count % uint64_t(gEngine.advanceEvery) == 0) mirel::host::SetTickStart(GetTickMs() + 1);
  // Runs last, so the hook sees a count that already includes the current evaluation, and a clock
  // already moved.
  if (gEngine.onEvaluation) gEngine.onEvaluation();
}

// The map operators create missing entries at 0, so the first search of a pixel at a level leaves
// 1.
void OnSearch(const PlotRunContext* c, int32_t x, int32_t y) { ++gEngine.searches[c->level][{x, y}]; }

class ImplicitPlotterTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetCurrentNumberFormatWord(0);
    InstallEqwServices();
    window_ = NewWindow(desktop, 0, 21, 320, 219);
    oniontest::DefaultAxes(&x_, &y_);
    // Reset before the probes go in, so that the first evaluation of the test is number 1.
    gEngine = EngineProbe{};
    SetImplicitProbes(ImplicitProbes{OnEvaluation, OnSearch});
  }
  void TearDown() override {
    // The order matters: the probes go first so that nothing below is counted, then the plotters,
    // which point at the onions and programs, then those, and the window last of all because the
    // onions were built over it.
    SetImplicitProbes(ImplicitProbes{});
    for (auto& p : plotters_) ReleasePlotter(p.get());
    plotters_.clear();
    onions_.clear();
    for (IaProgram& p : programs_) ReleaseIaProgram(&p);
    for (CalcValue* v : held_) ValueRelease(v);
    delete window_;
    WindowTest::TearDown();
  }
  // Parses the relation and compiles it. The reference added here is the fixture's own and is
  // given back in TearDown through held_. The program lives in a deque because adding at its end
  // leaves the addresses of earlier elements valid, and the plotters keep such addresses.
  IaProgram* Program(const std::u16string& text) {
    texts_.push_back(text);
    const char16_t* at = nullptr;
    CalcValue* v = ParseText(texts_.back().c_str(), &at, nullptr, implicittest::KnownNames, nullptr, PARSE_ALGEBRAIC);
    EXPECT_TRUE(v && !ValueIsError(v));
    ValueAddRef(v);
    held_.push_back(v);
    programs_.emplace_back();
    return NewIaProgram(&programs_.back(), v, 0);
  }
  // A plotter over a fresh onion of the window for the relations.
  ImplicitPlotter* Plotter(const std::vector<std::u16string>& relations, uint32_t flags = 0,
                           std::vector<uint16_t> colours = {}) {
    onions_.push_back(std::make_unique<TestOnion>(window_, true, flags, colours));
    TestOnion* onion = onions_.back().get();
    // One curve plane per relation: relation i is read back as plane i.
    onion->SetCurvePlanes(int32_t(relations.size()));
    plotters_.push_back(std::make_unique<ImplicitPlotter>());
    ImplicitPlotter* p = plotters_.back().get();
    p->relationCount = int32_t(relations.size());
    for (size_t i = 0; i < relations.size(); ++i) p->relations[i].program = Program(relations[i]);
    // The programs, planes and axis tables are in place before the restart, which creates the
    // first jobs. The plotter's onion pointer, which the helpers below read, is set through these
    // two calls and not here.
    RebuildAxisTables(p, &x_, &y_, onion, 0);
    RestartAllRelations(p, onion);
    return p;
  }
  // The cast holds for plotters made by Plotter(), whose onions are TestOnion objects.
  TestOnion* OnionOf(ImplicitPlotter* p) { return static_cast<TestOnion*>(p->onion); }
  // Slices until every job is at the level or below.
  static void RunTo(ImplicitDriver* driver, int32_t level) {
    // RunSlice gets a budget of 1 ms and returns nonzero while jobs above the level remain. On a
    // frozen clock the budget does not run out, so one call does the whole run; with advanceEvery
    // set the loop goes round many times.
    uint16_t progress = 0;
    while (RunSlice(driver, &progress, 1, level)) {
    }
  }
  // Uses a driver of its own with just this plotter registered, so other plotters of the test stay
  // where they are.
  static void RunTo(ImplicitPlotter* p, int32_t level) {
    ImplicitDriver d;
    RegisterPlotter(&d, p);
    RunTo(&d, level);
  }
  // A copy of the page's words, so a snapshot stays as it was while the engine goes on clearing
  // bits.
  static std::vector<uint32_t> Plane(ImplicitPlotter* p, int32_t k = 0) {
    return oniontest::Words(p->onion->Curve(k), p->onion->scrollPage);
  }
  friend void CheckPlane(ImplicitPlotterTest*, ImplicitPlotter*, const std::string&);

 public:
  // Writes the plane for the oracle: a header with height before width, one line of 0 and 1 per
  // row, then the enclosures of both axis tables. %a prints the doubles in hexadecimal, which
  // loses no bit; the oracle can then test the very bounds the engine used.
  static void WritePlane(std::ostream& out, const std::string& name, ImplicitPlotter* p, int32_t k = 0) {
    OnionStack* onion = p->onion;
    const int32_t w = onion->scrollPage.Width(), h = onion->scrollPage.Height();
    // Levels count down, so 0 is the finest. Without this step the entries would be those of
    // whatever level the run had reached.
    RefineAxisTable(&p->x, 0);
    RefineAxisTable(&p->y, 0);
    out << "plane " << name << " " << h << " " << w << "\n";
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) out << (onion->CurveBit(k, x, y) ? '1' : '0');
      out << "\n";
    }
    char line[96];
    for (int32_t i = 0; i < p->x.count; ++i) {
      std::snprintf(line, sizeof line, "xt %d %a %a\n", i, p->x.entries[i].lo, p->x.entries[i].hi);
      out << line;
    }
    for (int32_t i = 0; i < p->y.count; ++i) {
      std::snprintf(line, sizeof line, "yt %d %a %a\n", i, p->y.entries[i].lo, p->y.entries[i].hi);
      out << line;
    }
    // Pixel sizes as span over gaps: 320 columns have 319 gaps, so 31.8 / 319 is about 0.0997, and
    // 219 rows have 218 gaps, so 21.8 / 218 = 0.1.
    out << "pixel " << 31.8 / 319 << " " << 21.8 / 218 << "\n";
  }
  // Runs the exact checker on the file and returns what it printed. The file is removed before the
  // exit code is looked at, so a failing check leaves nothing behind.
  static std::string Oracle(const std::string& file) {
    const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/implicit_plot.py", file);
    std::remove(file.c_str());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }

  Cwindow* window_ = nullptr;
  SketchAxis x_{}, y_{};
  std::vector<std::unique_ptr<TestOnion>> onions_;
  std::vector<std::unique_ptr<ImplicitPlotter>> plotters_;
  std::vector<std::u16string> texts_;
  std::vector<CalcValue*> held_;
  // A deque, not a vector: relations hold pointers to these elements while more are added.
  std::deque<IaProgram> programs_;
};

// The plane after the pass with limit 6 (level 35) against the oracle's exact check of its name.
void CheckPlane(ImplicitPlotterTest* test, ImplicitPlotter* p, const std::string& name) {
  const std::string file = testsupport::TempCaseFile("implicit-" + name);
  {
    // The inner scope closes the stream, and so flushes it, before the oracle opens the file.
    std::ofstream out(file);
    ImplicitPlotterTest::WritePlane(out, name, p);
  }
  const std::string out = ImplicitPlotterTest::Oracle(file);
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
  (void)test;
}

// The clock is frozen here, so the run to level 35 is a single slice; the circle below takes the
// same road in many.
TEST_F(ImplicitPlotterTest, TheDiscKeepsEveryPixelItMeets) {
  ImplicitPlotter* disc = Plotter({u"X^2+Y^2<4"});
  RunTo(disc, 35);
  CheckPlane(this, disc, "disc");
}

TEST_F(ImplicitPlotterTest, TheCircleIsNeverClearedWhereItCrosses) {
  ImplicitPlotter* circle = Plotter({u"X^2+Y^2=4"});
  // Bits only ever go from set to clear, so the check of the last slice holds for every slice.
  ImplicitDriver d;
  RegisterPlotter(&d, circle);
  uint16_t progress = 0;
  // One millisecond per 40 evaluations, so each 1 ms slice below is about 40 evaluations long and
  // the plane is looked at often.
  gEngine.advanceEvery = 40;
  std::vector<uint32_t> before = Plane(circle);
  int32_t slices = 0;
  while (RunSlice(&d, &progress, 1, 35)) {
    const std::vector<uint32_t> now = Plane(circle);
    // A bit set now but clear before would survive the mask. With before = 0101 and now = 0011 the
    // result is 0010, a pixel that came back; with now = 0001 it is 0.
    for (size_t w = 0; w < now.size(); ++w) ASSERT_EQ(now[w] & ~before[w], 0u) << "a cleared bit came back";
    before = now;
    ++slices;
  }
  // Guards the loop above: with a single slice the comparison would have seen no intermediate
  // plane.
  EXPECT_GT(slices, 10);
  CheckPlane(this, circle, "circle");
}

TEST_F(ImplicitPlotterTest, SineAndCosineKeepEveryPixelWithBothSigns) {
  ImplicitPlotter* p = Plotter({u"SIN(X)=COS(Y)"});
  RunTo(p, 35);
  CheckPlane(this, p, "sincos");
}

// FLOOR jumps at whole numbers, so the difference of the two sides can change sign between
// neighbouring points without being 0 in between. That makes it the discontinuous counterpart of
// the sine case.
TEST_F(ImplicitPlotterTest, FloorKeepsEveryPixelWithBothSigns) {
  ImplicitPlotter* p = Plotter({u"FLOOR(X)=Y"});
  RunTo(p, 35);
  CheckPlane(this, p, "floor");
}

// At the pixel level, where the sub-pixel passes begin (and where the plots of these relations
// stop changing), every pixel still painted meets its relation over its box in interval
// arithmetic: an equation's difference holds 0, the inequality's product exceeds 1.
TEST_F(ImplicitPlotterTest, EveryPixelPaintedAtThePixelLevelMeetsItsRelation) {
  const struct {
    const char16_t* relation;
    const char* name;
  } cases[] = {{u"X^2+Y^2=1", "unit-circle"}, {u"SIN(X)=COS(Y)", "sincos"}, {u"X*Y>1", "hyperbola"}};
  const std::string file = testsupport::TempCaseFile("painted");
  {
    std::ofstream out(file);
    // The three planes go into one file, told apart by their names, and a single oracle run checks
    // them all.
    for (const auto& c : cases) {
      ImplicitPlotter* p = Plotter({c.relation});
      RunTo(p, IMPLICIT_PIXEL_LEVEL);
      WritePlane(out, c.name, p);
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/painted_pixels.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.substr(0, 3), "ok ") << r.output;
}

// An interval minus itself holds 0 but is wider than 0: [1, 2] − [1, 2] = [−1, 1]. The relation
// can therefore not be shown false for a cell, and every bit has to stay set.
TEST_F(ImplicitPlotterTest, ARelationTrueEverywhereClearsNothing) {
  // Every cell stays undecided: the first sub-pixel pass (4 evaluations a pixel) is enough to see.
  ImplicitPlotter* p = Plotter({u"Y=Y"});
  RunTo(p, 38);
  for (uint32_t w : Plane(p)) ASSERT_EQ(w, 0xFFFFFFFFu);
}

TEST_F(ImplicitPlotterTest, CertainCellsAreNeverSplit) {
  ImplicitPlotter* disc = Plotter({u"X^2+Y^2<4"});
  // Every evaluated cell with its answer, in order; a later cell inside a certain one is a split.
  static std::vector<std::pair<std::array<double, 4>, int32_t>> seen;
  // The vector is static so that the probe, which captures nothing, can reach it; it has to be
  // emptied by hand for that reason.
  seen.clear();
  // Replaces the fixture's probes, so gEngine.count stands still in this test. Levels below 40 are
  // left out, which keeps the pairwise comparison below short.
  SetImplicitProbes(ImplicitProbes{[](const PlotRunContext* c, const double cell[4], int32_t a) {
                                     if (c->level >= 40) seen.push_back({{cell[0], cell[1], cell[2], cell[3]}, a});
                                   },
                                   nullptr});
  RunTo(disc, 39);
  int32_t certain = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].second != 2) continue;
    ++certain;
    const auto& c = seen[i].first;
    // Looks at later cells only, since a parent is evaluated before its parts. The bounds are
    // compared with equality allowed, so evaluating the same certain cell a second time fails as
    // well.
    for (size_t j = i + 1; j < seen.size(); ++j) {
      const auto& d = seen[j].first;
      ASSERT_FALSE(d[0] >= c[0] && d[1] <= c[1] && d[2] >= c[2] && d[3] <= c[3]) << "cell " << j << " splits certain cell " << i;
    }
  }
  // Without a certain cell the loops above would have checked nothing.
  EXPECT_GT(certain, 0);
}

TEST_F(ImplicitPlotterTest, AFalseRelationClearsThePlaneAtTheFirstLevel) {
  ImplicitPlotter* p = Plotter({u"X^2<-1"});
  ImplicitDriver d;
  RegisterPlotter(&d, p);
  uint16_t progress = 0;
  // A square is at least 0, so interval arithmetic refutes the relation for whole cells at once.
  // The limit 46 lets the first level, 47, run to its end, and 0 says that no work is left above
  // the limit.
  EXPECT_EQ(RunSlice(&d, &progress, 1, 46), 0);
  // 416 × 320 pixels: cells at (0, 0), (256, 0), (0, 256), (256, 256); the lower ones are 64 high,
  // so their lower quadrants are empty: 4 + 4 + 2 + 2 quadrants.
  EXPECT_EQ(gEngine.count, 12u);
  for (uint32_t w : Plane(p)) ASSERT_EQ(w, 0u);
  // Called again without a level limit, the driver still finds nothing to do.
  EXPECT_EQ(RunSlice(&d, &progress, 1), 0);
  EXPECT_EQ(gEngine.count, 12u) << "nothing is evaluated after the first level";
  EXPECT_EQ(p->relations[0].jobs, nullptr);
}

TEST_F(ImplicitPlotterTest, AKeyATimerOrTheLimitEndsTheRun) {
  ImplicitPlotter* p = Plotter({u"SIN(X)=COS(Y)"});
  ImplicitDriver d;
  RegisterPlotter(&d, p);
  uint16_t progress = 0;
  gEngine.advanceEvery = 50;  // 50 evaluations a millisecond
  uint64_t posted = 0;
  // Posts a key in the middle of the run. The 5000th evaluation falls at 5000 / 50 = 100 ms, far
  // from the limit of 100000 ms, so only the key can explain the early return.
  gEngine.onEvaluation = [&] {
    if (gEngine.count == 5000) {
      MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, 0);
      posted = gEngine.count;
    }
  };
  EXPECT_EQ(RunPlotter(&d, &progress, 100000), 1);
  ASSERT_GT(posted, 0u);
  // The bound is 2 × 50 + 4 = 104 evaluations, that is two steps of the clock and a small
  // remainder.
  EXPECT_LE(gEngine.count - posted, 2u * 50u + 4u) << "about a millisecond of work after the key";
  // The key has to leave the queue, or it would end the next run at once. The hook is cleared too,
  // as it refers to a local of this test.
  MessageQueue::Flush(gMessageQueue);
  gEngine.onEvaluation = nullptr;
  // A software timer due in 5 ms.
  const int32_t timer = TimerList::Arm(gTimerList, 5, [](int32_t, uintptr_t) -> uint32_t { return 0; }, 0);
  const uint32_t start = GetTickMs();
  EXPECT_EQ(RunPlotter(&d, &progress, 100000), 1);
  // Due in 5 ms, with 2 ms of tolerance either way because the clock moves in whole milliseconds
  // between evaluations.
  EXPECT_GE(GetTickMs() - start, 3u);
  EXPECT_LE(GetTickMs() - start, 7u);
  // Removed so that the runs below are ended by their own causes and not by this timer.
  TimerList::Kill(gTimerList, timer);
  // Work the event loop has queued for itself.
  UseCore();
  core->deferredCount = 1;  // as AppendDeferred leaves it
  const uint32_t queued = GetTickMs();
  EXPECT_EQ(RunPlotter(&d, &progress, 100000), 1);
  EXPECT_LE(GetTickMs() - queued, 2u);
  core->deferredCount = 0;
  const uint32_t again = GetTickMs();
  // With no key, timer or deferred work waiting, the time limit itself ends the run: 20 ms, and at
  // most 2 more.
  EXPECT_EQ(RunPlotter(&d, &progress, 20), 1);
  EXPECT_GE(GetTickMs() - again, 20u);
  EXPECT_LE(GetTickMs() - again, 22u);
}

TEST_F(ImplicitPlotterTest, SlicesOfAnyLengthGiveTheSamePlanes) {
  // Snapshots of the planes when a job first works at a new level (all earlier levels complete).
  struct Run {
    // Filled at the first evaluation of each level, with the planes of both relations one after
    // the other.
    std::map<int32_t, std::vector<uint32_t>> atLevel;
    uint64_t evaluations = 0;
  };
  // Static because the probe captures nothing; the two blocks below point them at their own
  // plotter and record.
  static ImplicitPlotter* watched = nullptr;
  static Run* run = nullptr;
  static int32_t lastLevel = 0;
  // Stands in for OnEvaluation, so it has to count and move the clock itself. The comparison with
  // lastLevel spares the map lookup on most evaluations, and the lookup keeps the first snapshot
  // of a level when the engine returns to it.
  auto capture = [](const PlotRunContext* c, const double*, int32_t) {
    ++gEngine.count;
    if (gEngine.advanceEvery && gEngine.count % uint64_t(gEngine.advanceEvery) == 0) mirel::host::SetTickStart(GetTickMs() + 1);
    if (c->level != lastLevel && !run->atLevel.count(c->level)) {
      lastLevel = c->level;
      std::vector<uint32_t> planes;
      for (int32_t k = 0; k < watched->relationCount; ++k) {
        auto w = Plane(watched, k);
        planes.insert(planes.end(), w.begin(), w.end());
      }
      run->atLevel[c->level] = planes;
    }
  };
  SetImplicitProbes(ImplicitProbes{capture, nullptr});
  Run whole, sliced;
  {
    watched = Plotter({u"SIN(X)=COS(Y)", u"X^2+Y^2<4"});
    run = &whole;
    lastLevel = 0;
    gEngine.count = 0;
    gEngine.advanceEvery = 0;  // one uninterrupted run
    ImplicitDriver d;
    RegisterPlotter(&d, watched);
    uint16_t progress = 0;
    // The frozen clock makes this one call the whole run, hence the 0.
    EXPECT_EQ(RunSlice(&d, &progress, 1, 37), 0);
    whole.evaluations = gEngine.count;
  }
  {
    watched = Plotter({u"SIN(X)=COS(Y)", u"X^2+Y^2<4"});
    run = &sliced;
    lastLevel = 0;
    gEngine.count = 0;
    // One millisecond per 3 evaluations and budgets of 1 to 4 ms give slices of roughly 3 to 12
    // evaluations, short enough to stop inside the search of a single pixel. The fixed seed makes
    // the sequence of budgets repeatable.
    gEngine.advanceEvery = 3;
    ImplicitDriver d;
    RegisterPlotter(&d, watched);
    uint16_t progress = 0;
    std::mt19937 random(7);
    int32_t slices = 0, progressed = 0;
    while (RunSlice(&d, &progress, 1 + random() % 4, 37)) {
      ++slices;
      // A nonzero counter after a slice means that it stopped partway through the jobs, so the
      // next slice has a position to continue from.
      progressed += progress != 0;
    }
    sliced.evaluations = gEngine.count;
    EXPECT_GT(slices, 100);
    EXPECT_GT(progressed, 0) << "the progress counter carried slices over served jobs";
  }
  // Equal counts show that an interrupted search neither repeats nor skips evaluations; equal
  // planes alone would not reveal repeated work.
  EXPECT_EQ(sliced.evaluations, whole.evaluations) << "the sub-pixel search resumes at the same sub-cell";
  // Checked first, because operator[] below would add an empty record for a level the sliced run
  // lacks.
  ASSERT_EQ(whole.atLevel.size(), sliced.atLevel.size());
  for (const auto& [level, planes] : whole.atLevel) EXPECT_EQ(sliced.atLevel[level], planes) << "level " << level;
}

TEST_F(ImplicitPlotterTest, TwoPlottersAreBothServed) {
  ImplicitPlotter* a = Plotter({u"X^2+Y^2<4"});
  ImplicitPlotter* b = Plotter({u"Y<X"});
  ImplicitDriver d;
  RegisterPlotter(&d, a);
  RegisterPlotter(&d, b);
  // One driver serves both plotters, and both must come down to the level.
  RunTo(&d, 38);
  for (ImplicitPlotter* p : {a, b}) {
    int32_t clear = 0;
    for (uint32_t w : Plane(p)) clear += 32 - __builtin_popcount(w);
    // The page has 416 × 320 = 133120 pixels. More than 20000 cleared in each plane shows that
    // neither plotter was starved by the other.
    EXPECT_GT(clear, 20000);
    EXPECT_LE(PlotterMaxLevel(p), 38);
  }
}

// SIN(10*X) repeats every 2π / 10 ≈ 0.63, which is little more than 6 pixels, so curves cover the
// whole page and far more pixels stay undecided than the queue may hold.
TEST_F(ImplicitPlotterTest, UndecidedPixelsBeyondTheQueueLimitGoToTheBitmap) {
  ImplicitPlotter* p = Plotter({u"SIN(10*X)=COS(10*Y)"});
  RunTo(p, 37);
  ASSERT_NE(p->relations[0].store.bitmap, nullptr);
  // Every pixel searched in a pass and not cleared there is searched again in the next pass.
  for (int32_t level = 39; level > 38; --level) {
    // The loop compares one pair of passes, level 39 with level 38; running to 37 has completed
    // both.
    const auto& now = gEngine.searches[level];
    const auto& next = gEngine.searches[level - 1];
    EXPECT_GT(now.size(), size_t(IMPLICIT_QUEUE_LIMIT));
    for (const auto& [pixel, n] : now) {
      if (p->onion->CurveBit(0, pixel.first, pixel.second)) {
        ASSERT_TRUE(next.count(pixel)) << pixel.first << "," << pixel.second;
      }
    }
    // The other direction: a pass searches no pixel that the pass before it had not searched.
    for (const auto& [pixel, n] : next) ASSERT_TRUE(now.count(pixel));
  }
}

TEST_F(ImplicitPlotterTest, TheTileScanVisitsOffsetsInBitReversedOrder) {
  // Counter n's bits 2j and 2j + 1 are bits 16 >> j of y and of x.
  int32_t x = 0, y = -32;
  // Traced by hand: n = 1 gives (0, 16), n = 2 gives (16, 0), n = 3 gives (16, 16) and n = 4 gives
  // (0, 8). The scan starts from y = −32, one tile above the first, so the first call lands on (0,
  // 0).
  for (int32_t n = 0; n < 1024; ++n) {
    ASSERT_TRUE(AdvanceTileScan(&x, &y, 32, 32, 1));
    int32_t ex = 0, ey = 0;
    for (int32_t j = 0; j < 5; ++j) {
      ey |= ((n >> (2 * j)) & 1) * (16 >> j);
      ex |= ((n >> (2 * j + 1)) & 1) * (16 >> j);
    }
    ASSERT_EQ(x, ex) << n;
    ASSERT_EQ(y, ey) << n;
  }
  // All 32 × 32 = 1024 offsets are used up, so one more call reports the end.
  EXPECT_FALSE(AdvanceTileScan(&x, &y, 32, 32, 1));
  // Over two tiles across, each offset is visited in both before the next offset.
  x = 0, y = -32;
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int32_t n = 0; n < 4; ++n) {
    AdvanceTileScan(&x, &y, 64, 32, 1);
    seen.push_back({x, y});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {32, 0}, {0, 16}, {32, 16}}));
  // Cells of 4 pixels: only their origins, 64 of them.
  x = 0, y = -32;
  int32_t count = 0;
  while (AdvanceTileScan(&x, &y, 32, 32, 4)) {
    ASSERT_EQ(x % 4, 0);
    ASSERT_EQ(y % 4, 0);
    ++count;
  }
  // A tile of 32 pixels has 32 / 4 = 8 cells of 4 pixels each way, 8 × 8 = 64 in all.
  EXPECT_EQ(count, 64);
}

TEST_F(ImplicitPlotterTest, JobsOfOneRelationAtOneLevelMerge) {
  ImplicitPlotter* p = Plotter({u"X^2+Y^2=4"});
  RunTo(p, 44);
  RelationPlot* r = &p->relations[0];
  ASSERT_NE(r->jobs, nullptr);
  auto* first = static_cast<CellRectJob*>(r->jobs);
  ASSERT_EQ(first->Level(), 44);
  // A second job at the same level over the same page, its queue empty, its mask a tile.
  CellRectJob* second = CellRectJob::Create(0, 0, 0, 0);
  ASSERT_NE(second, nullptr);
  // Set up by hand to match the first job in level and area. The mask bit is the trace by which
  // the job can be recognised after the merge.
  second->level = 44;
  second->tileMask[9] = 0x1000;
  second->area[2] = 416, second->area[3] = 320;
  first->next = second;
  // The context a slice would otherwise hand to the job, filled from the plotter and its page.
  PlotRunContext c;
  c.onion = p->onion;
  c.x = &p->x, c.y = &p->y;
  c.program = r->program;
  c.pageWidth = 416, c.pageHeight = 320;
  c.queued = r->store.queued;
  // The queue is taken off so that NextLevel works on masks alone, and put back at the end so that
  // the job again holds its cells when TearDown releases it.
  CellList queue = first->queue;
  first->queue = CellList{};
  first->NextLevel(&c);
  EXPECT_EQ(first->next, nullptr) << "the second job was absorbed";
  // The bit came from the second job, so the masks were joined and its undecided tile is not lost.
  EXPECT_EQ(first->tileMask[9] & 0x1000, 0x1000);
  first->queue = queue;
}

TEST_F(ImplicitPlotterTest, MemoryThatRunsOutNeverClearsAPixel) {
  ImplicitPlotter* clean = Plotter({u"SIN(10*X)=COS(10*Y)"});
  RunTo(clean, 38);
  const std::vector<uint32_t> reference = Plane(clean);
  for (int64_t after : {0, 3, 200, 3000}) {
    // Failures are off while the plotter, its onion and its program are built; they begin just
    // before the restart, so that it is the engine's own allocations that run out, from the very
    // first (0) or after 3, 200 or 3000.
    mirel::host::FailHeapAfter(-1);
    ImplicitPlotter* p = Plotter({u"SIN(10*X)=COS(10*Y)"});
    mirel::host::FailHeapAfter(after);
    RestartAllRelations(p, p->onion);
    RunTo(p, 38);
    mirel::host::FailHeapAfter(-1);
    const std::vector<uint32_t> plane = Plane(p);
    // One-sided on purpose: a pixel of the reference missing here is an error, while an extra
    // painted one is allowed, as lost memory may leave pixels undecided but not cleared.
    for (size_t w = 0; w < plane.size(); ++w) ASSERT_EQ(reference[w] & ~plane[w], 0u) << "after " << after << " word " << w;
  }
}

TEST_F(ImplicitPlotterTest, PansKeepWhatIsKnown) {
  ImplicitPlotter* p = Plotter({u"X^2+Y^2<4"});
  RunTo(p, 35);
  OnionStack* onion = p->onion;
  // Within the tile: the page keeps its values; tables and jobs stay, no memory moves.
  const std::vector<Range> table(p->x.entries, p->x.entries + p->x.count);
  OnionStrips strips;
  onion->Scroll(10, 0, &strips);
  // The axis has to pan by the same amount as the onion, since tables are built from both
  // together.
  x_.pan += 10;
  EXPECT_EQ(strips.count, 0);
  EXPECT_EQ(onion->movedStrips, 0);
  ImplicitPlotter again;
  RebuildAxisTables(&again, &x_, &y_, onion, 0);
  RefineAxisTable(&again.x, p->x.level);
  // Tables built anew after the pan agree with the old ones at every tile origin, which is why the
  // old ones may stay.
  for (int32_t i = 0; i < p->x.count; i += 32) EXPECT_EQ(again.x.entries[i].lo, table[size_t(i)].lo) << i;
  // A local plotter that TearDown does not know of, so it is released here.
  ReleasePlotter(&again);
  // A tile: the bitmap, the cells and one new job for the strip.
  onion->Scroll(22, 0, &strips);
  // 10 + 22 = 32 pixels in all, which now uncovers one tile.
  x_.pan += 22;
  ASSERT_EQ(strips.tilesX, 1);
  ShiftPlotter(p, &x_, &y_, onion, strips);
  int32_t jobs = 0;
  for (CellJob* j = p->relations[0].jobs; j; j = j->next) ++jobs;
  EXPECT_EQ(jobs, 2);
  // The job for the strip starts at the first level and stands at the head of the list, ahead of
  // the finer one.
  EXPECT_EQ(p->relations[0].jobs->Level(), IMPLICIT_FIRST_LEVEL);
  RunTo(p, 33);
  // A fresh run on the moved window.
  ImplicitPlotter* fresh = Plotter({u"X^2+Y^2<4"});
  RunTo(fresh, 33);
  // The fresh onion takes its place from the panned axes. Equal offsets are needed for the word by
  // word comparison that follows.
  EXPECT_EQ(OnionOf(fresh)->scrollPage.offsetX, onion->scrollPage.offsetX);
  const std::vector<uint32_t> a = Plane(p), b = Plane(fresh);
  int32_t differing = 0;
  for (size_t w = 0; w < a.size(); ++w) differing += __builtin_popcount(a[w] ^ b[w]);
  EXPECT_EQ(differing, 0);
}

TEST_F(ImplicitPlotterTest, AOneTilePanShiftsTheBitmapAndTheCells) {
  ImplicitPlotter* p = Plotter({u"SIN(10*X)=COS(10*Y)"});
  RelationPlot* r = &p->relations[0];
  OnionStack* onion = p->onion;
  const int32_t w = onion->scrollPage.Width(), h = onion->scrollPage.Height();
  r->store.bitmap = static_cast<uint32_t*>(MemAlloc(size_t(w / 32) * size_t(h) * 4));
  ASSERT_NE(r->store.bitmap, nullptr);
  std::memset(r->store.bitmap, 0, size_t(w / 32) * size_t(h) * 4);
  // The bitmap is stored in columns 32 pixels wide, each h words tall. Pixel (100, 60) with h =
  // 320 is word 3 × 320 + 60 = 1020, bit 100 − 96 = 4.
  auto set = [&](int32_t x, int32_t y) { r->store.bitmap[(x >> 5) * h + y] |= 1u << (x & 31); };
  auto bit = [&](int32_t x, int32_t y) { return (r->store.bitmap[(x >> 5) * h + y] >> (x & 31)) & 1; };
  set(100, 60), set(400, 10), set(5, 300);
  // The store's count has to match the three bits set by hand, as the shift corrects it for bits
  // that leave the page.
  r->store.undecided = 3;
  OnionStrips strips;
  onion->Scroll(-32, 32, &strips);  // left and down by a tile
  x_.pan -= 32, y_.pan += 32;
  ASSERT_EQ(strips.tilesX, -1);
  ASSERT_EQ(strips.tilesY, 1);
  ShiftPlotter(p, &x_, &y_, onion, strips);
  // Each bit moves by (−32, 32): (100, 60) to (68, 92) and (400, 10) to (368, 42). The third, (5,
  // 300), would land on (−27, 332), outside the page.
  EXPECT_EQ(bit(68, 92), 1u);
  EXPECT_EQ(bit(368, 42), 1u);
  EXPECT_EQ(r->store.undecided, 2) << "the bit moved out of the page is no longer counted";
  int32_t jobs = 0, level47 = 0;
  for (CellJob* j = r->jobs; j; j = j->next) ++jobs, level47 += j->Level() == IMPLICIT_FIRST_LEVEL;
  EXPECT_EQ(jobs, 3) << "the moved job and one for each uncovered strip";
  // The original job had not run yet, so it too is still at the first level, like the two new
  // ones.
  EXPECT_EQ(level47, 3);
  // The moved job's cells: 256-pixel cells at multiples of 256, moved by (−32, 32).
  auto* moved = static_cast<CellRectJob*>(r->jobs);
  std::vector<std::pair<int32_t, int32_t>> cells;
  // The moved job is known by its area, the page less one tile each way: 384 × 288.
  for (CellJob* j = r->jobs; j; j = j->next) {
    auto* job = static_cast<CellRectJob*>(j);
    if (job->area[2] - job->area[0] == w - 32 && job->area[3] - job->area[1] == h - 32) moved = job;
  }
  // Queue entries hold positions in tiles with 256 added, since 8192 / 32 = 256. An x of −32 is
  // stored as 255, and 255 × 32 − 8192 = −32 brings it back.
  for (CellEntry* e = moved->queue.head; e; e = e->next) cells.push_back({e->x * 32 - 8192, e->y * 32 - 8192});
  EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{-32, 32}, {224, 32}, {-32, 288}, {224, 288}}));
  // The row band with a rectangle of its own and the column band: both fill their strips.
  RunTo(p, 44);
  EXPECT_LE(PlotterMaxLevel(p), 44);
}

TEST_F(ImplicitPlotterTest, AxisTablesEncloseThePlotValues) {
  struct AxisCase {
    const char* name;
    const char *min, *max;
    int32_t first, last;
    uint16_t flags;
    // p is the first pixel of the table's page, left of or above the window when negative.
    int32_t pan, p;
  };
  const AxisCase cases[] = {
      {"plain", "-15.9", "15.9", 0, 319, 0, 0, -48},
      {"vertical", "-10.9", "10.9", 0, 218, SKETCH_AXIS_VERTICAL, 0, -50},
      {"skip", "-1E-3", "7.123456789", 0, 319, SKETCH_AXIS_SKIP_FIRST_PIXEL, 0, -48},
      {"doubled", "-2.5", "3.1", 0, 158, SKETCH_AXIS_DOUBLED, 0, -49},
      {"panned", "-15.9", "15.9", 0, 319, 0, 42, -48},
      {"far", "123456.789", "123456.79", 0, 319, 0, -7, -16},
  };
  const std::string file = testsupport::TempCaseFile("implicit-axes");
  {
    std::ofstream out(file);
    for (const AxisCase& c : cases) {
      SketchAxis axis;
      InitSketchAxis(&axis, bcdtest::Num(c.min), bcdtest::Num(c.max), c.first, c.last, c.flags);
      axis.pan = c.pan;
      AxisTable table;
      // An unusual rounding mode is set so that a table builder which changes it without restoring
      // it would be noticed. It goes back to nearest before anything else is computed or printed.
      std::fesetround(FE_UPWARD);
      ASSERT_TRUE(BuildAxisTable(&table, &axis, c.p, c.p + 416));
      RefineAxisTable(&table, 0);
      EXPECT_EQ(std::fegetround(), FE_UPWARD) << "the rounding mode is the caller's";
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(table.level, 0);
      out << "axis " << c.name << " " << c.min << " " << c.max << " " << SketchAxisSpan(&axis) << " "
          << SketchAxisSkip(&axis) << " " << c.pan << " " << ((c.flags & SKETCH_AXIS_VERTICAL) ? 1 : 0) << " "
          << ((c.flags & SKETCH_AXIS_DOUBLED) ? 1 : 0) << " " << c.p << "\n";
      char line[96];
      for (int32_t i = 0; i < table.count; ++i) {
        std::snprintf(line, sizeof line, "entry %s %d %a %a\n", c.name, i, table.entries[i].lo, table.entries[i].hi);
        out << line;
      }
      FreeAxisTable(&table);
    }
  }
  // Six tables of 417 entries, one more than the 416 pixels asked for: 6 × 417 = 2502. A missing
  // entry fails the test even if the others enclose their values.
  EXPECT_EQ(Oracle(file), "ok entries=2502\n");
}

// ---- Pictures on the test desktop through the layer refresh ----

class ImplicitPictures : public ImplicitPlotterTest {
 protected:
  // The desktop is wiped first, so what the hash sees afterwards was drawn by the onion's refresh
  // and not left by an earlier picture.
  void Paint(ImplicitPlotter* p) {
    desktop->Clear(0);
    p->onion->InvalidateAll();
  }
  void RenderAxes(OnionStack* onion) {
    const BcdReal one = bcdtest::Num("1");
    AxisLabels labels;
    LabelFrame frame{320, 219, ZeroPixel(&y_), ZeroPixel(&x_), true, false};
    const char16_t* texts[6] = {u"X", u"-15.9", u"15.9", u"Y", u"-10.9", u"10.9"};
    AxisLabel* all[6] = {&labels.x[0], &labels.x[1], &labels.x[2], &labels.y[0], &labels.y[1], &labels.y[2]};
    for (int32_t i = 0; i < 6; ++i) {
      std::u16string t = texts[i];
      std::copy(t.begin(), t.end(), all[i]->text);
      // Widths are measured before the layout, which needs them to place the labels.
      all[i]->width = int16_t(CPlotCanvas(nullptr, 0, window_).TextWidth(all[i]->text, 0));
    }
    LayoutAxisLabels(&labels, frame);
    onion->RenderLabels(&x_, &y_, &one, &one, GRID_X_AXIS | GRID_Y_AXIS | GRID_X_MARKS | GRID_Y_MARKS, &labels);
  }
};

TEST_F(ImplicitPictures, DiscCircleAndPalette) {
  ImplicitPlotter* disc = Plotter({u"X^2+Y^2<4"}, 0x10001 | 0x110000 | 0x12, {0x001F});
  RenderAxes(disc->onion);
  RunTo(disc, 35);
  Paint(disc);
  EXPECT_EQ(DumpPng(desktop, "a8-disc.png"), "");
  // The hash pins the picture, so an intended change of drawing needs a new value. The PNG is
  // written first, and its path in the message leads to the picture that failed.
  EXPECT_EQ(RootHash(desktop), 0xd1e5f06fu) << PicturePath("a8-disc.png");

  ImplicitPlotter* circle = Plotter({u"X^2+Y^2=4"}, 0x10001 | 0x2, {0x7C00});
  RenderAxes(circle->onion);
  RunTo(circle, 35);
  Paint(circle);
  EXPECT_EQ(DumpPng(desktop, "a8-circle.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x3d3f498eu) << PicturePath("a8-circle.png");

  std::vector<std::u16string> nine;
  std::vector<uint16_t> colours = {0x7C00, 0x03E0, 0x001F, 0x7E00, 0x03FF, 0x7C1F, 0x4210, 0x2A95, 0x5140};
  // Nine discs with centres at x = −12, −9 … 12 and y alternating between −2 and 2; k = 0 gives
  // (X-(-12))^2+(Y-(-2))^2<6. The radius is √6 ≈ 2.45, and neighbouring centres are 5 apart, so
  // the discs just fail to touch.
  for (int32_t k = 0; k < 9; ++k) {
    const std::string c = std::to_string(-12 + 3 * k);
    std::u16string t = u"(X-(" + std::u16string(c.begin(), c.end()) + u"))^2+(Y-" + (k % 2 ? u"2" : u"(-2)") + u")^2<6";
    nine.push_back(t);
  }
  ImplicitPlotter* many = Plotter(nine, 0x10001 | 0x2, colours);
  RenderAxes(many->onion);
  RunTo(many, 38);
  const int32_t box[4] = {60, 40, 200, 150};
  many->onion->SetBox(box);
  oniontest::CrossSprite cross;
  many->onion->PlaceSprite(250, 80, &cross.sprite);
  Paint(many);
  EXPECT_EQ(DumpPng(desktop, "a8-palette.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xee69913eu) << PicturePath("a8-palette.png");
  // The cross is a local of this test while the onion lives until TearDown, so the sprite is taken
  // back before it goes out of scope.
  many->onion->TakeSprite();
}

}  // namespace

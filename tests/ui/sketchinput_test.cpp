// The plot window's input: the key repeat on the virtual clock, the free cursor, panning by the
// shifted digit block, the dispatch through the mode tables with recording tools, and drags under
// the axis locks, over a recording plot window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "plotwindow_support.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/display/keyrepeat.h"
#include "ui/choosers/choosers.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/services/uilinks.h"
#include "platform/mirel/mirel_host.h"
#include "platform/mirel/mirel.h"

namespace sketchinput_test {

using bcdtest::Num;
using bcdtest::SameWords;
using Grapher::PlotKeyRecord;
using Grapher::SketchPoint;
using Grapher::TapPoint;
using plotwindow_support::TestModel;
using plotwindow_support::TestSketch;

// The plot window with its key and tap outcomes recorded.
class InputSketch : public TestSketch {
 public:
  using TestSketch::TestSketch;
  // The comma operator counts the call and still answers 1, so the window treats the cancel as
  // done while the test can see that it happened.
  int32_t Cancel(Cwindow*) override { return ++cancels, 1; }
  int32_t OnCustomKey(WindowEvent*) override { return ++customs, customAnswer; }
  // Records the first character of the text, or 0 when the event carries none, so that every call
  // leaves one entry.
  int32_t OnText(WindowEvent* e) override {
    texts.push_back(EventText(*e) ? EventText(*e)[0] : 0);
    return 1;
  }
  // Taps are logged as {tag, x, y}: tag 0 here, 1 for TraceToX and 2 for TraceToPoint. This one
  // also runs the base method, so the cursor really moves; the two trace overrides stop at the
  // record, so a tap while tracing leaves no trace work behind it.
  int32_t MoveCursorTo(SketchPoint p) override {
    taps.push_back({0, p.x, p.y});
    return CSketch::MoveCursorTo(p);
  }
  void TraceToX(TapPoint* p) override { taps.push_back({1, p->column, p->row}), tapValues.push_back({p->x, p->y}); }
  void TraceToPoint(TapPoint* p) override { taps.push_back({2, p->column, p->row}); }
  void OnLongPress(SketchPoint p) override { longPresses.push_back({p.x, p.y}); }
  int32_t SelectCurveWithTable(int32_t step) override { return tableSteps.push_back(step), 1; }

  int32_t cancels = 0, customs = 0, customAnswer = 0;
  std::vector<char16_t> texts;
  std::vector<std::vector<int32_t>> taps, longPresses;
  std::vector<std::pair<BcdReal, BcdReal>> tapValues;
  std::vector<int32_t> tableSteps;
};

// What the tools were asked.
struct ToolLog {
  // Names of the tool operations in the order they were called. The tests compare the whole list,
  // so an extra call or a wrong order fails as well as a missing one.
  std::vector<std::string> calls;
  bool okOffered = false, editing = false;
  int32_t zoomAnswer = 0;
  int32_t zoomAsks = 0;  // the digit-direction keys asked the direct zoom keys
};
// The recording lambdas capture nothing and reach the log through this global. SetUp replaces it
// with a fresh one, so no answer or call carries over from one test to the next.
ToolLog g_log;

Grapher::PlotToolOperations RecordingTools() {
  Grapher::PlotToolOperations t;
  t.restartSlope = [](Grapher::CPlotModel*) { g_log.calls.push_back("restartSlope"); };
  t.pressOk = [] { g_log.calls.push_back("pressOk"); };
  t.okOffered = [] { return g_log.okOffered; };
  t.areaRemark = [](Grapher::CSketch*) { g_log.calls.push_back("areaRemark"); };
  // Clears modeHandler besides logging, because ToolTablesRouteTheirKeys reads a null handler as
  // the sign that the tool has ended.
  t.endResult = [](Grapher::CPlotModel* m) {
    g_log.calls.push_back("endResult");
    m->modeHandler = nullptr;
  };
  t.tableReread = [](Grapher::CPlotModel*) { g_log.calls.push_back("tableReread"); };
  t.popupEditing = [](Grapher::CPlotModel*) { return g_log.editing; };
  t.closePopup = [](Grapher::CPlotModel*) { g_log.calls.push_back("closePopup"); };
  t.releasePopup = [](Grapher::CPlotModel*) { g_log.calls.push_back("releasePopup"); };
  // Counts the question first and then gives the answer set by the test. With the default answer 0
  // the keys count as not taken.
  t.directZoomKeys = [](Grapher::CSketch*, PlotKeyRecord*) { return ++g_log.zoomAsks, g_log.zoomAnswer; };
  t.reportCode = u"#i";
  t.openReport = [](Grapher::CPlotModel*) { g_log.calls.push_back("openReport"); };
  return t;
}

// The model's current definition text, for key 18.
class TextModel : public TestModel {
 public:
  const char16_t* ItemDefinitionText(int32_t) override { return text; }
  const char16_t* text = u"";
};

WindowEvent Key(int32_t code) {
  WindowEvent e{};
  e.type = EVENT_KEY;
  e.words[0] = uint32_t(code);
  return e;
}

// For a drag, word 0 carries the movement since the previous event and word 1 the packed total
// since the pen went down. For the other pointer events used here word 0 is the position and word
// 1 stays 0.
WindowEvent Pointer(uint32_t type, int32_t x, int32_t y, uint32_t word1 = 0) {
  WindowEvent e{};
  e.type = type;
  e.words[0] = PackPoint(x, y);
  e.words[1] = word1;
  return e;
}

// Puts one focused 320 × 219 sketch with zoom factors of 2 over a fresh model, with recording
// tools installed. The free cursor starts in the middle, at (160, 109), which is where the
// expected numbers in the tests come from.
class SketchInput : public plotwindow_support::PlotWindowBase {
 protected:
  // The base fixture comes first because SetZoom writes into its block_. The model must exist
  // before the sketch, whose constructor takes it, and is then linked back through mainSketch.
  void SetUp() override {
    PlotWindowBase::SetUp();
    g_log = ToolLog{};
    Grapher::InstallPlotToolOperations(RecordingTools());
    SetZoom("2", "2");
    ClearKeyMask();
    model = new TestModel;
    s = new InputSketch(Rect(0, 0, 320, 219), model);
    model->mainSketch = s;
    desktop->SetFocus(s);
  }
  // The repeat is stopped and the held keys are cleared before the base fixture is taken down,
  // since both outlive a single key press. The empty operations replace the recording tools.
  void TearDown() override {
    desktop->StopKeyRepeat();
    ClearKeyMask();
    Grapher::InstallPlotToolOperations({});
    PlotWindowBase::TearDown();
  }
  // Writes the two factors straight into the settings block, x at byte 64 and y at byte 80, where
  // PanStep picks them up at its next call. No axis has to be set up again.
  void SetZoom(const char* x, const char* y) {
    BcdRealToBytes(&(const BcdReal&)Num(x), block_ + 64);
    BcdRealToBytes(&(const BcdReal&)Num(y), block_ + 80);
  }
  // Calls the sketch's OnKey directly and does not mark the key as held. A test that wants a
  // repeat or a diagonal move must call MarkKeyHeld first.
  int32_t Press(int32_t code) {
    WindowEvent e = Key(code);
    return s->OnKey(&e);
  }
  // Lets the clock run to the next due timer, as the event loop wakes for it; false when none is
  // due by the limit.
  bool RunToNextTimer(uint32_t* t, uint32_t limit) {
    // Finds the smallest remaining time over the running timers; entries with period 0 and
    // suspended ones do not count. The subtraction is unsigned, so it relies on no running timer
    // being overdue when this is called.
    const uint32_t now = mirel::TickMs();
    uint32_t next = UINT32_MAX;
    for (const TimerEntry& e : timers_.entries)
      if (e.period != 0 && !e.suspended) next = std::min(next, e.due - now);
    // Leaves both the clock and *t alone when the next timer lies beyond the limit. The elapsed
    // time therefore stays at the last timer that ran, not at the limit.
    if (next == UINT32_MAX || *t + next > limit) return false;
    Advance(next);
    *t += next;
    return true;
  }
  // Holds a key, presses it and lets the clock run: (ms, value) each time value() changes.
  template <class Value>
  std::vector<std::pair<uint32_t, int32_t>> Hold(int32_t code, uint32_t ms, Value value) {
    std::vector<std::pair<uint32_t, int32_t>> seen;
    // The mask holds base codes, so a shifted code is reduced first. The key must be down before
    // Press, because the mover reads the mask; it stays down afterwards until the test or TearDown
    // releases it.
    MarkKeyHeld(BaseKeyCode(code));
    // Read before the press, so that a move made by the press itself shows up as a change at 0 ms.
    int32_t last = value();
    Press(code);
    uint32_t t = 0;
    do {
      // A braced list is evaluated from left to right, so the pair gets the time and then the new
      // value, which also becomes the one to compare with next. value() runs twice here and must
      // have no side effects.
      if (value() != last) seen.push_back({t, last = value()});
    } while (RunToNextTimer(&t, ms));
    return seen;
  }
  TestModel* model = nullptr;
  InputSketch* s = nullptr;
};

// Moves at 0 and 400 ms, then every 80 ms; from the eighteenth move on every 12 ms by two pixels.
std::vector<std::pair<uint32_t, int32_t>> AcceleratedTimeline(int32_t start, uint32_t until) {
  // The variable n numbers the moves from 1. Move 2 comes at 400 ms, move 3 at 480 and move 18 at
  // 400 + 16 × 80 = 1680, after which the gap is 12 ms. From 160 the cursor is at 177 after move
  // 17 and at 179 after move 18.
  std::vector<std::pair<uint32_t, int32_t>> moves;
  uint32_t t = 0;
  for (int32_t n = 1, x = start; t <= until; ++n) {
    x += n >= 18 ? 2 : 1;
    moves.push_back({t, x});
    t += n < 2 ? 400 : n < 18 ? 80 : 12;
  }
  return moves;
}

TEST_F(SketchInput, HeldArrowFollowsTheAcceleratedTimeline) {
  // By 2000 ms there are 17 moves of one pixel and 27 of two, at 1680, 1692 and so on to 1992,
  // which brings x from 160 to 160 + 17 + 54 = 231.
  auto seen = Hold(8, 2000, [&] { return s->cursor.x; });
  EXPECT_EQ(AcceleratedTimeline(160, 2000), seen);
  EXPECT_EQ(109, s->cursor.y);
  EXPECT_TRUE(s->scrolls.empty()) << "the free cursor never scrolls the picture";
}

TEST_F(SketchInput, ReleaseStopsTheRepeatAndARepeatedKeyIsSwallowed) {
  MarkKeyHeld(8);
  Press(8);
  uint32_t t = 0;
  RunToNextTimer(&t, 400);
  EXPECT_EQ(162, s->cursor.x);
  // The same key again while it repeats: handled, nothing moves, the count goes on.
  const uint8_t count = s->repeatCount;
  EXPECT_EQ(1, Press(8));
  // Code 110 is key 8 with 102 added. It has the same base code as the repeating key, so it is
  // swallowed too.
  EXPECT_EQ(1, Press(8 + 102));
  EXPECT_EQ(162, s->cursor.x);
  EXPECT_EQ(count, s->repeatCount);
  MarkKeyReleased(8);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  // The timer is still armed after the release. Its next run finds the key up, moves nothing and
  // ends the repeat, which leaves repeatTimer at 0 and the desktop marked as unchanged.
  RunToNextTimer(&t, 1000);
  EXPECT_EQ(162, s->cursor.x);
  EXPECT_EQ(0, desktop->repeatTimer);
  EXPECT_NE(0u, desktop->Flags() & DESKTOP_UNCHANGED);
}

TEST_F(SketchInput, SwitchingCurvesRepeatsEvery400MsWithoutAcceleration) {
  model->FillList(10);
  core->traceWord |= Grapher::TRACE_ON;
  const int32_t first = model->CurrentItem();
  auto seen = Hold(12, 2100, [&] { return int32_t(s->traces.size()); });
  std::vector<std::pair<uint32_t, int32_t>> expected{{0, 1}, {400, 2}, {800, 3}, {1200, 4}, {1600, 5}, {2000, 6}};
  EXPECT_EQ(expected, seen);
  // Six switches, at 0 to 2000 ms, in a list of ten that wraps round. With ten items a double step
  // would end on a different item, so the remainder cannot hide it.
  EXPECT_EQ((first + 6) % 10, model->CurrentItem()) << "one item a tick, never two";
}

TEST_F(SketchInput, TwoArrowsMoveDiagonallyAndTheCursorStopsAtTheEdge) {
  MarkKeyHeld(8);
  MarkKeyHeld(12);
  // One key is pressed but both are held: the mover takes its direction from the mask, so (160,
  // 109) becomes (161, 110) in a single step.
  Press(8);
  EXPECT_EQ(161, s->cursor.x);
  EXPECT_EQ(110, s->cursor.y);
  MarkKeyReleased(12);
  MarkKeyHeld(2);
  uint32_t t = 0;
  RunToNextTimer(&t, 400);
  EXPECT_EQ(162, s->cursor.x);
  EXPECT_EQ(109, s->cursor.y) << "the mover reads the keys at every run";
  // Runs the repeat well past the time needed to reach the corner. Each coordinate stops by
  // itself, x at 319 = 320 − 1 and y at 0, and the steps of two pixels do not overshoot.
  while (RunToNextTimer(&t, 5000)) {
  }
  EXPECT_EQ(319, s->cursor.x);
  EXPECT_EQ(0, s->cursor.y);
  EXPECT_TRUE(s->scrolls.empty());
}

TEST_F(SketchInput, ShiftedArrowsJumpToTheEdges) {
  struct {
    int32_t code, x, y;
  } cases[] = {{53, 100, 0}, {58, 0, 50}, {59, 319, 50}, {63, 100, 218}};
  // These codes are the arrows 2, 7, 8 and 12 with 51 added. The cursor is put back to (100, 50)
  // each time, so the coordinate across the jump can be seen to stay; the lowest row is 219 − 1 =
  // 218.
  for (const auto& c : cases) {
    s->CursorMoveTo(100, 50, 1);
    EXPECT_EQ(1, Press(c.code)) << c.code;
    EXPECT_EQ(c.x, s->cursor.x) << c.code;
    EXPECT_EQ(c.y, s->cursor.y) << c.code;
  }
}

// A tool table whose key handler records the key record and answers 0.
std::vector<PlotKeyRecord> g_records;
// Filled by a lambda that runs once at start-up. Because the key handler answers 0, dispatch goes
// on to the state's default after the record is taken, which the fallback test depends on.
const Grapher::PlotModeHandler kRecordingKeys = [] {
  Grapher::PlotModeHandler h;
  h.index = 3;
  h.keys = [](Grapher::CSketch*, PlotKeyRecord* k) { return g_records.push_back(*k), int32_t(0); };
  return h;
}();

TEST_F(SketchInput, KeyRecordsAndBaseKeys) {
  // Adding 51 or 102 to a key leaves its base the same: 53 − 51 = 2 and 104 − 102 = 2. Codes below
  // 51 are their own base, and 102 gives 0.
  EXPECT_EQ(2, BaseKeyCode(53));
  EXPECT_EQ(2, BaseKeyCode(104));
  EXPECT_EQ(50, BaseKeyCode(50));
  EXPECT_EQ(0, BaseKeyCode(102));
  g_records.clear();
  model->modeHandler = &kRecordingKeys;
  struct {
    int32_t code, base, step;
  } cases[] = {{2, 2, -1},    {7, 7, -1},    {8, 8, 1},    {12, 12, 1},   {104, 2, -15}, {109, 7, -15},
               {110, 8, 15},  {114, 12, 15}, {53, 2, 0},   {20, 20, 0},   {83, 32, 0}};
  for (const auto& c : cases) {
    // A repeat left over from the case before could swallow the next press, and then no new record
    // would be made.
    desktop->StopKeyRepeat();
    Press(c.code);
    ASSERT_FALSE(g_records.empty());
    EXPECT_EQ(c.base, g_records.back().base) << c.code;
    // A plain arrow steps by 1 and an arrow with 102 added by 15, negative for 2 and 7. Arrows
    // with 51 added and keys that are no arrows have step 0.
    EXPECT_EQ(c.step, g_records.back().step) << c.code;
    // No key is marked as held in this test, so the single bit shows that the record adds the
    // pressed key to the mask by itself.
    EXPECT_EQ(1ull << c.base, g_records.back().mask) << c.code;
  }
}

// ---- Panning ----

TEST_F(SketchInput, PanStepsOfTheDigitBlock) {
  struct {
    int32_t base, dx, dy;
  } signs[] = {{32, 80, 54}, {33, 0, 54},  {34, -80, 54},  {37, 80, 0},
               {39, -80, 0}, {42, 80, -54}, {43, 0, -54}, {44, -80, -54}};
  for (const auto& c : signs) {
    // With a factor of 2 the step is (2 − 1) / 4 of the window: 320 / 4 = 80 columns and 219 / 4 =
    // 54.75 rows. The fraction is cut off towards zero, so the opposite direction gives −54 and
    // not −55.
    SketchPoint p = s->PanStep(1, c.base);
    EXPECT_EQ(c.dx, p.x) << c.base;
    EXPECT_EQ(c.dy, p.y) << c.base;
  }
  SetZoom("100", "1.5");  // 99/4 × 320 is far beyond the window; 0.5/4 × 219 = 27.375
  // The step is held to the window's width less one, 319, in either direction, so that a pan
  // leaves at least one column in common.
  EXPECT_EQ(319, s->PanStep(1, 32).x);
  EXPECT_EQ(27, s->PanStep(1, 32).y);
  EXPECT_EQ(-319, s->PanStep(1, 34).x);
  BcdReal undefined{};
  BcdRealToBytes(&undefined, block_ + 64);
  EXPECT_EQ(0, s->PanStep(1, 32).x) << "a zoom factor that is not finite pans by nothing";
}

TEST_F(SketchInput, ADigitKeyPansUnderAFixedCursorAndRepeats) {
  MarkKeyHeld(32);
  EXPECT_EQ(1, Press(32 + 51));
  ASSERT_EQ(1u, s->scrolls.size());
  EXPECT_EQ(80, s->scrolls[0].x);
  EXPECT_EQ(54, s->scrolls[0].y);
  // The cursor goes with the picture: it stays on the same point of the plot.
  EXPECT_EQ(240, s->cursor.x);
  EXPECT_EQ(163, s->cursor.y);
  EXPECT_NE(0, desktop->repeatTimer) << "the armed pan mover starts the repeat";
  // The repeat keeps the base code 32, not the code 83 that was pressed; that is the code marked
  // as held above.
  EXPECT_EQ(32, s->repeatKey);
  std::vector<uint32_t> times;
  uint32_t t = 0;
  while (RunToNextTimer(&t, 1300)) times.push_back(t);
  EXPECT_EQ((std::vector<uint32_t>{400, 800, 1200}), times) << "panning repeats without acceleration";
  // The press itself pans once and the three timer runs add the others, each by the same step as
  // the first.
  ASSERT_EQ(4u, s->scrolls.size());
  EXPECT_EQ(80, s->scrolls[3].x);
  EXPECT_EQ(54, s->scrolls[3].y);
}

TEST_F(SketchInput, ADigitKeyShiftsTheSecondWindowToThisViewMovedByAStep) {
  auto* second = new InputSketch(Rect(165, 0, 155, 219, Grapher::SKETCH_SPLIT | Grapher::SKETCH_SPLIT_RIGHT), model);
  model->secondSketch = second;
  PlotKeyRecord key{32 + 51, 32, 0, 1ull << 32, nullptr};
  // Called directly with a hand-made record for key 83, so the returned pan result can be checked.
  // When a second window exists, that window takes the new range and this one neither scrolls nor
  // arms a repeat.
  EXPECT_EQ(Grapher::PAN_SECOND_CHANGED, s->DigitDirectionKeys(&key));
  PlotRangePair visible, stored, shown;
  // Builds the expected range from the first window: its axes shifted by the 80 and 54 pixels of
  // one step, then the stored pair derived from that visible pair. The second window must hold the
  // same words, not just nearly equal values.
  RangeShifted(&s->xAxis, 80, &visible.x);
  RangeShifted(&s->yAxis, 54, &visible.y);
  PlotRangePairDerive(&stored, &visible, 1);
  CurrentWindow(&second->xAxis, &shown.x);
  CurrentWindow(&second->yAxis, &shown.y);
  EXPECT_TRUE(SameWords(stored.x.min, second->xAxis.minimum));
  EXPECT_TRUE(SameWords(stored.y.max, second->yAxis.maximum));
  EXPECT_TRUE(s->scrolls.empty());
  EXPECT_EQ(nullptr, s->repeatAction);
  // A window too narrow for the range test: refused, nothing changes and no message.
  SetWindow("1", "1.000000001", "-10", "10");
  s->InitAxes();
  const BcdReal before = second->xAxis.minimum;
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(Grapher::PAN_REFUSED, s->DigitDirectionKeys(&key));
  EXPECT_TRUE(SameWords(before, second->xAxis.minimum));
  EXPECT_EQ(flashes, Doubles().errorFlashes);
  // Unlinked before the delete, so the model is not left with a pointer to a window that is gone.
  model->secondSketch = nullptr;
  delete second;
}

// ---- Dispatch ----

TEST_F(SketchInput, KeysThatNoHandlerTakes) {
  auto* m = new TextModel;
  // The model is exchanged for one whose definition text can be set. A sketch is tied to its model
  // by the constructor, so a new sketch must be made, linked and focused as in SetUp.
  delete model;
  model = m;
  s = new InputSketch(Rect(0, 0, 320, 219), model);
  model->mainSketch = s;
  desktop->SetFocus(s);
  model->FillList(2);
  const int32_t f0 = Doubles().errorFlashes;
  EXPECT_EQ(0, Press(5)) << "a dialog navigation key is passed on";
  EXPECT_EQ(1, Press(4));
  EXPECT_EQ(1, s->cancels);
  // customAnswer is still 0. The key counts as handled all the same, and the refusal shows up as
  // one more error flash.
  EXPECT_EQ(1, Press(13));
  EXPECT_EQ(1, s->customs);
  EXPECT_EQ(f0 + 1, Doubles().errorFlashes) << "OnCustomKey answered 0";
  s->customAnswer = 1;
  Press(13);
  EXPECT_EQ(f0 + 1, Doubles().errorFlashes);
  m->text = u"X^2";
  Press(18);
  EXPECT_EQ(f0 + 2, Doubles().errorFlashes) << "not the report's code";
  m->text = u"#i X";
  Press(18);
  EXPECT_EQ(std::vector<std::string>{"openReport"}, g_log.calls);
  Press(20);
  EXPECT_EQ(f0 + 3, Doubles().errorFlashes) << "a key that types nothing";
  // InstallUiLinks takes a whole set, so the current links are fetched and a single entry is
  // changed; the others keep working.
  UiLinks links = GetUiLinks();
  links.keyCharText = [](uint32_t code) -> const char16_t* { return code == 21 ? u"7" : nullptr; };
  InstallUiLinks(links);
  EXPECT_EQ(1, Press(21));
  EXPECT_EQ(std::vector<char16_t>{u'7'}, s->texts) << "a typed character opens the value entry";
}

// An empty handler entry, or one that answers 0, runs the default table's: by state.
TEST_F(SketchInput, EmptyOrRefusingEntriesFallBackToTheStatesDefault) {
  g_records.clear();
  model->modeHandler = &kRecordingKeys;
  MarkKeyHeld(8);
  Press(8);
  EXPECT_EQ(1u, g_records.size());
  EXPECT_EQ(161, s->cursor.x) << "free cursor: the diagonal mover";
  desktop->StopKeyRepeat();
  model->FillList(3);
  core->traceWord |= Grapher::TRACE_ON;
  MarkKeyHeld(12);
  Press(12);
  EXPECT_EQ(1u, s->traces.size()) << "tracing: the curve switch";
  desktop->StopKeyRepeat();
  // The mere presence of a table sends the same key to SelectCurveWithTable instead of the plain
  // curve switch; key 12 asks for a step of +1.
  model->table = new Grapher::CTable;
  Press(12);
  EXPECT_EQ(std::vector<int32_t>{1}, s->tableSteps) << "tracing with the table";
  desktop->StopKeyRepeat();
  delete model->table;
  model->table = nullptr;
  model->modeHandler = &Grapher::kPlotModeHandlers[Grapher::MODE_DEFINITION_POPUP];  // keys: all default
  Press(58);
  // Pixel 1 tells the two defaults apart: with the free cursor the same key jumps to column 0, as
  // ShiftedArrowsJumpToTheEdges shows.
  EXPECT_EQ(1, s->cursor.x) << "the jump to Xmin (pixel 1) of the trace keys";
}

TEST_F(SketchInput, ToolTablesRouteTheirKeys) {
  using namespace Grapher;
  model->FillList(3);
  // One key sent to one tool table. The flashes are counted as a difference, since the counter
  // runs on through all the cases, and the handler is set anew each time because a case may have
  // cleared it.
  struct Case {
    uint8_t table;
    int32_t code;
    int32_t handled;
    bool toolEnds;
    std::vector<std::string> calls;
    int32_t flashes;
  };
  const Case cases[] = {
      {MODE_SLOPE, 4, 1, true, {}, 0},
      {MODE_SLOPE, 46, 1, true, {}, 0},
      {MODE_AREA, 46, 1, true, {}, 0},
      {MODE_AREA, 30, 1, false, {"pressOk"}, 0},
      {MODE_BOX_ZOOM, 4, 1, true, {}, 0},
      {MODE_BOX_ZOOM, 30, 1, false, {}, 1},
      {MODE_RESULT, 30, 1, true, {"endResult"}, 0},
      {MODE_RESULT, 4, 1, true, {"endResult"}, 0},
      {MODE_RESULT, 7, 1, true, {"endResult"}, 0},  // the arrow then moves the free cursor
      {MODE_RESULT, 20, 1, false, {}, 1},             // nobody: the error icon
  };
  for (const Case& c : cases) {
    g_log.calls.clear();
    desktop->StopKeyRepeat();
    model->modeHandler = &kPlotModeHandlers[c.table];
    const int32_t flashes = Doubles().errorFlashes;
    EXPECT_EQ(c.handled, Press(c.code)) << int(c.table) << " " << c.code;
    EXPECT_EQ(c.toolEnds, model->modeHandler == nullptr) << int(c.table) << " " << c.code;
    EXPECT_EQ(c.calls, g_log.calls) << int(c.table) << " " << c.code;
    EXPECT_EQ(c.flashes, Doubles().errorFlashes - flashes) << int(c.table) << " " << c.code;
  }
  // The box tool presses "OK" when it is offered; other keys move its free cursor.
  g_log = ToolLog{};
  // In the table above OK was not offered and key 30 flashed the error icon in the box tool. With
  // the offer the same key goes to pressOk.
  g_log.okOffered = true;
  model->modeHandler = &kPlotModeHandlers[MODE_BOX_ZOOM];
  Press(30);
  EXPECT_EQ(std::vector<std::string>{"pressOk"}, g_log.calls);
  s->CursorMoveTo(100, 50, 1);
  Press(63);
  EXPECT_EQ(218, s->cursor.y);
  // The area tool hands the digit keys on and marks its columns again when a window changed.
  model->modeHandler = &kPlotModeHandlers[MODE_AREA];
  g_log.calls.clear();
  // This answer stays set for the result display below as well, so both tools see a direct zoom
  // key that changed the main window.
  g_log.zoomAnswer = PAN_MAIN_CHANGED;
  EXPECT_EQ(1, Press(20));
  EXPECT_EQ(std::vector<std::string>{"areaRemark"}, g_log.calls);
  // The result display traces again after a zoom that changed the main window.
  model->modeHandler = &kPlotModeHandlers[MODE_RESULT];
  g_log.calls.clear();
  const int32_t retraces = s->retraces;
  EXPECT_EQ(1, Press(20));
  EXPECT_EQ(retraces + 1, s->retraces);
  EXPECT_EQ(std::vector<std::string>{"tableReread"}, g_log.calls);
  // A zoom keeps the result display open, unlike the arrow and the keys 4 and 30 in the table
  // above.
  EXPECT_NE(nullptr, model->modeHandler);
}

// ---- Pointer ----

TEST_F(SketchInput, ApplyPanLocksOfTheBase) {
  struct {
    int32_t dx, dy;
    uint8_t lockX, lockY;
    int32_t ox, oy;
  } cases[] = {{10, 3, 1, 1, 10, 0}, {3, 10, 1, 1, 0, 10}, {5, 5, 1, 1, 0, 5}, {3, 10, 1, 0, 3, 0},
               {10, 3, 0, 1, 10, 0}, {3, 10, 0, 1, 0, 10}, {-7, 4, 0, 0, -7, 4}};
  // With both locks the longer direction stays, and a tie such as (5, 5) goes to y. With lockX
  // alone (3, 10) keeps its x although y is longer; with lockY alone the longer direction stays in
  // both rows. Without locks the delta passes unchanged.
  for (const auto& c : cases) {
    Grapher::DragDelta d{c.dx, c.dy, std::abs(c.dx), std::abs(c.dy), c.lockX, c.lockY};
    s->ApplyPanLocks(&d);
    EXPECT_EQ(c.ox, d.dx) << c.dx << "," << c.dy << " " << int(c.lockX) << int(c.lockY);
    EXPECT_EQ(c.oy, d.dy) << c.dx << "," << c.dy << " " << int(c.lockX) << int(c.lockY);
  }
}

TEST_F(SketchInput, DragsPanUnderTheLocks) {
  struct Drag {
    const char* name;
    // The totals are pen positions relative to the start, the scrolls what each event should pan
    // by. At (100, 20) the limit is 8 × 20 − 80 = 80, not above 100, so y stays fixed. At (100,
    // 30) it is 160 and the lock goes, but the scroll is the latest 10 rows, not all 30.
    std::vector<std::pair<int32_t, int32_t>> totals;
    std::vector<std::pair<int32_t, int32_t>> scrolls;
  };
  const Drag drags[] = {
      // y stays fixed until |dx| < 8 |dy| − 80; then the lock is gone without a jump.
      {"mostly horizontal",
       {{10, 1}, {40, 3}, {100, 20}, {100, 30}, {110, 40}},
       {{10, 0}, {30, 0}, {60, 0}, {0, 10}, {10, 10}}},
      {"diagonal", {{20, 20}, {30, 25}}, {{20, 20}, {10, 5}}},
      {"mostly vertical", {{1, 10}, {3, 40}, {30, 45}}, {{0, 10}, {0, 30}, {27, 5}}},
  };
  for (const Drag& d : drags) {
    s->scrolls.clear();
    s->CursorMoveTo(160, 109, 1);
    WindowEvent down = Pointer(EVENT_POINTER_DOWN, 100, 100);
    EXPECT_EQ(1, s->OnPointer(&down, 0));
    // Each pen-down sets both locks again, so a drag does not inherit the released lock of the one
    // before.
    EXPECT_NE(0u, s->flags & Grapher::SKETCH_PAN_LOCK_X);
    EXPECT_NE(0u, s->flags & Grapher::SKETCH_PAN_LOCK_Y);
    std::pair<int32_t, int32_t> last{0, 0};
    for (auto total : d.totals) {
      // Sends the difference from the last total as the movement and the total itself as word 1.
      // The locks are judged by the total, while the pan uses the movement.
      WindowEvent drag = Pointer(EVENT_DRAG, total.first - last.first, total.second - last.second,
                                 PackPoint(total.first, total.second));
      EXPECT_EQ(1, s->OnPointer(&drag, 0));
      last = total;
    }
    std::vector<std::pair<int32_t, int32_t>> got;
    for (SketchPoint p : s->scrolls) got.push_back({p.x, p.y});
    EXPECT_EQ(d.scrolls, got) << d.name;
  }
}

TEST_F(SketchInput, TapsReachTheStatesTapHandlerWithTheValuesThere) {
  WindowEvent tap = Pointer(EVENT_TAP, 1, 0);
  EXPECT_EQ(1, s->OnPointer(&tap, 0));
  ASSERT_EQ(1u, s->taps.size());
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), s->taps[0]);
  EXPECT_EQ(1, s->cursor.x);
  model->FillList(2);
  core->traceWord |= Grapher::TRACE_ON;
  tap = Pointer(EVENT_TAP, 160, 109);
  s->OnPointer(&tap, 0);
  EXPECT_EQ((std::vector<int32_t>{1, 160, 109}), s->taps.back());
  // Pixel (160, 109) is the zero point of both axes, so the handler must be given exactly 0 and 0
  // as the plot values.
  EXPECT_TRUE(SameWords(Num("0"), s->tapValues.back().first));
  EXPECT_TRUE(SameWords(Num("0"), s->tapValues.back().second));
  model->table = new Grapher::CTable;
  tap = Pointer(EVENT_TAP, 5, 6);
  s->OnPointer(&tap, 0);
  EXPECT_EQ((std::vector<int32_t>{2, 5, 6}), s->taps.back());
  delete model->table;
  model->table = nullptr;
  // A tool's tap: the result display ends, the pop-up closes.
  model->modeHandler = &Grapher::kPlotModeHandlers[Grapher::MODE_RESULT];
  // The same event is sent again without being rebuilt, which works because a tap keeps its type;
  // a long press is set to EVENT_NONE once it is handled.
  s->OnPointer(&tap, 0);
  EXPECT_EQ(std::vector<std::string>{"endResult"}, g_log.calls);
  g_log.calls.clear();
  g_log.editing = true;
  model->modeHandler = &Grapher::kPlotModeHandlers[Grapher::MODE_DEFINITION_POPUP];
  const int32_t flashes = Doubles().errorFlashes;
  s->OnPointer(&tap, 0);
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes) << "tapped while editing";
  // While the pop-up is being edited the tap flashes the error icon and closes the pop-up as well;
  // the flash does not replace the closing.
  EXPECT_EQ(std::vector<std::string>{"closePopup"}, g_log.calls);
}

TEST_F(SketchInput, LongPresses) {
  const int32_t f0 = Doubles().errorFlashes;
  WindowEvent press = Pointer(EVENT_LONG_PRESS, 30, 40);
  EXPECT_EQ(1, s->OnPointer(&press, 0));
  EXPECT_EQ(f0 + 1, Doubles().errorFlashes) << "no items";
  EXPECT_EQ(uint32_t(EVENT_NONE), press.type) << "consumed";
  model->FillList(1);
  // Built anew for every press, because the handler has set the type of the previous one to
  // EVENT_NONE.
  press = Pointer(EVENT_LONG_PRESS, 30, 40);
  s->OnPointer(&press, 0);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{30, 40}}), s->longPresses);
  g_log.editing = true;
  model->modeHandler = &Grapher::kPlotModeHandlers[Grapher::MODE_DEFINITION_POPUP];
  press = Pointer(EVENT_LONG_PRESS, 30, 40);
  s->OnPointer(&press, 0);
  EXPECT_EQ(1u, s->longPresses.size());
  EXPECT_EQ(f0 + 2, Doubles().errorFlashes) << "the pop-up refuses while it edits";
}

// Without a tool the model answers the trace state's default table: the trace shape and a "Go To"
// point that traces to its x.
TEST_F(SketchInput, WithoutAToolTheStatesTableAnswers) {
  EXPECT_EQ(&Grapher::kPlotModeHandlers[Grapher::MODE_FREE_CURSOR], model->CurrentModeHandler());
  s->CursorMoveTo(100, 50, 1);
  EXPECT_EQ(Grapher::CURSOR_SHAPE_INSIDE, s->placedShape);
  model->FillList(2);
  core->traceWord |= Grapher::TRACE_ON;
  EXPECT_EQ(Grapher::MODE_TRACE, model->CurrentModeHandler()->index);
  s->CursorMoveTo(100, 50, 1);
  EXPECT_EQ(Grapher::CURSOR_SHAPE_TRACE, s->placedShape);
  model->GoToPoint(Num("0"), Num("0"));
  ASSERT_FALSE(s->taps.empty());
  // The plot point (0, 0) is turned into its pixel, (160, 109), and arrives with tag 1, the same
  // path as a tap while tracing.
  EXPECT_EQ((std::vector<int32_t>{1, 160, 109}), s->taps.back());
}

TEST_F(SketchInput, PenDownClosesAFocusedChooser) {
  static const char16_t* row = u"x";
  // The chooser items and the text are static so that the lambdas, which capture nothing, can name
  // them and so that the pointers handed out stay valid while the chooser is open.
  static TChooseItem entry = [] {
    TChooseItem e;
    e.item = ITEM_TEXT;
    e.entryText = [](CChoose2*, int32_t, int32_t) { return row; };
    return e;
  }();
  static TChooseItem list = [] {
    TChooseItem e;
    e.item = ITEM_LIST;
    e.getEntry = [](CChoose2*, int32_t i) { return i == 0 ? &entry : nullptr; };
    e.count = 1;
    return e;
  }();
  ASSERT_NE(nullptr, CreateMenuChooser(&list, 6, nullptr, 0, nullptr, 0));
  ASSERT_NE(nullptr, FocusedAs<CChoose2>());
  WindowEvent down = Pointer(EVENT_POINTER_DOWN, 10, 10);
  EXPECT_EQ(1, s->OnPointer(&down, 0));
  EXPECT_EQ(nullptr, FocusedAs<CChoose2>());
}

// Key 9 opens sub-form 11, the current app's Views chooser; with nothing to offer it is refused.
int32_t g_viewsOpened = 0, g_viewsAnswer = 0;

// In the box tool keys 3 and 9 are the model's (help, the Views chooser) before any digit-direction
// key: the model takes both, so the direct zoom keys are never asked, and the box stays.
TEST_F(SketchInput, TheBoxToolGivesHelpAndViewsToTheModel) {
  using namespace Grapher;
  UiLinks links = GetUiLinks();
  links.openViewsChooser = [] { return ++g_viewsOpened, 1; };
  InstallUiLinks(links);
  g_viewsOpened = 0;
  // The help number 2 × 77 + 1 = 155 must come out as topic 77 when key 3 is pressed.
  s->help = 2 * 77 + 1;
  model->modeHandler = &kPlotModeHandlers[MODE_BOX_ZOOM];
  const SketchPoint cursor = s->cursor;
  const int32_t flashes = Doubles().errorFlashes;
  Doubles().helpTopics.clear();
  EXPECT_EQ(1, Press(3));
  EXPECT_EQ(std::vector<int32_t>{77}, Doubles().helpTopics);
  EXPECT_EQ(1, Press(9));
  EXPECT_EQ(1, g_viewsOpened);
  EXPECT_EQ(0, g_log.zoomAsks);
  EXPECT_TRUE(g_log.calls.empty());
  EXPECT_EQ(&kPlotModeHandlers[MODE_BOX_ZOOM], model->modeHandler);
  EXPECT_EQ(cursor.x, s->cursor.x);
  EXPECT_EQ(cursor.y, s->cursor.y);
  EXPECT_EQ(flashes, Doubles().errorFlashes);
}
TEST_F(SketchInput, TheViewsKeyOpensTheViewsChooser) {
  UiLinks links = GetUiLinks();
  links.openViewsChooser = [] { return ++g_viewsOpened, g_viewsAnswer; };
  InstallUiLinks(links);
  g_viewsOpened = 0;
  const int32_t flashes = Doubles().errorFlashes;
  // g_viewsAnswer is 0 for this press: the key counts as handled, but the refusal flashes the
  // error icon once. With the answer 1 below, the chooser is asked again and the count stays.
  EXPECT_EQ(1, Press(9));
  EXPECT_EQ(1, g_viewsOpened);
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
  g_viewsAnswer = 1;
  EXPECT_EQ(1, Press(9));
  EXPECT_EQ(2, g_viewsOpened);
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
}

}  // namespace sketchinput_test

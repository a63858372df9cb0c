// The desktop's focus and focus actions with key repeat on the virtual clock, and the key codes
// behind them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/keyboard/keystate.h"
#include "platform/mirel/mirel.h"
#include "ui/services/uilinks.h"
#include "window_fixture.h"

namespace {

// Checks how the desktop moves the focus, runs an action with it and repeats that action while its
// key is held. Start marks a key held and runs Action through RunKeyAction; Step moves the virtual
// clock on, and each run is logged in g_runs with its time since g_start. Action's return value,
// scripted in g_answers, decides whether and when the next run comes. The fixture clears these
// globals and the key mask before each test, since they outlive it. Further tests cover focus
// hooks that refuse, the caret and clock timers, the entry line and the sorting of key codes.
constexpr uint8_t HELD_KEY = 20;

struct ActionRun {
  uint32_t at;
  bool inAction;
};
std::vector<ActionRun> g_runs;
uint32_t g_start = 0;
std::vector<uint32_t> g_answers;  // answer of run n (the last one repeats)

// The answer steers the repeat: 0 ends it, 1 takes the usual delay (500 ms after the first run,
// 200 ms after a repeat), and a larger number such as 250 is itself the delay in ms. Without
// scripted answers it is 1.
uint32_t Action(Cwindow*, uintptr_t, uint32_t) {
  g_runs.push_back({mirel::TickMs() - g_start, gDesktop->HasFlag(DESKTOP_IN_ACTION) != 0});
  size_t n = g_runs.size() - 1;
  return g_answers.empty() ? 1 : g_answers[n < g_answers.size() ? n : g_answers.size() - 1];
}

class FocusActions : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ClearKeyMask();
    g_runs.clear();
    g_answers.clear();
    g_start = mirel::TickMs();
    w.reset(NewWindow(desktop, 0, 0, 50, 50));
  }
  void TearDown() override {
    w.reset();
    ClearKeyMask();
    WindowTest::TearDown();
  }
  // Presses the key and runs the action for it, as a window's key handler does.
  int32_t Start(uint8_t code) {
    // The repeat goes on only while the key's bit is set, so the key must be marked held before
    // the action starts. The bit index is that of the physical key, the same for shifted and plain
    // codes.
    MarkKeyHeld(KeyBitIndex(code));
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return RunKeyAction(&e, w.get(), Action, 7);
  }
  void Step(int steps) {
    // The delays expected here, 200, 250 and 500 ms, are multiples of 50, so each run falls on the
    // end of a step.
    for (int i = 0; i < steps; ++i) Advance(50);
  }
  std::vector<uint32_t> Times() const {
    std::vector<uint32_t> t;
    for (const ActionRun& r : g_runs) t.push_back(r.at);
    return t;
  }
  std::unique_ptr<Cwindow> w;
};

TEST_F(FocusActions, HeldKeyRepeatsAfter500ThenEvery200) {
  EXPECT_EQ(Start(HELD_KEY + KEY_SHIFTED), 1);  // the shifted code repeats on its physical key
  EXPECT_EQ(desktop->GetFocus(0), w.get());
  Step(18);  // to 900 ms
  EXPECT_EQ(Times(), (std::vector<uint32_t>{0, 500, 700, 900}));
  EXPECT_EQ(g_runs[0].inAction, true);
  EXPECT_EQ(g_runs[1].inAction, false);
  EXPECT_FALSE(desktop->HasFlag(DESKTOP_IN_ACTION));
  MarkKeyReleased(HELD_KEY);
  // Cleared first, so that finding the flag set below shows that the tick which found the key up
  // set it.
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  Step(4);  // the tick at 1100 finds the key up
  EXPECT_EQ(g_runs.size(), 4u);
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
  EXPECT_EQ(desktop->repeatTimer, 0);
  EXPECT_EQ(ArmedTimers(), 0);
}

TEST_F(FocusActions, TheActionsAnswerSetsTheDelays) {
  g_answers = {0};
  Start(HELD_KEY);
  EXPECT_EQ(desktop->repeatTimer, 0);
  EXPECT_EQ(ArmedTimers(), 0);
  // Action picks its answer by the length of g_runs, so the log must be empty for the new script
  // to start at 250. The clock has not moved since SetUp, so g_start still fits.
  g_runs.clear();
  g_answers = {250, 1, 0};
  Start(HELD_KEY);
  Step(20);
  // The first run answers 250, the run at 250 answers 1 and so is followed 200 ms later, and the
  // run at 450 answers 0 and ends the repeat.
  EXPECT_EQ(Times(), (std::vector<uint32_t>{0, 250, 450}));
  EXPECT_EQ(desktop->repeatTimer, 0);
}

// A focus hook refuses by returning 0. Returning gaining therefore refuses the loss of the focus
// (0) and accepts the gain (1).
int32_t RefuseToLeave(Cwindow*, int32_t gaining) { return gaining; }

TEST_F(FocusActions, ARefusedLeaveChangesNothingAndTheRepeatGoesOn) {
  Start(HELD_KEY);
  w->focusHook = RefuseToLeave;
  std::unique_ptr<Cwindow> other(NewWindow(desktop, 0, 0, 10, 10));
  EXPECT_EQ(desktop->SetFocusAndRun(other.get(), nullptr, 0, 0, 0), 0);
  EXPECT_EQ(desktop->GetFocus(0), w.get());
  EXPECT_EQ(desktop->focusAction, &Action);
  EXPECT_EQ(desktop->actionArgument, 7u);
  Step(10);
  EXPECT_EQ(Times(), (std::vector<uint32_t>{0, 500}));
  w->focusHook = nullptr;
}

int32_t RefuseToTake(Cwindow*, int32_t gaining) { return !gaining; }

TEST_F(FocusActions, ARefusedTakeLeavesTheNewWindowFocused) {
  std::unique_ptr<Cwindow> other(NewWindow(desktop, 0, 0, 10, 10));
  other->focusHook = RefuseToTake;
  EXPECT_EQ(desktop->SetFocus(other.get()), 0);
  // A refusal by the gaining window makes SetFocus answer 0, yet the focus has already moved and
  // stays there.
  EXPECT_EQ(desktop->GetFocus(0), other.get());
  // The desktop's own focus hook is asked with the window that would gain the focus.
  desktop->focusHook = [](Cwindow* gaining, int32_t) { return int32_t(gaining == nullptr); };
  // Unlike the window's own refusal, one from the desktop's hook leaves the focus where it was.
  EXPECT_EQ(desktop->SetFocus(w.get()), 0);
  EXPECT_EQ(desktop->GetFocus(0), other.get());
  EXPECT_EQ(desktop->SetFocus(nullptr), 1);
  desktop->focusHook = nullptr;
}

TEST_F(FocusActions, SameWindowStopsTheRepeatSetFocusAlsoDropsTheCaret) {
  // The focus comes first: a later change of window would stop the clock and erase the caret.
  // Start then targets the same window, so both timers keep running beside the repeat.
  desktop->SetFocus(w.get());
  desktop->ShowLineCaret(5, 5, 10, 0);
  desktop->StartClockTimer();
  Start(HELD_KEY);
  int32_t caret = desktop->caretTimer, clock = desktop->clockTimer;
  EXPECT_NE(caret, 0);
  EXPECT_NE(clock, 0);
  EXPECT_NE(desktop->repeatTimer, 0);
  EXPECT_EQ(desktop->SetFocusAndRun(w.get(), nullptr, 0, 0, 0), 1);
  EXPECT_EQ(desktop->repeatTimer, 0);
  EXPECT_EQ(desktop->caretTimer, caret);
  EXPECT_EQ(desktop->clockTimer, clock);
  uint16_t drawn = ReadPixel(desktop, 5, 6);
  EXPECT_EQ(desktop->SetFocus(w.get()), 1);
  EXPECT_EQ(desktop->caretTimer, 0);  // no blink any more
  EXPECT_EQ(desktop->clockTimer, clock);
  EXPECT_EQ(ReadPixel(desktop, 5, 6), drawn);  // the caret's pixels stay
  Step(20);
  EXPECT_EQ(ReadPixel(desktop, 5, 6), drawn);
}

class SpecialWindow : public Cwindow {
 public:
  using Cwindow::Cwindow;
};
class MoreSpecialWindow : public SpecialWindow {
 public:
  using SpecialWindow::SpecialWindow;
};

// A global, because the captureless lambda installed as the entryLine link cannot reach the test's
// local window.
Cwindow* g_entryLine = nullptr;

TEST_F(FocusActions, TheEntryLineAnswersForItsOwnerAndCheckedCasts) {
  std::unique_ptr<Cwindow> line(new MoreSpecialWindow(desktop, 0, 0, 10, 10));
  g_entryLine = line.get();
  UiLinks ui = GetUiLinks();
  ui.entryLine = [] { return g_entryLine; };
  InstallUiLinks(ui);
  line->previousFocus = w.get();
  desktop->SetFocus(line.get());
  EXPECT_EQ(desktop->GetFocus(0), line.get());
  // GetFocus(1) looks through the entry line to the window in its previousFocus; for any other
  // focused window, as below, it gives that window itself.
  EXPECT_EQ(desktop->GetFocus(1), w.get());
  EXPECT_EQ(desktop->IsFocused(line.get()), 1);
  EXPECT_EQ(FocusedAs<SpecialWindow>(), line.get());  // a derived class qualifies
  desktop->SetFocus(w.get());
  EXPECT_EQ(desktop->GetFocus(1), w.get());
  EXPECT_EQ(FocusedAs<SpecialWindow>(), nullptr);
  EXPECT_EQ(FocusedAs<Cwindow>(), w.get());
  desktop->SetFocus(nullptr);
  EXPECT_EQ(FocusedAs<Cwindow>(), nullptr);
}

uint32_t Keep(int32_t, uintptr_t) { return 1; }

TEST_F(FocusActions, AFullTimerListLosesTheRepeatSilently) {
  // Fills every slot with timers far too long to fire here, so the repeat finds none free. The
  // action has still run once and Start still answers 1.
  for (int i = 0; i < TIMER_LIST_SIZE; ++i) TimerList::Arm(&timers_, 100000, Keep, 0);
  EXPECT_EQ(Start(HELD_KEY), 1);
  EXPECT_EQ(desktop->repeatTimer, 0);
  EXPECT_EQ(g_runs.size(), 1u);
}

TEST_F(FocusActions, EveryFocusChangeStopsTheClock) {
  desktop->StartClockTimer();
  ASSERT_NE(desktop->clockTimer, 0);
  desktop->SetFocus(w.get());
  EXPECT_EQ(desktop->clockTimer, 0);
  desktop->StartClockTimer();
  desktop->SetFocusAndRun(nullptr, nullptr, 0, 0, 0);
  EXPECT_EQ(desktop->clockTimer, 0);
}

TEST(FocusKeys, KeyBitIndexAndKeyClasses) {
  // Codes 0 to 203 form four blocks of 51 that share the bits 0 to 50, so 152 gives 152 - 102 =
  // 50. The higher codes tried give 64, outside that range.
  const std::pair<uint32_t, uint32_t> bits[] = {{0, 0},    {50, 50},   {51, 0},   {101, 50},
                                                {102, 0},  {152, 50},  {153, 0},  {203, 50},
                                                {206, 64}, {210, 64}, {255, 64}};
  for (auto [code, bit] : bits) EXPECT_EQ(KeyBitIndex(code), bit) << code;

  // The classes as the key tables list them.
  auto members = [](int32_t (*test)(const WindowEvent*)) {
    std::vector<int> codes;
    // Trying all 256 codes catches a wrongly accepted code as well as a missing one; the expected
    // lists must be in ascending order.
    for (int c = 0; c < 256; ++c) {
      WindowEvent e;
      e.type = EVENT_KEY;
      e.words[0] = uint32_t(c);
      if (test(&e)) codes.push_back(c);
    }
    return codes;
  };
  EXPECT_EQ(members(IsAppKey), (std::vector<int>{1, 6, 11, 52, 57, 62}));
  EXPECT_EQ(members(IsDialogNavKey), (std::vector<int>{0, 1, 5, 6, 9, 10, 11, 51, 52, 56, 57, 61, 62, 66, 83, 88, 93, 98}));
  EXPECT_EQ(members(IsFormPassKey), (std::vector<int>{14, 15, 64, 65, 85, 90}));
  std::vector<int> typing = {17, 21, 22, 23, 24, 25, 26, 27};
  for (int c = 116; c <= 129; ++c)
    if (c != 121) typing.push_back(c);
  // The same run as the one above, 51 codes higher, with its gap at 121 + 51 = 172.
  for (int c = 167; c <= 180; ++c)
    if (c != 172) typing.push_back(c);
  EXPECT_EQ(members(IsTypingKey), typing);
}

}  // namespace

// The main event loop: turn order, nested loops, waits and the idle timer, the break flag,
// power-down requests, deferred actions and the busy sign.
#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "eventloop_fixture.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;

class EventLoopTest : public LoopTest {};

TEST_F(EventLoopTest, OneTurnRunsItsStepsInOrder) {
  static FakeSystem* fake;
  fake = &Fake();
  core->perTurnHook = [](uintptr_t) { fake->Trace("hook"); };
  DeferredEntry entry;
  entry.callback = [](DeferredEntry*) { fake->Trace("deferred"); };
  ASSERT_EQ(1, CalcState::AppendDeferred(core, entry));
  TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {
    fake->Trace("timer");
    return 0;
  }, 0);
  uint8_t exit = 0;
  FakeWindow w("w");
  w.onEvent = [&](FakeWindow*, QueueMessage*) {
    fake->Trace("dispatch");
    exit = 1;
    return 1;
  };
  Post(&w, EVENT_KEY, 1);
  RunEventLoop(core, &exit);
  EXPECT_EQ((std::vector<std::string>{"hook", "deferred", "paint", "timer", "dispatch"}), Fake().Trace());
  EXPECT_EQ(0, core->loopDepth);
  EXPECT_EQ(1, core->idleWaitMarker);
}

TEST_F(EventLoopTest, NestedLoopReturnsOnTheTurnItsExitFlagIsSet) {
  static int turns;
  turns = 0;
  core->perTurnHook = [](uintptr_t) { ++turns; };
  uint8_t outerExit = 0, innerExit = 0;
  int innerTurns = -1, depthInside = 0;
  FakeWindow opener("opener"), closer("closer"), after("after");
  closer.onEvent = [&](FakeWindow*, QueueMessage*) {
    depthInside = core->loopDepth;
    innerExit = 1;
    return 1;
  };
  opener.onEvent = [&](FakeWindow*, QueueMessage*) {
    int before = turns;
    Post(&closer, EVENT_KEY, 1);
    RunEventLoop(core, &innerExit);  // modal code
    innerTurns = turns - before;
    Post(&after, EVENT_KEY, 2);
    return 1;
  };
  after.onEvent = [&](FakeWindow*, QueueMessage*) {
    outerExit = 1;
    return 1;
  };
  Post(&opener, EVENT_KEY, 0);
  RunEventLoop(core, &outerExit);
  EXPECT_EQ(2, depthInside);
  EXPECT_EQ(1, innerTurns);  // the turn that set the flag was its last
  EXPECT_EQ(0, core->loopDepth);
}

TEST_F(EventLoopTest, DeferredActionsRunOnlyInTheOutermostLoop) {
  static int ran;
  ran = 0;
  uint8_t outerExit = 0, innerExit = 0;
  int ranInside = -1;
  FakeWindow opener("opener"), closer("closer"), after("after");
  closer.onEvent = [&](FakeWindow*, QueueMessage*) {
    innerExit = 1;
    return 1;
  };
  opener.onEvent = [&](FakeWindow*, QueueMessage*) {
    DeferredEntry entry;
    entry.callback = [](DeferredEntry*) { ++ran; };
    CalcState::AppendDeferred(core, entry);
    Post(&closer, EVENT_KEY, 1);
    RunEventLoop(core, &innerExit);
    ranInside = ran;
    Post(&after, EVENT_KEY, 2);
    return 1;
  };
  static uint8_t* exitFlag;
  exitFlag = &outerExit;
  after.onEvent = [&](FakeWindow*, QueueMessage*) {  // ends the outer loop one turn later
    TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {
      *exitFlag = 1;
      return 0;
    }, 0);
    return 1;
  };
  Post(&opener, EVENT_KEY, 0);
  RunEventLoop(core, &outerExit);
  EXPECT_EQ(0, ranInside);
  EXPECT_EQ(1, ran);
  EXPECT_EQ(0u, core->deferredCount);
}

TEST_F(EventLoopTest, DeferredQueueGrowsPastTwoHundredAndFiftyFourAndKeepsTheOrder) {
  static std::vector<uintptr_t> order;
  order.clear();
  for (uintptr_t i = 0; i < 300; ++i) {
    DeferredEntry entry;
    entry.callback = [](DeferredEntry* e) { order.push_back(reinterpret_cast<uintptr_t>(e->argument)); };
    entry.argument = reinterpret_cast<void*>(i);
    ASSERT_EQ(1, CalcState::AppendDeferred(core, entry)) << i;
  }
  EXPECT_EQ(300u, core->deferredCount);
  EXPECT_GE(core->deferredCapacity, 301u);
  uint8_t exit = 0;
  FakeWindow w("w");
  w.onEvent = [&](FakeWindow*, QueueMessage*) {
    exit = 1;
    return 1;
  };
  Post(&w, EVENT_KEY, 0);
  RunEventLoop(core, &exit);
  ASSERT_EQ(300u, order.size());
  for (uintptr_t i = 0; i < 300; ++i) EXPECT_EQ(i, order[i]);
}

TEST_F(EventLoopTest, RunInViewDefersARefusedSwitchAndRunsItLater) {
  static std::vector<std::u16string> texts;
  texts.clear();
  static int refuse;
  refuse = 1;
  Fake().switchView = [](const void*) -> int32_t { return refuse ? 0 : 1; };
  Fake().currentView = [](int32_t code) -> int32_t { return code == 4; };
  ViewAction action = [](uintptr_t, const char16_t* text, uintptr_t) -> int32_t {
    texts.emplace_back(text);
    return 7;
  };
  int record = 0;
  char16_t text[] = u"abc";
  EXPECT_EQ(7, CalcState::RunInView(core, action, 0, text, 0, 3, -1, &record));  // no switch needed
  EXPECT_EQ(0, CalcState::RunInView(core, action, 0, text, 0, 4, -1, &record));  // refused: deferred
  text[0] = u'x';  // the deferred call holds its own copy
  EXPECT_EQ(1u, core->deferredCount);
  refuse = 0;
  uint8_t exit = 0;
  FakeWindow w("w");
  w.onEvent = [&](FakeWindow*, QueueMessage*) {
    exit = 1;
    return 1;
  };
  Post(&w, EVENT_KEY, 0);
  RunEventLoop(core, &exit);
  EXPECT_EQ((std::vector<std::u16string>{u"abc", u"abc"}), texts);
  EXPECT_EQ(1, CalcState::RunInView(core, nullptr, 0, nullptr, 0, -2, -1, &record));  // −2 always switches
}

TEST_F(EventLoopTest, TimerDueWithinOneMillisecondSkipsTheWait) {
  static uint8_t* exitFlag;
  exitFlag = &loop.exitFlag;
  TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {
    *exitFlag = 1;  // on the loop's thread
    return 0;
  }, 0);
  StartLoop();
  Settle();  // had it waited, the frozen clock would hold it here
  EXPECT_TRUE(loop.ended);
  EXPECT_EQ(0u, mirel::TickMs());
}

TEST_F(EventLoopTest, TimerDueWithinTheWaitRunsInTheTurnThatWaited) {
  static std::atomic<int> turns{0}, turnOfRun{-1};
  turns = 0;
  turnOfRun = -1;
  core->perTurnHook = [](uintptr_t) { ++turns; };
  TimerList::Arm(&list, 500, [](int32_t, uintptr_t) -> uint32_t {
    turnOfRun = turns.load();
    return 0;
  }, 0);
  StartLoop();
  Settle();
  int waiting = turns;
  EXPECT_EQ(-1, turnOfRun.load());
  AdvanceClock(499);
  Settle();
  EXPECT_EQ(-1, turnOfRun.load());
  AdvanceClock(1);
  Settle();
  EXPECT_EQ(waiting, turnOfRun.load());
}

TEST_F(EventLoopTest, InputDuringTheWaitRearmsTheIdleTimerToAFullPeriod) {
  core->idleTimer = TimerList::Arm(&list, IDLE_POWER_OFF_MS, [](int32_t, uintptr_t) -> uint32_t { return 1; }, 0);
  int32_t h = core->idleTimer;
  FakeWindow w("w");
  StartLoop();
  Settle();
  AdvanceClock(1000);  // nothing came: the timer stays where it was
  Settle();
  LockEnter(&list.lock);
  EXPECT_EQ(IDLE_POWER_OFF_MS, list.entries[h - 1].due);
  LockLeave(&list.lock);
  AdvanceClock(4000);
  Post(&w, EVENT_KEY, 1);
  Settle();
  LockEnter(&list.lock);
  EXPECT_EQ(5000 + IDLE_POWER_OFF_MS, list.entries[h - 1].due);
  LockLeave(&list.lock);
}

// A timer of 1 ms keeps the turns coming without a wait: its first run presses ON, its second
// looks at the flag after the next turn's clear.
TEST_F(EventLoopTest, BreakFlagIsClearedEveryTurn) {
  static int runs;
  static int atHook, atTimer;
  static uint8_t exit;
  runs = 0;
  atHook = atTimer = -1;
  exit = 0;
  core->perTurnHook = [](uintptr_t) {
    if (runs == 1) atHook = BreakRequested();
  };
  TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {
    if (++runs == 1) {
      MarkKeyHeld(KEY_ON);
      return 1;
    }
    atTimer = BreakRequested();
    exit = 1;
    return 0;
  }, 0);
  RunEventLoop(core, &exit);
  EXPECT_EQ(1, atHook);   // still set when the next turn begins
  EXPECT_EQ(0, atTimer);  // cleared before that turn's timers and messages
  EXPECT_TRUE(IsKeyDown(KEY_ON));
}

TEST_F(EventLoopTest, PowerDownRequestIsCarriedOutOnlyWithTheCriticalBatteryByte) {
  struct Case {
    uint8_t critical;
    uint32_t powerDowns;
  } cases[] = {{0, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.critical);
    uint32_t before = mirel::host::PowerDownCount();
    core->criticalBattery = c.critical;
    RequestPowerDown();
    static uint8_t exit;
    exit = 0;
    TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {  // power-down flushes the queue: a timer ends the loop
      exit = 1;
      return 0;
    }, 0);
    RunEventLoop(core, &exit);
    EXPECT_EQ(c.powerDowns, mirel::host::PowerDownCount() - before);
    EXPECT_EQ(0, core->powerDownRequest.load());
    EXPECT_EQ(0, core->criticalBattery);
  }
}

TEST_F(EventLoopTest, PowerDownRequestWakesAWaitingLoop) {
  core->criticalBattery = 1;
  StartLoop();
  Settle();
  RequestPowerDown();  // from another thread: a byte and a signal
  Settle();
  EXPECT_EQ(1u, mirel::host::PowerDownCount());
  EXPECT_EQ(0, core->powerDownRequest.load());
}

TEST_F(EventLoopTest, TurnWhoseWorkChangedNothingMarksTheDesktopUnchanged) {
  FakeWindow quiet("quiet"), busy("busy");
  quiet.onEvent = [](FakeWindow*, QueueMessage*) {
    Fake().desktop.flags.fetch_or(DESKTOP_UNCHANGED);  // handled, and nothing to repaint
    return 1;
  };
  StartLoop();
  Settle();
  Post(&quiet, EVENT_KEY, 0);
  Settle();
  EXPECT_TRUE(Fake().desktop.flags.load() & DESKTOP_UNCHANGED);
  Post(&busy, EVENT_KEY, 0);
  Settle();
  EXPECT_FALSE(Fake().desktop.flags.load() & DESKTOP_UNCHANGED);
}

TEST_F(EventLoopTest, BusySignStartsOnceAndStaysOffWithFlag0x20) {
  StartBusyIndicator();
  int32_t h = BusyIndicatorHandle();
  EXPECT_GE(h, 0);
  StartBusyIndicator();
  EXPECT_EQ(h, BusyIndicatorHandle());
  StopBusyIndicator();
  EXPECT_EQ(-1, BusyIndicatorHandle());
  StartBusyIndicator();
  ThreadTimerKill(BusyIndicatorHandle());  // killed from elsewhere: known not to run
  EXPECT_EQ(-1, BusyIndicatorHandle());
  StartBusyIndicator();
  EXPECT_GE(BusyIndicatorHandle(), 0);
  StopBusyIndicator();
  core->persistent.flags |= FLAGS_NO_BUSY_INDICATOR;
  StartBusyIndicator();
  EXPECT_EQ(-1, BusyIndicatorHandle());
}

TEST_F(EventLoopTest, BusySignDrawsOnlyAfterHalfASecondOfOneTurn) {
  static std::atomic<int> frames{0};
  frames = 0;
  CoreLinks links = FakeLinks();
  links.busyIndicatorTick = []() -> uint32_t {
    ++frames;
    return 250;
  };
  InstallCoreLinks(links);
  StartTimerThreadForTest();
  StartBusyIndicator();  // what a turn does before its work
  Settle();
  AdvanceClock(490);
  Settle();
  EXPECT_EQ(0, frames.load());
  AdvanceClock(20);
  Settle();
  EXPECT_EQ(1, frames.load());
  EXPECT_EQ(1, gBusySignShown.exchange(0));
  AdvanceClock(250);
  Settle();
  EXPECT_EQ(2, frames.load());
  StopBusyIndicator();  // the turn's work ended
  AdvanceClock(1000);
  Settle();
  EXPECT_EQ(2, frames.load());
}

// A turn whose work outlasted half a second left the sign on the screen: the windows under it are
// marked and painted again before the loop waits; the sign's timer sets the mark as it draws.
TEST_F(EventLoopTest, ATurnThatShowedTheBusySignPaintsWhatLiesUnderIt) {
  static FakeSystem* fake;
  fake = &Fake();
  gBusySignShown = 0;
  CoreLinks links = FakeLinks();
  links.markBusySignArea = [](Cwindow*) { fake->Trace("mark"); };
  InstallCoreLinks(links);
  static uint8_t exit;
  exit = 0;
  FakeWindow w("w");
  w.onEvent = [&](FakeWindow*, QueueMessage*) {
    fake->Trace("dispatch");
    gBusySignShown = 1;  // a frame went to the screen during the work
    TimerList::Arm(&list, 1, [](int32_t, uintptr_t) -> uint32_t {
      exit = 1;
      return 0;
    }, 0);
    return 1;
  };
  Post(&w, EVENT_KEY, 1);
  RunEventLoop(core, &exit);
  EXPECT_EQ((std::vector<std::string>{"paint", "dispatch", "paint", "mark", "paint"}), Fake().Trace());
  EXPECT_EQ(0, gBusySignShown.load());
}

// The OS ending the program reaches the main thread through the input pump: a modal loop whose
// flag nobody sets and the outermost loop return, and the timer thread ends, an entry still armed.
TEST_F(EventLoopTest, TheProgramsEndReturnsEveryLoopAndEndsTheTimerThread) {
  uint8_t modalExit = 0;
  std::atomic<bool> modalReturned{false};
  FakeWindow opener("opener");
  opener.onEvent = [&](FakeWindow*, QueueMessage*) {
    RunEventLoop(core, &modalExit);
    modalReturned = true;
    return 1;
  };
  StartTimerThreadForTest();
  StartInputPump();
  pump = true;
  StartLoop(false);
  Settle();
  Post(&opener, EVENT_KEY, 0);
  Settle();
  ThreadTimerArm(1000, [](uintptr_t) -> uint32_t { return 1000; });
  mirel::host::RequestExit(0);
  EXPECT_TRUE(mirel::host::WaitThreadsEnded(10000));
  EXPECT_TRUE(modalReturned.load());
  EXPECT_TRUE(loop.ended.load());
  EXPECT_EQ(0, core->loopDepth);
}

// Link commands run in a burst while no message waits; a waiting message ends the burst after
// the first command.
TEST_F(EventLoopTest, LinkCommandsRunInABurstUntilAMessageWaits) {
  static int pending, executed, turns;
  static std::vector<int> perTurn;
  static MessageQueue* q;
  static FakeWindow* target;
  FakeWindow w("w");
  q = &queue;
  target = &w;
  pending = 3;
  executed = turns = 0;
  perTurn.clear();
  CoreLinks links = FakeLinks();
  links.linkDataAvailable = []() -> int32_t { return pending > 0; };
  links.linkExecuteCommand = []() -> int32_t {
    --pending;
    ++executed;
    return 1;
  };
  InstallCoreLinks(links);
  static uint8_t exit;
  exit = 0;
  core->perTurnHook = [](uintptr_t) {
    perTurn.push_back(executed);
    if (++turns == 2) {
      pending = 2;
      MessageQueue::Post(q, target->W(), EVENT_KEY, 0);  // a message waits: one command only
    }
    if (turns == 3) exit = 1;  // its link data still skips the wait
  };
  RunEventLoop(core, &exit);
  EXPECT_EQ((std::vector<int>{0, 3, 4}), perTurn);
  EXPECT_EQ(5, executed);
  EXPECT_EQ(1u, w.Events().size());
}

TEST_F(EventLoopTest, GetDatePartsReadsTheClock) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2030, 7, 14, 10, 0, 0));
  int32_t y = 0, m = 0, d = 0;
  GetDateParts(&y, &m, &d);
  EXPECT_EQ(2030, y);
  EXPECT_EQ(7, m);
  EXPECT_EQ(14, d);
}

}  // namespace
}  // namespace looptest

// The touch tracker: taps, long presses, drags, pinches and rotations from raw contacts, the
// guard after a lift, presses on tap-on-press windows, forgotten windows and the pump's guard.
#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "eventloop_fixture.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;

class TouchTest : public LoopTest {
 protected:
  FakeWindow view{"view"};
  void SetUp() override {
    LoopTest::SetUp();
    Fake().desktop.Add(&view, 10, 20, 200, 150);
    AdvanceClock(1000);
  }
  uint32_t Now() { return mirel::TickMs(); }
  void Down(int32_t x, int32_t y, int32_t i = 0) { TrackTouchContact(x, y, i, Now()); }
  void Lift(int32_t i = 0) { TrackTouchContact(TOUCH_NONE, 0, i, Now()); }
  // Queued messages for view, taken out of the queue.
  std::vector<WindowEvent> Taken() {
    std::vector<WindowEvent> out;
    QueueMessage m;
    while (MessageQueue::Pop(&queue, &m)) {
      EXPECT_EQ(view.W(), m.target);
      out.push_back(m.event);
    }
    return out;
  }
  static std::vector<uint32_t> Types(const std::vector<WindowEvent>& events) {
    std::vector<uint32_t> t;
    for (const WindowEvent& e : events) t.push_back(e.type);
    return t;
  }
};

TEST_F(TouchTest, Directions) {
  struct Case {
    int32_t dx, dy, direction;
  } cases[] = {{0, 0, -1},  {10, 0, 0},  {10, 3, 1},   {10, 10, 4},  {3, 10, 7},   {0, 10, 8},  {-10, 10, 12},
               {-10, 0, 16}, {-10, -10, 20}, {0, -10, 24}, {10, -10, 28}, {10, -3, 31}, {-10, 3, 15}, {-3, -10, 23}};
  for (const Case& c : cases) EXPECT_EQ(c.direction, TouchDirection(c.dx, c.dy)) << c.dx << "," << c.dy;
  EXPECT_TRUE(DirectionsMatch(0, 31));
  EXPECT_TRUE(DirectionsMatch(31, 0));
  EXPECT_TRUE(DirectionsMatch(5, 6));
  EXPECT_FALSE(DirectionsMatch(5, 7));
  EXPECT_TRUE(DirectionsMatch(-1, 7));
}

TEST_F(TouchTest, TapIsDownUpAndTapInTheWindowsCoordinates) {
  Down(60, 80);
  AdvanceClock(120);
  Lift();
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}), Types(e));
  for (const WindowEvent& ev : e) {
    EXPECT_EQ(50, EventX(ev));
    EXPECT_EQ(60, EventY(ev));
    EXPECT_EQ(0u, ev.words[2]);  // contact index
  }
  EXPECT_FALSE(LongPressTimerRunning());
}

TEST_F(TouchTest, LongPressAfterOneSecond) {
  StartTimerThreadForTest();
  Settle();
  Down(60, 80);
  EXPECT_TRUE(LongPressTimerRunning());
  AdvanceClock(990);
  Settle();
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN}), Types(Taken()));
  AdvanceClock(20);  // the timer thread's next 10-ms cycle after the second
  Settle();
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_LONG_PRESS}), Types(e));
  EXPECT_EQ(50, EventX(e[0]));
  EXPECT_EQ(60, EventY(e[0]));
  EXPECT_FALSE(LongPressTimerRunning());
}

TEST_F(TouchTest, MovePastTheThresholdCancelsTheLongPressAndDrags) {
  view.flags = WINDOW_WANTS_MOVES;
  StartTimerThreadForTest();
  Settle();
  Down(60, 80);
  TrackTouchContact(61, 81, 0, Now());  // under 2 in both: nothing
  TrackTouchContact(65, 80, 0, Now());  // a move, still a touch
  EXPECT_TRUE(LongPressTimerRunning());
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_POINTER_MOVE}), Types(e));
  EXPECT_EQ(PackPoint(50, 60), e[1].words[1]);  // start point
  TrackTouchContact(72, 80, 0, Now());  // 12 from the down point: a drag
  EXPECT_FALSE(LongPressTimerRunning());
  e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_POINTER_MOVE, EVENT_DRAG}), Types(e));
  EXPECT_EQ(7, EventX(e[1]));  // since the last report
  EXPECT_EQ(PackPoint(12, 0), e[1].words[1]);  // since the press
  AdvanceClock(1500);
  Settle();
  EXPECT_TRUE(Taken().empty());  // no long press
  Lift();
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_UP}), Types(Taken()));  // no tap after a drag
}

TEST_F(TouchTest, MoveWaitsWhileAnEarlierMoveIsQueued) {
  Down(60, 80);
  TrackTouchContact(80, 80, 0, Now());
  EXPECT_EQ(2, MessageQueue::WaitingCount(&queue));  // down, drag
  TrackTouchContact(90, 80, 0, Now());  // the drag still waits: this one is dropped
  EXPECT_EQ(2, MessageQueue::WaitingCount(&queue));
}

TEST_F(TouchTest, SecondTouchRightAfterALiftIsIgnored) {
  Down(60, 80);
  AdvanceClock(50);
  Lift();
  Taken();
  AdvanceClock(99);
  Down(60, 80);  // 99 ms after the lift
  EXPECT_TRUE(Taken().empty());
  AdvanceClock(1);
  Down(60, 80);
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN}), Types(Taken()));
}

TEST_F(TouchTest, TapOnPressWindowGetsATapAtOnceAndNothingMore) {
  view.flags = WINDOW_TAP_ON_PRESS;
  Down(60, 80);
  EXPECT_FALSE(LongPressTimerRunning());
  TrackTouchContact(90, 80, 0, Now());
  // The point follows the finger, as the pump gives it (for a soft key held under it).
  TouchContact c;
  ASSERT_TRUE(TouchContactCopy(0, &c));
  EXPECT_EQ(90, c.x);
  EXPECT_EQ(80, c.y);
  EXPECT_EQ(TOUCH_STATE_PRESSED, c.state);
  EXPECT_EQ(1, c.active);
  Lift();
  EXPECT_EQ((std::vector<uint32_t>{EVENT_TAP}), Types(Taken()));
  ASSERT_TRUE(TouchContactCopy(0, &c));
  EXPECT_EQ(TOUCH_NONE, c.x);
}

TEST_F(TouchTest, ForgottenWindowGetsNothingMoreOfItsTouch) {
  Down(60, 80);
  Taken();
  TouchForget(view.W());
  TrackTouchContact(90, 80, 0, Now());
  TrackTouchContact(TOUCH_LONG_PRESS, 0, 0, Now());
  Lift();
  EXPECT_TRUE(Taken().empty());
}

TEST_F(TouchTest, TouchOutsideEveryWindowHitsTheDesktop) {
  Down(300, 200);
  QueueMessage m;
  ASSERT_NE(nullptr, MessageQueue::Pop(&queue, &m));
  EXPECT_EQ(Fake().desktop.W(), m.target);
  EXPECT_EQ(300, EventX(m.event));
}

TEST_F(TouchTest, TwoFingersApartArePinch) {
  Down(50, 80, 0);
  Down(150, 80, 1);
  Taken();
  TrackTouchContact(30, 80, 0, Now());  // contact 0 away from contact 1
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_PINCH}), Types(e));
  EXPECT_EQ(PackPoint(20, 0), e[0].words[1]);  // 20 further apart in x
  EXPECT_EQ(0u, e[0].words[2]);
}

TEST_F(TouchTest, TwoFingersAcrossTheirLineAreRotation) {
  Down(50, 80, 0);
  Down(150, 80, 1);
  Taken();
  TrackTouchContact(50, 60, 0, Now());  // contact 0 turns about contact 1
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_ROTATE}), Types(e));
  EXPECT_EQ(16, EventX(e[0]));  // the direction at touch-down: from contact 1 to contact 0
  EXPECT_EQ(TouchDirection(-100, -20), EventY(e[0]));
}

TEST_F(TouchTest, LiftingOneFingerEndsBoth) {
  Down(50, 80, 0);
  Down(150, 80, 1);
  Taken();
  Lift(0);
  Taken();
  TouchContact c;
  ASSERT_TRUE(TouchContactCopy(1, &c));
  EXPECT_EQ(TOUCH_NONE, c.x);
  Lift(1);  // already up: nothing
  EXPECT_TRUE(Taken().empty());
}

mirel::OsMessage TouchMessage(uint32_t type, uint16_t x, uint16_t y) {
  mirel::OsMessage m;
  m.kind = mirel::OSMSG_TOUCH;
  m.param = 1;
  m.records[0].type = type;
  m.records[0].x = x;
  m.records[0].y = y;
  return m;
}

TEST_F(TouchTest, PumpHoldsTouchesBackWhileHandedOverOrGuarded) {
  core->idleTimer = IDLE_TIMER_HANDED_OVER;
  PumpOsMessage(TouchMessage(mirel::INPUT_TOUCH_DOWN, 60, 80));
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  core->idleTimer = 1;
  core->wakeGuard = Now() + 300;
  PumpOsMessage(TouchMessage(mirel::INPUT_TOUCH_DOWN, 60, 80));
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  AdvanceClock(300);
  PumpOsMessage(TouchMessage(mirel::INPUT_TOUCH_DOWN, 60, 80));
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));  // the main thread tracks it
  EXPECT_EQ(1, TrackQueuedTouches());
  EXPECT_EQ(1, MessageQueue::WaitingCount(&queue));
  EXPECT_EQ(0u, core->wakeGuard.load());
  PumpOsMessage(TouchMessage(mirel::INPUT_TOUCH_LIFT, 0, 0));
  EXPECT_EQ(1, TrackQueuedTouches());
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}), Types(Taken()));
}

// The pump only queues records: the main thread tracks them while the message queue has room for
// a lift's two messages, and a run of moves of one contact waits as its last point.
TEST_F(TouchTest, QueuedRecordsAreTrackedInOrderWithinTheQueuesRoom) {
  const uint32_t t = Now();
  QueueTouchRecord(60, 80, 0, t, false);
  QueueTouchRecord(70, 80, 0, t + 10, true);
  QueueTouchRecord(90, 95, 0, t + 20, true);
  QueueTouchRecord(TOUCH_NONE, 0, 0, t + 30, false);
  QueueTouchRecord(TOUCH_NONE, 0, 0, t + 40, false);  // already up: posts nothing
  for (int k = 1; k <= 2; ++k) {                       // two taps, each a down and a lift
    QueueTouchRecord(60, 80, 0, t + 200 * k, false);
    QueueTouchRecord(TOUCH_NONE, 0, 0, t + 200 * k + 50, false);
  }
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  // The drag (down, one move, lift), the idle lift and the first tap: 6 wait, no room for more.
  EXPECT_EQ(6, TrackQueuedTouches());
  EXPECT_EQ(0, TrackQueuedTouches());  // the second tap waits
  std::vector<WindowEvent> e = Taken();
  ASSERT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_DRAG, EVENT_POINTER_UP, EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}), Types(e));
  EXPECT_EQ(30, EventX(e[1]));  // one step to the last moved point
  EXPECT_EQ(15, EventY(e[1]));
  EXPECT_EQ(2, TrackQueuedTouches());
  EXPECT_EQ(0, TrackQueuedTouches());  // nothing more waits
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}), Types(Taken()));
}

// Whoever reads or waits on the queue first turns the waiting records into messages.
TEST_F(TouchTest, TheQueueTracksWaitingTouchesWhenReadOrWaitedOn) {
  queue.trackInput = TrackQueuedTouches;
  QueueTouchRecord(60, 80, 0, Now(), false);
  EXPECT_EQ(nullptr, MessageQueue::WaitForType1(&queue, 0));
  EXPECT_EQ(1, MessageQueue::WaitingCount(&queue));
  QueueTouchRecord(TOUCH_NONE, 0, 0, Now(), false);
  EXPECT_EQ(0, MessageQueue::Wait(&queue, 0));
  EXPECT_EQ(3, MessageQueue::WaitingCount(&queue));
  Taken();
  AdvanceClock(200);
  QueueTouchRecord(60, 80, 0, Now(), false);
  QueueTouchRecord(TOUCH_NONE, 0, 0, Now(), false);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}), view.Types());
}

// Raw touches through the pump thread, the timer thread and the loop to the window.
TEST_F(TouchTest, ScriptedTouchesReachTheWindow) {
  StartTimerThreadForTest();
  StartInputPump();
  pump = true;
  StartLoop();
  Settle();
  mirel::host::PushTouch(mirel::INPUT_TOUCH_DOWN, 60, 80);
  Settle();
  AdvanceClock(1010);
  Settle();
  mirel::host::PushTouch(mirel::INPUT_TOUCH_LIFT, 0, 0);
  Settle();
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_LONG_PRESS, EVENT_POINTER_UP, EVENT_TAP}), view.Types());
}

}  // namespace
}  // namespace looptest

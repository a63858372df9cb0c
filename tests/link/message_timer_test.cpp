// The message timer on the frozen clock: one-shots, periods, stops, full slots, and the expiry of
// an earlier arming that the owner had not taken yet.
#include "core/timers/timerlist.h"
#include "link/message_timer.h"
#include "link_fixture.h"

namespace linktest {
namespace {

using mirel::host::AdvanceClock;

// The owner takes its timer messages as an actor does: only those of the current arming count.
class TimerOwner : public RecordingOwner {
 public:
  // Messages taken, of the current arming.
  int TakeCurrent(const CMessageTimer& timer) {
    int current = 0;
    for (const MessageEntry& e : Entries())
      if (e.id == MSG_LINK_TIMER && timer.IsCurrent(e.param)) ++current;
    return current;
  }
  int Posted() const {
    int n = 0;
    for (const MessageEntry& e : Entries()) n += e.id == MSG_LINK_TIMER;
    return n;
  }
};

class MessageTimer : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ThreadTimerInit();
    StartTimerThread();
    Settle();
  }
  void TearDown() override {
    StopTimerThread();
    AdvanceClock(10);
    Settle();
    ThreadTimerInit();
    LinkTest::TearDown();
  }
};

uint32_t Idle(uintptr_t) { return 1000; }

TEST_F(MessageTimer, AOneShotPostsOnceWhenDue) {
  TimerOwner owner;
  CMessageTimer timer;
  timer.SetMessage(0x1000, &owner);
  timer.StartOnce(40);
  AdvanceClock(39);
  Settle();
  EXPECT_EQ(0, owner.Posted());
  AdvanceClock(1);
  Settle();
  ASSERT_EQ(1, owner.Posted());
  EXPECT_EQ(0x1000u, CMessageTimer::TimerParam(owner.Entries()[0].param));
  EXPECT_TRUE(timer.IsCurrent(owner.Entries()[0].param));
  AdvanceClock(1000);
  Settle();
  EXPECT_EQ(1, owner.Posted());
}

TEST_F(MessageTimer, OneStoppedBeforeItIsDuePostsNothing) {
  TimerOwner owner;
  CMessageTimer timer;
  timer.SetMessage(7, &owner);
  timer.StartOnce(40);
  AdvanceClock(20);
  timer.Stop();
  AdvanceClock(1000);
  Settle();
  EXPECT_EQ(0, owner.Posted());
}

TEST_F(MessageTimer, APeriodOf2000PostsFiveTimesIn10000AndNoneAfterStop) {
  TimerOwner owner;
  CMessageTimer timer;
  timer.SetMessage(0x1000, &owner);
  timer.StartPeriodic(2000);
  AdvanceClock(10000);
  Settle();
  EXPECT_EQ(5, owner.Posted());
  timer.Stop();
  AdvanceClock(10000);
  Settle();
  EXPECT_EQ(5, owner.Posted());
  EXPECT_EQ(0, owner.TakeCurrent(timer));  // the five came before the stop
}

TEST_F(MessageTimer, WithEveryThreadTimerSlotTakenItNeverFires) {
  std::vector<int32_t> taken;
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i) taken.push_back(ThreadTimerArm(100000, Idle, 0));
  ASSERT_EQ(-1, ThreadTimerArm(100000, Idle, 0));
  TimerOwner owner;
  {
    CMessageTimer timer;
    timer.SetMessage(3, &owner);
    timer.StartOnce(10);
    AdvanceClock(100);
    Settle();
    timer.Stop();  // harmless: the other timers keep their slots
    timer.StartPeriodic(10);
    AdvanceClock(100);
    Settle();
  }
  EXPECT_EQ(0, owner.Posted());
  for (int32_t slot : taken) ThreadTimerKill(slot);
  EXPECT_GE(ThreadTimerArm(10, Idle, 0), 0);
}

TEST_F(MessageTimer, ARestartBeforeTheOwnerTookTheExpiryGivesOneExpiryForTheNewArming) {
  TimerOwner owner;
  CMessageTimer timer;
  timer.SetMessage(5, &owner);
  timer.StartOnce(40);
  AdvanceClock(40);
  Settle();
  ASSERT_EQ(1, owner.Posted());  // posted, not yet taken
  timer.StartOnce(40);           // the same parameter
  EXPECT_EQ(0, owner.TakeCurrent(timer));
  AdvanceClock(40);
  Settle();
  EXPECT_EQ(2, owner.Posted());
  EXPECT_EQ(1, owner.TakeCurrent(timer));
}

}  // namespace
}  // namespace linktest

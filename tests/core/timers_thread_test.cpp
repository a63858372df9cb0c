// The timer thread's table: limits, one entry per 10-ms cycle, due times around the wrap, and the
// thread's sleep between the cycles that have work.
#include "eventloop_fixture.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;
using mirel::host::SetTickStart;

class ThreadTimerTest : public LoopTest {};

std::mutex g_mutex;
std::vector<std::pair<uintptr_t, uint32_t>> g_runs;  // argument, tick

uint32_t Note(uintptr_t argument) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_runs.emplace_back(argument, mirel::TickMs());
  return 0;
}

uint32_t Again50(uintptr_t argument) {
  Note(argument);
  return 50;
}

std::vector<std::pair<uintptr_t, uint32_t>> Runs() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_runs;
}

void ClearRuns() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_runs.clear();
}

TEST_F(ThreadTimerTest, TenEntriesAndNoMore) {
  for (int32_t i = 0; i < THREAD_TIMER_COUNT; ++i) EXPECT_EQ(i, ThreadTimerArm(100, Note, 0));
  EXPECT_EQ(-1, ThreadTimerArm(100, Note));
  ThreadTimerKill(-1);
  ThreadTimerKill(10);
  EXPECT_EQ(-1, ThreadTimerArm(100, Note));
  ThreadTimerKill(4);
  EXPECT_EQ(4, ThreadTimerArm(100, Note));
}

TEST_F(ThreadTimerTest, OneDueEntryPerCycleEarliestFirst) {
  ClearRuns();
  ThreadTimerArm(30, Note, 2);
  ThreadTimerArm(20, Note, 1);
  ThreadTimerArm(30, Note, 3);
  for (uint32_t t = 0; t < 100; t += 10) {
    ThreadTimerCycle();
    AdvanceClock(10);
  }
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{1, 20}, {2, 30}, {3, 40}}), Runs());
}

TEST_F(ThreadTimerTest, TwoDueTogetherRunInConsecutiveCyclesOfTheThread) {
  ClearRuns();
  StartTimerThreadForTest();
  Settle();
  ThreadTimerArm(25, Note, 1);
  ThreadTimerArm(25, Note, 2);
  AdvanceClock(100);
  Settle();
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{1, 30}, {2, 40}}), Runs());
}

TEST_F(ThreadTimerTest, CallbackAnswerIsTheDelayToItsNextRun) {
  ClearRuns();
  ThreadTimerArm(10, Again50, 7);
  for (int i = 0; i < 15; ++i) {
    ThreadTimerCycle();
    AdvanceClock(10);
  }
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{7, 10}, {7, 60}, {7, 110}}), Runs());
}

TEST_F(ThreadTimerTest, DueOfZeroAfterTheWrapIsAnArmedEntry) {
  SetTickStart(0xFFFFFFF0);
  ThreadTimerCycle();  // the cycle's own record of the tick
  ClearRuns();
  ThreadTimerArm(0x10, Note, 1);  // due at exactly 0
  ThreadTimerArm(0x11, Note, 2);  // due at 1
  AdvanceClock(0x10);
  ThreadTimerCycle();  // sees the wrap: re-based to a period from now
  AdvanceClock(0x10);
  ThreadTimerCycle();
  AdvanceClock(1);
  ThreadTimerCycle();
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{1, 0x10}, {2, 0x11}}), Runs());
}

TEST_F(ThreadTimerTest, AfterTheWrapEveryEntryFallsDueOnePeriodAfterTheThreadNoticedIt) {
  SetTickStart(0xFFFFFFE2);  // the thread's cycles come at ...EC, ...F6, 0, 10, 20, ...
  ClearRuns();
  StartTimerThreadForTest();
  Settle();
  ThreadTimerArm(50, Note, 1);  // would be due at 20
  AdvanceClock(0x1E);            // the cycle at tick 0 notices the wrap
  Settle();
  EXPECT_TRUE(Runs().empty());
  AdvanceClock(50);
  Settle();
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{1, 50}}), Runs());
}

int32_t g_self = -1;
uint32_t KillsItself(uintptr_t) {
  ThreadTimerKill(g_self);
  g_self = ThreadTimerArm(500, Note, 9);  // the same slot again, for another use
  return 20;
}

TEST_F(ThreadTimerTest, EntryKilledByItsOwnCallbackIsNotRearmedByItsAnswer) {
  ClearRuns();
  g_self = ThreadTimerArm(10, KillsItself);
  AdvanceClock(10);
  ThreadTimerCycle();
  EXPECT_EQ(0, g_self);
  for (int i = 0; i < 10; ++i) {
    AdvanceClock(10);
    ThreadTimerCycle();
  }
  EXPECT_TRUE(Runs().empty());  // not run at 30: its own due of 510 held
  ThreadTimerRebase();
}

TEST_F(ThreadTimerTest, RebaseGivesEveryEntryItsPeriodFromNow) {
  ClearRuns();
  ThreadTimerArm(100, Note, 1);
  AdvanceClock(90);
  ThreadTimerRebase();
  AdvanceClock(90);
  ThreadTimerCycle();
  EXPECT_TRUE(Runs().empty());
  AdvanceClock(10);
  ThreadTimerCycle();
  EXPECT_EQ(1u, Runs().size());
}

// The thread sleeps through the cycles at which nothing is due, yet keeps their 10-ms rhythm:
// what an arm, a kill or a re-base changes while it sleeps counts from the cycle it would have had.
TEST_F(ThreadTimerTest, ChangesWhileTheThreadSleepsKeepItsTenMsRhythm) {
  ClearRuns();
  StartTimerThreadForTest();
  Settle();
  AdvanceClock(37);             // the cycles at 10, 20 and 30 found nothing
  ThreadTimerArm(25, Note, 1);  // due at 62: the cycle at 70
  ThreadTimerKill(ThreadTimerArm(30, Note, 2));
  ThreadTimerArm(100, Note, 3);  // due at 137, re-based at 90 to 190
  AdvanceClock(53);
  ThreadTimerRebase();
  AdvanceClock(200);
  Settle();
  EXPECT_EQ((std::vector<std::pair<uintptr_t, uint32_t>>{{1, 70}, {3, 190}}), Runs());
}

uint32_t EverySecond(uintptr_t argument) {
  Note(argument);
  return 1000;
}

TEST_F(ThreadTimerTest, AnHourOfTheClockRunsAnEntryEverySecondOnTime) {
  ClearRuns();
  StartTimerThreadForTest();
  Settle();
  ThreadTimerArm(1000, EverySecond, 4);
  AdvanceClock(3600000);
  Settle();
  auto runs = Runs();
  ASSERT_EQ(3600u, runs.size());
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(1000 * (i + 1), runs[i].second) << i;
}

// Stopping wakes the thread: it ends at once, with the clock standing still.
TEST_F(ThreadTimerTest, StopEndsTheSleepingThreadWithoutTheClockMoving) {
  StartTimerThread();
  ThreadTimerArm(500, Note, 1);
  Settle();
  StopTimerThread();
  EXPECT_TRUE(mirel::host::WaitThreadsEnded(10000));
  EXPECT_EQ(0u, mirel::TickMs());
}

}  // namespace
}  // namespace looptest

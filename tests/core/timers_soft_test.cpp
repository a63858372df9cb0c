// The software timers: limits, periods set by the callbacks, the early margin and the wrap of
// the millisecond tick. All under the frozen clock.
#include "eventloop_fixture.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;
using mirel::host::SetTickStart;

class SoftTimerTest : public LoopTest {};

struct TimerRun {
  int32_t handle;
  uint32_t tick;
};
std::vector<TimerRun> g_runs;
std::vector<uint32_t> g_results;  // what the callback answers, one per run; then 0

uint32_t Record(int32_t handle, uintptr_t) {
  g_runs.push_back({handle, mirel::TickMs()});
  if (g_runs.size() > g_results.size()) return 0;
  return g_results[g_runs.size() - 1];
}

uint32_t Keep(int32_t, uintptr_t) { return 1; }

TEST_F(SoftTimerTest, TwelveTimersAndNoMore) {
  for (int32_t i = 1; i <= TIMER_LIST_SIZE; ++i) EXPECT_EQ(i, TimerList::Arm(&list, 100, Keep, 0));
  EXPECT_EQ(0, TimerList::Arm(&list, 100, Keep, 0));
  TimerList::Kill(&list, 5);
  TimerList::Kill(&list, 0);   // not a handle
  TimerList::Kill(&list, 13);  // not a handle
  EXPECT_EQ(5, TimerList::Arm(&list, 100, Keep, 0));
  int32_t h = 7;
  TimerList::KillAndClear(&list, &h);
  EXPECT_EQ(0, h);
  EXPECT_EQ(7, TimerList::Arm(&list, 100, Keep, 0));
}

TEST_F(SoftTimerTest, ArmOfZeroMillisecondsStillHoldsItsSlot) {
  EXPECT_EQ(1, TimerList::Arm(&list, 0, Keep, 0));
  EXPECT_EQ(2, TimerList::Arm(&list, 0, Keep, 0));
}

// The callback's answer sets the next period: 1 keeps it, 0 stops, others replace it. Each run
// comes one period after the previous run finished.
TEST_F(SoftTimerTest, CallbackResultSetsTheNextPeriod) {
  struct Case {
    const char* what;
    std::vector<uint32_t> results;
    std::vector<uint32_t> ticks;  // of the runs within 2000 ms, each 2 ms early (the leading pass)
  } cases[] = {
      {"stop at once", {0}, {98}},
      {"keep", {1, 1, 0}, {98, 196, 294}},
      {"new period", {250, 1, 0}, {98, 346, 594}},
      {"shorter then stop", {30, 0}, {98, 126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mirel::host::Reset();
    LockDestroy(&list.lock);  // a fresh list per case; the old lock must not leak
    TimerList::Init(&list);
    g_runs.clear();
    g_results = c.results;
    int32_t h = TimerList::Arm(&list, 100, Record, 0);
    for (int t = 0; t < 2000; ++t) {
      TimerList::Service(&list);
      AdvanceClock(1);
    }
    std::vector<uint32_t> ticks;
    for (const TimerRun& r : g_runs) {
      EXPECT_EQ(h, r.handle);
      ticks.push_back(r.tick);
    }
    EXPECT_EQ(c.ticks, ticks);
    EXPECT_EQ(0u, list.entries[h - 1].period);  // stopped in the end
  }
}

uint32_t Slow(int32_t, uintptr_t) {
  AdvanceClock(40);  // the callback itself takes 40 ms
  g_runs.push_back({0, mirel::TickMs()});
  return 1;
}

TEST_F(SoftTimerTest, NextRunIsOnePeriodAfterTheCallbackFinished) {
  g_runs.clear();
  int32_t h = TimerList::Arm(&list, 100, Slow, 0);
  AdvanceClock(100);
  EXPECT_EQ(1, TimerList::Service(&list));
  EXPECT_EQ(140u, g_runs.back().tick);
  EXPECT_EQ(240u, list.entries[h - 1].due);
}

TEST_F(SoftTimerTest, TimerDueWithinTwoMillisecondsRunsNow) {
  struct Case {
    uint32_t period;
    int32_t ran;
  } cases[] = {{1, 1}, {2, 1}, {3, 0}, {100, 0}};
  for (const Case& c : cases) {
    LockDestroy(&list.lock);  // a fresh list per case; the old lock must not leak
    TimerList::Init(&list);
    g_runs.clear();
    g_results = {0};
    TimerList::Arm(&list, c.period, Record, 0);
    EXPECT_EQ(c.ran, TimerList::Service(&list)) << c.period;
  }
}

uint32_t ArmsAnotherDueIn2(int32_t, uintptr_t) {
  g_runs.push_back({1, mirel::TickMs()});
  TimerList::Arm(gTimerList, 2, Record, 0);
  return 0;
}

TEST_F(SoftTimerTest, LaterPassesTakeOnlyTimersDueNow) {
  g_runs.clear();
  g_results = {0};
  int32_t spare = TimerList::Arm(&list, 1000, Keep, 0);
  TimerList::Arm(&list, 1, ArmsAnotherDueIn2, 0);
  TimerList::Kill(&list, spare);  // the callback's timer takes slot 1, behind the leading pass
  EXPECT_EQ(1, TimerList::Service(&list));
  EXPECT_EQ(1u, g_runs.size());  // the one armed in the callback is 2 ms away: not in a later pass
  EXPECT_EQ(1, TimerList::Service(&list));  // but the next call's leading pass takes it
  EXPECT_EQ(2u, g_runs.size());
}

TEST_F(SoftTimerTest, NoEarlyRunAcrossTheWrap) {
  SetTickStart(0xFFFFFFF0);
  g_runs.clear();
  g_results = {0};
  TimerList::Arm(&list, 0x20, Record, 0);  // due at 0x10, past the wrap
  EXPECT_EQ(0, TimerList::Service(&list));
  EXPECT_EQ(0x20, TimerList::TimeToNext(&list));
  AdvanceClock(0x1D);
  EXPECT_EQ(0, TimerList::Service(&list));
  AdvanceClock(1);  // 2 ms before due
  EXPECT_EQ(1, TimerList::Service(&list));
}

// A suspended timer keeps its slot and never comes due, even with the tick just before its wrap,
// until its slot is freed and armed again.
TEST_F(SoftTimerTest, ASuspendedTimerWaitsUntilItIsArmedAgain) {
  SetTickStart(0xFFFFFF00);
  g_runs.clear();
  g_results = {1, 1, 1};
  int32_t h = TimerList::Arm(&list, 50, Record, 0);
  int32_t other = TimerList::Arm(&list, 400, Keep, 0);
  TimerList::Suspend(&list, h);
  TimerList::Suspend(&list, 0);   // not a handle
  TimerList::Suspend(&list, 13);  // not a handle
  for (int i = 0; i < 8; ++i) {
    AdvanceClock(100);  // across the wrap
    TimerList::Service(&list);
  }
  TimerList::Rebase(&list);
  AdvanceClock(100);
  TimerList::Service(&list);
  EXPECT_TRUE(g_runs.empty());
  EXPECT_EQ(300, TimerList::TimeToNext(&list));  // only the other timer counts: rebased, 100 ms ago
  EXPECT_EQ(other, list.next);  // its index + 1
  // Its slot stays taken: a new timer gets another one until Kill frees it.
  int32_t third = TimerList::Arm(&list, 10, Keep, 0);
  EXPECT_NE(third, h);
  TimerList::Kill(&list, third);
  TimerList::Kill(&list, h);
  EXPECT_EQ(h, TimerList::Arm(&list, 50, Record, 0));
  AdvanceClock(50);
  EXPECT_EQ(1, TimerList::Service(&list));
  EXPECT_EQ(1u, g_runs.size());
}

TEST_F(SoftTimerTest, TimeToNext) {
  EXPECT_EQ(-1, TimerList::TimeToNext(&list));
  EXPECT_EQ(0, list.next);
  TimerList::Arm(&list, 300, Keep, 0);
  TimerList::Arm(&list, 200, Keep, 0);
  TimerList::Arm(&list, 200, Keep, 0);
  EXPECT_EQ(200, TimerList::TimeToNext(&list));
  EXPECT_EQ(3, list.next);  // among equal due times the later entry
  AdvanceClock(250);
  EXPECT_EQ(0, TimerList::TimeToNext(&list));
  EXPECT_EQ(~1, list.next);  // the first one already due
}

TEST_F(SoftTimerTest, RebaseGivesEveryTimerAFullPeriodFromNow) {
  int32_t a = TimerList::Arm(&list, 100, Keep, 0);
  int32_t b = TimerList::Arm(&list, 5000, Keep, 0);
  AdvanceClock(70);
  TimerList::Rebase(&list);
  EXPECT_EQ(170u, list.entries[a - 1].due);
  EXPECT_EQ(5070u, list.entries[b - 1].due);
}

// The loop notices the wrap on its first turn after it; from then every timer is one full period
// away.
TEST_F(SoftTimerTest, AfterTheWrapEveryTimerFallsDueOnePeriodAfterTheLoopNoticedIt) {
  SetTickStart(0xFFFFFFF0);
  static std::mutex m;
  static std::vector<std::pair<uintptr_t, uint32_t>> runs;
  runs.clear();
  auto note = [](int32_t, uintptr_t which) -> uint32_t {
    std::lock_guard<std::mutex> g(m);
    runs.emplace_back(which, mirel::TickMs());
    return 0;
  };
  TimerList::Arm(&list, 0x100, note, 1);  // would be due at 0xF0
  TimerList::Arm(&list, 0x300, note, 2);  // would be due at 0x2F0
  FakeWindow w("w");
  StartLoop();
  Settle();
  AdvanceClock(0x30);  // tick 0x20, past the wrap; the loop still waits
  Settle();
  Post(&w, EVENT_KEY, 1);  // wakes it: the next turn sees the wrap
  Settle();
  AdvanceClock(0xF0 - 0x20);  // where the first would have run
  Settle();
  {
    std::lock_guard<std::mutex> g(m);
    EXPECT_TRUE(runs.empty());
  }
  AdvanceClock(0x120 - 0xF0);
  Settle();
  AdvanceClock(0x320 - 0x120);
  Settle();
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ((std::pair<uintptr_t, uint32_t>{1, 0x120}), runs[0]);
  EXPECT_EQ((std::pair<uintptr_t, uint32_t>{2, 0x320}), runs[1]);
}

}  // namespace
}  // namespace looptest

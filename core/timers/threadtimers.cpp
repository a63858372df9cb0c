// The timer thread's table. An entry is in use while its armed flag is set, so a due time of 0 or
// 1 after a wrap of the tick is an ordinary due time.
#include <atomic>

#include "core/timers/timerlist.h"

std::atomic<int32_t> gBusyTimerIndex{-1};

namespace {

struct ThreadTimerTable {
  uint32_t due[THREAD_TIMER_COUNT] = {};
  ThreadTimerCallback callback[THREAD_TIMER_COUNT] = {};
  uintptr_t argument[THREAD_TIMER_COUNT] = {};
  uint32_t period[THREAD_TIMER_COUNT] = {};
  uint8_t armed[THREAD_TIMER_COUNT] = {};
  OsLock lock;
  int32_t current = -1;
  ThreadTimerTable() { LockInit(&lock); }
};

ThreadTimerTable g_table;
std::atomic<bool> g_stopRequested{false};
uint32_t g_last = 0;  // the timer thread's own

inline int32_t Until(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

void FreeLocked(int32_t index) {
  ThreadTimerTable& t = g_table;
  t.armed[index] = 0;
  t.due[index] = 0;
  t.callback[index] = nullptr;
  int32_t busy = index;
  gBusyTimerIndex.compare_exchange_strong(busy, -1);
}

void TimerThreadMain(void*) {
  ThreadTimerLock();
  g_last = mirel::TickMs();
  ThreadTimerUnlock();
  while (!g_stopRequested.load()) {
    mirel::Sleep(10);
    if (g_stopRequested.load()) break;
    ThreadTimerCycle();
  }
}

}  // namespace

void ThreadTimerInit() {
  ThreadTimerTable& t = g_table;
  LockEnter(&t.lock);
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i) {
    t.due[i] = 0;
    t.callback[i] = nullptr;
    t.argument[i] = 0;
    t.period[i] = 0;
    t.armed[i] = 0;
  }
  t.current = -1;
  gBusyTimerIndex = -1;
  LockLeave(&t.lock);
}

int32_t ThreadTimerArm(uint32_t periodMs, ThreadTimerCallback callback, uintptr_t argument) {
  ThreadTimerTable& t = g_table;
  LockEnter(&t.lock);
  int32_t index = -1;
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i) {
    if (t.armed[i]) continue;
    t.armed[i] = 1;
    t.due[i] = mirel::TickMs() + periodMs;
    t.callback[i] = callback;
    t.argument[i] = argument;
    t.period[i] = periodMs;
    index = i;
    break;
  }
  LockLeave(&t.lock);
  return index;
}

int32_t ThreadTimerArm(uint32_t periodMs, ThreadTimerCallback callback) { return ThreadTimerArm(periodMs, callback, 0); }

void ThreadTimerKill(int32_t index) {
  if (index < 0 || index >= THREAD_TIMER_COUNT) return;
  ThreadTimerTable& t = g_table;
  LockEnter(&t.lock);
  FreeLocked(index);
  if (t.current == index) t.current = -1;
  LockLeave(&t.lock);
}

void ThreadTimerRebase() {
  ThreadTimerTable& t = g_table;
  LockEnter(&t.lock);
  uint32_t now = mirel::TickMs();
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i)
    if (t.armed[i]) t.due[i] = now + t.period[i];
  LockLeave(&t.lock);
}

void ThreadTimerLock() { LockEnter(&g_table.lock); }
void ThreadTimerUnlock() { LockLeave(&g_table.lock); }

void ThreadTimerCycle() {
  ThreadTimerTable& t = g_table;
  uint32_t now = mirel::TickMs();
  LockEnter(&t.lock);
  if (now < g_last) {  // the tick wrapped: every armed entry one period from now
    for (int i = 0; i < THREAD_TIMER_COUNT; ++i)
      if (t.armed[i]) t.due[i] = t.period[i] + now;
  }
  g_last = now;
  int32_t pick = -1;
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i)
    if (t.armed[i] && (pick < 0 || Until(t.due[i], now) < Until(t.due[pick], now))) pick = i;
  t.current = pick;
  if (pick >= 0 && Until(t.due[pick], now) <= 0) {
    ThreadTimerCallback callback = t.callback[pick];
    uint32_t r = callback ? callback(t.argument[pick]) : 0;
    if (t.current == pick && t.armed[pick]) {  // not killed by its own callback
      if (r == 0) {
        FreeLocked(pick);
      } else {
        t.due[pick] = mirel::TickMs() + r;
      }
    }
  }
  LockLeave(&t.lock);
}

mirel::Handle StartTimerThread() {
  g_stopRequested.store(false);
  mirel::Handle thread = mirel::ThreadCreate(TimerThreadMain, nullptr);
  mirel::ThreadOption(thread, 8);
  return thread;
}

void StopTimerThread() { g_stopRequested.store(true); }

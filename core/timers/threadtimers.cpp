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
std::atomic<mirel::Handle> g_wake{0};  // arm, kill, re-base and stop wake the timer thread with it
uint32_t g_last = 0;  // the tick of the last cycle
constexpr uint32_t CYCLE_MS = 10;

inline int32_t Until(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

void FreeLocked(int32_t index) {
  ThreadTimerTable& t = g_table;
  t.armed[index] = 0;
  t.due[index] = 0;
  t.callback[index] = nullptr;
  int32_t busy = index;
  gBusyTimerIndex.compare_exchange_strong(busy, -1);
}

void WakeTimerThread() {
  if (mirel::Handle wake = g_wake.load()) mirel::EventSignal(wake);
}

// The thread keeps the rhythm of a cycle every 10 ms after the last one, but sleeps through the
// cycles that would do nothing: it wakes for the first cycle at which an entry is due, or that
// sees the tick wrapped. Answers the ms from now to that cycle (0: it is due now).
int64_t MsToNextCycleLocked(uint32_t now) {
  const ThreadTimerTable& t = g_table;
  int64_t elapsed = static_cast<uint32_t>(now - g_last);
  auto cycleAtOrAfter = [&](int64_t fromNow) {  // the first cycle at least fromNow ms ahead
    int64_t k = (fromNow + elapsed + CYCLE_MS - 1) / CYCLE_MS;
    if (k < 1) k = 1;
    int64_t ms = k * CYCLE_MS - elapsed;
    return ms > 0 ? ms : 0;  // a cycle missed by a late wake runs now
  };
  if (now < g_last) return cycleAtOrAfter(0);
  int64_t best = cycleAtOrAfter((int64_t{1} << 32) - now);
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i) {
    if (!t.armed[i]) continue;
    int64_t ms = cycleAtOrAfter(Until(t.due[i], now));
    if (ms < best) best = ms;
  }
  return best;
}

void TimerThreadMain(void* wakeEvent) {
  mirel::Handle wake = static_cast<mirel::Handle>(reinterpret_cast<intptr_t>(wakeEvent));
  ThreadTimerLock();
  g_last = mirel::TickMs();
  ThreadTimerUnlock();
  while (!g_stopRequested.load()) {
    ThreadTimerLock();
    int64_t ms = MsToNextCycleLocked(mirel::TickMs());
    ThreadTimerUnlock();
    if (ms == 0)
      ThreadTimerCycle();
    else
      mirel::EventWait(wake, static_cast<uint32_t>(ms < mirel::WAIT_MAX_MS ? ms : mirel::WAIT_MAX_MS));
  }
  g_wake.compare_exchange_strong(wake, 0);  // a thread started since keeps its own
  mirel::EventClose(static_cast<mirel::Handle>(reinterpret_cast<intptr_t>(wakeEvent)));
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
  WakeTimerThread();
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
  if (index >= 0) WakeTimerThread();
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
  WakeTimerThread();
}

void ThreadTimerRebase() {
  ThreadTimerTable& t = g_table;
  LockEnter(&t.lock);
  uint32_t now = mirel::TickMs();
  for (int i = 0; i < THREAD_TIMER_COUNT; ++i)
    if (t.armed[i]) t.due[i] = now + t.period[i];
  LockLeave(&t.lock);
  WakeTimerThread();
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
  mirel::Handle wake = mirel::EventCreate(0, 0);
  g_wake.store(wake);
  mirel::Handle thread = mirel::ThreadCreate(TimerThreadMain, reinterpret_cast<void*>(static_cast<intptr_t>(wake)));
  mirel::ThreadOption(thread, 8);
  return thread;
}

void StopTimerThread() {
  g_stopRequested.store(true);
  WakeTimerThread();
}

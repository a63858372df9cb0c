// The event loop's 12 software timers (callbacks on the main thread) and the timer thread's 10
// thread timers (callbacks on that thread). Time is the OS millisecond tick, a u32 that wraps:
// every due time is compared as a signed difference to now.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/locks.h"
#include "platform/mirel/mirel.h"

constexpr int TIMER_LIST_SIZE = 12;
constexpr int THREAD_TIMER_COUNT = 10;

// Receives (handle, argument); 0 stops the timer, 1 keeps its period, any other value is the new
// period in ms.
using TimerCallback = uint32_t (*)(int32_t handle, uintptr_t argument);

struct TimerEntry {
  uint32_t period = 0;  // 0 = free slot
  uint32_t due = 0;
  TimerCallback callback = nullptr;
  uintptr_t argument = 0;
  bool suspended = false;  // allocated but never due until the slot is armed again
};

struct TimerList {
  OsLock lock;  // re-entrant: callbacks run with it held and may arm, kill or re-arm
  TimerEntry entries[TIMER_LIST_SIZE];
  int32_t next = 0;  // TimeToNext's finding: index + 1 of the earliest, ~index of one due now, 0 none

  // Lock initialised, all entries cleared under it.
  static void Init(TimerList* list);
  // Handle 1 to 12 of the lowest free slot, 0 when all are in use; due = now + period.
  static int32_t Arm(TimerList* list, uint32_t periodMs, TimerCallback callback, uintptr_t argument);
  static void Kill(TimerList* list, int32_t handle);                // 1 to 12; others do nothing
  static void KillAndClear(TimerList* list, int32_t* handle);      // kills and sets *handle to 0
  static void Cancel(TimerList* list, int32_t handle);             // = Kill, under the lock
  // The timer keeps its slot but is skipped by Service and TimeToNext until Kill frees the slot.
  static void Suspend(TimerList* list, int32_t handle);            // 1 to 12; others do nothing
  // Runs the due callbacks (2 ms early on the first pass); 1 when at least one ran.
  static int32_t Service(TimerList* list);
  // Every armed entry gets due = now + period (after the tick wrapped, after power-down).
  static void Rebase(TimerList* list);
  // ms until the next armed timer falls due, 0 when one is due now, −1 when none is armed.
  static int32_t TimeToNext(TimerList* list);
};

// The list of the running system, published by CalculatorMain.
extern TimerList* gTimerList;

// ---- Thread timers ----
// Receives the argument, returns the delay to its next call in ms, 0 = stop. Runs on the timer
// thread with the table's lock held: it must not wait for the main thread.
using ThreadTimerCallback = uint32_t (*)(uintptr_t argument);

// Clears the table; current = −1.
void ThreadTimerInit();
// Index 0 to 9 of the lowest free entry, −1 when all are in use; due = now + period.
int32_t ThreadTimerArm(uint32_t periodMs, ThreadTimerCallback callback, uintptr_t argument);
int32_t ThreadTimerArm(uint32_t periodMs, ThreadTimerCallback callback);
void ThreadTimerKill(int32_t index);  // 0 to 9; others do nothing
// The busy indicator's entry, −1 when it does not run; freeing that entry sets it to −1.
extern std::atomic<int32_t> gBusyTimerIndex;
void ThreadTimerRebase();
// Holds the table's lock (re-entrant) so that a caller can read and change what a callback shares.
void ThreadTimerLock();
void ThreadTimerUnlock();

// One cycle of the timer thread: re-base after a wrap, then run at most the earliest due entry.
void ThreadTimerCycle();
// Creates the timer thread (priority option 8): a cycle every 10 ms, of which it sleeps through
// those that would do nothing (no entry due, no wrap of the tick).
mirel::Handle StartTimerThread();
// Orderly end: wakes the thread, which returns without another cycle.
void StopTimerThread();

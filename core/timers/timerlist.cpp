/*
 * Keeps a fixed table of software timers in which a nonzero period marks a slot as taken. Arm
 * fills a slot, Service runs what is due and lets the callback's return value decide whether the
 * timer goes on, and TimeToNext tells a caller how long it may wait. The entries are read and
 * changed under the list's lock, so Init has to come before any other call.
 */
#include "core/timers/timerlist.h"

TimerList* gTimerList = nullptr;

namespace {

// Signed distance from now to due: negative or 0 once due, also across a wrap of the tick.
inline int32_t Until(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

}  // namespace

void TimerList::Init(TimerList* list) {
  LockInit(&list->lock);
  LockEnter(&list->lock);
  for (TimerEntry& e : list->entries) e = TimerEntry{};
  list->next = 0;
  LockLeave(&list->lock);
}

int32_t TimerList::Arm(TimerList* list, uint32_t periodMs, TimerCallback callback, uintptr_t argument) {
  // A period of 0 would leave the slot looking free while its handle is out: take it as 1 ms.
  if (periodMs == 0) periodMs = 1;
  LockEnter(&list->lock);
  int32_t handle = 0;
  for (int i = 0; i < TIMER_LIST_SIZE; ++i) {
    TimerEntry& e = list->entries[i];
    if (e.period != 0) continue;
    e.period = periodMs;
    e.due = mirel::TickMs() + periodMs;
    e.callback = callback;
    e.argument = argument;
    e.suspended = false;
    handle = i + 1;
    break;
  }
  LockLeave(&list->lock);
  return handle;
}

void TimerList::Kill(TimerList* list, int32_t handle) {
  if (handle < 1 || handle > TIMER_LIST_SIZE) return;
  LockEnter(&list->lock);
  list->entries[handle - 1] = TimerEntry{};
  LockLeave(&list->lock);
}

void TimerList::KillAndClear(TimerList* list, int32_t* handle) {
  LockEnter(&list->lock);
  // Kill enters the lock a second time, which needs it to be re-entrant. The outer hold makes the
  // kill and the zeroing of the handle one step for other users of the lock.
  Kill(list, *handle);
  *handle = 0;
  LockLeave(&list->lock);
}

void TimerList::Cancel(TimerList* list, int32_t handle) { Kill(list, handle); }

void TimerList::Suspend(TimerList* list, int32_t handle) {
  if (handle < 1 || handle > TIMER_LIST_SIZE) return;
  LockEnter(&list->lock);
  TimerEntry& e = list->entries[handle - 1];
  if (e.period != 0) e.suspended = true;
  LockLeave(&list->lock);
}

int32_t TimerList::Service(TimerList* list) {
  LockEnter(&list->lock);
  uint32_t now = mirel::TickMs();
  int32_t ranAny = 0;
  int32_t margin = 2;  // the leading pass takes timers due within 2 ms
  // Passes repeat until one runs nothing, so a timer that falls due during another's callback is
  // still served. With now at 1000, a timer due at 1002 runs in the first pass, but a later pass
  // leaves it until 1002.
  for (bool ran = true; ran; margin = 0) {
    ran = false;
    for (int i = 0; i < TIMER_LIST_SIZE; ++i) {
      TimerEntry& e = list->entries[i];
      if (e.period == 0 || e.suspended || Until(e.due, now) > margin) continue;
      // Copied first, because the callback may clear or refill this very slot.
      TimerCallback callback = e.callback;
      uintptr_t argument = e.argument;
      uint32_t result = callback ? callback(i + 1, argument) : 0;
      // The callback took time, so the remaining checks and the new due time count from its end;
      // missed periods are not made up.
      now = mirel::TickMs();
      ran = true;
      ranAny = 1;
      if (e.period == 0 || e.callback != callback) continue;  // killed or re-armed by its callback
      if (result == 0) {
        e = TimerEntry{};
        continue;
      }
      if (result != 1) e.period = result;
      e.due = now + e.period;
    }
  }
  LockLeave(&list->lock);
  return ranAny;
}

void TimerList::Rebase(TimerList* list) {
  LockEnter(&list->lock);
  uint32_t now = mirel::TickMs();
  for (TimerEntry& e : list->entries)
    if (e.period != 0 && !e.suspended) e.due = now + e.period;
  LockLeave(&list->lock);
}

int32_t TimerList::TimeToNext(TimerList* list) {
  LockEnter(&list->lock);
  uint32_t now = mirel::TickMs();
  int32_t answer = -1;
  int32_t best = -1;
  list->next = 0;
  for (int i = 0; i < TIMER_LIST_SIZE; ++i) {
    const TimerEntry& e = list->entries[i];
    if (e.period == 0 || e.suspended) continue;
    int32_t left = Until(e.due, now);
    if (left <= 0) {
      // ~i is negative even for slot 0 (−1), so it differs from 0 for none. Resetting best keeps
      // the assignment after the loop from overwriting it.
      list->next = ~i;
      answer = 0;
      best = -1;
      break;
    }
    if (best < 0 || left <= answer) {  // among equal due times the later entry
      best = i;
      answer = left;
    }
  }
  if (best >= 0) list->next = best + 1;
  LockLeave(&list->lock);
  return answer;
}

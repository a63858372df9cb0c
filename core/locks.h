// The OS locks as the system uses them: re-entrant, the record in its owner. Timer lock before
// queue lock, never the reverse.
#pragma once

#include <cstdint>

#include "platform/mirel/mirel.h"

// An OS lock kept in place by its owner.
struct OsLock {
  mirel::LockRecord record;
};

void LockInit(OsLock* lock);
void LockEnter(OsLock* lock);
void LockLeave(OsLock* lock);
void LockDestroy(OsLock* lock);

// Holds a lock from LockGuardEnter until LockLeave(guard) or the end of its scope, whichever comes
// first, so a guarded section leaves its lock on every way out.
struct LockGuard {
  OsLock* lock = nullptr;
  LockGuard() = default;
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard();
};
void LockGuardEnter(LockGuard* guard, OsLock* lock);
void LockLeave(LockGuard* guard);

// Blocks the calling thread for ms milliseconds of the OS clock.
void SleepMs(uint32_t ms);

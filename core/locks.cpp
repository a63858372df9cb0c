/*
 * Hands lock and sleep calls to the OS layer and builds on them a scoped guard whose destructor,
 * re-entry and explicit leave share one release path.
 */
#include "core/locks.h"

void LockInit(OsLock* lock) { mirel::LockInitialise(&lock->record); }
void LockEnter(OsLock* lock) { mirel::LockEnter(&lock->record); }
void LockLeave(OsLock* lock) { mirel::LockLeave(&lock->record); }
void LockDestroy(OsLock* lock) { mirel::LockDestroy(&lock->record); }

LockGuard::~LockGuard() { LockLeave(this); }

void LockGuardEnter(LockGuard* guard, OsLock* lock) {
  LockLeave(guard);  // a guard holds one lock at a time
  guard->lock = lock;
  LockEnter(lock);
}

void LockLeave(LockGuard* guard) {
  if (guard->lock) {
    OsLock* lock = guard->lock;
    // Cleared before the release, so a second leave finds null and does nothing.
    guard->lock = nullptr;
    LockLeave(lock);
  }
}

void SleepMs(uint32_t ms) { mirel::Sleep(ms); }

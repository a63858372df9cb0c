/*
 * Counts references under a lock, so just one Release sees the count go from 1 to 0.
 */
#include "core/refcount.h"

CRefCount::CRefCount() { LockInit(&lock_); }

CRefCount::~CRefCount() { LockDestroy(&lock_); }

void CRefCount::AddRef() {
  LockEnter(&lock_);
  ++count_;
  LockLeave(&lock_);
}

void CRefCount::Release() {
  LockEnter(&lock_);
  const int32_t before = count_--;
  LockLeave(&lock_);
  if (before == 1) delete this;
}

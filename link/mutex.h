// The link layer's lock: an OS lock (re-entrant) held for the life of a scope.
#pragma once

#include "core/locks.h"

class CMutex {
 public:
  CMutex() { LockInit(&lock_); }
  ~CMutex() { LockDestroy(&lock_); }
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;
  void Enter() { LockEnter(&lock_); }
  void Leave() { LockLeave(&lock_); }

 private:
  OsLock lock_{};
};

class CMutexHold {
 public:
  explicit CMutexHold(CMutex* mutex) : mutex_(mutex) { mutex_->Enter(); }
  ~CMutexHold() { mutex_->Leave(); }
  CMutexHold(const CMutexHold&) = delete;
  CMutexHold& operator=(const CMutexHold&) = delete;

 private:
  CMutex* mutex_;
};

// The worker thread of an actor: an OS thread that runs the object's Run.
#pragma once

#include <atomic>

#include "platform/mirel/mirel.h"

class CThread {
 public:
  CThread() = default;
  virtual ~CThread() = default;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  virtual void Run() = 0;

  // Creates the OS thread running ThreadEntry(this); false when the OS could not.
  bool Start();
  static void ThreadEntry(void* object);
  bool SetPriority(int32_t priority);
  bool Suspend();
  bool Resume();
  // Waits until Run has returned (at once when the thread never started). Not an OS wait: those
  // end at once while the OS ends the program, which is when an actor is stopped.
  void WaitEnded() const;
  mirel::Handle Handle() const { return handle_; }

 private:
  mirel::Handle handle_ = 0;
  std::atomic<bool> running_{false};
};

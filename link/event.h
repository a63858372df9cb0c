// The OS event of an actor's queue: auto-reset, waited on without a time-out of its own.
#pragma once

#include "platform/mirel/mirel.h"

class CEvent {
 public:
  CEvent() = default;
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Creates the OS event (both creation arguments 0); false when the OS had none to give.
  bool Create();
  void Signal();
  // Returns once the event was signalled: the OS wait is repeated in 1-second steps.
  void Wait();

 private:
  mirel::Handle handle_ = 0;
};

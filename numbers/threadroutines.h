// The two thread routines the number routines' callers share: whether a worker still runs, and
// emptying its event before it is used again.
#pragma once

#include "platform/mirel/mirel.h"

// A worker thread and the event it signals.
struct ThreadEventRecord {
  mirel::Handle thread = 0;
  mirel::Handle event = 0;
};

// The OS thread-state query on the record's thread.
bool ThreadIsAlive(const ThreadEventRecord* record);
// Waits on the record's event, 1000 ms at a time, until a wait times out.
void DrainEvent(const ThreadEventRecord* record);

/*
 * Thin guards over the platform's thread query and event wait: a null record or non-positive
 * handle never reaches them.
 */
#include "numbers/threadroutines.h"

namespace {
constexpr uint32_t DRAIN_WAIT_MS = 1000;
}  // namespace

bool ThreadIsAlive(const ThreadEventRecord* record) {
  return record && record->thread > 0 && mirel::ThreadAlive(record->thread) != 0;
}

void DrainEvent(const ThreadEventRecord* record) {
  if (!record || record->event <= 0) return;
  // Any result other than signalled, not just a timeout, ends the loop.
  while (mirel::EventWait(record->event, DRAIN_WAIT_MS) == mirel::WAIT_SIGNALLED) {
  }
}

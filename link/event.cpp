#include "link/event.h"

namespace {
// The longest single OS wait: an idle actor wakes as seldom as the OS allows, which is what lets
// the simulator's virtual clock jump over a quiet day in a few thousand steps.
constexpr uint32_t WAIT_STEP_MS = mirel::WAIT_MAX_MS;
}

CEvent::~CEvent() {
  if (handle_ > 0) mirel::EventClose(handle_);
}

bool CEvent::Create() {
  if (handle_ <= 0) handle_ = mirel::EventCreate(0, 0);
  return handle_ > 0;
}

void CEvent::Signal() { mirel::EventSignal(handle_); }

void CEvent::Wait() {
  while (mirel::EventWait(handle_, WAIT_STEP_MS) != mirel::WAIT_SIGNALLED) {
  }
}

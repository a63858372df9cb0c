#include "link/event.h"

namespace {
constexpr uint32_t WAIT_STEP_MS = 1000;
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

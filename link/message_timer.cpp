#include "link/message_timer.h"

#include "core/timers/timerlist.h"
#include "link/message_queue.h"

namespace {
constexpr int GENERATION_SHIFT = 32;
}

void CMessageTimer::SetMessage(uint32_t param, CActor* owner) {
  param_ = param;
  owner_ = owner;
}

void CMessageTimer::Arm(uint32_t ms, bool periodic) {
  Stop();
  isPeriodic_.store(periodic ? 1 : 0);
  interval_ = ms;
  generation_.fetch_add(1);
  state_.store(ARMED);
  // With every slot taken the service answers −1 and the timer never fires.
  slot_ = ThreadTimerArm(ms, TimerCallback, reinterpret_cast<uintptr_t>(this));
}

void CMessageTimer::StartOnce(uint32_t ms) { Arm(ms, false); }
void CMessageTimer::StartPeriodic(uint32_t ms) { Arm(ms, true); }

void CMessageTimer::Stop() {
  uint32_t state = state_.load();
  if (state == ARMED || (isPeriodic_.load() && state == FIRED)) {
    state_.store(IDLE);
    // The kill waits for a callback that runs now (the table's lock): none runs after it.
    ThreadTimerKill(slot_);
    slot_ = -1;
  }
  generation_.fetch_add(1);
}

uintptr_t CMessageTimer::MessageParam() const {
  return static_cast<uintptr_t>(param_) | (static_cast<uintptr_t>(generation_.load()) << GENERATION_SHIFT);
}

void CMessageTimer::Fire() {
  if (owner_) owner_->Post(MSG_LINK_TIMER, firing_.load());
}

uint32_t CMessageTimer::TimerCallback(uintptr_t argument) {
  auto* timer = reinterpret_cast<CMessageTimer*>(argument);
  if (timer->state_.load() != ARMED) return 0;
  // The arming is read before a one-shot shows itself fired: a Stop that sees it fired counts a
  // new generation, so the message is already stale for the owner.
  timer->firing_.store(timer->MessageParam());
  if (timer->isPeriodic_.load()) {
    timer->Fire();
    return timer->state_.load() == ARMED ? timer->interval_ : 0;
  }
  timer->state_.store(FIRED);
  timer->Fire();
  return 0;
}

bool CMessageTimer::IsCurrent(uintptr_t messageParam) const {
  return TimerParam(messageParam) == param_ &&
         static_cast<uint16_t>(messageParam >> GENERATION_SHIFT) == generation_.load();
}

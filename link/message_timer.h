// A timer that posts {MSG_LINK_TIMER, param} to its actor, once or every period, through a thread
// timer of the timer thread.
#pragma once

#include <atomic>
#include <cstdint>

class CActor;

class CMessageTimer {
 public:
  CMessageTimer() = default;
  virtual ~CMessageTimer() { Stop(); }
  CMessageTimer(const CMessageTimer&) = delete;
  CMessageTimer& operator=(const CMessageTimer&) = delete;

  // The owner's thread only, like StartOnce, StartPeriodic and Stop.
  void SetMessage(uint32_t param, CActor* owner);
  // Another parameter for the next arming, after a Stop (a callback that fired may still be
  // posting to the owner, which therefore stays).
  void SetParam(uint32_t param) { param_ = param; }
  void StartOnce(uint32_t ms);
  void StartPeriodic(uint32_t ms);
  void Stop();
  // The timer thread: posts the timer message to the owner.
  virtual void Fire();
  // The thread timers' callback; the argument is the timer. Answers the next period, 0 to end.
  static uint32_t TimerCallback(uintptr_t timer);

  // The owner, on taking MSG_LINK_TIMER: true when the message is this timer's and comes from its
  // current arming (a message posted before a Stop or a restart is not), with the 32-bit parameter.
  bool IsCurrent(uintptr_t messageParam) const;
  static uint32_t TimerParam(uintptr_t messageParam) { return static_cast<uint32_t>(messageParam); }
  // The message the current arming posts when it fires (a fuzz target plays expiries with it).
  uintptr_t CurrentMessage() const { return MessageParam(); }

  enum State : uint32_t { IDLE = 0, ARMED = 1, FIRED = 2 };
  uint32_t StateNow() const { return state_.load(); }

 private:
  void Arm(uint32_t ms, bool periodic);
  uintptr_t MessageParam() const;

  int32_t slot_ = -1;  // the thread-timer slot, −1 when none
  uint32_t interval_ = 0;
  std::atomic<uint32_t> state_{IDLE};
  std::atomic<uint8_t> isPeriodic_{0};
  uint32_t param_ = 0;
  CActor* owner_ = nullptr;
  // Counts the armings and stops; a message carries the one it was posted under.
  std::atomic<uint16_t> generation_{0};
  std::atomic<uintptr_t> firing_{0};  // the parameter of the message the callback is posting
};

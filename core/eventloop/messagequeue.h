// The input message queue: a ring of 8 messages of which at most 7 wait. Any thread posts; only
// the main thread removes and dispatches. The lock is held only while slots and indices change,
// never across the hook or a handler, so the order timer lock before queue lock holds.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/eventloop/windowevent.h"
#include "core/locks.h"
#include "platform/mirel/mirel.h"

constexpr int QUEUE_SLOTS = 8;
constexpr int QUEUE_DISPATCH_LEVELS = 3;
constexpr int QUEUE_MODAL_LIMIT = 10;

// Called with each message before its target; non-zero consumes it (GlobalKeyHandler).
using QueueHook = int32_t (*)(QueueMessage* message);
// Called after a target left a message unhandled; may rewrite it; non-zero offers it again.
using DispatchFilter = int32_t (*)(QueueMessage* message, uint8_t* handled);

struct MessageQueue {
  QueueMessage slots[QUEUE_SLOTS];
  QueueMessage* dispatching[QUEUE_DISPATCH_LEVELS] = {};
  std::atomic<uint8_t> head{0};  // next slot written
  std::atomic<uint8_t> tail{0};  // oldest waiting; head = tail: empty
  uint8_t dispatchDepth = 0;
  uint8_t handled = 0;
  int32_t modalCount = 0;  // modal code pops by lowering it
  Cwindow* modalStack[QUEUE_MODAL_LIMIT] = {};
  uint8_t redeliver = 0;  // set by a modal window that closed on a pointer event: offer it once more
  QueueHook hook = nullptr;
  // Main thread: turns input that another thread left for it into messages (the touch records)
  // before the queue is read or waited on, so that they keep their place among the keys.
  int32_t (*trackInput)() = nullptr;
  mirel::Handle event = 0;
  OsLock lock;

  // Event and lock; every slot empty.
  static void Init(MessageQueue* queue);
  static void Destroy(MessageQueue* queue);

  // 1 when queued, 0 when full (the message is lost). Post zeroes the payload beyond its parameter.
  static int32_t Post(MessageQueue* queue, Cwindow* target, uint32_t type, uint32_t parameter);
  static int32_t PostEvent(MessageQueue* queue, Cwindow* target, const WindowEvent& event);

  // Main thread only: the oldest waiting message (null when none) and the one index places after it.
  static QueueMessage* Peek(MessageQueue* queue);
  static QueueMessage* PeekAt(MessageQueue* queue, int index);
  // Copies the oldest message into *out and removes it; null when nothing waits.
  static QueueMessage* Pop(MessageQueue* queue, QueueMessage* out);
  static void Flush(MessageQueue* queue);
  static int WaitingCount(MessageQueue* queue);

  // 0 when a message waits or arrives within ms, 1 on time-out, for ms = 0, or on a wake with no
  // message (a power-down request). ms is cut to 65,535.
  static int32_t Wait(MessageQueue* queue, uint32_t ms);
  // The oldest waiting key message, left queued; null when none came within ms.
  static QueueMessage* WaitForType1(MessageQueue* queue, uint32_t ms);
  // Waiting key messages with this code become type 0.
  static void DiscardKey(MessageQueue* queue, uint8_t code);
  // Every ring slot and message in dispatch aimed at window becomes type 0 (window destructor).
  static void VoidTarget(MessageQueue* queue, Cwindow* window);
  // 1 when a waiting message has a type whose bit is set in typeMask (bit n = type n).
  static int32_t HasWaitingType(MessageQueue* queue, uint32_t typeMask);

  static void PushModal(MessageQueue* queue, Cwindow* window);
  static Cwindow* ModalTop(MessageQueue* queue);
  // Takes the window off the modal stack wherever it lies (a window being destroyed); the order of
  // the others stays.
  static void RemoveModal(MessageQueue* queue, Cwindow* window);

  // Delivers every waiting message; 1 when a handler consumed any of them.
  static int32_t Dispatch(MessageQueue* queue, DispatchFilter filter);
};

// The queue of the running system, published by CalcState::Start.
extern MessageQueue* gMessageQueue;

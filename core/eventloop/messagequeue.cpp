/*
 * Implements a ring of message slots, filled at head and emptied at tail, with a lock around the
 * changes and an event that wakes a waiting reader. After Init, posts go through Write, and
 * Dispatch copies each message out and offers it to the hook, the modal window if it is a pointer
 * event, the target and then the caller's filter. Setting a message's type to EVENT_NONE cancels
 * it in place, whether it still waits or is being dispatched. Dispatch can run nested, so each
 * level registers its current message in the queue.
 */
#include "core/eventloop/messagequeue.h"

#include "core/eventloop/corelinks.h"

MessageQueue* gMessageQueue = nullptr;

namespace {

constexpr uint8_t Next(uint8_t index) { return static_cast<uint8_t>((index + 1) % QUEUE_SLOTS); }

void TrackInput(MessageQueue* q) {
  if (q->trackInput) q->trackInput();
}

// One slot always stays free, since head equal to tail already means empty; the ring holds
// QUEUE_SLOTS − 1 messages. The caller holds the lock, so relaxed loads are enough.
bool FullLocked(const MessageQueue* q) { return Next(q->head.load(std::memory_order_relaxed)) == q->tail.load(std::memory_order_relaxed); }

int32_t Write(MessageQueue* q, Cwindow* target, const WindowEvent& event) {
  LockEnter(&q->lock);
  if (FullLocked(q)) {
    LockLeave(&q->lock);
    return 0;
  }
  uint8_t h = q->head.load(std::memory_order_relaxed);
  q->slots[h].target = target;
  q->slots[h].event = event;
  // The release store comes after the slot is filled and pairs with the acquire loads in PeekAt
  // and WaitingCount, so a reader that sees the new head also sees the message.
  q->head.store(Next(h), std::memory_order_release);
  LockLeave(&q->lock);
  mirel::EventSignal(q->event);
  return 1;
}

}  // namespace

void MessageQueue::Init(MessageQueue* q) {
  for (QueueMessage& s : q->slots) s = QueueMessage{};
  for (QueueMessage*& d : q->dispatching) d = nullptr;
  q->head.store(0);
  q->tail.store(0);
  q->dispatchDepth = 0;
  q->handled = 0;
  q->modalCount = 0;
  for (Cwindow*& m : q->modalStack) m = nullptr;
  q->redeliver = 0;
  q->hook = nullptr;
  q->event = mirel::EventCreate(0, 0);
  LockInit(&q->lock);
}

void MessageQueue::Destroy(MessageQueue* q) {
  mirel::EventClose(q->event);
  q->event = 0;
  LockDestroy(&q->lock);
}

int32_t MessageQueue::Post(MessageQueue* q, Cwindow* target, uint32_t type, uint32_t parameter) {
  // The whole event is written: a slot's older payload must not reach the next handler.
  WindowEvent e;
  e.type = type;
  e.words[0] = parameter;
  return Write(q, target, e);
}

int32_t MessageQueue::PostEvent(MessageQueue* q, Cwindow* target, const WindowEvent& event) { return Write(q, target, event); }

QueueMessage* MessageQueue::Peek(MessageQueue* q) { return PeekAt(q, 0); }

// Takes no lock itself, because the scans call it with the lock held. The result points into the
// ring and is good only until that slot is popped or reused.
QueueMessage* MessageQueue::PeekAt(MessageQueue* q, int index) {
  if (index < 0) return nullptr;
  uint8_t t = q->tail.load(std::memory_order_relaxed);
  uint8_t h = q->head.load(std::memory_order_acquire);
  // Adding QUEUE_SLOTS keeps the difference positive once head has wrapped: with 8 slots, head 1
  // and tail 6 give (1 − 6 + 8) % 8 = 3.
  int waiting = (h - t + QUEUE_SLOTS) % QUEUE_SLOTS;
  if (index >= waiting) return nullptr;
  return &q->slots[(t + index) % QUEUE_SLOTS];
}

// Copies the message out under the lock, so its slot can be refilled while the handler still works
// on the copy.
QueueMessage* MessageQueue::Pop(MessageQueue* q, QueueMessage* out) {
  LockEnter(&q->lock);
  uint8_t t = q->tail.load(std::memory_order_relaxed);
  if (t == q->head.load(std::memory_order_relaxed)) {
    LockLeave(&q->lock);
    return nullptr;
  }
  *out = q->slots[t];
  q->tail.store(Next(t), std::memory_order_relaxed);
  LockLeave(&q->lock);
  return out;
}

void MessageQueue::Flush(MessageQueue* q) {
  LockEnter(&q->lock);
  q->head.store(0, std::memory_order_relaxed);
  q->tail.store(0, std::memory_order_relaxed);
  for (QueueMessage& s : q->slots) s.event.type = EVENT_NONE;
  LockLeave(&q->lock);
}

int MessageQueue::WaitingCount(MessageQueue* q) {
  uint8_t t = q->tail.load(std::memory_order_relaxed);
  uint8_t h = q->head.load(std::memory_order_acquire);
  return (h - t + QUEUE_SLOTS) % QUEUE_SLOTS;
}

// Answers 0 when a message waits and 1 when none does, which can be before the full time has
// passed.
int32_t MessageQueue::Wait(MessageQueue* q, uint32_t ms) {
  TrackInput(q);
  if (WaitingCount(q) > 0) return 0;
  if (ms == 0) return 1;
  if (ms > mirel::WAIT_MAX_MS) ms = mirel::WAIT_MAX_MS;
  if (mirel::EventWait(q->event, ms) != mirel::WAIT_SIGNALLED) return 1;
  TrackInput(q);
  // Counted again because the signal may be left from a message that was already popped.
  return WaitingCount(q) > 0 ? 0 : 1;
}

// Finds a key message but leaves it in the queue; the result points into the ring. Other messages
// are passed over and keep their places, and scanned spares later passes from looking at them
// again.
QueueMessage* MessageQueue::WaitForType1(MessageQueue* q, uint32_t ms) {
  int scanned = 0;  // messages already looked at, counted from the oldest
  auto scan = [&]() -> QueueMessage* {
    LockEnter(&q->lock);
    QueueMessage* found = nullptr;
    for (QueueMessage* m; !found && (m = PeekAt(q, scanned)) != nullptr; ++scanned)
      if (m->event.type == EVENT_KEY) found = m;
    LockLeave(&q->lock);
    return found;
  };
  TrackInput(q);
  if (QueueMessage* m = scan()) return m;
  if (ms == 0) return nullptr;
  uint32_t start = mirel::TickMs();
  for (;;) {
    // A full queue of pointer messages would leave no room for the key: drop the leading ones.
    LockEnter(&q->lock);
    if (FullLocked(q)) {
      for (QueueMessage* m; (m = PeekAt(q, 0)) != nullptr && IsPointerEvent(m->event.type);)
        q->tail.store(Next(q->tail.load(std::memory_order_relaxed)), std::memory_order_relaxed);
      // Dropping messages moves the tail, and scanned is an offset from it, so the scan starts
      // over.
      scanned = 0;
    }
    LockLeave(&q->lock);
    TrackInput(q);  // what waited for room
    // Waits for the next post, not merely for a waiting message: older pointer messages that wait
    // would otherwise end every wait at once.
    if (mirel::EventWait(q->event, ms > mirel::WAIT_MAX_MS ? mirel::WAIT_MAX_MS : ms) != mirel::WAIT_SIGNALLED) return nullptr;
    TrackInput(q);
    if (QueueMessage* m = scan()) return m;
    uint32_t now = mirel::TickMs();
    uint32_t elapsed = now - start;
    if (elapsed > ms) return nullptr;
    // Only the time since the last wake is taken off: with 100 ms left, a wake after 30 leaves 70.
    // The unsigned difference also holds when the tick wraps.
    ms -= elapsed;
    start = now;
  }
}

// The slot is kept and only its type changes, so the other messages keep their order; Dispatch
// later pops the blank one and skips it.
void MessageQueue::DiscardKey(MessageQueue* q, uint8_t code) {
  LockEnter(&q->lock);
  for (int i = 0; QueueMessage* m = PeekAt(q, i); ++i)
    if (m->event.type == EVENT_KEY && EventKeyCode(m->event) == code) m->event.type = EVENT_NONE;
  LockLeave(&q->lock);
}

// Cancels the window's waiting messages and also those that running Dispatch levels hold as local
// copies. Messages posted with a null target stay, as they find their window only at dispatch.
void MessageQueue::VoidTarget(MessageQueue* q, Cwindow* window) {
  if (!window) return;
  LockEnter(&q->lock);
  for (QueueMessage& s : q->slots)
    if (s.target == window) s.event.type = EVENT_NONE;
  LockLeave(&q->lock);
  for (int i = 0; i < q->dispatchDepth; ++i)
    if (q->dispatching[i] && q->dispatching[i]->target == window) q->dispatching[i]->event.type = EVENT_NONE;
}

// Bit n of the mask stands for event type n, so 0x400 looks for text events, type 10. Types from
// 32 up cannot match; shifting by them would be undefined.
int32_t MessageQueue::HasWaitingType(MessageQueue* q, uint32_t typeMask) {
  LockEnter(&q->lock);
  int32_t found = 0;
  for (int i = 0; QueueMessage* m = PeekAt(q, i); ++i)
    if (m->event.type < 32 && (typeMask >> m->event.type & 1)) found = 1;
  LockLeave(&q->lock);
  return found;
}

void MessageQueue::PushModal(MessageQueue* q, Cwindow* window) {
  if (q->modalCount >= QUEUE_MODAL_LIMIT) return;
  q->modalStack[q->modalCount++] = window;
}

Cwindow* MessageQueue::ModalTop(MessageQueue* q) { return q->modalCount > 0 ? q->modalStack[q->modalCount - 1] : nullptr; }

// Removes the window wherever it stands and however often it was pushed, closing the gaps: A, B, C
// without B becomes A, C.
void MessageQueue::RemoveModal(MessageQueue* q, Cwindow* window) {
  int32_t n = q->modalCount < QUEUE_MODAL_LIMIT ? q->modalCount : QUEUE_MODAL_LIMIT;
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i)
    if (q->modalStack[i] != window) q->modalStack[kept++] = q->modalStack[i];
  if (kept == n) return;
  for (int32_t i = kept; i < n; ++i) q->modalStack[i] = nullptr;
  q->modalCount -= n - kept;
}

int32_t MessageQueue::Dispatch(MessageQueue* q, DispatchFilter filter) {
  TrackInput(q);
  if (WaitingCount(q) == 0) return 0;
  // Each nested level needs an entry in dispatching; at the limit the messages simply stay queued.
  if (q->dispatchDepth >= QUEUE_DISPATCH_LEVELS) return 0;
  const CoreLinks& links = Links();
  Cwindow* desktop = links.desktop ? links.desktop() : nullptr;
  auto desktopFlag = [&]() { return desktop && links.hasFlag ? links.hasFlag(desktop, DESKTOP_UNCHANGED) : 0; };
  auto setDesktopFlag = [&](int32_t on) {
    if (desktop && links.setFlags) links.setFlags(desktop, DESKTOP_UNCHANGED, on);
  };

  uint8_t handled = 0;
  q->handled = 0;
  QueueMessage local;
  // Registered so that VoidTarget, called from within a handler, can cancel the message in hand.
  q->dispatching[q->dispatchDepth++] = &local;
  int32_t allIdle = 1;
  while (Pop(q, &local)) {
    // Cleared before each message, so that a flag found set afterwards was set while this one was
    // handled.
    setDesktopFlag(0);
    while (local.event.type != EVENT_NONE) {
      // Worked out again on every pass, as the focus may have moved since the last one.
      Cwindow* target = local.target;
      if (!target && links.getFocus) target = links.getFocus();
      if (!target) target = desktop;
      if (q->hook && !(target && links.hasFlag && links.hasFlag(target, WINDOW_SKIP_HOOK))) {
        if (q->hook(&local)) {
          handled = 1;
          break;
        }
      }
      if (local.event.type == EVENT_NONE) break;
      if (IsPointerEvent(local.event.type) && q->modalCount > 0 && links.onPointer) {
        q->redeliver = 0;
        int32_t r = links.onPointer(ModalTop(q), &local.event, 1);
        if (q->redeliver) {  // the modal window closed on this event: offer it to what lies below
          q->redeliver = 0;
          continue;
        }
        if (r) {
          handled = 1;
          break;
        }
        if (local.event.type == EVENT_NONE) break;
      }
      if (target && links.handleEvent && links.handleEvent(target, &local)) {
        handled = 1;
        break;
      }
      if (!filter || local.event.type == EVENT_NONE) break;
      // A non-zero answer sends the event, perhaps rewritten by the filter, round again from the
      // hook; zero ends it. The filter may also set handled itself.
      if (!filter(&local, &handled)) break;
    }
    if (handled) q->handled = 1;
    // A single message that leaves the flag clear decides for the whole batch: 1, 0, 1 gives 0,
    // and RunEventLoop then counts a handled batch as activity.
    allIdle = allIdle && desktopFlag();
  }
  setDesktopFlag(allIdle);
  q->dispatching[--q->dispatchDepth] = nullptr;
  return handled;
}

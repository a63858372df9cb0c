#include "ui/gfx/waitforkey.h"

#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "ui/display/desktop.h"

int32_t WaitForKey(int32_t limitMs) {
  StopBusyIndicator();
  if (gDesktop) gDesktop->HideCaret();
  MessageQueue* queue = gMessageQueue;
  if (!queue) return -1;
  // One queue wait lasts at most WAIT_MAX_MS: longer limits wait again for what is left.
  QueueMessage* key = nullptr;
  uint32_t start = mirel::TickMs();
  for (;;) {
    uint32_t left = mirel::WAIT_MAX_MS;
    if (limitMs >= 0) {
      uint32_t passed = mirel::TickMs() - start;
      uint32_t remaining = passed >= uint32_t(limitMs) ? 0 : uint32_t(limitMs) - passed;
      if (remaining < left) left = remaining;
    }
    if ((key = MessageQueue::WaitForType1(queue, left)) != nullptr) break;
    if (limitMs >= 0 && left < mirel::WAIT_MAX_MS) return -1;  // the limit has passed
  }
  // Taken: the slot stays in the ring as an empty message, as discarded keys do.
  LockEnter(&queue->lock);
  int32_t code = EventKeyCode(key->event);
  key->event.type = EVENT_NONE;
  LockLeave(&queue->lock);
  return code;
}

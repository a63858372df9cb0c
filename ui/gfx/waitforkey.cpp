#include "ui/gfx/waitforkey.h"

#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"

int32_t WaitForKey(int32_t limitMs) {
  StopBusyIndicator();
  MessageQueue* queue = gMessageQueue;
  if (!queue) return -1;
  QueueMessage* key = nullptr;
  if (limitMs < 0) {
    while (!(key = MessageQueue::WaitForType1(queue, mirel::WAIT_MAX_MS))) {
    }
  } else {
    key = MessageQueue::WaitForType1(queue, uint32_t(limitMs));
  }
  if (!key) return -1;
  // Taken: the slot stays in the ring as an empty message, as discarded keys do.
  LockEnter(&queue->lock);
  int32_t code = EventKeyCode(key->event);
  key->event.type = EVENT_NONE;
  LockLeave(&queue->lock);
  return code;
}

/*
 * Implements the actors' locked message queue and the loop that drains it. Post appends and
 * signals; Run takes messages in order and dispatches them until the stop message. References
 * travel with messages, so those left queued must be released.
 */
#include "link/message_queue.h"

#include "core/refcount.h"

bool MessageCarriesReference(uint32_t id) {
  // An identifier missing here would leak its reference whenever its message is dropped.
  switch (id) {
    case MSG_LINK_ATTACH:
    case MSG_LINK_SEND:
    case MSG_LINK_RECEIVED:
    case MSG_NET_SEEN:
    case MSG_NET_JOIN:
    case MSG_NET_JOINED:
    case MSG_NET_VERSION: return true;
    default: return false;
  }
}

void ReleaseMessageReference(uint32_t id, uintptr_t param) {
  if (MessageCarriesReference(id) && param) reinterpret_cast<CRefCount*>(param)->Release();
}

void CMessageQueue::Post(uint32_t id, uintptr_t param) {
  {
    CMutexHold hold(&lock_);
    entries_.push_back({id, param});
  }
  event_.Signal();
}

bool CMessageQueue::TryGet(uint32_t* id, uintptr_t* param) {
  CMutexHold hold(&lock_);
  if (entries_.empty()) return false;
  *id = entries_.front().id;
  *param = entries_.front().param;
  entries_.pop_front();
  return true;
}

// The queue is tried before each wait, since several posts may leave a single signal and a
// leftover signal may find it empty.
void CMessageQueue::Get(uint32_t* id, uintptr_t* param) {
  while (!TryGet(id, param)) event_.Wait();
}

void CActor::Run() {
  for (;;) {
    uint32_t id = 0;
    uintptr_t param = 0;
    queue_.Get(&id, &param);
    if (id == MSG_ACTOR_STOP) return;
    Dispatch(id, param);
  }
}

void CActor::StopAndWait() {
  if (!Handle()) return;
  // Queued like any other message, so earlier ones are dispatched first.
  queue_.Post(MSG_ACTOR_STOP, 0);
  WaitEnded();
  ReleaseQueued();
}

void CActor::ReleaseQueued() {
  // Whatever came after the stop is never handled: its references go back.
  uint32_t id = 0;
  uintptr_t param = 0;
  while (queue_.TryGet(&id, &param)) ReleaseMessageReference(id, param);
}

// The message identifiers of the link layer, an actor's message queue and the actor loop.
#pragma once

#include <cstdint>
#include <deque>

#include "link/event.h"
#include "link/mutex.h"
#include "link/thread.h"

// Shared by the actors and the drivers.
constexpr uint32_t MSG_LINK_START = 0x1000;     // 0
constexpr uint32_t MSG_LINK_TIMER = 0x1002;     // the timer's parameter (bits 0-31), its arming (32-47)
constexpr uint32_t MSG_LINK_ATTACH = 0x1003;    // an AttachInfo, one reference given with it
constexpr uint32_t MSG_LINK_DETACH = 0x1004;    // the handle of the endpoint that ended
constexpr uint32_t MSG_LINK_GONE = 0x1005;      // 0
constexpr uint32_t MSG_LINK_SEND = 0x1006;      // a CSerialBuffer, one reference given with it
constexpr uint32_t MSG_LINK_RECEIVED = 0x1007;  // a CSerialBuffer, one reference given with it
constexpr uint32_t MSG_LINK_FLUSH = 0x1008;     // 0
// The wireless network's messages.
constexpr uint32_t MSG_NET_FIRST = 0x2000;
constexpr uint32_t MSG_NET_LAST = 0x2008;
constexpr uint32_t MSG_NET_SCAN = 0x2000;             // 0: start scanning
constexpr uint32_t MSG_NET_SEEN = 0x2001;             // a network record, one reference given with it
constexpr uint32_t MSG_NET_JOIN = 0x2002;             // a network record, one reference given with it
constexpr uint32_t MSG_NET_DISCONNECT = 0x2003;       // 0
constexpr uint32_t MSG_NET_JOINED = 0x2004;           // a network record, one reference given with it
constexpr uint32_t MSG_NET_LEFT = 0x2005;             // 0: left, or the join failed
constexpr uint32_t MSG_NET_NEXT_CHANNEL = 0x2006;     // 0: tune to the next channel
constexpr uint32_t MSG_NET_CHANNEL_SCANNED = 0x2007;  // the channel
constexpr uint32_t MSG_NET_VERSION = 0x2008;          // the adapter's text, one reference given with it
constexpr uint32_t MSG_OS_USB_EVENT = 0x3000;  // the OS USB event code
// Ends an actor's loop when the program ends (never posted by the system's own parts).
constexpr uint32_t MSG_ACTOR_STOP = 0xFFFFFFFF;

// True for the messages whose parameter is a CRefCount given with the message: whoever takes such
// a message and does not keep it releases it.
bool MessageCarriesReference(uint32_t id);
// Releases the reference of such a message; nothing for the others.
void ReleaseMessageReference(uint32_t id, uintptr_t param);

// One queued message: the parameter is a number or a pointer.
struct MessageEntry {
  uint32_t id = 0;
  uintptr_t param = 0;
};

class CMessageQueue {
 public:
  CMessageQueue() { event_.Create(); }
  // Any thread: appends the message and wakes the owner. Never fails, never waits beyond the lock.
  void Post(uint32_t id, uintptr_t param);
  // Takes the oldest message; false when there is none.
  bool TryGet(uint32_t* id, uintptr_t* param);
  // The owner's thread: takes the oldest message, waiting for one.
  void Get(uint32_t* id, uintptr_t* param);

 private:
  CMutex lock_;
  CEvent event_;
  std::deque<MessageEntry> entries_;
};

// An actor: its own thread takes its messages one at a time, in posting order.
class CActor : public CThread {
 public:
  virtual void Post(uint32_t id, uintptr_t param) { queue_.Post(id, param); }
  // The actor loop: each message to Dispatch until the stop of program end.
  void Run() override;
  // Host: ends the loop after the messages already queued, and waits for the thread.
  void StopAndWait();

 protected:
  virtual void Dispatch(uint32_t id, uintptr_t param) = 0;
  // Releases the references of the messages still queued (after the thread ended).
  void ReleaseQueued();
  CMessageQueue queue_;
};

// The link manager actor as far as start-up needs it: built once, its data listeners registered
// (computer link for device types 1 and 4, data streamer for type 3), its thread started and the
// start message posted. It takes its messages in posting order on its own thread and, until the
// device registry and the USB port exist, handles none of them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/locks.h"
#include "platform/mirel/mirel.h"

constexpr uint32_t MSG_LINK_START = 0x1000;  // posted by start-up with parameter 0
constexpr uint32_t LINK_TYPE_COMPUTER = 1;
constexpr uint32_t LINK_TYPE_STREAMER = 3;
constexpr uint32_t LINK_TYPE_CALCULATOR = 4;

// A data listener: told when received data waits for its device type.
class CLinkDataListener {
 public:
  virtual ~CLinkDataListener() = default;
  virtual void OnDataReady() = 0;
};

class CLinkManager {
 public:
  CLinkManager();
  virtual ~CLinkManager();
  CLinkManager(const CLinkManager&) = delete;
  CLinkManager& operator=(const CLinkManager&) = delete;

  // Any thread: appends {id, param} and wakes the actor. Posting never fails.
  virtual void Post(uint32_t id, uint32_t param);
  // The actor loop: one message at a time, in posting order, until the actor is destroyed.
  virtual void Run();

  void RegisterListener(uint32_t type, CLinkDataListener* listener);
  CLinkDataListener* ListenerOf(uint32_t type) const;
  // Starts the actor's thread; 0 when it could not be created.
  mirel::Handle Start();
  // Messages taken by the actor so far (its own thread writes it).
  uint32_t HandledCount() const;

 protected:
  virtual void HandleMessage(uint32_t id, uint32_t param);

 private:
  bool TryGet(uint32_t* id, uint32_t* param);

  struct Entry {
    uint32_t id, param;
  };
  mutable OsLock lock_;
  mirel::Handle event_ = 0;
  std::vector<Entry> queue_;
  std::map<uint32_t, CLinkDataListener*> listeners_;
  mirel::Handle thread_ = 0;
  bool stopping_ = false;
  bool running_ = false;
  uint32_t handled_ = 0;
};

// The link manager of the running system (null before start-up builds it).
CLinkManager* CurrentLinkManager();
// Fills the link manager's entries of the start-up services.
void InstallLinkStartup();

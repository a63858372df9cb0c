// The link manager actor as far as start-up needs it: built once, its data listeners registered
// (computer link for device types 1 and 4, data streamer for type 3), its thread started and the
// start message posted. It takes its messages in posting order on its own thread and, until the
// device registry and the USB port exist, handles none of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/locks.h"
#include "platform/mirel/mirel.h"

constexpr uint32_t MSG_LINK_START = 0x1000;  // posted by start-up with parameter 0
constexpr uint32_t LINK_TYPE_COMPUTER = 1;
constexpr uint32_t LINK_TYPE_STREAMER = 3;
constexpr uint32_t LINK_TYPE_CALCULATOR = 4;

// The link layer's wide string: the wireless adapter's version text and the selected network.
using LinkString = std::u16string;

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

  // The wireless adapter: its state and the joined flag (non-zero while a network is joined) are
  // single words that any thread reads; the two strings are copied out under the lock, since the
  // link thread rewrites them.
  uint32_t AdapterState() const { return adapterState_.load(std::memory_order_relaxed); }
  uint32_t JoinedFlag() const { return joined_.load(std::memory_order_relaxed); }
  void SetAdapterState(uint32_t state) { adapterState_.store(state, std::memory_order_relaxed); }
  void SetJoinedFlag(uint32_t joined) { joined_.store(joined, std::memory_order_relaxed); }
  void GetAdapterVersion(LinkString* out) const;
  void GetSelectedNetwork(LinkString* out) const;
  void SetAdapterVersion(const LinkString& text);
  void SetSelectedNetwork(const LinkString& text);

 protected:
  virtual void HandleMessage(uint32_t id, uint32_t param);

 private:
  static void ActorMain(void* actor);  // the actor thread's entry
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
  // Set while the actor's thread may still touch this object; the thread's last act clears it.
  std::atomic<bool> actorActive_{false};
  uint32_t handled_ = 0;
  std::atomic<uint32_t> adapterState_{0};
  std::atomic<uint32_t> joined_{0};
  LinkString adapterVersion_;
  LinkString selectedNetwork_;
};

// The link manager of the running system (null before start-up builds it).
CLinkManager* CurrentLinkManager();
// Fills the link manager's entries of the start-up services.
void InstallLinkStartup();
// Lends the equation writer's wireless status texts the current link manager's state.
void InstallLinkStatusHooks();

// The link manager actor as far as the USB port needs it: built once, its data listeners registered
// (computer link for device types 1 and 4, data streamer for type 3), its thread started and the
// start message posted. On the start it fills the device registry and builds and starts the USB
// port, and it keeps the attached device type as the port reports attach and detach.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/locks.h"
#include "link/message_queue.h"
#include "link/usb_device.h"
#include "link/usb_ids.h"
#include "platform/mirel/mirel.h"

class CUsbPort;

constexpr uint32_t LINK_TYPE_COMPUTER = DEVICE_TYPE_COMPUTER;
constexpr uint32_t LINK_TYPE_STREAMER = DEVICE_TYPE_STREAMER;
constexpr uint32_t LINK_TYPE_CALCULATOR = DEVICE_TYPE_CALCULATOR;

// The link layer's wide string: the wireless adapter's version text and the selected network.
using LinkString = std::u16string;

// A data listener: told when received data waits for its device type.
class CLinkDataListener {
 public:
  virtual ~CLinkDataListener() = default;
  virtual void OnDataReady() = 0;
};

// Enters the four device types' identifier pairs, and the factories of the drivers that exist.
void FillDeviceRegistry(CDeviceRegistry* registry);

class CLinkManager : public CActor {
 public:
  CLinkManager();
  // Stops the actor, then the port it built.
  ~CLinkManager() override;

  // Any thread: appends {id, param} and wakes the actor. Posting never fails.
  void Post(uint32_t id, uintptr_t param) override { queue_.Post(id, param); }

  void RegisterListener(uint32_t type, CLinkDataListener* listener);
  CLinkDataListener* ListenerOf(uint32_t type) const;
  // Starts the actor's thread; 0 when it could not be created.
  mirel::Handle Start();
  // Messages taken by the actor so far (its own thread writes it).
  uint32_t HandledCount() const { return handled_.load(); }
  // The attached device type, 0 when none (read by any thread as one word).
  uint32_t AttachedType() const { return adapterState_.load(); }
  CUsbPort* Port() const { return port_.get(); }

  // The wireless adapter: its state (the attached type) and the joined flag (non-zero while a network is joined) are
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
  void Dispatch(uint32_t id, uintptr_t param) override;
  // Answers 1 when it took the message (and any reference given with it).
  virtual int32_t HandleMessage(uint32_t id, uintptr_t param);

 private:
  mutable OsLock lock_{};  // the listeners and the wireless strings
  std::map<uint32_t, CLinkDataListener*> listeners_;
  CDeviceRegistry registry_;
  std::unique_ptr<CUsbPort> port_;
  std::atomic<uint32_t> handled_{0};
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

// The link manager: the actor at the top of the link layer. Built once at start-up, its data
// listeners registered (computer link for device types 1 and 4, data streamer for type 3), its
// thread started and the start message posted. On the start it fills the device registry and
// builds and starts the USB port; from then on it keeps the application's side of the link: the
// attached device type, the queue of received messages with its byte count, and the classroom
// wireless network (visible networks, the selected one, whether it is joined, the adapter's
// version). The application reaches it through the link API (link/connection.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "core/locks.h"
#include "core/refcount.h"
#include "link/message_queue.h"
#include "link/message_timer.h"
#include "link/serial_buffer.h"
#include "link/usb_device.h"
#include "link/usb_ids.h"
#include "platform/mirel/mirel.h"
#include "ui/forms/wirelessform.h"

class CUsbPort;

constexpr uint32_t LINK_TYPE_COMPUTER = DEVICE_TYPE_COMPUTER;
constexpr uint32_t LINK_TYPE_WIRELESS = DEVICE_TYPE_WIRELESS;
constexpr uint32_t LINK_TYPE_STREAMER = DEVICE_TYPE_STREAMER;
constexpr uint32_t LINK_TYPE_CALCULATOR = DEVICE_TYPE_CALCULATOR;

constexpr uint32_t LINK_TIMER_PARAM = 0x1000;
constexpr uint32_t NETWORK_SCAN_PERIOD_MS = 2000;
constexpr uint64_t NETWORK_KEPT_SECONDS = 12;  // a network unseen for longer leaves the list

// The link layer's wide string: network names and the wireless adapter's version text.
using LinkString = std::u16string;

// A data listener: told when received data waits for its device type.
class CLinkDataListener {
 public:
  virtual ~CLinkDataListener() = default;
  virtual void OnDataReady() = 0;
};

// One wireless network as the adapter's beacon announced it.
class NetworkRecord : public CRefCount {
 public:
  NetworkRecord() = default;
  NetworkRecord(uint8_t channel, LinkString name, uint32_t kind) : channel(channel), name(std::move(name)), kind(kind) {}
  uint8_t channel = 0;
  LinkString name;
  uint32_t kind = 0;  // 1 or 2
};

// A text handed from the wireless driver (the adapter's version), one reference with the message.
class CLinkText : public CRefCount {
 public:
  explicit CLinkText(LinkString text) : text(std::move(text)) {}
  LinkString text;
};

// Network names: the bytes of their common length first, then the shorter first.
struct NetworkNameLess {
  bool operator()(const LinkString& a, const LinkString& b) const;
};
struct NetworkEntry {
  RefHolder<NetworkRecord> record;
  uint64_t lastSeen = 0;  // seconds since 1970
};
using NetworkMap = std::map<LinkString, NetworkEntry, NetworkNameLess>;

// Enters the four device types with their drivers' factories.
void FillDeviceRegistry(CDeviceRegistry* registry);

class CLinkManager : public CActor {
 public:
  // Builds the port on the start (tests put a double in its place).
  using PortFactory = std::unique_ptr<CUsbPort> (*)(CLinkManager* owner, const CDeviceRegistry* registry);

  explicit CLinkManager(PortFactory portFactory = nullptr);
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
  // Attaches taken so far: a new link shows here even while the type is still the old link's.
  uint32_t AttachCount() const { return attaches_.load(); }
  CUsbPort* Port() const { return port_.get(); }

  // The attached device type, 0 when none; non-zero while a network is joined. Single words that
  // any thread reads. The adapter state of the status texts is the attached type (2: the adapter).
  uint32_t AttachedType() const { return attachedType_.load(); }
  uint32_t AdapterState() const { return attachedType_.load(std::memory_order_relaxed); }
  uint32_t JoinedFlag() const { return joined_.load(std::memory_order_relaxed); }
  void SetAdapterState(uint32_t state) { attachedType_.store(state, std::memory_order_relaxed); }
  void SetJoinedFlag(uint32_t joined) { joined_.store(joined, std::memory_order_relaxed); }

  // The link API's side of the manager (any thread).
  // 1 while a network is joined; else the attached type, a calculator reported as a computer.
  uint32_t GetLinkType() const;
  int32_t ReceivedBytes() const;
  // Up to n bytes from the oldest received buffers; never waits. Answers the bytes taken.
  int32_t Receive(void* buffer, int32_t n);
  // The same bytes copied and left queued.
  int32_t Peek(void* buffer, int32_t n) const;
  // Posts a copy of the n bytes to the port; nothing for n <= 0. The order is never used.
  void Send(const void* data, int32_t n, const ByteOrder* order);
  // The same, answering the record of what becomes of the message, with one reference for the
  // caller (null for n <= 0 or without memory); WaitSent takes it back.
  CSendRecord* SendTracked(const void* data, int32_t n, const ByteOrder* order);
  // Waits until the port wrote every packet of the message, a write failed or the message was
  // released unsent, or until no packet went out for timeoutMs. Releases the record. Answers
  // SEND_WRITTEN, SEND_FAILED, SEND_UNSENT or SEND_PENDING (timed out).
  static int32_t WaitSent(CSendRecord* record, uint32_t timeoutMs);

  // The wireless state, each copied under the network lock.
  void GetNetworkList(NetworkMap* out) const;
  void GetAdapterVersion(LinkString* out) const;
  void GetSelectedNetwork(LinkString* out) const;
  void SetAdapterVersion(const LinkString& text);
  void SetSelectedNetwork(const LinkString& text);
  void SetNetworkListener(CNetworkListener* listener);
  void ClearNetworkListener();
  // The UI's requests: join carries a reference that moves on with the message.
  void RequestJoin(NetworkRecord* record);
  void RequestDisconnect();
  // Tells the network listener (if any) now, on the calling thread.
  void CallNetworkListener();
  // Any thread: to the port this manager built; a reference given with it is released when there
  // is none.
  void PostToPort(uint32_t id, uintptr_t param);

 protected:
  void Dispatch(uint32_t id, uintptr_t param) override;
  // Answers 1 when it took the message (and any reference given with it).
  virtual int32_t HandleMessage(uint32_t id, uintptr_t param);

 private:
  void OnStart();
  void OnAttach(AttachInfo* info);
  void OnDetach(uintptr_t endedHandle);
  void OnReceived(CSerialBuffer* buffer);
  void OnNetworkSeen(NetworkRecord* record);
  void OnNetworkJoined(NetworkRecord* record);
  void OnNetworkLeft();
  void OnAdapterVersion(CLinkText* text);
  void AgeNetworks();
  void StartWirelessScan();
  void NotifyNetworkListener();
  void EmptyReceived();
  // The computer link ended (remote input stops).
  static void ComputerLinkEnded();

  mutable OsLock lock_{};  // the listeners
  std::map<uint32_t, CLinkDataListener*> listeners_;
  CDeviceRegistry registry_;
  PortFactory portFactory_;
  std::unique_ptr<CUsbPort> port_;
  std::atomic<CLinkDataListener*> activeListener_{nullptr};
  CMessageTimer timer_;
  std::atomic<uint32_t> handled_{0};
  std::atomic<uint32_t> attaches_{0};
  std::atomic<uint32_t> attachedType_{0};
  std::atomic<uint32_t> joined_{0};
  mirel::Handle attachedHandle_ = -1;  // the endpoint of the attached device

  mutable OsLock networkLock_{};  // networks_, selectedName_, adapterVersion_, networkListener_
  NetworkMap networks_;
  CNetworkListener* networkListener_ = nullptr;
  LinkString adapterVersion_;
  LinkString selectedName_;

  mutable OsLock receivedLock_{};  // received_, receivedBytes_
  std::deque<CSerialBuffer*> received_;
  int32_t receivedBytes_ = 0;
};

// The link manager object of the start-up services (null before start-up builds it).
CLinkManager* CurrentLinkManager();
// Fills the link manager's entries of the start-up services.
void InstallLinkStartup();
// Lends the equation writer's wireless status texts and the wireless form the link manager's state.
void InstallLinkStatusHooks();

/*
 * Runs the link manager, an actor that takes messages from the USB port and other callers, chooses
 * the active data listener and keeps the list of networks heard. MSG_LINK_START creates the port;
 * attaches, received buffers and network events then go through HandleMessage, whose handlers pass
 * each reference on or release it. Network changes and the end of remote input are handed to the
 * main thread through timers. Separate locks guard the networks, the received queue and the
 * listener table.
 */
#include <atomic>
#include <cstring>

#include "core/power/power.h"
#include "core/startup/startupservices.h"
#include "core/timers/timerlist.h"
#include "link/data_streamer.h"
#include "link/data_streamer_listener.h"
#include "link/linkmanager.h"
#include "link/linknotify.h"
#include "link/pc_link.h"
#include "link/pc_link_listener.h"
#include "link/qel_calculator.h"
#include "link/rf_dongle.h"
#include "link/usb_subsystem.h"
#include "ui/services/remoteinput.h"

namespace {

std::atomic<CLinkManager*> g_linkManager{nullptr};  // read by the manager's thread too
CPcLinkListener g_computerListener;
CStreamerListener g_streamerListener;

uint32_t EndRemoteInputTimer(int32_t, uintptr_t) {
  RemoteInputEnded();
  return 0;
}

// The main thread's turn of a network change; the manager may have gone since it was armed.
uint32_t NetworkListenerTimer(int32_t, uintptr_t) {
  if (CLinkManager* manager = g_linkManager) manager->CallNetworkListener();
  return 0;
}

// Widening through intptr_t keeps the sign, so -1 becomes all ones; OnDetach compares the
// message's parameter with this form.
uintptr_t HandleParam(mirel::Handle handle) { return static_cast<uintptr_t>(static_cast<intptr_t>(handle)); }

void* StartLinkManager() {
  auto* manager = new CLinkManager();
  // Listeners are registered before the thread starts, so the first attach already finds them.
  // Computer and calculator links share one listener.
  manager->RegisterListener(LINK_TYPE_COMPUTER, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_CALCULATOR, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_STREAMER, &g_streamerListener);
  manager->Start();
  manager->Post(MSG_LINK_START, 0);
  g_linkManager = manager;
  return manager;
}

void DestroyLinkManager(void* manager) {
  // The global is cleared before the delete, so a network timer that fires later finds null and
  // does nothing.
  if (manager == g_linkManager) g_linkManager = nullptr;
  delete static_cast<CLinkManager*>(manager);
}

std::unique_ptr<CUsbPort> NewUsbPort(CLinkManager* owner, const CDeviceRegistry* registry) {
  return std::make_unique<CUsbPort>(owner, registry);
}

}  // namespace

// Orders names by their raw bytes, which is consistent enough for a map key but not alphabetical
// on a little-endian machine. When the common part is equal the shorter name comes first: "AB"
// before "ABC".
bool NetworkNameLess::operator()(const LinkString& a, const LinkString& b) const {
  const size_t common = std::min(a.size(), b.size());
  if (common) {
    int order = std::memcmp(a.data(), b.data(), common * sizeof(char16_t));
    if (order != 0) return order < 0;
  }
  return a.size() < b.size();
}

void FillDeviceRegistry(CDeviceRegistry* registry) {
  registry->Register(PC_LINK_DRIVER_TABLE.id, CPcLinkDriver::Create);
  registry->Register(RF_DONGLE_DRIVER_TABLE.id, CWirelessAdapterDriver::Create);
  registry->Register(STREAMER_DRIVER_TABLE.id, CStreamerDriver::Create);
  registry->Register(CALC_LINK_DRIVER_TABLE.id, CCalcLinkDriver::Create);
}

// A null factory selects NewUsbPort; another one lets the caller supply its own port.
CLinkManager::CLinkManager(PortFactory portFactory) : portFactory_(portFactory ? portFactory : NewUsbPort) {
  LockInit(&lock_);
  LockInit(&networkLock_);
  LockInit(&receivedLock_);
  timer_.SetMessage(LINK_TIMER_PARAM, this);
}

CLinkManager::~CLinkManager() {
  // The actor first, so that nothing posts to the port any more; the port may still post to us
  // while it stops, which the last drain releases.
  StopAndWait();
  timer_.Stop();
  port_.reset();
  ReleaseQueued();
  EmptyReceived();
  networks_.clear();
  LockDestroy(&receivedLock_);
  LockDestroy(&networkLock_);
  LockDestroy(&lock_);
}

void CLinkManager::Dispatch(uint32_t id, uintptr_t param) {
  // Answer 0 means that no handler took the reference, so it is released here. The count rises
  // after the handling, so a reader that sees it change knows the message is finished.
  if (!HandleMessage(id, param)) ReleaseMessageReference(id, param);
  handled_.fetch_add(1);
}

int32_t CLinkManager::HandleMessage(uint32_t id, uintptr_t param) {
  const bool carries = MessageCarriesReference(id);
  // A null object is treated as handled, which lets the handlers below use their parameter without
  // checking it.
  if (carries && !param) return 1;
  switch (id) {
    case MSG_LINK_START: OnStart(); return 1;
    case MSG_LINK_TIMER:
      // A tick from an earlier run of the timer may still be queued after Stop or a restart; it
      // must not age the list.
      if (timer_.IsCurrent(param)) AgeNetworks();
      return 1;
    case MSG_LINK_ATTACH: OnAttach(reinterpret_cast<AttachInfo*>(param)); return 1;
    case MSG_LINK_DETACH: OnDetach(param); return 1;
    case MSG_LINK_RECEIVED: OnReceived(reinterpret_cast<CSerialBuffer*>(param)); return 1;
    case MSG_NET_SEEN: OnNetworkSeen(reinterpret_cast<NetworkRecord*>(param)); return 1;
    case MSG_NET_JOIN: {
      auto* record = reinterpret_cast<NetworkRecord*>(param);
      timer_.Stop();
      // The name is copied out before the record is posted, since the reference then belongs to
      // the port. Keeping it lets OnNetworkSeen join the network again when it reappears.
      SetSelectedNetwork(record->name);
      PostToPort(MSG_NET_JOIN, param);
      return 1;
    }
    case MSG_NET_DISCONNECT:
      timer_.Stop();
      // An empty name turns off the automatic join, so the next beacon does not undo the
      // disconnect.
      SetSelectedNetwork(LinkString());
      PostToPort(MSG_NET_DISCONNECT, 0);
      return 1;
    case MSG_NET_JOINED: OnNetworkJoined(reinterpret_cast<NetworkRecord*>(param)); return 1;
    case MSG_NET_LEFT: OnNetworkLeft(); return 1;
    case MSG_NET_VERSION: OnAdapterVersion(reinterpret_cast<CLinkText*>(param)); return 1;
    default: return 0;
  }
}

void CLinkManager::OnStart() {
  // A repeated start keeps the existing port; after a factory that returned null, it tries again.
  if (port_) return;
  FillDeviceRegistry(&registry_);
  port_ = portFactory_(this, &registry_);
  if (!port_) return;
  port_->Start();
  port_->SetPriority(USB_PORT_PRIORITY);
  port_->Post(MSG_LINK_START, 0);
  LockEnter(&receivedLock_);
  receivedBytes_ = 0;
  LockLeave(&receivedLock_);
}

void CLinkManager::PostToPort(uint32_t id, uintptr_t param) {
  CUsbPort* port = CurrentUsbPort();
  // The caller gives up its reference either way: the port takes it, or it is released here when
  // the current port is missing or belongs to another manager.
  if (port && port->Owner() == this)
    port->Post(id, param);
  else
    ReleaseMessageReference(id, param);
}

void CLinkManager::OnAttach(AttachInfo* info) {
  // What was received before belongs to another peer: a new link starts with nothing queued.
  EmptyReceived();
  attachedHandle_ = info->handle;
  attachedType_.store(info->type);
  if (info->type == LINK_TYPE_WIRELESS) StartWirelessScan();
  // StartLinkManager registers nothing for the wireless type; the computer listener takes over
  // once a network is joined.
  activeListener_ = ListenerOf(info->type);
  attaches_.fetch_add(1);
  // The last use of info; its type is needed until the line before the counter.
  info->Release();
}

void CLinkManager::OnDetach(uintptr_t param) {
  const uint32_t type = attachedType_.load();
  // The end of an endpoint that a newer attach replaced is not this link's.
  if (type == 0 || HandleParam(attachedHandle_) != param) return;
  if (type == LINK_TYPE_WIRELESS) {
    LockEnter(&networkLock_);
    networks_.clear();
    adapterVersion_.clear();
    joined_.store(0);
    LockLeave(&networkLock_);
    NotifyNetworkListener();
  }
  attachedType_.store(0);
  attachedHandle_ = -1;
  activeListener_ = nullptr;
  // Only these two types end remote input here; a streamer's detach leaves it alone.
  if (type == LINK_TYPE_COMPUTER || type == LINK_TYPE_CALCULATOR) ComputerLinkEnded();
}

void CLinkManager::OnReceived(CSerialBuffer* buffer) {
  // Counts from the cursor to the end, so bytes already consumed are left out. An empty buffer is
  // dropped without waking the listener.
  const size_t bytes = buffer->cursor.Size();
  if (bytes == 0) {
    buffer->Release();
    return;
  }
  LockEnter(&receivedLock_);
  // The queue takes over the message's reference, so there is no Release on this path.
  received_.push_back(buffer);
  receivedBytes_ += static_cast<int32_t>(bytes);
  LockLeave(&receivedLock_);
  // Called after the lock is released, so the listener can read the queue from inside the call.
  if (CLinkDataListener* listener = activeListener_) listener->OnDataReady();
}

void CLinkManager::EmptyReceived() {
  std::deque<CSerialBuffer*> gone;
  LockEnter(&receivedLock_);
  // The queue is swapped out under the lock and the buffers are released after it, so no
  // destructor runs while other threads wait.
  gone.swap(received_);
  receivedBytes_ = 0;
  LockLeave(&receivedLock_);
  for (CSerialBuffer* buffer : gone) buffer->Release();
}

void CLinkManager::OnNetworkSeen(NetworkRecord* record) {
  const uint64_t now = GetCurrentTime();
  LockEnter(&networkLock_);
  // The first beacon of a name creates the entry; repeats only refresh lastSeen, so they neither
  // post another join nor notify the listener.
  auto [entry, isNew] = networks_.try_emplace(record->name);
  if (isNew) {
    entry->second.record = record;
    if (!selectedName_.empty() && record->name == selectedName_) {
      // The posted join consumes one reference and the Release below drops the one that came with
      // this message.
      record->AddRef();  // the join's own reference
      PostToPort(MSG_NET_JOIN, reinterpret_cast<uintptr_t>(record));
    }
  }
  entry->second.lastSeen = now;
  LockLeave(&networkLock_);
  record->Release();
  if (isNew) NotifyNetworkListener();
}

void CLinkManager::OnNetworkJoined(NetworkRecord* record) {
  LockEnter(&networkLock_);
  // Only the joined network stays listed. Erasing returns the next iterator, so the loop never
  // steps from a removed entry.
  for (auto it = networks_.begin(); it != networks_.end();)
    it = it->first != record->name ? networks_.erase(it) : std::next(it);
  joined_.store(1);
  LockLeave(&networkLock_);
  record->Release();
  // A joined network carries computer-link messages, so their listener takes over while the
  // attached type remains wireless.
  activeListener_ = ListenerOf(LINK_TYPE_COMPUTER);
  NotifyNetworkListener();
}

void CLinkManager::OnNetworkLeft() {
  // Reads and clears the flag in one step. Leaving without having been joined still restarts the
  // scan but does not end remote input.
  const bool wasJoined = joined_.exchange(0) != 0;
  activeListener_ = ListenerOf(attachedType_.load());
  LockEnter(&networkLock_);
  // With the list empty, the next beacon of the selected network counts as new, and OnNetworkSeen
  // posts the join again.
  networks_.clear();
  LockLeave(&networkLock_);
  StartWirelessScan();
  NotifyNetworkListener();
  if (wasJoined) ComputerLinkEnded();
}

void CLinkManager::OnAdapterVersion(CLinkText* text) {
  SetAdapterVersion(text->text);
  text->Release();
  NotifyNetworkListener();  // outside the lock, so that the observer may read the state
}

void CLinkManager::AgeNetworks() {
  const uint64_t now = GetCurrentTime();
  bool removed = false;
  LockEnter(&networkLock_);
  for (auto it = networks_.begin(); it != networks_.end();) {
    // The first test protects the unsigned subtraction: if the clock went back from 100 to 90, the
    // difference would wrap to a huge value and drop a network just heard.
    if (now > it->second.lastSeen && now - it->second.lastSeen > NETWORK_KEPT_SECONDS) {
      it = networks_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  LockLeave(&networkLock_);
  if (removed) NotifyNetworkListener();
}

void CLinkManager::StartWirelessScan() {
  PostToPort(MSG_NET_SCAN, 0);
  NotifyNetworkListener();
  // Each tick runs AgeNetworks; choosing a network or disconnecting stops it.
  timer_.StartPeriodic(NETWORK_SCAN_PERIOD_MS);
}

void CLinkManager::NotifyNetworkListener() {
  // The listener is a settings page: it runs on the main thread, from a software timer of its
  // event loop (at once while no event loop runs, as in the link's own suites).
  TimerList* timers = gTimerList;
  // The timer's callback reaches the manager through the global, so a manager that is not the
  // global one calls its listener directly, as does a failed Arm.
  if (timers && this == g_linkManager && TimerList::Arm(timers, 1, NetworkListenerTimer, 0)) {
    NotifyLinkData(0);
    return;
  }
  CallNetworkListener();
}

void CLinkManager::CallNetworkListener() {
  LockEnter(&networkLock_);
  // The pointer is copied under the lock and called outside it, so the listener can ask for the
  // network list without waiting on this thread's own lock.
  CNetworkListener* listener = networkListener_;
  LockLeave(&networkLock_);
  if (listener) listener->OnNetworksChanged();
}

// Remote input is the main thread's: the end runs there, from a software timer of its event loop
// that the wake-up lets it see at once (at once here while no event loop runs).
void CLinkManager::ComputerLinkEnded() {
  TimerList* timers = gTimerList;
  if (!timers || !TimerList::Arm(timers, 1, EndRemoteInputTimer, 0)) {
    RemoteInputEnded();
    return;
  }
  NotifyLinkData(0);
}

void CLinkManager::RegisterListener(uint32_t type, CLinkDataListener* listener) {
  LockEnter(&lock_);
  // One listener per type; a later registration replaces the earlier one.
  listeners_[type] = listener;
  LockLeave(&lock_);
}

CLinkDataListener* CLinkManager::ListenerOf(uint32_t type) const {
  LockEnter(&lock_);
  auto it = listeners_.find(type);
  // Null for a type without a listener, which OnReceived checks before it calls.
  CLinkDataListener* l = it == listeners_.end() ? nullptr : it->second;
  LockLeave(&lock_);
  return l;
}

mirel::Handle CLinkManager::Start() { return CThread::Start() ? Handle() : 0; }

// Null before StartLinkManager has finished and again once destruction begins.
CLinkManager* CurrentLinkManager() { return g_linkManager; }

void InstallLinkStartup() {
  StartupServices* s = MutableStartupServices();
  // Only sets the hooks; no manager exists until the startup services call the first one.
  s->linkManagerStart = StartLinkManager;
  s->linkManagerDestroy = DestroyLinkManager;
}

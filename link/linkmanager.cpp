#include "link/linkmanager.h"

#include "core/startup/startupservices.h"
#include "link/linknotify.h"
#include "link/usb_subsystem.h"

namespace {

CLinkManager* g_linkManager = nullptr;

// The computer-link listener (types 1 and 4) wakes the main loop, which runs the link's commands;
// the data-streamer listener (type 3) gets its data path with the streaming app.
class ComputerLinkListener : public CLinkDataListener {
 public:
  void OnDataReady() override { NotifyLinkData(0); }
};
class StreamerListener : public CLinkDataListener {
 public:
  void OnDataReady() override {}
};

ComputerLinkListener g_computerListener;
StreamerListener g_streamerListener;

// The identifier pairs of the four device types. No driver exists yet, so none has a factory:
// an attached peer is identified and reported, and its messages are released by the port.
constexpr DeviceIdRecord DEVICE_IDS[] = {
    {DEVICE_TYPE_COMPUTER, 0x0000, 0x0000},
    {DEVICE_TYPE_WIRELESS, USB_VENDOR_MAKER, USB_PRODUCT_WIRELESS_ADAPTER},
    {DEVICE_TYPE_STREAMER, USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER},
    {DEVICE_TYPE_CALCULATOR, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR},
};

void* StartLinkManager() {
  auto* manager = new CLinkManager();
  manager->RegisterListener(LINK_TYPE_COMPUTER, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_CALCULATOR, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_STREAMER, &g_streamerListener);
  manager->Start();
  manager->Post(MSG_LINK_START, 0);
  g_linkManager = manager;
  return manager;
}

void DestroyLinkManager(void* manager) {
  if (manager == g_linkManager) g_linkManager = nullptr;
  delete static_cast<CLinkManager*>(manager);
}

}  // namespace

void FillDeviceRegistry(CDeviceRegistry* registry) {
  for (const DeviceIdRecord& record : DEVICE_IDS) registry->Register(record, nullptr);
}

CLinkManager::CLinkManager() { LockInit(&lock_); }

CLinkManager::~CLinkManager() {
  // The actor first, so that nothing posts to the port any more; the port may still post to us
  // while it stops, which the last drain releases.
  StopAndWait();
  port_.reset();
  ReleaseQueued();
  LockDestroy(&lock_);
}

void CLinkManager::Dispatch(uint32_t id, uintptr_t param) {
  if (!HandleMessage(id, param)) ReleaseMessageReference(id, param);
  handled_.fetch_add(1);
}

int32_t CLinkManager::HandleMessage(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_START:
      if (port_) return 1;
      FillDeviceRegistry(&registry_);
      port_ = std::make_unique<CUsbPort>(this, &registry_);
      port_->Start();
      port_->SetPriority(USB_PORT_PRIORITY);
      port_->Post(MSG_LINK_START, 0);
      return 1;
    case MSG_LINK_ATTACH: {
      auto* info = reinterpret_cast<AttachInfo*>(param);
      adapterState_.store(info->type);
      info->Release();
      return 1;
    }
    case MSG_LINK_DETACH: adapterState_.store(0); return 1;
    default: return 0;
  }
}

void CLinkManager::RegisterListener(uint32_t type, CLinkDataListener* listener) {
  LockEnter(&lock_);
  listeners_[type] = listener;
  LockLeave(&lock_);
}

CLinkDataListener* CLinkManager::ListenerOf(uint32_t type) const {
  LockEnter(&lock_);
  auto it = listeners_.find(type);
  CLinkDataListener* l = it == listeners_.end() ? nullptr : it->second;
  LockLeave(&lock_);
  return l;
}

mirel::Handle CLinkManager::Start() { return CThread::Start() ? Handle() : 0; }

CLinkManager* CurrentLinkManager() { return g_linkManager; }

void InstallLinkStartup() {
  StartupServices* s = MutableStartupServices();
  s->linkManagerStart = StartLinkManager;
  s->linkManagerDestroy = DestroyLinkManager;
}

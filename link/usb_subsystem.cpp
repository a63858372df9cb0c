#include "link/usb_subsystem.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "link/linknotify.h"
#include "link/mutex.h"
#include "link/serial_buffer.h"
#include "link/usb_ids.h"

namespace {

// Written once when the port is built; read by the OS threads that post into it.
std::atomic<CUsbPort*> g_port{nullptr};

// Orders the OS's plug notices against the port's coming and going. The bus may connect before
// the link manager built the port: the last notice that found no port waits here for the next.
CMutex& NoticeMutex() {
  static CMutex* mutex = new CMutex;  // also for a port that goes at the program's end
  return *mutex;
}
uint32_t g_unheardNotice = 0;  // under NoticeMutex

uintptr_t HandleParam(mirel::Handle handle) { return static_cast<uintptr_t>(static_cast<intptr_t>(handle)); }
mirel::Handle ParamHandle(uintptr_t param) { return static_cast<mirel::Handle>(static_cast<intptr_t>(param)); }

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

UsbDeviceInfo DecodeUsbDeviceInfo(const uint8_t record[USB_DEVICE_INFO_SIZE]) {
  return {Le16(record), Le16(record + 2), Le16(record + 8), Le16(record + 10)};
}

CUsbPort* CurrentUsbPort() { return g_port.load(std::memory_order_acquire); }

CUsbPort::CUsbPort(CActor* owner, const CDeviceRegistry* registry) : owner(owner), registry(registry) {
  CMutexHold hold(&NoticeMutex());
  g_port.store(this, std::memory_order_release);
  const uint32_t code = g_unheardNotice;
  g_unheardNotice = 0;
  // A device that is still plugged in; an end alone leaves nothing to do.
  if (code == USB_EVENT_HOST_ATTACH || code == USB_EVENT_DEVICE_ATTACH) queue_.Post(MSG_OS_USB_EVENT, code);
}

void CUsbPort::PostOsUsbEvent(uint32_t code) {
  CMutexHold hold(&NoticeMutex());
  if (CUsbPort* port = CurrentUsbPort())
    port->Post(MSG_OS_USB_EVENT, code);
  else
    g_unheardNotice = code;
}

CUsbPort::~CUsbPort() {
  StopAndWait();
  DeleteDriver();
  CloseEndpoint();  // no receive callback runs after it
  ReleaseHeld();
  {
    CMutexHold hold(&NoticeMutex());
    CUsbPort* self = this;
    g_port.compare_exchange_strong(self, nullptr);
  }
  ReleaseQueued();
}

bool CUsbPort::UsbEnable() { return mirel::DeviceControl(handle, USB_CONTROL_ENABLE, nullptr, 0, nullptr, 0) == 0; }

bool CUsbPort::UsbGetDeviceInfo(uint8_t record[USB_DEVICE_INFO_SIZE]) {
  return mirel::DeviceControl(handle, USB_CONTROL_DEVICE_INFO, record, USB_DEVICE_INFO_SIZE, nullptr, 0) == 0;
}

bool CUsbPort::UsbSetReceiveCallback(mirel::UsbReceiveFunction function) {
  return mirel::DeviceControl(handle, USB_CONTROL_RECEIVE_CALLBACK, &function, sizeof function, nullptr, 0) == 0;
}

uint32_t CUsbPort::UsbWrite(mirel::Handle endpoint, const void* data, uint32_t length) {
  return mirel::DeviceControl(endpoint, USB_CONTROL_WRITE, data, length, nullptr, 0) == 0 ? length : 0;
}

void CUsbPort::UsbReceiveCallback(const void* data, uint32_t length) {
  CUsbPort* port = CurrentUsbPort();
  if (!port) return;
  CSerialBuffer* buffer = NewSerialBuffer(length);
  if (!buffer) return;  // the heap is full: the packet is lost, as on a wire
  buffer->cursor.Write(data, length);
  buffer->cursor.Seek(0);
  buffer->AddRef();
  port->Post(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(buffer));
}

void CUsbPort::Dispatch(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_RECEIVED && attachPending) {
    held.push_back({id, param});
    return;
  }
  bool attach = id == MSG_LINK_ATTACH;
  if (!HandleOwn(id, param)) {
    if (driver)
      driver->Dispatch(id, param);
    else
      ReleaseMessageReference(id, param);
  }
  if (attach && !attachPending) {
    // The driver (if any) has seen its attach: the packets that came meanwhile, in order.
    std::deque<MessageEntry> waiting;
    waiting.swap(held);
    for (const MessageEntry& e : waiting) Dispatch(e.id, e.param);
  }
}

void CUsbPort::ReleaseHeld() {
  attachPending = false;
  for (const MessageEntry& e : held) ReleaseMessageReference(e.id, e.param);
  held.clear();
}

int32_t CUsbPort::HandleOwn(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_START: return 1;
    case MSG_LINK_ATTACH: {
      auto* info = reinterpret_cast<AttachInfo*>(param);
      // An attach queued for an endpoint that was closed since (a new plug came first) is stale.
      if (info->handle != handle || handle < 0) {
        info->Release();
        return 1;
      }
      attachPending = false;
      DeleteDriver();
      driver = registry ? registry->CreateDriver(info->type, owner, this) : nullptr;
      char line[64];
      std::snprintf(line, sizeof line, "usb: attached type %u, packets %u/%u\n", info->type, info->inPacketSize,
                    info->outPacketSize);
      mirel::DebugPrint(line);
      info->AddRef();
      if (owner) owner->Post(MSG_LINK_ATTACH, param);
      return 0;
    }
    case MSG_LINK_DETACH:
      // The owner always hears of it; only the end of the open endpoint closes it and reaches the
      // driver (a detach queued behind a new plug belongs to the endpoint before).
      if (owner) owner->Post(MSG_LINK_DETACH, param);
      mirel::DebugPrint("usb: detached\n");
      if (ParamHandle(param) != handle || handle < 0) return 1;
      CloseEndpoint();
      return 0;
    case MSG_LINK_GONE: DeleteDriver(); return 1;
    case MSG_OS_USB_EVENT: OnOsUsbEvent(static_cast<uint32_t>(param)); return 1;
    default: return 0;
  }
}

void CUsbPort::OnOsUsbEvent(uint32_t code) {
  if (code == USB_EVENT_ENDED || code == USB_EVENT_ENDED_TOO) {
    Post(MSG_LINK_DETACH, HandleParam(handle));
    NotifyLinkData(0);
    return;
  }
  if (code == USB_EVENT_HOST_ATTACH) {
    DeleteDriver();
    OpenEndpoint(1);
    if (handle < 0) return;
    uint8_t record[USB_DEVICE_INFO_SIZE] = {};
    if (!UsbGetDeviceInfo(record)) {
      CloseEndpoint();  // no device to talk to: the endpoint is not left open in host mode
      return;
    }
    UsbDeviceInfo info = DecodeUsbDeviceInfo(record);
    int32_t type = registry ? registry->FindType(info.vendorId, info.productId) : -1;
    if (type < 0 || !UsbSetReceiveCallback(UsbReceiveCallback)) {
      CloseEndpoint();
      return;
    }
    PostAttach(static_cast<uint32_t>(type), info.inPacketSize, info.outPacketSize);
    NotifyLinkData(0);
    return;
  }
  if (code == USB_EVENT_DEVICE_ATTACH) {
    DeleteDriver();
    OpenEndpoint(2);
    if (handle < 0) return;
    if (!UsbSetReceiveCallback(UsbReceiveCallback) || !UsbEnable()) {
      CloseEndpoint();
      return;
    }
    PostAttach(DEVICE_TYPE_COMPUTER, 64, 64);
    NotifyLinkData(0);
  }
}

void CUsbPort::OpenEndpoint(uint32_t newMode) {
  CloseEndpoint();
  const char* path = newMode == 1 ? USB_HOST_PATH : newMode == 2 ? USB_DEVICE_PATH : nullptr;
  if (!path) return;
  mirel::Handle h = mirel::DeviceOpen(path, USB_OPEN_ACCESS, USB_OPEN_SHARE, 0, USB_OPEN_CREATION,
                                      USB_OPEN_ATTRIBUTES, 0);
  if (h < 0 || h == 0) return;
  handle = h;
  mode = newMode;
}

void CUsbPort::CloseEndpoint() {
  if (handle >= 0) mirel::DeviceClose(handle);
  ReleaseHeld();
  handle = -1;
  mode = 0;
}

void CUsbPort::PostAttach(uint32_t type, uint16_t inPacketSize, uint16_t outPacketSize) {
  auto* info = new AttachInfo;
  info->type = type;
  info->inPacketSize = inPacketSize;
  info->outPacketSize = outPacketSize;
  info->handle = handle;
  info->AddRef();
  attachPending = true;
  Post(MSG_LINK_ATTACH, reinterpret_cast<uintptr_t>(info));
}

void CUsbPort::DeleteDriver() {
  delete driver;
  driver = nullptr;
}

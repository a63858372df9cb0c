// The USB port actor: opens the OS USB endpoint in host or device mode on plug, identifies the
// peer, creates its driver through the registry and hands it every message it does not handle.
#pragma once

#include <cstdint>
#include <deque>

#include "core/refcount.h"
#include "link/message_queue.h"
#include "link/usb_device.h"

// The endpoints' device paths and controls.
constexpr char USB_HOST_PATH[] = "\\\\?\\USBHOST";
constexpr char USB_DEVICE_PATH[] = "\\\\?\\USB";
constexpr int32_t USB_OPEN_ACCESS = static_cast<int32_t>(0x80000000u);
constexpr int32_t USB_OPEN_SHARE = 1;
constexpr int32_t USB_OPEN_CREATION = 1;
constexpr int32_t USB_OPEN_ATTRIBUTES = 0x40;
constexpr uint32_t USB_CONTROL_ENABLE = 4;
constexpr uint32_t USB_CONTROL_DEVICE_INFO = 0x101;
constexpr uint32_t USB_CONTROL_WRITE = 0x102;
constexpr uint32_t USB_CONTROL_RECEIVE_CALLBACK = 0x103;
constexpr uint32_t USB_DEVICE_INFO_SIZE = 12;
constexpr int32_t USB_PORT_PRIORITY = 40;

// The OS USB event codes.
constexpr uint32_t USB_EVENT_HOST_ATTACH = '+';
constexpr uint32_t USB_EVENT_DEVICE_ATTACH = '-';
constexpr uint32_t USB_EVENT_ENDED = ',';
constexpr uint32_t USB_EVENT_ENDED_TOO = '$';

struct AttachInfo : CRefCount {
  uint32_t type = 0;
  uint16_t inPacketSize = 0;
  uint16_t outPacketSize = 0;
  mirel::Handle handle = -1;
};

// The USB device information record (control 0x101), little-endian.
struct UsbDeviceInfo {
  uint16_t vendorId = 0, productId = 0, inPacketSize = 0, outPacketSize = 0;
};
UsbDeviceInfo DecodeUsbDeviceInfo(const uint8_t record[USB_DEVICE_INFO_SIZE]);

class CUsbPort : public CActor {
 public:
  CUsbPort(CActor* owner, const CDeviceRegistry* registry);
  ~CUsbPort() override;  // host: stops the thread, deletes the driver, closes the endpoint

  void Post(uint32_t id, uintptr_t param) override { queue_.Post(id, param); }

  // The endpoint controls (the port thread).
  bool UsbEnable();
  bool UsbGetDeviceInfo(uint8_t record[USB_DEVICE_INFO_SIZE]);
  bool UsbSetReceiveCallback(mirel::UsbReceiveFunction function);
  uint32_t UsbWrite(mirel::Handle endpoint, const void* data, uint32_t length);
  // The OS's reader thread: one received packet into a buffer posted to the port.
  static void UsbReceiveCallback(const void* data, uint32_t length);
  // An OS USB event for the current port. With no port the last one is kept: a port built later
  // takes a plug that is still in force, as if it had come then.
  static void PostOsUsbEvent(uint32_t code);

  mirel::Handle EndpointHandle() const { return handle; }
  uint32_t Mode() const { return mode; }
  CUsbDriver* Driver() const { return driver; }
  CActor* Owner() const { return owner; }

 protected:
  void Dispatch(uint32_t id, uintptr_t param) override;

 private:
  int32_t HandleOwn(uint32_t id, uintptr_t param);
  void OnOsUsbEvent(uint32_t code);
  void OpenEndpoint(uint32_t newMode);
  void CloseEndpoint();
  void PostAttach(uint32_t type, uint16_t inPacketSize, uint16_t outPacketSize);
  void DeleteDriver();
  void ReleaseHeld();

  CActor* owner;
  const CDeviceRegistry* registry;
  mirel::Handle handle = -1;
  uint32_t mode = 0;  // 0 none, 1 host, 2 device
  CUsbDriver* driver = nullptr;
  // Between the receive function's registration and the attach, packets already come in: they
  // wait here for the driver the attach creates.
  bool attachPending = false;
  std::deque<MessageEntry> held;
};

// The port of the running system (null until the link manager built it).
CUsbPort* CurrentUsbPort();

/*
 * Passes messages to a driver's current state handler and creates drivers from registered
 * identifiers. A vendor and product pair leads to a type, and the type to a factory. Attaching
 * supplies the handle and packet sizes used for later transfers; detaching tells the port and
 * returns the driver to idle.
 */
#include "link/usb_device.h"

#include "link/message_queue.h"
#include "link/usb_subsystem.h"

void CUsbDriver::Dispatch(uint32_t id, uintptr_t param) {
  // Without a state the message counts as not taken, so its reference is still released.
  int32_t took = state ? (this->*state)(id, param) : 0;
  if (!took) ReleaseMessageReference(id, param);
}

void CUsbDriver::InitFromAttach(const AttachInfo* info) {
  handle = info->handle;
  inPacketSize = info->inPacketSize;
  outPacketSize = info->outPacketSize;
}

uint32_t CUsbDriver::WritePacket(const void* data, uint32_t length) {
  return port ? port->UsbWrite(handle, data, length) : 0;
}

int32_t CUsbDriver::IdleConvention(uint32_t id, uintptr_t param, StateHandler connected) {
  if (id == MSG_LINK_ATTACH) {
    auto* info = reinterpret_cast<AttachInfo*>(param);
    AttachStep(info);
    // Released only after AttachStep has read it; answering 1 keeps Dispatch from releasing it
    // again.
    info->Release();
    state = connected;
    return 1;
  }
  if (id == MSG_LINK_DETACH) {
    // This runs in the idle state, so the current state is also the one to return to.
    DetachStep(state);
    return 1;
  }
  return 0;
}

void CUsbDriver::DetachStep(StateHandler idle) {
  if (port) port->Post(MSG_LINK_GONE, 0);
  state = idle;
}

void CDeviceRegistry::Register(const DeviceIdRecord& record, DriverFactory factory) {
  // Several identifier pairs may share a type; a null factory adds a pair and leaves the type's
  // factory as it was.
  if (factory) factories[record.type] = factory;
  types[{record.vendorId, record.productId}] = record.type;
}

int32_t CDeviceRegistry::FindType(uint32_t vendorId, uint32_t productId) const {
  auto it = types.find({vendorId, productId});
  return it == types.end() ? -1 : static_cast<int32_t>(it->second);
}

CUsbDriver* CDeviceRegistry::CreateDriver(uint32_t type, CActor* owner, CUsbPort* port) const {
  auto it = factories.find(type);
  if (it == factories.end()) return nullptr;
  CUsbDriver* driver = it->second(owner, port);
  if (driver) {
    driver->owner = owner;
    driver->port = port;
  }
  return driver;
}

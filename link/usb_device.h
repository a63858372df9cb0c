// The device registry (USB identifiers to device type, device type to driver factory) and the
// base of every USB driver: a state machine whose state is a handler from its class's table.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/mirel/mirel.h"

class CActor;
class CUsbPort;
struct AttachInfo;

struct DeviceIdRecord {
  uint32_t type;
  uint32_t vendorId;
  uint32_t productId;
};

class CUsbDriver {
 public:
  virtual ~CUsbDriver() = default;
  // Hands the message to the current state. A message with a reference that the state did not
  // take (it answered 0) is released here, so that nothing leaks.
  virtual void Dispatch(uint32_t id, uintptr_t param);
  void InitFromAttach(const AttachInfo* info);
  // One USB packet on the endpoint: the length when written, 0 otherwise.
  uint32_t WritePacket(const void* data, uint32_t length);

  // A state handler answers 1 when it took the message (and with it any reference), 0 to ignore.
  using StateHandler = int32_t (CUsbDriver::*)(uint32_t id, uintptr_t param);

  mirel::Handle handle = -1;
  CActor* owner = nullptr;
  CUsbPort* port = nullptr;
  uint32_t inPacketSize = 0;
  uint32_t outPacketSize = 0;
  StateHandler state = nullptr;

 protected:
  // The conventions of every driver's first (idle) state: MSG_LINK_ATTACH runs AttachStep,
  // releases the info and moves to `connected`; MSG_LINK_DETACH runs DetachStep.
  int32_t IdleConvention(uint32_t id, uintptr_t param, StateHandler connected);
  // Copies the attach values; drivers add the allocation of their buffers.
  virtual void AttachStep(const AttachInfo* info) { InitFromAttach(info); }
  // Posts MSG_LINK_GONE to the port (which then deletes this driver) and returns to `idle`.
  void DetachStep(StateHandler idle);
};

// The state handlers of a driver class, then its identifiers.
struct DriverClassTable {
  CUsbDriver::StateHandler idle;
  CUsbDriver::StateHandler connected;
  DeviceIdRecord id;
};

using DriverFactory = CUsbDriver* (*)(CActor* owner, CUsbPort* port);

class CDeviceRegistry {
 public:
  void Register(const DeviceIdRecord& record, DriverFactory factory);
  // The type of the pair, −1 when it is not registered.
  int32_t FindType(uint32_t vendorId, uint32_t productId) const;
  // A new driver of that type in its first state, or null when the type has no factory.
  CUsbDriver* CreateDriver(uint32_t type, CActor* owner, CUsbPort* port) const;

  std::map<uint32_t, DriverFactory> factories;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> types;
};

// The calculator as the USB host of the data-streamer sensor interface (device type 3): raw
// packets both ways.
#pragma once

#include "link/serial_buffer.h"
#include "link/usb_device.h"

class CStreamerDriver : public CUsbDriver {
 public:
  CStreamerDriver();
  static CUsbDriver* Create(CActor* owner, CUsbPort* port);
  int32_t Idle(uint32_t id, uintptr_t param);
  int32_t Connected(uint32_t id, uintptr_t param);
  // The bytes from the buffer's start to its cursor in packets of outPacketSize bytes, the last
  // one padded with 0. Stops at the first write that fails.
  bool RawSend(CSerialBuffer* buffer);
};

extern const DriverClassTable STREAMER_DRIVER_TABLE;

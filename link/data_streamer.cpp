/*
 * Runs a two-state USB driver whose current state handler takes the messages. Idle gives
 * IdleConvention the table's connected handler, and a detach gives DetachStep the idle one. While
 * connected, RawSend cuts outgoing buffers into fixed-size packets, and received buffers go up to
 * the owner.
 */
#include "link/data_streamer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "link/message_queue.h"
#include "link/usb_ids.h"

const DriverClassTable STREAMER_DRIVER_TABLE = {
    static_cast<CUsbDriver::StateHandler>(&CStreamerDriver::Idle),
    static_cast<CUsbDriver::StateHandler>(&CStreamerDriver::Connected),
    {DEVICE_TYPE_STREAMER, USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER},
};

CStreamerDriver::CStreamerDriver() { state = STREAMER_DRIVER_TABLE.idle; }

CUsbDriver* CStreamerDriver::Create(CActor*, CUsbPort*) { return new CStreamerDriver; }

int32_t CStreamerDriver::Idle(uint32_t id, uintptr_t param) {
  return IdleConvention(id, param, STREAMER_DRIVER_TABLE.connected);
}

int32_t CStreamerDriver::Connected(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_DETACH: DetachStep(STREAMER_DRIVER_TABLE.idle); return 1;
    case MSG_LINK_SEND: {
      auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
      RawSend(buffer);
      // The reference came with the message, so it ends here whether or not the send succeeded;
      // the buffer's notes carry the outcome.
      buffer->Release();
      return 1;
    }
    case MSG_LINK_RECEIVED:
      // The packet as it came, its reference passed on.
      if (owner)
        owner->Post(MSG_LINK_RECEIVED, param);
      else
        reinterpret_cast<CSerialBuffer*>(param)->Release();
      return 1;
    default: return 0;
  }
}

bool CStreamerDriver::RawSend(CSerialBuffer* buffer) {
  const size_t total = buffer->cursor.Position();
  const uint8_t* data = buffer->cursor.Data();
  const uint32_t size = outPacketSize;
  // A packet size of 0 would keep the loop below from advancing. An empty buffer passes and ends
  // as sent, with no packet written.
  if (total > 0 && size == 0) {
    buffer->NoteSendEnded(false);
    return false;
  }
  std::vector<uint8_t> rest;
  for (size_t at = 0; at < total; at += size) {
    const uint8_t* packet = data + at;
    // With size 64 and total 150, packets start at 0, 64 and 128; the last holds 22 bytes and 42
    // zeros.
    if (total - at < size) {
      rest.assign(size, 0);
      std::memcpy(rest.data(), data + at, total - at);
      packet = rest.data();
    }
    if (WritePacket(packet, size) != size) {
      buffer->NoteSendEnded(false);
      return false;
    }
    buffer->NotePacketSent();
  }
  buffer->NoteSendEnded(true);
  return true;
}

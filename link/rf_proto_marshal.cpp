/*
 * Builds zero-padded command frames for the adapter and turns received bytes into one RfFrame.
 * Decoding branches first on bit 7 of byte 0, then on the kind, and sets a kind only when the
 * frame is long enough for its fields. Nothing is kept between calls. DecodeAck stands apart
 * because the same bytes mean something else while sending.
 */
#include "link/rf_proto_marshal.h"

#include <algorithm>

#include "link/rf_fw_version_marshal.h"

namespace {

// The caller guarantees four readable bytes; 00 00 01 02 gives 258.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

std::vector<uint8_t> RfCommand(size_t size, std::initializer_list<uint8_t> bytes) {
  // The buffer first holds whichever is longer, so the copy fits; the resize then cuts it. With
  // size 3 and five bytes, the first three remain.
  std::vector<uint8_t> frame(std::max(size, bytes.size()), 0);
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  frame.resize(size);
  return frame;
}

std::vector<uint8_t> RfStatusCommand(size_t size, uint8_t networkId, uint32_t messages, uint32_t packets) {
  // The content takes 1 + 1 + 4 + 4 = 10 bytes, so a smaller size is written in full and cut
  // afterwards.
  std::vector<uint8_t> frame(std::max<size_t>(size, 10), 0);
  frame[0] = RF_STATUS;
  frame[1] = networkId;
  PutU32(&frame[2], messages);
  PutU32(&frame[6], packets);
  frame.resize(size);
  return frame;
}

std::vector<uint8_t> RfRecordCommand(size_t size, uint8_t first, uint8_t second, const DeviceRecord& record) {
  std::vector<uint8_t> frame(size, 0);
  if (size < 2) return frame;
  frame[0] = first;
  frame[1] = second;
  EncodeDeviceRecord(record, frame.data(), 2, size);
  return frame;
}

RfFrame DecodeRfFrame(const uint8_t* frame, size_t size) {
  RfFrame f;
  if (size < 1) return f;
  if (frame[0] >= 0x80) {
    switch (frame[0]) {
      case RF_TUNE:
        if (size >= 2) {
          f.kind = RfFrameKind::TUNED;
          f.channel = frame[1];
        }
        break;
      case RF_VERSION:
        DecodeVersionText(frame, size, &f.version);
        f.kind = RfFrameKind::VERSION;
        break;
      case RF_CONFIRM: f.kind = RfFrameKind::JOIN_CONFIRMED; break;
      case RF_REFUSED: f.kind = RfFrameKind::JOIN_REFUSED; break;
      default: break;
    }
    return f;
  }
  if (size < 2) return f;
  const uint8_t what = frame[1];
  if (what <= NET_LAST_SEQUENCE) {
    f.kind = RfFrameKind::DATA;
    f.sequence = what;
    // The payload points into the caller's frame, so the result must not be used after those bytes
    // are released. A two-byte frame gives an empty payload.
    f.payload = frame + 2;
    f.payloadSize = size - 2;
  } else if (what == NET_LEAVE) {
    f.kind = RfFrameKind::LEAVE;
  } else if (what == NET_POLL) {
    // Two header bytes and two 32-bit counts; a shorter poll stays NONE.
    if (size >= 10) {
      f.kind = RfFrameKind::POLL;
      f.messages = GetU32(frame + 2);
      f.packets = GetU32(frame + 6);
    }
  } else if (what == BEACON_OPEN || what == BEACON_CLOSED) {
    if (DecodeBeacon(frame, size, &f.beacon)) f.kind = RfFrameKind::BEACON;
  } else if (what == NET_ANNOUNCE) {
    // A record that claims more text than the frame holds drops the frame.
    if (DecodeDeviceRecord(frame, size, 2, &f.device)) f.kind = RfFrameKind::ANNOUNCEMENT;
  }
  return f;
}

bool DecodeAck(const uint8_t* frame, size_t size, uint8_t* ack) {
  if (size < 1) return false;
  if (frame[0] >= 0x80) {
    // The bytes 81 10 give 0x10, while a frame starting with 05 gives 5 and needs no second byte.
    if (size < 2) return false;
    *ack = frame[1];
  } else {
    *ack = frame[0];
  }
  return true;
}

// The wireless adapter's commands and the frames that come from it: its own replies (byte 0 with
// bit 7 set) and what the network sends through it (byte 0 below 0x80, byte 1 the kind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/connect_marshal.h"
#include "link/ssid_marshal.h"

// Commands to the adapter (and the replies that share their first byte).
constexpr uint8_t RF_TUNE = 0x81;
constexpr uint8_t RF_SELECT = 0x82;
constexpr uint8_t RF_ASK_VERSION = 0x85;
constexpr uint8_t RF_CONFIRM = 0x89;
constexpr uint8_t RF_LEAVE = 0x8A;
constexpr uint8_t RF_STATUS = 0x8B;
constexpr uint8_t RF_ANNOUNCE = 0xC9;
constexpr uint8_t RF_REFUSED = 0x99;
// Byte 1 of a network frame.
constexpr uint8_t NET_LAST_SEQUENCE = 0x0F;
constexpr uint8_t NET_LEAVE = 0x8A;
constexpr uint8_t NET_POLL = 0x8B;
constexpr uint8_t NET_ANNOUNCE = 0xC9;
constexpr uint8_t ACK_NEGATIVE = 0x10;

// A frame of `size` bytes (the adapter's packet size), zero after the content.
std::vector<uint8_t> RfCommand(size_t size, std::initializer_list<uint8_t> bytes);
// 0x8B, network, messages and packets received (32-bit big-endian each).
std::vector<uint8_t> RfStatusCommand(size_t size, uint8_t networkId, uint32_t messages, uint32_t packets);
// first, network, then the device record.
std::vector<uint8_t> RfRecordCommand(size_t size, uint8_t first, uint8_t second, const DeviceRecord& record);

enum class RfFrameKind {
  NONE,  // nothing this driver knows, or too short for its kind
  TUNED,
  VERSION,
  JOIN_CONFIRMED,
  JOIN_REFUSED,
  DATA,
  LEAVE,
  POLL,
  BEACON,
  ANNOUNCEMENT,
};

// One frame read within its length.
struct RfFrame {
  RfFrameKind kind = RfFrameKind::NONE;
  uint8_t channel = 0;            // TUNED
  std::u16string version;         // VERSION
  uint8_t sequence = 0;           // DATA
  const uint8_t* payload = nullptr;  // DATA: the bytes after the two header bytes
  size_t payloadSize = 0;
  uint32_t messages = 0, packets = 0;  // POLL
  Beacon beacon;                  // BEACON
  DeviceRecord device;            // ANNOUNCEMENT
};
RfFrame DecodeRfFrame(const uint8_t* frame, size_t size);

// While sending every frame is an acknowledgement: byte 1 when byte 0 has bit 7 set, else byte 0.
// False when the frame has no such byte.
bool DecodeAck(const uint8_t* frame, size_t size, uint8_t* ack);

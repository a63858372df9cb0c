// The virtual USB bus: the endpoint devices "USBHOST" (this calculator as USB host) and "USB" (as
// USB device) over a Unix-domain SOCK_SEQPACKET socket, one record per datagram, little-endian:
//   HELLO  (10 bytes): u8 kind 1, u8 role (0 host, 1 device), u16 vendor, u16 product,
//                      u16 in-packet size, u16 out-packet size
//   PACKET (2 to 1025 bytes): u8 kind 2, then the packet's 1 to 1024 bytes
// The device sends its HELLO first; the host answers with its own (role 0, 0, 0, 64, 64). A record
// of the wrong length, an unknown kind, a second HELLO or a PACKET before the HELLO ends the
// connection. The host side listens at a path and takes one device at a time (a second connection
// is closed at once); the device side connects to it, retrying every 500 ms until it is there.
// Plug and unplug reach the OS inbox as notices: '+' and ',' on the host side, '-' and '$' on the
// device side. An endpoint opened on one connection stays with it: once that connection ended, its
// controls fail and its receive function is called no more; the next peer's packets wait for the
// endpoint opened for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace usb {

constexpr uint8_t RECORD_HELLO = 1;
constexpr uint8_t RECORD_PACKET = 2;
constexpr size_t HELLO_SIZE = 10;
constexpr size_t PACKET_MAX = 1024;
constexpr uint8_t ROLE_HOST = 0;
constexpr uint8_t ROLE_DEVICE = 1;
constexpr uint32_t NOTICE_HOST_ATTACH = 0x2B;    // '+'
constexpr uint32_t NOTICE_HOST_ENDED = 0x2C;     // ','
constexpr uint32_t NOTICE_DEVICE_ATTACH = 0x2D;  // '-'
constexpr uint32_t NOTICE_DEVICE_ENDED = 0x24;   // '$'
constexpr uint32_t RETRY_MS = 500;

struct Hello {
  uint8_t role = 0;
  uint16_t vendor = 0, product = 0, inPacketSize = 0, outPacketSize = 0;
};

enum class RecordKind { Bad, Hello, Packet };
struct Record {
  RecordKind kind = RecordKind::Bad;
  Hello hello;
  const uint8_t* payload = nullptr;  // a PACKET's bytes, inside the decoded datagram
  size_t payloadSize = 0;
};
Record DecodeRecord(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeHello(const Hello& hello);
std::vector<uint8_t> EncodePacket(const void* data, size_t size);  // 1 to PACKET_MAX bytes

// One side per process. The host side listens at path (a stale socket file is replaced); the
// device side is plugged at once and connects with its identifiers. False with the reason when the
// side cannot start.
bool StartHost(const std::string& path, std::string* error);
bool StartDevice(const std::string& path, uint16_t vendor, uint16_t product, std::string* error);
// Ends the connection, joins the reader thread, removes the host's socket file and takes the
// devices away. mirel::host::Reset() does it too, through the devices' reset.
void Stop();
bool Started();
bool IsHostSide();
// Device side: connects (again). Host side: nothing to do, the device comes by itself.
void Plug();
// Closes the connection (on the host side the attached device's).
void Unplug();
// True once the two HELLOs crossed.
bool Connected();
// Waits (real time) until Connected() is `connected`, or until a connection was made (ended) that
// no wait for it took yet, even if it is already undone; such a wait takes the oldest one only.
// False when neither came within limitMs.
bool WaitConnected(bool connected, uint32_t limitMs);
// Waits (real time, at most limitMs) until no record crossed for quietMs and the firmware is idle.
bool WaitQuiet(uint32_t quietMs, uint32_t limitMs);

}  // namespace usb

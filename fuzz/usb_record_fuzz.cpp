// The virtual USB bus's record decoder on any datagram: a record it takes encodes back to the
// same bytes, and a PACKET's bytes lie inside the datagram.
#include <cstdlib>
#include <cstring>

#include "platform/usb/usbbus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  usb::Record r = usb::DecodeRecord(data, size);
  std::vector<uint8_t> again;
  if (r.kind == usb::RecordKind::Hello) again = usb::EncodeHello(r.hello);
  if (r.kind == usb::RecordKind::Packet) {
    if (r.payload != data + 1 || r.payloadSize + 1 != size || r.payloadSize == 0 || r.payloadSize > usb::PACKET_MAX)
      std::abort();
    again = usb::EncodePacket(r.payload, r.payloadSize);
  }
  if (r.kind != usb::RecordKind::Bad && (again.size() != size || std::memcmp(again.data(), data, size) != 0))
    std::abort();
  return 0;
}

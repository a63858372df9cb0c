// The reliable channel on any sequence of packets, acknowledgements and peer counters: byte 0
// gives the packet size (6 to 69); then each event's first byte picks its kind. Packets are
// copied to buffers of their own length, so that a read past one is seen; the channel never
// completes a message past its packet count.
#include <cstdlib>
#include <vector>

#include "link/message_queue.h"
#include "link/pack_data_marshal.h"

namespace {

class Sink : public CFrameWriter {
 public:
  uint32_t WriteFrame(const uint8_t*, uint32_t length) override { return length; }
};

class Owner : public CActor {
 public:
  void Post(uint32_t id, uintptr_t param) override { ReleaseMessageReference(id, param); }

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t mtu = CHANNEL_MIN_PACKET_SIZE + data[0] % 64;
  CReliableChannel channel(1, mtu, mtu);
  Sink sink;
  Owner owner;
  size_t at = 1;
  while (at < size) {
    const uint8_t kind = data[at++];
    switch (kind % 6) {
      case 0: {  // a packet: its length, then its bytes
        if (at >= size) return 0;
        const size_t claimed = data[at++] % (mtu + 1);
        const size_t n = std::min(claimed, size - at);
        std::vector<uint8_t> packet(data + at, data + at + n);
        at += n;
        const int32_t result = channel.Receive(kind >> 4, packet.data(), packet.size());
        if (channel.nextExpected > channel.incomingPacketCount) std::abort();
        if (result == RECEIVE_COMPLETE) channel.DeliverTo(&owner);
        break;
      }
      case 1: {  // a message to send
        CSerialBuffer* b = NewSerialBuffer(size_t(kind) * 37);
        b->AddRef();
        for (size_t i = 0; i < size_t(kind) * 37; ++i) b->cursor.WriteU8(uint8_t(i));
        channel.Enqueue(b);
        b->Release();
        break;
      }
      case 2: channel.OnAck(kind >> 4); break;
      case 3: channel.OnNack(kind >> 3); break;
      case 4:
        if (at + 1 < size) {
          channel.OnPeerStatus(data[at] % 4, data[at + 1]);
          at += 2;
        }
        break;
      default:
        channel.SendPending(&sink);
        if (kind & 0x80) channel.ResetSend();
        if (kind & 0x40) channel.ResetReceive();
        break;
    }
    if (channel.current && channel.windowBase > channel.packetCount) std::abort();
  }
  return 0;
}

// The wireless adapter driver on any sequence of frames from the adapter and the network, and of
// the link manager's requests and its own timers' expiries, in whatever state they bring it to.
// Each event's first byte picks its kind; a frame is copied to a buffer of its own length, so that
// a read past it is seen. The driver stays in a state of its table, with a channel exactly while
// joined.
#include <cstdlib>
#include <deque>
#include <vector>

#include "link/linkmanager.h"
#include "link/rf_dongle.h"
#include "link/rf_proto_marshal.h"
#include "link/usb_subsystem.h"

namespace {

class Queue : public CActor {
 public:
  void Post(uint32_t id, uintptr_t param) override { entries.push_back({id, param}); }
  std::deque<MessageEntry> entries;

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}
};

class Owner : public CActor {
 public:
  void Post(uint32_t id, uintptr_t param) override { ReleaseMessageReference(id, param); }

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}
};

class Driver : public CWirelessAdapterDriver {
 public:
  uint32_t WriteFrame(const uint8_t*, uint32_t length) override { return length; }
};

void Check(const Driver& d) {
  if (static_cast<uint32_t>(d.State()) >= RF_STATE_COUNT) std::abort();
  if (bool(d.channel) != RfStateJoined(d.State())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Owner owner;
  Queue port;
  Driver driver;
  driver.owner = &owner;
  driver.portActor = &port;
  auto* info = new AttachInfo;
  info->inPacketSize = info->outPacketSize = 64;
  info->AddRef();
  driver.Dispatch(MSG_LINK_ATTACH, reinterpret_cast<uintptr_t>(info));
  size_t at = 0;
  while (at < size) {
    const uint8_t kind = data[at++];
    switch (kind % 8) {
      case 0:
      case 1:
      case 2: {  // a frame: its length, then its bytes
        if (at >= size) break;
        const size_t claimed = data[at++] % 65;
        const size_t n = std::min(claimed, size - at);
        std::vector<uint8_t> frame(data + at, data + at + n);
        at += n;
        RfFrame decoded = DecodeRfFrame(frame.data(), frame.size());
        if (decoded.kind == RfFrameKind::DATA && decoded.payload + decoded.payloadSize != frame.data() + frame.size())
          std::abort();
        CSerialBuffer* b = NewSerialBuffer(n);
        b->cursor.Write(frame.data(), n);
        b->cursor.Seek(0);
        b->AddRef();
        driver.Dispatch(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(b));
        break;
      }
      case 3: driver.Dispatch(MSG_LINK_TIMER, driver.timer.CurrentMessage()); break;  // the current expiry
      case 4: driver.Dispatch(MSG_NET_SCAN, 0); break;
      case 5: {
        auto* r = new NetworkRecord(uint8_t(kind & 0xF0), kind & 8 ? u"Class1" : u"Z", 1);
        r->AddRef();
        driver.Dispatch(MSG_NET_JOIN, reinterpret_cast<uintptr_t>(r));
        break;
      }
      case 6: driver.Dispatch(MSG_NET_DISCONNECT, 0); break;
      default: {
        CSerialBuffer* b = NewSerialBuffer(size_t(kind) * 200);
        b->cursor.Seek(b->cursor.Capacity());
        b->AddRef();
        driver.Dispatch(MSG_LINK_SEND, reinterpret_cast<uintptr_t>(b));
        break;
      }
    }
    while (!port.entries.empty()) {
      const MessageEntry e = port.entries.front();
      port.entries.pop_front();
      if (e.id != MSG_LINK_GONE) driver.Dispatch(e.id, e.param);
    }
    Check(driver);
  }
  driver.Dispatch(MSG_LINK_DETACH, 0);
  for (const MessageEntry& e : port.entries) ReleaseMessageReference(e.id, e.param);
  return 0;
}

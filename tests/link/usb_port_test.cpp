// The USB port and the device registry against stand-in endpoint devices: what each OS USB event
// and device record gives, unplugging, replugging, and the references of unhandled messages.
#include <atomic>
#include <cstring>
#include <thread>

#include "link/linkmanager.h"
#include "link/mirel_event.h"
#include "link/pc_link.h"
#include "link/rf_dongle.h"
#include "link/serial_buffer.h"
#include "link/usb_ids.h"
#include "link_fixture.h"
#include "platform/hw/devices.h"

namespace linktest {
namespace {

// A stand-in for the OS's endpoint device.
class FakeEndpoint : public hw::Device {
 public:
  explicit FakeEndpoint(std::string name) : name_(std::move(name)) {}
  bool Open() override {
    Log().Add("open " + name_);
    if (!openable) return false;
    open.store(true);
    return true;
  }
  void Close() override {
    Log().Add("close " + name_);
    open.store(false);
    std::lock_guard<std::mutex> guard(mutex_);
    callback_ = nullptr;
  }
  int32_t Control(uint32_t code, const void* in, uint32_t inSize, void*, uint32_t, uint32_t*) override {
    if (code == USB_CONTROL_DEVICE_INFO) {
      if (infoFails || inSize < USB_DEVICE_INFO_SIZE) return -1;
      std::memcpy(const_cast<void*>(in), info, sizeof info);
      return 0;
    }
    if (code == USB_CONTROL_RECEIVE_CALLBACK) {
      std::lock_guard<std::mutex> guard(mutex_);
      std::memcpy(&callback_, in, sizeof callback_);
      // A device that talks at once: its first packet comes before the port posted the attach.
      for (const auto& packet : earlyPackets) callback_(packet.data(), static_cast<uint32_t>(packet.size()));
      return 0;
    }
    if (code == USB_CONTROL_ENABLE) return 0;
    if (code == USB_CONTROL_WRITE) {
      std::lock_guard<std::mutex> guard(mutex_);
      written_.emplace_back(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + inSize);
      return open.load() ? 0 : -1;
    }
    return -1;
  }
  // The OS's reader thread: one packet to the registered function.
  void Receive(const std::vector<uint8_t>& packet) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (callback_) callback_(packet.data(), static_cast<uint32_t>(packet.size()));
  }
  std::vector<std::vector<uint8_t>> Written() {
    std::lock_guard<std::mutex> guard(mutex_);
    return written_;
  }
  void SetInfo(uint16_t vendor, uint16_t product, uint16_t in, uint16_t out) {
    uint8_t record[USB_DEVICE_INFO_SIZE] = {uint8_t(vendor), uint8_t(vendor >> 8), uint8_t(product), uint8_t(product >> 8),
                                            0, 0, 0, 0, uint8_t(in), uint8_t(in >> 8), uint8_t(out), uint8_t(out >> 8)};
    std::memcpy(info, record, sizeof info);
  }

  bool openable = true;
  bool infoFails = false;
  std::vector<std::vector<uint8_t>> earlyPackets;
  std::atomic<bool> open{false};
  uint8_t info[USB_DEVICE_INFO_SIZE] = {};

 private:
  std::string name_;
  std::mutex mutex_;
  mirel::UsbReceiveFunction callback_ = nullptr;
  std::vector<std::vector<uint8_t>> written_;
};

std::atomic<int> g_liveBuffers{0};
std::atomic<bool> g_holdPort{false};

class CountedBuffer : public CSerialBuffer {
 public:
  CountedBuffer() : CSerialBuffer(4) { g_liveBuffers.fetch_add(1); }
  ~CountedBuffer() override { g_liveBuffers.fetch_sub(1); }
};

// A driver as the drivers of the link are built: idle first, then connected; it writes every
// received packet back, holds the port on a flush while the test asks, and ignores sends.
class EchoDriver : public CUsbDriver {
 public:
  explicit EchoDriver(uint32_t type) : type_(type), thread_(std::this_thread::get_id()) {
    state = static_cast<StateHandler>(&EchoDriver::Idle);
    Log().Add("driver " + std::to_string(type_) + " created");
  }
  ~EchoDriver() override {
    Log().Add(std::string("driver ") + std::to_string(type_) + " deleted" +
              (std::this_thread::get_id() == thread_ ? " on the port thread" : " elsewhere"));
  }

 private:
  int32_t Idle(uint32_t id, uintptr_t param) {
    if (id == MSG_LINK_ATTACH) Log().Add("driver attach");
    if (id == MSG_LINK_DETACH) Log().Add("driver detach");
    return IdleConvention(id, param, static_cast<StateHandler>(&EchoDriver::Connected));
  }
  int32_t Connected(uint32_t id, uintptr_t param) {
    if (id == MSG_LINK_RECEIVED) {
      auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
      WritePacket(buffer->cursor.Data() + buffer->cursor.Position(), static_cast<uint32_t>(buffer->cursor.Size()));
      buffer->Release();
      return 1;
    }
    if (id == MSG_LINK_FLUSH) {
      while (g_holdPort.load()) std::this_thread::yield();
      return 1;
    }
    if (id == MSG_LINK_DETACH) {
      Log().Add("driver detach");
      DetachStep(static_cast<StateHandler>(&EchoDriver::Idle));
      return 1;
    }
    return 0;
  }
  uint32_t type_;
  std::thread::id thread_;
};

template <uint32_t TYPE>
CUsbDriver* MakeEcho(CActor*, CUsbPort*) {
  return new EchoDriver(TYPE);
}

class UsbPort : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    hw::RegisterDevice("USBHOST", &host_);
    hw::RegisterDevice("USB", &device_);
    FillDeviceRegistry(&registry_);
    registry_.factories[DEVICE_TYPE_COMPUTER] = MakeEcho<1>;
    registry_.factories[DEVICE_TYPE_STREAMER] = MakeEcho<3>;
    registry_.factories[DEVICE_TYPE_CALCULATOR] = MakeEcho<4>;
    // Type 2 has no driver here: its messages must be released by the port.
    g_liveBuffers.store(0);
  }
  void TearDown() override {
    g_holdPort.store(false);
    port_.reset();
    hw::UnregisterDevice("USBHOST");
    hw::UnregisterDevice("USB");
    EXPECT_EQ(0, g_liveBuffers.load());
    LinkTest::TearDown();
  }
  void StartPort() {
    port_ = std::make_unique<CUsbPort>(&owner_, &registry_);
    ASSERT_EQ(port_.get(), CurrentUsbPort());
    ASSERT_TRUE(port_->Start());
    port_->Post(MSG_LINK_START, 0);
  }
  void Event(char code) { port_->Post(MSG_OS_USB_EVENT, static_cast<uint8_t>(code)); }
  std::vector<std::string> Seen() { return Log().Lines(); }

  FakeEndpoint host_{"USBHOST"}, device_{"USB"};
  CDeviceRegistry registry_;
  RecordingOwner owner_;
  std::unique_ptr<CUsbPort> port_;
};

using Lines = std::vector<std::string>;

TEST_F(UsbPort, EachEventAndDeviceRecordGivesItsTypeOrNothing) {
  struct Case {
    const char* name;
    char event;
    uint16_t vendor, product, in, out;
    bool openable, infoFails;
    Lines expected;
    bool openAfter;
  } cases[] = {
      {"device mode is type 1 at 64/64", '-', 0x1F0C, 0x2000, 8, 16, true, false,
       {"open USB", "driver 1 created", "owner attach 1 64/64", "driver attach"}, true},
      {"the sensor interface", '+', USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64, true, false,
       {"open USBHOST", "driver 3 created", "owner attach 3 64/64", "driver attach"}, true},
      {"the wireless adapter (no driver)", '+', USB_VENDOR_MAKER, USB_PRODUCT_WIRELESS_ADAPTER, 64, 32, true, false,
       {"open USBHOST", "owner attach 2 64/32"}, true},
      {"a calculator, the adapter's vendor", '+', USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, 32, 64, true, false,
       {"open USBHOST", "driver 4 created", "owner attach 4 32/64", "driver attach"}, true},
      {"0000:0000 is a computer", '+', 0, 0, 64, 64, true, false,
       {"open USBHOST", "driver 1 created", "owner attach 1 64/64", "driver attach"}, true},
      {"an unknown pair", '+', 0x1234, 0x5678, 64, 64, true, false, {"open USBHOST", "close USBHOST"}, false},
      {"the device information fails", '+', USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64, true, true,
       {"open USBHOST", "close USBHOST"}, false},
      {"the endpoint does not open", '+', USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64, false, false,
       {"open USBHOST"}, false},
      {"the device endpoint does not open", '-', 0, 0, 64, 64, false, false, {"open USB"}, false},
  };
  for (const Case& c : cases) {
    Log().Clear();
    FakeEndpoint& endpoint = c.event == '+' ? host_ : device_;
    endpoint.SetInfo(c.vendor, c.product, c.in, c.out);
    endpoint.openable = c.openable;
    endpoint.infoFails = c.infoFails;
    StartPort();
    Event(c.event);
    Settle();
    EXPECT_EQ(c.expected, Seen()) << c.name;
    EXPECT_EQ(c.openAfter, endpoint.open.load()) << c.name;
    port_.reset();  // deletes the driver and closes the endpoint
    EXPECT_FALSE(endpoint.open.load()) << c.name;
    EXPECT_EQ(nullptr, CurrentUsbPort()) << c.name;
  }
}

TEST_F(UsbPort, UnpluggingDuringATransferTellsTheOwnerThenTheDriver) {
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  StartPort();
  Event('+');
  Settle();
  for (uint8_t i = 1; i <= 3; ++i) host_.Receive({i, i, i});
  Event(',');
  Settle();
  EXPECT_EQ((Lines{"open USBHOST", "driver 3 created", "owner attach 3 64/64", "driver attach", "owner detach",
                   "close USBHOST", "driver detach", "driver 3 deleted on the port thread"}),
            Seen());
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), host_.Written());
}

TEST_F(UsbPort, ASecondPlugDeletesTheOldDriverBeforeReopening) {
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  StartPort();
  Event('+');
  Settle();
  Log().Clear();
  host_.SetInfo(USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, 64, 64);
  Event('+');
  Settle();
  EXPECT_EQ((Lines{"driver 3 deleted on the port thread", "close USBHOST", "open USBHOST", "driver 4 created",
                   "owner attach 4 64/64", "driver attach"}),
            Seen());
  EXPECT_TRUE(host_.open.load());
}

TEST_F(UsbPort, AnEndAndAPlugQueuedBackToBackEndAttachedOnAnOpenEndpoint) {
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  StartPort();
  Event('+');
  Settle();
  // The port is held inside the driver while the OS reports the end and a new plug.
  g_holdPort.store(true);
  port_->Post(MSG_LINK_FLUSH, 0);
  Event(',');
  Event('+');
  Log().Clear();
  g_holdPort.store(false);
  Settle();
  EXPECT_EQ((Lines{"driver 3 deleted on the port thread", "close USBHOST", "open USBHOST", "owner detach",
                   "driver 3 created", "owner attach 3 64/64", "driver attach"}),
            Seen());
  ASSERT_TRUE(host_.open.load());
  host_.Receive({0x42});  // the new driver writes on the open endpoint
  Settle();
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x42}}), host_.Written());
}

TEST_F(UsbPort, PacketsBeforeTheAttachReachTheDriverInOrder) {
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  host_.earlyPackets = {{0x99}, {0x98, 0x97}};
  StartPort();
  Event('+');
  Settle();
  host_.Receive({0x96});
  Settle();
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x99}, {0x98, 0x97}, {0x96}}), host_.Written());
  // A new plug: its early packets wait for its own attach again.
  Event('+');
  Settle();
  EXPECT_EQ(5u, host_.Written().size());
}

TEST_F(UsbPort, ReferencesOfMessagesThatNobodyTakesAreReleased) {
  auto send = [&](uint32_t id) {
    auto* buffer = new CountedBuffer;
    buffer->AddRef();
    port_->Post(id, reinterpret_cast<uintptr_t>(buffer));
  };
  StartPort();
  send(MSG_LINK_SEND);  // no driver
  send(MSG_LINK_RECEIVED);
  Settle();
  EXPECT_EQ(0, g_liveBuffers.load());
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  Event('+');
  Settle();
  send(MSG_LINK_SEND);  // the connected state ignores sends
  Settle();
  EXPECT_EQ(0, g_liveBuffers.load());
  host_.SetInfo(USB_VENDOR_MAKER, USB_PRODUCT_WIRELESS_ADAPTER, 64, 64);
  Event('+');  // type 2: an attach with no driver to take it
  Settle();
  send(MSG_LINK_SEND);
  Settle();
  EXPECT_EQ(0, g_liveBuffers.load());
  // Queued when the port stops: released with the queue.
  g_holdPort.store(true);
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  Event('+');
  Settle();
  port_->Post(MSG_LINK_FLUSH, 0);
  send(MSG_LINK_SEND);
  g_holdPort.store(false);
  port_.reset();
  EXPECT_EQ(0, g_liveBuffers.load());
}

// The bus can connect before the link manager built the port: the plug that the notice listener
// could hand to no port is taken by the port built next, if it is still in force.
TEST_F(UsbPort, APlugNoticedBeforeThePortExistedIsTakenWhenItIsBuilt) {
  host_.SetInfo(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER, 64, 64);
  struct Case {
    const char* name;
    std::string before;  // the notices while there is no port
    Lines expected;
  } cases[] = {
      {"a device on the host port", "+", {"open USBHOST", "driver 3 created", "owner attach 3 64/64", "driver attach"}},
      {"this calculator plugged as a device", "-", {"open USB", "driver 1 created", "owner attach 1 64/64", "driver attach"}},
      {"plugged and gone again", "+,", {}},
      {"gone, then plugged again", "$-", {"open USB", "driver 1 created", "owner attach 1 64/64", "driver attach"}},
      {"an end alone", ",", {}},
      {"nothing", "", {}},
  };
  NoticeListener listener;
  for (const Case& c : cases) {
    Log().Clear();
    for (char code : c.before) listener.OnNotice(MSG_OS_USB_EVENT, static_cast<uint8_t>(code));
    StartPort();
    Settle();
    EXPECT_EQ(c.expected, Seen()) << c.name;
    port_.reset();
  }
  // With a port there, a plug goes to it alone: the next port does not take it again.
  StartPort();
  listener.OnNotice(MSG_OS_USB_EVENT, '+');
  Settle();
  port_.reset();
  Log().Clear();
  StartPort();
  Settle();
  EXPECT_EQ(Lines{}, Seen());
}

// The computer driver's first report does not go out: the message ends failed, nothing was
// written, and it is not tried again.
TEST_F(UsbPort, AMessageWhoseWriteFailsEndsFailed) {
  registry_.factories[DEVICE_TYPE_COMPUTER] = CPcLinkDriver::Create;
  StartPort();
  Event('-');
  Settle();
  ASSERT_NE(nullptr, port_->Driver());
  device_.open.store(false);  // the endpoint refuses its writes from now on
  CSerialBuffer* buffer = NewSerialBuffer(100);
  buffer->cursor.Write(std::string(100, 'm').data(), 100);
  auto* record = new CSendRecord;
  record->AddRef();
  buffer->sendRecord = record;
  buffer->AddRef();
  port_->Post(MSG_LINK_SEND, reinterpret_cast<uintptr_t>(buffer));
  Settle();
  EXPECT_EQ(1u, device_.Written().size()) << "one attempt";
  EXPECT_EQ(0u, record->packets.load());
  EXPECT_EQ(SEND_FAILED, CLinkManager::WaitSent(record, 100));
}

TEST_F(UsbPort, TheRegistryTellsTwoDevicesOfOneVendorApart) {
  CDeviceRegistry registry;
  FillDeviceRegistry(&registry);
  EXPECT_EQ(2, registry.FindType(USB_VENDOR_MAKER, USB_PRODUCT_WIRELESS_ADAPTER));
  EXPECT_EQ(4, registry.FindType(USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR));
  EXPECT_EQ(3, registry.FindType(0x1F0C, 0x2000));
  EXPECT_EQ(1, registry.FindType(0, 0));
  EXPECT_EQ(-1, registry.FindType(0x1F0C, 0x2001));
  std::unique_ptr<CUsbDriver> adapter(registry.CreateDriver(2, nullptr, nullptr));
  EXPECT_NE(nullptr, dynamic_cast<CWirelessAdapterDriver*>(adapter.get()));
}

}  // namespace
}  // namespace linktest

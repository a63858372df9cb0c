// The virtual USB bus against the peers of tests/tools (written from the record format): a device
// plugged into the host port, whose packets reach the port in order and come back; a Python host
// for the device port; and a hostile device.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "link/linkmanager.h"
#include "link/serial_buffer.h"
#include "link/usb_ids.h"
#include "bus_fixture.h"
#include "link_fixture.h"
#include "platform/usb/usbbus.h"

namespace linktest {
namespace {

// Writes every received packet back.
class BusEcho : public CUsbDriver {
 public:
  BusEcho() { state = static_cast<StateHandler>(&BusEcho::Idle); }

 private:
  int32_t Idle(uint32_t id, uintptr_t param) {
    return IdleConvention(id, param, static_cast<StateHandler>(&BusEcho::Connected));
  }
  int32_t Connected(uint32_t id, uintptr_t param) {
    if (id == MSG_LINK_RECEIVED) {
      auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
      WritePacket(buffer->cursor.Data(), static_cast<uint32_t>(buffer->cursor.Size()));
      buffer->Release();
      return 1;
    }
    if (id == MSG_LINK_DETACH) {
      DetachStep(static_cast<StateHandler>(&BusEcho::Idle));
      return 1;
    }
    return 0;
  }
};

CUsbDriver* MakeBusEcho(CActor*, CUsbPort*) { return new BusEcho; }

// A device of 1F0C:2000 that connects and says HELLO: its socket once the host answered, −1 when
// the host is not there or turned it away (it still had the connection before).
int PlugRawDevice(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const uint8_t hello[] = {1, 1, 0x0C, 0x1F, 0x00, 0x20, 64, 0, 64, 0};
  uint8_t answer[16];
  pollfd wait{fd, POLLIN, 0};
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd, hello, sizeof hello, MSG_NOSIGNAL) != sizeof hello || ::poll(&wait, 1, 5000) != 1 ||
      ::recv(fd, answer, sizeof answer, 0) != 10) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int PlugRawDeviceUntilAnswered(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    int fd = PlugRawDevice(path);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

bool ConnectedWithin(int ms) {
  for (int i = 0; i < ms && !usb::Connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return usb::Connected();
}

class UsbBus : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    dir_ = fs::temp_directory_path() / ("devicefw-usbbus-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = (dir_ / "link").string();
  }
  void TearDown() override {
    pump_.reset();
    port_.reset();
    usb::Stop();
    EXPECT_FALSE(fs::exists(socket_)) << "the host's socket file is removed";
    mirel::host::SetTrace(false);
    mirel::host::SetLogFile("");
    fs::remove_all(dir_);
    LinkTest::TearDown();
  }
  void StartPort() {
    FillDeviceRegistry(&registry_);
    registry_.factories[DEVICE_TYPE_STREAMER] = MakeBusEcho;
    port_ = std::make_unique<CUsbPort>(&owner_, &registry_);
    ASSERT_TRUE(port_->Start());
    pump_ = std::make_unique<NoticePump>(port_.get());
  }
  // Runs a tool of tests/tools with standard input from `input`; its exit code, output in out_.
  int RunTool(const std::string& tool, const std::string& arguments, const std::string& input) {
    return RunPythonTool(dir_, tool, arguments, input, &out_);
  }

  fs::path dir_;
  std::string socket_, out_;
  CDeviceRegistry registry_;
  RecordingOwner owner_;
  std::unique_ptr<CUsbPort> port_;
  std::unique_ptr<NoticePump> pump_;
};

TEST_F(UsbBus, ASensorInterfaceOnTheHostPortIsIdentifiedAndEchoedInOrder) {
  std::string log = (dir_ / "trace.txt").string();
  ASSERT_TRUE(mirel::host::SetLogFile(log));
  mirel::host::SetTrace(true);
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  StartPort();
  std::string input, expected = "hello 0 0000:0000 64 64\n";
  uint32_t seed = 7;
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> packet(1 + i % 64);
    for (uint8_t& b : packet) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    input += Hex(packet) + "\n";
    expected += "packet " + Hex(packet) + "\n";
  }
  input += "expect 200 20000\nquit\n";
  char pair[16];
  std::snprintf(pair, sizeof pair, "%04X:%04X", USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER);
  ASSERT_EQ(0, RunTool("usbpeer.py", std::string("--device ") + pair + " '" + socket_ + "'", input));
  EXPECT_EQ(expected, out_);
  EXPECT_TRUE(pump_->WaitFor("+,")) << pump_->Codes();
  Settle();
  EXPECT_EQ((std::vector<MessageEntry>{}).size() + 2, owner_.Entries().size());
  std::string trace = ReadFile(log);
  EXPECT_NE(std::string::npos,
            trace.find("device \"\\\\?\\USBHOST\" access 0x80000000 share 1 0 creation 1 attributes 0x40 0 -> "))
      << trace;
  EXPECT_NE(std::string::npos, trace.find(" 0x101 record 0c 1f 00 20 00 00 00 00 40 00 40 00 -> 0")) << trace;
  EXPECT_NE(std::string::npos, trace.find(" 0x103 -> 0")) << trace;
  EXPECT_LT(trace.find(" 0x101 record"), trace.find(" 0x103 -> 0"));
}

// A replug that is over before a script's wait looks: the wait for the end still sees it (the
// host of two cabled simulators otherwise stays a replug behind and waits for good).
TEST_F(UsbBus, AWaitSeesAReplugThatWasOverBeforeItLooked) {
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  int first = PlugRawDeviceUntilAnswered(socket_);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(usb::WaitConnected(true, 5000));
  ::close(first);
  int second = PlugRawDeviceUntilAnswered(socket_);  // taken once the first one's end was
  ASSERT_GE(second, 0);
  ASSERT_TRUE(ConnectedWithin(5000));
  EXPECT_TRUE(usb::WaitConnected(false, 0)) << "the end that came and went";
  EXPECT_TRUE(usb::WaitConnected(true, 0));
  EXPECT_FALSE(usb::WaitConnected(false, 0)) << "each end is taken once";
  ::close(second);
  EXPECT_TRUE(usb::WaitConnected(false, 5000));
  EXPECT_FALSE(usb::WaitConnected(true, 200));
}

// A script that fell two replugs behind: each wait takes one change, so the waits of each cycle
// still pair with the cycle (a wait that took them all would let the script run ahead of the bus).
TEST_F(UsbBus, EachWaitTakesOneChangeOfTheReplugsItFellBehind) {
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  int device = -1;
  for (int plug = 0; plug < 3; ++plug) {
    if (device >= 0) ::close(device);
    device = PlugRawDeviceUntilAnswered(socket_);  // taken once the one before was seen to end
    ASSERT_GE(device, 0) << plug;
  }
  ASSERT_TRUE(ConnectedWithin(5000));
  struct Wait {
    bool connected;
    bool comes;
  } waits[] = {{true, true}, {false, true}, {true, true}, {false, true}, {true, true}, {false, false}};
  for (size_t i = 0; i < std::size(waits); ++i)
    EXPECT_EQ(waits[i].comes, usb::WaitConnected(waits[i].connected, 0)) << "wait " << i;
  EXPECT_TRUE(usb::WaitConnected(true, 0)) << "connected still: nothing left to take, the state answers";
  ::close(device);
  EXPECT_TRUE(usb::WaitConnected(false, 5000));
}

// The device came and said HELLO before the link manager built the port (the firmware's start):
// the port built afterwards still opens the endpoint, and the device's early packet comes back.
TEST_F(UsbBus, ADeviceConnectedBeforeThePortExistedIsAttachedWhenItIs) {
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  pump_ = std::make_unique<NoticePump>(nullptr);  // through the notice listener's path
  int device = PlugRawDeviceUntilAnswered(socket_);
  ASSERT_GE(device, 0);
  const uint8_t packet[] = {2, 0x5A, 0xA5};
  ASSERT_EQ(3, ::send(device, packet, sizeof packet, MSG_NOSIGNAL));
  ASSERT_TRUE(pump_->WaitFor("+"));
  ASSERT_EQ(nullptr, CurrentUsbPort());
  FillDeviceRegistry(&registry_);
  registry_.factories[DEVICE_TYPE_STREAMER] = MakeBusEcho;
  port_ = std::make_unique<CUsbPort>(&owner_, &registry_);
  ASSERT_TRUE(port_->Start());
  uint8_t got[8] = {};
  pollfd wait{device, POLLIN, 0};
  ASSERT_EQ(1, ::poll(&wait, 1, 10000));
  EXPECT_EQ(3, ::recv(device, got, sizeof got, 0));
  EXPECT_EQ(0x5A, got[1]);
  EXPECT_EQ(0xA5, got[2]);
  ::close(device);
  EXPECT_TRUE(pump_->WaitFor("+,"));
}

std::atomic<int> g_oldHeard{0}, g_newHeard{0};
void OldEndpointHeard(const void*, uint32_t) { g_oldHeard.fetch_add(1); }
void NewEndpointHeard(const void* data, uint32_t length) {
  if (length == 1 && *static_cast<const uint8_t*>(data) == 0x5A) g_newHeard.fetch_add(1);
}

mirel::Handle OpenHostEndpoint() {
  return mirel::DeviceOpen(USB_HOST_PATH, USB_OPEN_ACCESS, USB_OPEN_SHARE, 0, USB_OPEN_CREATION, USB_OPEN_ATTRIBUTES, 0);
}

// A replug before the port closed the endpoint it opened on the first connection: that endpoint
// neither hears the new peer (its packets wait for the endpoint opened for them) nor speaks to it.
TEST_F(UsbBus, TheEndpointOfTheLastPeerNeitherHearsNorSpeaksToTheNext) {
  g_oldHeard.store(0);
  g_newHeard.store(0);
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  int first = PlugRawDeviceUntilAnswered(socket_);
  ASSERT_TRUE(ConnectedWithin(5000));
  mirel::Handle old = OpenHostEndpoint();
  ASSERT_GT(old, 0);
  mirel::UsbReceiveFunction function = OldEndpointHeard;
  ASSERT_EQ(0, mirel::DeviceControl(old, USB_CONTROL_RECEIVE_CALLBACK, &function, sizeof function, nullptr, 0));
  ::close(first);
  int second = PlugRawDeviceUntilAnswered(socket_);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(ConnectedWithin(5000));
  const uint8_t packet[] = {2, 0x5A}, byte = 0x33;
  ASSERT_EQ(2, ::send(second, packet, sizeof packet, MSG_NOSIGNAL));
  EXPECT_EQ(-1, mirel::DeviceControl(old, USB_CONTROL_WRITE, &byte, 1, nullptr, 0));
  EXPECT_EQ(-1, mirel::DeviceControl(old, USB_CONTROL_RECEIVE_CALLBACK, &function, sizeof function, nullptr, 0));
  uint8_t record[USB_DEVICE_INFO_SIZE];
  EXPECT_EQ(-1, mirel::DeviceControl(old, USB_CONTROL_DEVICE_INFO, record, sizeof record, nullptr, 0));
  mirel::DeviceClose(old);
  mirel::Handle fresh = OpenHostEndpoint();
  ASSERT_GT(fresh, 0);
  function = NewEndpointHeard;
  ASSERT_EQ(0, mirel::DeviceControl(fresh, USB_CONTROL_RECEIVE_CALLBACK, &function, sizeof function, nullptr, 0));
  for (int i = 0; i < 5000 && g_newHeard.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(1, g_newHeard.load()) << "the packet waited for the new endpoint";
  EXPECT_EQ(0, g_oldHeard.load());
  EXPECT_EQ(0, mirel::DeviceControl(fresh, USB_CONTROL_WRITE, &byte, 1, nullptr, 0));
  uint8_t got[8] = {};
  pollfd wait{second, POLLIN, 0};
  ASSERT_EQ(1, ::poll(&wait, 1, 5000));
  EXPECT_EQ(2, ::recv(second, got, sizeof got, 0));
  EXPECT_EQ(0x33, got[1]);
  mirel::DeviceClose(fresh);
  ::close(second);
}

TEST_F(UsbBus, APythonHostSeesTheCalculatorsPairOnTheDevicePort) {
  std::string error;
  ASSERT_TRUE(usb::StartDevice(socket_, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error)) << error;
  StartPort();
  ASSERT_EQ(0, RunTool("usbpeer.py", "--host '" + socket_ + "'", "wait 300\nquit\n"));
  char hello[40];
  std::snprintf(hello, sizeof hello, "hello 1 %04X:%04X 64 64\n", USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR);
  EXPECT_EQ(hello, out_);
  EXPECT_TRUE(pump_->WaitFor("-$")) << pump_->Codes();
  Settle();
  auto entries = owner_.Entries();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(MSG_LINK_ATTACH, entries[0].id);
  EXPECT_EQ(MSG_LINK_DETACH, entries[1].id);
  // The peer is gone and the cable stays out: no new connection is tried.
  EXPECT_FALSE(usb::Connected());
  fs::remove(socket_);
}

TEST_F(UsbBus, AHostileDeviceIsDroppedAndTheNextGoodOneAnswered) {
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  StartPort();
  const char* seconds = std::getenv("DEVICEFW_HOSTILE_SECONDS");
  std::string args = "'" + socket_ + "' --seed 20261217 --seconds " + (seconds ? seconds : "10") +
                     (seconds ? " --bytes 100000000" : "");
  EXPECT_EQ(0, RunTool("usbhostile.py", args, "")) << out_;
  EXPECT_NE(std::string::npos, out_.find("ok ")) << out_;
  Settle();
}

}  // namespace
}  // namespace linktest

// The link on the core's event loop: the port thread's NotifyLinkData(0) wakes a waiting
// RunEventLoop in the turn that waited, and the OS input pump hands the bus's plug notices to the
// port through the link layer's notice listener while NetworkAttachedFlag follows the plug.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "bus_fixture.h"
#include "core/keyboard/inputpump.h"
#include "eventloop_fixture.h"
#include "link/connection.h"
#include "link/linkmanager.h"
#include "link/mirel_event.h"
#include "link/usb_ids.h"
#include "platform/hw/devices.h"
#include "platform/usb/usbbus.h"

namespace linktest {
namespace {

// The host endpoint with the sensor interface plugged in: its record, and every other control
// taken (nothing is sent in these tests).
class SensorEndpoint : public hw::Device {
 public:
  int32_t Control(uint32_t code, const void* in, uint32_t inSize, void*, uint32_t, uint32_t*) override {
    if (code == USB_CONTROL_DEVICE_INFO) {
      if (inSize < USB_DEVICE_INFO_SIZE) return -1;
      const uint8_t record[USB_DEVICE_INFO_SIZE] = {uint8_t(USB_VENDOR_STREAMER), uint8_t(USB_VENDOR_STREAMER >> 8),
                                                    uint8_t(USB_PRODUCT_STREAMER), uint8_t(USB_PRODUCT_STREAMER >> 8),
                                                    0, 0, 0, 0, 64, 0, 64, 0};
      std::memcpy(const_cast<void*>(in), record, sizeof record);
    }
    return 0;
  }
};

// Real time, at most 20 s.
bool WithinRealTime(const std::function<bool()>& done) {
  for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

std::atomic<int> g_turns{0};

class LinkOnTheLoop : public looptest::LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    g_turns.store(0);
    dir_ = fs::temp_directory_path() / ("devicefw-linkloop-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (peer_.joinable()) peer_.join();
    link_.reset();
    usb::Stop();
    if (endpoint_) hw::UnregisterDevice("USBHOST");
    fs::remove_all(dir_);
    LoopTest::TearDown();
  }
  void StartLink() {
    link_ = std::make_unique<CLinkManager>();
    ASSERT_TRUE(link_->Start());
    link_->Post(MSG_LINK_START, 0);
    ASSERT_TRUE(WithinRealTime([] { return CurrentUsbPort() != nullptr; }));
  }

  fs::path dir_;
  std::unique_ptr<SensorEndpoint> endpoint_;
  std::unique_ptr<CLinkManager> link_;
  std::thread peer_;
  int peerStatus_ = -1;
  std::string peerOut_;
};

// The plug and the unplug reach the port from another thread; the port thread's notice is all that
// wakes the loop, which takes the redraw request in the turn that waited and then waits again.
TEST_F(LinkOnTheLoop, ThePortThreadsNoticeWakesTheWaitingLoopForOneTurn) {
  endpoint_ = std::make_unique<SensorEndpoint>();
  ASSERT_TRUE(hw::RegisterDevice("USBHOST", endpoint_.get()));
  core->perTurnHook = [](uintptr_t) { g_turns.fetch_add(1); };
  StartLink();
  StartLoop();
  Settle();
  struct Step {
    const char* name;
    uint32_t code, type;
  } steps[] = {{"the sensor interface plugged", USB_EVENT_HOST_ATTACH, LINK_TYPE_STREAMER},
               {"and unplugged", USB_EVENT_ENDED, 0}};
  for (const Step& s : steps) {
    const int turns = g_turns.load(), paints = looptest::Fake().paints.load();
    std::thread os([&] { CurrentUsbPort()->Post(MSG_OS_USB_EVENT, s.code); });
    os.join();
    Settle();
    EXPECT_EQ(s.type, link_->AttachedType()) << s.name;
    EXPECT_EQ(0, core->redrawRequest.load()) << s.name;
    EXPECT_EQ(turns + 1, g_turns.load()) << s.name;
    EXPECT_EQ(paints + 1, looptest::Fake().paints.load()) << s.name << ": the next turn drew";
  }
}

// The sensor interface (streamer.py) on the bus, the OS input pump and the link layer's notice
// listener as the firmware has them: the flag is set while it is plugged, each time.
TEST_F(LinkOnTheLoop, TheAttachedFlagFollowsTheSensorInterfacesPlugAndUnplug) {
  pump = true;
  InstallNoticeListener();
  StartInputPump();
  const std::string socket = (dir_ / "cable").string();
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket, &error)) << error;
  StartLink();
  EXPECT_EQ(0, NetworkAttachedFlag.load());
  peer_ = std::thread([&] {
    peerStatus_ = RunPythonTool(dir_, "streamer.py", "'" + socket + "'",
                                "expect 1 20000\nunplug\nwait 1000\nplug\nexpect 2 20000\nquit\n", &peerOut_);
  });
  const uint8_t bytes[] = {0x11, 0x22, 0x33};
  for (uint32_t plug = 1; plug <= 2; ++plug) {
    ASSERT_TRUE(WithinRealTime([&] { return NetworkAttachedFlag.load() == 1 && link_->AttachCount() == plug; })) << plug;
    EXPECT_EQ(LINK_TYPE_STREAMER, link_->AttachedType()) << plug;
    EXPECT_EQ(3, WriteLink(bytes, 3, LINK_TYPE_STREAMER, nullptr)) << plug;  // the peer's cue to unplug
    ASSERT_TRUE(WithinRealTime([&] { return NetworkAttachedFlag.load() == 0 && link_->AttachedType() == 0; })) << plug;
  }
  peer_.join();
  EXPECT_EQ(0, peerStatus_) << peerOut_;
  const std::string packet = "packet 112233" + std::string(122, '0') + "\n";
  const std::string hello = "hello 0 0000:0000 64 64\n";
  EXPECT_EQ(hello + packet + hello + packet, peerOut_);
}

}  // namespace
}  // namespace linktest

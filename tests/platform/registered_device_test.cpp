// Devices that the layers above register: their names, their open and close hooks (outside the
// OS's lock) and their reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/hw/devices.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"

namespace {

// Checks devices registered by name, using a fake whose hooks count their calls. The first two
// tests register the fixture's device, drive it through the mirel calls or the host reset and read
// the counters. The last test needs no device: it compares the trace line of a failed open.
class HookedDevice : public hw::Device {
 public:
  bool Open() override {
    ++opens;
    return openable;
  }
  void Close() override {
    ++closes;
    // The OS's lock is not held here: another device service goes through.
    nested = mirel::DeviceOpen("\\\\?\\BAT");
    mirel::DeviceClose(nested);
  }
  void Reset() override { ++resets; }
  int32_t Control(uint32_t code, const void*, uint32_t, void*, uint32_t, uint32_t*) override {
    return code == 7 ? 0 : -1;
  }
  bool openable = true;
  int opens = 0, closes = 0, resets = 0;
  mirel::Handle nested = 0;
};

class RegisteredDevice : public ::testing::Test {
 protected:
  void SetUp() override { mirel::host::Reset(); }
  void TearDown() override {
    // The registry was given a pointer to device_, so the name goes before the fixture is
    // destroyed, even when a test stopped early.
    hw::UnregisterDevice("USBHOST");
    mirel::host::Reset();
  }
  HookedDevice device_;
};

TEST_F(RegisteredDevice, OpensThroughItsHookAndClosesOutsideTheLock) {
  EXPECT_EQ(-1, mirel::DeviceOpen("\\\\?\\USBHOST"));
  ASSERT_TRUE(hw::RegisterDevice("UsbHost", &device_));
  // Registered as "UsbHost" and opened as "usbhost": the lookup ignores case.
  mirel::Handle h = mirel::DeviceOpen("\\\\?\\usbhost", static_cast<int32_t>(0x80000000u), 1, 0, 1, 0x40, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(0, mirel::DeviceControl(h, 7, nullptr, 0, nullptr, 0));
  EXPECT_EQ(0, mirel::DeviceClose(h));
  EXPECT_EQ(1, device_.opens);
  EXPECT_EQ(1, device_.closes);
  // A positive handle shows that the open made inside Close() went through.
  EXPECT_GT(device_.nested, 0);
  EXPECT_EQ(-1, mirel::DeviceClose(h));  // closed once
  EXPECT_EQ(1, device_.closes);
  EXPECT_EQ(-1, mirel::DeviceControl(h, 7, nullptr, 0, nullptr, 0));
  // A hook that refuses makes the open return -1, yet it was still called, so opens goes from 1 to
  // 2.
  device_.openable = false;
  EXPECT_EQ(-1, mirel::DeviceOpen("\\\\?\\USBHOST"));
  EXPECT_EQ(2, device_.opens);
}

TEST_F(RegisteredDevice, TheFixedNamesAreNotTakenAndResetReachesTheOthers) {
  for (const char* fixed : {"FACTORY", "back", "BAT", "Indicator", "ARCH"}) EXPECT_FALSE(hw::RegisterDevice(fixed, &device_)) << fixed;
  EXPECT_FALSE(hw::RegisterDevice("", &device_));
  EXPECT_FALSE(hw::RegisterDevice("X", nullptr));
  ASSERT_TRUE(hw::RegisterDevice("USBHOST", &device_));
  mirel::host::Reset();
  // SetUp's reset ran before the registration, so only the one just above counts.
  EXPECT_EQ(1, device_.resets);
  hw::UnregisterDevice("usbhost");
  EXPECT_EQ(nullptr, hw::DeviceByName("USBHOST"));
  mirel::host::Reset();
  EXPECT_EQ(1, device_.resets);
}

TEST_F(RegisteredDevice, TheTraceShowsTheOpenValues) {
  std::string log = ::testing::TempDir() + "registered-device-trace.txt";
  // A log left by an earlier run must not supply the first line, the only one read below.
  std::remove(log.c_str());
  ASSERT_TRUE(mirel::host::SetLogFile(log));
  mirel::host::SetTrace(true);
  mirel::DeviceOpen("\\\\?\\NONE", static_cast<int32_t>(0x80000000u), 1, 0, 1, 0x40, 0);
  mirel::host::SetTrace(false);
  mirel::host::SetLogFile("");
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ("[os 0x102a7] device \"\\\\?\\NONE\" access 0x80000000 share 1 0 creation 1 attributes 0x40 0 -> -1", line);
  std::remove(log.c_str());
}

}  // namespace

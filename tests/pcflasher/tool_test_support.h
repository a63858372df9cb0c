// What the update tool's suites share: a temporary working folder, a clock that passes pauses at
// once and records them, and simulated devices on image drives.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/simulated_device.h"
#include "tools/pcflasher/device_protocol.h"
#include "tools/pcflasher/platform/clock.h"
#include "tools/pcflasher/platform/drives.h"

namespace tooltest {

namespace fs = std::filesystem;

inline const std::string DEVICE_PROGRAM = std::string(DEVICEFW_BINARY_DIR) + "/tests/tools/pcflasher_simdevice";

// Starts the simulated device's own program with `args` and waits for its first line ("listening
// SOCKET" once it answers); its process id.
inline pid_t StartDeviceProgram(const std::vector<std::string>& args, std::string* firstLine) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::vector<char*> argv{const_cast<char*>(DEVICE_PROGRAM.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DEVICE_PROGRAM.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') *firstLine += c;
  ::close(out[0]);
  return pid;
}

// Sends `signal` and waits for the program's end; its exit code, -1 when a signal ended it.
inline int StopDeviceProgram(pid_t pid, int signal = SIGTERM) {
  ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pauses advance the time at once; every pause is kept.
class RecordingClock : public winhost::Clock {
 public:
  void Sleep(uint32_t ms) override {
    std::lock_guard<std::mutex> guard(lock_);
    now_ += ms;
    waits_.push_back(ms);
  }
  uint64_t NowMs() override {
    std::lock_guard<std::mutex> guard(lock_);
    return now_;
  }
  std::vector<uint32_t> Waits() {
    std::lock_guard<std::mutex> guard(lock_);
    return waits_;
  }

 private:
  std::mutex lock_;
  uint64_t now_ = 1000;
  std::vector<uint32_t> waits_;
};

// A fresh folder that is the current directory for the test (socket paths stay short).
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::path("/tmp") / ("pcf-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    winhost::SetClock(&clock_);
  }
  void TearDown() override {
    devices_.clear();  // stops their threads before the clock goes
    winhost::ClearDriveMap();
    winhost::ResetBlockDeviceOps();
    winhost::SetClock(nullptr);
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A device with the tool's identify pair on socket <name>.sock, logging to <name>.log.
  simdevice::SimulatedDevice& AddDevice(const std::string& name, int drives = 1, simdevice::Knobs knobs = {}) {
    simdevice::Config config;
    config.challenge = SIMULATED_DEVICE_IDENTIFY_CHALLENGE;
    config.answer = SIMULATED_DEVICE_IDENTIFY_ANSWER;
    config.wrongAnswer = ~SIMULATED_DEVICE_IDENTIFY_ANSWER;
    config.drives = drives;
    config.knobs = knobs;
    config.logPath = Path(name + ".log");
    config.clockMs = [this] { return clock_.NowMs(); };
    devices_.push_back(std::make_unique<simdevice::SimulatedDevice>(config));
    std::string error;
    EXPECT_TRUE(devices_.back()->Start(Path(name + ".sock"), &error)) << error;
    return *devices_.back();
  }

  // A removable image drive `number` of `size` bytes answered by drive `index` of device `device`
  // (none when empty).
  winhost::DriveMapEntry ImageDrive(int number, const std::string& device, uint32_t index = 0,
                                    size_t size = 64 * 1024) const {
    std::string image = Path("drive" + std::to_string(number) + ".img");
    std::ofstream(image, std::ios::binary) << std::string(size, '\0');
    winhost::DriveMapEntry e;
    e.number = number;
    e.source = image;
    e.removable = true;
    if (!device.empty()) e.device = Path(device + ".sock");
    e.deviceDrive = index;
    return e;
  }

  fs::path dir_, previous_;
  RecordingClock clock_;
  std::vector<std::unique_ptr<simdevice::SimulatedDevice>> devices_;
};

}  // namespace tooltest

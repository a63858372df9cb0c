// What the suites that cable the firmware to a peer of tests/tools share: the OS event pump's part
// for the bus, and running a peer with a script on its standard input.
#pragma once

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/usb_subsystem.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"

namespace linktest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The OS event pump's part for the bus: the notices in the inbox go to the port.
class NoticePump {
 public:
  explicit NoticePump(CUsbPort* port) : port_(port), thread_([this] { Loop(); }) {}
  ~NoticePump() {
    stop_.store(true);
    thread_.join();
  }
  std::string Codes() {
    std::lock_guard<std::mutex> guard(mutex_);
    return codes_;
  }
  // Waits (real time) until the notices seen so far are `codes`.
  bool WaitFor(const std::string& codes, int limitMs = 10000) {
    for (int i = 0; i < limitMs; ++i) {
      if (Codes() == codes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  void Loop() {
    while (!stop_.load()) {
      if (mirel::host::InboxSize() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      mirel::OsMessage m;
      if (mirel::MessageWait(&m) != 0) return;
      if (m.kind != mirel::OSMSG_NOTICE) continue;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        codes_ += static_cast<char>(m.param);
      }
      if (port_) port_->Post(MSG_OS_USB_EVENT, m.param);
    }
  }
  CUsbPort* port_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string codes_;
  std::thread thread_;
};

// Runs a tool of tests/tools with standard input from `input`; its exit code, its output in *out.
inline int RunPythonTool(const fs::path& dir, const std::string& tool, const std::string& arguments,
                         const std::string& input, std::string* out) {
  const std::string name = tool.substr(0, tool.find('.'));
  const fs::path in = dir / (name + "-in.txt"), output = dir / (name + "-out.txt");
  std::ofstream(in) << input;
  std::string cmd = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/" + tool + "' " +
                    arguments + " <'" + in.string() + "' >'" + output.string() + "'";
  int status = std::system(cmd.c_str());
  *out = ReadFile(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

}  // namespace linktest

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
#include "notice_pump.h"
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

// The running firmware with the sensor interface (probesim.py) on its USB host port, the
// data-collection app open and started: the connection and the data reach the interface and come
// back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/spawned.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Spawned;

// The app's Plot view before the interface is there, and the home screen after leaving it.
constexpr char T9_NOT_CONNECTED_HASH[] = "hash aa42b6af";  // at 09:30
constexpr char T9_HOME_HASH[] = "hash 88c26c99";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool WaitForText(const fs::path& file, const std::string& what, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 20) {
    if (ReadText(file).find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A reading of a data frame: the low nibble of the first byte and the second byte.
uint32_t ReadingAt(const std::string& hex, size_t byte) {
  return (std::stoul(hex.substr(2 * byte, 2), nullptr, 16) & 0x0F) << 8 | std::stoul(hex.substr(2 * byte + 2, 2), nullptr, 16);
}

struct InterfaceRun {
  std::string out, trace;
  std::vector<std::string> log;  // the interface's frame log
};

// The firmware on the home screen script with probesim.py (its options given) on the USB host
// port; the frame log goes to build/logs/<logName>.
InterfaceRun RunWithInterface(const std::string& options, const std::string& logName) {
  const fs::path build(DEVICEFW_BINARY_DIR);
  const fs::path dir = fs::temp_directory_path() / ("devicefw-probe-" + std::to_string(::getpid()) + "-" + logName);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directories(build / "pictures");
  fs::create_directories(build / "logs");
  const std::string socket = (dir / "probe").string();
  const fs::path out = dir / "out.txt", trace = dir / "trace.txt", frames = build / "logs" / logName;
  InterfaceRun run;
  {
    Spawned calculator("cd '" + build.string() + "' && exec '" + build.string() +
                       "/host/devicefw' --headless --live-clock --clock 2026-03-14T09:30:00 --trace-os --log '" + trace.string() +
                       "' --flash '" + (dir / "flash").string() + "' --usb-host '" + socket + "' --script '" + DEVICEFW_SOURCE_DIR +
                       "/tests/stats/scripts/t9-home.txt' >'" + out.string() + "' 2>'" + (dir / "err.txt").string() + "'");
    EXPECT_TRUE(WaitForText(out, "hash ", 30000)) << ReadText(dir / "err.txt");
    Spawned peer("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/probesim.py' " + options +
                 " --log '" + frames.string() + "' '" + socket + "' >'" + (dir / "peer.txt").string() + "' 2>&1");
    EXPECT_EQ(0, peer.Wait(60000)) << ReadText(dir / "peer.txt");
    EXPECT_EQ(0, calculator.Wait(60000)) << ReadText(dir / "err.txt");
  }
  run.out = ReadText(out);
  run.trace = ReadText(trace);
  run.log = Lines(ReadText(frames));
  fs::remove_all(dir);
  return run;
}

const std::string HOME_TWICE = std::string(T9_NOT_CONNECTED_HASH) + "\n" + T9_HOME_HASH + "\n";

TEST(ProbeProgram, TheInterfaceStreamsTwoPortsOnceTheAppsStartKeyIsPressed) {
  // Voltage on port 1, pH on port 2.
  const InterfaceRun run = RunWithInterface("--port 1:180 --port 2:850 --wave ramp --seconds 5", "t9-frames.log");
  EXPECT_EQ(HOME_TWICE, run.out) << "the picture at the end is build/pictures/t9-home.png";
  const std::vector<std::string>& log = run.log;
  ASSERT_GT(log.size(), 10u) << run.trace.substr(run.trace.size() > 4000 ? run.trace.size() - 4000 : 0);
  const char* connection[] = {"> BC9E0311", "> BC9E0302", "> BC9E040804", "< BC9E0308", "> BC9E0304"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(connection[i], log[i]) << i;
  EXPECT_EQ(0u, log[5].find("< BC9E3404")) << "the status frame";
  // Two analog ports: gain 1 over each reading, 10836 and 14 sets; the other ports 0F FF.
  EXPECT_EQ("> BC9E21FA01" "10B4" "1352" "0FFF0FFF" "0000000000000000" "00" "0000" "2A54" "0D" "00000000000000", log[6]);
  EXPECT_EQ("< " + log[6].substr(2), log[7]) << "accepted";
  EXPECT_EQ("> BC9E0301", log[8]);
  EXPECT_EQ("< BC9E0301", log[9]);
  // Data frames: 14 sets of two readings, port 1's ramp going up by 5 from set to set.
  int data = 0;
  uint32_t expect = 0;
  for (size_t i = 10; i < log.size(); ++i) {
    if (log[i].rfind("< BC9E3B09", 0) != 0) continue;
    const std::string hex = log[i].substr(2);
    ASSERT_EQ(60u * 2, hex.size()) << i;
    for (size_t s = 0; s < 14; ++s) {
      EXPECT_EQ(expect % 4096, ReadingAt(hex, 4 + 4 * s)) << i;
      EXPECT_EQ((expect + 1000) % 4096, ReadingAt(hex, 6 + 4 * s)) << i;
      expect += 5;
    }
    ++data;
  }
  EXPECT_GT(data, 300) << "about 158 frames a second";
  // The firmware's own trace shows the frames going out and coming back.
  const std::string& t = run.trace;
  EXPECT_NE(std::string::npos, t.find("0x102 bytes bc 9e 03 11 00")) << "the first command, padded to a packet";
  EXPECT_NE(std::string::npos, t.find("0x102 bytes bc 9e 21 fa 01"));
  EXPECT_NE(std::string::npos, t.find("usb: in 64 bytes bc 9e 03 08 00"));
  EXPECT_NE(std::string::npos, t.find("usb: in 64 bytes bc 9e 3b 09"));
}

TEST(ProbeProgram, AnUnpluggedProbeStopsTheRunAndASilentInterfaceIsAskedAgain) {
  // One probe, unplugged after 2.5 s, with every fifth data frame cut short.
  InterfaceRun run = RunWithInterface("--port 3:850 --seconds 4 --unplug 3@2500 --short-every 5", "t9-unplug.log");
  EXPECT_EQ(HOME_TWICE, run.out);
  size_t status = 0, stop = 0;
  for (size_t i = 0; i < run.log.size(); ++i) {
    if (!status && i > 6 && run.log[i].rfind("< BC9E3404", 0) == 0) status = i;
    if (status && run.log[i].rfind("> BC9E0302BC9E0302", 0) == 0) stop = i;
  }
  ASSERT_NE(0u, status) << "the interface reports the removal";
  EXPECT_EQ("< BC9E3404000000000000000000", run.log[status].substr(0, 28));
  EXPECT_NE(0u, stop) << "the run stops with the 32-byte stop";
  EXPECT_EQ(2u + 64, run.log[stop].size());

  // Nothing answers: the restart command goes out again every two seconds.
  run = RunWithInterface("--port 1:180 --silent --seconds 0", "t9-silent.log");
  EXPECT_EQ(HOME_TWICE, run.out);
  int restarts = 0;
  for (const std::string& l : run.log) restarts += l == "> BC9E040804";
  EXPECT_GE(restarts, 3) << "connect plus resends within the run";
  for (const std::string& l : run.log) EXPECT_EQ('>', l[0]) << l;
}

}  // namespace

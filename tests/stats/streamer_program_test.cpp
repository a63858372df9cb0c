// The data-collection app in the running firmware with the sensor interface (probesim.py) on the
// USB host port: started from the home screen, "Start" streams a sine into the traces, key 11
// shows the meters, "Scope" the scope mode; "Stop", "Export" and the export form write the window's
// points into the two-variable app, which opens, and leaving the app stops the interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawned.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Spawned;

// The Plot view before the interface is plugged, and the home screen at the end: the exported
// time column of the two-variable app holds the 100 points of the export.
constexpr char T10_NOT_CONNECTED_HASH[] = "hash aa42b6af";
constexpr char T10_HOME_HASH[] = "hash ba2b5116";
// The home screen after the held keys' export: SIZE of the time column is 103.
constexpr char T10_HELD_SIZE_HASH[] = "hash 7fd66525";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitForText(const fs::path& file, const std::string& what, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 20) {
    if (ReadText(file).find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A frame dump: 320 x 240 RGB555 pixels, two bytes each, little-endian.
struct Frame {
  std::string bytes;
  uint16_t At(int x, int y) const {
    const size_t i = (size_t(y) * 320 + size_t(x)) * 2;
    return i + 1 < bytes.size() ? uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) : 0;
  }
  // Columns 0-319 in which some row of 22 … 230 has the colour (555) of the port 1 trace.
  int ColumnsWithBlue() const {
    int n = 0;
    for (int x = 0; x < 320; ++x)
      for (int y = 22; y < 220; ++y)
        if (At(x, y) == 0x001F) {
          ++n;
          break;
        }
    return n;
  }
};

// Runs the script, then one voltage probe on port 1 streaming a sine until the calculator ends (at
// most 60 s, so that a slow machine still leaves the app while it streams); the script's output.
struct StreamerRun {
  fs::path build{DEVICEFW_BINARY_DIR};
  fs::path dir = fs::temp_directory_path() / ("devicefw-t10-" + std::to_string(::getpid()));
  std::string text;
  explicit StreamerRun(const std::string& script, const fs::path& frames) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(build / "pictures");
    fs::create_directories(build / "logs");
    const std::string socket = (dir / "probe").string();
    const fs::path out = dir / "out.txt";
    {
      Spawned calculator("cd '" + build.string() + "' && exec '" + build.string() +
                         "/host/devicefw' --headless --live-clock --clock 2026-03-14T09:30:00 --flash '" +
                         (dir / "flash").string() + "' --usb-host '" + socket + "' --script '" + DEVICEFW_SOURCE_DIR +
                         "/tests/stats/scripts/" + script + "' >'" + out.string() + "' 2>'" + (dir / "err.txt").string() + "'");
      // The interface is plugged once the Plot view showed itself without it (the first hash).
      EXPECT_TRUE(WaitForText(out, "hash ", 30000)) << ReadText(dir / "err.txt");
      Spawned peer("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR +
                   "/tests/tools/probesim.py' --port 1:180 --wave sine --seconds 60 --log '" + frames.string() + "' '" +
                   socket + "' >'" + (dir / "peer.txt").string() + "' 2>&1");
      EXPECT_EQ(0, calculator.Wait(60000)) << ReadText(dir / "err.txt");
      peer.Wait(20000);
    }
    text = ReadText(out);
  }
  ~StreamerRun() { fs::remove_all(dir); }
};

TEST(StreamerProgram, StartDrawsTheTracesTheMetersShowLiveValuesTheExportFillsAColumnAndLeavingStops) {
  const fs::path build(DEVICEFW_BINARY_DIR);
  const fs::path frames = build / "logs" / "t10-frames.log";
  const StreamerRun run("t10-streamer.txt", frames);
  const std::string& text = run.text;
  EXPECT_EQ(std::string(T10_NOT_CONNECTED_HASH) + "\n" + T10_HOME_HASH + "\n", text)
      << "the pictures are build/pictures/t10-not-connected.png and the home screen at the end";
  const Frame traces{ReadText(build / "logs" / "t10-traces.rgb555")};
  const Frame meters{ReadText(build / "logs" / "t10-meters.rgb555")};
  const Frame scope{ReadText(build / "logs" / "t10-scope.rgb555")};
  // About 2.7 s of the 10 s window, then about 8 s.
  const int early = traces.ColumnsWithBlue();
  EXPECT_GT(early, 60) << "the sine over the window (build/pictures/t10-traces.png)";
  EXPECT_LT(early, 160);
  EXPECT_EQ(0, meters.ColumnsWithBlue()) << "meters, no trace (build/pictures/t10-meters.png)";
  EXPECT_GT(scope.ColumnsWithBlue(), 200) << "build/pictures/t10-scope.png";
  // Leaving the app sends the 32-byte stop after the data started.
  const std::string log = ReadText(frames);
  // The first data frame (code 0x09 after the length byte).
  size_t data = std::string::npos;
  for (size_t at = log.find("< BC9E"); at != std::string::npos; at = log.find("< BC9E", at + 1))
    if (log.compare(at + 8, 2, "09") == 0) {
      data = at;
      break;
    }
  ASSERT_NE(std::string::npos, data) << log.substr(0, 2000);
  EXPECT_NE(std::string::npos, log.find("> BC9E0302BC9E0302", data)) << "the stop";
}

// "+" held steps the export count from 100 to 105 over four quarter seconds of the clock, "-"
// held to 103 until the finger slides onto "Cancel"; the export then writes 103 points.
TEST(StreamerProgram, HeldMinusAndPlusStepTheExportCountEveryQuarterSecond) {
  const StreamerRun run("t10-held.txt", fs::path(DEVICEFW_BINARY_DIR) / "logs" / "t10-held-frames.log");
  EXPECT_EQ(std::string(T10_NOT_CONNECTED_HASH) + "\n" + T10_HELD_SIZE_HASH + "\n", run.text)
      << "build/pictures/t10-export-page.png, t10-held-plus.png, t10-held-minus.png, t10-held-size.png";
}

}  // namespace

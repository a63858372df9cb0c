// The pcflasher program run as a user runs it: headless on a script with its JSON log, or in a
// terminal of tmux.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/pcflasher/engine_test_support.h"
#include "tools/pcflasher/string_table.h"

namespace tooltest {

inline const std::string PROGRAM = std::string(DEVICEFW_BINARY_DIR) + "/tools/pcflasher/program/pcflasher";

class PcflasherProgram : public tooltest::EngineTest {
 protected:
  void TearDown() override {
    winhost::SetModulePath("");
    EngineTest::TearDown();
  }

  // Runs `program` (pcflasher by default) headless on `script` in the test folder, with the
  // variables of env_ ("NAME=VALUE ..."); its exit code, with the log's lines in log_ and standard
  // error in err_.
  int Run(const std::string& script, const std::string& options = "", const std::string& program = PROGRAM) {
    WriteBytes("s.txt", script);
    std::remove(Path("log.jsonl").c_str());
    std::string cmd = "cd '" + dir_.string() + "' && env -u XDG_RUNTIME_DIR -u SUDO_UID -u SUDO_GID " + env_ + " TMPDIR='" + dir_.string() + "' '" +
                      program + "' --headless --script s.txt --log log.jsonl --instant-pauses " + options +
                      " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    err_ = ReadBytes("err.txt");
    log_.clear();
    std::istringstream lines(ReadBytes("log.jsonl"));
    for (std::string line; std::getline(lines, line);) log_.push_back(line);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The index of the first log line from `from` on that holds every piece; -1 when none does.
  int Find(const std::vector<std::string>& pieces, int from = 0) const {
    for (size_t i = size_t(std::max(from, 0)); i < log_.size(); ++i)
      if (std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return log_[i].find(p) != std::string::npos; }))
        return int(i);
    return -1;
  }
  int Count(const std::string& piece) const {
    return int(std::count_if(log_.begin(), log_.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
  }
  std::string env_;

  std::string Log() const {
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all + err_;
  }

  static std::string StatusLine(int window, const std::string& text) {
    return "\"event\":\"text\",\"window\":" + std::to_string(window) + ",\"id\":1066,\"text\":\"" + text + "\"";
  }
  static std::string Message(int id, const char* icon) {
    return "\"event\":\"message\",\"id\":" + std::to_string(id) + ",\"text\":\"" + LoadToolString(id) +
           "\",\"icon\":\"" + icon + "\"";
  }

  void WriteDriveMap(const std::vector<winhost::DriveMapEntry>& entries) {
    std::string text;
    for (const auto& e : entries) {
      text += std::to_string(e.number) + " " + e.source + (e.removable ? " removable" : " fixed");
      if (!e.device.empty()) text += " device=" + e.device + " index=" + std::to_string(e.deviceDrive);
      if (e.failWrites) text += " fail-writes=" + std::to_string(e.failWrites);
      text += "\n";
    }
    WriteBytes("drives.map", text);
  }
  static std::string MapOption() { return "--drive-map drives.map"; }

  // A settings file with these items: "path group address(hex)".
  void WriteSettings(const std::vector<std::string>& items, const std::string& marker = "") {
    std::string text = "[Update Infomation]\r\nUpdateItems=" + std::to_string(items.size()) + "\r\n";
    char key[16];
    for (size_t i = 0; i < items.size(); ++i) {
      std::snprintf(key, sizeof key, "UpdateItem%02zu", i);
      text += std::string(key) + "=" + items[i] + "\r\n";
    }
    text += "[Marker Infomation]\r\nMarkerDrive=1\r\nMarkerOffset=0x3000\r\nMarkerString=" + marker + "\r\n";
    WriteBytes("pcflasher.ini", text);
  }

  std::vector<std::string> log_;
  std::string err_;
};

class PcflasherTerminal : public PcflasherProgram {
 protected:
  void SetUp() override {
    PcflasherProgram::SetUp();
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    server_ = "pcf-" + std::to_string(::getpid());
  }
  void TearDown() override {
    Tmux("kill-server");
    PcflasherProgram::TearDown();
  }
  int Tmux(const std::string& args) const {
    return std::system(("tmux -L " + server_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  void Start(const std::string& options, const std::string& program = PROGRAM) const {
    ASSERT_EQ(Tmux("new-session -d -s t -x 160 -y 40 -c '" + dir_.string() + "' \"'" + program + "' " + options + "\""), 0);
  }
  std::string Capture() const {
    std::string out = Path("pane.txt");
    std::system(("tmux -L " + server_ + " capture-pane -p -t t > '" + out + "' 2>/dev/null").c_str());
    return ReadBytes("pane.txt");
  }
  // Captures until `seen` holds of one (at most ten seconds: the program runs on its own).
  bool CaptureUntil(const std::function<bool(const std::string&)>& seen, std::string* last) const {
    for (int i = 0; i < 500; ++i) {
      *last = Capture();
      if (seen(*last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static std::function<bool(const std::string&)> Shows(const std::string& text) {
    return [text](const std::string& screen) { return screen.find(text) != std::string::npos; };
  }
  // A panel is drawn in several writes: waiting for its first line is not waiting for the rest.
  static std::function<bool(const std::string&)> ShowsAll(const std::vector<std::string>& texts) {
    return [texts](const std::string& screen) {
      for (const std::string& text : texts)
        if (screen.find(text) == std::string::npos) return false;
      return true;
    };
  }
  // Waits for every text, then names each one missing.
  void ExpectShowsAll(const std::vector<std::string>& texts, std::string* screen) const {
    CaptureUntil(ShowsAll(texts), screen);
    for (const std::string& text : texts) EXPECT_NE(screen->find(text), std::string::npos) << text << "\n" << *screen;
  }
  // One item of `size` bytes to a device answering after `delayMs`: ticks Auto update and presses
  // Update.
  void StartSlowUpdate(uint32_t delayMs, size_t size, std::string* screen) {
    simdevice::Knobs slow;
    slow.delayMs = delayMs;
    AddDevice("d", 1, slow);
    WriteDriveMap({ImageDrive(1, "d", 0, 512 * 1024)});
    Source("big.bin", size, 9);
    WriteSettings({"big.bin 0 0"});
    Start(MapOption() + " --instant-pauses");
    ASSERT_TRUE(CaptureUntil(Shows("[ ] Auto update"), screen)) << *screen;
    Tmux("send-keys -t t Space Tab Enter");
  }
  std::string server_;
};

}  // namespace tooltest

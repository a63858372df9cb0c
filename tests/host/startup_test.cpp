// Start-up as the devicefw program runs it headless: the start-progress marker, the clean-start
// key, the resource data, the OS library version and the launch codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-startup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "flash" / "C" / "SYSTEM");
    fs::create_directories(dir_ / "flash" / "C" / "DATA");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Flash(const std::string& rel) const { return dir_ / "flash" / "C" / rel; }
  void Put(const fs::path& p, const std::string& bytes) const {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> DataFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Flash("DATA"))) names.insert(e.path().filename().string());
    return names;
  }
  // Runs the program headless with the script and the OS trace in os.log; the exit code.
  int Run(const std::string& script, const std::string& options = "") {
    Put(dir_ / "s.txt", script);
    fs::remove(dir_ / "os.log");
    std::string cmd = "cd '" + dir_.string() + "' && '" + (program_.empty() ? Binary() : program_) + "' --headless --script s.txt --flash '" +
                      (dir_ / "flash").string() + "' --trace-os --log os.log " + options + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    log_ = Read(dir_ / "os.log");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Binary() { return std::string(DEVICEFW_BINARY_DIR) + "/host/devicefw"; }
  // The resource file lies beside the program, its name with ".DAT" for its extension: these runs
  // use a copy of the program in the test's own folder.
  fs::path DatFile() const { return dir_ / "devicefw.DAT"; }
  void UseProgramCopy() {
    fs::copy_file(Binary(), dir_ / "devicefw", fs::copy_options::overwrite_existing);
    program_ = (dir_ / "devicefw").string();
  }
  std::string Pbits() const {
    std::string ini = Read(Flash("SYSTEM/MYSET.INI"));
    size_t at = ini.find("PBITS=");
    if (at == std::string::npos) return "<none>";
    return ini.substr(at + 6, ini.find_first_of("\r\n", at) - at - 6);
  }
  // Whether the start of the last run, up to its marker 0, opened the file.
  bool StartRead(const std::string& file) const {
    size_t end = log_.find("profile write PBITS=0");
    size_t at = log_.find("open \"" + file + "\"");
    return at != std::string::npos && at < end;
  }
  size_t Count(const std::string& what) const {
    size_t n = 0;
    for (size_t at = log_.find(what); at != std::string::npos; at = log_.find(what, at + 1)) ++n;
    return n;
  }

  fs::path dir_;
  std::string log_, program_;
};

// A fresh flash folder starts with the language list: the first start takes it and goes home.
constexpr const char* LANGUAGE_THEN_HOME = "idle\nkey ENTER\nidle\nkey HOME\nidle\n";
// At home: A := 5, then 7*6 (Ans 42); the state is saved at the power-down.
const std::string ENTRIES = std::string(LANGUAGE_THEN_HOME) + "insert 5\u25B6A\nkey ENTER\nidle\ninsert 7*6\nkey ENTER\nidle\n";
constexpr size_t HEADER_BYTES = 1720, APP_COUNT_AT = 468, HOME_COUNT_AT = 476, A_AT = 216;

std::string Words(std::initializer_list<uint32_t> words) {
  std::string b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b += char(w >> (8 * i));
  return b;
}

// 3 and 4 (a start cut off while or after loading state) load again, marked 5 while loading and 6
// after it; a start that finds 5 or 6 (cut off in that second start too) starts clean: no stored
// state is read, "cas.settings" and "calc.settings" are set aside as ".bad", and the user's programs
// and notes stay. The clean start marks itself 5 and 6 too: cut off, it is made again.
TEST_F(Startup, PbitsIsActedOnAndEndsAtZero) {
  struct Case {
    const char* value;
    bool clean;
    const char* loading;  // the marker written while loading
    const char* loaded;   // and after it
  } cases[] = {
      {"", false, "3", "4"},  {"12abc", false, "3", "4"}, {"0", false, "3", "4"}, {"3", false, "5", "6"},
      {"4", false, "5", "6"}, {"5", true, "5", "6"},      {"6", true, "5", "6"},
  };
  // A user program: an empty 12-byte name table record, no variables, source "1".
  const std::string program = Words({12, 0, 0, 0, 4}) + std::string("1\0\0\0", 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fs::remove_all(Flash("DATA"));
    Put(Flash("SYSTEM/MYSET.INI"), std::string("[ENV]\r\nPBITS=") + c.value + "\r\n");
    Put(Flash("DATA/cas.settings"), "cas");
    Put(Flash("DATA/calc.settings"), "calc");
    Put(Flash("DATA/n1.kvnote"), "note");
    Put(Flash("DATA/P1.kvprgm"), program);
    // The opening turn ends when its wait does: a minute later by the clock.
    ASSERT_EQ(Run("idle\nadvance 70000\nidle\nquit\n"), 0) << Read(dir_ / "err.txt");
    EXPECT_EQ(Pbits(), "0");
    // The loading marker, the loaded one after it, 0 once the idle timer is armed and after the
    // opening turn.
    size_t loading = log_.find(std::string("profile write PBITS=") + c.loading),
           loaded = log_.find(std::string("profile write PBITS=") + c.loaded);
    ASSERT_NE(loading, std::string::npos) << log_;
    ASSERT_NE(loaded, std::string::npos);
    EXPECT_LT(loading, loaded);
    EXPECT_EQ(Count("profile write PBITS=0"), 2u);
    std::set<std::string> files = DataFiles();
    EXPECT_EQ(files.count("cas.settings"), c.clean ? 0u : 1u);
    if (c.clean) {
      EXPECT_EQ(Read(Flash("DATA/cas.settings.bad")), "cas");
      EXPECT_EQ(Read(Flash("DATA/calc.settings.bad")), "calc");
      EXPECT_EQ(log_.find("open \"calc.settings\""), std::string::npos);
    } else {
      EXPECT_NE(log_.find("open \"calc.settings\""), std::string::npos);
    }
    EXPECT_EQ(Read(Flash("DATA/n1.kvnote")), "note");
    EXPECT_EQ(Read(Flash("DATA/P1.kvprgm")), program);
    EXPECT_EQ(files.count("settings"), 1u);  // written afresh (it was missing)
    EXPECT_EQ(log_.find("device \"\\\\?\\ARCH\""), std::string::npos) << log_;  // no storage reset
  }
}

// A start cut off at any step (the marker left at 3 or 4) loses nothing: the next start reads the
// stored state, so the save after it writes the same "calc.settings" (history, A and Ans) as a
// start after a completed one. Only a start cut off in that second loading too starts clean, and
// then the file is kept aside whole.
TEST_F(Startup, AStartCutOffOnceKeepsTheStoredState) {
  ASSERT_EQ(Run(ENTRIES + "key SHIFT\nkey ON\n", "--on-powerdown exit"), 0) << Read(dir_ / "err.txt");
  const std::string stored = Read(Flash("DATA/calc.settings"));
  ASSERT_FALSE(stored.empty());
  const std::string save = "idle\nkey SHIFT\nkey ON\n";
  Put(Flash("SYSTEM/MYSET.INI"), "[ENV]\r\nPBITS=0\r\n");
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  const std::string normal = Read(Flash("DATA/calc.settings"));
  for (const char* marker : {"3", "4"}) {
    SCOPED_TRACE(marker);
    Put(Flash("DATA/calc.settings"), stored);
    Put(Flash("SYSTEM/MYSET.INI"), std::string("[ENV]\r\nPBITS=") + marker + "\r\n");
    ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
    EXPECT_EQ(Read(Flash("DATA/calc.settings")), normal);
    EXPECT_FALSE(fs::exists(Flash("DATA/calc.settings.bad")));
  }
  Put(Flash("DATA/calc.settings"), stored);
  Put(Flash("SYSTEM/MYSET.INI"), "[ENV]\r\nPBITS=5\r\n");
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  EXPECT_EQ(Read(Flash("DATA/calc.settings.bad")), stored);
  EXPECT_NE(Read(Flash("DATA/calc.settings")), normal);
}

// The OS calls of the log, in order, up to and with the first that matches `until`.
std::vector<std::string> OsCalls(const std::string& log, const std::string& until) {
  std::vector<std::string> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Thread creations are not counted by the kill: their place among the calls is a race.
    if (line.rfind("[os ", 0) != 0 || line.find("] thread create") != std::string::npos) continue;
    calls.push_back(line);
    if (line.find(until) != std::string::npos) break;
  }
  return calls;
}

// A call's kind: the service and what it did, the files of a series (the app files, the matrices,
// the lists) named by their extension alone.
std::string CallKind(const std::string& call) {
  std::string kind = call.substr(0, call.find(" -> "));
  size_t open = kind.find('"'), close = kind.rfind('"');
  if (open == std::string::npos || close == open) return kind;
  size_t dot = kind.rfind(".kv", close);
  if (dot != std::string::npos && dot > open) kind.erase(open + 1, dot - open - 1);
  return kind;
}

// A power cut after any OS call of a start, on one flash folder, then a start: the state saved
// after it (home history, A, Ans, every file) is what a start after a completed one saves. Each
// kind of call is cut after once (with DEVICEFW_LONG=1, every call).
TEST_F(Startup, AKillAtAnyStepOfAStartLosesNothing) {
  ASSERT_EQ(Run(ENTRIES + "key SHIFT\nkey ON\n", "--on-powerdown exit"), 0) << Read(dir_ / "err.txt");
  const std::string save = "idle\nkey SHIFT\nkey ON\n";
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  const std::vector<std::string> calls = OsCalls(log_, "profile write PBITS=0");
  ASSERT_NE(calls.back().find("PBITS=0"), std::string::npos) << log_;
  auto files = [&] {
    std::map<std::string, std::string> bytes;
    for (const std::string& f : DataFiles()) bytes[f] = Read(Flash("DATA/" + f));
    return bytes;
  };
  const std::map<std::string, std::string> normal = files();
  const std::string calc = normal.count("calc.settings") ? normal.at("calc.settings") : "";
  ASSERT_GE(calc.size(), HEADER_BYTES);
  EXPECT_EQ(calc[HOME_COUNT_AT], 4);                                // two entries, two results
  EXPECT_NE(calc.substr(A_AT, 8), std::string(8, '\0'));  // A is 5
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  ASSERT_EQ(files(), normal);  // a start and a save change nothing

  const char* longRun = std::getenv("DEVICEFW_LONG");
  const bool every = longRun && *longRun == '1';
  std::set<std::string> kinds;
  for (size_t n = 1; n <= calls.size(); ++n) {
    if (!every && !kinds.insert(CallKind(calls[n - 1])).second) continue;
    SCOPED_TRACE("killed after " + calls[n - 1]);
    EXPECT_EQ(Run("idle\nquit\n", "--kill-after-os-call " + std::to_string(n)), 128 + SIGKILL);
    ASSERT_NE(log_.find("killed after OS call " + std::to_string(n)), std::string::npos) << log_;
    ASSERT_EQ(Run(save, "--on-powerdown exit"), 0) << Read(dir_ / "err.txt");
    EXPECT_EQ(Pbits(), "0");
    EXPECT_TRUE(StartRead("calc.settings"));  // not a clean start
    ASSERT_EQ(files(), normal);
  }
}

// Cut off twice, while or after the second start's loading, the third start is the clean one: it
// reads no stored state and keeps the files aside; the start after it is a normal one. A second
// such recovery keeps what the first set aside.
TEST_F(Startup, KilledTwiceTheNextStartIsCleanAndKeepsTheFilesAside) {
  ASSERT_EQ(Run(ENTRIES + "key SHIFT\nkey ON\n", "--on-powerdown exit"), 0);
  const std::string save = "idle\nkey SHIFT\nkey ON\n";
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  const std::vector<std::string> calls = OsCalls(log_, "profile write PBITS=4");
  size_t loading = 0;
  while (loading < calls.size() && calls[loading].find("PBITS=3") == std::string::npos) ++loading;
  ASSERT_LT(loading, calls.size()) << log_;
  struct Case {
    size_t second;          // the call after which the retry is cut off
    const char* lastCall;   // what that call is
    const char* aside;      // where the stored state goes
  } cases[] = {
      {loading + 2, "open \"calc.settings\"", "calc.settings.bad"},  // while loading again
      {calls.size(), "profile write PBITS=6", "calc.settings.bad2"},  // after loading again
  };
  std::string clean;
  std::map<std::string, std::string> asides;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastCall);
    const std::string stored = Read(Flash("DATA/calc.settings"));
    asides[c.aside] = stored;
    EXPECT_EQ(Run("idle\nquit\n", "--kill-after-os-call " + std::to_string(loading + 2)), 128 + SIGKILL);
    EXPECT_EQ(Pbits(), "3");
    EXPECT_EQ(Run("idle\nquit\n", "--kill-after-os-call " + std::to_string(c.second)), 128 + SIGKILL);
    std::vector<std::string> retry = OsCalls(log_, "killed");
    ASSERT_FALSE(retry.empty());
    EXPECT_NE(retry.back().find(c.lastCall), std::string::npos) << log_;
    ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
    EXPECT_FALSE(StartRead("calc.settings"));
    EXPECT_EQ(Read(Flash(std::string("DATA/") + c.aside)), stored);
    EXPECT_EQ(Pbits(), "0");
    if (clean.empty()) clean = Read(Flash("DATA/calc.settings"));
    EXPECT_EQ(Read(Flash("DATA/calc.settings")), clean);  // A and the history are gone
    EXPECT_NE(clean, stored);
    // The next start loads what the clean one saved.
    ASSERT_EQ(Run("idle\ninsert 6\u25B6B\nkey ENTER\nidle\nkey SHIFT\nkey ON\n", "--on-powerdown exit"), 0);
    EXPECT_TRUE(StartRead("calc.settings"));
  }
  for (const auto& [name, bytes] : asides) EXPECT_EQ(Read(Flash("DATA/" + name)), bytes) << name;
}

// An app record of a 34-unit name (74 bytes, longer than any app record) put before the app
// records of "calc.settings": the start reads over it and restores every later record, so the home
// view shows the same history, and the save after it writes the file without it, byte for byte.
TEST_F(Startup, AnOverLongAppRecordIsReadOverAndEveryLaterRecordIsRestored) {
  ASSERT_EQ(Run(ENTRIES + "insert 8-1\nidle\nkey SHIFT\nkey ON\n", "--on-powerdown exit"), 0) << Read(dir_ / "err.txt");
  const std::string save = "idle\nhash\nkey SHIFT\nkey ON\n";
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0);
  const std::string normal = Read(Flash("DATA/calc.settings")), screen = Read(dir_ / "out.txt");
  ASSERT_NE(screen.find("hash "), std::string::npos);
  ASSERT_GT(normal.size(), HEADER_BYTES);
  auto u32 = [](const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  EXPECT_EQ(u32(normal, HOME_COUNT_AT), 4u);
  // The edit text "8-1" and the two entries are among the text slots.
  EXPECT_NE(normal.find(std::string("8\0-\0" "1\0", 6)), std::string::npos);
  EXPECT_NE(normal.find(std::string("7\0*\0" "6\0", 6)), std::string::npos);

  std::string record = Words({74});
  for (int i = 0; i < 34; ++i) record += std::string("x\0", 2);
  record += std::string("\0\0\7\0\0\0", 6);
  ASSERT_EQ(record.size(), 4u + 74u);
  std::string damaged = normal;
  damaged.insert(HEADER_BYTES, record);
  damaged.replace(APP_COUNT_AT, 4, Words({u32(normal, APP_COUNT_AT) + 1}));
  Put(Flash("DATA/calc.settings"), damaged);
  ASSERT_EQ(Run(save, "--on-powerdown exit"), 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(dir_ / "out.txt"), screen);
  EXPECT_EQ(Read(Flash("DATA/calc.settings")), normal);
}

TEST_F(Startup, ACasSettingsTheCasCannotTakeIsSetAsideAndNothingElseChanges) {
  ASSERT_EQ(Run("idle\nquit\n"), 0);  // the files of a first start
  Put(Flash("DATA/n1.kvnote"), "note");
  std::vector<std::pair<std::string, std::string>> before;
  for (const std::string& f : DataFiles())
    if (f != "cas.settings") before.emplace_back(f, Read(Flash("DATA/" + f)));
  // Two records: a history whose bits word is the real 0.5, and an empty set-up.
  const std::string bad(
      "\x20\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x20\x00\x00\x00\x02\x00\x00\x00"
      "\x00\x00\x00\x00\x07\x00\x00\x00\x01\x00\x00\x00\x00\x00\xE0\x3F\x00\x00\x00\x00",
      40);
  Put(Flash("DATA/cas.settings"), bad);
  ASSERT_EQ(Run("idle\nquit\n"), 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(Flash("DATA/cas.settings.bad")), bad);
  for (const auto& [name, bytes] : before) EXPECT_EQ(Read(Flash("DATA/" + name)), bytes) << name;
  // The start after it is a normal one.
  ASSERT_EQ(Run("idle\nquit\n"), 0);
  EXPECT_EQ(Read(Flash("DATA/cas.settings.bad")), bad);
  for (const auto& [name, bytes] : before) EXPECT_EQ(Read(Flash("DATA/" + name)), bytes) << name;
}

TEST_F(Startup, TheCleanStartKeyHeldAtPowerOn) {
  Put(Flash("DATA/cas.settings"), "cas");
  Put(Flash("DATA/calc.settings"), "calc");
  ASSERT_EQ(Run("idle\nquit\n", "--hold 19"), 0);
  EXPECT_FALSE(fs::exists(Flash("DATA/cas.settings")));
  EXPECT_TRUE(fs::exists(Flash("DATA/calc.settings")));
  EXPECT_EQ(log_.find("open \"calc.settings\""), std::string::npos) << log_;
  // Another held key changes nothing.
  Put(Flash("DATA/cas.settings"), "cas");
  ASSERT_EQ(Run("idle\nquit\n", "--hold ENTER"), 0);
  EXPECT_TRUE(fs::exists(Flash("DATA/cas.settings")));
  EXPECT_NE(log_.find("open \"calc.settings\""), std::string::npos) << log_;
}

TEST_F(Startup, ResourceDataBesideTheProgram) {
  UseProgramCopy();
  // With the data header: the version is logged.
  Put(DatFile(), Words({0xFFFFFFFF, 2, 7, 9, 0x55AA55AA, 0, 0xC0FFEE}) + std::string(52, '\0') + "payload");
  ASSERT_EQ(Run("idle\nquit\n"), 0);
  EXPECT_NE(log_.find("check data format, read header...\n  data version=C0FFEE\n"), std::string::npos) << log_;
  // Without the magic: no version; the start goes on.
  Put(DatFile(), Words({1, 2, 3}));
  ASSERT_EQ(Run("idle\nquit\n"), 0);
  EXPECT_NE(log_.find("check data format, read header...\n"), std::string::npos);
  EXPECT_EQ(log_.find("data version"), std::string::npos);
  // Missing: no check at all, and the calculator starts as ever.
  fs::remove(DatFile());
  ASSERT_EQ(Run("idle\nquit\n"), 0);
  EXPECT_EQ(log_.find("check data format"), std::string::npos);
  EXPECT_NE(log_.find("profile write PBITS=0"), std::string::npos);
}

// The entry's answer is the program's exit code and is printed; no script is run or needed.
TEST_F(Startup, LaunchCodesDoNotStartTheCalculator) {
  struct Case {
    const char* code;
    int result;
  } cases[] = {{"5", 3}, {"1", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(Run("quit 9\n", std::string("--launch-code ") + c.code), c.result);
    EXPECT_EQ(Read(dir_ / "out.txt"), std::string("launch code ") + c.code + ": the entry returned " +
                                          std::to_string(c.result) + "\n");
    EXPECT_EQ(Count("thread create"), 1u) << log_;  // the firmware thread alone
    EXPECT_EQ(log_.find("profile"), std::string::npos);
    EXPECT_EQ(log_.find("option 85"), std::string::npos);
  }
  ASSERT_EQ(Run("idle\nquit\n"), 0);
  // firmware, timer thread, link manager, its USB port, input pump
  EXPECT_EQ(Count("thread create"), 5u) << log_;
}

TEST_F(Startup, TheFrameBufferShowsTheDesktopsFirstFrame) {
  ASSERT_EQ(Run("idle\ndump first.rgb555\nquit\n"), 0) << Read(dir_ / "err.txt");
  EXPECT_NE(log_.find("[DISPLAY] desktop 320x240 on the OS frame buffer\n"), std::string::npos) << log_;
  std::string dump = Read(dir_ / "first.rgb555");
  ASSERT_EQ(dump.size(), 320u * 240u * 2u);
  auto pixel = [&](int x, int y) { return uint16_t(uint8_t(dump[2 * (y * 320 + x)]) | uint8_t(dump[2 * (y * 320 + x) + 1]) << 8); };
  struct Case {
    int x, y;
    uint16_t colour;
    const char* what;
  } cases[] = {
      {0, 40, 0x77DE, "the message window of the first start's language list: light theme colour 308"},
      {40, 120, 0x77DE, "the message window beside the language list"},
      {319, 218, 0x77DE, "the message window's last pixel, just above the soft-key bar"},
      {10, 219, 0x7FFF, "bar top line: the accent colour, colour 307 by default"},
      {52, 230, 0x7FFF, "separator after key 0"},
      {10, 220, 0x0000, "key outline: colour 305"},
      {0, 230, 0x0000, "key 0's left edge"},
      {10, 230, 0x212D, "inside key 0: the light theme's dark key face, row 10 of its strip"},
      {319, 239, 0x0000, "key 5's bottom right corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
}

TEST_F(Startup, APlatformMemoryWarningIsShownOnce) {
  struct Case {
    const char* value;
    const char* line;
  } cases[] = {{"1", "[MSGBOX] Warning: Memory full!\n"}, {"2", "[MSGBOX] Clearing memory\xE2\x80\xA6\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Put(Flash("SYSTEM/MYSET.INI"), std::string("[ENV]\r\nPBITS=") + c.value + "\r\n");
    ASSERT_EQ(Run("idle\nadvance 70000\nidle\nquit\n"), 0);
    EXPECT_EQ(Count(c.line), 1u) << log_;
    EXPECT_EQ(Pbits(), "0");
  }
}

// The warning is a framed box with OK over the first screen; a key closes it. The language list of
// a first start follows, and once it is closed too the screen is the one a start without the
// warning shows.
TEST_F(Startup, TheMemoryWarningBoxClosesOnAKeyAndGivesTheScreenBack) {
  const std::string options = "--clock 2026-03-01T10:00 --freeze";
  const std::string closeLanguageList = "tap 300 230\nidle\n";
  ASSERT_EQ(Run("advance 1000\nidle\n" + closeLanguageList + "hash\nquit\n", options), 0) << Read(dir_ / "err.txt");
  const std::string plain = Read(dir_ / "out.txt");
  ASSERT_EQ(plain.size(), 14u) << plain;
  fs::remove_all(dir_ / "flash");
  fs::create_directories(Flash("DATA"));
  fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  const std::string picture = (fs::path(DEVICEFW_BINARY_DIR) / "pictures" / "u6-memory.png").string();
  Put(Flash("SYSTEM/MYSET.INI"), "[ENV]\r\nPBITS=1\r\n");
  ASSERT_EQ(Run("advance 1000\nidle\nsnap " + picture + "\nhash\nkey ENTER\nidle\n" + closeLanguageList + "hash\nquit\n",
                options),
            0)
      << Read(dir_ / "err.txt");
  EXPECT_EQ(Count("[MSGBOX] Warning: Memory full!\n"), 1u);
  const std::string out = Read(dir_ / "out.txt");
  ASSERT_EQ(out.size(), 28u) << out;
  EXPECT_NE(out.substr(0, 14), plain) << "picture: " << picture;
  EXPECT_EQ(out.substr(14), plain);
}

}  // namespace

// The devicefw program keeps the user's state when it is ended from outside (the window closed,
// Ctrl-C, SIGTERM) and when the disk under its flash folder is full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr size_t BRIGHTNESS_OFFSET = 4;  // in the persistent block at the head of calc.settings

// ON held while key 45 is pressed lowers the brightness by one (from 3 at a fresh start).
const char* kLowerBrightness =
    "idle\n"
    "press ON\n"
    "press 45\n"
    "idle\n"
    "release 45\n"
    "release ON\n"
    "idle\n";

class SaveStateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-save-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Program() { return std::string(DEVICEFW_BINARY_DIR) + "/host/devicefw"; }
  int Brightness(const std::string& calcSettings) const {
    std::string b = Read(calcSettings);
    if (b.size() < BRIGHTNESS_OFFSET + 4) return -1;
    return static_cast<unsigned char>(b[BRIGHTNESS_OFFSET]) | static_cast<unsigned char>(b[BRIGHTNESS_OFFSET + 1]) << 8;
  }

  // Starts devicefw, reads its standard output until a line starts with "hash", sends it the
  // signal and answers its exit code.
  int RunThenSignal(const std::string& arguments, int signal) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      std::string cmd = "cd '" + dir_.string() + "' && exec '" + Program() + "' " + arguments + " 2>err.txt";
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    char line[256];
    bool ready = false;
    while (!ready && std::fgets(line, sizeof line, in)) ready = std::string(line).rfind("hash", 0) == 0;
    if (ready) ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(in);
    return ready && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

// The window closed (the dummy display turns SIGTERM into the window's close), Ctrl-C and SIGTERM
// headless: each leaves calc.settings with the brightness the user set since the start.
TEST_F(SaveStateProgram, EndingFromOutsideSavesAsShiftOnDoes) {
  struct Case {
    const char* mode;
    int signal, code;
  } cases[] = {{"", SIGTERM, 0}, {"--headless", SIGINT, 128 + SIGINT}, {"--headless", SIGTERM, 128 + SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal));
    fs::remove_all(Path("flash"));
    Write("s.txt", std::string(kLowerBrightness) + "hash\nwait 600000\n");
    EXPECT_EQ(RunThenSignal(std::string(c.mode) + " --script s.txt --flash flash", c.signal), c.code) << Read("err.txt");
    EXPECT_EQ(Brightness("flash/C/DATA/calc.settings"), 2);
    EXPECT_EQ(Read("err.txt").find("did not end"), std::string::npos) << Read("err.txt");
  }
}

// A chord holds its keys until the firmware has handled them: ON with 45 dims the screen, Shift
// with ON powers down (and saves, the rename putting the new file in place).
TEST_F(SaveStateProgram, ChordsWithOnAreSeenWithTheOnKeyHeld) {
  Write("s.txt", "idle\nchord ON+45\nchord ON+45\nchord ON+50\nchord SHIFT+ON\n");
  std::string cmd = "cd '" + dir_.string() + "' && '" + Program() +
                    "' --headless --script s.txt --flash flash --on-powerdown exit --trace-os --log os.log 2>err.txt";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("err.txt");
  EXPECT_EQ(Read("err.txt").find("did not end"), std::string::npos) << Read("err.txt");
  EXPECT_EQ(Brightness("flash/C/DATA/calc.settings"), 2);
  EXPECT_NE(Read("os.log").find("rename \"~save.tmp\" \"calc.settings\" -> 0"), std::string::npos);
}

// A real full disk: a small tmpfs as the flash folder, in a mount namespace of the test's own.
TEST_F(SaveStateProgram, ASaveOnAFullDiskKeepsTheOldCalcSettingsByteForByte) {
  Write("down.txt", std::string(kLowerBrightness) + "press SHIFT\npress ON\nidle\n");
  const std::string run = "'" + Program() + "' --headless --script down.txt --flash flash --on-powerdown exit";
  Write("full.sh",
        "set -u\n"
        "mount -t tmpfs -o size=8m devicefw flash || exit 77\n"
        + run + " || exit 3\n"
        "cp flash/C/DATA/calc.settings before || exit 4\n"
        "dd if=/dev/zero of=flash/fill bs=4k 2>/dev/null\n"
        + run + " --trace-os --log os.log || exit 5\n"
        "cp flash/C/DATA/calc.settings after || exit 6\n"
        "ls flash/C/DATA > files.txt\n");
  fs::create_directories(Path("flash"));
  int status = std::system(("cd '" + dir_.string() + "' && unshare -rm sh full.sh >out.txt 2>err.txt").c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 77 || (code != 0 && !fs::exists(Path("before"))))
    GTEST_SKIP() << "no private tmpfs here: " << Read("err.txt");
  ASSERT_EQ(code, 0) << Read("err.txt");
  EXPECT_EQ(Brightness("before"), 2);
  EXPECT_EQ(Read("after"), Read("before"));
  EXPECT_EQ(Read("files.txt").find("~save.tmp"), std::string::npos);
  EXPECT_NE(Read("os.log").find("cannot save calc.settings"), std::string::npos) << Read("os.log");
}

}  // namespace

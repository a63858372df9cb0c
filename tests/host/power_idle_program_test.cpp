// Idle power-off of the whole program in a headless run: 300,000 ms without input powers down.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PowerIdleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-c5-host-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::string& script, const std::string& options) {
    std::ofstream(dir_ / "s.txt") << script;
    std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                      "/host/devicefw' --headless --script s.txt --flash flash --clock 2026-03-14T10:00:00 --freeze " +
                      options + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    std::ifstream in(dir_ / "err.txt");
    std::stringstream s;
    s << in.rdbuf();
    err_ = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  std::string err_;
};

// With the exit mode the program ends at its power-down (code 0); a script that outlives the
// idle time ends with its own quit code.
TEST_F(PowerIdleProgram, AdvanceOfTheIdleTimePowersDown) {
  struct Case {
    const char* script;
    int code;
  } cases[] = {
      {"idle\nadvance 299000\nidle\nquit 7\n", 7},
      {"idle\nadvance 300000\nidle\nquit 7\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(c.code, Run(c.script, "--on-powerdown exit")) << err_;
    EXPECT_EQ(err_.find("did not end"), std::string::npos) << err_;  // the firmware ended in order
    if (c.code == 0) {  // powered down: the state went to the files first
      EXPECT_TRUE(fs::exists(dir_ / "flash" / "C" / "DATA" / "calc.settings"));
    }
  }
}

// The block mode: asleep until woken, then the script goes on.
TEST_F(PowerIdleProgram, WakeAfterPowerDown) {
  EXPECT_EQ(9, Run("idle\nadvance 300000\nwake\nidle\nquit 9\n", "--on-powerdown block")) << err_;
}

}  // namespace

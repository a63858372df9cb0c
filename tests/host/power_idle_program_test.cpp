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

// A quiet day at an idle home: its 288 power-downs, each after the idle time, in a few thousand
// steps of the frozen clock (an actor that woke every second made it more than 86,400), of which
// only those that end a wait wake a thread: the title bar's minute and the link actors' longest
// wait, not the alarm's ten seconds (every step woke every thread once); and the power-downs after
// the first, which change nothing, write no file. The time it takes is the benchmark's to show.
TEST_F(PowerIdleProgram, AQuietDayAdvancesInFewStepsAndItsPowerDownsWriteNothing) {
  ASSERT_EQ(0, Run("idle\nkey ENTER\nidle\nkey HOME\nidle\nquit\n", "")) << err_;  // the language list closed
  ASSERT_EQ(3, Run("idle\nadvance 86400000\nidle\nquit 3\n", "--trace-os --log os.log")) << err_;
  std::ifstream in(dir_ / "os.log");
  std::stringstream s;
  s << in.rdbuf();
  const std::string log = s.str();
  EXPECT_NE(log.find("power down #288\n"), std::string::npos);
  EXPECT_EQ(log.find("power down #289\n"), std::string::npos);
  const std::string said = "[clock] advanced 86400000 ms in ";
  const size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  size_t used = 0;
  const unsigned long steps = std::stoul(log.substr(at + said.size()), &used);
  EXPECT_LT(steps, 86400000ul / 5000) << "one step per five seconds of a quiet day at most";
  EXPECT_GE(steps, 86400000ul / 10000) << "the alarm's handler runs every ten seconds";
  const std::string waking = " steps, ";
  ASSERT_EQ(log.compare(at + said.size() + used, waking.size(), waking), 0);
  const unsigned long wakeUps = std::stoul(log.substr(at + said.size() + used + waking.size()));
  EXPECT_LT(wakeUps, 86400000ul / 25000) << "a thread woken once per 25 seconds of a quiet day at most";
  EXPECT_GE(wakeUps, 86400000ul / 60000) << "the title bar's clock changes every minute";
  const size_t first = log.find("power down #1\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("wb+", first), std::string::npos) << "a power-down that changed nothing wrote a file";
}

}  // namespace

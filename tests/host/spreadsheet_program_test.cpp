// The Spreadsheet's cells typed at the home screen of the headless firmware, and kept across a
// power-down and a restart on the same flash folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SpreadsheetProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-t4-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Pictures());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }
  // The script run on the flash folder "flash" (kept between runs); the hashes printed.
  std::vector<std::string> Run(const std::string& script) {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --flash flash --on-powerdown exit --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(dir_ / "out.txt");
    std::vector<std::string> hashes;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
    return hashes;
  }
  static std::string Line(const std::string& text) { return "insert " + text + "\nkey ENTER\nidle\n"; }
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }

  fs::path dir_;
};

TEST_F(SpreadsheetProgram, CellsTypedAtHomeFollowTheirReferencesAndSurviveARestart) {
  const std::vector<std::string> first =
      Run("advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Spreadsheet\")") + Line("A1:=5") +
          Line("B1:=QUOTE(A1*2)") + Line("B1") + Line("A1:=7") + Line("B1") + "hash\n" + Snap("t4-home.png") +
          "chord SHIFT+ON\n");
  EXPECT_EQ(first, std::vector<std::string>{"hash 25a391a1"});  // 10, then 14
  const std::vector<std::string> second =
      Run("advance 1000\nidle\n" + Line("STARTAPP(\"Spreadsheet\")") + Line("B1") + "hash\n" + Snap("t4-restart.png") + "quit\n");
  EXPECT_EQ(second, std::vector<std::string>{"hash c7dad6b3"});  // B1 answers 14 again
}

}  // namespace

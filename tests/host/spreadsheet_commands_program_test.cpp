// The Spreadsheet's commands typed into the grid of the headless firmware: a STAT1 block beside its
// data, a SUM, and an amortisation schedule.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SpreadsheetCommandsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-t6-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Pictures());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }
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
  // A text typed into the grid (it opens the edit line) and entered; the cursor goes down.
  static std::string Cell(const std::string& text) { return "insert " + text + "\nidle\nkey ENTER\nidle\n"; }
  static std::string Keys(const std::string& name, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key " + name + "\n";
    return s + "idle\n";
  }
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }
  static std::string Start() {
    return "advance 1000\nidle\nkey ENTER\nidle\ninsert STARTAPP(\"Spreadsheet\")\nkey ENTER\nidle\n";
  }

  fs::path dir_;
};

// A1 … A5 = 1 … 5, =STAT1(A1:A5) in C1 fills C1:D16 ("STAT1", the header A, the labels and the
// values); =SUM(A1:A5) in B1 shows 15.
TEST_F(SpreadsheetCommandsProgram, Stat1AndSumTypedIntoTheGrid) {
  std::string script = Start();
  for (int i = 1; i <= 5; ++i) script += Cell(std::to_string(i));
  script += Keys("UP", 5) + Keys("RIGHT", 1) + Cell("=SUM(A1:A5)") + Keys("UP", 1) + Keys("RIGHT", 1) +
            Cell("=STAT1(A1:A5)") + Keys("UP", 1) + "hash\n" + Snap("t6-stat1.png") + "quit\n";
  const std::vector<std::string> hashes = Run(script);
  const std::vector<std::string> expected = {"hash bbf1a228"};
  EXPECT_EQ(hashes, expected);
}

// =AMORT(B1:G1,24,6,10000,-443.206102528) in A1 writes the titled schedule: A1 shows its first
// header, two groups of twelve payments follow, the headers and "Period" with their quotes.
TEST_F(SpreadsheetCommandsProgram, AmortTypedIntoTheGrid) {
  const std::vector<std::string> hashes =
      Run(Start() + Cell("=AMORT(B1:G1,24,6,10000,-443.206102528)") + Keys("UP", 1) + "hash\n" +
          Snap("t6-amort.png") + "quit\n");
  const std::vector<std::string> expected = {"hash 4d5925d8"};
  EXPECT_EQ(hashes, expected);
}

}  // namespace

// Home Settings in the built simulator: Shift+Home opens it, keys set page 1 and page 2, and after
// a power-down the "settings" file is the independent builder's and the header of
// "calc.settings" differs from the one before exactly in the changed fields; a second start shows
// both pages with what was set. Shift+CAS opens the CAS Settings, whose angle reaches the Home
// angle in "calc.settings".
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/oracle.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Page 1: Number Format Fixed with 2 digits, Entry RPN, Integers Octal, decimal mark comma, ±
// on; then page 2: the name "Calc 1", theme Dark, shade 2, the clock box toggled.
constexpr const char* CHANGES =
    "chord SHIFT+HOME\nidle\n"
    "key DOWN\nkey 50\nkey RIGHT\nkey 45\nkey 45\nkey DOWN\nkey 50\nkey 50\nkey DOWN\nkey 45\nkey 45\n"
    "key DOWN\nkey DOWN\nkey DOWN\nkey 50\nkey UP\nkey UP\nkey UP\nkey RIGHT\nkey RIGHT\nkey 27\nidle\n"
    "advance 1000\ntap 185 230\nidle\nadvance 1000\n"
    "key DOWN\ntext Calc 1\nkey ENTER\nidle\n"
    "key DOWN\nkey DOWN\nkey DOWN\nkey 50\nkey RIGHT\nkey 45\nkey 45\nkey UP\nkey UP\nkey UP\n"
    "key RIGHT\nkey RIGHT\nkey RIGHT\nkey 27\nidle\n";
// The form opened afresh, and the frames of page 1 and page 2.
constexpr const char* BOTH_PAGES =
    "chord SHIFT+HOME\nidle\nadvance 1000\nhash\ntap 185 230\nidle\nadvance 1000\nhash\n";

class HomeSettingsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-h8-program-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Run(const std::string& script, const std::string& options = "") {
    std::ofstream((dir_ / "s.txt").string()) << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out_ = Bytes(dir_ / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Data(const char* name) const { return Bytes(dir_ / "flash" / "C" / "DATA" / name); }
  std::vector<std::string> Hashes() const {
    std::vector<std::string> out;
    std::istringstream in(out_);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) out.push_back(line);
    return out;
  }
  fs::path dir_;
  std::string out_;
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

TEST_F(HomeSettingsProgram, ChangesSurviveAPowerDownInBothFiles) {
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0) << Bytes(dir_ / "err.txt");
  const std::string before = Data("calc.settings");
  ASSERT_GE(before.size(), 1720u);
  ASSERT_EQ(Run(std::string("advance 1000\nidle\n") + CHANGES + "key HOME\nidle\n" + BOTH_PAGES + "chord SHIFT+ON\n", "--on-powerdown exit"), 0)
      << Bytes(dir_ / "err.txt");
  // Opened again in the same session the form comes back as it was left: on page 2, the clock box
  // focused; the page key then turns to page 3.
  EXPECT_EQ(Hashes(), (std::vector<std::string>{"hash bf7007d4", "hash 626327f9"}));
  // "settings" as the builder makes it of (English, "Calc 1", dark, shade 2).
  const std::string file = testsupport::TempCaseFile("h8-settings");
  {
    std::ofstream out(file);
    out << R"({"language": 1, "theme": 1, "accent": 2, "name": [67, 97, 108, 99, 32, 49], "ours": ")"
        << Hex(Data("settings")) << "\"}\n";
  }
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/core/oracles/settings_file.py", file, "2c6e3a91");
  std::remove(file.c_str());
  EXPECT_EQ(oracle.exitCode, 0) << oracle.output;
  // The header changed in the changed fields only, and in each of them.
  const std::string after = Data("calc.settings");
  ASSERT_GE(after.size(), 1720u);
  struct Field {
    size_t from, to;  // [from, to)
    const char* name;
  } fields[] = {{8, 12, "decimal mark"}, {20, 24, "format"}, {24, 28, "digits"}, {32, 50, "theme"},
                {472, 476, "flag word"}, {1512, 1576, "name"}, {1699, 1700, "bits"}, {1700, 1701, "base"}};
  std::set<size_t> changed;
  for (size_t i = 0; i < 1720; ++i)
    if (before[i] != after[i]) changed.insert(i);
  for (size_t at : changed) {
    bool inField = false;
    for (const Field& f : fields) inField = inField || (at >= f.from && at < f.to);
    EXPECT_TRUE(inField) << "offset " << at;
  }
  for (const Field& f : fields) {
    bool any = false;
    for (size_t i = f.from; i < f.to; ++i) any = any || changed.count(i);
    EXPECT_TRUE(any) << f.name;
  }
  // A second start opens the form afresh on page 1 and shows both pages with what was set.
  ASSERT_EQ(Run(std::string("advance 1000\nidle\n") + BOTH_PAGES + "quit\n"), 0)
      << Bytes(dir_ / "err.txt");
  EXPECT_EQ(Hashes(), (std::vector<std::string>{"hash 2b2ac7a6", "hash 613c6c86"}));
}

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t w = 0;
  for (size_t i = 0; i < 4; ++i) w |= uint32_t(uint8_t(bytes.at(at + i))) << (8 * i);
  return w;
}

// Shift+CAS (key 10 shifted) shows the CAS Settings; "+" on its first choice picks Degrees, which
// the page stores into the CAS and, last, into the Home angle (block offset 16) that the
// power-down writes.
TEST_F(HomeSettingsProgram, ShiftCasOpensTheCasSettingsWhoseAngleReachesTheHomeAngle) {
  constexpr size_t HOME_ANGLE = 16;
  ASSERT_EQ(Run("advance 1000\nidle\nhash\nchord SHIFT+ON\n", "--on-powerdown exit"), 0) << Bytes(dir_ / "err.txt");
  ASSERT_EQ(Word(Data("calc.settings"), HOME_ANGLE), 0u);  // radians
  const std::vector<std::string> home = Hashes();
  const std::string picture = PicturePath("u16-cas-shift.png");
  ASSERT_EQ(Run("advance 1000\nidle\nchord SHIFT+10\nidle\nadvance 1000\nsnap " + picture +
                    "\nhash\nkey 50\nidle\nkey HOME\nidle\nadvance 1000\nhash\nchord SHIFT+ON\n",
                "--on-powerdown exit"),
            0)
      << Bytes(dir_ / "err.txt");
  const std::vector<std::string> seen = Hashes();
  ASSERT_EQ(seen.size(), 2u) << out_;
  EXPECT_NE(seen[0], home[0]) << "picture: " << picture;  // the form covers the home screen
  EXPECT_EQ(Word(Data("calc.settings"), HOME_ANGLE), 1u) << "picture: " << picture;  // degrees
}

// Two page keys after Shift+Home: the exam-mode page, with the exam keys "Config" and "Start".
TEST_F(HomeSettingsProgram, TheExamPageFollowsPageTwo) {
  const std::string picture = PicturePath("h8-exam.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nchord SHIFT+HOME\nidle\nadvance 1000\ntap 185 230\nidle\n"
                "advance 1000\ntap 185 230\nidle\nadvance 1000\nsnap " + picture + "\nhash\nquit\n"),
            0)
      << Bytes(dir_ / "err.txt");
  EXPECT_EQ(out_, "hash b64ff64e\n") << "picture: " << picture;
}

// Holding ON while pressing key 4 or key 18 opens the same form as Shift+Home, on the same frame.
TEST_F(HomeSettingsProgram, HoldingOnWithKeyFourOrEighteenOpensHomeSettings) {
  std::vector<std::string> frames;
  for (const char* keys : {"chord SHIFT+HOME\n", "press ON\nidle\npress 4\nidle\nrelease 4\nidle\nrelease ON\n",
                           "press ON\nidle\npress 18\nidle\nrelease 18\nidle\nrelease ON\n"}) {
    fs::remove_all(dir_ / "flash");
    ASSERT_EQ(Run(std::string("advance 1000\ntap 300 230\nidle\n") + keys + "idle\nadvance 1000\nhash\nquit\n"), 0)
        << Bytes(dir_ / "err.txt");
    ASSERT_EQ(Hashes().size(), 1u) << out_;
    frames.push_back(Hashes()[0]);
  }
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], frames[0]);
}

}  // namespace

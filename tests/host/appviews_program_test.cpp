// Apps and their views as a new user meets them in the headless firmware: STARTAPP typed at the
// home screen starts every built-in app and a copy, a view the app does not have is refused from
// the View key's chooser and the home screen stays, and Home Settings and the home screen opened
// again come back as they were left. The pictures are written to build/pictures/a1-*.png.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* FRESH_START = "advance 1000\nkey ENTER\nidle\n";
constexpr const char* HOME_FRAME = "hash 708c3fe9";

class AppViewsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("devicefw-a1-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Pictures());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }

  // The script run on the flash folder "flash" (kept between runs of one test); the hashes printed.
  std::vector<std::string> Run(const std::string& script, const std::string& options = "") {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --flash flash " + options + " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("err.txt");
    std::vector<std::string> hashes;
    std::istringstream in(Read("out.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
    return hashes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Snap(const std::string& name) const { return "snap " + (Pictures() / name).string() + "\n"; }

  fs::path dir_;
};

std::string PictureName(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '-';
  return "a1-startapp-" + name + ".png";
}

// The frame right after Enter, without letting time pass: no refusal icon is up, the history holds
// the entry and its 1, the title names the app.
TEST_F(AppViewsProgram, StartAppTypedAtTheHomeScreenStartsEveryApp) {
  struct Case {
    const char* name;
    const char* frame;
  };
  const Case cases[] = {
      {"Function", "hash 002b58a9"},           {"Solve", "hash 5548cec5"},
      {"Zevuruzuro 1Riv", "hash 172094fb"},    {"Zirudurozi 2Rev", "hash 98836905"},
      {"Inference", "hash 7d9bdd46"},          {"Parametric", "hash a3837b38"},
      {"Polar", "hash 9f48e3a9"},              {"Sequence", "hash 18ea885e"},
      {"Finance", "hash 9409337e"},            {"Linear Solver", "hash 523b7e38"},
      {"Triangle Solver", "hash d4f9a341"},    {"Dizazi Vodadoze", "hash b68ce23e"},
      {"Ravuvirev Aravedid", "hash 71d18643"}, {"Rudi Zudivide", "hash cbf00401"},
      {"DedeRizuzovo", "hash 63cf84b6"},       {"Geometry", "hash 23dae74e"},
      {"Spreadsheet", "hash db44e092"},        {"Razedevi Vivoduzo", "hash 9195e274"},
      // A copy of Function kept under its own name, and a name no app has (0, Function stays).
      {"MyFn", "hash 418044e0"},               {"Nope", "hash c9a22ce2"},
  };
  // The first start writes the built-in apps' files; the copy is Function's three files renamed.
  Run(std::string(FRESH_START) + "chord SHIFT+ON\n", "--on-powerdown exit");
  const fs::path data = dir_ / "flash" / "C" / "DATA";
  for (const char* kind : {".kvapp", ".kvappnote", ".kvappprgm"})
    fs::copy_file(data / (std::string("&Function") + kind), data / (std::string("MyFn") + kind));
  const fs::path kept = dir_ / "kept";
  fs::copy(dir_ / "flash", kept, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "flash");
    fs::copy(kept, dir_ / "flash", fs::copy_options::recursive);
    const std::vector<std::string> hashes =
        Run(std::string("advance 1000\nidle\ninsert STARTAPP(\"") + c.name + "\")\nidle\nkey ENTER\nidle\nhash\n" +
            Snap(PictureName(c.name)) + "quit\n");
    EXPECT_EQ(hashes, std::vector<std::string>{c.frame});
  }
}

TEST_F(AppViewsProgram, AViewTheAppDoesNotHaveIsRefusedAndTheHomeScreenStays) {
  // Function is current on a fresh start; the chooser's first row is "Split Screen: Plot Detail".
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "key 9\nidle\n" + Snap("a1-views-chooser.png") + "key ENTER\nidle\nhash\n" +
          Snap("a1-views-refused.png") + "advance 1000\nidle\nhash\n" + Snap("a1-views-after.png") + "quit\n");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0], "hash 56bab19f");  // the refusal icon over the home screen
  EXPECT_EQ(hashes[1], HOME_FRAME);
}

TEST_F(AppViewsProgram, HomeSettingsOpenedAgainComesBackOnThePageItWasLeftOn) {
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "chord SHIFT+HOME\nidle\nadvance 1000\nhash\ntap 185 230\nidle\nadvance 1000\nhash\n" +
          "key HOME\nidle\nhash\nchord SHIFT+HOME\nidle\nadvance 1000\nhash\n" + Snap("a1-homesettings-again.png") +
          "quit\n");
  const std::vector<std::string> expected = {"hash e98bb1cd", "hash 802c2322", HOME_FRAME, "hash 802c2322"};
  EXPECT_EQ(hashes, expected);
}

TEST_F(AppViewsProgram, TheHomeScreenLeftWhileTypingComesBackWithTheEntry) {
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "text 2+3\nidle\nadvance 500\nidle\nhash\nchord SHIFT+HOME\nidle\nadvance 1000\n" +
          "key HOME\nidle\nadvance 500\nidle\nhash\n" + Snap("a1-home-again.png") + "key ENTER\nidle\nhash\n" +
          Snap("a1-home-again-result.png") + "quit\n");
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0], "hash c0cdee27");  // "2+3" in the entry line
  EXPECT_EQ(hashes[1], hashes[0]);
  EXPECT_EQ(hashes[2], "hash f3eff146");  // 2+3 and 5 in the history
}

}  // namespace

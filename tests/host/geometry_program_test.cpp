// The Geometry app in the headless firmware: its Plot Setup form's two pages, a range typed into
// it, and the window kept across a power-down and a restart on the same flash folder; its Plot view
// over an app file holding a figure.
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

class GeometryProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-geometry-" + std::to_string(::getpid()));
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
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\nhash\n"; }
  static std::string Start() { return "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Geometry\")"); }
  static std::string PlotSetupKeys() { return "chord SHIFT+6\nidle\n"; }

  fs::path dir_;
};

TEST_F(GeometryProgram, PlotSetupShowsBothPagesAndKeepsATypedRangeAcrossARestart) {
  const std::vector<std::string> first =
      Run(Start() + PlotSetupKeys() + Snap("y1-setup1.png") + Line("-3") + Snap("y1-setup1-typed.png") +
          "tap 160 230\nidle\n" + Snap("y1-setup2.png") + "key HOME\nidle\nkey ESC\nidle\n" + Line("Xmin") + Line("Xmax:=1E6") +
          Line("Xmin") + Snap("y1-home.png") + "chord SHIFT+ON\n");
  // The form's first page, -3 stored into X min, the second page, then Xmin and 990000 at home
  // (Xmax:=1E6 keeps the width). The app's start went on to its Plot view, so the entry line
  // still holds STARTAPP: Esc clears it.
  EXPECT_EQ(first, (std::vector<std::string>{"hash 87188225", "hash f4dc9715", "hash 81573029", "hash 75b656d1"}));
  const std::vector<std::string> second =
      Run(Start() + PlotSetupKeys() + Snap("y1-setup-restart.png") + "quit\n");
  // X Rng 990000 to 1000000 again; the Plot view the app opened on first made its scales equal.
  EXPECT_EQ(second, std::vector<std::string>{"hash bbce7a57"});
}

TEST_F(GeometryProgram, ThePlotViewShowsTheFigureOfTheAppFileAndFollowsTheCursorAndZoom) {
  // A flash folder made by a first start, then the app file of a triangle, its circumcircle and a
  // slider put in its place.
  Run("advance 1000\nidle\nchord SHIFT+ON\n");
  fs::copy_file(fs::path(DEVICEFW_SOURCE_DIR) / "tests" / "host" / "fixtures" / "y2-figure.kvapp",
                dir_ / "flash" / "C" / "DATA" / "&Geometry.kvapp", fs::copy_options::overwrite_existing);
  const std::vector<std::string> hashes =
      Run(Start() + Snap("y2-plot.png") + "press RIGHT\nadvance 1000\nrelease RIGHT\nidle\nkey 50\nidle\n" +
          Snap("y2-zoom.png") + "quit\n");
  // The figure on the default window, the cursor at (143, 101); then the cursor held right and a
  // zoom in about it.
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash 7a155f2d", "hash e516b689"}));
}

}  // namespace

// A program's drawing typed on the home screen of the built simulator: FREEZE keeps it on the
// screen through idle turns until the next key, and it is the frame the same commands draw on a
// fresh desktop in-process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "language/cmds/graphicslinks.h"
#include "runner/langrunner.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/graphicscommands.h"
#include "ui/plotviews/grobtargets.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DRAWING = "RECT_P();PIXON_P(10,20,#FF0000h);LINE_P(0,0,319,218,#00FF00h);ARC_P(160,110,50);FREEZE";

class HomeDrawing : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dir_ = fs::temp_directory_path() / ("devicefw-drawing-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    WindowTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  int Run(const std::string& script) {
    std::ofstream(Path("s.txt")) << script;
    std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                      "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash --script s.txt "
                      ">out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    out_ = Bytes("out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static uint16_t Pixel(const std::string& frame, int x, int y) {
    return uint16_t(uint8_t(frame[2 * (y * 320 + x)]) | uint8_t(frame[2 * (y * 320 + x) + 1]) << 8);
  }
  fs::path dir_;
  std::string out_;
};

TEST_F(HomeDrawing, AFrozenDrawingStaysUntilTheNextKeyAndIsTheInProcessFrame) {
  const std::string drawn = PicturePath("l11-home-frozen.png"), after = PicturePath("l11-home-after.png");
  // The typed line is taken before Enter comes: the entry line's text events and the Enter key
  // handled in one dispatch would leave that dispatch not idle, which clears the flag again.
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ndump home.rgb555\ninsert " + std::string(DRAWING) +
                "\nidle\nkey ENTER\nidle\nsnap " + drawn + "\ndump frozen.rgb555\nhash\nadvance 120000\nidle\nidle\nhash\n"
                "key ESC\nidle\nsnap " + after + "\ndump after.rgb555\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  const std::string home = Bytes("home.rgb555"), frozen = Bytes("frozen.rgb555"), back = Bytes("after.rgb555");
  ASSERT_EQ(frozen.size(), 320u * 240u * 2u);
  ASSERT_EQ(back.size(), frozen.size());
  EXPECT_EQ(Pixel(frozen, 10, 20), 0x7C00);
  EXPECT_EQ(Pixel(frozen, 0, 0), 0x03E0);
  EXPECT_EQ(Pixel(frozen, 319, 218), 0x03E0);
  // The title bar and the soft keys are covered by the cleared screen.
  EXPECT_NE(Pixel(home, 5, 5), Pixel(frozen, 5, 5));
  EXPECT_EQ(Pixel(frozen, 5, 230), Pixel(frozen, 200, 200));
  const std::string frozenHash = out_.substr(0, 14);
  // The same through idle turns two minutes later (the title clock would have ticked); the next
  // key paints the home screen.
  ASSERT_EQ(out_.size(), 3 * 14u) << out_;
  EXPECT_EQ(out_.substr(14, 14), frozenHash);
  EXPECT_NE(out_.substr(28, 14), frozenHash);
  EXPECT_EQ(Pixel(back, 5, 5), Pixel(home, 5, 5));
  EXPECT_EQ(Pixel(back, 5, 230), Pixel(home, 5, 230));

  // In-process on a fresh desktop with its soft-key bar.
  UseCore();
  Cmenu* bar = new Cmenu(desktop);
  core->menuBar = bar;
  InstallGraphicsCommandLinks();
  EXPECT_EQ(RunLanguageLine(std::u16string(DRAWING, DRAWING + std::strlen(DRAWING))), u"1");
  char hash[16];
  std::snprintf(hash, sizeof hash, "hash %08x\n", RootHash(desktop));
  EXPECT_EQ(frozenHash, hash) << "picture: " << drawn;
  ReleaseGraphicObjects();
  InstallGraphicsLinks({});
  core->menuBar = nullptr;
  delete bar;
}

}  // namespace

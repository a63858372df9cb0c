// Apps and their views as a new user meets them in the headless firmware: STARTAPP typed at the
// home screen starts every built-in app and a copy, a view the app does not have is refused from
// the View key's chooser and the home screen stays, and Home Settings and the home screen opened
// again come back as they were left. The pictures are written to build/pictures/a1-*.png.
#include <gtest/gtest.h>

#include "headless_fixture.h"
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
constexpr const char* HOME_FRAME = "hash 9f30c14b";

class AppViewsProgram : public hosttest::HeadlessProgramTest {
 protected:
  AppViewsProgram() : HeadlessProgramTest("a1") {}
  std::string Snap(const std::string& name) const { return "snap " + (Pictures() / name).string() + "\n"; }
};

std::string PictureName(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '-';
  return "a1-startapp-" + name + ".png";
}

// The frame right after Enter, without letting time pass: no refusal icon is up, the history holds
// the entry and its 1, the title names the app; Function (and its copy), Solve, Inference,
// Parametric, Polar, Sequence and Razedevi Vivoduzo open their Symbolic view, the two solvers and
// Finance start in their Numeric view's form, the two statistics apps in their data editor, Geometry
// and DedeRizuzovo in their Plot view.
TEST_F(AppViewsProgram, StartAppTypedAtTheHomeScreenStartsEveryApp) {
  struct Case {
    const char* name;
    const char* frame;
  };
  const Case cases[] = {
      {"Function", "hash a84600c9"},           {"Solve", "hash 2a8f9622"},
      {"Zevuruzuro 1Riv", "hash 3ec4f217"},    {"Zirudurozi 2Rev", "hash c8eb2404"},
      {"Inference", "hash 77427a2b"},          {"Parametric", "hash a0ac682d"},
      {"Polar", "hash bde19f84"},              {"Sequence", "hash 31f59359"},
      {"Finance", "hash 9e719d87"}, /* its form */ {"Linear Solver", "hash cee0cb9f"},
      {"Triangle Solver", "hash 986a81ca"},    {"Dizazi Vodadoze", "hash 3fe6f5a3"},
      {"Ravuvirev Aravedid", "hash 6c1d2dd5"}, {"Rudi Zudivide", "hash 68bc0c0f"},
      {"DedeRizuzovo", "hash aa42b6af"}, /* its Plot view */ {"Geometry", "hash 6802cf60"}, /* its Plot view */
      {"Spreadsheet", "hash a4bb37c3"},  /* its grid */ {"Razedevi Vivoduzo", "hash 28a474a5"},
      // A copy of Function kept under its own name, and a name no app has (0, Function stays).
      {"MyFn", "hash 5e2ece60"},               {"Nope", "hash 78a1b108"},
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

// Every view an app's chooser lists is now one it has (a row without an open hook is refused, as
// the app list's suite shows); from the chooser, the two-variable app's split plot without data
// says why over the plot, and its OK leaves the empty plot.
TEST_F(AppViewsProgram, AChosenViewWithoutDataSaysWhyAndOkLeavesItEmpty) {
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "insert STARTAPP(\"Zirudurozi 2Rev\")\nkey ENTER\nidle\nkey 9\nidle\n" + Snap("a1-views-chooser.png") + "key ENTER\nidle\nhash\n" +
          Snap("a1-views-refused.png") + "key ENTER\nidle\nadvance 1000\nidle\nhash\n" + Snap("a1-views-after.png") + "quit\n");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0], "hash 0c2ac773");  // "S1 - Error: Insufficient statistics data"
  EXPECT_EQ(hashes[1], "hash 2f5e6a5a");  // the plot without points
}

TEST_F(AppViewsProgram, HomeSettingsOpenedAgainComesBackOnThePageItWasLeftOn) {
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "chord SHIFT+HOME\nidle\nadvance 1000\nhash\ntap 185 230\nidle\nadvance 1000\nhash\n" +
          "key HOME\nidle\nhash\nchord SHIFT+HOME\nidle\nadvance 1000\nhash\n" + Snap("a1-homesettings-again.png") +
          "quit\n");
  const std::vector<std::string> expected = {"hash 94e3617d", "hash 5f594905", HOME_FRAME, "hash 5f594905"};
  EXPECT_EQ(hashes, expected);
}

TEST_F(AppViewsProgram, TheHomeScreenLeftWhileTypingComesBackWithTheEntry) {
  const std::vector<std::string> hashes =
      Run(std::string(FRESH_START) + "text 2+3\nidle\nadvance 500\nidle\nhash\nchord SHIFT+HOME\nidle\nadvance 1000\n" +
          "key HOME\nidle\nadvance 500\nidle\nhash\n" + Snap("a1-home-again.png") + "key ENTER\nidle\nhash\n" +
          Snap("a1-home-again-result.png") + "quit\n");
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0], "hash 2f711085");  // "2+3" in the entry line
  EXPECT_EQ(hashes[1], hashes[0]);
  EXPECT_EQ(hashes[2], "hash 1c530fe4");  // 2+3 and 5 in the history
}

// The catalogues and editors of the system rows, each moved away from where it opens, left with
// Home and opened again as a user would (the editors through their catalogue's Enter): each shows
// the frame it was left with.
TEST_F(AppViewsProgram, TheCataloguesAndEditorsOpenedAgainComeBackAsTheyWereLeft) {
  struct Case {
    const char* name;
    std::string setup, open, move;
    const char* left;  // the frame left and the frame shown again
  };
  const std::string matrix = "insert [[1,2,3],[4,5,6],[7,8,9]]\u25B6M1\nkey ENTER\nidle\n";
  const std::string list = "insert {1,2,3,4,5,6,7,8,9,10,11,12,13,14}\u25B6L1\nkey ENTER\nidle\n"
                           "insert {5,6}\u25B6L2\nkey ENTER\nidle\n";
  std::string downNine;
  for (int i = 0; i < 9; ++i) downNine += "key DOWN\n";
  const Case cases[] = {
      // Scrolled down to the last row and back up: the scroll stays, which the remembered row alone
      // would not give back.
      {"matrix-catalogue", "", "chord SHIFT+37\nidle\n", downNine + "key UP\nkey UP\nkey UP\nidle\n", "hash e29830b9"},
      {"matrix-editor", matrix, "chord SHIFT+37\nidle\nkey ENTER\nidle\n",
       "key DOWN\nkey DOWN\nkey RIGHT\nidle\n", "hash 471c3395"},
      {"list-catalogue", list, "chord SHIFT+32\nidle\n", downNine + "key UP\nkey UP\nkey UP\nkey UP\nidle\n",
       "hash 70874b46"},
      {"list-editor", list, "chord SHIFT+32\nidle\nkey ENTER\nidle\n",
       downNine + "key DOWN\nkey DOWN\nkey DOWN\nidle\n",
       "hash db3e9020"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "flash");
    const std::string name = std::string("a1-again-") + c.name;
    const std::vector<std::string> hashes =
        Run(std::string(FRESH_START) + c.setup + c.open + "hash\n" + Snap(name + "-opened.png") + c.move + "hash\n" +
            Snap(name + "-left.png") + "key HOME\nidle\nhash\n" + c.open + "hash\n" + Snap(name + "-again.png") +
            "quit\n");
    ASSERT_EQ(hashes.size(), 4u);
    EXPECT_NE(hashes[1], hashes[0]) << "moved away from where it opens";
    EXPECT_EQ(hashes[1], c.left);
    EXPECT_NE(hashes[2], hashes[1]) << "left for the home screen";
    EXPECT_EQ(hashes[3], hashes[1]) << "shown again as it was left";
  }
}

}  // namespace

namespace {

// Shift+Symb in Function opens the app-modes page as the current view; the angle chosen there is
// the app's (AAngle reads it back), and the page comes back as it was left. The same key in Linear
// Solver, started in its own form, opens its own Symbolic Setup page, which stays.
TEST_F(AppViewsProgram, ShiftSymbOpensTheAppModesPageAndItsChangesAreTheApps) {
  const std::vector<std::string> hashes = Run(
      std::string(FRESH_START) + "chord SHIFT+1\nidle\nhash\n" + Snap("a6-symbsetup.png") +
      "tap 78 230\nidle\nkey DOWN\nkey DOWN\nkey ENTER\nidle\nhash\n" + Snap("a6-symbsetup-degrees.png") +
      "key ESC\nidle\nkey HOME\nidle\nhash\ntext AAngle\nkey ENTER\nidle\nhash\n" + Snap("a6-symbsetup-aangle.png") +
      "chord SHIFT+1\nidle\nhash\nkey HOME\nidle\n" + "insert STARTAPP(\"Linear Solver\")\nkey ENTER\nidle\nhash\nchord SHIFT+1\nidle\nhash\n" + Snap("a6-symbsetup-linear.png") +
      "advance 1000\nidle\nhash\nquit\n");
  ASSERT_EQ(hashes.size(), 8u);
  EXPECT_EQ(hashes[0], "hash 66f6d3fe");  // the page, "Angle Measure: System"
  EXPECT_EQ(hashes[1], "hash a91aaa5f");  // "Degrees" chosen
  EXPECT_EQ(hashes[2], "hash 9eb865b1");  // left, the page deleted: home, the status area in degrees
  EXPECT_EQ(hashes[3], "hash 2c61855c");  // AAngle = 2
  EXPECT_EQ(hashes[4], hashes[1]) << "the page comes back with Degrees on its angle field";
  EXPECT_EQ(hashes[5], "hash cee0cb9f");  // Linear Solver started in its form, as its STARTAPP row
  EXPECT_EQ(hashes[6], "hash 881dd2cb");  // "Linear Solver Symbolic Setup", Angle Measure: System
  EXPECT_EQ(hashes[7], hashes[6]);
}

}  // namespace

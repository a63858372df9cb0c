// The relation app's plot gallery as a user meets it in the headless firmware: from the Plot
// view's Menu, "Visit Plot Gallery" opens scene 1 with its number column; typing 2 then 1 scrolls
// to scene 21; "Save" with a new name opens the new app's Plot view on the same picture. The
// pictures are written to build/pictures/g8-*.png; each frame has its golden hash.
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace gallery_program {

std::string SoftKey(int key) {
  return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
}
// The 50 ms scroll steps, one at a time, then the rooms' drawing.
std::string Scroll(int ms) {
  std::string s;
  for (int t = 0; t < ms; t += 50) s += "advance 50\nidle\n";
  return s + "advance 100\nidle\n";
}

class GalleryProgram : public hosttest::HeadlessProgramTest {
 protected:
  GalleryProgram() : HeadlessProgramTest("gallery") {}
};

// The app started with one relation in V1 and its Plot view open.
std::string PlotView() {
  return "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Razedevi Vivoduzo\")\nkey ENTER\nidle\n"
         "insert X^2+Y^2<4\nkey ENTER\nidle\nkey HOME\nidle\nkey ESC\nidle\n"
         "insert STARTVIEW(1)\nkey ENTER\nidle\nadvance 1000\nidle\n";
}

TEST_F(GalleryProgram, SceneOneThenTwentyOneThenSavedAsAnApp) {
  const std::string script =
      PlotView() +
      // The caption's Menu gives the view's keys, their Menu the third row; keys 4 and 5 are the
      // gallery's.
      SoftKey(6) + SoftKey(6) + Snap("g8-menu.png") + "hash\n" + SoftKey(4) + Scroll(0) +
      Snap("g8-scene1.png") + "hash\n" +
      // 2 then 1 within a second: scene 21, twenty bands on.
      "key 43\nidle\nadvance 100\nidle\nkey 42\nidle\n" + Scroll(9600) + Snap("g8-scene21.png") + "hash\n" +
      // "Save", a new name, OK: the new app's Plot view.
      "tap 291 230\nidle\nadvance 600\nidle\ninsert Gcds\nkey ENTER\nidle\n" + Snap("g8-save.png") + "hash\n" +
      "key ENTER\nidle\nadvance 2000\nidle\n" + Snap("g8-saved.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // The third row with "Visit Plot Gallery"; scene 1 (rings and a diamond) under its number;
  // scene 21's gcd pattern; the form "Select New App Name" with "Gcds"; the Plot view of Gcds, whose
  // long draw showed the busy sign and painted it away again.
  const std::vector<std::string> golden = {"hash 30c116af", "hash 4c9a216f", "hash 425cdcc5", "hash 36789294",
                                           "hash 109b1a26"};
  EXPECT_EQ(hashes, golden);
}

// Enter leaves for the Plot view; a drag up flicks on to scene 2.
TEST_F(GalleryProgram, ADragFlicksOnAndEnterLeaves) {
  const std::string script = PlotView() + SoftKey(6) + SoftKey(6) + SoftKey(4) + Scroll(0) +
                             "drag 160 150 160 110 100\nidle\n" + Scroll(600) + Snap("g8-drag.png") + "hash\n" +
                             "key ENTER\nidle\nadvance 1000\nidle\n" + Snap("g8-left.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // Scene 2's parabolas; the Plot view of V1 again.
  const std::vector<std::string> golden = {"hash f5649d04", "hash 53ee2dfd"};
  EXPECT_EQ(hashes, golden);
}

}  // namespace gallery_program

// The three explorers as a user meets them in the headless firmware: started by STARTAPP, in
// explore mode and in a test with a fixed tick and a seeded generator. Each scenario's frame has
// its golden hash; the pictures go to build/pictures/g7-*.png (and, on a mismatch, beside them
// as *-actual.png).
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

class ExplorersProgram : public hosttest::HeadlessProgramTest {
 protected:
  ExplorersProgram() : HeadlessProgramTest("g7") {}
};

// Soft key k of the bar (keys of 53 pixels along the bottom 21 rows).
// A tap right after another lift is ignored by the touch guard: some time passes first.
std::string SoftKey(int k) { return "advance 300\nidle\ntap " + std::to_string(53 * k + 26) + " 230\nidle\n"; }

TEST_F(ExplorersProgram, EachExplorerOpensInExploreModeAndInASeededTest) {
  struct Case {
    const char* picture;
    const char* app;
    std::string steps;  // after the start
    const char* golden;
  };
  const Case cases[] = {
      {"g7-lin", "Dizazi Vodadoze", "", "hash 3fe6f5a3"},
      // "Test" at the fixed tick: a line asked; "Check" with Y=X: wrong, the user's line, then half a
      // second later the target's, "Try #1" and "Incorrect".
      {"g7-lin-test", "Dizazi Vodadoze", SoftKey(4) + SoftKey(3) + "advance 520\nidle\n", "hash 4311c22a"},
      {"g7-trig", "Rudi Zudivide", "", "hash 68bc0c0f"},
      // "Test" with the seeded generator: the target curve drawn, the reference dotted, the
      // equation form with a under the cursor; "Check" at once: "Try #1" and "Wrong Answer!".
      {"g7-trig-test", "Rudi Zudivide", SoftKey(4) + SoftKey(3), "hash 62fbdc85"},
      // h 1 (graph moved right), v down 2: Y=X²-2X-1 with its two roots.
      {"g7-quad", "Ravuvirev Aravedid", "key 8\nidle\nkey 12\nidle\nkey 12\nidle\n", "hash f2bcda4b"},
      // "Test" (Easy), a up to 2, "Check": wrong, "Try #1", "Incorrect", the target drawn too.
      {"g7-quad-test", "Ravuvirev Aravedid", SoftKey(4) + "key 2\nidle\n" + SoftKey(3), "hash 1e0c1096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    fs::remove_all(dir_ / "flash");
    const std::string snap = (Pictures() / (std::string(c.picture) + ".png")).string();
    const std::vector<std::string> hashes =
        Run(std::string("advance 1000\nkey ENTER\nidle\ninsert RANDSEED(7)\nidle\nkey ENTER\nidle\ninsert STARTAPP(\"") +
                c.app + "\")\nidle\nkey ENTER\nidle\n" + c.steps + "hash\nsnap " + snap + "\nquit\n",
            "--tick-start 19212");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0], c.golden);
    if (hashes[0] != c.golden) fs::copy_file(snap, Pictures() / (std::string(c.picture) + "-actual.png"),
                                             fs::copy_options::overwrite_existing);
  }
}

}  // namespace

// The two-variable statistics app in the headless firmware: its columns typed at the home screen,
// the fit computed and used from Home, and its Symbolic view opened from a program line.
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

class Stat2VarProgram : public hosttest::HeadlessProgramTest {
 protected:
  Stat2VarProgram() : HeadlessProgramTest("t2") {}
  std::vector<std::string> Run(const std::string& script) { return HeadlessProgramTest::Run(script, "--on-powerdown exit"); }
};

TEST_F(Stat2VarProgram, TheFitAtHomeAndTheSymbolicView) {
  const std::vector<std::string> hashes =
      Run("advance 1000\nidle\nkey ENTER\nidle\n" + Line("C1:={1,2,3,4}") + Line("C2:={3,5,7,9}") +
          Line("STARTAPP(\"Zirudurozi 2Rev\")") + "key HOME\nidle\nkey ESC\nidle\n" + Line("Do2VStats(S1)") +
          Line("PredY(10)") + Line("PredX(21)") + Line("Corr") + Line("Resid()") + Line("S1") + "hash\n" +
          Snap("t2-home.png") + Line("STARTVIEW(0)") + "hash\n" + Snap("t2-symb-firmware.png") +
          // A quadratic chosen for S1 by its store, seen in the view at once.
          "key HOME\nidle\nkey ESC\nidle\n" + Line("S1Type:=8") + Line("Do2VStats(S1)") + Line("STARTVIEW(0)") +
          "hash\n" + Snap("t2-quadratic.png") + "quit\n");
  // Do2VStats 1, PredY(10) 21, PredX(21) 10, Corr 1, Resid {0,0,0,0}, S1 {C1,C2,2*X+1}; the view
  // shows "Type1: Linear" and "Fit1: 2*X+1", then "Quadratic" with its fitted equation.
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0], "hash fa0f8514");
  EXPECT_EQ(hashes[1], "hash 2810b362");
  EXPECT_EQ(hashes[2], "hash 69987188");
}

}  // namespace

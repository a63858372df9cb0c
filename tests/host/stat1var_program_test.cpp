// The one-variable statistics app in the headless firmware: its columns and results typed at the
// home screen, and its Symbolic view opened from a program line.
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

class Stat1VarProgram : public hosttest::HeadlessProgramTest {
 protected:
  Stat1VarProgram() : HeadlessProgramTest("t1") {}
  std::vector<std::string> Run(const std::string& script) { return HeadlessProgramTest::Run(script, "--on-powerdown exit"); }
};

TEST_F(Stat1VarProgram, ResultsAtHomeAndTheSymbolicView) {
  const std::vector<std::string> hashes =
      Run("advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") + "key HOME\nidle\nkey ESC\nidle\n" +
          Line("D1:={1,2,3,4,5}") + Line("MeanX") + Line("Q\xE2\x82\x81") + Line("sX") + Line("Do1VStats(H1)") +
          "hash\n" + Snap("t1-home.png") + Line("STARTVIEW(0)") + "hash\n" + Snap("t1-symb-firmware.png") +
          // A frequency typed into H1's frequency field, read back at home.
          "key RIGHT\nidle\n" + Line("3") + "key HOME\nidle\nkey ESC\nidle\n" + Line("H1") + "hash\n" +
          Snap("t1-freq.png") + "quit\n");
  // MeanX 3, Q1 1.5, sX 1.58113883008, Do1VStats 1; H1 = D1 with its frequency field and Plot1;
  // then H1 reads {D1,3}.
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0], "hash 71d2d861");
  EXPECT_EQ(hashes[1], "hash 5a26eec6");
  EXPECT_EQ(hashes[2], "hash 808667ea");
}

}  // namespace

// The Inference app as a user meets it in the headless firmware: started by STARTAPP, the Numeric
// view's "Calc" and its results, the test's plot with the P-value area, the rejection region with
// α stepped down, and the interval's plot after the Symbolic view chose it. Every frame hashed is also written to
// build/pictures/t8-*.png.
#include "headless_fixture.h"

namespace inferenceprogram {

constexpr const char* START = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Inference\")\nidle\nkey ENTER\nidle\n";
constexpr const char* NUMERIC = "key 11\nidle\n";
constexpr const char* PLOT = "key 6\nidle\n";
constexpr const char* SYMBOLIC = "key 1\nidle\n";
// Soft keys 0 and 5, half a second apart so that no two taps make a double tap.
constexpr const char* KEY0 = "advance 500\nidle\ntap 26 230\nidle\n";
constexpr const char* KEY5 = "advance 500\nidle\ntap 295 230\nidle\n";

class InferenceProgram : public hosttest::HeadlessProgramTest {
 protected:
  InferenceProgram() : HeadlessProgramTest("t8") {}
  static std::string Frame(const std::string& picture) { return "advance 500\nidle\nhash\n" + Snap(picture); }
};

TEST_F(InferenceProgram, TheDefaultTestIsCalculatedPlottedAndItsLevelStepped) {
  const std::string script = std::string(START) + NUMERIC + KEY5 + Frame("t8-results.png") + KEY5 + PLOT +
                             Frame("t8-test.png") + KEY0 + "key 12\nidle\nkey 12\nidle\n" +
                             Frame("t8-test-alpha.png") + SYMBOLIC +
                             // "Choose" on the method, then its second item, the confidence interval.
                             "advance 500\nidle\ntap 79 230\nidle\nkey 12\nidle\nkey ENTER\nidle\n" + PLOT +
                             Frame("t8-interval.png") + "quit\n";
  const std::vector<std::string> hashes = Run(script);
  const std::vector<std::string> expected = {
      "hash 42fe8fff",
      "hash 9228a460",
      "hash d46490db",
      "hash bab381a0",
  };
  EXPECT_EQ(hashes, expected);
}

}  // namespace inferenceprogram

// The Solve app as a user meets it in the headless firmware: started by STARTAPP, its equations
// typed into the Symbolic view, "Solve" in the Numeric view for one equation (X^2=4 from X = 1)
// and for two (X+Y=3, X-Y=1), and the Plot view of X^2=4 with its two sides. The Numeric view's
// page, row and chosen variables outlive leaving it and a power-down. The pictures are written to
// build/pictures/g2-*.png; each frame has its golden hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

constexpr const char* SOLVE_FRESH_START = "advance 1000\nkey ENTER\nidle\n";

class SolveProgram : public hosttest::HeadlessProgramTest {
 protected:
  SolveProgram() : HeadlessProgramTest("g2") {}
  static std::string Frame(const std::string& picture) {
    return "advance 600\nidle\nhash\nsnap " + (Pictures() / picture).string() + "\n";
  }
  // A soft key, with time for the bar to take the touch.
  static std::string SoftKey(int key) { return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n"; }
  // The hashes against the golden ones; on a mismatch each picture is kept as <name>-actual.png.
  static void ExpectFrames(const std::vector<std::string>& hashes, const std::vector<std::string>& golden,
                           const std::vector<std::string>& pictures) {
    EXPECT_EQ(hashes, golden);
    if (hashes == golden) return;
    for (const std::string& p : pictures) {
      const std::filesystem::path shown = Pictures() / p;
      std::error_code ignored;
      std::filesystem::copy_file(shown, Pictures() / (shown.stem().string() + "-actual.png"),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  // STARTAPP("Solve") opens its Symbolic view: the equations typed there one line after another.
  static std::string Equations(const std::vector<std::string>& equations) {
    std::string s = Line("STARTAPP(\"Solve\")");
    for (size_t k = 0; k < equations.size(); ++k) s += (k ? "key DOWN\nidle\n" : "") + Line(equations[k]);
    return s;
  }
};

// STARTAPP typed into a numeric view's entry line takes that view away while the line is still
// its own: the new app opens and nothing is stored into the gone view (it was read after it was
// freed).
TEST_F(SolveProgram, StartingTheAppFromAnotherAppsNumericViewEntryOpensIt) {
  const auto hashes = Run("idle\nkey ENTER\nidle\nkey 11\nidle\ninsert STARTAPP(\"Solve\")\nkey ENTER\nidle\n"
                          "snap " + (Pictures() / "g2-from-numview.png").string() + "\nhash\n");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0], "hash 2a8f9622");  // the Solve Symbolic view, as STARTAPP from home opens it
}

TEST_F(SolveProgram, OneEquationSolvedThenItsTwoSidesPlotted) {
  const std::string script = std::string(SOLVE_FRESH_START) + Equations({"X^2=4"}) + "key HOME\nidle\n" + Line("X:=1") +
                             Line("STARTVIEW(2)") + SoftKey(6) + Frame("g2-num.png") + SoftKey(3) +
                             Frame("g2-info.png") + "key ENTER\nidle\nkey HOME\nidle\n" + Line("STARTVIEW(1)") +
                             Frame("g2-plot.png") + "quit\n";
  // X = 2 in the field; "X : 2" and "Zero"; the parabola and the line y = 4 over X.
  ExpectFrames(Run(script), {"hash 701df0c2", "hash 1945a9b5", "hash 4f54e7af"},
               {"g2-num.png", "g2-info.png", "g2-plot.png"});
}

TEST_F(SolveProgram, TwoEquationsSolvedTogether) {
  const std::string script = std::string(SOLVE_FRESH_START) + Equations({"X+Y=3", "X-Y=1"}) + "key HOME\nidle\n" +
                             Line("X:=0") + Line("Y:=0") + Line("STARTVIEW(2)") + SoftKey(6) + Frame("g2-two.png") +
                             "quit\n";
  // Both checked, X = 2 and Y = 1.
  ExpectFrames(Run(script), {"hash a4d43955"}, {"g2-two.png"});
}

// Y's check box cleared on the second row; the view left and opened again, then a power-down and a
// restart on the same flash folder: the same row, the same check marks, the same frame.
TEST_F(SolveProgram, TheRowAndTheChosenVariablesOutliveLeavingAndAPowerDown) {
  const std::string open = "key HOME\nidle\n" + Line("STARTVIEW(2)") + "advance 600\nidle\n";
  const std::vector<std::string> first =
      Run(std::string(SOLVE_FRESH_START) + Equations({"X+Y=3", "X-Y=1"}) + open + "key DOWN\nidle\nkey LEFT\nidle\n" +
              SoftKey(2) + Frame("g2-unchecked.png") + open + Frame("g2-kept.png") + "chord SHIFT+ON\nidle\n",
          "--on-powerdown exit");
  const std::vector<std::string> second =
      Run("advance 1000\nidle\nkey HOME\nidle\n" + Line("STARTAPP(\"Solve\")") + open + Frame("g2-restarted.png") +
              "chord SHIFT+ON\nidle\n",
          "--on-powerdown exit");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], first[1]);
  ExpectFrames(first, {"hash 22788191", "hash bb462fdd"}, {"g2-unchecked.png", "g2-kept.png"});
}

}  // namespace

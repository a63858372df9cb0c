// The Linear Solver and the Triangle Solver as a user meets them in the headless firmware: started
// by STARTAPP at the home screen, coefficients and parts typed into their forms, the size menu, the
// solve and the second triangle. Every frame hashed is also written to build/pictures/g4-*.png.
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

class SolverAppsProgram : public hosttest::HeadlessProgramTest {
 protected:
  SolverAppsProgram() : HeadlessProgramTest("g4") {}
  // The frame's hash, and the frame written as a picture.
  static std::string Frame(const std::string& picture) {
    return "advance 500\nidle\nhash\nsnap " + (Pictures() / picture).string() + "\n";
  }
  static std::string Type(const std::vector<std::string>& values) {
    std::string s;
    // A negative number through the sign key.
    for (const std::string& v : values)
      s += (v[0] == '-' ? "key 27\ntext " + v.substr(1) : "text " + v) + "\nkey ENTER\nidle\n";
    return s;
  }
};

TEST_F(SolverAppsProgram, TheLinearSolverSolvesTheTypedSystemIntoXYAndZ) {
  const std::string script =
      std::string(FRESH_START) + "insert STARTAPP(\"Linear Solver\")\nidle\nkey ENTER\nidle\n" +
      Frame("g4-linear-empty.png") + Type({"1", "1", "1", "6", "1", "-1", "0", "0", "0", "0", "1", "3"}) +
      Frame("g4-linear.png") +
      // The home variables hold the solution (the home entry line keeps STARTAPP: Esc clears it).
      "key HOME\nidle\nadvance 1000\nidle\nkey ESC\nidle\ntext X\nkey ENTER\nidle\ntext Y\nkey ENTER\nidle\ntext Z\nkey ENTER\nidle\n" +
      Frame("g4-linear-home.png") +
      // The Num key opens the form again; the size menu: 2x2 and back to 3x3 (a13 and a23 now 0).
      "key 11\nidle\n" + Frame("g4-linear-again.png") + "tap 79 230\nidle\n" + Frame("g4-linear-2x2.png") +
      "tap 132 230\nidle\n" + Frame("g4-linear-back.png") + "quit\n";
  // Empty form, solved, home X Y Z, the form again, 2x2, 3x3 with a13 = a23 = 0.
  const std::vector<std::string> expected = {"hash cee0cb9f", "hash a84a22c4", "hash d81a7bc0",
                                             "hash a84a22c4", "hash 1c15065a", "hash 84694baf"};
  EXPECT_EQ(Run(script), expected);
}

TEST_F(SolverAppsProgram, TheTriangleSolverCompletesTheAmbiguousCaseAndOffersTheSecondTriangle) {
  const std::string script =
      std::string(FRESH_START) + "insert STARTAPP(\"Triangle Solver\")\nidle\nkey ENTER\nidle\n" +
      Frame("g4-triangle-empty.png") + Type({"3", "5"}) + "tap 250 44\nidle\n" + Type({"30"}) +
      "advance 500\nidle\ntap 132 230\nidle\n" + Frame("g4-triangle.png") + "tap 238 230\nidle\n" +
      Frame("g4-triangle-alt.png") + "tap 238 230\nidle\n" + Frame("g4-triangle-first.png") + "quit\n";
  // Empty form, the first triangle, the second one, the first again.
  const std::vector<std::string> expected = {"hash 986a81ca", "hash 5ce92a53", "hash a234404a", "hash 5ce92a53"};
  EXPECT_EQ(Run(script), expected);
}

// LSystem stored at Home, a power-down, a restart: LSolution answers from the kept block, and the
// app file written at the second power-down is the first one byte for byte.
TEST_F(SolverAppsProgram, TheLinearSystemSurvivesAPowerDownAndARestart) {
  const std::string file = "flash/C/DATA/&Linear Solver.kvapp";
  Run(std::string(FRESH_START) + "insert STARTAPP(\"Linear Solver\")\nidle\nkey ENTER\nidle\n" +
          "key HOME\nidle\nadvance 1000\nidle\nkey ESC\nidle\ninsert LSystem:=[[1,1,3],[1,-1,1]]\nidle\n" +
          "key ENTER\nidle\nchord SHIFT+ON\nidle\n",
      "--on-powerdown exit");
  const std::string first = Read(file);
  ASSERT_EQ(first.size(), 140u);  // the header, the state record of 112 bytes and its length
  // Header word count 0 and type 4, then 2 dimensions, 2 rows, 3 columns.
  EXPECT_EQ(first.substr(28, 16), std::string("\0\0\x04\0\x02\0\0\0\x02\0\0\0\x03\0\0\0", 16));
  const std::vector<std::string> hashes =
      Run("advance 1000\nidle\ninsert LSolution\nidle\nkey ENTER\nidle\n" + Frame("g4-linear-restart.png") +
              "chord SHIFT+ON\nidle\n",
          "--on-powerdown exit");
  EXPECT_EQ(hashes, std::vector<std::string>{"hash 35455b93"});
  EXPECT_EQ(Read(file), first);
}

}  // namespace

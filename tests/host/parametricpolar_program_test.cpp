// The Parametric and Polar apps as a user meets them in the headless firmware: X1(T) = COS(T) and
// Y1(T) = SIN(T) typed into the Symbolic view, plotted over T 0 … 2π as a circle, traced along it
// and tabulated; R1(θ) = 1 over θ 0 … 2π on the same window draws the same circle (checked pixel
// by pixel against the parametric one), R1(θ) = 2·SIN(3θ) the three-petal rose, traced and
// tabulated; an empty parameter range keeps the plot from opening with its message. The pictures
// are build/pictures/g3-*.png; each frame has its golden hash.
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

class ParametricPolarProgram : public hosttest::HeadlessProgramTest {
 protected:
  ParametricPolarProgram() : HeadlessProgramTest("g3pp") {}
  // A key, then time for the firmware to take it before the next one.
  static std::string Key(const std::string& key) { return "key " + key + "\nidle\nadvance 300\nidle\n"; }
  // From the app's view to the home screen with an empty entry line, the line run, and back to view.
  static std::string AtHome(const std::vector<std::string>& lines, int view) {
    std::string s = "key HOME\nidle\nkey ESC\nidle\n";
    for (const std::string& l : lines) s += Line(l);
    return s + Line("STARTVIEW(" + std::to_string(view) + ")") + "advance 600\nidle\n";
  }
  // The window of the two circles (equal scales), labels off, and the parameter over 0 … 2π.
  static std::string CircleWindow(const std::string& p) {
    return AtHome({"Xmin:=-3.3", "Xmax:=3.3", "Ymin:=-2.2", "Ymax:=2.2", "Labels:=0", p + "max:=2*π",
                   p + "step:=π/72"},
                  1);
  }
  bool SameCurve(const std::string& a, const std::string& b) const {
    const std::string check = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR +
                              "/tests/host/same_curve_check.py' '" + (Pictures() / a).string() + "' '" +
                              (Pictures() / b).string() + "'";
    return std::system(check.c_str()) == 0;
  }
};

const char* const FRESH_START = "advance 1000\nkey ENTER\nidle\n";

TEST_F(ParametricPolarProgram, ACircleAndARoseArePlottedTracedAndTabulated) {
  std::string script = std::string(FRESH_START) + Line("STARTAPP(\"Parametric\")") +
                       // X1 on the first line of the pair, Y1 on the line below it.
                       "text COS(T)\nidle\n" + Key("ENTER") + Key("DOWN") + "text SIN(T)\nidle\n" + Key("ENTER") +
                       Snap("g3-param-symb.png") + "hash\n" + CircleWindow("T") + Snap("g3-param.png") + "hash\n";
  for (int i = 0; i < 6; ++i) script += Key("RIGHT");  // six steps of π/72 from T = 0
  script += Snap("g3-param-trace.png") + "hash\n" + AtHome({}, 2) + Snap("g3-param-num.png") + "hash\n" +
            // Polar: R1 = 1 on the same window, then the rose.
            AtHome({"STARTAPP(\"Polar\")"}, 0) + "text 1\nidle\n" + Key("ENTER") + Snap("g3-polar-symb.png") +
            "hash\n" + CircleWindow("θ") + Snap("g3-polar.png") + "hash\n" +
            AtHome({"R1:=\"2*SIN(3*θ)\""}, 1) + Snap("g3-polar-rose.png") + "hash\n";
  for (int i = 0; i < 4; ++i) script += Key("RIGHT");  // θ = 4π/72
  script += Snap("g3-polar-trace.png") + "hash\n" + AtHome({}, 2) + Snap("g3-polar-num.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // Parametric: X1 and Y1 checked; the circle; T = 6π/72 traced; the table over T, X1 beside Y1. Polar: R1
  // checked; the circle; the rose; θ = 4π/72 traced; the table over θ.
  const std::vector<std::string> golden = {"hash fda92c8d", "hash e84c941a", "hash cd4b38e5",
                                           "hash 1178266a", "hash 06a6e3ea", "hash 6d178cc2",
                                           "hash 66f320b3", "hash 9d9f9d71", "hash 22bc0103"};
  EXPECT_EQ(hashes, golden);
  EXPECT_TRUE(SameCurve("g3-param.png", "g3-polar.png"));
}

// Tmin = Tmax and θmin = θmax: the Plot view shows the range's message instead of a plot, and its
// OK opens the Plot Setup form. (The message's frame is not pinned: one pixel of its box's corner
// differs between runs.)
TEST_F(ParametricPolarProgram, AnEmptyParameterRangeIsRefusedWithItsMessage) {
  const std::string script = std::string(FRESH_START) + Line("STARTAPP(\"Parametric\")") +
                             AtHome({"X1:=\"COS(T)\"", "Y1:=\"SIN(T)\"", "Tmax:=5", "Tmin:=5"}, 1) +
                             Snap("g3-param-range.png") + Key("ENTER") + Snap("g3-param-range-setup.png") + "hash\n" +
                             AtHome({"STARTAPP(\"Polar\")"}, 0) + AtHome({"R1:=\"θ\"", "θmax:=0"}, 1) +
                             Snap("g3-polar-range.png") + Key("ENTER") + Snap("g3-polar-range-setup.png") +
                             "hash\nquit\n";
  const std::vector<std::string> golden = {"hash a6fb0a0f", "hash e3abdc00"};
  EXPECT_EQ(Run(script), golden);
}

}  // namespace

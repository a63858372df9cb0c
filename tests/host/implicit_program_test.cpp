// The relation app as a user meets it in the headless firmware: started with STARTAPP, the disc
// X^2+Y^2<4 and the region Y>SIN(X) typed into V1 and V2 in the Symbolic view (checked as they
// are stored), the Plot view (labels off) shades both; Menu, "Tracing", "Edge" puts the cursor
// on the circle and the right arrow walks along it. A relation without a relation sign is refused
// when plotted. The pictures are written to build/pictures/g5-*.png; each frame has its golden
// hash. The Num Setup form refuses a step of 0 and a zoom of 1. The Numeric view's Edge and
// intercept tables are filled in to the end (g6-*.png).
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace relation_program {

std::string SoftKey(int key) {
  return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
}
std::string Key(const std::string& key) { return "key " + key + "\nidle\nadvance 300\nidle\n"; }

class ImplicitProgram : public hosttest::HeadlessProgramTest {
 protected:
  ImplicitProgram() : HeadlessProgramTest("implicit") {}
};

// The app started, the relations typed into V1, V2 … one line each.
std::string Define(const std::vector<std::string>& relations) {
  std::string s = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Razedevi Vivoduzo\")\nkey ENTER\nidle\n";
  for (size_t i = 0; i < relations.size(); ++i) {
    if (i) s += "key DOWN\nidle\n";
    s += "insert " + relations[i] + "\nkey ENTER\nidle\n";
  }
  // Home's entry line still holds the STARTAPP line: Esc clears it.
  return s + "key HOME\nidle\nkey ESC\nidle\ninsert Labels:=0\nkey ENTER\nidle\ninsert STARTVIEW(1)\nkey ENTER\nidle\n" +
         "advance 1000\nidle\n";
}

TEST_F(ImplicitProgram, DiscAndRegionPlottedThenTheEdgeTraced) {
  std::string script = Define({"X^2+Y^2<4", "Y>SIN(X)"}) + Snap("g5-plot.png") + "hash\n" +
                       // The caption's Menu gives the view's keys, their Menu the trace menus.
                       SoftKey(6) + SoftKey(6) + Snap("g5-menu.png") + "hash\n" + SoftKey(1) +
                       // "Tracing" opens on "Inside": one row down is "Edge".
                       Key("DOWN") + Key("ENTER") + "advance 1000\nidle\n" + Snap("g5-edge.png") + "hash\n" +
                       Key("RIGHT") + Key("RIGHT") + "advance 1000\nidle\n" + Snap("g5-edge-walk.png") +
                       "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // The disc over the region; the trace menus' keys with "Visit Plot Gallery"; the cursor on the
  // circle; two steps on.
  const std::vector<std::string> golden = {"hash 5ca146e8", "hash 2cd5f53b", "hash 5e451f2b",
                                           "hash f624b067"};
  EXPECT_EQ(hashes, golden);
}

// The view keys' "Defn" opens the definition pop-up over the plot; edited to a wider disc and
// confirmed, the relation is drawn again from the new definition.
TEST_F(ImplicitProgram, TheDefinitionEditedInThePopupIsPlotted) {
  const std::string script = Define({"X^2+Y^2<4"}) + SoftKey(6) + SoftKey(5) + Snap("a10-relation-popup.png") +
                             "hash\n" + SoftKey(1) + Key("DEL") + "text 9\nidle\n" +
                             Snap("a10-relation-popup-edit.png") + "hash\n" + SoftKey(6) + "advance 1000\nidle\n" +
                             Snap("a10-relation-popup-stored.png") + "hash\nquit\n";
  // The pop-up viewing X²+Y²<4; editing X²+Y²<9; the disc of radius 3 under the viewing keys.
  const std::vector<std::string> golden = {"hash b41771ec", "hash 1811049f", "hash fccf38ef"};
  EXPECT_EQ(Run(script), golden);
}

// View 6, the split screen: the plot beside its table, the split keys with "←Plot".
TEST_F(ImplicitProgram, TheSplitScreenPlotsBesideTheTable) {
  // The Views chooser (STARTVIEW(7)) on its first row, "Split Screen: Plot Detail".
  std::string script = Define({"X^2+Y^2<4"});
  script.replace(script.find("STARTVIEW(1)"), 12, "STARTVIEW(7)");
  script += Key("ENTER") + "advance 1000\nidle\n";
  const std::vector<std::string> hashes =
      Run(script + Snap("g5-split.png") + "hash\n" + SoftKey(6) + Snap("g5-split-keys.png") + "hash\nquit\n");
  // The disc in both halves under the trace read-out; the split keys.
  const std::vector<std::string> golden = {"hash 8a0463d3", "hash 230d5f1d"};
  EXPECT_EQ(hashes, golden);
}

TEST_F(ImplicitProgram, ARelationWithoutARelationSignIsRefused) {
  const std::vector<std::string> hashes =
      Run(Define({"X+Y"}) + Snap("g5-refused.png") + "hash\nquit\n");
  // "Error: Not an open sentence" over the plot.
  const std::vector<std::string> golden = {"hash 7734c19d"};
  EXPECT_EQ(hashes, golden);
}

TEST_F(ImplicitProgram, NothingCheckedSaysSo) {
  const std::vector<std::string> hashes =
      Run(Define({}) + Snap("g5-none.png") + "hash\nquit\n");
  // "No open sentences checked."
  const std::vector<std::string> golden = {"hash 191d8a86"};
  EXPECT_EQ(hashes, golden);
}

// Num Setup: a step of 0 and then a zoom of 1 are refused with their messages.
TEST_F(ImplicitProgram, NumSetupRefusesAZeroStepAndAZoomOfOne) {
  const std::string start = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Razedevi Vivoduzo\")\nkey ENTER\nidle\n";
  const std::string script = start + "key HOME\nidle\ninsert STARTVIEW(5)\nkey ENTER\nidle\nadvance 600\nidle\n" +
                             Snap("g5-numsetup.png") + "hash\n" + Key("DOWN") + Key("DOWN") + Key("DOWN") +
                             "insert 0\n" + Key("ENTER") + Snap("g5-numsetup-step.png") + "hash\n" + Key("ENTER") +
                             // The message closed, the field after the step's has the focus.
                             Key("DOWN") + "insert 1\n" + Key("ENTER") + Snap("g5-numsetup-zoom.png") +
                             "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // The form with the defaults; "Num X step must be positive"; "Num X zoom must be greater than 1".
  const std::vector<std::string> golden = {"hash 0a271bec", "hash 31f9ac5c", "hash 6ee3d731"};
  EXPECT_EQ(hashes, golden);
}

// On Home: a relation at a point, one value refused, the colour, an empty relation, NumType's
// maximum.
TEST_F(ImplicitProgram, RelationsAtAPointAndTheNumTypeBound) {
  std::string script = Define({"X^2+Y^2<4"}).substr(0, Define({"X^2+Y^2<4"}).find("insert Labels"));
  for (const char* line : {"V1(1,1)", "V1(3,0)", "V1(1)", "V1(COLOR)", "V2", "NumType:=2", "NumType:=1"})
    script += std::string("insert ") + line + "\n" + Key("ENTER");
  const std::vector<std::string> hashes = Run(script + Snap("g5-vars.png") + "hash\nquit\n");
  // 1, 0, "Bad argument count", #FF:24h, "No definition in Symbolic view", "Invalid input", 1.
  const std::vector<std::string> golden = {"hash 3185daf6"};
  EXPECT_EQ(hashes, golden);
}

// Num view: the Edge table of the circle (X independent, step 1) and the X-intercepts of both
// relations, each computed to the end.
TEST_F(ImplicitProgram, EdgeAndInterceptTablesFillIn) {
  std::string script = Define({"X^2+Y^2=4", "Y=X^2-1"});
  script = script.substr(0, script.find("insert Labels")) + Line("NumXStep:=1") + Line("STARTVIEW(2)") +
           "advance 1000\nidle\n" + Snap("g6-off.png") + "hash\n" +
           // "Tracing" opens on Off: Edge is the next row; the Edge list on V1.
           SoftKey(2) + Key("DOWN") + Key("ENTER") + Key("ENTER") + "advance 2000\nidle\n" + Snap("g6-edge.png") +
           "hash\n" +
           // "Tracing" on Edge: PoI is the next row; its list on X-Intercepts.
           SoftKey(2) + Key("DOWN") + Key("ENTER") + Key("ENTER") + "advance 2000\nidle\n" +
           Snap("g6-intercepts.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // False throughout (no point of the diagonal is on the curves); −2 and 2, ±1.732… on x = 1,
  // the tangent point on x = 2 for V1; the intercepts −2, 2 of V1 and −1, 1 of V2.
  const std::vector<std::string> golden = {"hash 20fa30ee", "hash 187e904f", "hash 7b74e91a"};
  EXPECT_EQ(hashes, golden);
}

// Three relations: "Intersections of…" opens "Show Intersections"; V2 twice is refused and the
// form stays; V2 and V3 give the table of their crossings.
TEST_F(ImplicitProgram, IntersectionsOfTwoChosenRelations) {
  std::string script = Define({"X^2+Y^2=4", "Y=X^2-1", "Y=X"});
  script = script.substr(0, script.find("insert Labels")) + Line("STARTVIEW(2)") + "advance 1000\nidle\n" +
           // "Tracing" on Off, down to PoI; its list down to the intersections item.
           SoftKey(2) + Key("DOWN") + Key("DOWN") + Key("ENTER") + Key("DOWN") + Key("DOWN") + Key("ENTER") +
           Snap("g6-show-intersections.png") + "hash\n" +
           // "Choose" V2 for the first; OK.
           SoftKey(2) + Key("DOWN") + Key("ENTER") + SoftKey(6) + Snap("g6-same-twice.png") + "hash\n" +
           Key("ENTER") + Key("DOWN") + SoftKey(2) + Key("DOWN") + Key("ENTER") + SoftKey(6) +
           "advance 2000\nidle\n" + Snap("g6-intersections.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = Run(script);
  // The form on V1 and V2; "Error: same open sentence chosen twice" over it; the crossings of
  // Y=X^2-1 and Y=X at x = (1 ± √5)/2.
  const std::vector<std::string> golden = {"hash 641a4594", "hash b0d9b269", "hash 8bc85ded"};
  EXPECT_EQ(hashes, golden);
}

// Plot Setup: an X tick of 0 is refused with its message and the tick stays 1.
TEST_F(ImplicitProgram, PlotSetupRefusesAZeroXTick) {
  const std::string start = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Razedevi Vivoduzo\")\nkey ENTER\nidle\n";
  const std::string script = start + "key HOME\nidle\n" + Line("STARTVIEW(4)") + "advance 600\nidle\n" + Key("DOWN") +
                             Key("DOWN") + "insert 0\n" + Key("ENTER") + Snap("g5-plotsetup-tick.png") + "hash\nquit\n";
  // "X tick must be positive" over the field, which shows 1 again.
  const std::vector<std::string> golden = {"hash 0274457a"};
  EXPECT_EQ(Run(script), golden);
}

}  // namespace relation_program

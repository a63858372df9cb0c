// The relation app as a user meets it in the headless firmware: started with STARTAPP, the disc
// X^2+Y^2<4 and the region Y>SIN(X) typed into V1 and V2 in the Symbolic view (checked as they
// are stored), the Plot view (labels off) shades both; Menu, "Tracing", "Edge" puts the cursor
// on the circle and the right arrow walks along it. A relation without a relation sign is refused
// when plotted. The pictures are written to build/pictures/g5-*.png; each frame has its golden
// hash. The Num Setup form refuses a step of 0 and a zoom of 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace relation_program {

namespace fs = std::filesystem;

fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }
std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }

std::string SoftKey(int key) {
  return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
}
std::string Key(const std::string& key) { return "key " + key + "\nidle\nadvance 300\nidle\n"; }

std::vector<std::string> RunScript(const std::string& name, const std::string& script) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directories(Pictures());
  std::ofstream(dir / "s.txt") << script;
  const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                          "/host/devicefw' --headless --flash flash --script s.txt >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir / "out.txt");
  std::vector<std::string> hashes;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
  in.close();
  fs::remove_all(dir);
  return hashes;
}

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

TEST(ImplicitProgram, DiscAndRegionPlottedThenTheEdgeTraced) {
  std::string script = Define({"X^2+Y^2<4", "Y>SIN(X)"}) + Snap("g5-plot.png") + "hash\n" +
                       // The caption's Menu gives the view's keys, their Menu the trace menus.
                       SoftKey(6) + SoftKey(6) + Snap("g5-menu.png") + "hash\n" + SoftKey(1) +
                       // "Tracing" opens on "Inside": one row down is "Edge".
                       Key("DOWN") + Key("ENTER") + "advance 1000\nidle\n" + Snap("g5-edge.png") + "hash\n" +
                       Key("RIGHT") + Key("RIGHT") + "advance 1000\nidle\n" + Snap("g5-edge-walk.png") +
                       "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("g5", script);
  // The disc over the region; the trace menus' keys; the cursor on the circle; two steps on.
  const std::vector<std::string> golden = {"hash 5ca146e8", "hash a5e22f37", "hash 5e451f2b",
                                           "hash f624b067"};
  EXPECT_EQ(hashes, golden);
}

TEST(ImplicitProgram, ARelationWithoutARelationSignIsRefused) {
  const std::vector<std::string> hashes =
      RunScript("g5-refused", Define({"X+Y"}) + Snap("g5-refused.png") + "hash\nquit\n");
  // "Error: Not an open sentence" over the plot.
  const std::vector<std::string> golden = {"hash 7734c19d"};
  EXPECT_EQ(hashes, golden);
}

TEST(ImplicitProgram, NothingCheckedSaysSo) {
  const std::vector<std::string> hashes =
      RunScript("g5-none", Define({}) + Snap("g5-none.png") + "hash\nquit\n");
  // "No open sentences checked."
  const std::vector<std::string> golden = {"hash 191d8a86"};
  EXPECT_EQ(hashes, golden);
}

// Num Setup: a step of 0 and then a zoom of 1 are refused with their messages.
TEST(ImplicitProgram, NumSetupRefusesAZeroStepAndAZoomOfOne) {
  const std::string start = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Razedevi Vivoduzo\")\nkey ENTER\nidle\n";
  const std::string script = start + "key HOME\nidle\ninsert STARTVIEW(5)\nkey ENTER\nidle\nadvance 600\nidle\n" +
                             Snap("g5-numsetup.png") + "hash\n" + Key("DOWN") + Key("DOWN") + Key("DOWN") +
                             "insert 0\n" + Key("ENTER") + Snap("g5-numsetup-step.png") + "hash\n" + Key("ENTER") +
                             // The message closed, the field after the step's has the focus.
                             Key("DOWN") + "insert 1\n" + Key("ENTER") + Snap("g5-numsetup-zoom.png") +
                             "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("g5-numsetup", script);
  // The form with the defaults; "Num X step must be positive"; "Num X zoom must be greater than 1".
  const std::vector<std::string> golden = {"hash 0a271bec", "hash 31f9ac5c", "hash 6ee3d731"};
  EXPECT_EQ(hashes, golden);
}

// On Home: a relation at a point, one value refused, the colour, an empty relation, NumType's
// maximum.
TEST(ImplicitProgram, RelationsAtAPointAndTheNumTypeBound) {
  std::string script = Define({"X^2+Y^2<4"}).substr(0, Define({"X^2+Y^2<4"}).find("insert Labels"));
  for (const char* line : {"V1(1,1)", "V1(3,0)", "V1(1)", "V1(COLOR)", "V2", "NumType:=2", "NumType:=1"})
    script += std::string("insert ") + line + "\n" + Key("ENTER");
  const std::vector<std::string> hashes = RunScript("g5-vars", script + Snap("g5-vars.png") + "hash\nquit\n");
  // 1, 0, "Bad argument count", #FF:24h, "No definition in Symbolic view", "Invalid input", 1.
  const std::vector<std::string> golden = {"hash 3185daf6"};
  EXPECT_EQ(hashes, golden);
}

}  // namespace relation_program

// The Function app as a user meets it in the headless firmware. From the Apps key on a fresh
// start: SIN(X) typed into F1 with the keys, Plot shows the sine, the right arrow traces along
// it, Num shows its table (the plot and the trace are checked from their pixels by
// function_sine_check.py). Through STARTAPP: X^2-4 and SIN(X) in F1 and F2 (checked as they are
// stored), both curves (labels off), Go To 1 and the function menu's "Tangent" draw the tangent
// at x = 1, and the Numeric view shows the table of the checked functions. The pictures are
// written to build/pictures/g1-*.png; each frame has its golden hash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }
std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }

// A soft key, with time for the bar to take the touch before the next one.
std::string SoftKey(int key) {
  return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
}

// The script run on a fresh flash folder in a folder of its own; the hashes it printed.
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

// A key, then time for the firmware to take it before the next one.
std::string Key(const std::string& key) { return "key " + key + "\nidle\nadvance 300\nidle\n"; }

TEST(FunctionProgram, TheAppsKeyThenSinPlottedTracedAndTabulated) {
  std::string script = "advance 1000\nkey ENTER\nidle\n" + Key("0") + Snap("g1-sin-library.png") + "hash\n" +
                       // Function is the library's first icon, selected: Enter starts it in its Symbolic view.
                       Key("ENTER") + "text SIN(X)\nidle\n" + Key("ENTER") + Snap("g1-sin-symbolic.png") + "hash\n" +
                       Key("6") + Snap("g1-sin-plot.png") + "hash\n";
  for (int i = 0; i < 10; ++i) script += Key("RIGHT");  // ten pixel steps of 0.1 from -16
  script += Snap("g1-sin-trace.png") + "hash\n" + Key("11") + Snap("g1-sin-num.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("g1-sin", script);
  // The library; F1 = SIN(X) checked; the sine tracing from -16; the trace at -15; the table.
  const std::vector<std::string> golden = {"hash 775e4f74", "hash 5fc44713", "hash 89eed261", "hash 6ab59e2a",
                                           "hash ebea45b5"};
  EXPECT_EQ(hashes, golden);
  const std::string check = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR +
                            "/tests/host/function_sine_check.py' '" + (Pictures() / "g1-sin-plot.png").string() +
                            "' '" + (Pictures() / "g1-sin-trace.png").string() + "' -15";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(FunctionProgram, DefinePlotTangentAndTable) {
  const std::string script =
      std::string("advance 1000\nkey ENTER\nidle\n") +
      "insert STARTAPP(\"Function\")\nkey ENTER\nidle\n" +
      // Typed into the Symbolic view: F1, then F2 one line down.
      "insert X^2-4\nkey ENTER\nidle\nkey DOWN\nidle\ninsert SIN(X)\nkey ENTER\nidle\n" + Snap("g1-symbolic.png") +
      "hash\n" +
      // Labels off (plot flag bit 1), then the Plot view.
      "key HOME\nidle\ninsert Labels:=0\nkey ENTER\nidle\ninsert STARTVIEW(1)\nkey ENTER\nidle\nadvance 600\nidle\n" +
      Snap("g1-plot.png") + "hash\n" +
      // Menu, Go To 1, Fcn, "Tangent" (its digit 6).
      SoftKey(6) + SoftKey(3) + "insert 1\nkey ENTER\nidle\nadvance 600\nidle\n" + SoftKey(4) + "key 39\nidle\n" +
      "advance 600\nidle\n" + Snap("g1-tangent.png") + "hash\n" +
      "key HOME\nidle\ninsert STARTVIEW(2)\nkey ENTER\nidle\nadvance 600\nidle\n" + Snap("g1-num.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("g1", script);
  // Symbolic view with F1 and F2 checked; both curves; the tangent at x = 1; the table.
  const std::vector<std::string> golden = {"hash bbe4cbb1", "hash d74ea8d5", "hash 4a603232", "hash 0f8c58f8"};
  EXPECT_EQ(hashes, golden);
}

// Go To while tracing SIN(X): the entry, titled "Go To", opens holding the trace position with its
// field after the short "X" label.
TEST(FunctionProgram, GoToOpensOnTheTracePosition) {
  const std::string script =
      std::string("advance 1000\nkey ENTER\nidle\n") + "insert STARTAPP(\"Function\")\nkey ENTER\nidle\n" +
      "insert SIN(X)\nkey ENTER\nidle\nkey HOME\nidle\ninsert STARTVIEW(1)\nkey ENTER\nidle\nadvance 600\nidle\n" +
      "key RIGHT\nidle\nkey RIGHT\nidle\nadvance 600\nidle\n" + SoftKey(6) + SoftKey(3) + Snap("a5-goto.png") +
      "hash\nquit\n";
  EXPECT_EQ(RunScript("a5-goto", script), std::vector<std::string>{"hash 96a3044b"});
}

// "Split Screen: Plot Table" with F1 = X^2-4: "Size" opens the font sizes above its key on the
// table's size, and "Large Font" picked with the keys redraws the table in the large font.
TEST(FunctionProgram, TheSplitTablesSizeKeyChangesItsFont) {
  const std::string script =
      std::string("advance 1000\nkey ENTER\nidle\n") + "insert STARTAPP(\"Function\")\nkey ENTER\nidle\n" +
      "insert X^2-4\nkey ENTER\nidle\n" +
      // The Views chooser (STARTVIEW(7)), its second row.
      "key HOME\nidle\ninsert STARTVIEW(7)\nkey ENTER\nidle\nkey DOWN\nidle\nkey ENTER\nidle\nadvance 600\nidle\n" +
      Snap("a6-split-table.png") +
      "hash\n" + SoftKey(2) + Snap("a6-split-size.png") + "hash\n" +
      "key DOWN\nidle\nkey ENTER\nidle\nadvance 600\nidle\n" + Snap("a6-split-large.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("a6-split", script);
  // The split view; the Size menu on "Medium Font"; the table in the large font.
  const std::vector<std::string> golden = {"hash 93a6e08b", "hash c695bdac", "hash 3eb90398"};
  EXPECT_EQ(hashes, golden);
}

// F1 = SIN(X) plotted and traced: "Defn" shows the caption with the traced definition and only
// "Menu", which brings the plot's soft keys back and hides the caption.
TEST(FunctionProgram, TheDefnKeyShowsTheTracedDefinition) {
  const std::string script =
      std::string("advance 1000\nkey ENTER\nidle\n") + "insert STARTAPP(\"Function\")\nkey ENTER\nidle\n" +
      "insert SIN(X)\nkey ENTER\nidle\n" +
      "key HOME\nidle\ninsert STARTVIEW(1)\nkey ENTER\nidle\nadvance 600\nidle\n" + Key("RIGHT") +
      // "Menu" on the caption gives the view's keys; "Defn" is the fifth.
      SoftKey(6) + Snap("a10-defn-menu.png") + "hash\n" + SoftKey(5) + Snap("a10-defn-caption.png") + "hash\n" +
      SoftKey(6) + Snap("a10-defn-back.png") + "hash\nquit\n";
  const std::vector<std::string> hashes = RunScript("a10-defn", script);
  // The plot's soft keys; the caption "F1(X): SIN(X)" with "Menu"; the soft keys again.
  const std::vector<std::string> golden = {"hash 65f7a496", "hash a47ab6ff", "hash 65f7a496"};
  EXPECT_EQ(hashes, golden);
}

}  // namespace

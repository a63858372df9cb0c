// The Plot key in the headless firmware: on a fresh start in Function it opens the Plot view, which
// with nothing checked says so; in an app without a plot model yet (Zirudurozi 2Rev) the key is refused and
// the home screen stays as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PlotKeyProgram, ThePlotKeyOpensFunctionsPlotAndIsRefusedWithoutAPlotModel) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-a2-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "advance 1000\nkey ENTER\nidle\nkey 6\nidle\nhash\nadvance 1000\nidle\nhash\n"
                                  "key HOME\nidle\nkey HOME\nidle\ninsert STARTAPP(\"Linear Solver\")\nkey ENTER\nidle\nkey 6\nidle\nhash\n"
                                  "advance 1000\nidle\nhash\nquit\n";
  const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                          "/host/devicefw' --headless --flash flash --script s.txt >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir / "out.txt");
  std::stringstream out;
  out << in.rdbuf();
  // Function: the "No functions checked." curtain over the plot, still up a second later (Home takes
  // the curtain away, a second Home goes home). Linear Solver, which has no plot: the refusal icon over
  // its form, then the form once the icon has gone (its STARTAPP frame).
  EXPECT_EQ("hash 2e6b0a80\nhash 2e6b0a80\nhash 2d77df76\nhash cee0cb9f\n", out.str());
  fs::remove_all(dir);
}

}  // namespace

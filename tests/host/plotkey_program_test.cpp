// The Plot key in the headless firmware before any app has a plot model: on a fresh start in
// Function the key is refused and the home screen stays as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PlotKeyProgram, ThePlotKeyIsRefusedUntilAnAppHasAPlotModel) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-a2-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "advance 1000\nkey ENTER\nidle\nkey 6\nidle\nhash\nadvance 1000\nidle\nhash\nquit\n";
  const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                          "/host/devicefw' --headless --flash flash --script s.txt >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir / "out.txt");
  std::stringstream out;
  out << in.rdbuf();
  // The refusal icon over the home screen, then the home frame once it has gone.
  EXPECT_EQ("hash 8644b1d6\nhash 9f30c14b\n", out.str());
  fs::remove_all(dir);
}

}  // namespace

// The catalogues in the built simulator: Shift+4 shows "Matrices", Enter opens M1 in its editor,
// a value typed there shows in the catalogue's row; Shift+7 shows "Lists" and Enter opens L1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Scenario {
  const char* picture;
  std::string script;
  const char* hashes;
};

TEST(CatalogsProgram, CataloguesOpenTheEditors) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-h7-" + std::to_string(::getpid()));
  const Scenario cases[] = {
      {"h7-matrix-catalogue.png",
       "chord SHIFT+37\nidle\nkey ENTER\nidle\ninsert 7\nkey ENTER\nidle\nchord SHIFT+37\nidle\n", "hash 66120954\n"},
      {"h7-list-catalogue.png", "insert {1,2}\u25B6L1\nkey ENTER\nidle\nchord SHIFT+32\nidle\n", "hash 4200e2e0\n"},
  };
  for (const Scenario& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string picture = PicturePath(c.picture);
    std::ofstream((dir / "s.txt").string())
        << "advance 1000\ntap 300 230\nidle\n" << c.script << "snap " << picture << "\nhash\nquit\n";
    const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash"
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.picture;
    std::ifstream in((dir / "out.txt").string());
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_EQ(out.str(), c.hashes) << "picture: " << picture;
  }
  fs::remove_all(dir);
}

}  // namespace

// The CAS history through a power cycle as a user makes it: entries in the CAS view, Shift+ON, a
// second start on the same flash folder, the CAS view again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cashistorytest {
namespace {

namespace fs = std::filesystem;

class CasHistoryProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-cashistory-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the script on the flash folder, powering down with exit; answers standard output.
  std::string Run(const std::string& name, const std::string& script) {
    std::ofstream(Path(name + ".txt")) << script;
    std::string cmd = "cd '" + dir_.string() + "' && '" + std::string(DEVICEFW_BINARY_DIR) +
                      "/host/devicefw' --headless --flash flash --on-powerdown exit --script " + name + ".txt >" + name +
                      ".out 2>" + name + ".err";
    int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(name + ".err");
    return Read(name + ".out");
  }
  fs::path dir_;
};

// Symbolic results, calculator function names inside CAS expressions, lists, matrices, functions,
// strings and a result far wider than the screen: the second start shows the same history and
// saves the very bytes the first did, with nothing set aside.
TEST_F(CasHistoryProgram, EveryKindOfEntryComesBackAfterAPowerCycle) {
  const char* const entries[] = {
      "simplify(SIN(x))", "expand((x+1)^3)", "ABS(x)+SQ(y)", "int(LN(x),x)",  "solve(x^2=4,x)", "{1,2,x}",
      "[[1,x],[2,3]]",    "f(x):=x^2",       "x->x^2+1",     "\"some text\"", "2^200",          "expand((x+1)^60)",
  };
  // A text typed the way the choosers and soft keys hand it over: the view's own templates for
  // brackets and quotes would change what is typed key by key.
  std::string first = "idle\nkey ENTER\nidle\nkey 10\nidle\n";
  for (const char* e : entries) first += std::string("insert ") + e + "\nkey ENTER\nidle\n";
  first += "hash\nchord SHIFT+ON\n";
  const std::string shown = Run("first", first);
  ASSERT_EQ(shown.rfind("hash ", 0), 0u) << shown;
  const std::string saved = Read("flash/C/DATA/cas.settings");
  // Every entry was taken: none of them drew an error box.
  EXPECT_EQ(Read("first.err").find("[MSGBOX]"), std::string::npos) << Read("first.err");
  ASSERT_GT(saved.size(), 1000u);

  EXPECT_EQ(Run("second", "idle\nkey 10\nidle\nhash\nchord SHIFT+ON\n"), shown);
  EXPECT_EQ(Read("flash/C/DATA/cas.settings"), saved);
  for (auto& f : fs::recursive_directory_iterator(Path("flash")))
    EXPECT_EQ(f.path().filename().string().find(".bad"), std::string::npos) << f.path();
}

// A text the CAS library faults on while it parses (`pow(0)`) is a syntax error, and the next
// entry is computed as always (the library's parser once waited forever on a lock the fault left
// held).
TEST_F(CasHistoryProgram, AnEntryTheLibraryFaultsOnLeavesTheViewWorking) {
  const std::string shown = Run("fault",
                                "idle\nkey ENTER\nidle\nkey 10\nidle\ninsert pow(0)\nkey ENTER\nidle\nkey ENTER\n"
                                "idle\nkey ESC\nidle\ninsert 1+1\nkey ENTER\nidle\nsnap fault.png\nhash\n");
  EXPECT_NE(Read("fault.err").find("[MSGBOX] Error: Syntax Error"), std::string::npos) << Read("fault.err");
  EXPECT_EQ(shown, "hash c2f043c2\n");  // the history row 1+1 = 2 under the CAS soft keys
}

}  // namespace
}  // namespace cashistorytest

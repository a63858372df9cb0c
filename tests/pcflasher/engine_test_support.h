// What the engine's and the package's suites share: a recording window installed for each test,
// a clean update set and seed, pseudo-random source files and the Python checkers.
#pragma once

#include <cstdio>
#include <random>

#include "tests/pcflasher/recording_window.h"
#include "tests/pcflasher/tool_test_support.h"
#include "tests/support/oracle.h"
#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/platform/threads.h"
#include "tools/pcflasher/update_set.h"

namespace tooltest {

inline std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(random());
  return s;
}

class EngineTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    ResetUpdateSet();
    SetScramblingSeed(0);
    SetEngineWindow(&window_);
  }
  void TearDown() override {
    SetEngineWindow(nullptr);
    SetScramblingSeed(0);
    winhost::FailThreadStarts(0);
    ResetUpdateSet();
    ToolTest::TearDown();
  }

  std::string Source(const std::string& name, size_t size, uint32_t seed) {
    WriteBytes(name, RandomBytes(size, seed));
    return Path(name);
  }
  void AddItem(const std::string& path, uint32_t group, uint64_t address) {
    int i = GetUpdateItemCount();
    ASSERT_TRUE(SetUpdateItem(i, path.c_str(), group, address));
    SetUpdateItemCount(i + 1);
  }
  // Runs a checker under tests/pcflasher/oracles/ over `lines`; it answers "ok".
  static void ExpectChecker(const std::string& script, const std::string& lines) {
    std::string file = testsupport::TempCaseFile(script);
    std::ofstream(file) << lines;
    auto r = testsupport::RunOracle("tests/pcflasher/oracles/" + script, file);
    std::remove(file.c_str());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "ok\n");
  }

  RecordingWindow window_;
};

}  // namespace tooltest

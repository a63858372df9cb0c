// A fresh folder for one headless run of the firmware: the script written there, devicefw run on
// its flash folder "flash", the hash lines it printed returned; pictures go to the build's folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace headlesstest {

class HeadlessProgram : public ::testing::Test {
 protected:
  explicit HeadlessProgram(const std::string& stem) : stem_(stem) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("devicefw-" + stem_ + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::create_directories(Pictures());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::filesystem::path Pictures() { return std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures"; }
  std::vector<std::string> Run(const std::string& script) {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --flash flash --on-powerdown exit --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(dir_ / "out.txt");
    std::vector<std::string> hashes;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
    return hashes;
  }
  // A line typed at the home screen and entered.
  static std::string Line(const std::string& text) { return "insert " + text + "\nkey ENTER\nidle\n"; }
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }

  std::string stem_;
  std::filesystem::path dir_;
};

}  // namespace headlesstest

// The fixture of the scenario tests that run the built devicefw program headless: a folder of the
// test's own, its flash folder "flash" kept between the runs of one test, the scripts run there
// and the hashes they printed. Pictures go to build/pictures.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

class HeadlessProgramTest : public ::testing::Test {
 protected:
  // tag names the test's folder: devicefw-<tag>-<pid>-<test>.
  explicit HeadlessProgramTest(const char* tag) : tag_(tag) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("devicefw-" + tag_ + "-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::create_directories(Pictures());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::filesystem::path Pictures() { return std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures"; }

  // The script run on the folder's flash; the hashes printed.
  std::vector<std::string> Run(const std::string& script, const std::string& options = "") {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --flash flash " + options + " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("err.txt");
    std::vector<std::string> hashes;
    std::istringstream in(Read("out.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
    return hashes;
  }
  // A line typed at the home screen and entered; a picture of the screen in the pictures folder.
  static std::string Line(const std::string& text) { return "insert " + text + "\nkey ENTER\nidle\n"; }
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;

 private:
  std::string tag_;
};

}  // namespace hosttest

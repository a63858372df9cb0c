// A headless calculator in a classroom: tests/link/rf_classroom.py drives its script on the frozen
// clock while the wireless adapter peer (tests/tools/rfadapter.py) answers on the bus.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/spawned.h"

namespace linktest {
namespace classroomtest {

namespace fs = std::filesystem;
using testsupport::Spawned;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WirelessClassroom : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-classroom-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The conductor's exit code; its output in *out, its errors in *err.
  int Run(const std::string& arguments, std::string* out, std::string* err) {
    Spawned conductor("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR +
                      "/tests/link/rf_classroom.py' " + arguments + " '" + DEVICEFW_BINARY_DIR + "/host/devicefw' '" +
                      (dir_ / "flash").string() + "' '" + DEVICEFW_BINARY_DIR + "/pictures' '" + (dir_ / "rf").string() +
                      "' >'" + (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'");
    const int code = conductor.Wait(300000);
    *out = ReadText(dir_ / "out.txt");
    *err = ReadText(dir_ / "err.txt");
    return code;
  }
  fs::path dir_;
};

// The wireless page listing "Class1" with the adapter's version, joined, and with the adapter gone.
constexpr char K4_LIST_HASH[] = "hash k4-list 6ed4567d";
constexpr char K4_JOINED_HASH[] = "hash k4-joined 53b8dd9a";
constexpr char K4_UNPLUGGED_HASH[] = "hash k4-unplugged e85ae390";

TEST_F(WirelessClassroom, TheWirelessPageListsTheNetworkJoinsItAndSeesTheAdapterGo) {
  std::string out, err;
  EXPECT_EQ(0, Run("screens", &out, &err)) << err;
  EXPECT_EQ(std::string(K4_LIST_HASH) + "\n" + K4_JOINED_HASH + "\n" + K4_UNPLUGGED_HASH + "\n", out)
      << "the pictures are build/pictures/k4-list.png, k4-joined.png and k4-unplugged.png\n" << err;
}

// Five seeds of loss, reordering, duplicates and altered duplicates: a program of 45,000 bytes is
// stored from three channel messages and sent back whole in three of its own. Then 10 s of
// silence: the calculator leaves, scans and joins again by itself, and a sixth program crosses.
TEST_F(WirelessClassroom, ProgramsOf45000BytesCrossALossyNetworkBothWaysWhole) {
  std::string out, err;
  EXPECT_EQ(0, Run("transfers", &out, &err)) << err;
  EXPECT_EQ("transfer 1 ok\ntransfer 2 ok\ntransfer 3 ok\ntransfer 4 ok\ntransfer 5 ok\ntransfer 6 ok\nrejoined ok\n", out)
      << err;
  for (const char* name : {"Big1.kvprgm", "Big5.kvprgm"})
    EXPECT_EQ(45016u, fs::file_size(dir_ / "flash" / "C" / "DATA" / name)) << name;
}

// Malformed frames before every beacon and a second calculator announcing at the same moment: the
// network is still heard, the join is retried with the same device text, and the link carries.
TEST_F(WirelessClassroom, AHostileNetworkAndARivalStillLetTheCalculatorJoin) {
  std::string out, err;
  EXPECT_EQ(0, Run("transfers --hostile --rival --seeds 1 --size 3000", &out, &err)) << err;
  EXPECT_EQ("transfer 1 ok\ntransfer 6 ok\nrejoined ok\n", out) << err;
}

}  // namespace classroomtest
}  // namespace linktest

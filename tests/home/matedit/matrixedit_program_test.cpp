// The matrix editor in the built simulator: EDITMAT typed on the home screen runs it modally, the
// edits reach the M file at a power-down and come back at the next start.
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

// The language list closed, then M1 = [[1,2],[3,4]] and EDITMAT(M1): 7 in the first cell, the
// cursor moves right, down one row, 1+2i there.
constexpr const char* EDIT_M1 =
    "advance 1000\ntap 300 230\nidle\n"
    "insert [[1,2],[3,4]]\u25B6M1\nkey ENTER\nidle\n"
    "insert EDITMAT(M1)\nkey ENTER\nidle\n"
    "text 7\nkey ENTER\nidle\nkey DOWN\nidle\ninsert 1+2*i\nkey ENTER\nidle\n";

class MatrixEditProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-matedit-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Run(const std::string& script, const std::string& options = "") {
    std::ofstream((dir_ / "s.txt").string()) << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out_ = Bytes("out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in((dir_ / name).string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string out_;
};

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

// The edited M1 file is the matrix image of [[7,2],[3,1+2i]]: the 16-byte head (header of a held
// complex matrix, shape 2, rows, columns), then each element's real and imaginary packed reals.
TEST_F(MatrixEditProgram, EditsReachTheMatrixFileAndComeBack) {
  const std::string picture = PicturePath("h6-editmat.png");
  ASSERT_EQ(Run(std::string(EDIT_M1) + "snap " + picture + "\nhash\nkey ESC\nidle\nhash\nchord SHIFT+ON\n",
                "--on-powerdown exit"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 8fe334a2\nhash dafdc76f\n") << "picture: " << picture;
  const std::string builder =
      "-c 'import struct\n"
      "def packed(n):\n"
      "    if n == 0: return 0\n"
      "    s = str(n)\n"
      "    return int(s.ljust(12, \"0\"), 16) << 12 | (len(s) - 1)\n"
      "elements = [(7, 0), (2, 0), (3, 0), (1, 2)]\n"
      "b = struct.pack(\"<HBBIII\", 1, 0x94, 0, 2, 2, 2)\n"
      "for re, im in elements: b += struct.pack(\"<QQ\", packed(re), packed(im))\n"
      "print(b.hex())'";
  EXPECT_EQ(Hex(Bytes("flash/C/DATA/M1.kvmat")) + "\n", PythonOutput(builder));

  // The next start reads M1 from its file: the home entry shows it, the editor opens on it.
  ASSERT_EQ(Run("advance 1000\nidle\ninsert M1\nkey ENTER\nidle\nhash\ninsert EDITMAT(M1)\nkey ENTER\nidle\nhash\n"
                "quit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash e530103d\nhash acdea4f1\n");
}

// EDITMAT(M2) runs the editor modally: "OK", Enter and Esc close it; the home screen, its soft
// keys and the command's answer are back afterwards, the same screen each way.
TEST_F(MatrixEditProgram, EditMatClosesByOkEnterAndEscape) {
  const char* start = "advance 1000\ntap 300 230\nidle\ninsert EDITMAT(M2)\nkey ENTER\nidle\n";
  const char* closers[] = {"tap 132 230\n", "key ENTER\n", "key ESC\n"};
  for (const char* close : closers) {
    fs::remove_all(dir_ / "flash");
    // A dialog navigation key (Home) is swallowed: the editor stays.
    ASSERT_EQ(Run(std::string(start) + "key HOME\nidle\nhash\n" + close + "idle\nhash\nquit\n"), 0) << Bytes("err.txt");
    EXPECT_EQ(out_, "hash a1e48a71\nhash 31fb36b7\n") << close;
  }
}

}  // namespace

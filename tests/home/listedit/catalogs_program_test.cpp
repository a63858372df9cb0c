// The catalogues and the list editor in the built simulator: Shift+4 shows "Matrices", Enter
// opens M1 in its editor, a value typed there shows in the catalogue's row; Shift+7 shows "Lists"
// and Enter opens L1; Shift+Mem shows the Memory Manager; edits of L1 in the editor view and of L2 through EDITLIST reach the L files
// at a power-down and come back at the next start.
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

std::string RunScript(const fs::path& dir, const std::string& script, const std::string& options) {
  std::ofstream((dir / "s.txt").string()) << script;
  const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                          "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                          " --script s.txt >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  std::ifstream in((dir / "out.txt").string());
  std::stringstream out;
  out << in.rdbuf();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out.str() : "exit " + std::to_string(status);
}

struct Scenario {
  const char* picture;
  std::string script;
  const char* hashes;
};

TEST(CatalogsProgram, CataloguesOpenTheEditors) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-h7-" + std::to_string(::getpid()));
  const Scenario cases[] = {
      {"h7-matrix-catalogue.png",
       "chord SHIFT+37\nidle\nkey ENTER\nidle\ninsert 7\nkey ENTER\nidle\nchord SHIFT+37\nidle\n", "hash 5876abd2\n"},
      {"h7-list-catalogue.png", "insert {1,2}\u25B6L1\nkey ENTER\nidle\nchord SHIFT+32\nidle\n", "hash f3b98435\n"},
      // Shift+Mem: the seven kinds while there are neither user nor CAS variables.
      {"h7-memory-manager.png", "chord SHIFT+15\nidle\n", "hash 939ff4dc\n"},
      // Its CAS history entry opens the CAS view.
      {"h7-memory-cas-history.png",
       "chord SHIFT+15\nidle\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nidle\nkey ENTER\nidle\n",
       "hash 73baefed\n"},
  };
  for (const Scenario& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string picture = PicturePath(c.picture);
    EXPECT_EQ(RunScript(dir, "advance 1000\ntap 300 230\nidle\n" + c.script + "snap " + picture + "\nhash\nquit\n", ""),
              c.hashes)
        << "picture: " << picture;
  }
  fs::remove_all(dir);
}

// The Memory Manager as a user goes through it: a CAS variable made in the CAS view puts the CAS
// variables last among eight kinds; View opens their screen (its row reads "cq", "(Integer)" and
// the size), Edit shows the value under its name, Del deletes it and the seven kinds come back;
// Del on Lists asks, OK empties L1, and the home screen shows it empty.
TEST(CatalogsProgram, TheMemoryManagerViewsEditsAndDeletes) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-h7-memory-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string kinds = PicturePath("h7-memory-kinds.png"), screen = PicturePath("h7-memory-cas-variables.png");
  const std::string shown = PicturePath("h7-memory-edit.png"), asked = PicturePath("h7-memory-question.png");
  const std::string script = "advance 1000\ntap 300 230\nidle\ninsert {1,2}\u25B6L1\nkey ENTER\nidle\n"
                             "key 10\nidle\ninsert cq:=5\nkey ENTER\nidle\nkey HOME\nidle\n"
                             "chord SHIFT+15\nidle\nsnap " + kinds + "\nhash\n"
                             "key UP\nidle\nkey ENTER\nidle\nsnap " + screen + "\nhash\n"
                             "key ENTER\nidle\nsnap " + shown + "\nhash\n"
                             "key ESC\nidle\nkey DEL\nidle\nhash\n"
                             "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nidle\nkey DEL\nidle\nsnap " + asked + "\nhash\n"
                             "key ENTER\nidle\nhash\nkey HOME\nidle\ninsert L1\nkey ENTER\nidle\nhash\nquit\n";
  EXPECT_EQ(RunScript(dir, script, ""),
            "hash e0aab571\nhash 9e44d460\nhash 898069fb\nhash d6d5e9fa\nhash 8f543d97\nhash 68434e5b\n"
            "hash 2f8bb6aa\n")
      << kinds;
  fs::remove_all(dir);
}

// The CAS-variable screen over one variable of each kind the CAS view makes: each row reads the
// name, its value's type in brackets 15 pixels further and the size at the right, with a line
// between rows; the second row is selected.
TEST(CatalogsProgram, TheCasVariableScreenShowsEachVariablesTypeAndSize) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-l14-cas-types-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string picture = PicturePath("l14-memory-cas-types.png");
  std::string script = "advance 1000\ntap 300 230\nidle\nkey 10\nidle\n";
  for (const char* line : {"cq:=5", "cr:=1.5", "cs:=x^2+1", "ct:=[1,2]", "cu:=\"ab\"", "cv:={1,2}"})
    script += std::string("insert ") + line + "\nkey ENTER\nidle\n";
  script += "key HOME\nidle\nchord SHIFT+15\nidle\nkey UP\nidle\nkey ENTER\nidle\nkey DOWN\nidle\nsnap " + picture +
            "\nhash\nquit\n";
  EXPECT_EQ(RunScript(dir, script, ""), "hash ea2cad45\n") << picture;
  fs::remove_all(dir);
}

std::string HexOf(const fs::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::string out;
  for (char ch; in.get(ch);) {
    out += "0123456789abcdef"[(unsigned char)ch >> 4];
    out += "0123456789abcdef"[(unsigned char)ch & 15];
  }
  return out + "\n";
}

// The L1 file holds {5, 1.5} and L2 {−2}: the list record (its references written as they are),
// then the items' real records from the last item down; the one-digit reals are the shared
// constants (reference count 0, no heap flag).
TEST(CatalogsProgram, ListEditsReachTheListFilesAndComeBack) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-h7-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string edit =
      "advance 1000\ntap 300 230\nidle\nchord SHIFT+32\nidle\nkey ENTER\nidle\ntext 5\nkey ENTER\nidle\n"
      "insert 1.5\nkey ENTER\nidle\nkey HOME\nidle\ninsert EDITLIST(L2)\nkey ENTER\nidle\ninsert -2\nkey ENTER\nidle\n"
      "key ENTER\nidle\nhash\nchord SHIFT+ON\n";
  EXPECT_EQ(RunScript(dir, edit, "--on-powerdown exit"), "hash 8eeb29b4\n");
  const std::string builder =
      "-c 'import struct\n"
      "def real(digits, sign, held):\n"
      "    return struct.pack(\"<HBbiQ\", 1 if held else 0, 0x10 if held else 0, sign, 0, int(\"0\" + digits.ljust(15, \"0\"), 16))\n"
      "def lst(items):\n"
      "    b = struct.pack(\"<HBBHH\", 1, 0x16, 0, len(items), 0) + struct.pack(\"<I\", 1) * len(items)\n"
      "    for it in reversed(items): b += it\n"
      "    return b\n"
      "print(lst([real(\"5\", 1, False), real(\"15\", 1, True)]).hex())\n"
      "print(lst([real(\"2\", -1, False)]).hex())'";
  EXPECT_EQ(HexOf(dir / "flash/C/DATA/L1.kvlist") + HexOf(dir / "flash/C/DATA/L2.kvlist"), PythonOutput(builder));
  // The next start: the home entry L1 and the editor show them.
  EXPECT_EQ(RunScript(dir,
                "advance 1000\nidle\ninsert L1\nkey ENTER\nidle\nhash\nchord SHIFT+32\nidle\nkey ENTER\nidle\n"
                "key RIGHT\nidle\nhash\nquit\n",
                ""),
            "hash 39d44ce7\nhash 6d5f151e\n");
  fs::remove_all(dir);
}

}  // namespace

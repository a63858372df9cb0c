// Key sequences that once freed a window of the home view while a menu, the lent entry line or a
// view's leave hook still held it, run by the built program on a flash folder with a history, a
// list, a matrix and an unfinished entry. Under the sanitizers a read of a freed window ends the
// program with an error, so each run must end with 0.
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

// Stores a list, a matrix and a variable, tries a note, leaves an unfinished entry and powers down.
constexpr const char* PREPARE =
    "idle\ninsert {1,2,3}\u25B6L1\nkey ENTER\nidle\ninsert [[1,2],[3,4]]\u25B6M1\nkey ENTER\nidle\n"
    "insert 5\u25B6A\nkey ENTER\nidle\ninsert P1(41)\nkey ENTER\nidle\nkey 41\nkey 47\nidle\nadvance 500\n"
    "tap 79 229\nidle\nadvance 500\nkey ENTER\nidle\ntext Physics\nidle\nkey ENTER\nidle\nadvance 500\n"
    "tap 291 229\nidle\nadvance 500\nidle\ninsert F=m*a note text\nidle\nkey ESC\nidle\nkey HOME\nidle\n"
    "insert \"unfinished\nidle\nkey SHIFT\nkey ON\n";

// Each command is followed by "idle"; the scripts end with "advance 500", "idle" and the picture.
// The hashes are of the screens looked at: b the Define form with its own soft keys (the tap on it
// leaves the name's edit to the form, and Cancel ends that edit at last), c and d the Define form
// editing its name, e the CAS home with the unfinished text.
struct Sequence {
  const char* name;
  const char* commands;  // one a line
  const char* hash;      // of the screen it ends on
};

// The Define form over a home list that a home key replaced: the line's saved loan named the list.
// The toolbox pop-up over the list, then the Define form and the CAS key. A form's edit over the
// list, the history pop-up and the help viewer, then "Messages": the help's closing took the list.
// The list editor under the history pop-up and the help viewer, then the CAS key.
const Sequence SEQUENCES[] = {
    {"b", "key 41\nkey 17\nkey 25\ntap 222 190\nkey 41\nkey 15\nkey 5\nkey 41\nkey 9\nkey 13\nkey 42\nkey 45\n"
          "key 41\nkey 10\ntap 263 218\nkey 4\nkey 36\nkey 46\n",
     "hash 9907e9ae"},
    {"c", "key 20\nkey 47\ntap 259 110\nkey 13\nkey 41\nkey 17\nkey 35\ntap 114 121\nkey 10\n", "hash b1501d06"},
    {"d", "key 41\nkey 17\nkey 33 993\ntap 49 201\nkey 41\nkey 17\nkey 41\nkey 24\nkey 13\nkey 30\nkey 3\n"
          "tap 289 27\nkey 13\nkey 23\ntap 24 50\nkey 41\nkey 42\nkey 46\ntap 231 229\nkey 41\nkey 36\nkey 15\n",
     "hash 43378fd0"},
    {"e", "key 41\nkey 32\ntap 284 132\nkey 13\nkey 42\nkey 3\ntap 12 50\nkey 36\nkey 10\n", "hash a661a7c4"},
};

class HomeLifetimeProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prepared_ = fs::temp_directory_path() / ("devicefw-lifetime-" + std::to_string(::getpid()));
    fs::remove_all(prepared_);
    fs::create_directories(prepared_);
    std::string err;
    prepareStatus_ = RunIn(prepared_, PREPARE, &err);
    prepareErrors_ = err;
  }
  static void TearDownTestSuite() { fs::remove_all(prepared_); }
  void SetUp() override {
    ASSERT_EQ(prepareStatus_, 0) << prepareErrors_;
  }
  // A fresh copy of the prepared folder for one run; the exit code, standard output in out_.
  int Run(const std::string& label, const std::string& script) {
    const fs::path dir = prepared_ / ("run-" + label);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(prepared_ / "flash", dir / "flash", fs::copy_options::recursive);
    return RunIn(dir, script, &errors_, &out_);
  }
  static int RunIn(const fs::path& dir, const std::string& script, std::string* err, std::string* out = nullptr) {
    std::ofstream(dir / "s.txt") << script;
    const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash"
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    *err = Read(dir / "err.txt");
    if (out) *out = Read(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Commands with "idle" after each, then the end: the clock moved on, the picture and the hash.
  static std::string Script(const std::string& commands, const std::string& picture) {
    std::istringstream lines(commands);
    std::string script, line;
    while (std::getline(lines, line))
      if (!line.empty()) script += line + "\nidle\n";
    return script + "advance 500\nidle\n" + (picture.empty() ? "" : "snap " + picture + "\n") + "hash\nquit\n";
  }

  static fs::path prepared_;
  static int prepareStatus_;
  static std::string prepareErrors_;
  std::string out_, errors_;
};

fs::path HomeLifetimeProgram::prepared_;
int HomeLifetimeProgram::prepareStatus_ = -1;
std::string HomeLifetimeProgram::prepareErrors_;

TEST_F(HomeLifetimeProgram, SequencesThatFreedHomeWindowsEndOnASaneScreen) {
  for (const Sequence& s : SEQUENCES) {
    const std::string picture = PicturePath(std::string("w8-sequence-") + s.name + ".png");
    ASSERT_EQ(Run(s.name, Script(s.commands, picture)), 0) << s.name << "\n" << errors_;
    EXPECT_EQ(out_, std::string(s.hash) + "\n") << s.name << ", picture: " << picture;
  }
}

// The Define form editing its name, then a tap on the form below the name, where the hit search
// finds the home list under it: the screen is the one without the tap, while the edit goes on
// (the edit's own soft keys, the typed name) and after Cancel ends it (the form's soft keys).
TEST_F(HomeLifetimeProgram, ATapOnAFormEditingItsNameLeavesTheFormItsKeys) {
  const std::string editing = "key 41\nkey 17\nkey 33 993\n";
  for (const char* after : {"", "key 46\n"}) {
    ASSERT_EQ(Run("untapped", Script(editing + after, "")), 0) << errors_;
    const std::string untapped = out_;
    const std::string picture = PicturePath(std::string("define-tap") + (*after ? "-cancel" : "") + ".png");
    ASSERT_EQ(Run("tapped", Script(editing + "tap 49 201\n" + after, picture)), 0) << errors_;
    EXPECT_EQ(out_, untapped) << after << "picture: " << picture;
  }
}

// A menu open over the home view, then a key that switches the view or the home list: the toolbox
// pop-up refuses the key (the flash goes as the clock moves on), the Math and Vars menus close and
// pass it on. Either way the screen is the one the key alone, or the menu alone, leaves. The view
// keys: CAS, Home, Apps, the list catalogue (Shift+7) and the home settings (Shift+Home).
TEST_F(HomeLifetimeProgram, ViewKeysOverMenusLeaveTheScreenTheyLeaveAlone) {
  struct Menu {
    const char* key;
    bool refusesViewKeys;
  };
  const Menu menus[] = {{"13", true}, {"15", false}, {"14", false}};
  struct Key {
    const char* name;
    const char* commands;
  };
  const Key keys[] = {{"cas", "10"}, {"home", "5"}, {"apps", "0"}, {"lists", "41\nkey 32"}, {"settings", "41\nkey 5"}};
  for (const Key& k : keys) {
    const char* key = k.commands;
    ASSERT_EQ(Run("alone", Script(std::string("key ") + key, "")), 0) << k.name << "\n" << errors_;
    const std::string alone = out_;
    for (const Menu& menu : menus) {
      std::string expected = alone;
      if (menu.refusesViewKeys) {
        ASSERT_EQ(Run("menu", Script(std::string("key ") + menu.key, "")), 0) << errors_;
        expected = out_;
      }
      const std::string label = std::string(menu.key) + "-" + k.name;
      ASSERT_EQ(Run(label, Script(std::string("key ") + menu.key + "\nkey " + key, "")), 0)
          << label << "\n" << errors_;
      EXPECT_EQ(out_, expected) << label;
    }
  }
}

}  // namespace

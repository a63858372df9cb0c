// Paths a new user takes through the home screen, the stack, the editors and the programs, played
// by the built simulator from a fresh flash folder: each scenario's steps are kept as pictures and
// its last frame as a golden hash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/filestore.h"
#include "core/programs/programstore.h"
#include "language/program/program.h"
#include "platform/mirel/mirel_host.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Fresh start: the language list is closed with its OK key.
constexpr const char* FRESH = "advance 1000\ntap 300 230\nidle\n";

// Soft keys are 53 pixels wide along the bar at y 219-239; a tap a turn after the last.
std::string TapSoftKey(int key) { return "advance 600\ntap " + std::to_string(26 + 53 * key) + " 230\nidle\n"; }

// Shift+Apps, New, the name typed and the form accepted: the program editor of a new program.
std::string NewProgram(const std::string& name) {
  return "key SHIFT\nkey 0\nidle\n" + TapSoftKey(1) + "insert " + name +
         "\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\n";
}

class UserPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-userpaths-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Plays FRESH and the script on a new flash folder; "snap NAME" lines write
  // build/pictures/NAME. The exit code; standard output in out_.
  int Play(const std::string& script, bool fresh = true, const std::string& options = "") {
    if (fresh) fs::remove_all(dir_ / "flash");
    std::string lines = fresh ? FRESH : "";
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
      lines += (line.rfind("snap ", 0) == 0 ? "snap " + PicturePath(line.substr(5)) : line) + "\n";
    std::ofstream((dir_ / "s.txt").string()) << lines << "quit\n";
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out_ = Text("out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The frame buffer that "dump NAME" wrote, a 320 x 240 row of pixels each.
  std::vector<uint16_t> Pixels(const std::string& name) const {
    const std::string bytes = Text(name);
    std::vector<uint16_t> pixels(bytes.size() / 2);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return pixels;
  }
  fs::path dir_;
  std::string out_;
};

// An entry picked with Up, then a new line typed and Enter: the list is back on the entry line,
// so the second Enter repeats 5*5 instead of copying the picked entry; the screen is the one of
// the same lines typed with no entry ever picked.
TEST_F(UserPaths, EnterAfterPickingAnEntryLetsTheEntryGo) {
  ASSERT_EQ(Play("insert 1+1\nkey ENTER\nidle\nkey UP\nidle\nsnap w5-1-picked.png\ninsert 5*5\nidle\n"
                 "snap w5-1-typed.png\nkey ENTER\nidle\nsnap w5-1-entered.png\nkey ENTER\nidle\n"
                 "snap w5-1-repeated.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash 58c1fa20\n");
  const std::string picked = out_;
  ASSERT_EQ(Play("insert 1+1\nkey ENTER\nidle\ninsert 5*5\nkey ENTER\nidle\nkey ENTER\nidle\nhash\n"), 0);
  EXPECT_EQ(out_, picked);
}

// Home Settings' third field, Entry, moved on twice to RPN; back to the home view.
constexpr const char* TO_RPN_ENTRY = "chord SHIFT+HOME\nidle\nkey DOWN\nkey DOWN\nkey 50\nkey 50\nkey HOME\nidle\n";

// With RPN entry, 3 Enter 4 and + add at once: 7 on level 1, as 7 typed and entered shows it.
TEST_F(UserPaths, RpnPlusAddsTheTypedValueAtOnce) {
  ASSERT_EQ(Play(std::string(TO_RPN_ENTRY) + "text 3\nkey ENTER\ntext 4\nidle\nsnap w5-3-typed.png\nkey 50\nidle\n"
                                          "snap w5-3-added.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash 496eb8d6\n");
  const std::string added = out_;
  ASSERT_EQ(Play(std::string(TO_RPN_ENTRY) + "text 7\nkey ENTER\nidle\nhash\n"), 0);
  EXPECT_EQ(out_, added);
}

// Each operator and function key in RPN entry, on level 2 = 2 with .5 typed and with .5 entered
// already: the stack is the one the RPN line "2 .5 COMMAND" leaves.
TEST_F(UserPaths, RpnOperatorAndFunctionKeysApplyToTheStack) {
  struct Case {
    const char* press;    // the script line that presses the key
    const char* command;  // what the RPN line names
  };
  const Case cases[] = {
      {"key 50", "+"},     {"key 45", "-"},   {"key 40", "*"},   {"key 35", "/"},   {"key 20", "^"},
      {"key 21", "SIN"},   {"key 22", "COS"}, {"key 23", "TAN"}, {"key 24", "LN"},  {"key 25", "LOG"},
      {"key SHIFT\nkey ALPHA\nkey 44", "ASIN"}, {"key SHIFT\nkey ALPHA\nkey 45", "ACOS"},
      {"key SHIFT\nkey ALPHA\nkey 47", "ATAN"}, {"key SHIFT\nkey ALPHA\nkey 49", "EXP"},
      {"key SHIFT\nkey ALPHA\nkey 50", "ALOG"}, {"key 26", "\u00B2"}, {"chord SHIFT+26", "\u221A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Play(std::string(TO_RPN_ENTRY) + "insert 2 .5 " + c.command + "\nkey ENTER\nidle\nhash\n"), 0)
        << Text("err.txt");
    const std::string expected = out_;
    ASSERT_EQ(Play(std::string(TO_RPN_ENTRY) + "text 2\nkey ENTER\ntext .5\n" + c.press + "\nidle\nhash\n"), 0);
    EXPECT_EQ(out_, expected) << "with .5 typed";
    ASSERT_EQ(Play(std::string(TO_RPN_ENTRY) + "text 2\nkey ENTER\ntext .5\nkey ENTER\n" + c.press + "\nidle\nhash\n"),
              0);
    EXPECT_EQ(out_, expected) << "with .5 entered";
  }
}

// A program whose third line does not parse: leaving the editor, Run and Debug in the catalogue
// each say where, in a message box and in the log.
TEST_F(UserPaths, RunAndDebugOfAProgramWithASyntaxErrorSayWhere) {
  ASSERT_EQ(Play(NewProgram("BAD") +
                 "insert EXPORT F()\nkey ENTER\ninsert BEGIN\nkey ENTER\ninsert RETURN 1+;\nkey ENTER\n"
                 "insert END;\nidle\nsnap w5-6-editor.png\nkey HOME\nidle\nsnap w5-6-left.png\nkey ENTER\nidle\n"
                 "key SHIFT\nkey 0\nidle\nadvance 600\nidle\nsnap w5-6-catalogue.png\n" +
                 TapSoftKey(5) + "advance 600\nidle\nsnap w5-6-run.png\nkey ENTER\nidle\n" + TapSoftKey(4) +
                 "advance 600\nidle\nsnap w5-6-debug.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash 8c9b2739\n");
  const std::string log = Text("err.txt");
  const std::string line = "[MSGBOX] Syntax error in program line 3\n";
  size_t count = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  EXPECT_EQ(count, 3u) << log;
}

// A CAS entry that does not parse: "Error: Syntax Error" as in the algebraic home, and the caret
// before the token the parser stopped at once the box is closed.
TEST_F(UserPaths, ACasEntryThatDoesNotParseSaysSyntaxError) {
  ASSERT_EQ(Play("key 10\nidle\nadvance 600\nidle\ninsert 2+*3\nkey ENTER\nidle\nsnap w5-9-message.png\n"
                 "key ENTER\nidle\nsnap w5-9-caret.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash ee60c709\n");
  EXPECT_NE(Text("err.txt").find("[MSGBOX] Error: Syntax Error\n"), std::string::npos) << Text("err.txt");
  // The caret's place: 7 typed there shows 2+7*3 with the caret after the 7, as that line with the
  // caret moved back twice does.
  ASSERT_EQ(Play("key 10\nidle\nadvance 600\nidle\ninsert 2+*3\nkey ENTER\nidle\nkey ENTER\nidle\ntext 7\nidle\n"
                 "hash\n"),
            0);
  const std::string typedAtCaret = out_;
  ASSERT_EQ(Play("key 10\nidle\nadvance 600\nidle\ninsert 2+7*3\nkey LEFT\nkey LEFT\nidle\nhash\n"), 0);
  EXPECT_EQ(out_, typedAtCaret);
}

// The note catalogue's New form: "Physics" typed through the keys names the note, whose editor
// shows it in the title as when the name is handed over as one text. Enter on the still empty
// name is the form's OK: it says the name is invalid (the next typed key closes that box and
// reaches the field, below).
TEST_F(UserPaths, ANoteNamedByTypingKeepsItsFirstLetter) {
  const std::string newNote = "key 41\nkey 47\nidle\nadvance 500\n" + TapSoftKey(1) + "advance 500\n";
  const std::string open = "key ENTER\nidle\nadvance 500\n" + TapSoftKey(5) + "advance 500\nidle\n";
  ASSERT_EQ(Play(newNote + "snap w5-11-form.png\ntext Physics\nidle\nsnap w5-11-typed.png\n" + open +
                 "snap w5-11-editor.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash fc2dfbc0\n");
  const std::string typed = out_;
  ASSERT_EQ(Play(newNote + "insert Physics\nidle\n" + open + "hash\n"), 0);
  EXPECT_EQ(out_, typed);
  ASSERT_EQ(Play(newNote + "key ENTER\nidle\nsnap w5-11-enter-first.png\n"), 0);
  EXPECT_NE(Text("err.txt").find("[MSGBOX] Error: Invalid input\n"), std::string::npos) << Text("err.txt");
}

// Home Settings opened afresh shows the settings in force: the angle picked before (the form's
// frame on reopening is the one just after the pick) ...
TEST_F(UserPaths, HomeSettingsReopenShowsTheAngleInForce) {
  struct Case {
    const char* name;
    const char* keys;  // on the angle chooser
  };
  const Case cases[] = {{"degrees", "key 50\n"}, {"degrees then radians", "key 50\nkey 50\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Play(std::string("chord SHIFT+HOME\nidle\n") + c.keys + "idle\nhash\nkey HOME\nidle\nchord SHIFT+HOME\nidle\n" +
                   "snap w5-5-reopened.png\nhash\n"),
              0)
        << Text("err.txt");
    const size_t cut = out_.find('\n') + 1;
    EXPECT_EQ(out_.substr(cut), out_.substr(0, cut));
  }
  ASSERT_EQ(Play("chord SHIFT+HOME\nidle\nkey 50\nkey HOME\nidle\ninsert SIN(30)\nkey ENTER\nidle\n"
                 "chord SHIFT+HOME\nidle\nsnap w5-5-degrees.png\nhash\n"),
            0);
  EXPECT_EQ(out_, "hash 0a79d53e\n");
}

// ... and the integer size as digits whatever the number format and decimal mark: the field's
// pixels are those of Standard with a dot.
TEST_F(UserPaths, HomeSettingsIntegerSizeIsDigitsInEveryNumberFormat) {
  struct Case {
    const char* name;
    const char* keys;  // from the angle chooser
  };
  // Down to Number Format, + steps its chooser, Right and - the digits; five Downs more reach the
  // decimal mark.
  const Case cases[] = {
      {"standard", ""},
      {"fixed 4", "key DOWN\nkey 50\n"},
      {"fixed 2 with a comma", "key DOWN\nkey 50\nkey RIGHT\nkey 45\nkey 45\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n"
                              "key DOWN\nkey 50\n"},
      {"scientific 4", "key DOWN\nkey 50\nkey 50\n"},
      {"engineering 4", "key DOWN\nkey 50\nkey 50\nkey 50\n"},
  };
  std::vector<uint16_t> standard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Play(std::string("chord SHIFT+HOME\nidle\n") + c.keys +
                   "idle\nkey HOME\nidle\nchord SHIFT+HOME\nidle\nsnap w5-5-bits.png\ndump bits.rgb555\n"),
              0)
        << Text("err.txt");
    const std::vector<uint16_t> dump = Pixels("bits.rgb555");
    ASSERT_EQ(dump.size(), 320u * 240u);
    std::vector<uint16_t> field;
    for (int y = 103; y < 121; ++y)
      for (int x = 242; x < 277; ++x) field.push_back(dump[size_t(y * 320 + x)]);
    if (standard.empty())
      standard = field;
    else
      EXPECT_EQ(field, standard);
  }
}

// A result that was an error reads as before after a power-down: the history's rows, the repeat's
// included, are the screen they were.
TEST_F(UserPaths, AnErrorResultReadsTheSameAfterARestart) {
  ASSERT_EQ(Play("insert 1/0\nkey ENTER\nidle\nkey ENTER\nidle\ninsert 2+3\nkey ENTER\nidle\nsnap w5-10-before.png\n"
                 "hash\nchord SHIFT+ON\n",
                 true, "--on-powerdown exit"),
            0)
      << Text("err.txt");
  const std::string before = out_;
  ASSERT_EQ(Play("advance 1000\nidle\nsnap w5-10-after.png\nhash\n", false), 0) << Text("err.txt");
  EXPECT_EQ(out_, before);
  EXPECT_EQ(out_, "hash f440da6a\n");
}

// Thirty printed lines pass one screen: the terminal ends on the newest, 30, and Up twice shows
// two lines further back; Shift+Down is back at the end.
TEST_F(UserPaths, TheTerminalShowsTheNewestOutput) {
  ASSERT_EQ(Play("insert FOR I FROM 1 TO 30 DO PRINT(I); END;\nkey ENTER\nidle\nsnap w5-8-printed.png\nhash\n"
                 "key UP\nkey UP\nidle\nsnap w5-8-back.png\nhash\nchord SHIFT+DOWN\nidle\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash c8f24fe5\nhash cec3d584\nhash c8f24fe5\n");
  const size_t cut = out_.find('\n') + 1;
  EXPECT_EQ(out_.substr(out_.rfind("hash")), out_.substr(0, cut));
}

// Every template of the program editor's Tmplt menu, picked by its category's and its own digit
// with X typed after it: the program's text, as the editor stores it on leaving, is the template
// with X where the next word goes, its spaces kept; RETURN X stays two words.
TEST_F(UserPaths, EveryProgramTemplateLeavesTheCaretForTheNextWord) {
  struct Case {
    const char* digits;      // the category's, then the template's
    const char16_t* stored;  // the program's text once X is typed
  };
  const Case cases[] = {
      {"11", u"BEGIN\nX\nEND;\n"},
      {"12", u"RETURN X;"},
      {"13", u"KILLX;"},
      {"21", u"IF X THEN\n\nEND;\n"},
      {"22", u"IF X THEN\n\nELSE\n\nEND;\n"},
      {"23", u"CASE\nIF X THEN  END;\nIF  THEN  END;\nDEFAULT\nEND;\n"},
      {"24", u"IFERR X THEN\n\nEND;\n"},
      {"25", u"IFERR X THEN\n\nELSE\n\nEND;\n"},
      {"31", u"FOR X FROM  TO  DO\n\nEND;\n"},
      {"32", u"FOR X FROM  TO  STEP  DO\n\nEND;\n"},
      {"33", u"FOR X FROM  DOWNTO  DO\n\nEND;\n"},
      {"34", u"FOR X FROM  DOWNTO  STEP  DO\n\nEND;\n"},
      {"35", u"WHILE X DO\n\nEND;\n"},
      {"36", u"REPEAT X\nUNTIL ;\n"},
      {"37", u"BREAK X;"},
      {"38", u"CONTINUE X;"},
      {"41", u"LOCAL X;"},
      {"42", u"EXPORT X;"},
      {"51", u"EXPORT X()\nBEGIN\n\nEND;\n"},
      {"52", u"VIEW \"X\""},
      {"53", u"KEY K_X()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    const std::string picked = std::string("text ") + c.digits[0] + "\nidle\nadvance 600\nidle\ntext " + c.digits[1] + "\n";
    const bool pictured = std::string(c.digits) == "12";
    const std::string snap = pictured ? "snap w5-7-return.png\nhash\n" : "";
    ASSERT_EQ(Play(NewProgram("TPL") + TapSoftKey(1) + "advance 600\nidle\n" + picked + "idle\ntext X\nidle\n" + snap +
                   "key HOME\nidle\n"),
              0)
        << Text("err.txt");
    if (pictured) EXPECT_EQ(out_, "hash 512624e3\n");
    ASSERT_TRUE(mirel::host::SetFlashFolder((dir_ / "flash").string()));
    FileStoreReset();
    ProgramRecord read{};
    ProgramInitFromFile(&read, u"TPL", 1);
    const char16_t* source = ProgramGetSource(&read);
    EXPECT_EQ(std::u16string(source ? source : u""), c.stored);
    ProgramDestroy(&read);
  }
}

// The selected level's highlight lies under its value: on the stack 123 and 5, Up selects level 1,
// and the columns the selection changes on its row hold every column of the digit's ink.
TEST_F(UserPaths, TheSelectedLevelIsHighlightedWhereItsValueIs) {
  const std::string stack = std::string(TO_RPN_ENTRY) + "text 123\nkey ENTER\ntext 5\nkey ENTER\nidle\n";
  ASSERT_EQ(Play(stack + "dump plain.rgb555\nkey UP\nidle\nsnap w5-2-selected.png\ndump selected.rgb555\nhash\n"), 0)
      << Text("err.txt");
  EXPECT_EQ(out_, "hash 4bc9b255\n");
  const std::vector<uint16_t> plain = Pixels("plain.rgb555"), selected = Pixels("selected.rgb555");
  ASSERT_EQ(plain.size(), 320u * 240u);
  ASSERT_EQ(selected.size(), plain.size());
  constexpr int LEVEL_COLUMN = 24, ENTRY_LINE_TOP = 200;
  int changedLeft = 320, changedRight = -1, inkLeft = 320, inkRight = -1;
  for (int y = 0; y < ENTRY_LINE_TOP; ++y) {
    bool changedRow = false;
    for (int x = LEVEL_COLUMN; x < 320; ++x)
      if (plain[size_t(y * 320 + x)] != selected[size_t(y * 320 + x)]) {
        changedRow = true;
        changedLeft = std::min(changedLeft, x), changedRight = std::max(changedRight, x);
      }
    if (!changedRow) continue;
    const uint16_t background = plain[size_t(y * 320 + LEVEL_COLUMN)];
    for (int x = LEVEL_COLUMN; x < 320; ++x)
      if (plain[size_t(y * 320 + x)] != background) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
  }
  ASSERT_LE(inkLeft, inkRight) << "no ink on the selected row";
  EXPECT_LE(changedLeft, inkLeft);
  EXPECT_GE(changedRight, inkRight);
  EXPECT_GT(changedLeft, inkLeft - LEVEL_COLUMN / 2) << "the highlight starts well left of the value";
}

// EDITMAT and EDITLIST run from the home line take touches on their grid: a tap puts the cursor
// on the cell as the arrow keys do, and after Esc the home screen is back whole.
TEST_F(UserPaths, ModalEditorsRunFromHomeTakeTaps) {
  struct Case {
    const char* name;
    const char* setUp;  // the value stored and the editor run
    const char* tap;    // on a cell
    const char* keys;   // that reach the same cell
    const char* closed;  // the home screen's golden hash once the editor is closed
  };
  const Case cases[] = {
      {"matrix", "insert [[1,2],[3,4]]\u25B6M1\nkey ENTER\nidle\ninsert EDITMAT(M1)\n", "tap 150 55\n",
       "key DOWN\nkey RIGHT\n", "hash 9c0664c5\n"},
      {"list", "insert {1,2,3,4}\u25B6L1\nkey ENTER\nidle\ninsert EDITLIST(L1)\n", "tap 100 70\n",
       "key DOWN\nkey DOWN\n", "hash 9097fb70\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = std::string(c.setUp) + "key ENTER\nidle\nadvance 600\nidle\n";
    ASSERT_EQ(Play(run + c.keys + "idle\nadvance 600\nidle\nhash\n"), 0) << Text("err.txt");
    const std::string byKeys = out_;
    ASSERT_EQ(Play(run + c.tap + "idle\nadvance 600\nidle\nsnap w5-4-" + c.name + "-tapped.png\nhash\nkey ESC\nidle\n" +
                   "advance 600\nidle\nsnap w5-4-" + c.name + "-closed.png\nhash\n"),
              0)
        << Text("err.txt");
    EXPECT_EQ(out_.substr(0, out_.find('\n') + 1), byKeys);
    EXPECT_EQ(out_.substr(out_.find('\n') + 1), c.closed);
  }
}

// The same editors take drags: a drag over the grid scrolls it, the cursor keeping its place on
// screen, and gives the frame that the arrow keys reaching the same cell and view give.
std::string Repeat(const char* line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

TEST_F(UserPaths, ModalEditorsRunFromHomeTakeDrags) {
  struct Case {
    const char* name;
    std::string setUp;   // the value stored and the editor run
    const char* drag;    // over the grid
    std::string keys;    // that reach the same cell with the same rows and columns in view
    const char* closed;  // the home screen's golden hash once the editor is closed
  };
  const Case cases[] = {
      // Four columns up-left by two, sixty pixels up by four rows: cell (5, 3) at the top left.
      {"matrix", "insert MAKEMAT(10*I+J,15,8)\u25B6M1\nkey ENTER\nidle\ninsert EDITMAT(M1)\n",
       "drag 250 180 100 120 300\n",
       Repeat("key DOWN\n", 13) + Repeat("key UP\n", 9) + Repeat("key RIGHT\n", 5) + Repeat("key LEFT\n", 3),
       "hash 304b3130\n"},
      // A hundred and twenty pixels up: element 9 at the top, the cursor on it.
      {"list",
       "insert {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30}\u25B6L1\n"
       "key ENTER\nidle\ninsert EDITLIST(L1)\n",
       "drag 100 180 100 60 300\n", Repeat("key DOWN\n", 17) + Repeat("key UP\n", 9), "hash c349584d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = c.setUp + "key ENTER\nidle\nadvance 600\nidle\n";
    ASSERT_EQ(Play(run + c.keys + "idle\nadvance 600\nidle\nhash\n"), 0) << Text("err.txt");
    const std::string byKeys = out_;
    ASSERT_EQ(Play(run + "snap w5-4-" + c.name + "-before-drag.png\nhash\n" + c.drag +
                   "idle\nadvance 600\nidle\nsnap w5-4-" + c.name + "-dragged.png\nhash\nkey ESC\nidle\nadvance 600\n" +
                   "idle\nsnap w5-4-" + c.name + "-drag-closed.png\nhash\n"),
              0)
        << Text("err.txt");
    std::vector<std::string> hashes;
    std::istringstream lines(out_);
    for (std::string line; std::getline(lines, line);) hashes.push_back(line + "\n");
    ASSERT_EQ(hashes.size(), 3u) << out_;
    EXPECT_NE(hashes[0], hashes[1]) << "the drag moved the grid";
    EXPECT_EQ(hashes[1], byKeys);
    EXPECT_EQ(hashes[2], c.closed);
  }
}

// Enter on the still empty name of the New Program and New Note forms says the name is invalid;
// the name typed next closes that box and reaches the field whole: the program is "Abc", the
// note's editor is titled "Physics", as when nothing was refused first.
TEST_F(UserPaths, ANameTypedAfterTheRefusalOfTheEmptyNameKeepsItsFirstLetter) {
  const std::string newProgram = "key SHIFT\nkey 0\nidle\n" + TapSoftKey(1) + "advance 600\n";
  ASSERT_EQ(Play(newProgram + "key ENTER\nidle\nsnap w10-8-program-refused.png\ntext Abc\nidle\n"
                 "snap w10-8-program-typed.png\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\n"),
            0)
      << Text("err.txt");
  EXPECT_NE(Text("err.txt").find("[MSGBOX] Error: Invalid input\n"), std::string::npos) << Text("err.txt");
  EXPECT_TRUE(fs::exists(dir_ / "flash" / "C" / "DATA" / "Abc.kvprgm"));
  EXPECT_FALSE(fs::exists(dir_ / "flash" / "C" / "DATA" / "bc.kvprgm"));

  const std::string newNote = "key 41\nkey 47\nidle\nadvance 500\n" + TapSoftKey(1) + "advance 500\n";
  const std::string open = "key ENTER\nidle\nadvance 500\n" + TapSoftKey(5) + "advance 500\nidle\n";
  ASSERT_EQ(Play(newNote + "text Physics\nidle\n" + open + "hash\n"), 0) << Text("err.txt");
  const std::string direct = out_;
  ASSERT_EQ(Play(newNote + "key ENTER\nidle\nsnap w10-8-note-refused.png\ntext Physics\nidle\n"
                 "snap w10-8-note-typed.png\n" + open + "snap w10-8-note-editor.png\nhash\n"),
            0)
      << Text("err.txt");
  EXPECT_NE(Text("err.txt").find("[MSGBOX] Error: Invalid input\n"), std::string::npos) << Text("err.txt");
  EXPECT_EQ(out_, direct);
  EXPECT_EQ(out_, "hash fc2dfbc0\n");
}

}  // namespace

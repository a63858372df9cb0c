// The home screen in the built simulator, driven by scripts: the road of an entry, its picture,
// and the history across a power-down.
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

// Fresh start: the language list is closed with its OK key, then three entries and K_Up.
constexpr const char* ENTRIES =
    "advance 1000\ntap 300 230\nidle\n"
    "insert 2+3\nkey ENTER\ninsert 1/3\nkey ENTER\ninsert 12345678901234567890\nkey ENTER\nidle\n";

class HomeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-home-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Runs the script on the test's flash folder; the exit code, standard output in out_.
  int Run(const std::string& script, const std::string& options = "") {
    std::ofstream(Path("s.txt")) << script;
    std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                      "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                      " --script s.txt >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    std::ifstream in(Path("out.txt"));
    std::stringstream s;
    s << in.rdbuf();
    out_ = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static uint32_t Word(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  }
  fs::path dir_;
  std::string out_;
};

// Textbook display (the default flag word): the title with the app's name, the three groups from
// the bottom with their separators, the newest line selected by K_Up, the home soft keys.
TEST_F(HomeProgram, EntriesShowAsFormulasWithTheirResults) {
  const std::string picture = PicturePath("h2-textbook.png");
  ASSERT_EQ(Run(std::string(ENTRIES) + "key UP\nidle\nsnap " + picture + "\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, "hash ffcb0858\n") << "picture: " << picture;
}

// 2+3 typed through the keys and Enter show the entry and 5, the same screen as the inserted text.
TEST_F(HomeProgram, TypedOrInsertedTwoPlusThreeGivesFive) {
  const char* start = "advance 1000\ntap 300 230\nidle\n";
  ASSERT_EQ(Run(std::string(start) + "text 2+3\nidle\nkey ENTER\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 4271a6c5\n");
  fs::remove_all(Path("flash"));
  ASSERT_EQ(Run(std::string(start) + "insert 2+3\nidle\nkey ENTER\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 4271a6c5\n");
}

// Parentheses, the power and the function row typed through their keys give the screen of the
// same texts inserted: (2+3)*4 is 20, SIN types "SIN()" with the caret inside, Shift+26 the root.
TEST_F(HomeProgram, ParenthesesPowerAndFunctionKeysTypeWhatInsertingGives) {
  const char* start = "advance 1000\ntap 300 230\nidle\n";
  ASSERT_EQ(Run(std::string(start) +
                "text (2+3)*4\nkey ENTER\nidle\ntext 2^10\nkey ENTER\nidle\n"
                "key 21\ntext 30\nkey ENTER\nidle\nchord SHIFT+26\ntext 16\nkey ENTER\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  const std::string typed = out_;
  fs::remove_all(Path("flash"));
  ASSERT_EQ(Run(std::string(start) +
                "insert (2+3)*4\nkey ENTER\nidle\ninsert 2^10\nkey ENTER\nidle\n"
                "insert SIN(30)\nkey ENTER\nidle\ninsert \u221A16\nkey ENTER\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(typed, out_);
  EXPECT_EQ(typed.rfind("hash ", 0), 0u);
}

// A long text handed over by insert is one text event, whatever its length: a sum of 19
// fractions (95 units) gives the sum that Python's decimal gives with 12 digits and each division
// and addition rounded, 15.5522603428, as the history shows when that value is stored directly.
// Its picture shows the fractions and the sum.
TEST_F(HomeProgram, ALongInsertedSumOfFractionsGivesItsSum) {
  std::string sum;
  for (int k = 1; k <= 18; ++k) sum += std::to_string(k) + "/" + std::to_string(k + 1) + "+";
  sum += "1/10";
  ASSERT_EQ(sum.size(), 95u);
  const char* start = "advance 1000\ntap 300 230\nidle\n";
  const std::string picture = PicturePath("w6-long-sum.png");
  auto shown = [&](const std::string& stored, const std::string& snap) {
    fs::remove_all(Path("flash"));
    std::string script = std::string(start) + "insert " + stored + "\u25B6S\nkey ENTER\nidle\n";
    if (!snap.empty()) script += "snap " + snap + "\nhash\n";
    script += "chord SHIFT+ESC\nidle\ninsert S\nkey ENTER\nidle\nhash\nquit\n";
    EXPECT_EQ(Run(script), 0) << Bytes("err.txt");
    return out_;
  };
  const std::string fromSum = shown(sum, picture);
  EXPECT_EQ(fromSum, "hash 53e83666\nhash 34d4afbc\n") << "picture: " << picture;
  EXPECT_EQ(fromSum.substr(14), shown("15.5522603428", ""));
  // Longer than an insert takes: refused with a message, nothing typed.
  fs::remove_all(Path("flash"));
  EXPECT_NE(Run(std::string(start) + "insert " + std::string(2049, '1') + "\nquit\n"), 0);
  EXPECT_NE(Bytes("err.txt").find("insert: the text is longer than 2048 UTF-16 units"), std::string::npos)
      << Bytes("err.txt");
}

// The same long text typed through the keys and inserted in one piece gives the same screen.
TEST_F(HomeProgram, ALongTextTypedOrInsertedGivesTheSameScreen) {
  std::string sum = "1";
  for (int k = 2; k <= 30; ++k) sum += "+" + std::to_string(k);
  ASSERT_GT(sum.size(), 60u);
  const char* start = "advance 1000\ntap 300 230\nidle\n";
  ASSERT_EQ(Run(std::string(start) + "text " + sum + "\nidle\nkey ENTER\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  const std::string typed = out_;
  fs::remove_all(Path("flash"));
  ASSERT_EQ(Run(std::string(start) + "insert " + sum + "\nidle\nkey ENTER\nidle\nhash\nquit\n"), 0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, typed);
  EXPECT_EQ(typed.rfind("hash ", 0), 0u);
}

// "Show" on the selected line opens it read-only over the screen above the soft keys (centred,
// with "OK"); escape closes it and the home screen comes back as it was.
TEST_F(HomeProgram, ShowOpensTheSelectedLineFullScreenAndEscapeClosesIt) {
  const std::string picture = PicturePath("e8-show.png");
  const std::string script = std::string(ENTRIES) + "key UP\nidle\nhash\ntap 295 230\nidle\nsnap " + picture +
                             "\nhash\nkey ESC\nidle\nhash\nquit\n";
  ASSERT_EQ(Run(script), 0) << Bytes("err.txt");
  std::istringstream lines(out_);
  std::string before, shown, after;
  std::getline(lines, before);
  std::getline(lines, shown);
  std::getline(lines, after);
  EXPECT_EQ(before, "hash ffcb0858") << "the same screen as the selected-line picture";
  EXPECT_EQ(shown, "hash 4d30fec4") << "picture: " << picture;
  EXPECT_EQ(after, before);
}

// The history, its numbering and the result on screen come back after a power-down.
TEST_F(HomeProgram, HistoryAndNumberingSurviveAPowerDown) {
  ASSERT_EQ(Run(std::string(ENTRIES) + "hash\nchord SHIFT+ON\n", "--on-powerdown exit"), 0) << Bytes("err.txt");
  const std::string before = out_;
  const std::string picture = PicturePath("h1-restart.png");
  ASSERT_EQ(Run("advance 1000\nidle\nhash\ninsert 4\nkey ENTER\nidle\nsnap " + picture + "\nchord SHIFT+ON\n",
                "--on-powerdown exit"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_.substr(0, 14), before.substr(0, 14));  // the same screen
  // The ids of the algebraic history at offset 484 of "calc.settings": the new entry took number 3.
  const std::string settings = Bytes("flash/C/DATA/calc.settings");
  ASSERT_GT(settings.size(), 1000u);
  const uint32_t ids[] = {1u | 3u << 19, 0u | 3u << 19, 1u | 2u << 19, 0u | 2u << 19, 1u | 1u << 19, 0u | 1u << 19,
                          1u, 0u};
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(Word(settings, 484 + 4 * i), ids[i]) << i;
}

// The Entry setting at RPN, the home view started again (into the CAS view and back): the stack
// with "1:" in the level column and 5 right-aligned; then the CAS view with a factored pair in
// textbook display and "simplify" on soft key 2.
constexpr const char* RPN_ENTRY =
    "advance 1000\ntap 300 230\nidle\ninsert Entry:=2\nkey ENTER\nkey 10\nkey HOME\nidle\n";

TEST_F(HomeProgram, RpnStackAndCasViewPictures) {
  const std::string rpn = PicturePath("h3-rpn.png"), cas = PicturePath("h3-cas.png");
  ASSERT_EQ(Run(std::string(RPN_ENTRY) + "insert 2\nkey ENTER\ninsert 3\nkey ENTER\ninsert +\nkey ENTER\nidle\nsnap " + rpn +
                "\nhash\nkey 10\nidle\ninsert factor(x^2-1)\nkey ENTER\nidle\nsnap " + cas + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash a0b10d6c\nhash f600461f\n") << "pictures: " << rpn << ", " << cas;
}

// A stack numbered up to 40 survives a power-down; the first copy after the restart, made with
// "PICK" on level 1 before any line is entered, takes number 41.
TEST_F(HomeProgram, RpnNumberingContinuesAfterARestart) {
  std::string line = "insert";
  for (int i = 0; i <= 40; ++i) line += " " + std::to_string(i);
  ASSERT_EQ(Run(std::string(RPN_ENTRY) + line + "\nkey ENTER\nidle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0)
      << Bytes("err.txt");
  ASSERT_EQ(Word(Bytes("flash/C/DATA/calc.settings"), 996), 1u | 40u << 19);
  ASSERT_EQ(Run("advance 1000\nidle\nkey UP\nidle\ntap 185 230\nidle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0)
      << Bytes("err.txt");
  const std::string settings = Bytes("flash/C/DATA/calc.settings");
  EXPECT_EQ(Word(settings, 480), 42u);  // the count
  EXPECT_EQ(Word(settings, 996), 1u | 41u << 19);
  EXPECT_EQ(Word(settings, 1000), 1u | 40u << 19);
}

// Text left on the entry line at a power-down is there again at the next start: Enter on it then
// shows the same screen as typing it afresh.
TEST_F(HomeProgram, UnfinishedEntryTextSurvivesAPowerDown) {
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert 2+3\nidle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0)
      << Bytes("err.txt");
  const std::string picture = PicturePath("h2-unfinished.png");
  ASSERT_EQ(Run("advance 1000\nidle\nsnap " + picture + "\nkey ENTER\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 4271a6c5\n") << "picture before Enter: " << picture;
}

// Plain display: no user path clears the textbook bit yet, so the flag word of a saved
// "calc.settings" is changed between two starts.
TEST_F(HomeProgram, EntriesShowAsTextInPlainDisplay) {
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0) << Bytes("err.txt");
  std::string settings = Bytes("flash/C/DATA/calc.settings");
  constexpr size_t FLAG_WORD = 472;
  constexpr uint8_t TEXTBOOK_DISPLAY = 0x4;
  ASSERT_GT(settings.size(), FLAG_WORD);
  ASSERT_TRUE(settings[FLAG_WORD] & TEXTBOOK_DISPLAY);  // the default
  settings[FLAG_WORD] = char(settings[FLAG_WORD] & ~TEXTBOOK_DISPLAY);
  std::ofstream(Path("flash/C/DATA/calc.settings"), std::ios::binary) << settings;
  const std::string picture = PicturePath("h2-plain.png");
  std::string entries = ENTRIES;
  entries.replace(0, std::string("advance 1000\ntap 300 230\nidle\n").size(), "advance 1000\nidle\n");
  ASSERT_EQ(Run(entries + "key UP\nidle\nsnap " + picture + "\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, "hash ca371d85\n") << "picture: " << picture;
}

// The toolbox's "Get from Home" on the home screen: the pop-up over the history hands the selected
// result to the entry line, so entering it shows what typing it would.
TEST_F(HomeProgram, GetFromHomeTypesTheSelectedResult) {
  const std::string picture = PicturePath("u8-get-from-home.png");
  const std::string start = "advance 1000\ntap 300 230\nidle\ninsert 2+3\nkey ENTER\nidle\n";
  ASSERT_EQ(Run(start + "key 13\nidle\nkey ENTER\nidle\nsnap " + picture + "\nkey ENTER\nidle\nkey ENTER\nidle\nhash\nquit\n"), 0)
      << Bytes("err.txt");
  const std::string taken = out_;
  ASSERT_EQ(Run(start + "insert 5\nkey ENTER\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(taken, out_) << "picture of the pop-up: " << picture;
}

// A message box over the home screen (the syntax error of "2+") closes on a key and leaves the
// screen exactly as it was.
TEST_F(HomeProgram, AMessageBoxLeavesTheHomeScreenAsItWas) {
  const std::string picture = PicturePath("u6-home-box.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert 2+\nidle\nhash\nkey ENTER\nidle\nsnap " + picture +
                "\nhash\nkey ENTER\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 3 * 14u) << out_;
  EXPECT_NE(out_.substr(14, 14), out_.substr(0, 14)) << "picture: " << picture;
  EXPECT_EQ(out_.substr(28, 14), out_.substr(0, 14));
}

// CAS print output shows the terminal; a letter key brings the CAS view back with the entry in its
// history; ON with the terminal key shows the terminal again.
TEST_F(HomeProgram, CasPrintShowsTheTerminalUntilALetterKey) {
  const std::string terminal = PicturePath("h5-terminal-screen.png"), cas = PicturePath("h5-cas-after.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nkey 10\nidle\ninsert print(1234)\nkey ENTER\nidle\nsnap " +
                terminal + "\nhash\nkey 14\nidle\nsnap " + cas + "\nhash\nchord ON+35\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 3 * 14u) << out_;
  EXPECT_EQ(out_.substr(0, 14), "hash 462f082a\n") << "picture: " << terminal;
  EXPECT_NE(out_.substr(14, 14), out_.substr(0, 14)) << "picture: " << cas;
  EXPECT_EQ(out_.substr(28, 14), out_.substr(0, 14));  // ON with key 35 shows it again
}

// The help key on the home list opens its topic; the tree, the next node, "OK" shows it, "OK" again
// closes the viewer and leaves the screen exactly as it was.
TEST_F(HomeProgram, TheHelpKeyOpensTheViewerAndOkLeavesTheScreenAsItWas) {
  const std::string text = PicturePath("h5-help-screen.png"), tree = PicturePath("h5-tree-screen.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert 2+3\nkey ENTER\nidle\nhash\nkey HELP\nidle\nsnap " + text +
                "\ntap 26 229\nidle\nadvance 600\nsnap " + tree +
                "\nkey DOWN\nidle\nadvance 600\ntap 291 229\nidle\nadvance 600\ntap 291 229\nidle\nadvance 600\n"
                "idle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 2 * 14u) << out_;
  EXPECT_EQ(out_.substr(14, 14), out_.substr(0, 14)) << "pictures: " << text << ", " << tree;
}

// Text typed with degree marks (Shift+Abc) survives a trip to the CAS view and back: the home
// screen then looks as it did before the CAS key.
TEST_F(HomeProgram, CasAndHomeKeysKeepTheTypedTextWithItsDegreeMarks) {
  const std::string cas = PicturePath("h4-cas.png"), home = PicturePath("h4-home.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert 2+3\nkey ENTER\ninsert 12\nkey SHIFT\nkey 18\n"
                "insert 30\nkey SHIFT\nkey 18\nidle\nsnap " + home + "\nhash\nkey 10\nidle\nsnap " + cas +
                "\nhash\nkey HOME\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 3 * 14u) << out_;
  EXPECT_NE(out_.substr(14, 14), out_.substr(0, 14)) << "pictures: " << home << ", " << cas;
  EXPECT_EQ(out_.substr(28, 14), out_.substr(0, 14)) << "pictures: " << home << ", " << cas;
}

// Escape on the empty entry line leaves the line with the home screen: what is typed next still
// runs with Enter and K_Up selects its result.
TEST_F(HomeProgram, EscapeOnTheEmptyLineKeepsItRunningEntries) {
  const std::string picture = PicturePath("h4-escape.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nkey ESC\nidle\ninsert 2+3\nkey ENTER\nidle\nkey UP\nidle\nsnap " +
                picture + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 5524799e\n") << "picture: " << picture;
}

// "Show" keeps its writer over the screen while the Home key is pressed (the key flashes); escape
// then closes it.
TEST_F(HomeProgram, ShowsWriterRefusesTheHomeKey) {
  const std::string picture = PicturePath("h4-show-home-key.png");
  ASSERT_EQ(Run(std::string(ENTRIES) + "key UP\nidle\ntap 295 230\nidle\nhash\nkey HOME\nidle\nadvance 600\nidle\nsnap " +
                picture + "\nhash\nkey ESC\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 3 * 14u) << out_;
  EXPECT_EQ(out_.substr(14, 14), out_.substr(0, 14)) << "picture: " << picture;
  EXPECT_EQ(out_.substr(28, 14), "hash ffcb0858\n");
}

// The Define form from its key (Shift+17): a user function typed in it runs on the home screen.
TEST_F(HomeProgram, TheDefineFormMakesAUserFunction) {
  const std::string form = PicturePath("h4-define.png"), home = PicturePath("h4-define-home.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nkey SHIFT\nkey 17\nidle\ninsert FX\nkey ENTER\nidle\n"
                "insert X^2+1\nkey ENTER\nidle\nsnap " + form + "\nhash\ntap 292 230\nidle\ninsert FX(3)\nkey ENTER\n"
                "idle\nsnap " + home + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash da60db7b\nhash 1389e095\n") << "pictures: " << form << ", " << home;
}

// The Define form's check box of a variable shows its help line when it has the focus.
TEST_F(HomeProgram, TheDefineFormsCheckBoxShowsItsHelpLine) {
  const std::string picture = PicturePath("h4-define-box.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\nkey SHIFT\nkey 17\nidle\ninsert FX\nkey ENTER\nidle\n"
                "insert X^2+1\nkey ENTER\nidle\nkey DOWN\nidle\nkey DOWN\nidle\nsnap " + picture + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 85db2598\n") << "picture: " << picture;
}

// Shift+Minus on a selected integer result opens "Edit Integer"; a shift right and "OK" change the
// entry in the history.
TEST_F(HomeProgram, TheIntegerEditorChangesAHistoryEntry) {
  const std::string editor = PicturePath("h4-integer-home.png"), after = PicturePath("h4-integer-after.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert #FFh\nkey ENTER\nidle\nkey UP\nidle\nkey SHIFT\nkey 45\n"
                "idle\nsnap " + editor + "\nhash\nkey RIGHT\nidle\ntap 292 230\nidle\nsnap " + after + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  EXPECT_EQ(out_, "hash 957bc4bb\nhash 542d1efc\n") << "pictures: " << editor << ", " << after;
}

// A program's message box and chooser typed on the home screen: the box shows its text in its
// frame until Enter, whose answer 1 the history receives; the chooser's second item stores 2 into A.
TEST_F(HomeProgram, MessageBoxAndChooserAnswerIntoTheHistory) {
  const std::string picture = PicturePath("l12-choose.png"), finished = PicturePath("l12-choose-stored.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert MSGBOX(\"Hello\")\nkey ENTER\nidle\ndump box.rgb555\n"
                "key ENTER\nidle\ninsert CHOOSE(A,\"Pick\",\"a\",\"b\",\"c\")\nkey ENTER\nidle\nsnap " +
                picture + "\nkey DOWN\nkey ENTER\nidle\ninsert A\nkey ENTER\nidle\nsnap " + finished +
                "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  const std::string box = Bytes("box.rgb555");
  ASSERT_EQ(box.size(), 320u * 240u * 2u);
  auto pixel = [&](int x, int y) { return uint16_t(uint8_t(box[2 * (y * 320 + x)]) | uint8_t(box[2 * (y * 320 + x) + 1]) << 8); };
  const uint16_t white = 0x7FFF;
  // The frame's outline across the middle of the screen, the box's face inside it.
  EXPECT_NE(pixel(138, 118), white);
  EXPECT_NE(pixel(179, 118), white);
  EXPECT_NE(pixel(150, 108), white);
  EXPECT_NE(pixel(150, 111), pixel(138, 118));
  // "Hello": dark pixels in the box's text rows, none in its margins.
  int ink = 0, margin = 0;
  for (int x = 140; x < 178; ++x) {
    for (int y = 113; y < 124; ++y) ink += pixel(x, y) < 0x4000;
    margin += pixel(x, 110) < 0x4000;
  }
  EXPECT_GT(ink, 40);
  EXPECT_EQ(margin, 0);
  EXPECT_NE(Bytes("err.txt").find("[MSGBOX] Hello"), std::string::npos);
  // The history: MSGBOX gave 1, CHOOSE 2, and A holds 2.
  EXPECT_EQ(out_, "hash 941be3ba\n") << "pictures: " << picture << ", " << finished;
}

// A DEBUG line stops at each statement with the debugger over the screen; Step twice shows B's value
// among the watched items, Cont ends the run. The run ends on the same screen as one continued at
// its first stop: the history shows 3.
TEST_F(HomeProgram, DebugLineStopsAtEachStatementUntilCont) {
  const std::string stop = PicturePath("l13-home-stop.png"), stepped = PicturePath("l13-home-stepped.png");
  const std::string start = "advance 1000\ntap 300 230\nidle\ninsert DEBUG;A:=1;B:=A+2;C:=B*A\nkey ENTER\nidle\n";
  ASSERT_EQ(Run(start + "snap " + stop + "\nhash\nadvance 1000\ntap 79 229\nidle\nadvance 1000\ntap 79 229\nidle\nsnap " +
                stepped + "\nhash\nadvance 1000\ntap 238 229\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  const std::string stepping = out_;
  ASSERT_EQ(stepping.size(), 42u) << stepping;
  EXPECT_NE(stepping.substr(0, 14), stepping.substr(14, 14)) << "pictures: " << stop << " " << stepped;
  ASSERT_EQ(Run(start + "advance 1000\ntap 238 229\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, stepping.substr(28, 14));
  EXPECT_NE(out_, stepping.substr(0, 14));
}

// "Vars" at a stop lists the locals over the standing stop: the program does not advance while it
// is open (escape gives back the same stop, pixel for pixel), and Step then goes on as without it.
TEST_F(HomeProgram, VarsAtADebugStopKeepsTheStopStanding) {
  const std::string start =
      "advance 1000\ntap 300 230\nidle\ninsert DEBUG;A:=1;B:=A+2;C:=B*A\nkey ENTER\nidle\nadvance 1000\n";
  ASSERT_EQ(Run(start + "hash\ntap 132 229\nidle\nhash\nkey ESC\nidle\nhash\nadvance 1000\ntap 79 229\nidle\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  ASSERT_EQ(out_.size(), 4u * 14u) << out_;
  const std::string atStop = out_.substr(0, 14), withVars = out_.substr(14, 14), closed = out_.substr(28, 14),
                    stepped = out_.substr(42, 14);
  EXPECT_NE(withVars, atStop) << "the list is shown";
  EXPECT_EQ(closed, atStop) << "the same stop";
  ASSERT_EQ(Run(start + "tap 79 229\nidle\nhash\nquit\n"), 0) << Bytes("err.txt");
  EXPECT_EQ(out_, stepped) << "Step goes on as without Vars";
}

}  // namespace

namespace {

// INPUT typed on the home screen puts up its form: nine fields in two columns, the first one
// focused with its help line; a typed 5 goes into A, Delete resets B to its reset value 2, OK
// stores both and the history receives 1; A*10+B then shows 52.
TEST_F(HomeProgram, InputFormStoresTypedValues) {
  const std::string picture = PicturePath("l12-input.png"), finished = PicturePath("l12-input-stored.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\ninsert INPUT({A,B,C,D,E,F,G,H,Z1},\"Data\",{},{},{1,2})\n"
                "key ENTER\nidle\nsnap " + picture + "\ndump form.rgb555\ntext 5\nkey ENTER\nidle\nkey DEL\nidle\n"
                "advance 1000\ntap 292 229\nidle\ninsert A*10+B\nkey ENTER\nidle\nsnap " + finished + "\nhash\nquit\n"),
            0)
      << Bytes("err.txt");
  const std::string form = Bytes("form.rgb555");
  ASSERT_EQ(form.size(), 320u * 240u * 2u);
  auto pixel = [&](int x, int y) { return uint16_t(uint8_t(form[2 * (y * 320 + x)]) | uint8_t(form[2 * (y * 320 + x) + 1]) << 8); };
  // Field boxes: the column at x = 100 crosses eight of them, the column at x = 250 one, in the top row.
  auto frames = [&](int x) {
    int n = 0;
    for (int y = 22; y < 200; ++y) n += pixel(x, y) != pixel(x, y - 1) && pixel(x, y) != pixel(100, 200);
    return n;
  };
  EXPECT_GE(frames(100), 16);
  EXPECT_LE(frames(250), 3);
  EXPECT_GE(frames(250), 1);
  EXPECT_EQ(out_, "hash 91aca535\n") << "pictures: " << picture << ", " << finished;
}

}  // namespace

// The devicefw program run as a user runs it: options, scripts, pictures and the window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <lodepng.h>

#include "host/keypad.h"
#include "host/keys.h"

namespace {

namespace fs = std::filesystem;

class DevicefwProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("devicefw-host-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void WriteScript(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  // Runs devicefw with the arguments (and an environment prefix); returns its exit code, with
  // standard output and error in out_ and err_.
  int Run(const std::string& arguments, const std::string& environment = "") {
    std::string cmd = "cd '" + dir_.string() + "' && " + environment + " '" + DEVICEFW_BINARY_DIR +
                      "/host/devicefw' " + arguments + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    out_ = Read("out.txt");
    err_ = Read("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Flash() const { return "--flash '" + Path("flash") + "'"; }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(DevicefwProgram, SnapIsTheFrameBufferExpandedToEightBits) {
  WriteScript("s.txt",
              "# the start-up picture\n"
              "idle\n"
              "snap shot.png\n"
              "dump shot.rgb555\n"
              "hash\n"
              "quit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  ASSERT_EQ(out_.rfind("hash ", 0), 0u) << out_;
  std::string hash = out_.substr(5, 8);
  EXPECT_EQ(fs::file_size(Path("shot.rgb555")), 320u * 240u * 2u);

  std::string check = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/host/png_check.py' '" +
                      Path("shot.png") + "' '" + Path("shot.rgb555") + "' " + hash + " > '" + Path("check.txt") + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << Read("check.txt");
  EXPECT_EQ(Read("check.txt"), "ok\n");

  // The frame shows something: not one colour everywhere.
  std::string dump = Read("shot.rgb555");
  EXPECT_NE(dump.find_first_not_of(dump[0]), std::string::npos);
}

TEST_F(DevicefwProgram, ScriptEndAndQuitGiveTheExitCode) {
  struct Case {
    const char* script;
    int code;
  } cases[] = {
      {"idle\n", 0},
      {"quit 7\nsnap never.png\n", 7},
      {"advance 100\nkey ENTER 200\nchord SHIFT+ON\ntap 10 10\ndrag 0 0 319 239 50\nnotice 0x2B\nidle\nquit 0\n", 0},
      {"battery charge 3\nbattery external on\nbattery state low\nwake\nidle\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WriteScript("s.txt", c.script);
    EXPECT_EQ(Run("--headless --script s.txt " + Flash()), c.code) << err_;
    EXPECT_EQ(err_.find("did not end"), std::string::npos) << err_;  // the firmware ended in order
  }
  EXPECT_FALSE(fs::exists(Path("never.png")));
}

TEST_F(DevicefwProgram, BadInputGetsAClearErrorAndCodeTwo) {
  struct Case {
    const char* script;  // null: no script file
    const char* arguments;
    const char* message;
  } cases[] = {
      {"idle\nfrobnicate\n", "--headless --script s.txt", "s.txt:2: unknown command 'frobnicate'"},
      {"press NOSUCHKEY\n", "--headless --script s.txt", "s.txt:1: press: needs one key"},
      {"press 51\n", "--headless --script s.txt", "press: needs one key"},
      {"touch 320 0\n", "--headless --script s.txt", "touch: needs x 0-319 and y 0-239"},
      {"text 12\u20ac3\n", "--headless --script s.txt", "s.txt:1: text: no key types '\u20ac'"},
      {"text\n", "--headless --script s.txt", "s.txt:1: text: needs a text"},
      {"quit 300\n", "--headless --script s.txt", "quit: code 0-255"},
      {"advance -5\n", "--headless --script s.txt", "advance: needs a time in ms"},
      {"snap nodir/x.png\n", "--headless --script s.txt", "cannot write nodir/x.png"},
      {nullptr, "--headless --script missing.txt", "cannot read script missing.txt"},
      {nullptr, "--headless --script .", "cannot read script ."},
      {"quit\n", "--flash '' --headless --script s.txt", "--flash needs a folder"},
      {"quit\n", "--log nodir/os.log --headless --script s.txt", "cannot write the log file nodir/os.log"},
      {nullptr, "--headless", "--headless needs --script FILE"},
      {nullptr, "--tick-start -1 --headless --script s.txt", "--tick-start needs a number"},
      {nullptr, "--clock 2026-02-30 --headless --script s.txt", "bad --clock 2026-02-30"},
      {nullptr, "--on-powerdown sometimes", "--on-powerdown needs return, block or exit"},
      {nullptr, "--hold NOSUCHKEY", "--hold needs a key name"},
      {nullptr, "--bogus", "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(Path("s.txt"));
    if (c.script) WriteScript("s.txt", c.script);
    EXPECT_EQ(Run(std::string(c.arguments) + " " + Flash()), 2);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

TEST_F(DevicefwProgram, NoDisplayGivesAClearErrorAndPointsAtHeadless) {
  EXPECT_EQ(Run(Flash(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 2);
  EXPECT_NE(err_.find("no display found"), std::string::npos) << err_;
  EXPECT_NE(err_.find("--headless --script FILE"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("flash")));  // nothing started
}

TEST_F(DevicefwProgram, HelpListsEveryCommandAndOption) {
  ASSERT_EQ(Run("--help"), 0);
  for (const char* word : {"press K", "release K", "key K [ms]", "chord K1+K2", "text STRING", "insert TEXT", "touch x y",
                           "move x y", "lift", "tap x y", "drag x1 y1 x2 y2 ms", "wait ms", "advance ms", "idle",
                           "snap FILE.png", "dump FILE.rgb555", "click x y [ms]", "snapwindow FILE.png", "hash", "notice CODE", "battery", "wake",
                           "quit [code]", "--flash DIR", "--clock ISO", "--freeze", "--tick-start N",
                           "--launch-code", "--hold KEY", "--on-powerdown", "--trace-os", "--kill-after-os-call N", "--log FILE",
                           "--headless", "--script FILE", "ENTER=30", "ON=46"})
    EXPECT_NE(out_.find(word), std::string::npos) << word;
}

TEST_F(DevicefwProgram, FlashFolderIsCreatedOnFirstStart) {
  WriteScript("s.txt", "quit\n");
  ASSERT_EQ(Run("--headless --script s.txt", "XDG_DATA_HOME='" + Path("xdg") + "'"), 0) << err_;
  EXPECT_TRUE(fs::is_directory(Path("xdg/devicefw/flash/C")));
  ASSERT_EQ(Run("--headless --script s.txt --flash deep/er/flash"), 0) << err_;
  EXPECT_TRUE(fs::is_directory(Path("deep/er/flash/C")));
}

TEST_F(DevicefwProgram, TraceAndLogGoToTheLogFile) {
  WriteScript("s.txt", "idle\nkey ON\nidle\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt --trace-os --log os.log --tick-start 0xFFFFFFF0 " + Flash()), 0) << err_;
  std::string log = Read("os.log");
  EXPECT_NE(log.find("[os 0x1003f] message kind 0x100010"), std::string::npos) << log;
}

TEST_F(DevicefwProgram, FreshStartShowsTheLanguageListOverTheDesktop) {
  // A fresh flash folder starts with the language list in a message window that covers the home
  // screen above the bar; a tap on the bar closes both and leaves the home screen: the title, an
  // empty history, the entry line and the home soft keys. One reference hash each; the list's bar
  // offers "OK".
  WriteScript("s.txt", "idle\nhash\nadvance 1000\ntap 30 230\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_EQ(out_, "hash 202c712d\nhash 9f30c14b\n");
}

TEST_F(DevicefwProgram, WindowRunsTheScriptWithTheDummyVideoDriver) {
  WriteScript("quit.txt", "idle\nhash\nquit\n");
  ASSERT_EQ(Run("--script quit.txt " + Flash(), "SDL_VIDEODRIVER=dummy"), 0) << err_;
  EXPECT_EQ(out_.rfind("hash ", 0), 0u);
  WriteScript("three.txt", "quit 3\n");
  EXPECT_EQ(Run("--script three.txt " + Flash(), "SDL_VIDEODRIVER=dummy"), 3) << err_;
  EXPECT_EQ(err_.find("did not end"), std::string::npos) << err_;
}

TEST(KeyTable, NamesNumbersAndOsCodes) {
  using namespace devicefw_host;
  struct Case {
    const char* text;
    int key;
    uint16_t code;
  } cases[] = {
      {"ENTER", 30, 13}, {"enter", 30, 13}, {"ON", 46, 131}, {"SHIFT", 41, 139}, {"ALPHA", 36, 182},
      {"UP", 2, 3},      {"DOWN", 12, 5},   {"LEFT", 7, 2},  {"RIGHT", 8, 4},    {"ESC", 4, 1},
      {"HOME", 5, 0xE047}, {"0", 0, 177},   {"50", 50, 185}, {"19", 19, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseKey(c.text), c.key);
    EXPECT_EQ(OsCodeOfKey(c.key), c.code);
    EXPECT_EQ(KeyNumberOfOsCode(c.code), c.key);
  }
  for (const char* bad : {"", "51", "-1", "3x", "ENTERX"}) EXPECT_EQ(ParseKey(bad), -1) << bad;
  // Every key has an OS code, and it leads back to the key.
  for (int k = 0; k < KEY_COUNT; ++k) EXPECT_EQ(KeyNumberOfOsCode(OsCodeOfKey(k)), k) << k;
  EXPECT_EQ(KeyNumberOfOsCode(6), -1);
  EXPECT_EQ(KeyNumberOfOsCode(191), -1);
}

}  // namespace

namespace {

// The frame hashes a script's "hash" commands printed, in order.
std::vector<std::string> ScriptHashes(const std::string& out) {
  std::vector<std::string> hashes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("hash ", 0) == 0) hashes.push_back(line.substr(5));
  return hashes;
}

// The toolbox key opens the Math menu over the home screen; its "Probability" group opens as a
// submenu; escape closes both and the screen is as it was.
TEST_F(DevicefwProgram, TheToolboxKeyOpensTheMathMenuAndItsSubmenus) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/u8-math.png";
  fs::create_directories(fs::path(picture).parent_path());
  WriteScript("s.txt",
              "idle\nkey ENTER\nidle\nhash\n"  // the language chosen: the home screen
              "key 15\nidle\nhash\n"
              "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey RIGHT\nidle\nsnap " + picture + "\nhash\n"
              "key ESC\nkey ESC\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::vector<std::string> hashes = ScriptHashes(out_);
  ASSERT_EQ(hashes.size(), 4u) << out_;
  EXPECT_NE(hashes[1], hashes[0]) << "the menu is shown";
  EXPECT_NE(hashes[2], hashes[1]) << "the submenu is shown";
  EXPECT_EQ(hashes[3], hashes[0]) << "closing restores the screen";
  EXPECT_TRUE(fs::exists(picture));
}


// The relation key (shift 39) and the special-character key (shift 34) open their palettes.
TEST_F(DevicefwProgram, TheRelationAndSpecialCharacterKeysOpenTheirPalettes) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/u8-relations.png";
  fs::create_directories(fs::path(picture).parent_path());
  WriteScript("s.txt",
              "idle\nkey ENTER\nidle\nhash\n"
              "key SHIFT\nkey 39\nidle\nsnap " + picture + "\nhash\nkey ESC\nidle\n"
              "key SHIFT\nkey 34\nidle\nhash\nkey ESC\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::vector<std::string> hashes = ScriptHashes(out_);
  ASSERT_EQ(hashes.size(), 4u) << out_;
  EXPECT_NE(hashes[1], hashes[0]);
  EXPECT_NE(hashes[2], hashes[0]);
  EXPECT_NE(hashes[2], hashes[1]) << "two different palettes";
  EXPECT_EQ(hashes[3], hashes[0]);
}

// Key 16 opens the math template palette; a picked template goes into the entry line.
TEST_F(DevicefwProgram, KeySixteenOpensTheTemplatePaletteAndTypesTheTemplate) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/u8-templates.png";
  fs::create_directories(fs::path(picture).parent_path());
  WriteScript("s.txt",
              "idle\nkey ENTER\nidle\nhash\n"
              "key 16\nidle\nsnap " + picture + "\nhash\n"
              "key DOWN\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey ENTER\nidle\nhash\n"  // the integral
              "key ESC\nidle\nhash\nchord SHIFT+14\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::vector<std::string> hashes = ScriptHashes(out_);
  ASSERT_EQ(hashes.size(), 5u) << out_;
  EXPECT_NE(hashes[1], hashes[0]) << "the palette is shown";
  EXPECT_EQ(hashes[4], hashes[1]) << "key 65 opens the same palette of templates";
  EXPECT_NE(hashes[2], hashes[1]) << "the palette closed";
  EXPECT_NE(hashes[2], hashes[0]) << "the entry line holds the template";
  EXPECT_NE(hashes[3], hashes[2]) << "escape clears the entry line";
  EXPECT_TRUE(fs::exists(picture));
}


// The paste key (Shift, key 13) lists the recent entries; "Delete" asks and removes the selected
// one, "Clear" asks and removes the rest, and the list closes with nothing left to paste.
TEST_F(DevicefwProgram, TheClipboardListDeletesItsTextsAfterAsking) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/u8-clipboard.png";
  fs::create_directories(fs::path(picture).parent_path());
  const std::string softKey = "advance 600\nidle\ntap ";
  WriteScript("s.txt", "idle\nkey ENTER\nidle\n"
                       "insert 2+3\nidle\nkey ENTER\nidle\ninsert 4*5\nidle\nkey ENTER\nidle\nadvance 3000\nidle\nhash\n"
                       "key SHIFT\nkey 13\nidle\nsnap " + picture + "\nhash\n" +
                       softKey + "26 230\nidle\nkey ENTER\nidle\nhash\n" +   // Delete, OK
                       softKey + "79 230\nidle\nkey ENTER\nidle\nadvance 3000\nidle\nhash\n"  // Clear, OK
                       "key SHIFT\nkey 13\nidle\nadvance 3000\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::vector<std::string> hashes = ScriptHashes(out_);
  ASSERT_EQ(hashes.size(), 5u) << out_;
  EXPECT_NE(err_.find("[MSGBOX] Are you sure you want to delete this item?"), std::string::npos) << err_;
  EXPECT_NE(err_.find("[MSGBOX] Are you sure you want to delete all items?"), std::string::npos) << err_;
  EXPECT_NE(hashes[1], hashes[0]) << "the list is shown";
  EXPECT_NE(hashes[2], hashes[1]) << "one text fewer";
  EXPECT_NE(hashes[2], hashes[0]) << "one text is left";
  EXPECT_EQ(hashes[3], hashes[0]) << "cleared: the list closed";
  EXPECT_EQ(hashes[4], hashes[0]) << "nothing left to paste";
}

// Key 13 opens the toolbox pop-up at the corner; with empty histories its "Get from" rows are
// refused (drawn disabled) and escape closes it.
TEST_F(DevicefwProgram, KeyThirteenOpensTheToolboxPopup) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/s3-toolbox.png";
  fs::create_directories(fs::path(picture).parent_path());
  WriteScript("s.txt", "idle\nkey ENTER\nidle\nhash\nkey 13\nidle\nsnap " + picture +
                           "\nhash\nkey ENTER\nidle\nhash\nkey ESC\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::vector<std::string> hashes = ScriptHashes(out_);
  ASSERT_EQ(hashes.size(), 4u) << out_;
  EXPECT_NE(hashes[1], hashes[0]) << "the pop-up is shown";
  EXPECT_EQ(hashes[3], hashes[0]) << "escape restores the screen";
}

// The keyboard reaches the screens: the Apps key shows the application library with its first
// cell selected and "Start" on the last soft key, Shift+Apps the program catalogue, the toolbox
// key the Math menu, whose own soft key closes it; an app view key of an app without that view
// (the Linear Solver's Symb) flashes the refusal icon and the screen comes back.
TEST_F(DevicefwProgram, ViewAndMenuKeysOpenTheirScreens) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/s3-library.png";
  fs::create_directories(fs::path(picture).parent_path());
  WriteScript("s.txt",
              "idle\nkey ENTER\nidle\nhash\n"
              "key 0\nidle\nsnap " + picture + "\ndump library.rgb555\nhash\nkey HOME\nidle\nhash\n"
              "chord SHIFT+0\nidle\nhash\nkey HOME\nidle\n"
              "key 15\nidle\nhash\ntap 26 229\nadvance 600\nidle\nhash\n"
              "insert STARTAPP(\"Linear Solver\")\nkey ENTER\nidle\nhash\n"
              "key 1\nidle\nhash\nadvance 2000\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  std::vector<std::string> h = ScriptHashes(out_);
  ASSERT_EQ(h.size(), 9u) << out_;
  // The Linear Solver (no Symbolic view) is the app of the view key: its form stands for the screen.
  const std::string appHome = h[6];
  h.erase(h.begin() + 6);
  EXPECT_NE(appHome, h[0]);
  EXPECT_NE(h[1], h[0]) << "the library is shown";
  EXPECT_EQ(h[2], h[0]) << "Home goes back";
  EXPECT_NE(h[3], h[0]) << "the program catalogue is shown";
  EXPECT_NE(h[3], h[1]);
  EXPECT_NE(h[4], h[0]) << "the Math menu is shown";
  EXPECT_EQ(h[5], h[0]) << "its soft key closes it";
  EXPECT_NE(h[6], appHome) << "the refusal icon";
  EXPECT_EQ(h[7], appHome) << "the screen comes back";
  const std::string frame = Read("library.rgb555");
  ASSERT_EQ(frame.size(), 320u * 240u * 2u);
  auto pixel = [&](int x, int y) {
    return uint16_t(uint8_t(frame[size_t(y * 320 + x) * 2]) | uint8_t(frame[size_t(y * 320 + x) * 2 + 1]) << 8);
  };
  EXPECT_NE(pixel(6, 66), pixel(86, 66)) << "the first cell is selected, the second not";
  EXPECT_EQ(pixel(86, 66), pixel(166, 66));
  int labelPixels = 0;  // the "Start" label on soft key 6
  for (int y = 223; y < 236; ++y)
    for (int x = 268; x < 316; ++x) labelPixels += pixel(x, y) != pixel(267, 238);
  EXPECT_GT(labelPixels, 10);
}

// A name typed into a form through the keys reaches its field whole, capitals, small letters and
// digits alike: the naming form of the program catalogue makes "Physics2".
TEST_F(DevicefwProgram, ANameTypedIntoAFormKeepsEveryCharacter) {
  WriteScript("s.txt",
              "idle\nkey ENTER\nidle\nchord SHIFT+0\nidle\nadvance 600\ntap 79 229\nidle\nadvance 600\n"
              "text Physics2\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nkey HOME\nidle\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_TRUE(fs::exists(fs::path(Path("flash")) / "C" / "DATA" / "Physics2.kvprgm"));
}

// ---- Legibility and reach: the status area, the character key, typing, contrast ----

// Lines of "hash XXXXXXXX" in the output, in order.
std::vector<std::string> Hashes(const std::string& out) {
  std::vector<std::string> hashes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("hash ", 0) == 0) hashes.push_back(line.substr(5));
  return hashes;
}

// After the language list: the home screen, its history empty.
constexpr const char* HOME_START = "advance 1000\ntap 300 230\nidle\nadvance 500\n";

// Shift alone shows its mark at once on the home screen and over the full-screen choosers, and a
// second Shift takes it off; a tap on the status area opens the angle detail area.
TEST_F(DevicefwProgram, ShiftShowsAtOnceAndTheStatusAreaOpensTheAngleArea) {
  const char* screens[] = {"", "key 10\nidle\n", "key 0\nidle\n", "key SHIFT\nkey 0\nidle\n"};
  for (const char* screen : screens) {
    SCOPED_TRACE(screen);
    WriteScript("s.txt", std::string(HOME_START) + screen +
                             "advance 500\nhash\nkey SHIFT\nidle\nhash\nkey SHIFT\nidle\nhash\nquit\n");
    ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
    std::vector<std::string> h = Hashes(out_);
    ASSERT_EQ(h.size(), 3u) << out_;
    EXPECT_NE(h[1], h[0]) << "Shift shows its mark";
    EXPECT_EQ(h[2], h[0]) << "a second Shift takes it off";
  }
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-angle-area.png";
  WriteScript("s.txt", std::string(HOME_START) + "hash\ntap 300 10\nidle\nadvance 500\nsnap " + picture +
                           "\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  std::vector<std::string> h = Hashes(out_);
  ASSERT_EQ(h.size(), 2u) << out_;
  EXPECT_NE(h[1], h[0]) << "picture: " << picture;
}

// The status area's face (size 0), read from the BDF font the build makes: the font's own bitmaps,
// each character a cell six pixels wide and eight high, its top row the text's y.
class MiniFont {
 public:
  MiniFont() {
    std::ifstream in(std::string(DEVICEFW_BINARY_DIR) + "/fonts/face4-mini.bdf");
    char32_t code = 0;
    Glyph glyph;
    bool bitmap = false;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word;
      words >> word;
      if (word == "ENCODING") {
        long n = 0;
        words >> n;
        code = char32_t(n);
        glyph = Glyph{};
      } else if (word == "BBX") {
        words >> glyph.w >> glyph.h >> glyph.x >> glyph.y;
      } else if (word == "BITMAP") {
        bitmap = true;
      } else if (word == "ENDCHAR") {
        glyphs_[code] = glyph;
        bitmap = false;
      } else if (bitmap) {
        glyph.rows.push_back(unsigned(std::stoul(word, nullptr, 16)));
      }
    }
  }
  bool Loaded() const { return glyphs_.size() > 100; }
  bool Has(char32_t c) const { return glyphs_.count(c) != 0; }
  // Whether the pixel (col, row) of c's cell is ink: the font's ascent is 7, its bitmap rows are
  // bytes, most significant bit leftmost.
  bool Ink(char32_t c, int col, int row) const {
    const auto at = glyphs_.find(c);
    if (at == glyphs_.end()) return false;
    const Glyph& g = at->second;
    const int r = row - (ASCENT - (g.y + g.h)), k = col - g.x;
    if (r < 0 || r >= int(g.rows.size()) || k < 0 || k >= g.w) return false;
    return (g.rows[size_t(r)] >> (7 - k) & 1) != 0;
  }
  static constexpr int ADVANCE = 6, HEIGHT = 8, ASCENT = 7;

 private:
  struct Glyph {
    int w = 0, h = 0, x = 0, y = 0;
    std::vector<unsigned> rows;
  };
  std::map<char32_t, Glyph> glyphs_;
};

uint16_t FramePixel(const std::string& dump, int x, int y) {
  return uint16_t(uint8_t(dump[size_t(2 * (y * 320 + x))]) | uint8_t(dump[size_t(2 * (y * 320 + x) + 1)]) << 8);
}

// The pixels of the text's cells at (x, y) that are not the text drawn in colour: an ink pixel of
// another colour, or a pixel between the strokes that has the colour or (given the frame without
// the text) is not that frame's.
int TextMismatches(const std::string& dump, const std::string& without, const std::u32string& text, int x, int y,
                   uint16_t colour) {
  static const MiniFont font;
  int wrong = 0;
  for (size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < MiniFont::HEIGHT; ++row)
      for (int col = 0; col < MiniFont::ADVANCE; ++col) {
        const int px = x + int(i) * MiniFont::ADVANCE + col, py = y + row;
        const uint16_t p = FramePixel(dump, px, py);
        if (font.Ink(text[i], col, row))
          wrong += p != colour;
        else
          wrong += p == colour || (!without.empty() && p != FramePixel(without, px, py));
      }
  return wrong;
}

// The status area's marks as the title strip draws them.
constexpr int STATUS_X = 320 - 39, ALG_Y = 10, CLOCK_Y = 1, ALPHA_MARK_X = 15, ALPHA_MARK_Y = 1;
constexpr uint16_t ALG_COLOUR = 0x5FF7, CLOCK_COLOUR = 0x77BD, ALPHA_MARK_COLOUR = 0x7E80;

TEST(MiniFont, HasTheStatusAreasCharacters) {
  const MiniFont font;
  ASSERT_TRUE(font.Loaded());
  for (char32_t c : U"ALG0123456789:AZaz\u2026\u2B06") EXPECT_TRUE(c == 0 || font.Has(c)) << unsigned(c);
}

// "ALG" shows in the status area of the algebraic home, and not in textbook entry: the pixels of its
// cells are the font's "ALG" in its colour over the strip as the textbook home shows it.
TEST_F(DevicefwProgram, TheAlgebraicHomeShowsAlgInTheStatusArea) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4c-alg.png";
  fs::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  WriteScript("s.txt", std::string(HOME_START) +
                           "dump textbook.rgb555\nchord SHIFT+HOME\nidle\nadvance 1000\ntap 200 83\nidle\n"
                           "advance 1000\nkey 50\nidle\nadvance 1000\nkey HOME\nidle\nadvance 1000\nsnap " +
                           picture + "\ndump algebraic.rgb555\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::string textbook = Read("textbook.rgb555"), algebraic = Read("algebraic.rgb555");
  ASSERT_EQ(textbook.size(), 320u * 240u * 2u);
  ASSERT_EQ(algebraic.size(), 320u * 240u * 2u);
  int algInk = 0;
  for (int y = ALG_Y; y < ALG_Y + MiniFont::HEIGHT; ++y)
    for (int x = STATUS_X; x < STATUS_X + 3 * MiniFont::ADVANCE; ++x) algInk += FramePixel(textbook, x, y) == ALG_COLOUR;
  EXPECT_EQ(algInk, 0) << "no ALG in textbook entry";
  EXPECT_EQ(TextMismatches(algebraic, textbook, U"ALG", STATUS_X, ALG_Y, ALG_COLOUR), 0) << "picture: " << picture;
}

// Alpha alone shows its mark at once, on the home screen, in the CAS view (small letters) and over
// the full-screen choosers: "A…Z" for one letter, "⬆AZ" (or "⬆az") once locked by a second Alpha,
// and a third takes it off.
TEST_F(DevicefwProgram, AlphaShowsItsMarkAtOnce) {
  const struct {
    const char* screen;
    const char* keys;
    bool small;
  } screens[] = {{"home", "", false},
                 {"CAS view", "key 10\nidle\n", true},
                 {"application library", "key 0\nidle\n", false},
                 {"program catalogue", "key SHIFT\nkey 0\nidle\n", false}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.screen);
    fs::remove_all(Path("flash"));
    WriteScript("s.txt", std::string(HOME_START) + s.keys +
                             "advance 500\nhash\ndump 0.rgb555\nkey ALPHA\nidle\nhash\ndump 1.rgb555\nkey ALPHA\nidle\n"
                             "hash\ndump 2.rgb555\nkey ALPHA\nidle\nhash\nquit\n");
    ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
    const std::vector<std::string> h = Hashes(out_);
    ASSERT_EQ(h.size(), 4u) << out_;
    EXPECT_NE(h[1], h[0]) << "Alpha shows its mark";
    EXPECT_NE(h[2], h[1]) << "the lock shows its mark";
    EXPECT_EQ(h[3], h[0]) << "a third Alpha takes it off";
    const std::string before = Read("0.rgb555"), once = Read("1.rgb555"), locked = Read("2.rgb555");
    ASSERT_EQ(once.size(), 320u * 240u * 2u);
    ASSERT_EQ(locked.size(), 320u * 240u * 2u);
    EXPECT_EQ(TextMismatches(once, before, s.small ? U"a\u2026z" : U"A\u2026Z", ALPHA_MARK_X, ALPHA_MARK_Y,
                             ALPHA_MARK_COLOUR), 0);
    EXPECT_EQ(TextMismatches(locked, before, s.small ? U"\u2B06az" : U"\u2B06AZ", ALPHA_MARK_X, ALPHA_MARK_Y,
                             ALPHA_MARK_COLOUR), 0);
  }
}

// Screens whose status area must follow the battery and the clock, and the keys that reach them.
struct StatusScreen {
  const char* screen;
  const char* keys;
};
constexpr StatusScreen STATUS_SCREENS[] = {
    {"home", ""}, {"CAS view", "key 10\nidle\n"}, {"application library", "key 0\nidle\n"}};

// The minute tick repaints the clock on whatever screen shows: started at 09:26:40, 09:26 becomes
// 09:27 once the clock passes the full minute, 30 s later, with no key pressed.
TEST_F(DevicefwProgram, TheMinuteTickRepaintsTheClock) {
  for (const StatusScreen& s : STATUS_SCREENS) {
    SCOPED_TRACE(s.screen);
    fs::remove_all(Path("flash"));
    WriteScript("s.txt", std::string(HOME_START) + s.keys + "dump 0.rgb555\nadvance 30000\nidle\ndump 1.rgb555\nquit\n");
    ASSERT_EQ(Run("--headless --clock 2026-03-01T09:26:40 --script s.txt " + Flash()), 0) << err_;
    const std::string before = Read("0.rgb555"), after = Read("1.rgb555");
    ASSERT_EQ(before.size(), 320u * 240u * 2u);
    ASSERT_EQ(after.size(), 320u * 240u * 2u);
    EXPECT_EQ(TextMismatches(before, "", U"09:26", STATUS_X, CLOCK_Y, CLOCK_COLOUR), 0);
    EXPECT_EQ(TextMismatches(after, "", U"09:27", STATUS_X, CLOCK_Y, CLOCK_COLOUR), 0);
  }
}

// Shift and space open the character chooser; a character picked there (three steps right of
// the space: "#") is typed into the entry line as the keys would type it.
TEST_F(DevicefwProgram, TheCharacterKeyOpensTheChooserAndAPickTypesIt) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-characters.png";
  WriteScript("pick.txt", std::string(HOME_START) + "text 1+\nkey SHIFT\nkey 49\nidle\nadvance 500\nsnap " +
                              picture + "\nhash\nkey RIGHT\nkey RIGHT\nkey RIGHT\nidle\ntap 291 230\nidle\n"
                              "advance 500\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script pick.txt " + Flash()), 0) << err_;
  std::vector<std::string> picked = Hashes(out_);
  fs::remove_all(Path("flash"));
  WriteScript("typed.txt", std::string(HOME_START) + "text 1+\nidle\nadvance 500\nhash\ntext #\nidle\n"
                                                    "advance 500\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script typed.txt " + Flash()), 0) << err_;
  std::vector<std::string> typed = Hashes(out_);
  ASSERT_EQ(picked.size(), 2u);
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_NE(picked[0], typed[0]) << "the chooser covers the screen; picture: " << picture;
  EXPECT_EQ(picked[1], typed[1]);
}

// The script's text command types every sign of the language through the keys.
TEST_F(DevicefwProgram, TextTypesEverySignOfTheLanguage) {
  WriteScript("s.txt", std::string(HOME_START) +
                           "text {1,2}\ntext [3]\ntext \"a\"\ntext X=1:Y;\ntext 2\u25B6S\ntext \u221A4\xC2\xB2^2\n"
                           "text \u2264\u2265\u2260<>!#_|\ntext \u00B0\u2032\u2033\u03C0\u221E\xEE\x80\x83\n"
                           "text 1\u1D073\ntext Ans e i\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_EQ(err_.find("no key types"), std::string::npos) << err_;
}

// WCAG 2 contrast of two 15-bit colours, each channel widened as the frame dump is.
double Luminance(uint16_t pixel) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    int c5 = (pixel >> (10 - 5 * i)) & 31;
    double c = ((c5 << 3) | (c5 >> 2)) / 255.0;
    sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}
double Contrast(uint16_t a, uint16_t b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a label in a box of the frame: each row's face is its most common colour, the
// glyph's pixels are the others; the label's contrast is that of its fullest ink against the face
// of its row. 0 when the box holds no glyph.
double LabelContrast(const std::string& dump, int x0, int x1, int y0, int y1) {
  auto pixel = [&](int x, int y) {
    return uint16_t(uint8_t(dump[2 * (y * 320 + x)]) | uint8_t(dump[2 * (y * 320 + x) + 1]) << 8);
  };
  double best = 0;
  for (int y = y0; y <= y1; ++y) {
    std::map<uint16_t, int> count;
    for (int x = x0; x <= x1; ++x) ++count[pixel(x, y)];
    uint16_t face = 0;
    int most = 0;
    for (const auto& [colour, n] : count)
      if (n > most) most = n, face = colour;
    for (int x = x0; x <= x1; ++x)
      if (pixel(x, y) != face) best = std::max(best, Contrast(pixel(x, y), face));
  }
  return best;
}

// The most common colour of a box of the frame: a key's or a strip's face.
uint16_t FaceColour(const std::string& dump, int x0, int x1, int y0, int y1) {
  std::map<uint16_t, int> count;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ++count[FramePixel(dump, x, y)];
  uint16_t face = 0;
  int most = 0;
  for (const auto& [colour, n] : count)
    if (n > most) most = n, face = colour;
  return face;
}

// Every soft-key label and the title of the screens a user meets, in both themes, reach 4.5:1
// against the face behind them, and so does the title of a pop-up chooser lower on the screen; the
// lowest ratio found is printed. The dark theme is chosen on the second page of the Home Settings;
// that it took effect shows in the key faces, which differ from the light run's on every screen.
TEST_F(DevicefwProgram, SoftKeyLabelsAndTitlesReachFourAndAHalfToOne) {
  const std::string dark =
      "chord SHIFT+HOME\nidle\nadvance 1000\ntap 185 230\nidle\nadvance 1000\ntap 200 188\nidle\nadvance 1000\n"
      "key 50\nidle\nadvance 1000\nkey HOME\nidle\nadvance 1000\n";
  struct Screen {
    const char* name;
    const char* keys;
    int popupTitle[4];  // x0, x1, y0, y1 of a pop-up chooser's title strip, or zeros
  } screens[] = {
      {"home", "text 2+3\nkey ENTER\nidle\n", {}},
      {"CAS view", "key 10\nidle\ntext 1+1\nkey ENTER\nidle\n", {}},
      {"application library", "key 0\nidle\n", {}},
      {"program catalogue", "key SHIFT\nkey 0\nidle\n", {}},
      {"Math menu", "key 15\nidle\n", {}},
      {"character chooser", "key SHIFT\nkey 49\nidle\n", {}},
      {"Home Settings form", "chord SHIFT+HOME\nidle\n", {}},
      {"matrix editor", "key SHIFT\nkey 37\nidle\nkey ENTER\nidle\n", {}},
      {"help viewer", "key HELP\nidle\n", {}},
      {"message box", "text 1/\nkey ENTER\nidle\n", {}},
      {"DRAWMENU", "text DRAWMENU(12,34);FREEZE\nkey ENTER\nidle\n", {}},
      {"program editor", "key SHIFT\nkey 0\nidle\nadvance 500\ntap 79 230\nidle\nadvance 500\ntext TST\nkey ENTER\n"
                         "idle\nadvance 500\ntap 291 230\nidle\n", {}},
      // The settings open on the page left last (the dark theme's second page): Alpha and Up go to the first.
      {"RPN home", "chord SHIFT+HOME\nidle\nadvance 1000\nkey ALPHA\nkey UP\nidle\nadvance 500\ntap 200 83\nidle\n"
                   "advance 1000\nkey 50\nidle\nkey 50\n"
                   "idle\nadvance 1000\nkey HOME\nidle\nadvance 1000\ntext 2\nkey ENTER\nidle\ntext 3\nkey ENTER\nidle\n", {}},
      {"Sort Apps chooser", "key 0\nidle\nadvance 500\ntap 132 229\nidle\n", {35, 156, 129, 146}},
  };
  double lowest = 100;
  std::string where;
  int measured = 0;
  std::map<std::string, uint16_t> lightFaces;  // the soft-key bar's face of each screen, light theme
  for (int theme = 0; theme < 2; ++theme)
    for (const Screen& s : screens) {
      const std::string name = std::string(theme ? "dark " : "light ") + s.name;
      SCOPED_TRACE(name);
      fs::remove_all(Path("flash"));
      std::string file;
      for (char c : name) file += c == ' ' ? '-' : c;
      const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-" + file + ".png";
      WriteScript("s.txt", std::string(HOME_START) + (theme ? dark : "") + s.keys + "advance 500\nsnap " + picture +
                               "\ndump frame.rgb555\nquit\n");
      ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
      const std::string dump = Read("frame.rgb555");
      ASSERT_EQ(dump.size(), 320u * 240u * 2u);
      struct Box {
        const char* what;
        int x0, x1, y0, y1;
      } boxes[] = {{"title", 34, 279, 1, 16}, {"status area", 282, 311, 1, 16}, {"soft key 1", 2, 50, 221, 237},
                   {"soft key 2", 55, 103, 221, 237}, {"soft key 3", 108, 156, 221, 237},
                   {"soft key 4", 161, 209, 221, 237}, {"soft key 5", 214, 262, 221, 237},
                   {"soft key 6", 267, 317, 221, 237}};
      std::vector<Box> measuredBoxes(std::begin(boxes), std::end(boxes));
      if (s.popupTitle[1] > 0)
        measuredBoxes.push_back({"pop-up title", s.popupTitle[0], s.popupTitle[1], s.popupTitle[2], s.popupTitle[3]});
      for (const Box& b : measuredBoxes) {
        const double ratio = LabelContrast(dump, b.x0, b.x1, b.y0, b.y1);
        if (ratio == 0) {  // an empty key; a pop-up's title is never empty
          EXPECT_STRNE(b.what, "pop-up title") << "picture: " << picture;
          continue;
        }
        ++measured;
        EXPECT_GE(ratio, 4.5) << b.what << "; picture: " << picture;
        if (ratio < lowest) lowest = ratio, where = name + ", " + b.what;
      }
      const uint16_t face = FaceColour(dump, 0, 319, 221, 237);
      if (!theme)
        lightFaces[s.name] = face;
      else
        EXPECT_NE(face, lightFaces[s.name]) << "the dark theme's key faces; picture: " << picture;
    }
  std::printf("lowest contrast %.2f:1 (%s) over %d labels and titles\n", lowest, where.c_str(), measured);
  EXPECT_GT(measured, 60);
}

// The soft keys whose texts the English table gained show them: the selection keys of the entry
// line (Shift and View on a typed line) and of the note editor, the note editor's Format and Style
// keys and its Insert menu's "Formula" row. Each named key holds a label that reads at 4.5:1; one
// golden hash a screen.
TEST_F(DevicefwProgram, TheSelectionAndNoteEditorKeysShowTheirLabels) {
  const std::string pictures = std::string(DEVICEFW_BINARY_DIR) + "/pictures/";
  fs::create_directories(pictures);
  const std::string toNote = "key SHIFT\nkey 47\nidle\nadvance 500\ntap 79 229\nidle\nadvance 500\ntext Physics\nidle\n"
                             "key ENTER\nidle\nadvance 500\ntap 291 229\nidle\nadvance 500\ntap 26 229\nidle\nadvance 500\n";
  const struct {
    const char* picture;
    std::string keys;
    std::vector<int> labelled;  // the soft keys that must show a label
    bool insertMenu;            // the Insert menu is open: its row must show "Formula"
    const char* hash;
  } screens[] = {
      {"w4c-entry-selection.png", "text 12345\nidle\nkey SHIFT\nkey 9\nidle\nadvance 500\n", {0, 1, 3, 4, 5}, false, "21e1a81d"},
      {"w4c-note-editor.png", toNote, {0, 1, 5}, false, "65dad214"},
      {"w4c-note-insert.png", toNote + "tap 291 229\nidle\nadvance 500\n", {0, 1}, true, "9f05dbf3"},
      {"w4c-note-selection.png", toNote + "text ab\nidle\nkey SHIFT\nkey 9\nidle\nadvance 500\n", {0, 1, 3, 4, 5},
       false, "4dfc4f84"},
  };
  const int keyLeft[6] = {2, 55, 108, 161, 214, 267}, keyRight[6] = {50, 103, 156, 209, 262, 317};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.picture);
    fs::remove_all(Path("flash"));
    const std::string picture = pictures + s.picture;
    WriteScript("s.txt", std::string(HOME_START) + s.keys + "snap " + picture + "\ndump f.rgb555\nhash\nquit\n");
    ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
    const std::string frame = Read("f.rgb555");
    ASSERT_EQ(frame.size(), 320u * 240u * 2u);
    for (int k : s.labelled) EXPECT_GE(LabelContrast(frame, keyLeft[k], keyRight[k], 221, 237), 4.5) << "soft key " << k + 1;
    if (s.insertMenu) {
      EXPECT_GE(LabelContrast(frame, 256, 316, 192, 210), 4.5) << "the Insert menu's Formula row";
    }
    EXPECT_EQ(out_, std::string("hash ") + s.hash + "\n") << "picture: " << picture;
  }
}

// What a person types from the keyboard in algebraic entry: a matrix inverse, a list, a store, a
// loop that sums, and a CAS solve; no step shows an error.
TEST_F(DevicefwProgram, ACalculationAListAMatrixAProgramLineAndASolveAreTypedAndRun) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-typed-home.png";
  const std::string cas = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-typed-cas.png";
  WriteScript("s.txt", std::string(HOME_START) +
                           "chord SHIFT+HOME\nidle\nadvance 1000\ntap 200 83\nidle\nadvance 1000\nkey 50\nidle\n"
                           "advance 1000\nkey HOME\nidle\nadvance 1000\n"
                           "text [[1,2],[3,4]]^-1\nkey ENTER\nidle\ntext {1,2,3}*2\nkey ENTER\nidle\n"
                           "text 0\u25B6S\nkey ENTER\nidle\ntext FOR I FROM 1 TO 4 DO S:=S+I; END;\nkey ENTER\nidle\n"
                           "text S\nkey ENTER\nidle\nadvance 500\nsnap " + picture + "\nhash\n"
                           "key 10\nidle\ntext solve(x^2=4,x)\nkey ENTER\nidle\nadvance 1000\nsnap " + cas +
                           "\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_EQ(out_.find("[MSGBOX]"), std::string::npos) << out_;
  EXPECT_EQ(err_.find("[MSGBOX]"), std::string::npos) << err_;
  EXPECT_EQ(out_, "hash 44e143ba\nhash 41d16b23\n") << "pictures: " << picture << ", " << cas;
}

// The window's own loop under SDL's dummy video driver: the mouse on the screen is a touch (the
// language list's bar), clicks on the keypad's keys reach the firmware as the keys' presses (7, then
// Shift 8 and Shift ÷ for the braces), each frame as the same keys give headless; the pictures of
// the whole window show the screen ×2 and the keypad with Shift latched, then released.
TEST_F(DevicefwProgram, KeypadClicksInTheWindowReachTheFirmwareAsKeyPresses) {
  const devicefw_host::Keypad pad(640);
  auto click = [&](int key) {
    const SDL_Point p = pad.Centre(key);
    return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nidle\n";
  };
  const std::string pictures = std::string(DEVICEFW_BINARY_DIR) + "/pictures/";
  const std::string shifted = pictures + "w4b-window-shift.png", typed = pictures + "w4b-window-typed.png";
  fs::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  WriteScript("w.txt", "advance 1000\nclick 600 460 0\nidle\nadvance 500\n" + click(32) + "hash\n" + click(41) +
                           "hash\nsnapwindow " + shifted + "\n" + click(33) + click(41) + click(35) + "hash\ndump typed.rgb555\n" +
                           "snapwindow " + typed + "\nquit\n");
  ASSERT_EQ(Run("--freeze --script w.txt " + Flash(), "SDL_VIDEODRIVER=dummy"), 0) << err_;
  const std::string window = out_;
  const std::string frame = Read("typed.rgb555");
  EXPECT_EQ(window, "hash 3459d09b\nhash 4d17176d\nhash f51b87bf\n") << "pictures: " << shifted << ", " << typed;

  fs::remove_all(Path("flash"));
  WriteScript("h.txt", std::string(HOME_START) + "key 32\nidle\nhash\nkey 41\nidle\nhash\nkey 33\nidle\nkey 41\nidle\nkey 35\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script h.txt " + Flash()), 0) << err_;
  EXPECT_EQ(window, out_);
  fs::remove_all(Path("flash"));
  WriteScript("t.txt", std::string(HOME_START) + "text 7{}\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script t.txt " + Flash()), 0) << err_;
  EXPECT_EQ(window.substr(window.rfind("hash ")), out_);

  // The left of the window is the screen doubled; Shift's face is lit only while it is latched.
  std::vector<unsigned char> before, after;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng::decode(before, w, h, shifted, LCT_RGB), 0u);
  ASSERT_EQ(lodepng::decode(after, w, h, typed, LCT_RGB), 0u);
  ASSERT_EQ(w, 640u + devicefw_host::Keypad::WIDTH);
  ASSERT_EQ(h, 480u);
  ASSERT_EQ(frame.size(), 320u * 240u * 2u);
  int differing = 0;
  for (unsigned y = 0; y < 480; ++y)
    for (unsigned x = 0; x < 640; ++x) {
      const size_t at = (size_t(y / 2) * 320 + x / 2) * 2;
      const unsigned pixel = unsigned(uint8_t(frame[at])) | unsigned(uint8_t(frame[at + 1])) << 8;
      const unsigned r = pixel >> 10 & 31, g = pixel >> 5 & 31, b = pixel & 31;
      const unsigned char* p = &after[(size_t(y) * w + x) * 3];
      differing += p[0] != (r << 3 | r >> 2) || p[1] != (g << 3 | g >> 2) || p[2] != (b << 3 | b >> 2);
    }
  EXPECT_EQ(differing, 0);
  const SDL_Point shift = pad.Centre(41);
  const size_t at = (size_t(shift.y - 8) * w + size_t(shift.x - 20)) * 3;  // on the face, beside the legend
  EXPECT_NE(std::vector<unsigned char>(before.begin() + long(at), before.begin() + long(at) + 3),
            std::vector<unsigned char>(after.begin() + long(at), after.begin() + long(at) + 3));
  uint32_t picture = 2166136261u;  // FNV-1a of the whole window's pixels
  for (unsigned char c : after) picture = (picture ^ c) * 16777619u;
  EXPECT_EQ(picture, 0x1ad6707cu) << typed;
}

// A change made in the window and then the window's end without its close: a hang-up, a lost
// display, the window destroyed by another client, or the process killed once the change has
// stood idle. The next start shows the change as after a power-down; a kill before the idle save
// (its time set longer than the run) loses it.
TEST_F(DevicefwProgram, AChangeSurvivesALostDisplayAndAKillAfterTheIdleSave) {
  const std::string change = "advance 1000\ntap 300 230\nidle\ninsert 77\nkey ENTER\nidle\n";
  const std::string devicefw = std::string("'") + DEVICEFW_BINARY_DIR + "/host/devicefw' --freeze ";
  auto nextStart = [&] {
    WriteScript("n.txt", "advance 1000\nidle\nhash\nquit\n");
    EXPECT_EQ(Run("--headless --script n.txt " + Flash()), 0) << err_;
    return out_;
  };
  // The state a power-down leaves, and that of one before the change.
  WriteScript("c.txt", change + "chord SHIFT+ON\n");
  ASSERT_EQ(Run("--headless --freeze --on-powerdown exit --script c.txt " + Flash()), 0) << err_;
  const std::string saved = nextStart();
  fs::remove_all(Path("flash"));
  WriteScript("c.txt", "advance 1000\ntap 300 230\nidle\nchord SHIFT+ON\n");
  ASSERT_EQ(Run("--headless --freeze --on-powerdown exit --script c.txt " + Flash()), 0) << err_;
  const std::string unsaved = nextStart();  // the language chosen, nothing typed
  ASSERT_NE(saved, unsaved);

  // The window has drawn before the change counts as made, so it is the window that loses its display.
  WriteScript("w.txt", change + "snapwindow w.png\nhash\nwait 600000\n");
  // Runs the window in the background until the change is in, then `then` ends it.
  auto interrupted = [&](const std::string& environment, const std::string& then) {
    fs::remove_all(Path("flash"));
    std::string cmd = "cd '" + dir_.string() + "' || exit 1; rm -f w.out w.pid w.code; (" + environment + " " +
                      devicefw + "--script w.txt " + Flash() +
                      " >w.out 2>w.err & echo $! >w.pid; wait $!; echo $? >w.code) & " +
                      "for i in $(seq 900); do grep -q hash w.out 2>/dev/null && break; sleep 0.1; done; " + then +
                      "; for i in $(seq 300); do [ -s w.code ] && break; sleep 0.1; done; kill -9 $(cat w.pid) 2>/dev/null; true";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return nextStart();
  };
  EXPECT_EQ(interrupted("SDL_VIDEODRIVER=dummy DEVICEFW_IDLE_SAVE_MS=300", "sleep 2; kill -9 $(cat w.pid)"), saved);
  EXPECT_EQ(interrupted("SDL_VIDEODRIVER=dummy DEVICEFW_IDLE_SAVE_MS=600000", "sleep 2; kill -9 $(cat w.pid)"), unsaved);
  // The terminal gone: SIGHUP saves in the window as headless.
  EXPECT_EQ(interrupted("SDL_VIDEODRIVER=dummy DEVICEFW_IDLE_SAVE_MS=600000", "kill -HUP $(cat w.pid)"), saved) << Read("w.err");
  EXPECT_EQ(Read("w.code"), "129\n") << Read("w.err");

  // A display of its own, taken away under the window.
  ASSERT_EQ(std::system("command -v Xvfb >/dev/null"), 0) << "Xvfb is needed (scripts/setup.sh installs it)";
  const std::string display = std::to_string(100 + ::getpid() % 800);
  std::string xvfb = "cd '" + dir_.string() + "' && (Xvfb :" + display +
                     " -nolisten tcp -screen 0 1024x768x24 >xvfb.log 2>&1 & echo $! >xvfb.pid); "
                     "for i in $(seq 300); do [ -S /tmp/.X11-unix/X" + display + " ] && break; sleep 0.1; done";
  ASSERT_EQ(std::system(xvfb.c_str()), 0);
  // Some machines' X servers do not take a window within the minute a script waits for it; the
  // display cases need one.
  auto windowOpened = [&] { return Read("w.err").find("snapwindow: the window is not open") == std::string::npos; };
  // The window destroyed by another client: the next drawing is refused (BadWindow, BadDrawable).
  const std::string destroyed = interrupted("SDL_VIDEODRIVER=x11 DISPLAY=:" + display + " DEVICEFW_IDLE_SAVE_MS=600000",
                        std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/host/xdestroy.py' :" + display +
                            " devicefw >xdestroy.out");
  if (!windowOpened()) {
    std::system(("kill $(cat '" + Path("xvfb.pid") + "') 2>/dev/null").c_str());
    GTEST_SKIP() << "the window did not open on the X server: " << Read("w.err");
  }
  EXPECT_EQ(destroyed, saved) << Read("w.err") << Read("xdestroy.out");
  EXPECT_EQ(Read("w.code"), "1\n") << Read("w.err");
  EXPECT_NE(Read("w.err").find("the display refused a request of the window"), std::string::npos) << Read("w.err");
  const std::string lost =
      interrupted("SDL_VIDEODRIVER=x11 DISPLAY=:" + display + " DEVICEFW_IDLE_SAVE_MS=600000", "kill $(cat xvfb.pid)");
  if (!windowOpened()) GTEST_SKIP() << "the window did not open on the X server: " << Read("w.err");
  EXPECT_EQ(lost, saved) << Read("w.err");
  EXPECT_EQ(Read("w.code"), "1\n") << Read("w.err");
  EXPECT_NE(Read("w.err").find("the display connection was lost; the state is saved"), std::string::npos) << Read("w.err");
  std::system(("kill $(cat '" + Path("xvfb.pid") + "') 2>/dev/null").c_str());
}

// A change of the battery shows at once on every screen: the frame after the change equals the one
// of a run that started with that charge; a low state brings its warning at once.
TEST_F(DevicefwProgram, ABatteryChangeRepaintsTheStatusAreaAtOnce) {
  for (const StatusScreen& c : STATUS_SCREENS) {
    SCOPED_TRACE(c.screen);
    fs::remove_all(Path("flash"));
    WriteScript("s.txt", std::string(HOME_START) + c.keys + "hash\nbattery charge 1\nidle\nhash\nquit\n");
    ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
    const std::string changed = out_;
    fs::remove_all(Path("flash"));
    WriteScript("s.txt", std::string("battery charge 1\n") + HOME_START + c.keys + "hash\nquit\n");
    ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
    ASSERT_EQ(changed.size(), 28u) << changed;
    EXPECT_NE(changed.substr(0, 14), changed.substr(14));
    EXPECT_EQ(changed.substr(14), out_);
  }
  fs::remove_all(Path("flash"));
  WriteScript("s.txt", std::string(HOME_START) + "battery charge 2\nbattery state low\nidle\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_NE((out_ + err_).find("[MSGBOX] Low battery."), std::string::npos) << out_ << err_;
}

// After a search in the help tree, the found node is in view: the home screen's entry line, lent to
// the search form, goes back below the help viewer, so the tree's last rows show.
TEST_F(DevicefwProgram, TheHelpTreesFoundNodeShowsAfterASearch) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4b-help-search.png";
  fs::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  WriteScript("s.txt", std::string(HOME_START) +
                           "key HELP\nidle\nadvance 500\ntap 25 230\nidle\nadvance 500\ntap 130 230\nidle\n"
                           "advance 500\ntext Zeta\nkey ENTER\nidle\nadvance 500\nkey ENTER\nidle\nadvance 500\nsnap " + picture + "\ndump f.rgb555\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  const std::string frame = Read("f.rgb555");
  ASSERT_EQ(frame.size(), 320u * 240u * 2u);
  // The selected row is the tree's last one, right above the soft keys: its highlight is drawn.
  int ink = 0;
  for (size_t y = 203; y < 219; ++y)
    for (size_t x = 0; x < 320; ++x) ink += frame[(y * 320 + x) * 2] != '\xff' || frame[(y * 320 + x) * 2 + 1] != '\x7f';
  EXPECT_GT(ink, 300);  // covered by the line, these rows were blank
  EXPECT_EQ(out_, "hash 3e5e63dd\n") << "picture: " << picture;
}

// A matrix typed as its text in textbook entry, one key after another, is the 2x2 matrix that the
// same text given whole makes; with ^-1 it is inverted.
TEST_F(DevicefwProgram, AMatrixTypedInTextbookEntryIsOneMatrix) {
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4b-textbook-matrix.png";
  fs::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  WriteScript("s.txt", std::string(HOME_START) + "text [[1,2],[3,4]]\nkey ENTER\nidle\nhash\n"
                           "text [[1,2],[3,4]]^-1\nkey ENTER\nidle\nadvance 500\nsnap " + picture + "\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_EQ((out_ + err_).find("[MSGBOX]"), std::string::npos) << out_ << err_;
  const std::string typed = out_;
  fs::remove_all(Path("flash"));
  WriteScript("s.txt", std::string(HOME_START) + "insert [[1,2],[3,4]]\nkey ENTER\nidle\nhash\nquit\n");
  ASSERT_EQ(Run("--headless --script s.txt " + Flash()), 0) << err_;
  EXPECT_EQ(typed.substr(0, 14), out_);
  EXPECT_EQ(typed, "hash dc1ee3f6\nhash 8e9e90be\n") << "picture: " << picture;
}

}  // namespace

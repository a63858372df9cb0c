// Every panel of the terminal front end as a user sees it in tmux, compared line by line with its
// reference text in tests/pcflasher/panels/: labels beside their fields, headings above their
// columns. A capture that differs is kept in the build folder's tests/pcflasher/panels/ to be
// looked at, and copied over the reference only on purpose.
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "tests/pcflasher/program_test_support.h"
#include "tools/pcflasher/result_codes.h"

namespace {

using tooltest::PcflasherTerminal;

// The screen without trailing blanks and blank last lines, and without the day the program was built.
std::string Trimmed(const std::string& screen) {
  std::istringstream in(screen);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  static const std::regex BUILT("Built [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}");
  return std::regex_replace(out, BUILT, "Built <date>    ");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TerminalPanels : public PcflasherTerminal {
 protected:
  // Waits until the screen is the reference (the program draws a panel in several writes).
  void ExpectScreen(const std::string& name) {
    std::string reference = ReadFile(std::string(DEVICEFW_SOURCE_DIR) + "/tests/pcflasher/panels/" + name + ".txt");
    std::string screen, last;
    if (reference.empty()) {  // a new panel: kept once the program has drawn it and let it be
      CaptureUntil([&](const std::string& s) { return !Trimmed(s).empty() && std::exchange(last, s) == s; }, &screen);
    } else if (CaptureUntil([&](const std::string& s) { return Trimmed(s) == reference; }, &screen)) {
      return;
    }
    std::string kept = std::string(DEVICEFW_BINARY_DIR) + "/tests/pcflasher/panels";
    tooltest::fs::create_directories(kept);
    std::ofstream(kept + "/" + name + ".txt", std::ios::binary) << Trimmed(screen);
    EXPECT_EQ(Trimmed(screen), reference) << name << " (kept in " << kept << ")";
  }
};

TEST_F(TerminalPanels, EveryPanelLabelsItsFieldsAsTheWindowDoes) {
  // Two items, a 4 MiB removable disk, one NAND chip: every field has a value to show.
  WriteSettings({"ZRWBOOT0.BIN 0 0", "a.bin 1 104000"});
  Source("ZRWBOOT0.BIN", 24 * 1024, 1);
  Source("a.bin", 3000, 2);
  WriteBytes("NANDINFO.ini", "[NAND Flash Information]\r\nICItem00=C512 98 200 4000 10\r\n");
  WriteDriveMap({ImageDrive(1, "", 0, 4 * 1024 * 1024)});
  // A first sector whose partition 1 starts at sector 0x800: every entry field differs.
  std::string disk = ReadBytes("drive1.img");
  const uint8_t entry[16] = {0x80, 0x01, 0x03, 0x02, 0x07, 0x04, 0x06, 0x05, 0x00, 0x08, 0, 0, 0x00, 0x18, 0, 0};
  disk.replace(446, 16, reinterpret_cast<const char*>(entry), 16);
  disk[510] = char(0x55);
  disk[511] = char(0xAA);
  WriteBytes("drive1.img", disk);
  Start(MapOption() + " --instant-pauses");
  ExpectScreen("main_window");
  struct Panel {
    const char* name;
    const char* keys;  // from the main window, whose focus stays on the button that opened the last panel
  } panels[] = {
      {"update_settings", "Tab Tab Tab Enter"},  // from the check box to Setting
      {"disk_scan", "Tab Enter"},
      {"read", "Tab Enter"},
      {"auto_run", "Tab Enter"},
      {"image_settings", "Tab Enter"},
      {"write_mnand", "F10 Down Enter"},
      {"about", "F10 Enter"},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.name);
    Tmux(std::string("send-keys -t t ") + p.keys);
    ExpectScreen(p.name);
    Tmux("send-keys -t t Escape");
    ExpectScreen("main_window");
  }
}

TEST_F(TerminalPanels, APackageOpensItsOwnWindowWithItsCodeVersion) {
  winhost::SetModulePath(tooltest::PROGRAM);
  SetCodeVersion("4.3.001");
  ASSERT_EQ(CreateAutoRunPackage("package.bin"), RESULT_OK);
  Start("--instant-pauses", Path("package.bin"));
  ExpectScreen("auto_run_window");
}

}  // namespace

// The Spreadsheet's grid in the headless firmware: entries typed into cells, a spilled list with
// its selection, keys over headers, a named and formatted cell, the sheet kept across leaving
// the view, and the blocks that STAT1 and AMORT write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SpreadsheetWindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-t5-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Pictures());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }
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
  // A text typed into the grid (it opens the edit line) and entered.
  static std::string Cell(const std::string& text) { return "insert " + text + "\nidle\nkey ENTER\nidle\n"; }
  static std::string Keys(const std::string& name, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key " + name + "\n";
    return s + "idle\n";
  }
  static std::string Snap(const std::string& name) { return "snap " + (Pictures() / name).string() + "\n"; }
  static std::string Start() {
    return "advance 1000\nidle\nkey ENTER\nidle\ninsert STARTAPP(\"Spreadsheet\")\nkey ENTER\nidle\n";
  }

  fs::path dir_;
};

TEST_F(SpreadsheetWindowProgram, ValuesFormulasAndASpilledListAreTypedIntoTheGrid) {
  // 5 in A1 (the cursor goes down), =A1*2 in B1, then {1,2,3} in A3 spills down and is selected.
  const std::vector<std::string> hashes =
      Run(Start() + Cell("5") + Keys("UP", 1) + Keys("RIGHT", 1) + Cell("=A1*2") + Keys("DOWN", 1) + Keys("LEFT", 1) +
          Cell("{1,2,3}") + "hash\n" + Snap("t5-select.png") + Keys("UP", 3) + "hash\n" + Snap("t5-header.png") +
          "quit\n");
  // The spilled A3:A5 selected with 5 and 10 above; then the cursor on column A's header.
  const std::vector<std::string> expected = {"hash ebd08a44", "hash 4653c5aa"};
  EXPECT_EQ(hashes, expected);
}

// A1 named "total" through the edit line's "Name": its border, and "total: 5" on the bottom line.
TEST_F(SpreadsheetWindowProgram, TheSheetIsKeptWhenTheViewIsLeftAndOpenedAgain) {
  const std::vector<std::string> hashes =
      Run(Start() + Cell("5") + Cell("\"a long text\"") + Keys("UP", 2) + "insert total\nidle\ntap 80 230\nidle\n" +
          "hash\n" + Snap("t5-grid.png") + "key HOME\nidle\n" +
          "insert STARTAPP(\"Spreadsheet\")\nkey ENTER\nidle\nhash\nquit\n");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0], "hash 22188318");  // 5 named "total" with its border, the bare text below
  EXPECT_EQ(hashes[0], hashes[1]);
}

// "Format" on A1: the Background chooser (fifth item) set to the palette's red, seen with the cursor
// moved on; then "Sort" (Enter: ascending) on A1:A3 selected, the red cell moving with its row.
TEST_F(SpreadsheetWindowProgram, FormatColoursTheSelectionAndSortReordersItsRows) {
  const std::string softKey[6] = {"tap 26 230\n", "tap 80 230\n", "tap 133 230\n",
                                  "tap 186 230\n", "tap 240 230\n", "tap 293 230\n"};
  const std::vector<std::string> hashes =
      Run(Start() + Cell("3") + Cell("1") + Cell("2") + Keys("UP", 3) + softKey[1] + "idle\nadvance 300\nidle\n" +
          Keys("DOWN", 4) + softKey[1] + "idle\n" + Keys("DOWN", 6) + "key ENTER\nidle\n" + softKey[5] + "idle\nadvance 1000\nidle\n" +
          Keys("DOWN", 2) + "hash\n" + Snap("t5-format.png") + Keys("UP", 2) + softKey[3] + "idle\n" + Keys("DOWN", 2) +
          softKey[5] +
          "idle\nkey ENTER\nidle\nhash\n" + Snap("t5-sorted.png") + "quit\n");
  const std::vector<std::string> expected = {"hash 7dedc613", "hash 173e0fcc"};  // red A1; then 1, 2, 3
  EXPECT_EQ(hashes, expected);
}

// A second tap on header B within 999 ms fits B to the long text in B2; taps 1,000 ms apart fit
// nothing (the cursor is on the header either way).
TEST_F(SpreadsheetWindowProgram, ADoubleTapOnAColumnHeaderFitsItsWidth) {
  const std::string typed = Start() + Keys("DOWN", 1) + Keys("RIGHT", 1) + Cell("\"a much longer text here\"") +
                            "advance 2000\ntap 117 28\nidle\n";
  const std::vector<std::string> quick =
      Run(typed + "advance 500\ntap 117 28\nidle\nhash\n" + Snap("t5-fit.png") + "quit\n");
  const std::vector<std::string> slow = Run(typed + "advance 1000\ntap 117 28\nidle\nhash\nquit\n");
  ASSERT_EQ(quick.size(), 1u);
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(quick[0], "hash 000ec6a1");  // measured in the font the cell is drawn in
  EXPECT_NE(quick[0], slow[0]);
}

// "Show" lays the cell's matrix out full screen in the equation writer; Esc goes back to the grid.
TEST_F(SpreadsheetWindowProgram, ShowLaysOutTheCellsValue) {
  const std::vector<std::string> hashes =
      Run(Start() + Cell("=[[1,2],[3,4]]") + Keys("UP", 1) + "tap 293 230\nidle\nadvance 300\nidle\nhash\n" +
          Snap("t5-show.png") + "key ESC\nidle\nhash\nquit\n");
  const std::vector<std::string> expected = {"hash 2e33967e", "hash a6b83c05"};  // the matrix; the grid
  EXPECT_EQ(hashes, expected);
}

// Delete removes A1's record; the reset question answered No keeps the sheet, Yes clears it.
TEST_F(SpreadsheetWindowProgram, DeleteAndTheResetQuestion) {
  const std::vector<std::string> hashes =
      Run(Start() + Cell("1") + Cell("2") + Keys("UP", 2) + "key DEL\nidle\nhash\n" +
          "chord SHIFT+ESC\nidle\nadvance 300\nidle\nhash\n" + Snap("t5-reset.png") + "key ESC\nidle\nhash\n" +
          "chord SHIFT+ESC\nidle\nadvance 300\nidle\nkey ENTER\nidle\nhash\nquit\n");
  ASSERT_EQ(hashes.size(), 4u);
  EXPECT_EQ(hashes[0], "hash 3ded3d6c");  // A1 empty, 2 in A2
  EXPECT_EQ(hashes[1], "hash bd8d508f");  // the question
  EXPECT_EQ(hashes[2], hashes[0]);  // No: nothing changed
  EXPECT_EQ(hashes[3], "hash a4bb37c3");  // Yes: the empty sheet of a fresh start
}

// A drag of 90 pixels up scrolls the rows by pixels (row 6 cut at the top); a drag down past the
// first row stops at row 1, as at the start.
TEST_F(SpreadsheetWindowProgram, ADragScrollsByPixelsAndStopsAtRowOne) {
  const std::vector<std::string> hashes =
      Run(Start() + "hash\ntouch 200 150\nidle\nmove 200 120\nidle\nmove 200 60\nidle\nlift\nidle\nhash\n" +
          Snap("t5-drag.png") + "advance 1000\nidle\ntouch 200 60\nidle\nmove 200 120\nidle\nmove 200 200\nidle\nlift\n" +
          "idle\nhash\nquit\n");
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[1], "hash 2a73de8b");
  EXPECT_EQ(hashes[2], hashes[0]);
}

// "Textbook" set to Yes on the corner: a matrix, a fraction and a list in column A are laid out by
// the equation writer, first cut by the rows' one-line height, then rows 1 and 2 and column A
// fitted by double taps, measured with the same layout.
TEST_F(SpreadsheetWindowProgram, TextbookCellsAreLaidOutAsFormulasAndFittedToThem) {
  std::string script = Start() + Cell("=[[1,2],[3,4]]") + Cell("=QUOTE(1/3)") + Cell("={1,2,3}") + Keys("UP", 4) +
                       Keys("LEFT", 1) + "tap 80 230\nidle\nadvance 300\nidle\n" + Keys("RIGHT", 1) + Keys("DOWN", 4) +
                       "tap 80 230\nidle\nadvance 300\nidle\n" + Keys("UP", 1) + "key ENTER\nidle\ntap 293 230\nidle\n" +
                       "advance 300\nidle\nhash\n";
  for (const char* header : {"8 50", "50 28", "8 80"})
    script += std::string("advance 2000\ntap ") + header + "\nidle\nadvance 300\ntap " + header + "\nidle\n";
  const std::vector<std::string> hashes = Run(script + "hash\n" + Snap("t5-formula.png") + "quit\n");
  // Cut to one line; fitted.
  const std::vector<std::string> expected = {"hash df5c04db", "hash d7a423aa"};
  EXPECT_EQ(hashes, expected);
}

// A1 … A5 = 1 … 5, =STAT1(A1:A5) in C1 fills C1:D16 ("STAT1", the header A, the labels and the
// values); =SUM(A1:A5) in B1 shows 15.
TEST_F(SpreadsheetWindowProgram, Stat1AndSumTypedIntoTheGrid) {
  std::string script = Start();
  for (int i = 1; i <= 5; ++i) script += Cell(std::to_string(i));
  script += Keys("UP", 5) + Keys("RIGHT", 1) + Cell("=SUM(A1:A5)") + Keys("UP", 1) + Keys("RIGHT", 1) +
            Cell("=STAT1(A1:A5)") + Keys("UP", 1) + "hash\n" + Snap("t6-stat1.png") + "quit\n";
  const std::vector<std::string> hashes = Run(script);
  const std::vector<std::string> expected = {"hash bbf1a228"};
  EXPECT_EQ(hashes, expected);
}

// =AMORT(B1:G1,24,6,10000,-443.206102528) in A1 writes the titled schedule: A1 shows its first
// header, two groups of twelve payments follow, the headers and "Period" with their quotes.
TEST_F(SpreadsheetWindowProgram, AmortTypedIntoTheGrid) {
  const std::vector<std::string> hashes =
      Run(Start() + Cell("=AMORT(B1:G1,24,6,10000,-443.206102528)") + Keys("UP", 1) + "hash\n" +
          Snap("t6-amort.png") + "quit\n");
  const std::vector<std::string> expected = {"hash 4d5925d8"};
  EXPECT_EQ(hashes, expected);
}

}  // namespace

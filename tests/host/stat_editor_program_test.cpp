// The statistics apps' data editor and their one-variable plots in the headless firmware: data
// typed into the editor, sorted out by keys, and drawn as a histogram and a box plot.
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

class StatEditorProgram : public hosttest::HeadlessProgramTest {
 protected:
  StatEditorProgram() : HeadlessProgramTest("t3") {}
  std::vector<std::string> Run(const std::string& script) { return HeadlessProgramTest::Run(script, "--on-powerdown exit"); }
  // A value typed into the current cell.
  static std::string Cell(const std::string& text) { return "insert " + text + "\nidle\nkey ENTER\nidle\n"; }
  // A tap on soft key 1 … 6.
  static std::string SoftKey(int key) {
    return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
  }
};

TEST_F(StatEditorProgram, EditorHistogramAndBoxPlot) {
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")");
  // D1 typed in the editor, then D2 and D3 to its right; the cursor goes down after each entry.
  for (const char* v : {"1", "2", "2", "3", "5", "6", "6", "7"}) script += Cell(v);
  script += "key RIGHT\nidle\nkey UP\nidle\n";
  for (const char* v : {"10.5", "20", "30", "12", "18", "25"}) script += Cell(v);
  script += "key RIGHT\nidle\n";
  for (const char* v : {"1", "2", "1", "3", "1", "2"}) script += Cell(v);
  // Up to D3's first row: the seventh move is refused and changes nothing; the error mark goes.
  for (int i = 0; i < 7; ++i) script += "key UP\nidle\n";
  script += "advance 3000\nidle\nhash\n" + Snap("t3-editor.png");
  // The histogram of H1 = D1 over a window that shows its bins, traced one bin to the right.
  script += "key HOME\nidle\nkey ESC\nidle\n" + Line("Xmin:=-1") + Line("Xmax:=9") + Line("Ymin:=-1") + Line("Ymax:=4") +
            Line("STARTVIEW(1)") + "key RIGHT\nidle\nkey RIGHT\nidle\nhash\n" + Snap("t3-hist.png");
  // H1 and H2 (D2 weighted by D3) as box plots.
  script += "key HOME\nidle\nkey ESC\nidle\n" + Line("H1Type:=2") + Line("H2:=\"D2\"") + Line("SetFreq(H2,D3)") + Line("H2Type:=2") +
            Line("CHECK(2)") + Line("Xmin:=0") + Line("Xmax:=32") + Line("Ymin:=-1") + Line("Ymax:=6") +
            Line("STARTVIEW(1)") + "key RIGHT\nidle\nhash\n" + Snap("t3-box.png") + "quit\n";
  const std::vector<std::string> hashes = Run(script);
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0], "hash 81feb9e8");
  EXPECT_EQ(hashes[1], "hash e725508c");
  EXPECT_EQ(hashes[2], "hash 6e2446af");
}

// C1 and C2 typed in the two-variable app's editor give a scatter plot with its fitted line,
// traced on the points and then on the fit.
TEST_F(StatEditorProgram, ScatterPlotWithItsFit) {
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zirudurozi 2Rev\")");
  for (const char* v : {"1", "2", "3", "4", "5", "6"}) script += Cell(v);
  script += "key RIGHT\nidle\n";
  for (const char* v : {"2.1", "3.9", "6.2", "7.8", "10.1", "12"}) script += Cell(v);
  script += "key HOME\nidle\nkey ESC\nidle\n" + Line("Xmin:=0") + Line("Xmax:=7") + Line("Ymin:=0") + Line("Ymax:=13") +
            Line("STARTVIEW(1)") + "key RIGHT\nidle\nhash\n" + Snap("t3-scatter.png") + "key DOWN\nidle\nhash\n" +
            Snap("t3-scatter-fit.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 5a19a0f2", "hash f5498618"}));
}

// The Plot view's "Fit" key (Menu, then the fourth key): the fitted line goes and the key reads
// "Fit"; pressed again the line comes back and the key reads "Fit•". Checked by the pixels of the
// line's colour in the plot area, counted in the frame dumps.
TEST_F(StatEditorProgram, ThePlotViewsFitKeyShowsAndHidesTheFit) {
  const std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zirudurozi 2Rev\")") +
                             "key HOME\nidle\nkey ESC\nidle\n" + Line("C1:={1,2,3,4,5,6}") +
                             Line("C2:={2.1,3.9,6.2,7.8,10.1,12}") + Line("Xmin:=0") + Line("Xmax:=7") +
                             Line("Ymin:=0") + Line("Ymax:=13") + Line("STARTVIEW(1)") + SoftKey(6) + "dump on.rgb555\n" +
                             SoftKey(4) + "hash\n" + Snap("t2-plot-fit-off.png") + "dump off.rgb555\n" + SoftKey(4) +
                             "hash\n" + Snap("t2-plot-fit-on.png") + "dump again.rgb555\nquit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 0243cd49", "hash 604e7225"}));
  auto read = [this](const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::vector<uint16_t> pixels;
    unsigned char b[2];
    while (in.read(reinterpret_cast<char*>(b), 2)) pixels.push_back(uint16_t(b[0] | b[1] << 8));
    return pixels;
  };
  const std::vector<uint16_t> on = read("on.rgb555"), off = read("off.rgb555"), again = read("again.rgb555");
  ASSERT_EQ(on.size(), 320u * 240u);
  ASSERT_EQ(off.size(), on.size());
  // The line of the first analysis: blue, well above the caption and the keys.
  auto lineDots = [](const std::vector<uint16_t>& p) {
    int dots = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint16_t c = p[size_t(y) * 320 + size_t(x)];
        if ((c & 0x1F) >= 20 && (c >> 5 & 0x1F) < 8 && (c >> 10 & 0x1F) < 8) ++dots;
      }
    return dots;
  };
  EXPECT_GT(lineDots(on), 200);
  EXPECT_EQ(lineDots(off), 0);
  EXPECT_EQ(lineDots(again), lineDots(on));
}

// The four other plot types of H1 (and H2 for the bars), each over a window that shows it.
TEST_F(StatEditorProgram, NormalProbabilityLineBarAndParetoPlots) {
  struct Kind {
    const char* type;
    const char* window;  // Xmin, Xmax, Ymin, Ymax
    const char* picture;
  } kinds[] = {
      {"3", "0,10,-2,2", "t3-npp.png"},
      {"4", "0,10,-1,10", "t3-line.png"},
      {"5", "-0.5,9,-1,10", "t3-bar.png"},
      {"6", "-0.5,9,-3,45", "t3-pareto.png"},
  };
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") +
                       "key HOME\nidle\nkey ESC\nidle\n" + Line("D1:={4,8,2,6,9,5,1,7}") +
                       Line("D2:={3,5,7,2,4,6,8,1}") + Line("H2:=\"D2\"") + Line("CHECK(2)");
  for (const Kind& k : kinds) {
    std::string window = k.window;
    const char* names[] = {"Xmin", "Xmax", "Ymin", "Ymax"};
    for (const char* name : names) {
      const size_t comma = window.find(',');
      script += Line(std::string(name) + ":=" + window.substr(0, comma));
      window = comma == std::string::npos ? "" : window.substr(comma + 1);
    }
    script += Line(std::string("H1Type:=") + k.type) + Line(std::string("H2Type:=") + k.type) + Line("STARTVIEW(1)") +
              "key RIGHT\nidle\nhash\n" + Snap(k.picture) + "key HOME\nidle\nkey ESC\nidle\n";
  }
  const std::vector<std::string> hashes = Run(script + "quit\n");
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash f6387eca", "hash f497cf2b", "hash 923873c8", "hash 4ccb6256"}));
}

// The split view (view 6, STARTVIEW(8)) draws the same kind as the Plot view: H1's box plot beside
// the detail.
TEST_F(StatEditorProgram, TheSplitViewDrawsTheFirstCheckedKind) {
  const std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") +
                             "key HOME\nidle\nkey ESC\nidle\n" + Line("D1:={1,2,2,3,5,6,6,7}") + Line("H1Type:=2") +
                             Line("Xmin:=0") + Line("Xmax:=8") + Line("Ymin:=-1") + Line("Ymax:=3") +
                             Line("STARTVIEW(8)") + "hash\n" + Snap("t3-split-box.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 4a7fbcfb"}));
}

// "Autoscale" from the Views key: the histogram's range (Hmin 0, Hmax 14 for a width of 2) and a
// window around its bins; the scatter plot's window around all of its points.
TEST_F(StatEditorProgram, AutoscaleFitsTheHistogramAndTheScatterPlot) {
  const std::string autoscale = Line("STARTVIEW(7)") + "key DOWN\nidle\nkey ENTER\nidle\nhash\n";
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") +
                       "key HOME\nidle\nkey ESC\nidle\n" + Line("D1:={1,2,2,3,5,6,6,7,11}") + Line("Hwidth:=2") +
                       autoscale + Snap("t3-autoscale-hist.png") + "key HOME\nidle\nkey ESC\nidle\n" + Line("Hmax") +
                       "hash\n" + Snap("t3-autoscale-hmax.png") + Line("STARTAPP(\"Zirudurozi 2Rev\")") + "key HOME\nidle\nkey ESC\nidle\n" +
                       Line("C1:={1,2,3,4,5,6}") + Line("C2:={2.1,3.9,6.2,7.8,10.1,12}") + autoscale +
                       Snap("t3-autoscale-scatter.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 67346ae6", "hash 281748af", "hash 52c579a8"}));
}

// The editor left for Home and opened again with the Num key: the cursor is where it was left, on
// D2's third row (the marker after its two entries), in the text size it had.
TEST_F(StatEditorProgram, TheNumKeyBringsTheEditorBackAsItWasLeft) {
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")");
  for (const char* v : {"4", "8", "15"}) script += Cell(v);
  script += "key RIGHT\nidle\nkey UP\nidle\n";
  for (const char* v : {"16", "23"}) script += Cell(v);
  script += "key HOME\nidle\nkey 11\nidle\nhash\n" + Snap("t3-editor-again.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 8dfcb57e"}));
}

// The histogram's Go To (Menu, "Go To", X 4.5 and Y 1, OK): the trace jumps to the bin from 4 to 5,
// which is empty, and the cursor is drawn there once the form has closed.
TEST_F(StatEditorProgram, HistogramGoToMovesTheTraceToTheBinOfX) {
  auto softKey = SoftKey;
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") +
                       "key HOME\nidle\nkey ESC\nidle\n" + Line("D1:={1,2,2,3,5,6,6,7}") + Line("Xmin:=-1") +
                       Line("Xmax:=9") + Line("Ymin:=-1") + Line("Ymax:=4") + Line("STARTVIEW(1)") + softKey(6) +
                       softKey(3) + "insert 4.5\nkey ENTER\nidle\ninsert 1\nkey ENTER\nidle\n" + softKey(6) + "hash\n" +
                       Snap("t3-hist-goto.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash 8c70d429"}));
}

// The editor's keys: D1 sorted with D2 as its companion through the "Sort" form (its companion
// chooser open in a picture without a hash: the corners of an open chooser differ by build), a zero inserted by "Ins" and the large size picked from "Size";
// then a half-typed entry left for Home comes back with the Num key, its cursor after its text:
// a 2 typed then makes 042.
TEST_F(StatEditorProgram, TheEditorKeysSortInsertAndResize) {
  std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")");
  for (const char* v : {"5", "3", "8", "1"}) script += Cell(v);
  script += "key RIGHT\nidle\nkey UP\nidle\n";
  for (const char* v : {"50", "30", "80", "10"}) script += Cell(v);
  // To D1's second row; "Sort", the companion's chooser, D2, OK.
  script += "key LEFT\nidle\nkey UP\nidle\nkey UP\nidle\nkey UP\nidle\nadvance 3000\nidle\n" + SoftKey(3) +
            "key DOWN\nidle\nkey DOWN\nidle\n" + SoftKey(2) + "key DOWN\nidle\n" + Snap("t3b-sort-chooser.png") +
            "key ENTER\nidle\nhash\n" + Snap("t3b-sort-form.png") + SoftKey(6) + "hash\n" + Snap("t3b-sorted.png");
  // "Ins" on D1's second row, then "Size" → "Large".
  script += SoftKey(2) + SoftKey(4) + "key DOWN\nidle\nkey DOWN\nidle\nkey ENTER\nidle\nhash\n" + Snap("t3b-ins-large.png");
  // "Edit" on the inserted zero, 4 typed after it and left unfinished for Home; Num brings it back.
  script += SoftKey(1) + "insert 4\nidle\nkey HOME\nidle\nkey 11\nidle\nadvance 3000\nidle\nhash\n" +
            Snap("t3b-half-typed.png") + "insert 2\nidle\nkey ENTER\nidle\nhash\n" + Snap("t3b-half-typed-entered.png") +
            "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash bcc4489c", "hash 4981ecc1", "hash 28b341ca", "hash 219fe207", "hash 750af95e"}));
}

}  // namespace

namespace {

// "Make" in the two-variable app: X^2 for X from 1 to 4 typed into the form fills C2, the column
// the cursor was on, and the editor comes back with its keys.
TEST_F(StatEditorProgram, TheMakeFormFillsTheCursorsColumn) {
  const std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zirudurozi 2Rev\")") +
                             "key RIGHT\nidle\n" + SoftKey(5) + Cell("X^2") + "key DOWN\nidle\nkey DOWN\nidle\n" +
                             Cell("4") + "hash\n" + Snap("t3b-make-form.png") + SoftKey(6) + "hash\n" +
                             Snap("t3b-made.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash b25f3e82", "hash 97fa8d47"}));
}

// A box plot has no Go To form: its keys are "Zoom", "Trace", "Defn" and "Menu", with no "Go To"
// and no "Fcn" (a statistics plot has no function menu).
TEST_F(StatEditorProgram, TheBoxPlotKeysOfferOnlyWhatWorks) {
  const std::string script = "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Zevuruzuro 1Riv\")") +
                             "key HOME\nidle\nkey ESC\nidle\n" + Line("D1:={1,2,2,3,5,6,6,7}") + Line("H1Type:=2") +
                             Line("Xmin:=0") + Line("Xmax:=8") + Line("Ymin:=-1") + Line("Ymax:=3") +
                             Line("STARTVIEW(1)") + SoftKey(6) + "hash\n" + Snap("t3b-box-keys.png") + "quit\n";
  EXPECT_EQ(Run(script), (std::vector<std::string>{"hash cb3447d5"}));
}

}  // namespace

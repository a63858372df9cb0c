// The axes and grid painter on a recording canvas, with the tick columns against a Python decimal
// transcription of the tick walk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numbers/plotranges.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotcanvas.h"

using namespace Grapher;

namespace {

std::string Text(const BcdReal& x) { return bcdtest::ScientificText(x); }

// The meaning of a to d depends on the kind: V holds x, y1, y2; H holds x1, x2, y; B holds x1, x2,
// y1, y2; D holds x, y. Unused places are 0. The row of a horizontal line is therefore c, while
// the starting row of a vertical one is b.
struct Call {
  char kind;  // 'V' vertical line, 'H' horizontal line, 'B' band, 'D' dot
  int32_t a, b, c, d;
  uint16_t colour;
};

// The two must differ, because a vertical grid line and the y axis both start at row 0 and only
// the colour separates them.
constexpr uint16_t AXIS = 0x1111, GRID = 0x2222;

// Logs each drawing call in place of painting, so the list keeps the painting order. Nothing is
// clipped, and coordinates outside the canvas are recorded as the painter gave them.
class RecordingCanvas : public CPlotCanvas {
 public:
  RecordingCanvas(int32_t w, int32_t h) : CPlotCanvas(nullptr, 0, nullptr), w_(w), h_(h) {}
  int32_t Width() override { return w_; }
  int32_t Height() override { return h_; }
  void FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour) override {
    calls.push_back({'B', x1, x2, y1, y2, colour});
  }
  void DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour) override { calls.push_back({'H', x1, x2, y, 0, colour}); }
  void DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour) override { calls.push_back({'V', x, y1, y2, 0, colour}); }
  void SetPixel(int32_t x, int32_t y, uint16_t colour) override { calls.push_back({'D', x, y, 0, 0, colour}); }
  uint16_t AxisColour() override { return AXIS; }
  uint16_t GridColour() override { return GRID; }
  std::vector<Call> calls;

 private:
  int32_t w_, h_;
};

class Grid : public ::testing::Test {
 protected:
  void Window(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
    // The first pixel is skipped, so xmin lies at column 1 and the default 31.8 units span 318
    // steps of 0.1. The vertical axis has 218 steps for 21.8 units, the same scale.
    InitSketchAxis(&x, bcdtest::Num(xmin), bcdtest::Num(xmax), 0, 319, SKETCH_AXIS_SKIP_FIRST_PIXEL);
    InitSketchAxis(&y, bcdtest::Num(ymin), bcdtest::Num(ymax), 0, 218, SKETCH_AXIS_VERTICAL);
  }
  void SetUp() override { Window("-15.9", "15.9", "-10.9", "10.9"); }
  std::vector<Call> Paint(uint32_t options, const char* xtick, const char* ytick) {
    RecordingCanvas canvas(320, 219);
    GridPainter painter(&canvas, options, &x, &y);
    painter.Paint(bcdtest::Num(xtick), bcdtest::Num(ytick));
    return canvas.calls;
  }
  // The oracle's tick pixels of an axis.
  std::string OracleTicks(const SketchAxis& a, int32_t n, const char* spacing) {
    PlotRange visible;
    // The oracle's walk has to start at the value of the first visible pixel, which for the
    // default x axis is -16 at the skipped column and not xmin.
    EffectiveRange(&a, SketchAxisSkip(&a), &visible);
    const std::string file = testsupport::TempCaseFile("grid");
    std::ofstream(file) << "ticks " << n << " " << Text(a.scale) << " " << Text(a.offset) << " " << Text(visible.min)
                        << " " << spacing << " " << ((a.flags & SKETCH_AXIS_VERTICAL) ? 1 : 0) << "\n";
    testsupport::OracleResult r = testsupport::RunOracle("tests/ui/sampler_oracle.py", file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The trailing newline is removed so that the text can be compared with that of Columns.
    std::string line = r.output;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  SketchAxis x{}, y{};
};

// y1 picks out one sort of vertical line: tick marks start two rows above the axis, full-height
// lines at row 0. Columns are joined in drawing order, so the comparison with the oracle checks
// the order as well.
std::string Columns(const std::vector<Call>& calls, char kind, int32_t y1) {
  std::string s;
  for (const Call& c : calls)
    if (c.kind == kind && c.b == y1) s += (s.empty() ? "" : " ") + std::to_string(c.a);
  return s;
}

}  // namespace

constexpr uint32_t kAll = GRID_X_AXIS | GRID_DOTS | GRID_X_LINES | GRID_X_MARKS | GRID_Y_AXIS | GRID_Y_LINES | GRID_Y_MARKS;

TEST_F(Grid, TicksOfOneUnitLieAtTheOracleColumns) {
  const std::vector<Call> calls = Paint(GRID_X_MARKS, "1", "1");
  const int32_t y0 = ZeroPixel(&y);
  EXPECT_EQ(y0, 109);
  const std::string want = OracleTicks(x, 320, "1");
  EXPECT_EQ(Columns(calls, 'V', y0 - 2), want);
  // −16 … 15: with the skipped first pixel, column 0 shows −16.
  EXPECT_EQ(std::count(want.begin(), want.end(), ' ') + 1, 32);
  // The rows of the y ticks likewise.
  const std::vector<Call> rows = Paint(GRID_Y_MARKS, "1", "2");
  std::string got;
  for (const Call& c : rows)
    if (c.kind == 'H') got = std::to_string(c.c) + (got.empty() ? "" : " ") + got;
  std::string ordered;
  {
    // Sorted as numbers, since as text 109 would come before 9; the order in which the painter
    // draws the rows is left open.
    std::vector<int> v;
    std::istringstream in(got);
    for (int r; in >> r;) v.push_back(r);
    std::sort(v.begin(), v.end());
    for (int r : v) ordered += (ordered.empty() ? "" : " ") + std::to_string(r);
  }
  EXPECT_EQ(ordered, OracleTicks(y, 219, "2"));
}

TEST_F(Grid, SpacingBelowOnePixelGivesABandAndNoGrid) {
  // One unit is ten pixels, so ticks 0.01 apart would fall ten to a column. One band over the rows
  // of the marks takes their place.
  const std::vector<Call> calls = Paint(kAll, "0.01", "1");
  const int32_t y0 = ZeroPixel(&y);
  int32_t vertical = 0, dots = 0, bands = 0;
  for (const Call& c : calls) {
    vertical += c.kind == 'V' && c.b == 0;  // grid lines over the full height (the y axis line too)
    dots += c.kind == 'D';
    if (c.kind == 'B') {
      ++bands;
      EXPECT_EQ(c.a, 0);
      EXPECT_EQ(c.b, 319);
      EXPECT_EQ(c.c, y0 - 2);
      EXPECT_EQ(c.d, y0 + 2);
      EXPECT_EQ(c.colour, AXIS);
    }
  }
  EXPECT_EQ(vertical, 1);  // only the y-axis line
  // A dot needs a tick on both axes, so the dense x axis removes them all although the y spacing
  // is fine.
  EXPECT_EQ(dots, 0);
  EXPECT_EQ(bands, 1);
}

TEST_F(Grid, SpacingBetweenOneAndFourPixelsGivesTickMarksOnly) {
  // 0.2 units ≈ 2 pixels.
  const std::vector<Call> calls = Paint(kAll, "0.2", "1");
  int32_t gridLines = 0, dots = 0, marks = 0;
  const int32_t y0 = ZeroPixel(&y);
  for (const Call& c : calls) {
    // The colour test leaves out the y axis, which is also a vertical line from row 0.
    gridLines += c.kind == 'V' && c.b == 0 && c.colour == GRID;
    dots += c.kind == 'D';
    marks += c.kind == 'V' && c.b == y0 - 2;
  }
  EXPECT_EQ(gridLines, 0);
  EXPECT_EQ(dots, 0);
  EXPECT_EQ(std::to_string(marks), std::to_string(std::count_if(calls.begin(), calls.end(), [&](const Call& c) {
              return c.kind == 'V' && c.b == y0 - 2;
            })));
  // About 32 visible units at 0.2 make some 160 marks.
  EXPECT_GT(marks, 150);
  EXPECT_EQ(Columns(calls, 'V', y0 - 2), OracleTicks(x, 320, "0.2"));
}

TEST_F(Grid, AWalkThatDoesNotAdvanceStopsAfterNPlusFourTicks) {
  // Around 1E12 a step of 1 is lost in the twelfth digit: the tick value never moves.
  Window("1E12", "1.0000000003E12", "-10.9", "10.9");
  TickSet set(320);
  set.Build(true, true, &x, bcdtest::Num("1"));
  EXPECT_TRUE(set.notBuilt);
  EXPECT_TRUE(set.dense);
  // The count includes the tick that goes past the limit of 320 + 4 and ends the walk.
  EXPECT_EQ(set.placed, 320 + 5);
  EXPECT_EQ(OracleTicks(x, 320, "1"), "dense");
  // The painter then marks the axis with the band.
  const std::vector<Call> calls = Paint(GRID_X_MARKS | GRID_X_LINES, "1", "1");
  // A unit is about 318 / 300 = 1.06 pixels here, so the band comes from the stalled walk and not
  // from a spacing below one pixel. The grid lines asked for are dropped too.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, 'B');
}

TEST_F(Grid, AZeroOutsideTheWindowStillGetsItsMarksAtTheClippedPixel) {
  // At ten pixels a unit, zero lies about ten pixels left of the window and ten below it.
  Window("1", "32.8", "1", "22.8");
  const int32_t x0 = ZeroPixel(&x), y0 = ZeroPixel(&y);
  EXPECT_LT(x0, 0);
  EXPECT_GT(y0, 218);
  const std::vector<Call> calls = Paint(GRID_X_MARKS | GRID_Y_MARKS | GRID_X_AXIS | GRID_Y_AXIS, "1", "1");
  int32_t xMarks = 0, yMarks = 0;
  for (const Call& c : calls) {
    // The marks keep their full length around the zero pixel even off the canvas; they are not
    // moved to the edge.
    xMarks += c.kind == 'V' && c.b == y0 - 2 && c.c == y0 + 2;
    yMarks += c.kind == 'H' && c.a == x0 - 2 && c.b == x0 + 2;
  }
  EXPECT_GT(xMarks, 25);
  EXPECT_GT(yMarks, 15);
  EXPECT_EQ(calls[calls.size() - 2].kind, 'H');
  EXPECT_EQ(calls[calls.size() - 2].c, y0);
  EXPECT_EQ(calls.back().kind, 'V');
  EXPECT_EQ(calls.back().a, x0);
}

TEST_F(Grid, PaintingOrderIsGridLinesDotsMarksAxes) {
  // The default plot flags 0x10D give the decoration word 0x1D001D.
  const std::vector<Call> calls = Paint(0x1D001D, "1", "1");
  const int32_t y0 = ZeroPixel(&y), x0 = ZeroPixel(&x);
  // The order of the tests matters. A y mark on the zero row would also match the x axis test by
  // its row, so marks are recognised first. Axis lines fail the grid tests by colour, and the y
  // axis falls through to 6.
  auto stage = [&](const Call& c) {
    if (c.kind == 'V' && c.b == 0 && c.colour == GRID) return 0;
    if (c.kind == 'H' && c.a == 0 && c.colour == GRID) return 1;
    if (c.kind == 'D') return 2;
    if (c.kind == 'V' && c.b == y0 - 2) return 3;
    if (c.kind == 'H' && c.a == x0 - 2) return 4;
    if (c.kind == 'H' && c.c == y0) return 5;
    return 6;
  };
  // Runs of one stage are collapsed to a single entry, so a stage that came back later would
  // appear twice and fail.
  std::vector<int> stages;
  for (const Call& c : calls)
    if (stages.empty() || stages.back() != stage(c)) stages.push_back(stage(c));
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  const std::string xs = OracleTicks(x, 320, "1"), ys = OracleTicks(y, 219, "1");
  const long nx = std::count(xs.begin(), xs.end(), ' ') + 1, ny = std::count(ys.begin(), ys.end(), ' ') + 1;
  // One dot for each crossing of an x tick with a y tick.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.kind == 'D'; }), nx * ny);
}

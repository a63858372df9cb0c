// Pictures of the plot window's input over a sketch that draws a grid of whole plot units: the
// free cursor after a held arrow's timeline (build/pictures/a3-cursor.png) and the view after one
// pan by a digit key (a3-pan.png), each with its frame hash kept.
#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "numbers/plotpixels.h"
#include "plotwindow_support.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/plotviews/axislabels.h"

namespace sketchpictures_test {

using bcdtest::Num;
using Grapher::SketchPoint;

constexpr uint16_t WHITE = 0x7FFF, GRID = 0x5EF7, AXIS = 0x2108, CURSOR = 0x7C00;

// Grid lines at every whole unit, the axes darker, the cursor a red cross; a scroll moves the pans
// and paints the picture again.
class GridSketch : public Grapher::ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
  void PaintPlot() override {
    FillRect(this, 0, 0, width, height, WHITE);
    for (int32_t v = -40; v <= 40; ++v) {
      const int32_t column = ValueToPixel(&xAxis, IntToBcdValue(v)), row = ValueToPixel(&yAxis, IntToBcdValue(v));
      if (column >= 0 && column < width) DrawVLine(column, 0, height - 1, v == 0 ? AXIS : GRID);
      if (row >= 0 && row < height) DrawHLine(0, width - 1, row, v == 0 ? AXIS : GRID);
    }
    Grapher::DrawLabelsInto(this);
    for (int32_t d = -4; d <= 4; ++d) {
      SetPixel(cursor.x + d, cursor.y, CURSOR);
      SetPixel(cursor.x, cursor.y + d, CURSOR);
    }
  }
  bool ScrollBy(SketchPoint delta, SketchPoint) override {
    xAxis.pan += delta.x;
    yAxis.pan += delta.y;
    ++scrolls;
    return true;
  }
  int32_t scrolls = 0;
};

class GridModel : public plotwindow_support::TestModel {
 public:
  uint32_t DecorationFlags() override { return 0x3; }  // axes and labels
};

class SketchPictures : public plotwindow_support::PlotWindowBase {
 protected:
  void SetUp() override {
    PlotWindowBase::SetUp();
    const BcdReal two = Num("2");
    BcdRealToBytes(&two, block_ + 64);
    BcdRealToBytes(&two, block_ + 80);
    ClearKeyMask();
    FillRect(desktop, 0, 0, desktop->width, desktop->height, WHITE);
    model = new GridModel;
    s = new GridSketch(Rect(0, 0, 320, 219), model);
    model->mainSketch = s;
    desktop->SetFocus(s);
  }
  void TearDown() override {
    desktop->StopKeyRepeat();
    ClearKeyMask();
    PlotWindowBase::TearDown();
  }
  void Press(int32_t code) {
    WindowEvent e{};
    e.type = EVENT_KEY;
    e.words[0] = uint32_t(code);
    s->OnKey(&e);
  }
  // The clock runs to each due timer in turn until the limit, as the event loop wakes for them.
  void RunFor(uint32_t ms) {
    uint32_t t = 0;
    for (;;) {
      const uint32_t now = mirel::TickMs();
      uint32_t next = UINT32_MAX;
      for (const TimerEntry& e : timers_.entries)
        if (e.period != 0 && !e.suspended) next = std::min(next, e.due - now);
      if (next == UINT32_MAX || t + next > ms) return;
      Advance(next);
      t += next;
    }
  }
  GridModel* model = nullptr;
  GridSketch* s = nullptr;
};

TEST_F(SketchPictures, FreeCursorAfterAHeldArrow) {
  MarkKeyHeld(8);
  MarkKeyHeld(2);
  Press(8);
  RunFor(1000);  // moves at 0, 400, 480, ... 960: nine up and to the right
  MarkKeyReleased(8);
  MarkKeyReleased(2);
  EXPECT_EQ(169, s->cursor.x);
  EXPECT_EQ(100, s->cursor.y);
  EXPECT_EQ(0, s->scrolls);
  s->PaintPlot();
  EXPECT_EQ(ReadPixel(desktop, 169, 96), CURSOR);
  EXPECT_EQ("", DumpPng(desktop, "a3-cursor.png"));
  EXPECT_EQ(0x4bdf0c58u, RootHash(desktop)) << "the picture changed: look at a3-cursor.png";
}

TEST_F(SketchPictures, OnePanByADigitKey) {
  s->PaintPlot();
  const int32_t axisColumn = ZeroPixel(&s->xAxis), axisRow = ZeroPixel(&s->yAxis);
  Press(32 + 51);  // the top-left digit: the view moves up and to the left
  ASSERT_EQ(1, s->scrolls);
  s->PaintPlot();
  EXPECT_EQ(axisColumn + 80, ZeroPixel(&s->xAxis));
  EXPECT_EQ(axisRow + 54, ZeroPixel(&s->yAxis));
  EXPECT_EQ(AXIS, ReadPixel(desktop, axisColumn + 80, 5));
  EXPECT_EQ("", DumpPng(desktop, "a3-pan.png"));
  EXPECT_EQ(0xb6239795u, RootHash(desktop)) << "the picture changed: look at a3-pan.png";
}

// The shared label layout: x labels beside the axis row while it lies within 40 pixels of the
// window, y labels beside the axis column within 400, each rectangle with a 1-pixel margin.
TEST(AxisLabelLayout, PlacesBesideTheAxes) {
  auto labels = [] {
    Grapher::AxisLabels l;
    const int16_t widths[6] = {6, 60, 50, 6, 20, 24};
    Grapher::AxisLabel* all[6] = {&l.x[0], &l.x[1], &l.x[2], &l.y[0], &l.y[1], &l.y[2]};
    for (int i = 0; i < 6; ++i) all[i]->width = widths[i];
    return l;
  };
  struct Case {
    int32_t row, column;
    bool axes, compact;
    std::vector<int32_t> x;  // name x, y, first x, y, last x, y; empty: not shown
    std::vector<int32_t> y;
  };
  const Case cases[] = {
      {109, 160, true, false, {312, 96, 1, 113, 268, 113}, {163, 1, 135, 207, 131, 1}},
      {109, 100, true, false, {312, 96, 1, 113, 268, 113}, {90, 1, 104, 207, 104, 1}},
      {109, 160, true, true, {312, 98, 1, 113, 268, 113}, {163, 1, 135, 209, 131, 1}},
      {258, 160, true, false, {312, 245, 1, 262, 268, 262}, {163, 1, 135, 207, 131, 1}},
      {259, -400, true, false, {}, {-410, 1, -396, 207, -396, 1}},
      {-41, -401, true, false, {}, {}},
      {-41, -401, false, false, {312, 96, 1, 113, 268, 113}, {163, 1, 135, 207, 131, 1}},
  };
  for (const Case& c : cases) {
    Grapher::AxisLabels l = labels();
    Grapher::LabelFrame frame;
    frame.width = 320, frame.height = 219, frame.axisRow = c.row, frame.axisColumn = c.column;
    frame.axes = c.axes, frame.compact = c.compact;
    Grapher::LayoutAxisLabels(&l, frame);
    auto got = [](const Grapher::AxisLabel* three) {
      std::vector<int32_t> v;
      if (!three[0].shown) return v;
      for (int i = 0; i < 3; ++i) v.insert(v.end(), {three[i].x, three[i].y});
      return v;
    };
    EXPECT_EQ(c.x, got(l.x)) << c.row << " " << c.column;
    EXPECT_EQ(c.y, got(l.y)) << c.row << " " << c.column;
  }
}

}  // namespace sketchpictures_test

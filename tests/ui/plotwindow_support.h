// A plot window and a plot model that record what the bases ask of them, over an app whose state
// block starts with a plot setup block (the Function app's index).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/programs/appinstance.h"
#include "numbers/conversions.h"
#include "plot_fixture.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/sketch.h"

namespace plotwindow_support {

// The pure operations of a plot window, recorded; ScrollBy answers scrollAnswer.
class TestSketch : public Grapher::CSketch {
 public:
  using CSketch::CSketch;
  // Counts the call and draws nothing; the other overrides here record in the same way, so a test
  // checks what the base asked for and not pixels.
  void ClearPicture() override { ++clears; }
  bool IsPictureValid() override { return pictureValid; }
  void HideCursor() override { ++hides; }
  void ShowCursor() override { ++shows; }
  // Keeps just the latest placement. The shape is -1 until the first one, so a cursor that was
  // never placed can be told apart.
  void PlaceCursor(Grapher::SketchPoint pixel, int32_t shape) override {
    placed = pixel;
    placedShape = shape;
  }
  // Hands the kind back unchanged, so a shape that turns up later shows which kind was asked for.
  int32_t CursorShape(int32_t kind) override { return kind; }
  void ShowBox(int32_t on, Grapher::ZoomBox*) override { boxes.push_back(on); }
  void MoveBox(const WindowGeometry&, const WindowGeometry&) override {}
  void HideBox(Grapher::ZoomBox*) override {}
  // The delta is recorded even when the scroll is refused. Setting scrollAnswer to false plays a
  // window that cannot scroll.
  bool ScrollBy(Grapher::SketchPoint delta, Grapher::SketchPoint) override {
    scrolls.push_back(delta);
    return scrollAnswer;
  }
  void RetraceColumn() override { ++retraces; }
  // The five numbers go into one vector, so a test compares a whole fill at once: x, y, width,
  // height, pattern.
  void FillPattern(int32_t px, int32_t py, int32_t w, int32_t h, uint32_t pattern) override {
    fills.push_back({px, py, w, h, int32_t(pattern)});
  }
  void ShowCrosshair(int32_t on) override { crosshairs.push_back(on); }
  void SetBlink(int32_t on) override { blinks.push_back(on); }
  void AnimationStep(int32_t p) override { steps.push_back(p); }
  void PaintPlot() override { ++paints; }
  int32_t MoveTrace(int32_t n) override {
    traces.push_back(n);
    return 1;
  }
  // Keeps the flag word of each start, which lets a test see that SetRange passes its record's
  // flags on.
  void StartTrace(uint32_t cursorFlags) override { startTraces.push_back(cursorFlags); }

  bool pictureValid = true;
  bool scrollAnswer = true;
  int32_t clears = 0, hides = 0, shows = 0, retraces = 0, paints = 0;
  Grapher::SketchPoint placed{};
  int32_t placedShape = -1;
  std::vector<int32_t> boxes, crosshairs, blinks, steps, traces;
  std::vector<uint32_t> startTraces;
  std::vector<Grapher::SketchPoint> scrolls;
  std::vector<std::vector<int32_t>> fills;
};

// Three items of the test operations: function n's definition is the real n.
CalcValue* TestDefinition(int32_t function, int32_t half);
const char16_t* TestItemName(int32_t function);
// The table that FillList puts into a model's list, so its items take their definitions and names
// from the two functions above.
extern const Grapher::PlotItemOperations kTestItems;

class TestModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  // The placement is logged before the window is built, with the window flags as the fifth number.
  // The caller takes over the new sketch.
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    rects.push_back({placement.x, placement.y, placement.width, placement.height, int32_t(placement.windowFlags)});
    return new TestSketch(placement, this);
  }
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override {
    // Tables go into the same log as sketches; -1 in the fifth place marks them, so the order in
    // which views are created can be read from one list.
    rects.push_back({placement.x, placement.y, placement.width, placement.height, -1});
    return new Grapher::CTable;
  }
  // Both setup calls pass on to the plot setup of the current app, so a test steers them through
  // the fixture's state block.
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override;
  int32_t PlotHelpTopic() override { return 419; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
  bool AutoscaleSetsX() override { return autoscaleSetsX; }
  void OnViewEvent(int32_t active) override { viewEvents.push_back(active); }
  // The cast is unchecked: it holds as long as the main window was made as a TestSketch.
  TestSketch* Main() { return static_cast<TestSketch*>(mainSketch); }
  // n items (at most 10).
  void FillList(int32_t n);

  bool autoscaleSetsX = true;
  std::vector<std::vector<int32_t>> rects;
  std::vector<int32_t> viewEvents;
};

// The fixture: the Function app current, its plot setup block −10..10 by −10..10 and flags 0x10D.
class PlotWindowBase : public PlotWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void SetWindow(const char* xmin, const char* xmax, const char* ymin, const char* ymax);
  // Index 0 is Xmin, 1 Xmax, 2 Ymin and 3 Ymax, in the order SetWindow takes them.
  BcdReal Stored(int32_t i) const;
  void SetPlotFlags(uint32_t flags);
  Grapher::SketchRect Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags = 0) {
    return Grapher::SketchRect(Placement(x, y, w, h), flags);
  }
  CAppInstance app_{};
  // The app's state pointer leads here, so TearDown has to clear that pointer before the fixture's
  // memory goes. The window ends are at the start and the plot flags at byte 128.
  uint8_t block_[256] = {};
};


}  // namespace plotwindow_support

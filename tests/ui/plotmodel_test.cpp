// The plot model base over a recording model and the Function app's plot setup: StartPlot's
// checks, curtains and layouts, a new window, the operations every model inherits, the animation
// timer on the virtual clock, the plot view's state stream and the curtains' answers.
#include <gtest/gtest.h>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "language/interpreter/interpreter.h"
#include "plotviews_doubles.h"
#include "plotwindow_support.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/plotviews/gotoview.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/curvesamplers.h"
#include "ui/plotviews/patwindow.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/samplers.h"
#include "ui/windows/recordstream.h"
#include "ui/windows/viewstaterecord.h"

namespace plotmodel_test {

using bcdtest::Num;
using bcdtest::SameWords;
using Grapher::CMsgCurtain_PlotSetup;
using Grapher::CMsgCurtain_StartPlot;
using plotwindow_support::TestModel;
using plotwindow_support::TestSketch;

// Turns a null text into an empty string, so the checks compare contents and not pointers, and a
// null language text or box text still gives a readable failure.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }


int32_t OpenNothing(const AppViewEntry*) { return 1; }

// Fixture for the Function app's plot model. The record gets six views, so that view 4, where the
// plot-setup curtain leads, exists, and their open hooks do nothing but return 1. The current
// model is registered in core->plotModel and `model` is just a second pointer to it.
class PlotModel : public plotwindow_support::PlotWindowBase {
 protected:
  void SetUp() override {
    PlotWindowBase::SetUp();
    for (AppViewEntry& v : views_) v.openHook = OpenNothing;
    // The count has to match the length of views_, as the record holds a bare pointer to the array
    // and the array lives as long as the fixture.
    record_.viewCount = 6;
    record_.views = views_;
    app_.header.record = &record_;
    model = New();
  }
  void TearDown() override {
    PlotWindowBase::TearDown();
  }
  TestModel* New(int32_t items = 3) {
    // The old model is deleted through core, so an earlier `model` pointer dangles once this runs;
    // callers have to assign the result back. Deleting null is harmless, which covers the call
    // from SetUp.
    delete core->plotModel;
    auto* m = new TestModel;
    m->FillList(items);
    return m;
  }
  // Runs one text-writing method on the current model and returns what it wrote. The parameter is
  // a plain function pointer, so the lambdas passed in cannot capture and receive the model as an
  // argument instead.
  std::u16string Text(void (*write)(TestModel*, Utf16TextWriter*)) {
    char16_t buffer[200];
    Utf16TextWriter sink;
    sink.Init(buffer, 200);
    write(model, &sink);
    return buffer;
  }
  static std::u16string BoxText(Cwindow* overlay) {
    auto* curtain = dynamic_cast<Grapher::CMsgCurtain*>(overlay);
    return curtain && curtain->messageBox ? Str(curtain->messageBox->Text()) : u"<none>";
  }
  AppViewEntry views_[6] = {};
  AppRecord record_{};
  TestModel* model = nullptr;
};

TEST_F(PlotModel, StartPlotRefusesAWindowBeforeAnythingIsDrawn) {
  SetWindow("1", "1", "-10", "10");
  model->StartPlot(0);
  ASSERT_NE(nullptr, dynamic_cast<CMsgCurtain_PlotSetup*>(model->overlay));
  EXPECT_EQ(Str(GetLangString(1142)), BoxText(model->overlay));
  EXPECT_EQ(nullptr, model->mainSketch);
  EXPECT_TRUE(model->rects.empty());

  SetWindow("-10", "10", "-10", "10");
  // An empty list leaves nothing to plot. The start flags 1 become 1 | 0x0C = 0x0D, and taking
  // away the icon bits 0x18 leaves 0x05: layout 1 plus bit 2. A start with these flags passes over
  // the check that raised the curtain.
  model = New(0);
  model->StartPlot(1);
  auto* curtain = dynamic_cast<CMsgCurtain_StartPlot*>(model->overlay);
  ASSERT_NE(nullptr, curtain) << "nothing checked";
  EXPECT_EQ(Str(GetLangString(2274)), BoxText(curtain));
  EXPECT_EQ(0x5u, curtain->startFlags) << "flags | 0x0C without the icon bits";
  EXPECT_EQ(nullptr, model->mainSketch);
  model = New(0);
  model->StartPlot(Grapher::START_SKIP_PLOTTABLE);
  EXPECT_EQ(nullptr, model->overlay) << "bit 2 skips the check";
  EXPECT_NE(nullptr, model->mainSketch);
}

TEST_F(PlotModel, AnAutoscaleRequestTestsOnlyWhatItDoesNotSet) {
  struct {
    const char *xmin, *xmax, *ymin, *ymax;
    bool autoscale, setsX;
    uint32_t want;
  } cases[] = {
      {"-1", "1", "2", "2", false, true, 1144}, {"-1", "1", "2", "2", true, true, 0},
      {"1", "1", "2", "2", true, true, 0},      {"1", "1", "2", "2", true, false, 1142},
      {"1", "1", "-1", "1", false, true, 1142}, {"-1", "1", "-1", "1", false, false, 0},
  };
  // Text 1142 answers an empty x range and 1144 an empty y range. With an autoscale pending y is
  // not tested, and x is tested just when the autoscale does not set it: x 1..1 with y 2..2 gives
  // 0 if autoscaleSetsX, otherwise 1142.
  for (const auto& c : cases) {
    SetWindow(c.xmin, c.xmax, c.ymin, c.ymax);
    core->traceWord = c.autoscale ? Grapher::TRACE_AUTOSCALE_REQUESTED : 0;
    model->autoscaleSetsX = c.setsX;
    EXPECT_EQ(c.want, model->ValidateSetup(0)) << c.xmin << " " << c.ymin << " " << c.autoscale << c.setsX;
  }
  // A pending autoscale keeps the start flags in the tool area and runs instead of the windows:
  // all items, as the items' chooser is not there.
  Grapher::RecordedPlotCalls().clear();
  // The y range 2..2 would be refused in a normal start. It passes here because the pending
  // autoscale replaces it, and the double records the RunAutoscale call without drawing, so no
  // sketch exists afterwards.
  SetWindow("-1", "1", "2", "2");
  core->traceWord = Grapher::TRACE_AUTOSCALE_REQUESTED;
  model->autoscaleSetsX = true;
  model->StartPlot(2);
  ASSERT_EQ(1u, Grapher::RecordedPlotCalls().size());
  EXPECT_EQ("RunAutoscale", Grapher::RecordedPlotCalls()[0].name);
  EXPECT_EQ(-1, Grapher::RecordedPlotCalls()[0].a);
  EXPECT_EQ(2u, model->toolArea[0]);
  EXPECT_EQ(nullptr, model->mainSketch);
}

namespace {

// Counts what a sampler draws over a −10 … 10 window of 320 × 219 pixels.
class CountingTarget : public Grapher::PlotTarget {
 public:
  // The pixel range is inclusive, so 0 to 319 makes 320 columns. The step is the window's 20 units
  // over those 320 columns: 20 / 320 = 0.0625.
  explicit CountingTarget(const SketchAxis* axes) : PlotTarget(axes, nullptr, 0x001F) {
    firstPixel = 0;
    lastPixel = 319;
    step = bcdtest::Num("0.0625");
  }
  // The column is dropped and the row kept, in drawing order. For a constant function, 320 equal
  // rows then show one dot per column at the right height.
  void SetPixel(int32_t, int32_t y) override { rows.push_back(y); }
  void Segment(int32_t, int32_t, int32_t, int32_t) override { ++segments; }
  std::vector<int32_t> rows;
  int32_t segments = 0;
};

}  // namespace

TEST_F(PlotModel, DrawItemSamplesByTheMethodSetting) {
  SketchAxis axes[2];
  InitSketchAxis(&axes[0], bcdtest::Num("-10"), bcdtest::Num("10"), 0, 319, 0);
  InitSketchAxis(&axes[1], bcdtest::Num("-10"), bcdtest::Num("10"), 0, 218, SKETCH_AXIS_VERTICAL);
  // The expected row comes from the same conversion the samplers' axes use, so this test checks
  // the sampling and not the rounding of a value to a pixel.
  const int32_t row = ValueToPixel(&axes[1], bcdtest::Num("3"));
  // Entry 2 is function 3, the constant 3: adaptive gives one dot per column and a segment
  // between neighbours; the column methods the same dots, joined or not.
  struct {
    uint32_t method;
    int32_t segments;
  } cases[] = {{0, 319}, {1, 319}, {2, 0}};
  for (const auto& c : cases) {
    // The method sits in bits 6 and 7, which are clear in 0x10D: method 1 gives 0x14D and method 2
    // gives 0x18D. Joining 320 neighbouring dots takes 319 segments, and method 2 leaves them
    // unjoined.
    SetPlotFlags(0x10D | c.method << 6);
    CountingTarget target(axes);
    model->DrawItem(&target, 2);
    // Draws into the same target as the valid item, so a single dot or segment from the index past
    // the end would upset the counts below.
    model->DrawItem(&target, 3);  // past the list: nothing
    ASSERT_EQ(320u, target.rows.size()) << c.method;
    EXPECT_EQ(std::vector<int32_t>(320, row), target.rows) << c.method;
    EXPECT_EQ(c.segments, target.segments) << c.method;
  }
}

TEST_F(PlotModel, TheThreeLayouts) {
  using Row = std::vector<int32_t>;
  // The widths with their gap fill the 320-pixel screen: 160 + 5 + 155 for two plots, 160 + 3 +
  // 157 for a plot and its table. The rows add up as well, 219 for the plot and 21 for the caption
  // making 240.
  struct {
    uint32_t layout;
    std::vector<Row> rects;
    WindowGeometry gap;
    bool captionShown;
  } cases[] = {
      {0, {{0, 0, 320, 219, 0}}, {}, true},
      {1, {{0, 0, 160, 219, 0x400000}, {165, 0, 155, 219, 0xC00000}}, {160, 0, 5, 219}, true},
      {2, {{0, 0, 160, 219, 0x400000}, {163, 0, 157, 219, -1}}, {160, 0, 3, 219}, false},
  };
  for (const auto& c : cases) {
    model = New();
    model->StartPlot(c.layout);
    EXPECT_EQ(c.rects, model->rects) << c.layout;
    ASSERT_NE(nullptr, model->mainSketch);
    // An empty geometry has width 0 and stands for a layout without a gap, where no pattern window
    // may exist.
    if (c.gap.width) {
      ASSERT_NE(nullptr, model->patternWindow);
      EXPECT_EQ(c.gap.x, model->patternWindow->x);
      EXPECT_EQ(c.gap.width, model->patternWindow->width);
      EXPECT_EQ(c.gap.height, model->patternWindow->height);
    } else {
      EXPECT_EQ(nullptr, model->patternWindow);
    }
    ASSERT_NE(nullptr, model->caption);
    EXPECT_EQ(0, model->caption->x);
    EXPECT_EQ(219, model->caption->y);
    EXPECT_EQ(265, model->caption->width);
    EXPECT_EQ(21, model->caption->height);
    // The table layout still creates the caption, at the same place and size, and hides it. Code
    // that uses the caption can therefore rely on the pointer in the three layouts, but not on the
    // caption being visible.
    EXPECT_EQ(c.captionShown, (model->caption->flags & WINDOW_HIDDEN) == 0) << c.layout;
    EXPECT_EQ(Grapher::PlotViewInputHook, core->plotInputHook);
    EXPECT_EQ(c.layout != 0, model->IsSplit());
    EXPECT_EQ(model->mainSketch, desktop->GetFocus(0));
    EXPECT_EQ(0u, model->mainSketch->flags & Grapher::SKETCH_RESTORING_CURSOR);
  }
}

TEST_F(PlotModel, AWrittenStateForgetsTheTraceRecord) {
  core->traceApp = &app_;
  for (bool written : {false, true}) {
    model = New();
    core->traceApp = &app_;
    core->tracedCurve = 2;
    core->previousWindow.x.min = Num("1");
    // Has to come after New(), because deleting a model clears this flag. With it set, StartPlot
    // resets the traced curve to 0 and undefines the previous window; without it the curve stays
    // 2. The flag is used up by the start, so a further start would keep the trace record.
    app_.flags = written ? APP_FLAG_STATE_WRITTEN : 0;
    model->StartPlot(0);
    EXPECT_EQ(written ? 0 : 2, core->tracedCurve) << written;
    EXPECT_EQ(written, BcdIsUndefined(&core->previousWindow.x.min));
    EXPECT_EQ(0u, app_.flags & APP_FLAG_STATE_WRITTEN);
  }
}

TEST_F(PlotModel, ApplyPlotWindowAndTeardown) {
  model->StartPlot(0);
  // The result tells what happened: 1 for a range that is refused with a message box, 2 for a
  // window stored with one plot showing, 3 for one stored while the screen is split.
  const PlotRangePair narrow{{Num("1"), Num("1")}, {Num("-1"), Num("1")}};
  EXPECT_EQ(1, model->ApplyPlotWindow(narrow, 0));
  EXPECT_TRUE(SameWords(Stored(0), Num("-10"))) << "the window is kept";
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(Str(GetLangString(751)), Str(box->Text()));
  // The refusal's box holds the focus, so it is closed before the next window is applied.
  CMessageBox::Close(box, MESSAGE_OK);
  const PlotRangePair good{{Num("-2"), Num("2")}, {Num("-1"), Num("1")}};
  EXPECT_EQ(2, model->ApplyPlotWindow(good, 0));
  EXPECT_TRUE(SameWords(Stored(0), Num("-2")));
  model = New();
  model->StartPlot(1);
  EXPECT_EQ(3, model->ApplyPlotWindow(good, 0));

  // Both marks are set first so that the checks after the delete can show the destructor clearing
  // them, along with the model pointer and the input hook in core.
  core->traceWord |= Grapher::TRACE_AUTOSCALE_REQUESTED;
  app_.flags |= APP_FLAG_STATE_WRITTEN;
  delete model;
  model = nullptr;
  EXPECT_EQ(nullptr, core->plotModel);
  EXPECT_EQ(0u, core->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
  EXPECT_EQ(0u, app_.flags & APP_FLAG_STATE_WRITTEN);
  EXPECT_EQ(nullptr, core->plotInputHook);
}

TEST_F(PlotModel, OperationsEveryModelInherits) {
  // Stepping wraps around the three items and returns 1 only if the item changed. From 0, -1 gives
  // 2; from 2, +3 comes round to 2 and returns 0; from 2, -4 gives -2, which wraps to 1.
  core->tracedCurve = 0;
  EXPECT_EQ(1, model->StepItem(-1));
  EXPECT_EQ(2, core->tracedCurve);
  EXPECT_EQ(0, model->StepItem(3)) << "a full turn keeps the item";
  EXPECT_EQ(2, core->tracedCurve);
  EXPECT_EQ(1, model->StepItem(-4));
  EXPECT_EQ(1, core->tracedCurve);

  // The result starts as 5, so the comparison with sixteen zero bytes proves that an index past
  // the list writes a zero and does not leave the caller's value alone.
  BcdReal out = Num("5");
  model->EvaluateItem(&out, 3, Num("1"), nullptr);
  const uint8_t zero[16] = {};
  EXPECT_EQ(0, std::memcmp(&out, zero, 16));
  EXPECT_EQ(-1, FindUserVariable(core.get(), u"X")) << "nothing evaluated, nothing bound";

  core->tracedCurve = 3;
  core->traceWord &= ~Grapher::TRACE_ON;
  EXPECT_EQ(u" TR:(3)", Text([](TestModel* m, Utf16TextWriter* s) { m->AppendTraceTitle(s); }));
  core->traceWord |= Grapher::TRACE_ON;
  EXPECT_EQ(u" TR:3", Text([](TestModel* m, Utf16TextWriter* s) { m->AppendTraceTitle(s); }));

  // The low and high halves carry the same bits. From 0x10D the low digit 0x0D gains 0x10 for the
  // axes, making 0x1D in both halves; with bit 0 clear, 0x10C gives 0x0C in both. The split's 0x40
  // goes into the low half alone: 0x1D becomes 0x5D.
  EXPECT_EQ(0x1D001Du, model->DecorationFlags()) << "0x10D: axes, grid dots and lines twice, axes bits 4 and 20";
  SetPlotFlags(0x10C);
  EXPECT_EQ(0xC000Cu, model->DecorationFlags());
  SetPlotFlags(0x10D);
  model->StartPlot(1);
  EXPECT_EQ(0x1D005Du, model->DecorationFlags()) << "split adds 0x40";

  // The index counts the items other than the traced one. With item 1 traced, index 0 is item 0
  // (F1), index 1 skips on to item 2 (F3), and index 2 is past the end and gives text 1104.
  core->tracedCurve = 1;
  EXPECT_EQ(u"F1 1", Text([](TestModel* m, Utf16TextWriter* s) { m->OtherItemTitle(s, 0); }));
  EXPECT_EQ(u"F3 3", Text([](TestModel* m, Utf16TextWriter* s) { m->OtherItemTitle(s, 1); }));
  EXPECT_EQ(Str(GetLangString(1104)), Text([](TestModel* m, Utf16TextWriter* s) { m->OtherItemTitle(s, 2); }));
  EXPECT_EQ(1374u, model->AllItemsTitle());
  // An app without a plot window has no plot flags (its state block may be shorter).
  app_.header.appIndex = 4;
  EXPECT_EQ(0u, Grapher::CPlotModel::PlotFlags());
  app_.header.appIndex = 0;
  EXPECT_EQ(0x10Du, Grapher::CPlotModel::PlotFlags());
}

TEST_F(PlotModel, CursorColoursBySettingAndPhase) {
  const uint16_t theme = GetThemeColor(), label = DesktopThemeColour(305);
  struct {
    uint32_t setting, phase;
    uint16_t background, foreground;
  } cases[] = {{0, 0, theme, label}, {0, 4, theme, label}, {1, 0, theme, 0xFFFF}, {1, 5, theme, 0xFFFF},
               {2, 2, theme, label}, {2, 3, label, theme}, {2, 5, label, theme}};
  for (const auto& c : cases) {
    // The setting sits in bits 4 and 5. Setting 0 keeps the theme and label colours, setting 1
    // makes the foreground white, and setting 2 swaps the two colours in the later half of the
    // cycle: unchanged at phase 2, swapped at 3 and 5.
    SetPlotFlags(0x10D | c.setting << 4);
    model->phase = uint8_t(c.phase);
    uint16_t b = 0, f = 0;
    uint32_t word = 0;
    model->CursorColours(&b, &f, &word);
    EXPECT_EQ(c.background, b) << c.setting << " " << c.phase;
    EXPECT_EQ(c.foreground, f) << c.setting << " " << c.phase;
    EXPECT_EQ(0x80000000u, word & 0x80000000u);
  }
}

TEST_F(PlotModel, PlotStateTextNamesTheWindows) {
  for (uint32_t layout : {0u, 1u, 2u}) {
    model = New();
    model->StartPlot(layout);
    const std::u16string text = Text([](TestModel* m, Utf16TextWriter* s) { m->PlotStateText(s); });
    // The head has one sign per window, + for a plot and # for the table, followed by the number
    // of listed items, which is 3 from New()'s default.
    const std::u16string head = layout == 0 ? u"+ #EQ:3 V:" : layout == 1 ? u"++ #EQ:3 V:" : u"+# #EQ:3 V:";
    EXPECT_EQ(head, text.substr(0, head.size())) << layout;
    EXPECT_NE(std::u16string::npos, text.find(u" /PRI/ cart:"));
    EXPECT_EQ(layout == 1, text.find(u" /SEC/ ") != std::u16string::npos);
    EXPECT_EQ(layout == 2, text.find(u" /TBL/ ") != std::u16string::npos);
    EXPECT_EQ(layout == 2, text.find(u" /MENUS/") != std::u16string::npos) << "the caption is hidden";
    char16_t title[200] = {};
    model->mainSketch->GetTitle(title, 200);
    EXPECT_EQ(text.substr(0, 40), std::u16string(title).substr(0, 40));
  }
}

TEST_F(PlotModel, AnimationTimerOnTheVirtualClock) {
  model->StartPlot(0);
  TestSketch* s = model->Main();
  model->animationFlags = Grapher::ANIMATION_CROSSHAIR;
  model->RestartAnimation();
  ASSERT_NE(0, model->timer);
  // A tick draws with the current phase and then advances it, so the first recorded step is 0
  // while the phase already reads 1.
  Advance(1);
  ASSERT_EQ(1u, s->steps.size()) << "first tick after 1 ms";
  EXPECT_EQ(0, s->steps[0]);
  EXPECT_EQ(1, model->phase);
  // The clock now stands at 163 ms. The second tick is due at 1 + 166 = 167 and may be served from
  // 165, so it has not come yet; four more milliseconds reach it.
  Advance(162);
  EXPECT_EQ(1u, s->steps.size());
  Advance(4);
  EXPECT_EQ(2u, s->steps.size()) << "then every 166 ms (the list serves 2 ms early)";
  // Ticks three to six. The six steps drew phases 0 to 5, so the last recorded step is 5 and the
  // phase is back at 0.
  for (int i = 0; i < 4; ++i) Advance(166);
  EXPECT_EQ(0, model->phase) << "the phase wraps past 5";
  EXPECT_EQ(5, s->steps.back());
  // An invalid picture makes the next tick end the timer instead of stepping. It has to be valid
  // again before the animation restarts below.
  s->pictureValid = false;
  Advance(166);
  EXPECT_EQ(0, model->timer);
  EXPECT_EQ(0, ArmedTimers());
  // Slow cycle only: steps of 3 every 498 ms.
  s->pictureValid = true;
  // One slow tick covers three phases in 3 x 166 = 498 ms, so the cycle lasts as long as before.
  // The phase goes from 0 to 3 at 1 ms and, due at 499 ms, from 3 to 6, which wraps to 0.
  model->animationFlags = Grapher::ANIMATION_SLOW;
  model->RestartAnimation();
  Advance(1);
  EXPECT_EQ(3, model->phase);
  Advance(494);
  EXPECT_EQ(3, model->phase);
  Advance(4);
  EXPECT_EQ(0, model->phase);
  model->ToggleAnimation();
  EXPECT_NE(0, model->animationFlags & Grapher::ANIMATION_CROSSHAIR);
  EXPECT_EQ(0, s->blinks.back()) << "SetBlink hears that the animation is not off";
}

TEST_F(PlotModel, CurtainsConfirmAndDismiss) {
  // Plot setup: the app's view 4 through the view switch; it cannot be dismissed.
  SetWindow("1", "1", "-1", "1");
  model->StartPlot(0);
  auto* setup = dynamic_cast<CMsgCurtain_PlotSetup*>(model->overlay);
  ASSERT_NE(nullptr, setup);
  EXPECT_EQ(0, setup->OnDismiss());
  EXPECT_EQ(320, setup->width);
  EXPECT_EQ(220, setup->height);
  // Closing the box with OK is what confirms the curtain: the answer travels from the box to the
  // curtain, which asks for the view switch that the double records.
  CMessageBox::Close(setup->messageBox, MESSAGE_OK);
  ASSERT_EQ(1u, Doubles().viewSwitches.size());
  EXPECT_EQ(&views_[4], Doubles().viewSwitches[0]);

  // Start plot: the icon from bits 3 and 4, the plot started with the kept flags.
  EXPECT_EQ(0, Grapher::StartPlotIconKind(0));
  EXPECT_EQ(1, Grapher::StartPlotIconKind(0x08));
  // Both bits set give 2 and not 3, so the two bits are not read as a number: bit 3 asks for an
  // icon and bit 4 then picks the other one.
  EXPECT_EQ(2, Grapher::StartPlotIconKind(0x18));
  SetWindow("-10", "10", "-10", "10");
  model = New();
  // 0x19 is the icon bits 0x18 plus layout 1. The curtain keeps only the 1, and confirming it
  // starts the split layout with its two plots.
  Grapher::ShowStartPlotCurtain(model, 0x19, u"Go", nullptr);
  auto* start = dynamic_cast<CMsgCurtain_StartPlot*>(model->overlay);
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(1u, start->startFlags);
  CMessageBox::Close(start->messageBox, MESSAGE_OK);
  EXPECT_EQ(nullptr, model->overlay);
  ASSERT_EQ(2u, model->rects.size()) << "layout 1 started";

  // A curtain whose box is gone still covers the plot; its confirmation does nothing.
  model = New();
  Grapher::ShowStatsStartPlotCurtain(model, 0, u"Go", nullptr);
  start = dynamic_cast<CMsgCurtain_StartPlot*>(model->overlay);
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(Grapher::START_SKIP_PLOTTABLE, start->startFlags);
  // Unlike the plot-setup curtain, which answers 0 and stays as it is, this one accepts the
  // dismissal and gives up its box. The curtain itself remains the model's overlay.
  EXPECT_EQ(1, start->OnDismiss());
  EXPECT_EQ(nullptr, start->messageBox);
  EXPECT_EQ(model->overlay, start);
}

// The plot view's state: written, read into a model in the same configuration and written again,
// the bytes are the same; a configuration that differs reads nothing more.
TEST_F(PlotModel, StateStreamRoundTrips) {
  model->StartPlot(1);
  model->traceX = Num("1.5");
  model->traceY = Num("-2");
  model->animationFlags = Grapher::ANIMATION_CROSSHAIR;
  model->mainSketch->cursor = {33, 44};
  model->mainSketch->xAxis.pan = 7;
  // Two passes over the same transfer code: the first counts the bytes, the second writes into a
  // buffer of exactly that size. The stream's size is the room left when writing, so it has to end
  // at 0.
  auto write = [&](std::vector<uint8_t>* bytes) {
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    int32_t app = 0, view = 1;
    TransferViewStateHeader(&measure, &app, &view);
    model->StreamState(&measure);
    bytes->assign(measure.size, 0);
    RecordStream out = MakeRecordStream(STREAM_WRITE, bytes->data(), uint32_t(bytes->size()));
    TransferViewStateHeader(&out, &app, &view);
    model->StreamState(&out);
    EXPECT_EQ(0u, out.size) << "measuring gave the written length";
  };
  std::vector<uint8_t> first, second;
  write(&first);
  // 354 bytes: the header's 10, the configuration byte, the model's 33, two sketches of 152, the
  // active tool, the caption's flags in 4, and the sub-form id. A change to a streamed field shows
  // up here first.
  EXPECT_EQ(10u + 1 + 33 + 2 * 152 + 1 + 4 + 1, first.size());
  model = New();
  // The layout must be the one that was written, since reading compares the stored configuration
  // byte with the current one before it takes anything else.
  model->StartPlot(1);
  RecordStream in = MakeRecordStream(STREAM_READ, first.data(), uint32_t(first.size()));
  int32_t app = -1, view = -1;
  ASSERT_TRUE(TransferViewStateHeader(&in, &app, &view));
  model->StreamState(&in);
  EXPECT_TRUE(SameWords(model->traceX, Num("1.5")));
  EXPECT_TRUE(model->CrosshairAnimated());
  EXPECT_EQ(7, model->mainSketch->xAxis.pan);
  write(&second);
  EXPECT_EQ(first, second);

  // Another configuration: only the byte is read.
  model = New();
  model->StartPlot(0);
  in = MakeRecordStream(STREAM_READ, first.data(), uint32_t(first.size()));
  TransferViewStateHeader(&in, &app, &view);
  const BcdReal before = model->traceX;
  model->StreamState(&in);
  EXPECT_TRUE(SameWords(before, model->traceX));
  // The 10 header bytes and the configuration byte are consumed; the other 343 are left and the
  // trace point keeps its value.
  EXPECT_EQ(first.size() - 11, in.size);

  // A stored model-view id the model does not know opens nothing.
  model = New();
  model->StartPlot(1);
  std::vector<uint8_t> unknown = first;
  // The sub-form id is the last byte, so everything before it is still read, which the trace point
  // confirms.
  unknown.back() = 15;
  in = MakeRecordStream(STREAM_READ, unknown.data(), uint32_t(unknown.size()));
  TransferViewStateHeader(&in, &app, &view);
  model->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_TRUE(SameWords(model->traceX, Num("1.5")));
}

// The table layout: the split-screen table's view (a double) keeps its selected row and its font
// options with the plot's state, and the bytes written again are the same.
ABCNumView* MakeTableViewDouble(const BitmapTemplate& placement, NumSetup* description, NumDataSource* source,
                                uint32_t first, uint32_t flags) {
  // The description and the first column are not constructor arguments of the double, so they are
  // filled in afterwards, before the table gets the view.
  auto* view = new FakeNumView(placement, 1, 1, flags, source);
  view->columnDescription = description;
  view->paintState.firstDataColumn = first;
  return view;
}

// Initialises the base's table with the default setup, so that it gets a view from the installed
// creator and has a row and font options to store.
class TableModel : public TestModel {
 public:
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override {
    Grapher::CTable* table = TestModel::CreateTable(placement);
    table->Init(placement, Grapher::DefaultTableSetup(), this, 0);
    return table;
  }
};

TEST_F(PlotModel, StateStreamRoundTripsWithTheTable) {
  Grapher::InstallTableViewCreator(MakeTableViewDouble);
  // Does what New() does, with the model type that has a table view. The creator has to be
  // installed before this runs, as layout 2 builds the table at once.
  auto start = [&] {
    delete core->plotModel;
    model = new TableModel;
    model->FillList(3);
    model->StartPlot(2);
    EXPECT_NE(nullptr, model->table && model->table->view ? model->table->view : nullptr);
  };
  auto write = [&] {
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    model->StreamState(&measure);
    std::vector<uint8_t> bytes(measure.size);
    RecordStream out = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    model->StreamState(&out);
    EXPECT_EQ(0u, out.size) << "measuring gave the written length";
    EXPECT_FALSE(RecordStreamFailed(out));
    return bytes;
  };
  start();
  ASSERT_NE(nullptr, model->table->view);
  model->traceX = Num("-4.25");
  model->mainSketch->cursor = {70, 100};
  ABCNumView* view = model->table->view;
  // The row is limited to what the view shows, and must be above 0 so that it differs from the row
  // 0 set before the state is read back.
  const int32_t row = std::min(3, view->VisibleRows() - 1);
  ASSERT_GT(row, 0);
  view->selectedRow = row;
  view->flags = (view->flags & ~NUMVIEW_FONT_BITS) | NUMVIEW_FONT_LARGE;
  std::vector<uint8_t> first = write();
  // The configuration, the model, one sketch, the tool, the caption's flags, the table's row and
  // options, the sub-form id.
  EXPECT_EQ(1u + 33 + 152 + 1 + 4 + 4 + 4 + 1, first.size());

  start();
  view = model->table->view;
  // Row and font are set to other values than the stored ones, so matching values afterwards can
  // only come from the stream.
  view->selectedRow = 0;
  view->flags = (view->flags & ~NUMVIEW_FONT_BITS) | NUMVIEW_FONT_MEDIUM;
  RecordStream in = MakeRecordStream(STREAM_READ, first.data(), uint32_t(first.size()));
  model->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_EQ(0u, in.size);
  EXPECT_EQ(row, view->selectedRow);
  // The selected row counts from the top visible one. With row 3 selected and -3 at the top, the
  // selection lands on -3 + 3 = 0, the table's start value.
  EXPECT_EQ(-row, view->firstVisibleRow) << "the selected row shows the start";
  EXPECT_EQ(NUMVIEW_FONT_LARGE, view->flags & NUMVIEW_FONT_BITS);
  EXPECT_TRUE(SameWords(model->traceX, Num("-4.25")));
  EXPECT_EQ(first, write());

  // A sub-form id this model does not know, with its row: nothing opens, nothing fails.
  std::vector<uint8_t> unknown = first;
  ASSERT_EQ(0, unknown.back()) << "nothing was open";
  // An id other than 0 is followed by a byte for its row, so one byte is changed and one appended.
  // Both have to be consumed even though the id is unknown.
  unknown.back() = 9;
  unknown.push_back(2);
  start();
  Doubles().errorFlashes = 0;
  in = MakeRecordStream(STREAM_READ, unknown.data(), uint32_t(unknown.size()));
  model->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_EQ(0u, in.size) << "the id and its row read";
  EXPECT_EQ(nullptr, Grapher::OpenAbovePlot(model));
  EXPECT_EQ(0, model->openSubForm);
  EXPECT_EQ(nullptr, model->openSubFormWindow);
  EXPECT_EQ(0, Doubles().errorFlashes) << "skipped, not refused";
  EXPECT_EQ(row, model->table->view->selectedRow) << "what came before the id was read";
  Grapher::InstallTableViewCreator(nullptr);
}

// The active tool comes back with the view: reading selects the stored table, which then reads
// the tool's own part; the trace state's defaults (0-2) leave no tool active.
int32_t g_slopeRestarts = 0;
uint16_t g_areaWord = 0;
void CountSlopeRestart(Grapher::CPlotModel*) { ++g_slopeRestarts; }
// The same call serves both directions: writing stores the word and reading fills it, so a word
// that survives the round trip shows the area tool's part was handled twice.
void TransferAreaWord(Grapher::CPlotModel*, RecordStream* stream) { RecordStream::Transfer(stream, 2, &g_areaWord); }

TEST_F(PlotModel, ReadingTheStateSelectsTheStoredToolsTable) {
  Grapher::PlotToolOperations tools;
  tools.restartSlope = CountSlopeRestart;
  tools.areaState = TransferAreaWord;
  Grapher::InstallPlotToolOperations(tools);
  auto write = [&](Grapher::CPlotModel* m) {
    // The buffer is larger than needed and is cut to what was written, its size less the room
    // left. Without the view header a split plot with no tool takes 344 bytes.
    std::vector<uint8_t> bytes(600);
    RecordStream out = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    m->StreamState(&out);
    bytes.resize(bytes.size() - out.size);
    return bytes;
  };
  auto read = [&](std::vector<uint8_t> bytes, const Grapher::PlotModeHandler* before) {
    model = New();
    model->StartPlot(1);
    // Puts a given tool in place before the read, to show that the stored state replaces it and
    // does not merely fill an empty slot.
    model->modeHandler = before;
    RecordStream in = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
    model->StreamState(&in);
    EXPECT_FALSE(RecordStreamFailed(in));
    EXPECT_EQ(0u, in.size);
  };
  const auto* tables = Grapher::kPlotModeHandlers;
  for (uint8_t tool = Grapher::MODE_SLOPE; tool < Grapher::PLOT_MODE_COUNT; ++tool) {
    model = New();
    model->StartPlot(1);
    model->modeHandler = &tables[tool];
    g_areaWord = 0x1234;
    const std::vector<uint8_t> first = write(model);
    // Cleared between writing and reading, so the counts and the word checked below come from the
    // read alone.
    g_slopeRestarts = 0;
    g_areaWord = 0;
    read(first, nullptr);
    EXPECT_EQ(&tables[tool], model->modeHandler) << int(tool);
    EXPECT_EQ(tool == Grapher::MODE_SLOPE ? 1 : 0, g_slopeRestarts) << int(tool);
    EXPECT_EQ(tool == Grapher::MODE_AREA ? 0x1234 : 0, g_areaWord) << int(tool) << ": the tool's part";
    EXPECT_EQ(first, write(model)) << int(tool);
  }
  // Stored without a tool: a tool active before the read is no longer.
  model = New();
  model->StartPlot(1);
  const std::vector<uint8_t> plain = write(model);
  // A stored state without a tool resets modeHandler to null, and CurrentModeHandler then falls
  // back to a table chosen from the trace state.
  read(plain, &tables[Grapher::MODE_BOX_ZOOM]);
  EXPECT_EQ(nullptr, model->modeHandler);
  EXPECT_LE(model->CurrentModeHandler()->index, Grapher::MODE_TRACE_TABLE) << "the trace state's default";
  // The operations are installed globally; putting the defaults back keeps later tests from
  // calling this test's functions.
  Grapher::InstallPlotToolOperations({});
}

TEST_F(PlotModel, APlotSetupCurtainEndsWhenTheStoredViewHasNone) {
  // Stored: a plot without a curtain. Now: a plot-setup curtain, whose OnDismiss answers 0.
  model->StartPlot(0);
  std::vector<uint8_t> bytes(400);
  RecordStream out = MakeRecordStream(STREAM_WRITE, bytes.data(), 400);
  model->StreamState(&out);
  model = New();
  SetWindow("1", "1", "-1", "1");
  model->StartPlot(0);
  ASSERT_NE(nullptr, model->overlay);
  RecordStream in = MakeRecordStream(STREAM_READ, bytes.data(), 400);
  model->StreamState(&in);
  EXPECT_NE(nullptr, model->overlay) << "a plot-setup curtain stays";
  // Of the 400 bytes offered only the configuration byte is taken: the curtain refuses to be
  // dismissed, so the current view cannot come to match the stored one.
  EXPECT_EQ(399u, in.size) << "nothing more is read";
  // A start-plot curtain closes its box and the rest is read when the views then agree.
  SetWindow("-10", "10", "-10", "10");
  model = New();
  model->StartPlot(0);
  // The plot under this curtain has the stored layout. Once the curtain is dismissed the
  // configurations agree, and the read goes on past the first byte.
  Grapher::ShowStartPlotCurtain(model, 0, u"Go", nullptr);
  in = MakeRecordStream(STREAM_READ, bytes.data(), 400);
  model->StreamState(&in);
  EXPECT_EQ(nullptr, model->overlay);
  EXPECT_LT(in.size, 399u);
}

TEST_F(PlotModel, MenuActions) {
  model->StartPlot(1);
  const PlotRangePair second{{Num("-3"), Num("3")}, {Num("-2"), Num("2")}};
  model->secondSketch->InitAxes(second);
  // Given a value first, so that the later check for undefined shows the copy has cleared it.
  core->previousWindow.x.min = Num("1");
  model->CopySecondWindowAction();
  EXPECT_TRUE(SameWords(Stored(0), Num("-3")));
  EXPECT_TRUE(SameWords(Stored(3), Num("2")));
  EXPECT_TRUE(BcdIsUndefined(&core->previousWindow.x.min)) << "flags 2: the previous window forgotten";
  const int32_t flashes = Doubles().errorFlashes;
  model->OpenView15Action();
  EXPECT_NE(0u, model->caption->flags & WINDOW_HIDDEN) << "the caption hides first";
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes) << "view 15 has no content in the base";
  model->OpenGoToAction();
  Cdialog* entry = FocusedAs<Cdialog>();
  ASSERT_NE(nullptr, entry) << "view 14 is the base's";
  delete entry;
  // Two results that cannot be opened here, each flashing an error once: with the one from view 15
  // that makes three. A result equal to the sub-form passed as already open, 4 and 4, changes
  // nothing.
  model->DispatchChooserResult(13, 0);
  model->DispatchChooserResult(4, 0);
  EXPECT_EQ(flashes + 3, Doubles().errorFlashes);
  model->DispatchChooserResult(4, 4);
  EXPECT_EQ(flashes + 3, Doubles().errorFlashes) << "the sub-form already open stays";
  model->DispatchChooserResult(14, 0);
  entry = FocusedAs<Cdialog>();
  ASSERT_NE(nullptr, entry) << "a result above 12 opens that model view";
  delete entry;
  model = New();
  // Layout 0 has no second sketch to copy from, so the action flashes an error, the fourth since
  // the count was taken.
  model->StartPlot(0);
  model->CopySecondWindowAction();
  EXPECT_EQ(flashes + 4, Doubles().errorFlashes) << "no second window";
}

}  // namespace plotmodel_test

// The bar-chart and box-and-whisker models: the windows they create, no split-screen table, no
// Go To form, and the bar model's teardown when it is deleted.
#include <gtest/gtest.h>

#include "apps/stats/stat1varmodels.h"
#include "core/calcstate.h"
#include "numbers/values.h"
#include "plot_fixture.h"
#include "ui/fonts/fontengine.h"
#include "ui/plotviews/stat1varplots.h"
#include "ui/plotviews/gotoview.h"

#include <memory>

namespace {

using StatModels = PlotWindowTest;

// Each model's sketch and caption are of its own classes, over the model and the placement.
template <typename Sketch, typename Caption, typename Model>
void ExpectWindowsOf(Model* model, const BitmapTemplate& sketchPlace, const BitmapTemplate& captionPlace,
                     Cbitmap* parent) {
  Cwindow* sketch = model->CreateSketch(sketchPlace);
  ASSERT_NE(nullptr, dynamic_cast<Sketch*>(sketch));
  auto* s = static_cast<Grapher::ABCFramebufferSketch*>(sketch);
  EXPECT_EQ(model, s->model);
  EXPECT_EQ(parent, s->parent);
  EXPECT_EQ(320, s->width);
  EXPECT_EQ(219, s->height);
  EXPECT_EQ(s, s->marker.owner);
  EXPECT_EQ(Grapher::SketchLabelHeight(0), s->label.height);

  Cwindow* caption = model->CreateCaption(captionPlace);
  ASSERT_NE(nullptr, dynamic_cast<Caption*>(caption));
  auto* c = static_cast<Grapher::CCaption*>(caption);
  EXPECT_EQ(model, c->model);
  EXPECT_NE(0u, c->flags & WINDOW_REDRAW);
  EXPECT_EQ(219, c->y);
  EXPECT_EQ(265, c->width);

  EXPECT_EQ(nullptr, model->CreateTable(sketchPlace));
  for (int32_t kind = 13; kind <= 15; ++kind) EXPECT_EQ(nullptr, model->FormDescription(kind)) << kind;
  delete caption;
  delete sketch;
}

TEST_F(StatModels, EachModelCreatesItsOwnSketchAndCaptionAndNoTable) {
  StatBarModel barModel;
  ExpectWindowsOf<Grapher::CStat1VarBarSketch, Grapher::CStat1VarBarCaption>(
      &barModel, Placement(0, 0, 320, 219), Placement(0, 219, 265, 21), desktop);
  Cwindow* barSketch = barModel.CreateSketch(Placement(0, 0, 1, 1));
  EXPECT_EQ(nullptr, dynamic_cast<Grapher::CStat1VarBoxWhiskSketch*>(barSketch)) << "only the bar model's own class";
  delete barSketch;
  StatBoxWhiskerModel boxModel;
  ExpectWindowsOf<Grapher::CStat1VarBoxWhiskSketch, Grapher::CStat1VarBoxWhiskCaption>(
      &boxModel, Placement(0, 0, 320, 219), Placement(0, 219, 265, 21), desktop);
}

uint32_t Tick(int32_t, uintptr_t) { return 100; }

// Deleting the bar model runs the plot model's teardown: the windows it owns go, its timer is
// killed, its value slots released, the soft-key bar and the desktop's paint hook reset.
TEST_F(StatModels, DeletingTheBarModelTearsItDown) {
  static const SoftKey key{nullptr, 13, {}, nullptr, nullptr};
  SoftKeySet set{};
  set.keys[0] = &key;
  bar->SetKeySet(&set, 1);
  desktop->paintHook = [](Cwindow*, int32_t) { return int32_t(0); };
  auto* value = static_cast<CalcValue*>(ValueAlloc(16));
  ValueInitHeader(value, 0);
  ValueAddRef(value);
  const uint16_t baseline = value->refCount;

  auto* model = new StatBarModel;
  model->timer = TimerList::Arm(&timers_, 100, Tick, 0);
  ASSERT_GT(model->timer, 0);
  ValueSlotSet(&model->valueSlots[0], value);
  ValueSlotSet(&model->firstValue, value);
  const uint32_t children = desktop->childCount;
  model->caption = model->CreateCaption(Placement(0, 219, 265, 21));
  ASSERT_EQ(children + 1, desktop->childCount);
  ASSERT_NE(nullptr, model->caption);
  core->plotModel = model;

  delete static_cast<Grapher::CPlotModel*>(model);  // through the base: the deleting destructor
  EXPECT_EQ(nullptr, core->plotModel);
  EXPECT_EQ(nullptr, bar->KeySet().keys[0]);
  EXPECT_EQ(nullptr, desktop->paintHook);
  EXPECT_EQ(children, desktop->childCount) << "the caption is gone";
  EXPECT_EQ(0, ArmedTimers());
  EXPECT_EQ(baseline, value->refCount);
  ValueRelease(value);
}

}  // namespace

namespace {

// Only the histogram offers a Go To: the form of the point to jump to, titled "Go To", X then Y.
TEST_F(StatModels, OnlyTheHistogramHasAGoToForm) {
  for (uint16_t type = 0; type < 6; ++type) {
    std::unique_ptr<Stat1VarPlotModel> model(NewStat1VarPlotModel(type));
    EXPECT_EQ(type, model->type);
    const FormPage* page = model->FormDescription(STAT_PLOT_GO_TO_FORM);
    EXPECT_EQ(type == 0 ? &Grapher::kGoToPointForm : nullptr, page) << type;
    EXPECT_EQ(type == 0 ? &Grapher::kGoToView : nullptr, model->ModelView(STAT_PLOT_GO_TO_FORM)) << type;
    EXPECT_EQ(STAT_PLOT_HELP, model->PlotHelpTopic());
  }
  const FormPage& form = Grapher::kGoToPointForm;
  ASSERT_EQ(2u, form.editFieldCount);
  EXPECT_EQ(std::u16string(u"Go To"), form.title(nullptr, 0, nullptr));
  EXPECT_EQ(std::u16string(u"X"), form.editFields[0].label.literal);
  EXPECT_EQ(std::u16string(u"Enter the X value to which to jump"), form.editFields[0].helpText);
  EXPECT_EQ(std::u16string(u"Y"), form.editFields[1].label.literal);
  EXPECT_EQ(std::u16string(u"Enter the Y value to which to jump"), form.editFields[1].helpText);
}

}  // namespace

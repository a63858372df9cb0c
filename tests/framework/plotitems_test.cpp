// The plot model's items over the Function and Parametric states: the list built from the app's
// definition descriptor through the model's RebuildList, one entry per checked definition, with the
// names, colours and the range checks of the app's plot setup.
#include <vector>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/framework/plotsetup.h"
#include "core/textwriter.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/plotmodel.h"

namespace appvarstest {
namespace {

class ItemsModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new Grapher::ABCFramebufferSketch(placement, this);
  }
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
};

std::u16string NameOf(ItemsModel& model, int32_t i) {
  char16_t buffer[20];
  Utf16TextWriter sink;
  sink.Init(buffer, 20);
  model.ItemName(i, &sink);
  return buffer;
}

TEST_F(AppVarsTest, FunctionItemsComeFromTheCheckedDefinitions) {
  MakeCurrent(u"Function");
  RunCases({{u"F1:=\"SIN(X)\"", u"SIN(X)"}, {u"F2:=\"X^2\"", u"X^2"}, {u"F3:=\"2*X\"", u"2*X"}});
  {  // the app list's start-up services installed the descriptor's list builder
    ItemsModel model;
    EXPECT_EQ(core_->plotModel, &model);
    model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b111);
    ASSERT_EQ(3, model.list.count);
    EXPECT_EQ(NameOf(model, 0), u"F1");
    EXPECT_EQ(NameOf(model, 2), u"F3");
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(i, model.list.FunctionNumber(i));
      EXPECT_NE(nullptr, model.list.definitions[i]);
    }
    // An empty definition is no item: F5 checked but empty adds nothing.
    model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b10011);
    EXPECT_EQ(2, model.list.count);
    // The window of the Function state passes; an empty list then gives the start-plot check's text.
    EXPECT_EQ(0u, model.ValidateSetup(0));
    EXPECT_EQ(2274u, model.NothingToPlotMessage());
  }
  EXPECT_EQ(core_->plotModel, nullptr);
  Grapher::InstallPlotListBuilder(nullptr);
}

// StartPlot over the Function state with F1 to F3 checked: the range check of the app's window
// first, then one full-screen window with the three items to trace.
TEST_F(AppVarsTest, StartPlotOverTheFunctionState) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunCases({{u"F1:=\"SIN(X)\"", u"SIN(X)"}, {u"F2:=\"X^2\"", u"X^2"}, {u"F3:=\"2*X\"", u"2*X"}});
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  {
    void* state = CAppInstance::StateForWrite(app);
    const BcdReal one = IntToBcdValue(1);
    SetStateReal(state, PLOT_XMIN, one);
    SetStateReal(state, PLOT_XMAX, one);
    ItemsModel model;
    model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b111);
    model.StartPlot(0);
    EXPECT_NE(nullptr, dynamic_cast<Grapher::CMsgCurtain_PlotSetup*>(model.overlay)) << "Xmin = Xmax";
    EXPECT_EQ(nullptr, model.mainSketch);
  }
  {
    void* state = CAppInstance::StateForWrite(app);
    SetStateReal(state, PLOT_XMIN, IntToBcdValue(-10));
    SetStateReal(state, PLOT_XMAX, IntToBcdValue(10));
    ItemsModel model;
    model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b111);
    core_->tracedCurve = -1;
    model.StartPlot(0);
    EXPECT_EQ(nullptr, model.overlay);
    ASSERT_NE(nullptr, model.mainSketch);
    EXPECT_EQ(320, model.mainSketch->width);
    EXPECT_EQ(0, core_->tracedCurve) << "the trace starts on F1";
    EXPECT_NE(0u, core_->traceWord & Grapher::TRACE_ON);
    EXPECT_EQ(u"F2", NameOf(model, 1));
    EXPECT_EQ(0u, app->flags & APP_FLAG_STATE_WRITTEN) << "StartPlot took the written flag";
  }
  gDesktop = nullptr;
}

TEST_F(AppVarsTest, ParametricItemsArePairs) {
  MakeCurrent(u"Parametric");
  RunCases({{u"X1:=\"COS(T)\"", u"COS(T)"}, {u"Y1:=\"SIN(T)\"", u"SIN(T)"}});
  Grapher::InstallDescriptorPlotItems();
  {
    ItemsModel model;
    model.RebuildList(EquationDescriptor(APP_INDEX_PARAMETRIC), 0b1);
    ASSERT_EQ(2, model.list.count) << "one item of two definitions";
    EXPECT_EQ(1, model.list.PairShift());
    EXPECT_EQ(0, model.list.FunctionNumber(1));
    core_->tracedCurve = 0;
    EXPECT_EQ(0, model.StepItem(1)) << "one item: a step keeps it";
  }
  Grapher::InstallPlotListBuilder(nullptr);
}

TEST_F(AppVarsTest, TextsBecomeValuesOrLeaveTheHolder) {
  CalcValue* holder = nullptr;
  EXPECT_EQ(1, Grapher::CPlotModel::ParseValueInto(&holder, u"2+3"));
  ASSERT_NE(nullptr, holder);
  BcdReal five{};
  ASSERT_EQ(ValueTypeOf(holder), VALUE_REAL);
  five = *reinterpret_cast<const BcdReal*>(holder);
  EXPECT_EQ(5, BcdToInt(&five));
  CalcValue* kept = holder;
  EXPECT_EQ(0, Grapher::CPlotModel::ParseValueInto(&holder, u"2+"));
  EXPECT_EQ(kept, holder) << "an error keeps the value";
  Grapher::CPlotModel::ParseValueOrEmpty(&holder, u"2+");
  EXPECT_EQ(EmptyValue(), holder) << "or-empty: the text that fails leaves the holder empty";
  Grapher::CPlotModel::ValueFromReal(&holder, IntToBcdValue(7));
  EXPECT_EQ(ValueTypeOf(holder), VALUE_REAL);
  ValueRelease(holder);
}

}  // namespace
}  // namespace appvarstest

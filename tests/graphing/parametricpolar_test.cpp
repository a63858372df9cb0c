// The Parametric and Polar apps' plot models and views on the test desktop: the parameter's range
// and step read from the state and an empty range refused with its message, the Parametric
// pairs' labels, columns and autoscale grouping, the Polar table and caption, the polar point
// against an mpmath oracle, and every view row opening and closing.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plot/popasketch.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/parametric/parametricapp.h"
#include "apps/graphing/parametric/parametricplotmodel.h"
#include "apps/graphing/polar/polarapp.h"
#include "apps/graphing/polar/polarplotmodel.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "eqw/views/equationlist.h"
#include "function_test_fixture.h"
#include "tests/numbers/bcd_test_util.h"
#include "numbers/roundedops.h"
#include "tests/support/oracle.h"
#include "ui/forms/formservices.h"
#include "ui/plotviews/plottable.h"

namespace functiontest {
namespace {

using parametricapp::CParametricPlotModel;
using polarapp::CPolarPlotModel;

class ParametricPolarTest : public FunctionAppTest {
 protected:
  void SetUp() override {
    FunctionAppTest::SetUp();
    parametricapp::InstallParametricApp();
    polarapp::InstallPolarApp();
  }
  void Use(const char16_t* name) {
    app_ = FindAppInstance(core.get(), name);
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
  }
  const AppViewEntry& Row(int32_t view) const { return app_->header.record->views[view]; }
};

// Both models over their own three reals: the range and step handed to the plot, an empty or
// reversed range refused with the app's message before anything is drawn.
TEST_F(ParametricPolarTest, TheParameterRangeAndStepComeFromTheStateAndAnEmptyRangeIsRefused) {
  struct Case {
    const char16_t* app;
    const char16_t* names[3];
    uint32_t message;
  } cases[] = {{u"Parametric", {u"Tmin", u"Tmax", u"Tstep"}, 1147}, {u"Polar", {u"θmin", u"θmax", u"θstep"}, 1146}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.app));
    Use(c.app);
    std::unique_ptr<Grapher::CParameterPlotModel> model;
    if (c.message == 1147)
      model = std::make_unique<CParametricPlotModel>();
    else
      model = std::make_unique<CPolarPlotModel>();
    Run(std::u16string(c.names[0]) + u":=-1.5");
    Run(std::u16string(c.names[1]) + u":=2.25");
    Run(std::u16string(c.names[2]) + u":=0.125");
    PlotRange range;
    BcdReal step{};
    model->SetupXRange(&range);
    model->SetupXStep(&step);
    const BcdReal min = bcdtest::Num("-1.5"), max = bcdtest::Num("2.25"), eighth = bcdtest::Num("0.125");
    EXPECT_TRUE(BcdSameValue(&range.min, &min) && BcdSameValue(&range.max, &max));
    EXPECT_TRUE(BcdSameValue(&step, &eighth));
    EXPECT_EQ(model->ValidateSetup(0), 0u);
    Run(std::u16string(c.names[0]) + u":=5");
    Run(std::u16string(c.names[1]) + u":=5");
    EXPECT_EQ(model->ValidateSetup(0), c.message);
    Run(std::u16string(c.names[1]) + u":=4");
    EXPECT_EQ(model->ValidateSetup(0), c.message);
    EXPECT_NE(Narrow(GetLangString(c.message)).find(" rng minimum must be less than "), std::string::npos);
  }
}

TEST_F(ParametricPolarTest, ParametricPairsAreLabelledTabulatedAndScaledTogether) {
  Use(u"Parametric");
  Run(u"X1:=\"COS(T)\"");
  Run(u"Y1:=\"SIN(T)\"");
  Run(u"X3:=\"T\"");
  Run(u"Y3:=\"T^2\"");
  Run(u"CHECK(1)");
  Run(u"CHECK(3)");
  // A pair shares its check and its colour.
  EXPECT_EQ(Run(u"ISCHECK(3)"), "1");
  EXPECT_EQ(Run(u"X3(COLOR)"), Run(u"Y3(COLOR)"));
  EXPECT_NE(Run(u"X3(COLOR)"), Run(u"X1(COLOR)"));
  auto* model = new CParametricPlotModel();
  Grapher::OpenPlotModel(model, APP_VIEW_PLOT, false);
  ASSERT_EQ(core->plotModel, model);
  ASSERT_EQ(model->list.count, 4);  // pairs 1 and 3, X then Y
  char16_t buffer[40] = {};
  Utf16TextWriter sink;
  sink.Init(buffer, 40);
  model->ItemTitle(&sink, 2);
  EXPECT_EQ(std::u16string(buffer), u"X3,Y3");
  const char16_t* names[4] = {u"X1", u"Y1", u"X3", u"Y3"};
  for (int32_t column = 0; column < 4; ++column) {
    SCOPED_TRACE(column);
    int32_t row = -1, pair = -1;
    EXPECT_TRUE(model->ItemGridPosition(column, &row, &pair));
    EXPECT_EQ(row, column % 2);
    EXPECT_EQ(pair, column < 2 ? 0 : 2);  // the pair's definition number: X1 is 0, X3 is 2
    EXPECT_EQ(std::u16string(model->list.EntryName(column)), names[column]);
  }
  int32_t grouping[3] = {};
  model->AutoscaleGrouping(grouping);
  EXPECT_EQ(grouping[0], 2);
  EXPECT_EQ(grouping[1], 10);
  EXPECT_EQ(grouping[2], 2);
  EXPECT_NE(dynamic_cast<Grapher::CParametricSketch*>(model->mainSketch), nullptr);
  EXPECT_NE(dynamic_cast<Grapher::CParametricCaption*>(model->caption), nullptr);
  // Without a function menu: the fourth key is empty.
  EXPECT_EQ(model->viewMenu->keys[3], &EMPTY_SOFT_KEY);
  LeavePlotView(nullptr);
  // The split table's columns are the pairs' halves.
  Row(7).openHook(&Row(7));
  ASSERT_NE(core->plotModel, nullptr);
  ASSERT_NE(core->plotModel->table, nullptr);
  EXPECT_EQ(std::u16string(core->plotModel->table->view->DataColumnHeader(1)), u"Y1");
  Row(7).leaveHook(nullptr);
}

TEST_F(ParametricPolarTest, ThePolarTableAndCaptionShowThetaAndR) {
  Use(u"Polar");
  Run(u"R1:=\"2*SIN(3*θ)\"");
  Run(u"CHECK(1)");
  Row(7).openHook(&Row(7));
  Grapher::CPlotModel* model = core->plotModel;
  ASSERT_NE(model, nullptr);
  EXPECT_NE(dynamic_cast<Grapher::CPolarTable*>(model->table), nullptr);
  model->SetTracing(1, 1);
  core->lastTracedX = bcdtest::Num("0.5");
  model->mainSketch->RetraceColumn();
  BcdReal r{};
  model->EvaluateCurrent(&r);
  // The model's value is the radius 2·sin 1.5 (Python: 1.99498997320811), not a coordinate.
  r = rounded::Round12(r);
  const BcdReal expected = bcdtest::Num("1.99498997321");
  EXPECT_TRUE(BcdSameValue(&r, &expected)) << bcdtest::ScientificText(r);
  // The caption reads "θ: " and the traced θ, then the curve's "R1: " and its r.
  char16_t text[120] = {};
  Utf16TextWriter sink;
  sink.Init(text, 120);
  auto* caption = dynamic_cast<Grapher::CCaption*>(model->caption);
  ASSERT_NE(caption, nullptr);
  caption->DrawTracedReadout(&sink);
  EXPECT_EQ(Narrow(text), "?: 0.5 R1: 1.99498997321");
  Row(7).leaveHook(nullptr);
  // Where R is undefined the radius reads as the undefined value.
  Run(u"R1:=\"√(θ-1)\"");
  Row(7).openHook(&Row(7));
  model = core->plotModel;
  ASSERT_NE(model, nullptr);
  model->SetTracing(1, 1);
  core->lastTracedX = bcdtest::Num("0.5");
  model->mainSketch->RetraceColumn();
  caption = dynamic_cast<Grapher::CCaption*>(model->caption);
  ASSERT_NE(caption, nullptr);
  sink.Init(text, 120);
  caption->DrawTracedReadout(&sink);
  char16_t undefined[40] = {};
  const BcdReal none = rounded::Undefined();
  Grapher::FormatCaptionValue(undefined, &none, 255);
  ASSERT_NE(Narrow(undefined), "");
  EXPECT_EQ(Narrow(text), "?: 0.5 R1: " + Narrow(undefined));
  Row(7).leaveHook(nullptr);
}

TEST_F(ParametricPolarTest, ThePolarPointMatchesTheOracle) {
  Use(u"Polar");
  struct Case {
    const char16_t* r;
    const char* theta;
    int mode;
    const char* oracleLine;
  } cases[] = {{u"2", "90", ANGLE_DEGREES, "2 90 deg"},
               {u"θ", "1", ANGLE_RADIANS, "1 1 rad"},
               {u"-1", "0", ANGLE_RADIANS, "-1 0 rad"},
               {u"θ", "2.5", ANGLE_RADIANS, "2.5 2.5 rad"}};
  const std::string file = testsupport::TempCaseFile("polar-points");
  {
    std::ofstream out(file);
    for (const Case& c : cases) out << c.oracleLine << "\n";
  }
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/graphing/oracles/polar_points.py", file);
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  std::istringstream in(oracle.output);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oracleLine);
    Run(u"R1:=\"" + std::u16string(c.r) + u"\"");
    CalcValue* definition = EntryValue(app_, 0, 0);
    ASSERT_NE(definition, nullptr);
    polarapp::PolarPointEvaluator evaluator(definition, u"θ", c.mode);
    BcdReal x{}, y{};
    evaluator.Evaluate(bcdtest::Num(c.theta), &x, &y);
    std::string ox, oy;
    in >> ox >> oy;
    const BcdReal ex = bcdtest::Num(ox), ey = bcdtest::Num(oy);
    EXPECT_TRUE(BcdSameValue(&x, &ex)) << bcdtest::ScientificText(x) << " " << ox;
    EXPECT_TRUE(BcdSameValue(&y, &ey)) << bcdtest::ScientificText(y) << " " << oy;
  }
  std::remove(file.c_str());
}

// Autoscale scans each curve over its parameter: the unit circle X1 = COS(T), Y1 = SIN(T) and the
// circle R1 = 2 widen the window to their points (x at the parameter's start exactly).
TEST_F(ParametricPolarTest, AutoscaleScansTheCurvesOverTheirParameter) {
  struct Case {
    const char16_t* app;
    std::vector<std::u16string> lines;
    const char* right;
    const char* least;
  } cases[] = {{u"Parametric", {u"X1:=\"COS(T)\"", u"Y1:=\"SIN(T)\"", u"CHECK(1)", u"Tmax:=2*π"}, "1", "-0.95"},
               {u"Polar", {u"R1:=\"2\"", u"CHECK(1)"}, "2", "-1.9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.app));
    Use(c.app);
    for (const std::u16string& line : c.lines) Run(line);
    Row(APP_VIEW_PLOT).openHook(&Row(APP_VIEW_PLOT));
    ASSERT_NE(core->plotModel, nullptr);
    PlotRangePair extremes;
    EXPECT_EQ(Grapher::AutoscaleCollect(core->plotModel, -1, &extremes), 0);
    const BcdReal right = bcdtest::Num(c.right), least = bcdtest::Num(c.least);
    EXPECT_TRUE(BcdSameValue(&extremes.x.max, &right)) << bcdtest::ScientificText(extremes.x.max);
    EXPECT_TRUE(BcdLess(&extremes.x.min, &least)) << bcdtest::ScientificText(extremes.x.min);
    const BcdReal high = bcdtest::Num("0.95");
    EXPECT_TRUE(BcdLess(&extremes.y.min, &least) && BcdGreater(&extremes.y.max, &high));
    LeavePlotView(nullptr);
  }
}

// Every view row of both apps opens and closes, the plot fifty times (LSan in the sanitizer build).
TEST_F(ParametricPolarTest, EveryViewOpensAndCloses) {
  struct Case {
    const char16_t* app;
    uint32_t views;
    const char16_t* define;
  } cases[] = {{u"Parametric", 12, u"X1:=\"COS(T)\""}, {u"Polar", 10, u"R1:=\"θ\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.app));
    Use(c.app);
    Run(c.define);
    if (c.views == 12) Run(u"Y1:=\"SIN(T)\"");
    ASSERT_EQ(app_->header.record->viewCount, c.views);
    for (int32_t view = 0; view < int32_t(c.views); ++view) {
      SCOPED_TRACE(view);
      const AppViewEntry& row = Row(view);
      ASSERT_NE(row.openHook, nullptr);
      if (view == 8) continue;  // Autoscale asks for the Plot view through the view switch
      EXPECT_EQ(row.openHook(&row), 1);
      if (row.leaveHook) row.leaveHook(nullptr);
      if (core->plotModel) LeavePlotView(nullptr);
      EXPECT_EQ(core->plotModel, nullptr);
      EXPECT_EQ(core->viewWindow, nullptr);
    }
    for (int i = 0; i < 50; ++i) {
      Row(APP_VIEW_PLOT).openHook(&Row(APP_VIEW_PLOT));
      LeavePlotView(nullptr);
    }
  }
  Use(u"Polar");
  EXPECT_EQ(Row(APP_VIEW_SYMBOLIC).helpTopic, 425u);
  EXPECT_EQ(Row(APP_VIEW_SYMBOLIC_SETUP).helpTopic, 12u);
  EXPECT_EQ(Row(APP_VIEW_NUM_SETUP).helpTopic, 429u);
}

TEST_F(ParametricPolarTest, PlotSetupRefusesAStepThatIsNotPositive) {
  const BcdReal zero = bcdtest::Num("0"), half = bcdtest::Num("0.5");
  EXPECT_EQ(Narrow(parametricapp::ParametricPlotSetupRefusal(2, &zero)), "T step must be positive");
  EXPECT_EQ(Narrow(polarapp::PolarPlotSetupRefusal(2, &zero)).substr(1), " step must be positive");
  EXPECT_EQ(parametricapp::ParametricPlotSetupRefusal(2, &half), nullptr);
  EXPECT_EQ(Narrow(parametricapp::ParametricPlotSetupRefusal(7, &zero)), "X tick must be positive");
  EXPECT_EQ(Narrow(polarapp::PolarPlotSetupRefusal(8, &zero)), "Y tick must be positive");
  EXPECT_EQ(parametricapp::ParametricPlotSetupRefusal(0, &zero), nullptr);  // ranges are the plot's to check
}

}  // namespace
}  // namespace functiontest

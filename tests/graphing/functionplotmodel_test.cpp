// The Function plot model on the test desktop: its soft-key rows, its menus and choosers (read
// from the choosers it opens), the tangent's derivative kept per traced curve (counted through
// the function services), the signed area, and the model's life.
#include <cstring>
#include <vector>

#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/plotsetup.h"
#include "apps/graphing/function/functioncommands.h"
#include "apps/graphing/function/functionmenu.h"
#include "function_test_fixture.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "numbers/valueconversions.h"
#include "ui/choosers/chooser.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/plotviews/sketch.h"

namespace functiontest {
namespace {

using functionapp::CFunctionPlotModel;

// The labels as UTF-16, so that "←Plot" is compared with its arrow.
std::vector<std::u16string> Labels(const SoftKeySet* set) {
  std::vector<std::u16string> out;
  for (const SoftKey* k : set->keys) out.push_back(k ? std::u16string(SoftKey::Label(k)) : u"");
  return out;
}

using Row = std::vector<std::u16string>;

TEST_F(FunctionAppTest, CaptionSetsFollowTheModeAndWhetherAnythingIsPlotted) {
  // Nothing checked: the rows without curves.
  CFunctionPlotModel* model = Open(0);
  EXPECT_EQ(Labels(model->viewMenu), (Row{u"Zoom", u"", u"Go To", u"", u"", u"Menu"}));
  delete model;
  DefineTwo(false);
  const Row expected[3] = {{u"Zoom", u"Trace", u"Go To", u"Fcn", u"Defn", u"Menu"},
                           {u"Zoom", u"Trace", u"\u2190Plot", u"Fcn", u"Defn", u"Menu"},
                           {u"Zoom", u"Size", u"", u"Fcn", u"Defn", u""}};
  for (uint32_t mode = 0; mode < 3; ++mode) {
    model = Open(mode);
    core->traceWord &= ~Grapher::TRACE_ON;  // "Trace", not "Trace•"
    EXPECT_TRUE(Labels(model->viewMenu) == expected[mode]) << mode << ": " << Narrow(Labels(model->viewMenu)[2].c_str());
    EXPECT_EQ(model->viewMenu->stateMask, SOFT_KEYS_PAINT_MARKED_ONLY);
    EXPECT_EQ(model->list.count, 1);
    delete model;
  }
  EXPECT_TRUE(Labels(functionapp::FunctionCaptionSet(1, false)) == (Row{u"Zoom", u"", u"\u2190Plot", u"", u"", u"Menu"}));
  EXPECT_TRUE(Labels(functionapp::FunctionCaptionSet(2, false)) == (Row{u"Zoom", u"Size", u"", u"", u"", u""}));
}

TEST_F(FunctionAppTest, TheFunctionMenuAndItsChoosers) {
  DefineTwo(false);
  CFunctionPlotModel* model = Open(0);
  EXPECT_EQ(model->SubForm(2)->id, Grapher::FCN_SUBFORM);
  EXPECT_EQ(model->SubForm(3)->id, Grapher::FCN_INTERSECTION_SUBFORM);
  EXPECT_EQ(model->SubForm(12)->id, Grapher::PLOT_PARTNER_SUBFORM);
  EXPECT_NE(model->SubForm(11), nullptr);  // the base's views chooser
  // F1 alone: five rows, the second is "Slope".
  EXPECT_EQ(Grapher::FcnMenuItemCount(model), 5);
  EXPECT_EQ(Grapher::FcnMenuAction(model, 1), Grapher::FCN_SLOPE);
  auto* menu = static_cast<CChoose2*>(model->OpenSubForm(2, Grapher::PLOT_SUBFORM_NO_ROW));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Narrow(menu->EntryText(1)), "Slope");
  // Picking "Tangent" (row 4 of five) turns the tangent on; the chooser is gone and nothing was typed.
  menu->PickIndex(4);
  EXPECT_EQ(model->tangentOption, 1);
  EXPECT_EQ(desktop->GetFocus(0), model->mainSketch);
  delete model;

  Run(u"CHECK(2)");
  model = Open(0);
  EXPECT_EQ(Grapher::FcnMenuItemCount(model), 6);
  core->tracedCurve = 0;
  auto* isect = static_cast<CChoose2*>(model->OpenSubForm(3, Grapher::PLOT_SUBFORM_NO_ROW));
  ASSERT_NE(isect, nullptr);
  EXPECT_EQ(Narrow(isect->description->text(isect, 0, 0)), "Intersection of F1 and");
  EXPECT_EQ(isect->Count(), 1);  // F2 only: no x-axis row
  EXPECT_EQ(Narrow(isect->EntryText(0)).substr(0, 2), "F2");
  // Picking row 0 with F1 traced searches the intersection with F2 (the row moved up by one).
  gCalcState->plotModel = model;
  isect->PickIndex(0);  // closes the chooser
  EXPECT_EQ(Grapher::Analysis(model)->tool, Grapher::TOOL_INTERSECTION + 1);
  ASSERT_NE(model->caption, nullptr);
  WindowEvent ok;
  ok.type = EVENT_KEY;
  ok.words[0] = 30;  // "OK" closes the result
  model->mainSketch->OnKey(&ok);
  EXPECT_EQ(model->modeHandler, nullptr);
  // With F2 traced row 0 stands for F1 (the rows skip the traced curve), and picking it searches
  // the intersection with F1.
  core->tracedCurve = 1;
  isect = static_cast<CChoose2*>(model->OpenSubForm(3, Grapher::PLOT_SUBFORM_NO_ROW));
  ASSERT_NE(isect, nullptr);
  EXPECT_EQ(Narrow(isect->description->text(isect, 0, 0)), "Intersection of F2 and");
  EXPECT_EQ(Narrow(isect->EntryText(0)).substr(0, 2), "F1");
  isect->PickIndex(0);
  EXPECT_EQ(Grapher::Analysis(model)->tool, Grapher::TOOL_INTERSECTION + 0);
  ASSERT_NE(model->caption, nullptr);
  model->mainSketch->OnKey(&ok);
  EXPECT_EQ(model->modeHandler, nullptr);
  core->tracedCurve = 0;
  auto* area = static_cast<CChoose2*>(model->OpenSubForm(12, Grapher::PLOT_SUBFORM_NO_ROW));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Narrow(area->description->text(area, 0, 0)), "Below F1, above");
  EXPECT_EQ(area->Count(), 1);  // F2 only: no x-axis row
  EXPECT_EQ(Narrow(area->EntryText(0)).substr(0, 2), "F2");
  // The pick names F2 the partner (row 0 at the traced F1's index moves up by one).
  area->PickIndex(0);
  EXPECT_EQ(Grapher::ItemChoiceState(model)->partner, 1);
  delete model;
  EXPECT_EQ(functionapp::PointsOfInterestLabel(1), 2277u);
  EXPECT_EQ(functionapp::PointsOfInterestLabel(0), 2394u);
}

// The plotter's derivative and evaluation, counted.
int gDerivatives = 0, gEvaluations = 0;
CalcValue* CountedDerivative(CalcValue* f) {
  ++gDerivatives;
  return functionapp::DefaultFunctionServices().derivative(f);
}
BcdReal CountedEvaluate(CalcValue* f, const BcdReal& x) {
  ++gEvaluations;
  return functionapp::DefaultFunctionServices().evaluate(f, x);
}

BcdReal Real(const std::u16string& text) {
  BcdReal x{};
  CalcValue* v = nullptr;
  EXPECT_EQ(Grapher::CPlotModel::ParseValueInto(&v, text.c_str()), 1);
  EXPECT_TRUE(ObjectToBcd(v, &x));
  ValueSlotRelease(&v);
  x.refCount = 0;
  x.typeByte = 0;
  return x;
}

TEST_F(FunctionAppTest, TheTangentKeepsTheDerivativeOfTheTracedCurve) {
  DefineTwo();
  // Twenty trace positions and SLOPE at each (before the counting starts).
  std::vector<BcdReal> xs, slopes;
  for (int i = 0; i < 20; ++i) {
    const std::u16string x = u"-2+" + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10) + u"/5";
    xs.push_back(Real(x));
    slopes.push_back(Real(u"SLOPE(X^2-4," + x + u")"));
  }
  const BcdReal cosineExpected = Real(u"SLOPE(SIN(X),-2+19/5)");
  functionapp::FunctionServices counted = functionapp::DefaultFunctionServices();
  counted.derivative = CountedDerivative;
  counted.evaluate = CountedEvaluate;
  functionapp::SetFunctionServices(&counted);
  gDerivatives = gEvaluations = 0;
  CFunctionPlotModel* model = Open(0);
  gEvaluations = 0;  // what the plot drew
  core->tracedCurve = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    core->lastTracedX = xs[i];
    const BcdReal slope = functionapp::TangentSlope(model);
    functionapp::TangentSlope(model);  // the same x again evaluates nothing
    EXPECT_TRUE(BcdLessEqual(&slope, &slopes[i]) && BcdLessEqual(&slopes[i], &slope)) << i;
  }
  EXPECT_EQ(gDerivatives, 1);
  EXPECT_EQ(gEvaluations, 20);
  core->tracedCurve = 1;  // F2 traced
  const BcdReal cosine = functionapp::TangentSlope(model);
  EXPECT_EQ(gDerivatives, 2);
  EXPECT_EQ(gEvaluations, 21);
  EXPECT_TRUE(BcdLessEqual(&cosine, &cosineExpected) && BcdLessEqual(&cosineExpected, &cosine));
  delete model;  // the derivative released with it (LSan)
}

TEST_F(FunctionAppTest, TangentStartsTracingAndEndsWithIt) {
  // No curve: nothing happens.
  CFunctionPlotModel* model = Open(0);
  functionapp::ToggleTangent(model);
  EXPECT_EQ(model->tangentOption, 0);
  EXPECT_EQ(core->traceWord & Grapher::TRACE_ON, 0u);
  delete model;
  DefineTwo();
  model = Open(0);
  model->SetTracing(0, 0);
  functionapp::ToggleTangent(model);
  EXPECT_EQ(model->tangentOption, 1);
  EXPECT_TRUE(model->WantsOverlay());
  EXPECT_NE(core->traceWord & Grapher::TRACE_ON, 0u);
  model->SetTracing(0, 0);
  EXPECT_EQ(model->tangentOption, 0);
  functionapp::ToggleTangent(model);
  functionapp::ToggleTangent(model);  // on, then off again
  EXPECT_EQ(model->tangentOption, 0);
  EXPECT_NE(core->traceWord & Grapher::TRACE_ON, 0u);  // tracing stays
  delete model;
}

TEST_F(FunctionAppTest, SignedAreaIsKeptOnlyWhenItIsAReal) {
  Run(u"F1:=\"X\"");
  Run(u"F2:=\"X^2\"");
  BcdReal area;
  CalcValue* f1 = EntryValue(app_, 0, 0);
  functionapp::SignedAreaForPlot(&area, f1, Real(u"0"), Real(u"2"));
  EXPECT_EQ(Run(u"SignedArea"), "2");
  // Between F2 and F1 from 0 to 1: the chooser's difference.
  Run(u"SignedArea:=5");
  CalcValue* f2 = EntryValue(app_, 1, 0);
  CalcValue* d = MakeCallNode2(BuiltinEntry(CMD_MINUS), f2, f1);
  ValueAddRef(d);
  functionapp::SignedAreaForPlot(&area, d, Real(u"0"), Real(u"1"));
  ValueRelease(d);
  EXPECT_EQ(Run(u"SignedArea"), "-.166666666667");
  // An integral without a real answer (a double of ∫ answering 1+i) changes nothing, and AREA
  // answers the undefined value.
  static CommandEntry complexIntegral = *functionapp::AreaIntegralEntry();
  complexIntegral.run = [](const CommandEntry*, CalcValue**, int32_t) -> CalcValue* {
    BcdComplex z{};
    IntToBcd(1, &z.re);
    IntToBcd(1, &z.im);
    return NewComplex(&z, 0);
  };
  functionapp::SetAreaIntegralEntry(&complexIntegral);
  functionapp::SignedAreaForPlot(&area, f1, Real(u"0"), Real(u"2"));
  EXPECT_TRUE(BcdIsUndefined(&area));
  EXPECT_EQ(Run(u"SignedArea"), "-.166666666667");
  const BcdReal undefined = kBcdUndefined;
  CalcValue* expected = BcdToObject(&undefined, 0, 0);
  EXPECT_EQ(Run(u"AREA(X,0,2)"), "error " + std::to_string(ValueIsError(expected) ? ErrorCodeOf(expected) : -1));
  functionapp::SetAreaIntegralEntry(nullptr);
}

}  // namespace
}  // namespace functiontest

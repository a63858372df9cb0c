// The Solve plot model on the test desktop: the two sides of the single checked equation as its
// curves with their names, titles and grouping, an expression as one curve, no curve for two
// checked equations, and the independent variable the Numeric view leaves behind.
#include <string>
#include <vector>

#include "apps/graphing/solveapp/solveplotmodel.h"
#include "core/textwriter.h"
#include "numbers/dcboperationsc.h"
#include "solve_test_fixture.h"
#include "ui/menubar/softkeys.h"

namespace solvetest {
namespace {

using solveapp::CSolvePlotModel;

// Builds the plot model from the checked equations and reads back its curves, names, grouping and
// menu. Equations have to be defined before Open, since the curve list is examined right after it.
// A test that depends on the independent variable first opens and closes the Numeric view, because
// closing it stores the selected name that the model picks up.
class SolvePlot : public SolveAppTest {
 protected:
  // The caller owns the model and deletes it at the end of the test.
  CSolvePlotModel* Open(uint32_t mode = 0) {
    auto* model = new CSolvePlotModel();
    solveapp::InstallSolvePlotModel(core.get(), model, mode);
    return model;
  }
  static std::u16string Name(CSolvePlotModel* m, int32_t i) {
    char16_t buffer[64];
    Utf16TextWriter sink;
    sink.Init(buffer, 64);
    m->ItemName(i, &sink);
    // The length comes from how far the cursor moved, so the text needs no terminating zero.
    return std::u16string(buffer, size_t(sink.cursor - sink.begin));
  }
  static std::u16string Title(CSolvePlotModel* m, int32_t i) {
    char16_t buffer[64];
    Utf16TextWriter sink;
    sink.Init(buffer, 64);
    m->ItemTitle(&sink, i);
    return std::u16string(buffer, size_t(sink.cursor - sink.begin));
  }
  static std::vector<std::u16string> Keys(const SoftKeySet* set) {
    std::vector<std::u16string> out;
    // An empty position gives an empty string, so an index into the result is still the key's
    // position.
    for (const SoftKey* k : set->keys) out.push_back(k ? std::u16string(SoftKey::Label(k)) : u"");
    return out;
  }
};

TEST_F(SolvePlot, AnEquationIsDrawnAsItsTwoSides) {
  Define({u"X^2=4"});
  Run(u"Labels:=0");
  ASSERT_NE(OpenNum(), nullptr);
  solveapp::CloseSolveNumView(nullptr);  // X becomes the plot's variable
  CSolvePlotModel* m = Open();
  ASSERT_EQ(m->list.count, 2);
  EXPECT_EQ(std::u16string(m->IndependentVariable()), u"X");
  EXPECT_EQ(std::u16string(m->HorizontalName()), u"X");
  EXPECT_EQ(std::u16string(m->VerticalName()), u"E1 LHS, RHS");
  EXPECT_EQ(Name(m, 0), u"LHS");
  EXPECT_EQ(Name(m, 1), u"RHS");
  EXPECT_EQ(Title(m, 0), Lang(1377) + u"\u00A0E1");
  EXPECT_EQ(Title(m, 1), Lang(1378) + u"\u00A0E1");
  EXPECT_EQ(m->AllItemsTitle(), 1379u);
  int32_t grouping[3];
  m->AutoscaleGrouping(grouping);
  // The first number equals the number of curves here: 2 for an equation, and 1 for the expression
  // in the next test.
  EXPECT_EQ(std::vector<int32_t>(grouping, grouping + 3), (std::vector<int32_t>{2, 1, 1}));
  EXPECT_EQ(m->PlotHelpTopic(), 350);
  // The sides at X = 3: 9 and 4.
  BcdReal x = IntToBcdValue(3), y{};
  m->EvaluateItem(&y, 0, x, nullptr);
  EXPECT_EQ(BcdToInt(&y), 9);
  m->EvaluateItem(&y, 1, x, nullptr);
  EXPECT_EQ(BcdToInt(&y), 4);
  EXPECT_EQ(Keys(m->viewMenu)[3], u"");
  delete m;
}

TEST_F(SolvePlot, AnExpressionIsOneCurveAndTwoEquationsNone) {
  Define({u"X^2-4"});
  CSolvePlotModel* m = Open();
  ASSERT_EQ(m->list.count, 1);
  EXPECT_EQ(Name(m, 0), u"E1");
  EXPECT_EQ(std::u16string(m->VerticalName()), u"E1");
  int32_t grouping[3];
  m->AutoscaleGrouping(grouping);
  EXPECT_EQ(grouping[0], 1);
  delete m;
  // EquationSide of an expression is the undefined real.
  CalcValue* side = solveapp::EquationSide(solve_, 0, 0);
  BcdReal v{};
  ASSERT_TRUE(side && ObjectToBcd(side, &v));
  EXPECT_TRUE(BcdIsUndefined(&v));
  // The object is handed over with a reference that the caller has to release.
  ValueRelease(side);
  Run(u"E2:=\"X=1\"");
  Run(u"CHECK(2)");
  m = Open();
  // With two equations checked no curve is offered, and the vertical name falls back to Y.
  EXPECT_EQ(m->list.count, 0);
  EXPECT_EQ(std::u16string(m->VerticalName()), u"Y");
  EXPECT_EQ(Keys(m->viewMenu), (std::vector<std::u16string>{u"Zoom", u"", u"Go To", u"", u"", u"Menu"}));
  delete m;
}

TEST_F(SolvePlot, TheIndependentVariableIsTheOneLeftSelected) {
  Define({u"X+Y=3"});
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  form->SelectItem(FORM_ITEM_EDIT, 1);
  // Closing is the step that writes Y, the second field's variable, into the app's state; the
  // model is opened only afterwards.
  solveapp::CloseSolveNumView(nullptr);
  CSolvePlotModel* m = Open();
  EXPECT_EQ(std::u16string(m->IndependentVariable()), u"Y");
  delete m;
}

}  // namespace
}  // namespace solvetest

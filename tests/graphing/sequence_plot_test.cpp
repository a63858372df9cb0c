// The Sequence plot model and the Numeric view on the test desktop: the setup checks and their
// texts, the N range and step, the two curve evaluators, the split table's and the Numeric view's
// cells against a Python decimal recurrence, and the trace following the traced sequence.
#include <fstream>
#include <sstream>

#include "apps/graphing/sequence/sequenceapp.h"
#include "apps/graphing/sequence/sequenceplotmodel.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "apps/graphing/sequence/sequenceviews.h"
#include "function_test_fixture.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "apps/framework/plotsetup.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/valueconversions.h"
#include "ui/plotviews/numviewcreate.h"

namespace functiontest {
namespace {

using namespace sequenceapp;

// Each test starts with the Sequence app current, stores definitions through language lines or
// state words, then asks a plot model or the Numeric view for values.
class SequencePlotTest : public FunctionAppTest {
 protected:
  void SetUp() override {
    FunctionAppTest::SetUp();
    // Installation precedes the lookup by name, and the app is made current before any test line
    // runs, so that U1 and CHECK reach this app's state.
    InstallSequenceApp();
    app_ = FindAppInstance(core.get(), u"Sequence");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
  }
  // Writes both words straight into the app's state, so a test can also set up a reversed range
  // such as 5 to 3.
  void SetN(const char* nmin, const char* nmax) {
    void* state = CAppInstance::StateForWrite(app_);
    SetStateReal(state, WORD_NMIN, bcdtest::Num(nmin));
    SetStateReal(state, WORD_NMAX, bcdtest::Num(nmax));
  }
  CSequencePlotModel* Open(uint32_t mode = 0) {
    auto* model = new CSequencePlotModel();
    InstallSequencePlotModel(core.get(), model, mode);
    return model;
  }
  // "U1 N value" lines of the oracle for U(1) = 0, U(N) = 0.5*U(N-1)+1.
  static std::vector<std::string> OracleTerms(int count) {
    const std::string file = testsupport::TempCaseFile("sequence-table");
    {
      // The inner block closes the stream, so the line is on disk before the oracle reads the
      // file.
      std::ofstream out(file);
      out << "U1 halve 0 " << count << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/sequence_terms.py", file);
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; the caller
    // therefore checks the number of terms itself.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> values;
    std::istringstream in(r.output);
    std::string name, value;
    int n;
    while (in >> name >> n >> value) values.push_back(value);
    return values;
  }
  // Compares numbers as printed text. The object is held by a reference while it is printed, and
  // the text buffer has to be freed separately once it has been copied.
  static std::string Text(const BcdReal& x) {
    CalcValue* v = BcdToObject(&x, 0, 1);
    ValueAddRef(v);
    char16_t* t = ObjectToText(v, -1, -1, -1);
    std::string s = Narrow(t);
    MemFree(t);
    ValueRelease(v);
    return s;
  }
};

TEST_F(SequencePlotTest, SetupChecksAndRange) {
  CSequencePlotModel model;
  SetN("5", "3");
  EXPECT_EQ(model.ValidateSetup(0), TEXT_N_RANGE);
  // The excess of 0.00000000000049 lies beyond the twelfth significant digit, so rounding gives
  // exactly 1.
  SetN("1.00000000000049", "24");
  EXPECT_EQ(model.ValidateSetup(0), 0u);
  PlotRange n;
  model.SetupXRange(&n);
  EXPECT_EQ(Text(n.min), "1");  // rounded to 12 digits
  EXPECT_EQ(Text(n.max), "24");
  BcdReal step;
  model.SetupXStep(&step);
  EXPECT_EQ(Text(step), "1");
  EXPECT_EQ(model.NothingToPlotMessage(), TEXT_NO_SEQUENCES_CHECKED);
  // Masked, because other decoration bits may be set as well.
  EXPECT_EQ(model.DecorationFlags() & SEQUENCE_DECORATION_FLAGS, SEQUENCE_DECORATION_FLAGS);
  EXPECT_EQ(model.PlotHelpTopic(), 433);
}

TEST_F(SequencePlotTest, NothingCheckedOpensWithoutCurves) {
  Run(u"U1:=\"N\"");  // stored, not checked
  CSequencePlotModel* model = Open();
  EXPECT_EQ(model->list.count, 0);
  EXPECT_EQ(model->viewMenu, SequenceCaptionSet(0, false));
  EXPECT_EQ(model->mainSketch, nullptr);
  EXPECT_NE(model->overlay, nullptr);  // the message over the plot
}

TEST_F(SequencePlotTest, EvaluatorsAndItemValues) {
  Run(u"U1:={\"0.5*U1(N-1)+1\",0}");
  Run(u"U2:=\"N^2\"");
  Run(u"CHECK(2)");
  CSequencePlotModel* model = Open();
  ASSERT_EQ(model->list.count, 1);  // U2 only
  BcdReal x, y;
  // The evaluator index counts plotted items, not sequences: index 0 is U2 here, giving the point
  // (3, 3^2).
  model->CurveEvaluatorOf(0)->Evaluate(IntToBcdValue(3), &x, &y);
  EXPECT_EQ(Text(x), "3");
  EXPECT_EQ(Text(y), "9");
  Run(u"CHECK(1)");
  // With this word at 1 the x coordinate is the term instead of N: U1 runs 0, 1, 1.5, so N = 3
  // gives (1.5, 1.5).
  SetStateWordAt(CAppInstance::StateForWrite(app_), SEQUENCE_PLOT_TYPE, 1);
  // The model was opened with only U2 checked; the rebuild passes it the new check word.
  model->RebuildList(nullptr, StateWordAt(CAppInstance::State(app_), EQ_CHECK_WORD));
  ASSERT_EQ(model->list.count, 2);
  model->CurveEvaluatorOf(0)->Evaluate(IntToBcdValue(3), &x, &y);  // U1 now comes first
  EXPECT_EQ(Text(x), "1.5");
  EXPECT_EQ(Text(y), "1.5");
  // Item 1 is now U2, and its value is the plain term 4^2 = 16 whatever the plot type.
  model->EvaluateItem(&y, 1, IntToBcdValue(4), nullptr);
  EXPECT_EQ(Text(y), "16");
  model->EvaluateItem(&y, 2, IntToBcdValue(4), nullptr);  // beyond the plotted items
  EXPECT_TRUE(BcdIsUndefined(&y));
  // One bit per sequence, U1 in bit 0 and U2 in bit 1.
  EXPECT_EQ(model->CheckedSequences(), 0b11u);
}

TEST_F(SequencePlotTest, TraceFollowsTheTracedSequence) {
  Run(u"U1:=\"N\"");
  Run(u"U3:=\"10*N\"");
  Run(u"CHECK(3)");
  CSequencePlotModel* model = Open();
  ASSERT_NE(model->mainSketch, nullptr);
  model->SetTracing(1, 1);
  model->SelectItem(0);  // the list's only item: U3
  // The retrace takes its N from here, so it is set first. U3 gives 10*4 = 40; following the
  // unchecked U1 would give 4.
  core->lastTracedX = IntToBcdValue(4);
  model->mainSketch->RetraceColumn();
  EXPECT_EQ(Text(model->traceY), "40");
}

TEST_F(SequencePlotTest, TableCellsFollowTheRecurrence) {
  Run(u"U1:={\"0.5*U1(N-1)+1\",0}");
  Run(u"CHECK(1)");
  const std::vector<std::string> oracle = OracleTerms(8);
  ASSERT_EQ(oracle.size(), 8u);
  ASSERT_EQ(OpenSequenceNumericView(nullptr), 1);
  auto* view = dynamic_cast<CNumView*>(core->numWindow);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->flags & NUMVIEW_INTEGER, 0u);
  ASSERT_EQ(view->DataColumnCount(), 1);
  EXPECT_EQ(Narrow(view->DataColumnHeader(0)), "U1");
  for (int n = 1; n <= 8; ++n) {
    BcdReal cell, index = IntToBcdValue(n);
    EXPECT_EQ(view->CellValue(&cell, 0, &index, nullptr), 0) << n;
    // The oracle's list starts at U(1), hence n - 1: cell 3 is compared with oracle[2], which is
    // 1.5.
    EXPECT_EQ(Text(cell), oracle[size_t(n - 1)]) << n;
  }
  // The split table reads the same terms.
  CSequencePlotModel* model = Open(2);
  ASSERT_NE(model->table, nullptr);
  BcdReal y;
  // Item 0 is U1, the only checked sequence; its eighth term is 2 - 1/64 = 1.984375.
  model->EvaluateItem(&y, 0, IntToBcdValue(8), nullptr);
  EXPECT_EQ(Text(y), oracle[7]);
}

}  // namespace
}  // namespace functiontest

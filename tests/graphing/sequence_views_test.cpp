// The Sequence views on the test desktop: every view opens and closes; the Symbolic view's rows
// follow each definition's depth, its place is kept in the state's display bytes and its menu
// types the sequence's name, "(N-1)" and "(N-2)"; the plot model's setup checks and texts, the N
// range and step, the two curve evaluators, the split table's and the Numeric view's cells against
// a Python decimal recurrence, and the trace following the traced sequence.
#include <fstream>
#include <sstream>

#include "apps/framework/apprecord.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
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
#include "eqw/views/equationlist.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/numviewcreate.h"

namespace functiontest {
namespace {

using namespace sequenceapp;

class SequenceViews : public FunctionAppTest {
 protected:
  void SetUp() override {
    FunctionAppTest::SetUp();
    InstallSequenceApp();
    app_ = FindAppInstance(core.get(), u"Sequence");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
  }
  void SetN(const char* nmin, const char* nmax) {
    void* state = CAppInstance::StateForWrite(app_);
    SetStateReal(state, WORD_NMIN, bcdtest::Num(nmin));
    SetStateReal(state, WORD_NMAX, bcdtest::Num(nmax));
  }
  const AppViewEntry& Row(int32_t view) const { return app_->header.record->views[view]; }
  CEQList* OpenSymbolic() {
    EXPECT_EQ(Row(APP_VIEW_SYMBOLIC).openHook(&Row(APP_VIEW_SYMBOLIC)), 1);
    return dynamic_cast<CEQList*>(core->viewWindow);
  }
  // Which of the three rows of sequence k the list enables (its formula cells' marks).
  static std::string Rows(const CEQList* list, int32_t k) {
    std::string s;
    for (int32_t line = 0; line < 3; ++line) s += list->IsMarked(k, line, 2) ? '1' : '0';
    return s;
  }
  // The model opened as view row viewIndex: 1 the Plot view, 6 and 7 the split views.
  CSequencePlotModel* Open(int32_t viewIndex = APP_VIEW_PLOT) {
    auto* model = new CSequencePlotModel();
    Grapher::OpenPlotModel(model, viewIndex, false);
    return model;
  }
  // "U1 N value" lines of the oracle for U(1) = 0, U(N) = 0.5*U(N-1)+1.
  static std::vector<std::string> OracleTerms(int count) {
    const std::string file = testsupport::TempCaseFile("sequence-table");
    {
      std::ofstream out(file);
      out << "U1 halve 0 " << count << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/sequence_terms.py", file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> values;
    std::istringstream in(r.output);
    std::string name, value;
    int n;
    while (in >> name >> n >> value) values.push_back(value);
    return values;
  }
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

TEST_F(SequenceViews, EveryViewOpensAndCloses) {
  Run(u"U1:=\"N^2\"");
  Run(u"CHECK(1)");
  ASSERT_EQ(app_->header.record->viewCount, 9u);
  for (int32_t view : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(view);
    ASSERT_NE(Row(view).openHook, nullptr);
    EXPECT_EQ(Row(view).openHook(&Row(view)), 1);
    if (Row(view).leaveHook) Row(view).leaveHook(nullptr);
    EXPECT_EQ(core->plotModel, nullptr);
    EXPECT_EQ(core->viewWindow, nullptr);
  }
  EXPECT_NE(Row(8).openHook, nullptr);
}

TEST_F(SequenceViews, SymbolicRowsFollowTheDepth) {
  Run(u"U1:=\"N^2\"");
  Run(u"U2:={\"U2(N-1)+1\",1}");
  Run(u"U3:={\"U3(N-1)+U3(N-2)\",1,1}");
  CEQList* list = OpenSymbolic();
  ASSERT_NE(list, nullptr);
  // U(1), U(2), general term.
  EXPECT_EQ(Rows(list, 0), "001");
  EXPECT_EQ(Rows(list, 1), "101");
  EXPECT_EQ(Rows(list, 2), "111");
  EXPECT_EQ(Rows(list, 3), "111");  // empty: everything may be typed
  // A change while the view is open: U1 becomes a recurrence.
  Run(u"U1:=\"U1(N-1)*2\"");
  EXPECT_EQ(Rows(list, 0), "101");
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

TEST_F(SequenceViews, TheSymbolicViewKeepsItsPlaceInTheDisplayBytes) {
  auto* bytes = static_cast<uint8_t*>(CAppInstance::StateForWrite(app_)) + SEQUENCE_DISPLAY_BYTES;
  bytes[0] = 4, bytes[1] = 10, bytes[2] = 0;  // U5's general term
  CEQList* list = OpenSymbolic();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Entry(), 4);
  EXPECT_EQ(list->Cell(), 10);
  // The menu types the selected sequence's name, "(N-1)" and "(N-2)".
  const EquationCellDesc* formula = list->CellDesc(list->Cell());
  ASSERT_NE(formula, nullptr);
  ASSERT_NE(formula->keys, nullptr);
  EXPECT_EQ(Narrow(SoftKey::Label(formula->keys[0])), "U5");
  EXPECT_EQ(Narrow(SoftKey::Label(formula->keys[1])), "(N-1)");
  EXPECT_EQ(Narrow(SoftKey::Label(formula->keys[2])), "(N-2)");
  list->Move(list->Entry(), list->Cell(), EQ_MOVE_DOWN);  // U6(1)
  const int32_t entry = list->Entry(), cell = list->Cell();
  EXPECT_EQ(entry, 5);
  EXPECT_EQ(Narrow(SoftKey::Label(formula->keys[0])), "U6");
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
  bytes = static_cast<uint8_t*>(CAppInstance::StateForWrite(app_)) + SEQUENCE_DISPLAY_BYTES;
  EXPECT_EQ(bytes[0], entry);
  EXPECT_EQ(bytes[1], cell);
  // A fresh block's zero bytes leave the cursor on U1(1), the first formula.
  bytes[0] = bytes[1] = bytes[2] = 0;
  list = OpenSymbolic();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Entry(), 0);
  EXPECT_EQ(list->Cell(), 2);
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

// The N range takes positive integers only; "Seq Plot" is bit 0 of the plot type word, 0 again
// when the form is reset.
TEST_F(SequenceViews, PlotSetupNRangeAndSeqPlot) {
  const AppViewEntry& row = Row(APP_VIEW_PLOT_SETUP);
  ASSERT_EQ(row.openHook(&row), 1);
  auto* form = dynamic_cast<Cdialog*>(core->viewWindow);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->page->editFieldCount, 8u);
  ASSERT_EQ(form->page->choiceCount, 1u);
  EXPECT_EQ(Narrow(form->page->editFields[4].label.literal), "N Rng");
  EXPECT_EQ(Narrow(form->page->choices[0].label.literal), "Seq Plot");
  EXPECT_EQ(Text(form->state->editReals[5]), "24");  // Nmax from the app
  form->SelectItem(FORM_ITEM_EDIT, 4);
  form->StoreReal(bcdtest::Num("2.5"));
  EXPECT_EQ(Run(u"Nmin"), "1");
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  delete box;
  form->SelectItem(FORM_ITEM_EDIT, 5);
  form->StoreReal(IntToBcdValue(40));
  EXPECT_EQ(Run(u"Nmax"), "40");
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(1);
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), SEQUENCE_PLOT_TYPE), 1u);
  form->page->event(form, FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), SEQUENCE_PLOT_TYPE), 0u);
  EXPECT_EQ(form->state->choiceValues[0], 0u);
  row.leaveHook(nullptr);
  EXPECT_EQ(core->viewWindow, nullptr);
}

TEST_F(SequenceViews, SetupChecksAndRange) {
  CSequencePlotModel model;
  SetN("5", "3");
  EXPECT_EQ(model.ValidateSetup(0), TEXT_N_RANGE);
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
  EXPECT_EQ(model.DecorationFlags() & SEQUENCE_DECORATION_FLAGS, SEQUENCE_DECORATION_FLAGS);
  EXPECT_EQ(model.PlotHelpTopic(), 433);
}

TEST_F(SequenceViews, NothingCheckedOpensWithoutCurves) {
  Run(u"U1:=\"N\"");  // stored, not checked
  CSequencePlotModel* model = Open();
  EXPECT_EQ(model->list.count, 0);
  EXPECT_EQ(model->viewMenu, Grapher::PlotCaptionSet(0, false, false));
  EXPECT_EQ(model->mainSketch, nullptr);
  EXPECT_NE(model->overlay, nullptr);  // the message over the plot
}

TEST_F(SequenceViews, EvaluatorsAndItemValues) {
  Run(u"U1:={\"0.5*U1(N-1)+1\",0}");
  Run(u"U2:=\"N^2\"");
  Run(u"CHECK(2)");
  CSequencePlotModel* model = Open();
  ASSERT_EQ(model->list.count, 1);  // U2 only
  BcdReal x, y;
  model->CurveEvaluatorOf(0)->Evaluate(IntToBcdValue(3), &x, &y);
  EXPECT_EQ(Text(x), "3");
  EXPECT_EQ(Text(y), "9");
  Run(u"CHECK(1)");
  SetStateWordAt(CAppInstance::StateForWrite(app_), SEQUENCE_PLOT_TYPE, 1);
  model->RebuildList(nullptr, StateWordAt(CAppInstance::State(app_), EQ_CHECK_WORD));
  ASSERT_EQ(model->list.count, 2);
  model->CurveEvaluatorOf(0)->Evaluate(IntToBcdValue(3), &x, &y);  // U1 now comes first
  EXPECT_EQ(Text(x), "1.5");
  EXPECT_EQ(Text(y), "1.5");
  model->EvaluateItem(&y, 1, IntToBcdValue(4), nullptr);
  EXPECT_EQ(Text(y), "16");
  model->EvaluateItem(&y, 2, IntToBcdValue(4), nullptr);  // beyond the plotted items
  EXPECT_TRUE(BcdIsUndefined(&y));
  EXPECT_EQ(model->CheckedSequences(), 0b11u);
}

TEST_F(SequenceViews, AutoscaleTakesThePlottedPoints) {
  Run(u"U1:=\"N^2\"");
  Run(u"CHECK(1)");
  CSequencePlotModel* model = Open();
  Grapher::AutoscaleResult r;
  ASSERT_EQ(Grapher::AutoscaleCollect(model, -1, &r), 0);
  EXPECT_EQ(Text(r.x.min), "1");
  EXPECT_EQ(Text(r.x.max), "24");
  EXPECT_EQ(Text(r.y.min), "1");
  EXPECT_EQ(Text(r.y.max), "576");
}

TEST_F(SequenceViews, TraceFollowsTheTracedSequence) {
  Run(u"U1:=\"N\"");
  Run(u"U3:=\"10*N\"");
  Run(u"CHECK(3)");
  CSequencePlotModel* model = Open();
  ASSERT_NE(model->mainSketch, nullptr);
  model->SetTracing(1, 1);
  model->SelectItem(0);  // the list's only item: U3
  core->lastTracedX = IntToBcdValue(4);
  model->mainSketch->RetraceColumn();
  EXPECT_EQ(Text(model->traceY), "40");
}

TEST_F(SequenceViews, TableCellsFollowTheRecurrence) {
  Run(u"U1:={\"0.5*U1(N-1)+1\",0}");
  Run(u"CHECK(1)");
  const std::vector<std::string> oracle = OracleTerms(8);
  ASSERT_EQ(oracle.size(), 8u);
  ASSERT_EQ(Row(APP_VIEW_NUMERIC).openHook(&Row(APP_VIEW_NUMERIC)), 1);
  auto* view = dynamic_cast<CNumView*>(core->numWindow);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->flags & NUMVIEW_INTEGER, 0u);
  ASSERT_EQ(view->DataColumnCount(), 1);
  EXPECT_EQ(Narrow(view->DataColumnHeader(0)), "U1");
  for (int n = 1; n <= 8; ++n) {
    BcdReal cell, index = IntToBcdValue(n);
    EXPECT_EQ(view->CellValue(&cell, 0, &index, nullptr), 0) << n;
    EXPECT_EQ(Text(cell), oracle[size_t(n - 1)]) << n;
  }
  Row(APP_VIEW_NUMERIC).leaveHook(nullptr);
  // The split table reads the same terms.
  CSequencePlotModel* model = Open(7);
  ASSERT_NE(model->table, nullptr);
  BcdReal y;
  model->EvaluateItem(&y, 0, IntToBcdValue(8), nullptr);
  EXPECT_EQ(Text(y), oracle[7]);
}

}  // namespace
}  // namespace functiontest

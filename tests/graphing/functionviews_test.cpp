// The Function app's twelve views through their rows' hooks, each opened and closed in turn (the
// plot fifty times), the Numeric view's cells against a decimal table, and the Plot Setup form's
// refusal of a tick that is not positive.
#include <fstream>
#include <string>

#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionviews.h"
#include "core/memory.h"
#include "eqw/views/equationlist.h"
#include "function_test_fixture.h"
#include "numbers/valueconversions.h"
#include "tests/support/oracle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/numview.h"

namespace functiontest {
namespace {

class FunctionViews : public FunctionAppTest {
 protected:
  const AppViewEntry& Row(int32_t view) const { return app_->header.record->views[view]; }
  // The row's open hook, then its leave hook as the view switch runs them.
  int32_t OpenAndClose(int32_t view) {
    const AppViewEntry& row = Row(view);
    if (!row.openHook) return -1;
    const int32_t opened = row.openHook(&row);
    if (row.leaveHook) row.leaveHook(nullptr);
    // A view that went on to the Plot view (the presets) leaves that one too.
    if (core->plotModel) LeavePlotView(nullptr);
    return opened;
  }
};

TEST_F(FunctionViews, EveryViewOpensAndCloses) {
  DefineTwo();
  const AppViewEntry* rows = app_->header.record->views;
  ASSERT_EQ(app_->header.record->viewCount, 12u);
  for (int32_t view = 0; view < 12; ++view) {
    SCOPED_TRACE(view);
    EXPECT_NE(rows[view].openHook, nullptr);
    EXPECT_EQ(rows[view].viewIndex, view);
  }
  // Row 8 (Autoscale) asks for the Plot view through the view switch, a recording double here.
  EXPECT_NE(OpenAndClose(8), -1);
  for (int32_t view : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) {
    SCOPED_TRACE(view);
    EXPECT_EQ(OpenAndClose(view), 1);
    EXPECT_EQ(core->plotModel, nullptr);
    EXPECT_EQ(core->viewWindow, nullptr);
  }
  // The views each make what the app shows.
  Row(0).openHook(&Row(0));
  EXPECT_NE(dynamic_cast<CEQList*>(core->viewWindow), nullptr);
  Row(0).leaveHook(nullptr);
  Row(7).openHook(&Row(7));
  ASSERT_NE(core->plotModel, nullptr);
  EXPECT_NE(core->plotModel->mainSketch, nullptr);
  EXPECT_NE(core->plotModel->table, nullptr);  // the Function split table
  EXPECT_EQ(core->plotModel->list.count, 2);
  Row(7).leaveHook(nullptr);
  // Fifty plots opened and closed leave no block behind (LSan in the sanitizer build).
  for (int i = 0; i < 50; ++i) EXPECT_EQ(OpenAndClose(APP_VIEW_PLOT), 1);
}

TEST_F(FunctionViews, TheNumericViewShowsTheCheckedFunctionsAsTheTableSays) {
  DefineTwo();
  Row(APP_VIEW_NUMERIC).openHook(&Row(APP_VIEW_NUMERIC));
  auto* view = dynamic_cast<ABCNumView*>(core->numWindow);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::u16string(view->DataColumnHeader(0)), u"F1");
  EXPECT_EQ(std::u16string(view->DataColumnHeader(1)), u"F2");
  std::string got;
  char16_t text[100];
  for (int32_t r = 0; r < 8; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      view->selectedRow = r;
      view->selectedColumn = c;
      view->SelectedText(text, 100);
      got += Narrow(text) + (c < 2 ? "|" : "\n");
    }
  }
  const std::string cases = testsupport::TempCaseFile("function-table");
  std::ofstream(cases) << "0 0.1 8\n";
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/graphing/oracles/function_table.py", cases);
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  EXPECT_EQ(got, oracle.output);
  std::remove(cases.c_str());
  Row(APP_VIEW_NUMERIC).leaveHook(nullptr);
}

TEST_F(FunctionViews, PlotSetupRefusesATickThatIsNotPositive) {
  const AppViewEntry& row = Row(APP_VIEW_PLOT_SETUP);
  ASSERT_EQ(row.openHook(&row), 1);
  auto* form = dynamic_cast<Cdialog*>(core->viewWindow);
  ASSERT_NE(form, nullptr);
  const FormPage* page = functionapp::FunctionPlotSetupPage();
  ASSERT_EQ(page->editFieldCount, 6u);
  const char* labels[6] = {"X Rng", "", "Y Rng", "", "X Tick", "Y Tick"};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Narrow(page->editFields[i].label.literal), labels[i]) << i;
  EXPECT_EQ(Narrow(page->editFields[4].helpText), "Enter horizontal tick spacing");
  // The fields show the app's window and ticks.
  const void* block = CAppInstance::State(app_);
  BcdReal one = IntToBcdValue(1), zero = IntToBcdValue(0), two = IntToBcdValue(2), x0 = StateReal(block, PLOT_XMIN);
  EXPECT_TRUE(BcdLessEqual(&form->state->editReals[0], &x0) && BcdLessEqual(&x0, &form->state->editReals[0]));
  EXPECT_TRUE(BcdLessEqual(&form->state->editReals[4], &one) && BcdLessEqual(&one, &form->state->editReals[4]));
  // X tick 0: refused with the message, the app keeps its tick and so does the field.
  form->SelectItem(FORM_ITEM_EDIT, 4);
  form->StoreReal(zero);
  EXPECT_EQ(Run(u"Xtick"), "1");
  EXPECT_TRUE(BcdLessEqual(&form->state->editReals[4], &one) && BcdLessEqual(&one, &form->state->editReals[4]));
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  delete box;
  EXPECT_EQ(Narrow(functionapp::PlotSetupRefusal(4, &zero)), "X tick must be positive");
  EXPECT_EQ(Narrow(functionapp::PlotSetupRefusal(5, &zero)), "Y tick must be positive");
  EXPECT_EQ(functionapp::PlotSetupRefusal(5, &two), nullptr);
  EXPECT_EQ(functionapp::PlotSetupRefusal(0, &zero), nullptr);  // ranges are not the form's to check
  // Y tick 2 and X max 20 reach the app.
  form->SelectItem(FORM_ITEM_EDIT, 5);
  form->StoreReal(two);
  EXPECT_EQ(Run(u"Ytick"), "2");
  form->SelectItem(FORM_ITEM_EDIT, 1);
  form->StoreReal(IntToBcdValue(20));
  EXPECT_EQ(Run(u"Xmax"), "20");
  row.leaveHook(nullptr);
  EXPECT_EQ(core->viewWindow, nullptr);
}

}  // namespace
}  // namespace functiontest

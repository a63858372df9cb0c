// The amortisation table and plot against the schedule written from the rules
// (tests/stats/oracles/finance_app.py): rows of groups, cells in any order, the plot's checks, its
// bars for a loan and for savings, its group size, the failed scale, its keys and its tap.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/framework/apprecord.h"
#include "finance_fixture.h"
#include "tests/support/oracle.h"
#include "ui/menubar/menubar.h"
#include "ui/services/viewswitch.h"

namespace financetest {
namespace {

using namespace financeapp;

struct OracleRow {
  std::string principal, interest, balance;
};

// "N I%YR PV PMT P/YR C/YR TIMING G PLACES" → the rows.
std::vector<OracleRow> Schedule(const std::string& problem) {
  const std::string file = testsupport::TempCaseFile("t7-table");
  std::ofstream(file) << problem << "\n";
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/finance_app.py", file, "table");
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<OracleRow> rows;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line) && line != "end";) {
    std::istringstream w(line);
    int k;
    OracleRow row;
    w >> k >> row.principal >> row.interest >> row.balance;
    rows.push_back(row);
  }
  return rows;
}

class FinanceViewsTest : public FinanceTest {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    if (HasFatalFailure()) return;
    InstallViewSwitch();
    core_->menuBar = BuildMenuBar();
  }
  void TearDown() override {
    LeaveFinancePlot(nullptr);
    LeaveTvmForm(nullptr);
    delete core_->menuBar;
    core_->menuBar = nullptr;
    FinanceTest::TearDown();
  }
  void Problem(const char* n, const char* iyr, const char* pv, const char* pmt) {
    Set(SLOT_N, n);
    Set(SLOT_IYR, iyr);
    Set(SLOT_PV, pv);
    Set(SLOT_PMT, pmt);
  }
  const AppViewEntry* Row(int32_t view) const { return &app_->header.record->views[view]; }
  // The view row opened as the framework opens it.
  void Switch(int32_t view) { CalcState::SwitchViewAction(core_.get(), Row(view)); }
};

TEST_F(FinanceViewsTest, TheTableShowsTheScheduleGroupByGroup) {
  Problem("360", "6", "100000", "-599.550525153");
  const std::vector<OracleRow> want = Schedule("360 6 100000 -599.550525153 12 12 1 12 2");
  ASSERT_EQ(want.size(), 30u);
  Switch(APP_VIEW_NUMERIC);
  ASSERT_EQ(OpenAmortisation(), 1);
  CAmortView* view = OpenedAmortView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RowCount(), 30);
  EXPECT_EQ(Narrow(view->TitleText()), "Amortization");
  EXPECT_EQ(view->DataColumnCount(), 3);
  EXPECT_EQ(Narrow(view->DataColumnHeader(0)) + "," + Narrow(view->DataColumnHeader(1)) + "," +
                Narrow(view->DataColumnHeader(2)),
            "Principal,Interest,Balance");
  EXPECT_EQ(Slot(SLOT_PLACES), "2");  // the digits of the app's Fixed 2
  // Cells asked as a view may ask them: a row's balance before its principal, rows out of order,
  // one row twice.
  std::vector<int32_t> order;
  for (int32_t k = 29; k >= 0; k -= 3) order.push_back(k);
  for (int32_t k = 0; k < 30; ++k) order.push_back(k);
  order.push_back(7);
  for (int32_t k : order) {
    const BcdReal group = IntToBcdValue(k + 1);
    BcdReal cells[3];
    for (int32_t column : {2, 0, 1}) ASSERT_EQ(view->CellValue(&cells[column], column, &group, nullptr), 0);
    EXPECT_EQ(Text(cells[0]), want[size_t(k)].principal) << "row " << k;
    EXPECT_EQ(Text(cells[1]), want[size_t(k)].interest) << "row " << k;
    EXPECT_EQ(Text(cells[2]), want[size_t(k)].balance) << "row " << k;
  }
  // The last row computed is in slots 9 and 10; the loan is untouched.
  // (row 7 asked again came from the row's first computation; 28 was the last one computed).
  EXPECT_EQ(Slot(SLOT_PRINCIPAL), want[28].principal);
  EXPECT_EQ(Slot(SLOT_INTEREST), want[28].interest);
  EXPECT_EQ(Slot(SLOT_PV), "100000");
  // No row past the last, nor before the first.
  BcdReal out;
  const BcdReal past = IntToBcdValue(31), before = IntToBcdValue(0);
  EXPECT_NE(view->CellValue(&out, 0, &past, nullptr), 0);
  EXPECT_NE(view->CellValue(&out, 0, &before, nullptr), 0);
}

TEST_F(FinanceViewsTest, AShortLastGroupCoversOnlyWhatIsLeft) {
  Problem("13", "6", "10000", "-800");
  const std::vector<OracleRow> want = Schedule("13 6 10000 -800 12 12 1 12 2");
  ASSERT_EQ(want.size(), 2u);
  Switch(APP_VIEW_NUMERIC);
  ASSERT_EQ(OpenAmortisation(), 1);
  CAmortView* view = OpenedAmortView();
  ASSERT_EQ(view->RowCount(), 2);
  for (int32_t k : {1, 0}) {
    const AmortRow& row = view->Row(k);
    EXPECT_EQ(Text(row.principal), want[size_t(k)].principal);
    EXPECT_EQ(Text(row.interest), want[size_t(k)].interest);
    EXPECT_EQ(Text(row.balance), want[size_t(k)].balance);
  }
}

TEST_F(FinanceViewsTest, TheTableGoesBackToTheFormByItsKeys) {
  Problem("24", "6", "1000", "-44.32");
  Switch(APP_VIEW_NUMERIC);
  Cdialog* form = TvmForm();
  ASSERT_NE(form, nullptr);
  for (int way = 0; way < 3; ++way) {
    ASSERT_EQ(OpenAmortisation(), 1);
    CAmortView* view = OpenedAmortView();
    EXPECT_EQ(desktop_->GetFocus(0), view);
    if (way == 0) {
      EXPECT_EQ(Key(view, 46), 1);
    }
    if (way == 1) {
      EXPECT_EQ(Key(view, 4), 1);
    }
    if (way == 2) {
      EXPECT_EQ(Narrow(SoftKey::Label(core_->menuBar->KeySet().keys[4])), "TVM");
      EXPECT_EQ(core_->menuBar->PressKey(4), 1);
    }
    EXPECT_EQ(OpenedAmortView(), nullptr) << way;
    EXPECT_EQ(desktop_->GetFocus(0), form) << way;
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(Narrow(SoftKey::Label(core_->menuBar->KeySet().keys[4])), "Amort");  // the form's keys again
  }
  // Leaving the form closes a table left open over it.
  ASSERT_EQ(OpenAmortisation(), 1);
  Switch(APP_VIEW_PLOT);
  EXPECT_EQ(OpenedAmortView(), nullptr);
  EXPECT_EQ(TvmForm(), nullptr);
}

TEST_F(FinanceViewsTest, ThePlotOpensOnlyOnAValidProblem) {
  const struct {
    const char* n;
    const char* iyr;
    const char* ppyr;
    const char* message;  // "" opens
  } cases[] = {
      {"2.5", "6", "12", "Error: Invalid N"},  {"0", "6", "12", "Error: Invalid N"},
      {"360", "-100", "12", "Error: Invalid I%"}, {"360", "-99.5", "12", ""},
      {"360", "6", "0", "Error: Invalid P/YR"},
  };
  for (const auto& c : cases) {
    Problem(c.n, c.iyr, "100000", "-599.55");
    Set(SLOT_PPYR, c.ppyr);
    Switch(APP_VIEW_PLOT);
    EXPECT_EQ(TakeMessage(), c.message) << c.n << " " << c.iyr << " " << c.ppyr;
    EXPECT_EQ(OpenedFinancePlot() != nullptr, c.message[0] == 0);
    Switch(APP_VIEW_NUMERIC);
  }
}

TEST_F(FinanceViewsTest, TheLoanPlotShowsEachYearsPrincipalInItsPayments) {
  Problem("360", "6", "100000", "-599.550525153");
  const std::vector<OracleRow> want = Schedule("360 6 100000 -599.550525153 12 12 1 12 2");
  Switch(APP_VIEW_PLOT);
  CFinancePlot* plot = OpenedFinancePlot();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(TakeMessage(), "");
  EXPECT_TRUE(plot->loan);
  EXPECT_EQ(plot->groupSize, 12);
  ASSERT_EQ(plot->BarCount(), 30);
  EXPECT_EQ(plot->barWidth, 10);  // 320 / 30
  ASSERT_GT(plot->plotHeight, 100);
  // Pixels per unit: one group's payments fill the bar.
  const double scale = plot->plotHeight / -599.550525153 / 12;
  EXPECT_NEAR(std::stod(Text(plot->scale)), scale, 1e-12);
  int32_t lastEnd = -1;
  for (int32_t i = 0; i < 30; ++i) {
    const FinanceBar& bar = plot->bars[size_t(i)];
    EXPECT_EQ(bar.first, 12 * i + 1);
    EXPECT_EQ(bar.last, 12 * i + 12);
    EXPECT_EQ(Text(bar.amount), want[size_t(i)].principal) << i;
    EXPECT_EQ(Text(bar.interest), want[size_t(i)].interest) << i;
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.upperEnd, int32_t(scale * std::stod(want[size_t(i)].principal))) << i;
    EXPECT_GE(bar.upperEnd, lastEnd);  // the principal part grows year by year
    lastEnd = bar.upperEnd;
  }
  // The last bar is nearly all principal.
  EXPECT_GE(plot->bars.back().upperEnd, plot->plotHeight * 9 / 10);
}

TEST_F(FinanceViewsTest, TheSavingsPlotShowsTheBalanceWithTheInterestOnTop) {
  Problem("120", "5", "0", "-100");
  const std::vector<OracleRow> want = Schedule("120 5 0 -100 12 12 1 12 2");
  Switch(APP_VIEW_PLOT);
  CFinancePlot* plot = OpenedFinancePlot();
  ASSERT_NE(plot, nullptr);
  EXPECT_FALSE(plot->loan);
  ASSERT_EQ(plot->BarCount(), 10);
  EXPECT_EQ(plot->barWidth, 32);
  // Scaled by the future value, 15528.2279446.
  const double scale = plot->plotHeight / 15528.2279446;
  EXPECT_NEAR(std::stod(Text(plot->scale)), scale, 1e-13);
  for (int32_t i = 0; i < 10; ++i) {
    const FinanceBar& bar = plot->bars[size_t(i)];
    const double balance = -std::stod(want[size_t(i)].balance), interest = std::stod(want[size_t(i)].interest);
    EXPECT_EQ(std::stod(Text(bar.amount)), balance) << i;
    EXPECT_EQ(Text(bar.interest), want[size_t(i)].interest) << i;
    const int32_t top = plot->plotHeight - int32_t(scale * balance);
    EXPECT_EQ(bar.top, top) << i;
    EXPECT_EQ(bar.upperEnd, top + int32_t(scale * interest)) << i;
  }
  // The last bar stands for the whole future value.
  EXPECT_LE(plot->bars.back().top, 1);
}

TEST_F(FinanceViewsTest, ManyPaymentsGrowTheGroupUntilTheBarsAreWideEnough) {
  const struct {
    const char* n;
    const char* ppyr;
    int32_t group, width;
  } cases[] = {
      {"3600", "12", 48, 4},  // 300 years: 24 and 36 a bar still give bars of 2 and 3 pixels
      {"1200", "12", 24, 6},  // a year a bar would be 3 pixels
      {"360", "12", 12, 10},
      {"100", "1", 2, 6},
      {"1000", "1", 13, 4},   // 77 bars
  };
  for (const auto& c : cases) {
    Problem(c.n, "6", "100000", "-600");
    Set(SLOT_PPYR, c.ppyr);
    Set(SLOT_CPYR, c.ppyr);
    Switch(APP_VIEW_PLOT);
    CFinancePlot* plot = OpenedFinancePlot();
    ASSERT_NE(plot, nullptr);
    TakeMessage();
    EXPECT_EQ(plot->groupSize, c.group) << c.n;
    EXPECT_EQ(plot->barWidth, c.width) << c.n;
    Switch(APP_VIEW_NUMERIC);
  }
}

TEST_F(FinanceViewsTest, NothingSavedAndNothingPaidShowsAMessageAndNoBars) {
  Problem("120", "5", "0", "0");
  Switch(APP_VIEW_PLOT);
  CFinancePlot* plot = OpenedFinancePlot();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->plotHeight, -1);
  EXPECT_EQ(plot->BarCount(), 0);
  EXPECT_EQ(Key(plot, 8), 1);  // keys on an empty plot do nothing
  EXPECT_EQ(TakeMessage(), "Error: No solution");
  // Closing the message went back to the Numeric view.
  EXPECT_EQ(core_->viewAction, Row(APP_VIEW_NUMERIC));
  EXPECT_NE(TvmForm(), nullptr);
  EXPECT_EQ(OpenedFinancePlot(), nullptr);
}

TEST_F(FinanceViewsTest, KeysAndTapsSelectABar) {
  Problem("360", "6", "100000", "-599.550525153");
  Switch(APP_VIEW_PLOT);
  CFinancePlot* plot = OpenedFinancePlot();
  ASSERT_NE(plot, nullptr);
  const struct {
    uint8_t key;
    int32_t selected;
  } keys[] = {{7, 0}, {8, 1}, {8, 2}, {59, 29}, {8, 29}, {7, 28}, {58, 0}, {7, 0}, {110, 29}, {109, 0}};
  for (const auto& k : keys) {
    EXPECT_EQ(Key(plot, k.key), 1);
    EXPECT_EQ(plot->selected, k.selected) << int(k.key);
  }
  const struct {
    int32_t x;
    int32_t selected;
  } taps[] = {{0, 0}, {25, 2}, {299, 29}, {305, 29}, {9, 0}, {319, 0}};
  for (const auto& t : taps) {
    WindowEvent e;
    e.type = EVENT_TAP;
    e.words[0] = PackPoint(t.x, 100);
    plot->OnPointer(&e, 0);
    EXPECT_EQ(plot->selected, t.selected) << t.x;
  }
}

}  // namespace
}  // namespace financetest

// The interval self-test report: its values against exact arithmetic, the agreement markers with
// working and with broken rounding, the page keys and closing, and page 2 as a picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "apps/framework/implicit/iareport.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/implicitservices.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "tests/support/oracle.h"
#include "window_fixture.h"

namespace {

class IaReportTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
  }
  // Where the computed value and the expected one part, by the report's own comparison;
  // BIT_MARKER_NONE stands for agreement.
  static int32_t Marker(const IaReportEntry& e) {
    DecomposedDouble value;
    SplitDouble(&value, e.value);
    return BitCompareMarker(value, ExpectedAsDecomposed(e.expected));
  }
  // Sends one key straight to the report and demands the answer 1 even for keys that change
  // nothing.
  static void Key(CIAReport* report, uint8_t key) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = key;
    EXPECT_EQ(report->OnKey(&e), 1);
  }
};

TEST_F(IaReportTest, ThePagesAgainstExactArithmetic) {
  const std::string file = testsupport::TempCaseFile("interval-report");
  {
    // The inner scope closes the file, so everything is written out before the oracle reads it.
    std::ofstream out(file);
    for (int32_t page = 0; page < IA_REPORT_PAGES; ++page) {
      IaReportEntry entries[IA_REPORT_ENTRIES];
      IAReportPageEntries(page, entries);
      for (int32_t i = 0; i < IA_REPORT_ENTRIES; ++i) {
        const IaReportEntry& e = entries[i];
        char line[160];
        // %a writes the double exactly, so the oracle judges the very bits the page shows and not
        // a rounded decimal.
        std::snprintf(line, sizeof line, "%d %s %a %c %d %llx\n", page, std::string(e.name, e.name + std::char_traits<char16_t>::length(e.name)).c_str(),
                      e.value, char(e.expected.sign[0]), e.expected.exponent, (unsigned long long)e.expected.significand);
        out << line;
        // The first two entries of page 0 carry no marker, so they are left out of the marker
        // check but still go to the oracle.
        EXPECT_EQ(e.marked, !(page == 0 && i < 2));
        if (e.marked) EXPECT_EQ(Marker(e), BIT_MARKER_NONE) << page << " " << i;
      }
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/interval_report.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The count is a fixed text here, so a change in the number of pages or entries has to be
  // followed in it.
  EXPECT_EQ(r.output, "ok 40\n");
}

TEST_F(IaReportTest, RoundingToNearestShowsOnPageTwo) {
  // The switch outlives the call, so it is turned back as soon as the page is computed; otherwise
  // later tests would run without directed rounding.
  SetDirectedRoundingDisabled(true);
  IaReportEntry entries[IA_REPORT_ENTRIES];
  IAReportPageEntries(2, entries);
  SetDirectedRoundingDisabled(false);
  int32_t lowest = BIT_MARKER_NONE;
  // The test relies on a disagreeing entry having a marker below BIT_MARKER_NONE, so a single one
  // pulls the minimum down.
  for (const IaReportEntry& e : entries) lowest = std::min(lowest, Marker(e));
  EXPECT_LT(lowest, BIT_MARKER_NONE);
  // Nearest gives …5555 for the upper bound of 1/3 where …5556 is right: they part at bit 51.
  EXPECT_EQ(Marker(entries[7]), BIT_ROW_PITCH * 51 + BIT_ROW_FIRST_X);
}

TEST_F(IaReportTest, KeysTurnThePagesAndKey4Closes) {
  CIAReport* report = OpenIAReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(desktop->GetFocus(0), report);
  EXPECT_EQ(report->page, 0);
  EXPECT_TRUE(report->HasFlag(WINDOW_REDRAW));
  report->Paint();
  EXPECT_FALSE(report->HasFlag(WINDOW_REDRAW));
  struct Step {
    uint8_t key;
    int32_t page;
  };
  // Each step starts on the page the step before left. Key 7 wraps from 0 to 4 and key 8 from 4 to
  // 0; 45 goes back from 0 to 4 and later from 1 to 0, while 49 and 50 go forward from 4 to 0 and
  // on to 1. Key 12 is accepted but leaves the page alone.
  for (const Step& s : {Step{7, 4}, Step{8, 0}, Step{8, 1}, Step{19, 0}, Step{45, 4}, Step{49, 0}, Step{50, 1},
                        Step{45, 0}, Step{12, 0}}) {
    Key(report, s.key);
    EXPECT_EQ(report->page, s.page) << int(s.key);
    if (s.key != 12) EXPECT_TRUE(report->HasFlag(WINDOW_REDRAW));
    // Painting clears the redraw flag, so the flag seen in the next round was set by that round's
    // key.
    report->Paint();
  }
  // Cleared first, so that the flag found below can only come from closing the report.
  desktop->SetFlags(WINDOW_REDRAW, 0);
  Key(report, 4);
  // After key 4 the pointer is only compared, not followed, since the report is closed.
  EXPECT_NE(desktop->GetFocus(0), report);
  EXPECT_TRUE(desktop->HasFlag(WINDOW_REDRAW));
  // The code needs two minus signs (U+2212) in front; the same text with one must not open the
  // report.
  EXPECT_TRUE(OpensIAReport(u"\u2212\u2212X<Y"));
  EXPECT_FALSE(OpensIAReport(u"\u2212X<Y"));
}

TEST_F(IaReportTest, PageTwoOnTheDesktop) {
  CIAReport* report = OpenIAReport();
  ASSERT_NE(report, nullptr);
  // Two presses lead from page 0, where a report opens, to page 2.
  Key(report, 8);
  Key(report, 8);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a7-report-p2.png"), "");
  // The hash covers the desktop as painted, so an intended change of the drawing needs a new
  // value, checked by eye against the written picture.
  EXPECT_EQ(RootHash(desktop), 0x43c2c557u) << "picture: " << PicturePath("a7-report-p2.png");
  Key(report, 4);
}

}  // namespace

namespace {

// The firmware's start-up gives the plot window's key 18 the report code and the report.
TEST_F(IaReportTest, StartUpGivesThePlotKeyTheReport) {
  // A copy, not a reference: the installation below changes the shared table, and the last line
  // puts this copy back for the tests that follow.
  const Grapher::PlotToolOperations before = Grapher::PlotTools();
  InstallIntervalPrograms();
  const Grapher::PlotToolOperations& tools = Grapher::PlotTools();
  ASSERT_NE(tools.reportCode, nullptr);
  EXPECT_TRUE(OpensIAReport(tools.reportCode));
  ASSERT_NE(tools.openReport, nullptr);
  tools.openReport(nullptr);
  // The opened report is found through the focus, so this also checks that it took the focus.
  auto* report = dynamic_cast<CIAReport*>(desktop->GetFocus(0));
  ASSERT_NE(report, nullptr);
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = 4;
  report->OnKey(&e);
  Grapher::InstallPlotToolOperations(before);
}

}  // namespace

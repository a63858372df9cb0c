// The app variables' fixture with the Spreadsheet installed and current: language lines run
// through the real parser and interpreter; the test ends with every 16- and 64-byte block given
// back.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellrecords.h"
#include "apps/stats/spreadsheet/cellstore.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "appvars_fixture.h"
#include "framework_test_support.h"
#include "language/languageservices.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/values.h"
#include "runner/langrunner.h"

namespace sheettest {

class SheetTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    // The record's hooks and the default block first: the app list writes the default files.
    InstallAppsStartup();
    spreadsheet::InstallSpreadsheetApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    app_ = MakeCurrent(u"Spreadsheet");
    ASSERT_NE(app_, nullptr);
    ASSERT_NE(Cells(), nullptr);
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    if (Cells()) spreadsheet::ClearSheet(Cells());
    AppVarsTest::TearDown();
  }

  spreadsheet::CSpreadsheetCells* Cells() { return spreadsheet::CellsOf(app_); }
  static std::string Run(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  // The text parsed with the app current (its references bound by the identifier callback).
  static CalcValue* Parse(const std::u16string& text) {
    const char16_t* at = nullptr;
    CalcValue* v = ParseText(text.c_str(), &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_EQ(at, nullptr) << Narrow(text);
    return v;
  }

 public:
  static std::string Narrow(const std::u16string& s) { return appvarstest::Narrow(s); }

 protected:
  CAppInstance* app_ = nullptr;
};

}  // namespace sheettest

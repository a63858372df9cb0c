// The built-in apps listed in a core object with the Spreadsheet installed and current, language
// lines run through the real parser and interpreter; the test ends with every 16- and 64-byte
// block given back.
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
#include "framework_test_support.h"
#include "language/languageservices.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/values.h"
#include "runner/langrunner.h"

namespace sheettest {

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-sheet-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    spreadsheet::InstallSpreadsheetApp();
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    RebuildAppList();
    app_ = FindAppInstance(core_.get(), u"Spreadsheet");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core_.get(), app_, 0);
    ASSERT_NE(Cells(), nullptr);
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    spreadsheet::ClearSheet(Cells());
    ValuePoolCounts end = GetValuePoolCounts();
    EXPECT_EQ(end.pool16InUse, start_.pool16InUse) << "16-byte blocks left behind";
    EXPECT_EQ(end.pool64InUse, start_.pool64InUse) << "64-byte blocks left behind";
    frameworktest::DestroyAppList(core_.get());
    gCalcState = nullptr;
    core_.reset();
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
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
  static std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : c == 0x2212 ? '-' : '?');
    return out;
  }

 protected:
  std::filesystem::path flash_;
  std::unique_ptr<CalcState> core_;
  CAppInstance* app_ = nullptr;
  ParserServices parser_{};
  PrintServices print_{};
  ValuePoolCounts start_{};
};

}  // namespace sheettest

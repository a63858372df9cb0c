// A fresh flash folder, the built-in apps listed in a core object behind gCalcState, the
// language's and the app variables' services installed; the test ends with every 16- and 64-byte
// block it took given back.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"
#include "framework_test_support.h"
#include "runner/langrunner.h"

namespace appvarstest {

class AppVarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-appvars-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    RebuildAppList();
    ASSERT_NE(core_->currentApp, nullptr);
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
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

  // The built-in instance of the app with that English name, made current (not started).
  CAppInstance* MakeCurrent(const char16_t* name) {
    CAppInstance* app = FindAppInstance(core_.get(), name);
    EXPECT_NE(app, nullptr);
    if (app) CalcState::SetCurrentApp(core_.get(), app, 0);
    return app;
  }
  static std::u16string Run(const std::u16string& line) { return RunLanguageLine(line); }
  // Locks exam feature n (the active exam block put in force).
  void LockFeature(uint32_t n) { frameworktest::LockExamFeature(core_.get(), n); }
  static uint32_t PlotFlags(CAppInstance* app) { return StateWord(CAppInstance::State(app), PLOT_FLAGS); }

  std::filesystem::path flash_;
  std::unique_ptr<CalcState> core_;
  ParserServices parser_{};
  PrintServices print_{};
  ValuePoolCounts start_{};
};

// UTF-16 to narrow text for comparisons and failure messages: the printer's minus sign (U+2212)
// becomes "-", any other unit above 127 "?".
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : c == 0x2212 ? '-' : '?');
  return out;
}

struct LineCase {
  const char16_t* line;
  const char16_t* result;
};

// The lines of one table run in order, each against its expected printed result.
inline void RunCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) EXPECT_EQ(Narrow(RunLanguageLine(c.line)), Narrow(c.result)) << Narrow(c.line);
}

}  // namespace appvarstest

// The Function app current on the test desktop, with its commands and views installed: the
// fixture of the plot model's, the views' and the pictures' tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/graphing/function/functionapp.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "apps/graphing/function/functionservices.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "framework_test_support.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/vars.h"
#include "runner/langrunner.h"
#include "window_fixture.h"

namespace functiontest {

// Turns UTF-16 into text that can be compared with plain literals: ASCII passes through, the minus
// sign U+2212 becomes '-', and any other unit becomes '?', so "←Plot" gives "?Plot" and a
// surrogate pair gives two marks.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : c == 0x2212 ? '-' : '?');
  return out;
}
// A null pointer reads as the empty string.
inline std::string Narrow(const char16_t* s) { return Narrow(std::u16string(s ? s : u"")); }

class FunctionAppTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-function-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    // Both service tables are copied before InstallLanguageServices, so that TearDown can put back
    // what was current before the test.
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    InstallEquationTemplate();
    functionapp::InstallFunctionApp();
    Grapher::InstallAnalysisTools();
    UseCore();
    RebuildAppList();
    // The lookup needs the list just rebuilt, and SetCurrentApp below needs its result; a failed
    // assertion leaves SetUp at once.
    app_ = FindAppInstance(core.get(), u"Function");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    Grapher::InstallDescriptorPlotItems();
  }
  void TearDown() override {
    // Takes a model the test left open; deleting null does nothing. A test that deletes its own
    // model relies on this pointer no longer naming it.
    delete core->plotModel;
    // The plot's leave stores the trace point as the user variables X and Y.
    while (core->userVariableCount > 0) DeleteUserVariable(core.get(), core->userVariableCount - 1);
    // A test may have installed a table that is a local of its own body, which has ended by now.
    functionapp::SetFunctionServices(nullptr);
    Grapher::InstallPlotListBuilder(nullptr);
    frameworktest::DestroyAppList(core.get());
    WindowTest::TearDown();
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
  }
  static std::string Run(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  // F1 = X^2-4 and F2 = SIN(X) (checked as asked), labels off.
  void DefineTwo(bool checkSecond = true) {
    // The answers of these lines are dropped, so a refused definition shows only in the test's
    // later checks.
    Run(u"F1:=\"X^2-4\"");
    Run(u"F2:=\"SIN(X)\"");
    Run(u"CHECK(1)");
    if (checkSecond) Run(u"CHECK(2)");
    Run(u"Labels:=0");
  }
  // The caller deletes the returned model, as the tests do before opening the next, or leaves it
  // to TearDown.
  functionapp::CFunctionPlotModel* Open(uint32_t mode = 0) {
    auto* model = new functionapp::CFunctionPlotModel();
    functionapp::InstallFunctionPlotModel(core.get(), model, mode);
    return model;
  }

  std::filesystem::path flash_;
  ParserServices parser_{};
  PrintServices print_{};
  CAppInstance* app_ = nullptr;
};

}  // namespace functiontest

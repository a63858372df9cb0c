// The core object the CAS tests of the apps share: the built-in apps over a flash folder of its
// own, the language's, the app variables' and the CAS bridge's services installed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/printer/printer.h"
#include "language_test_util.h"
#include "numbers/vars.h"
#include "platform/mirel/mirel_host.h"
#include "runner/langrunner.h"

namespace casappstest {

using langtest::ToUtf8;

// One core object for the whole program, as on the device (it keeps the CAS context), made on
// first use; its flash folder goes when the program ends.
struct SharedCore {
  SharedCore() {
    flash = std::filesystem::temp_directory_path() / ("devicefw-casapps-" + std::to_string(::getpid()));
    std::filesystem::remove_all(flash);
    Enter();
    FileStoreReset();
    core = new CalcState;
    gCalcState = core;
    CasClaimCurrentThread();
    RebuildAppList();
  }
  ~SharedCore() { std::filesystem::remove_all(flash); }
  // Its flash folder and the services, which other suites of the program set their own way.
  void Enter() const {
    EXPECT_TRUE(mirel::host::SetFlashFolder(flash.string()));
    InstallAppsStartup();
    InstallAppVariables();
    InstallCasBridge();
  }
  std::filesystem::path flash;
  CalcState* core = nullptr;
};

// Each test makes the app it needs current and leaves no user variable, no CAS variable and no
// value block behind.
class CasApps : public langtest::LanguageTest {
 protected:
  void SetUp() override {
    static SharedCore shared;
    LanguageTest::SetUp();
    shared.Enter();
    core_ = shared.core;
    gCalcState = core_;
    MakeCurrent(u"Function");
  }
  void TearDown() override {
    while (core_->userVariableCount > 0) DeleteUserVariable(core_, 0);
    CasPurgeVariables();
    MakeCurrent(u"Function");
    LanguageTest::TearDown();
  }

  CAppInstance* App(const char16_t* name) { return FindAppInstance(core_, name); }
  void MakeCurrent(const char16_t* name) {
    CAppInstance* app = App(name);
    ASSERT_NE(app, nullptr) << ToUtf8(name);
    CalcState::SetCurrentApp(core_, app, 0);
  }
  static std::string Run(const char16_t* line) { return ToUtf8(RunLanguageLine(line)); }
  // Each line and the text it must give, in order.
  struct Line {
    const char16_t* line;
    const char* want;
  };
  static void ExpectLines(std::initializer_list<Line> lines) {
    for (const Line& l : lines) EXPECT_EQ(Run(l.line), l.want) << ToUtf8(l.line);
  }
  static std::string Text(const CalcValue* value) {
    char16_t* text = ObjectToText(value, -1, -1, -1);
    std::string s = text ? ToUtf8(text) : "<null>";
    MemFree(text);
    return s;
  }

  CalcState* core_ = nullptr;
};

}  // namespace casappstest

// The one-variable statistics app installed and current over the app variables' fixture: its
// columns, analyses, results and commands through whole language lines.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "appvars_fixture.h"

namespace stat1vartest {

using appvarstest::Narrow;

class Stat1VarTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallAppsStartup();
    Statistics1Var::InstallStatistics1VarApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    InstallEquationTemplate();
    app_ = MakeCurrent(u"Zevuruzuro 1Riv");
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    // The definitions and columns the test made are given back before the blocks are counted.
    for (const char16_t* name : {u"Zevuruzuro 1Riv", u"Zirudurozi 2Rev"}) {
      CAppInstance* app = FindAppInstance(core_.get(), name);
      if (app && app->header.state && app->header.state != CAppInstance::DefaultState(app))
        EquationReleaseBlock(EquationLayoutOf(app), app->header.state);
    }
    AppVarsTest::TearDown();
  }
  static std::string Line(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  void* State() { return CAppInstance::State(app_); }
  uint32_t Flags() { return StateWordAt(State(), statistics::STAT_FLAGS_WORD); }
  statistics::StatColumnRef Ref(int32_t a, uint32_t app = statistics::STAT1VAR_APP) {
    CAppInstance* instance = app == statistics::STAT1VAR_APP ? app_ : two_;
    return statistics::ReadStatColumnRef(CAppInstance::State(instance), *statistics::StatLayoutOf(app), a);
  }

  CAppInstance* app_ = nullptr;
  CAppInstance* two_ = nullptr;
};

}  // namespace stat1vartest

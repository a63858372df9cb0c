// The app fixture with a desktop, a timer list and a message queue, so that the solver apps'
// forms can be opened and sent events; the app of the test is current.
#pragma once

#include "apps/graphing/solverapps.h"
#include "appvars_fixture.h"
#include "frozen_desktop.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"
#include "ui/display/desktop.h"

namespace solvertest {

class SolverAppTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallSolverApps();
    AppVarsTest::SetUp();
    screen_.Open();
    desktop_ = screen_.desktop;
  }
  void TearDown() override {
    screen_.Close();
    // The home variables the solvers wrote hold values of the pools.
    for (int i = 0; i < 27; ++i) ValueSlotRelease(&core_->valueTable[VALUE_SLOT_REAL_FIRST + i]);
    for (const char16_t* name : {u"Linear Solver", u"Triangle Solver"})
      CAppInstance::Unload(FindAppInstance(core_.get(), name));
    AppVarsTest::TearDown();
  }
  static std::string Line(const std::u16string& line) { return appvarstest::Narrow(RunLanguageLine(line)); }

  frameworktest::FrozenDesktop screen_;
  CDesktop* desktop_ = nullptr;
};

}  // namespace solvertest

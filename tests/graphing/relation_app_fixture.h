// The relation app made current over the Function app's fixture: its views installed.
#pragma once

#include "apps/graphing/implicit/implicitviews.h"
#include "function_test_fixture.h"

namespace relationtest {

class RelationAppTest : public functiontest::FunctionAppTest {
 protected:
  void SetUp() override {
    FunctionAppTest::SetUp();
    implicitapp::InstallImplicitApp();
    app_ = FindAppInstance(core.get(), u"Razedevi Vivoduzo");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
  }
};

}  // namespace relationtest

// Making an app current: the old app's leave hook, the first instance when none is given, the
// settings handed to the CAS, the start hook deciding the first view, and "START" with its result
// released.
#include <string>
#include <vector>

#include "runner/langrunner.h"
#include "tests/framework/applist_fixture.h"
#include "core/stringutil.h"
#include "language/program/program.h"

namespace applisttest {
namespace {

// Checks what CalcState::SetCurrentApp runs, and in which order, when another app becomes current.
// The hooks and the view opener append a line to g_log, and the tests compare that log with the
// expected sequence. SetUp points the first two instances at copies of their records that carry
// these hooks, and TearDown puts the original records back. The tests with START compile it into
// an app and watch its effect on the variable B.
std::vector<std::string> g_log;
// StartHook's answer. It is global and would carry over from one test to the next, so SetUp sets
// it back to 1.
int32_t g_startAnswer = 1;

void LeaveHook(CAppInstance* instance) { g_log.push_back("leave " + Narrow(instance->name)); }
int32_t StartHook(CAppInstance* instance) {
  g_log.push_back("start " + Narrow(instance->name));
  return g_startAnswer;
}
int32_t OpenView(const AppViewEntry* row) {
  g_log.push_back("view " + std::to_string(row->viewIndex));
  return 1;
}

// The four counts are compared one by one rather than summed, so a value left over in one pool
// cannot be hidden by one released from another.
bool SameCounts(const ValuePoolCounts& a, const ValuePoolCounts& b) {
  return a.pool16InUse == b.pool16InUse && a.pool64InUse == b.pool64InUse && a.heapValues == b.heapValues &&
         a.heap64 == b.heap64;
}

class CurrentApp : public AppListTest {
 protected:
  void SetUp() override {
    AppListTest::SetUp();
    g_log.clear();
    g_startAnswer = 1;
    CoreLinks links = Links();
    // Stands in for the real view switch: it calls the row's own open hook, which is how "view 0"
    // gets into the log. A null row or a row without a hook is passed over and still answers 1.
    links.switchViewAction = [](const void* record) {
      auto* row = static_cast<const AppViewEntry*>(record);
      if (row && row->openHook) row->openHook(row);
      return int32_t(1);
    };
    InstallCoreLinks(links);
    RebuildAppList();
    core_->currentApp = nullptr;  // each test starts with no app current
    // Two apps with recording hooks and a view 0 of their own.
    for (int i = 0; i < 2; ++i) {
      CAppInstance* app = core_->appInstances[i];
      // A copy is changed, not the original, which is reached through a pointer to const.
      records_[i] = *app->header.record;
      records_[i].leaveHook = LeaveHook;
      records_[i].startHook = StartHook;
      records_[i].views = &view_;
      records_[i].viewCount = 1;
      saved_[i] = app->header.record;
      app->header.record = &records_[i];
    }
  }
  void TearDown() override {
    // The copies are members of this fixture, so the instances must stop pointing at them before
    // it is destroyed.
    for (int i = 0; i < 2; ++i) core_->appInstances[i]->header.record = saved_[i];
    AppListTest::TearDown();
  }
  CAppInstance* App(int i) const { return core_->appInstances[i]; }
  std::string Name(int i) const { return Narrow(App(i)->name); }

  AppRecord records_[2]{};
  const AppRecord* saved_[2]{};
  AppViewEntry view_{OpenView, nullptr, nullptr, 0, 0, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
};

// The first call logs nothing because no app was current and start is 0. The second has an old app
// to leave, but still calls no start hook.
TEST_F(CurrentApp, StartZeroLeavesTheOldAppAndStartsNothing) {
  CalcState::SetCurrentApp(core_.get(), App(0), 0);
  EXPECT_TRUE(g_log.empty());
  core_->persistent.homeAngle = ANGLE_RADIANS;
  CalcState::SetCurrentApp(core_.get(), App(1), 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"leave " + Name(0)});
  EXPECT_EQ(core_->currentApp, App(1));
}

TEST_F(CurrentApp, NoInstanceMeansTheFirstOfTheList) {
  // App 1 is made current first. With app 0 already current, falling back to it could not be told
  // from no change at all.
  CalcState::SetCurrentApp(core_.get(), App(1), 0);
  CalcState::SetCurrentApp(core_.get(), nullptr, 1);
  EXPECT_EQ(core_->currentApp, App(0));
  EXPECT_EQ(g_log, (std::vector<std::string>{"leave " + Name(1), "start " + Name(0), "view 0"}));
}

// START adds 10 to B, so B counts its runs: 0, then 10 although the hook answered 0, then 20.
TEST_F(CurrentApp, AStartHookAnsweringZeroSkipsTheViewButNotStart) {
  char16_t* source = WideDup(u"EXPORT START()\nBEGIN\n B:=B+10;\n {1,2,3};\nEND;");
  ASSERT_EQ(CompileProgram(&App(0)->program, source, 0, 1, 0), 1);
  ASSERT_EQ(RunLanguageLine(u"B:=0"), u"0");
  g_startAnswer = 0;
  CalcState::SetCurrentApp(core_.get(), App(0), 1);
  EXPECT_EQ(g_log, std::vector<std::string>{"start " + Name(0)});
  EXPECT_EQ(RunLanguageLine(u"B"), u"10");
  // The list START answered was released again.
  g_startAnswer = 1;
  // Taken after one full run, so whatever that first run leaves in the pools is already counted.
  // An unreleased list from the second run would then show as a difference.
  const ValuePoolCounts after = GetValuePoolCounts();
  CalcState::SetCurrentApp(core_.get(), App(0), 1);
  EXPECT_TRUE(SameCounts(GetValuePoolCounts(), after));
  EXPECT_EQ(RunLanguageLine(u"B"), u"20");
}

// This test gives app 1 no program, so there is no START to find. The hook and the view run as
// usual and no refusal is counted.
TEST_F(CurrentApp, AnAppWithoutStartIsNoError) {
  CalcState::SetCurrentApp(core_.get(), App(1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"start " + Name(1), "view 0"}));
  EXPECT_EQ(g_refusals, 0);
}

TEST_F(CurrentApp, DefaultStateOnlyForTheBuiltInApps) {
  CAppInstance instance;
  for (uint32_t index : {0u, 17u}) {  // the two ends of the built-in list
    instance.header.appIndex = index;
    EXPECT_NE(CAppInstance::DefaultState(&instance), nullptr) << index;
  }
  for (uint32_t index : {18u, 40u}) {
    instance.header.appIndex = index;
    EXPECT_EQ(CAppInstance::DefaultState(&instance), nullptr) << index;
  }
}

}  // namespace
}  // namespace applisttest

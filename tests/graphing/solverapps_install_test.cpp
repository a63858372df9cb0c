// The solver apps installed into the framework's built-in tables: their start hooks, commands,
// Numeric and Symbolic Setup rows with their help topics, and their default blocks in a fresh
// ".kvapp" file; the other rows stay as the framework describes them.
#include <vector>

#include "apps/framework/apphooks.h"
#include "apps/framework/appinstance_records.h"
#include "apps/graphing/linearsolver/linearsolver.h"
#include "apps/graphing/solverapps.h"
#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "tests/framework/applist_fixture.h"

namespace {

// Checks what installing the solver apps leaves in the framework's built-in tables and in the
// files of fresh instances. The hooks are installed before the base set-up, so they are in place
// when the app list fixture starts. One test reads the records and view rows, the other compares
// each app's file and loaded state with its default block.
class SolverAppsInstalled : public applisttest::AppListTest {
 protected:
  void SetUp() override {
    InstallSolverApps();
    AppListTest::SetUp();
  }
};

TEST_F(SolverAppsInstalled, TheirRecordsAndViewRowsCarryTheAppsHooks) {
  // The app's index in the built-in table, the help topic of its Numeric row and its number of
  // variable groups.
  struct Case {
    uint32_t app;
    uint32_t numericHelp;
    uint32_t groups;
  } cases[] = {{9, 356, 2}, {10, 375, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    const AppRecord* record = BuiltInAppRecord(c.app);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->startHook, nullptr);
    EXPECT_EQ(record->varGroupCount, c.groups);
    EXPECT_EQ(record->commandGroupCount, 1u);
    EXPECT_NE(record->commandGroup, nullptr);
    ASSERT_EQ(record->viewCount, 6u);
    for (int32_t v = 0; v < 6; ++v) {
      const AppViewEntry& row = record->views[v];
      // Only these two views are supplied by the solver apps; the other four rows must have
      // neither open nor leave hook.
      const bool built = v == APP_VIEW_NUMERIC || v == APP_VIEW_SYMBOLIC_SETUP;
      EXPECT_EQ(row.openHook != nullptr, built) << v;
      EXPECT_EQ(row.leaveHook != nullptr, built) << v;
      EXPECT_EQ(row.helpTopic, v == APP_VIEW_NUMERIC          ? c.numericHelp
                               : v == APP_VIEW_SYMBOLIC_SETUP ? 12u
                                                              : VIEW_HELP_NONE)
          << v;
      // The save hook is the framework's default in all six rows, including the two rows that get
      // hooks of their own.
      EXPECT_EQ(row.saveHook, DefaultViewSaveHook) << v;
    }
  }
  // Installing again (every fixture does) changes nothing; indices and views beyond the tables are refused.
  InstallSolverApps();
  // Still 2: a second installation must not add the groups again.
  EXPECT_EQ(BuiltInAppRecord(9)->varGroupCount, 2u);
  // The count itself is the first index past the table, just as 6 is the first past the six views.
  // Both calls report the refusal by returning false.
  EXPECT_FALSE(InstallAppHooks(BUILT_IN_APP_COUNT, AppHooks{}));
  EXPECT_FALSE(SetViewRowHooks(9, 6, nullptr, nullptr, 0));
  EXPECT_FALSE(SetViewRowHooks(9, -1, nullptr, nullptr, 0));
}

TEST_F(SolverAppsInstalled, AFreshInstanceWritesAndLoadsTheAppsDefaultBlock) {
  RebuildAppList();
  // The words expected at the head of the file, followed by the app's default state block byte for
  // byte.
  struct Case {
    const char16_t* app;
    std::vector<uint32_t> words;
    std::vector<uint8_t> defaults;
  } cases[] = {
      {u"Triangle Solver",
       {10, 9, 2, 0, 4, 0},
       {TRIANGLE_STATE_DEFAULT, TRIANGLE_STATE_DEFAULT + TRIANGLE_STATE_BYTES}},
      {u"Linear Solver", {9, 7, 0, 0, 4, 0}, {LINEAR_SYSTEM_DEFAULT, LINEAR_SYSTEM_DEFAULT + LINEAR_SYSTEM_BYTES}},
  };
  for (const auto& c : cases) {
    const std::string file = "&" + applisttest::Narrow(c.app) + ".kvapp";
    EXPECT_EQ(FileBytes(file), AppFile(c.words, {c.defaults})) << file;
    CAppInstance* app = BuiltIn(c.app);
    // Fetching the state of the instance must give the same bytes that the file holds.
    auto* state = static_cast<const uint8_t*>(CAppInstance::StateForWrite(app));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(state, state + c.defaults.size()), c.defaults) << file;
    // Each instance is unloaded before the next app is taken up.
    CAppInstance::Unload(app);
  }
}

}  // namespace

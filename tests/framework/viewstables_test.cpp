// The eighteen views tables as the app framework describes them: the rows 0 to 5 of every app, the
// app's own views from row 6 in table order with their menu captions, the row's place, the help
// topic (none; 0 in DedeRizuzovo), the default save hook and no restore hook where the row has no
// open hook; the shared Symbolic Setup rows of the graphing apps, the explorers and Geometry.
#include <vector>

#include "apps/framework/viewhooks.h"
#include "apps/framework/appinstance_records.h"
#include "runner/langrunner.h"
#include "tests/framework/applist_fixture.h"

namespace applisttest {
namespace {

TEST_F(AppListTest, EveryViewsTableHasTheRowsAndCaptionsOfItsApp) {
  const std::vector<uint32_t> common = {1340, 1341, 1342, 1343, 1344, 1345};
  struct Table {
    uint32_t app;
    std::vector<uint32_t> further;  // captions of rows 6 on
  };
  const Table tables[] = {
      {0, {719, 720, 737, 738, 739, 740}},  // Function
      {1, {719, 737, 738, 739, 740}},       // Solve
      {2, {719, 737}},                      // Zevuruzuro 1Riv
      {3, {719, 737}},                      // Zirudurozi 2Rev
      {4, {}},                              // Inference
      {5, {719, 720, 737, 738, 739, 740}},  // Parametric
      {6, {719, 720, 737, 738}},            // Polar
      {7, {719, 720, 737}},                 // Sequence
      {8, {}},  {9, {}},  {10, {}}, {11, {}}, {12, {}}, {13, {}},
      {14, {926}},                          // DedeRizuzovo: "Experiment"
      {15, {}}, {16, {}},
      {17, {719, 738, 739, 740, 0}},        // Razedevi Vivoduzo: a view without menu caption last
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.app);
    const AppRecord* record = BuiltInAppRecord(t.app);
    ASSERT_NE(record, nullptr);
    std::vector<uint32_t> captions = common;
    captions.insert(captions.end(), t.further.begin(), t.further.end());
    ASSERT_EQ(record->viewCount, captions.size());
    for (uint32_t v = 0; v < record->viewCount; ++v) {
      const AppViewEntry& row = record->views[v];
      EXPECT_EQ(row.appIndex, int32_t(t.app)) << v;
      EXPECT_EQ(row.viewIndex, int32_t(v));
      EXPECT_EQ(row.captionTextId, captions[v]) << v;
      // The explorers' Symbolic Setup has its topic, 12 (their Plot view is the app's to install).
      const bool explorer = t.app >= 11 && t.app <= 13;
      const uint32_t help = explorer && v == APP_VIEW_SYMBOLIC_SETUP ? 12u
                            : t.app == 14                               ? 0u
                                                                        : VIEW_HELP_NONE;
      EXPECT_EQ(row.helpTopic, help) << v;
      EXPECT_EQ(row.examFeature, 0u);
      // Symbolic Setup of the graphing apps, the explorers and Geometry opens the shared app-modes page.
      const bool sharedSetup = v == APP_VIEW_SYMBOLIC_SETUP && (t.app <= 3 || (t.app >= 5 && t.app <= 7) || explorer ||
                                                               t.app == 15 || t.app == 17);
      if (sharedSetup) {
        EXPECT_EQ(row.openHook, OpenSymbolicSetup);
        EXPECT_EQ(row.leaveHook, LeaveViewWindow);
        EXPECT_EQ(row.saveHook, SaveSetupViewState);
        EXPECT_EQ(row.restoreHook, RestoreSetupViewState);
      }
      // A view without open hook keeps the default save hook only.
      if (row.openHook) continue;
      EXPECT_FALSE(sharedSetup);
      EXPECT_EQ(row.saveHook, DefaultViewSaveHook) << v;
      EXPECT_EQ(row.restoreHook, nullptr) << v;
      // The default hook hands out the row's own place, pointing into the row.
      uint32_t length = 0;
      const void* buffer = nullptr;
      row.saveHook(&row, &length, &buffer);
      EXPECT_EQ(length, 8u);
      EXPECT_EQ(buffer, &row.appIndex);
    }
  }
}

TEST_F(AppListTest, InExamModeACopyOfFunctionNeitherStartsNorOpensAViewWhileTheBuiltInAppDoes) {
  static int32_t opened = 0;
  opened = 0;
  CoreLinks links = Links();
  links.switchViewAction = [](const void*) {
    ++opened;
    return int32_t(1);
  };
  InstallCoreLinks(links);
  RebuildAppList();
  CAppInstance* function = BuiltIn(u"Function");
  // A views table whose Plot row opens, for both instances (they share the app's record).
  AppRecord record = *function->header.record;
  AppViewEntry rows[2] = {record.views[0], record.views[1]};
  rows[1].openHook = [](const AppViewEntry*) { return int32_t(1); };
  record.views = rows;
  record.viewCount = 2;
  CAppInstance::State(function);
  const AppRecord* saved = function->header.record;
  function->header.record = &record;
  ASSERT_EQ(CAppInstance::SaveAsInList(function, u"MyFn", 0), 1);
  CAppInstance* copy = function;  // the object became the copy
  CAppInstance* builtIn = FindAppInstance(core_.get(), u"Function");
  ASSERT_NE(builtIn, copy);
  CAppInstance::State(builtIn);
  builtIn->header.record = &record;
  LockFeature(EXAM_FEATURE_USER_APPS);
  EXPECT_EQ(FindAppInstance(core_.get(), u"MyFn"), nullptr);  // STARTAPP and the library find nothing
  CalcState::SetCurrentApp(core_.get(), copy, 0);
  g_refusals = 0;
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, nullptr), 0);
  EXPECT_EQ(g_refusals, 1);
  EXPECT_EQ(opened, 0);
  CalcState::SetCurrentApp(core_.get(), builtIn, 0);
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, nullptr), 1);
  EXPECT_EQ(opened, 1);
  copy->header.record = saved;
  builtIn->header.record = saved;
}

TEST_F(AppListTest, StartAppStartsEveryBuiltInAppWithoutARefusalAndExamModeRefusesItsApp) {
  CoreLinks links = Links();
  links.switchViewAction = [](const void*) { return int32_t(1); };
  InstallCoreLinks(links);
  RebuildAppList();
  const char16_t* names[] = {u"Function", u"Solve", u"Zevuruzuro 1Riv", u"Zirudurozi 2Rev", u"Inference",
                             u"Parametric", u"Polar", u"Sequence", u"Finance", u"Linear Solver",
                             u"Triangle Solver", u"Dizazi Vodadoze", u"Ravuvirev Aravedid", u"Rudi Zudivide",
                             u"DedeRizuzovo", u"Geometry", u"Spreadsheet", u"Razedevi Vivoduzo"};
  for (const char16_t* name : names) {
    SCOPED_TRACE(Narrow(name));
    // 1, in the number format of the app now current (Finance shows "1.00").
    EXPECT_EQ(std::stod(Narrow(RunLanguageLine(u"STARTAPP(\"" + std::u16string(name) + u"\")"))), 1.0);
    EXPECT_EQ(core_->currentApp, BuiltIn(name));
  }
  EXPECT_EQ(g_refusals, 0);
  LockFeature(128);  // Polar's
  EXPECT_EQ(Narrow(RunLanguageLine(u"STARTAPP(\"Polar\")")), "0");
  EXPECT_EQ(core_->currentApp, BuiltIn(u"Razedevi Vivoduzo"));
  RunLanguageLine(u"STARTAPP(\"Function\")");
  EXPECT_EQ(core_->currentApp, BuiltIn(u"Function"));
}

}  // namespace
}  // namespace applisttest

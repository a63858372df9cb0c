// The app list: building it, stored copies, deleting, the current app and its views, exam mode,
// and the list kept across a restart in "calc.settings".
#include <map>

#include "core/calcsettings.h"
#include "core/langtext.h"
#include "core/programs/programstore.h"
#include "core/linkobjects/receiveobject.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "numbers/vars.h"
#include "runner/langrunner.h"
#include "tests/framework/applist_fixture.h"

namespace applisttest {
namespace {

// The English names in app-index order, and the library's default order as the app table gives it.
const std::vector<std::u16string> kIndexOrder = {
    u"Function", u"Solve", u"Zevuruzuro 1Riv", u"Zirudurozi 2Rev", u"Inference", u"Parametric",
    u"Polar", u"Sequence", u"Finance", u"Linear Solver", u"Triangle Solver", u"Dizazi Vodadoze",
    u"Ravuvirev Aravedid", u"Rudi Zudivide", u"DedeRizuzovo", u"Geometry", u"Spreadsheet", u"Razedevi Vivoduzo"};
const std::vector<std::u16string> kKeyOrder = {
    u"Function", u"Razedevi Vivoduzo", u"Geometry", u"Spreadsheet", u"Zevuruzuro 1Riv", u"Zirudurozi 2Rev",
    u"Inference", u"DedeRizuzovo", u"Solve", u"Linear Solver", u"Ravuvirev Aravedid", u"Rudi Zudivide",
    u"Triangle Solver", u"Finance", u"Dizazi Vodadoze", u"Parametric", u"Polar", u"Sequence"};

std::string FileOf(const std::u16string& base, const char* extension) { return Narrow(base) + extension; }

TEST_F(AppListTest, FirstStartListsTheEighteenBuiltInAppsWithTheirFiles) {
  RebuildAppList();
  ASSERT_EQ(Count(), 18);
  std::vector<std::u16string> marked;
  for (const auto& name : kIndexOrder) marked.push_back(u"&" + name);
  EXPECT_EQ(Names(), marked);
  // Sorted by key the library reads as the table says.
  std::map<uint32_t, std::u16string> byKey;
  for (int32_t i = 0; i < Count(); ++i) byKey[Keys()[i]] = kIndexOrder[i];
  ASSERT_EQ(byKey.size(), 18u);
  std::vector<std::u16string> sorted;
  for (const auto& [key, name] : byKey) sorted.push_back(name);
  EXPECT_EQ(sorted, kKeyOrder);
  EXPECT_EQ(core_->currentApp, At(0));
  for (int32_t i = 0; i < Count(); ++i) {
    CAppInstance* app = At(i);
    EXPECT_EQ(CAppInstance::HasBuiltInName(app), 1) << i;
    EXPECT_EQ(app->header.appIndex, uint32_t(i));
    EXPECT_EQ(app->header.state, nullptr) << "loaded only on first use";
    // Each app file holds its default state, written at once.
    EXPECT_GE(FileBytes(FileOf(app->name, ".kvapp")).size(), 28u) << i;
    EXPECT_EQ(FileBytes(FileOf(app->name, ".kvappnote")), (std::vector<uint8_t>{0, 0})) << i;
  }
  // A second rebuild finds every app listed.
  RebuildAppList();
  EXPECT_EQ(Count(), 18);
}

TEST_F(AppListTest, AStoredCopyIsListedAfterTheBuiltInAppsUnlessKey19IsHeld) {
  RebuildAppList();
  ASSERT_EQ(CAppInstance::SaveAs(BuiltIn(u"Finance"), u"Budget", 8, 0), 1);
  DestroyCore(std::move(core_));
  core_ = NewCore();
  MarkKeyHeld(KEY_SKIP_STORED_APPS);
  RebuildAppList();
  EXPECT_EQ(Count(), 18);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Budget"), nullptr);
  DestroyCore(std::move(core_));
  core_ = NewCore();
  ClearKeyMask();
  RebuildAppList();
  ASSERT_EQ(Count(), 19);
  CAppInstance* copy = At(18);
  EXPECT_EQ(std::u16string(copy->name), u"Budget");
  EXPECT_EQ(Keys()[18], 18u);
  EXPECT_EQ(CAppInstance::HasBuiltInName(copy), 0);
  EXPECT_EQ(copy->header.appIndex, 8u);
  EXPECT_EQ(copy->header.record, BuiltIn(u"Finance")->header.record);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Budget"), copy);
}

TEST_F(AppListTest, NamesMatchInEveryFormAndExamModeHidesDisabledApps) {
  RebuildAppList();
  CAppInstance* oneVar = BuiltIn(u"Zevuruzuro 1Riv");
  ASSERT_EQ(CAppInstance::SaveAs(BuiltIn(u"Function"), u"MyFun", 0, 0), 1);
  CAppInstance* copy = FindAppInstance(core_.get(), u"MyFun");
  ASSERT_NE(copy, nullptr);
  struct Case {
    const char16_t* name;
    CAppInstance* found;
  } cases[] = {{u"Zevuruzuro 1Riv", oneVar}, {u"Zevuruzuro_1Riv", oneVar}, {u"&Zevuruzuro 1Riv", oneVar},
               {u"zevuruzuro 1riv", nullptr}, {u"MyFun", copy}, {u"Nope", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(FindAppInstance(core_.get(), c.name), c.found) << Narrow(c.name);
  // Apps other than the built-in ones: the copy is hidden, the built-in Function app is not.
  LockFeature(EXAM_FEATURE_USER_APPS);
  EXPECT_EQ(FindAppInstance(core_.get(), u"MyFun"), nullptr);
  EXPECT_NE(FindAppInstance(core_.get(), u"Function"), nullptr);
  // An app's own feature hides its built-in instance.
  EXPECT_NE(FindAppInstance(core_.get(), u"Finance"), nullptr);
  LockFeature(150);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Finance"), nullptr);
}

TEST_F(AppListTest, SavingUnderANameAnyAppAnswersToIsRefused) {
  RebuildAppList();
  CAppInstance* app = BuiltIn(u"Polar");
  const std::u16string thirty(30, u'a');
  for (const char16_t* name : {u"Polar", u"Finance", u"Sequence", u"&Mine", thirty.c_str()})
    EXPECT_EQ(CAppInstance::SaveAsInList(app, name, 0), 0) << Narrow(name);
  EXPECT_EQ(Count(), 18);
  EXPECT_EQ(std::u16string(app->name), u"&Polar");
  EXPECT_EQ(CAppInstance::SaveAsInList(app, std::u16string(29, u'a').c_str(), 0), 1);
  EXPECT_EQ(Count(), 19);
}

TEST_F(AppListTest, DeletingTheCurrentCopyMakesTheFirstAppCurrentAndLowersTheKeysAbove) {
  RebuildAppList();
  ASSERT_EQ(CAppInstance::SaveAsInList(BuiltIn(u"Polar"), u"Orbit", 0), 1);
  ASSERT_EQ(CAppInstance::SaveAsInList(BuiltIn(u"Solve"), u"Roots", 0), 1);
  // The copies are the objects that were the apps: they keep the list positions, the apps read
  // back take the end with the old keys.
  CAppInstance* orbit = At(6);
  ASSERT_EQ(std::u16string(orbit->name), u"Orbit");
  EXPECT_EQ(Keys()[6], 18u);
  EXPECT_EQ(Keys()[1], 19u);
  CalcState::StartAppAt(core_.get(), 6);
  EXPECT_EQ(At(0), orbit);
  EXPECT_EQ(core_->currentApp, orbit);
  ASSERT_TRUE(Exists("Orbit.kvapp"));
  ASSERT_TRUE(Exists("Orbit.kvappnote"));
  EXPECT_EQ(CalcState::DeleteApp(core_.get(), orbit), 1);
  EXPECT_EQ(Count(), 19);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Orbit"), nullptr);
  for (const char* file : {"Orbit.kvapp", "Orbit.kvappnote", "Orbit.kvappprgm"}) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_EQ(core_->currentApp, At(0));
  EXPECT_EQ(std::u16string(At(0)->name), u"&Function");
  // Keys stay a permutation of 0 to count - 1.
  std::vector<uint32_t> keys = Keys();
  std::sort(keys.begin(), keys.end());
  for (uint32_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], i);
  CAppInstance* roots = FindAppInstance(core_.get(), u"Roots");
  ASSERT_NE(roots, nullptr);
  EXPECT_EQ(Keys()[AppInstanceIndex(core_.get(), roots)], 18u);
  // A built-in app is only reset and stays.
  CAppInstance* finance = BuiltIn(u"Finance");
  EXPECT_EQ(CalcState::DeleteApp(core_.get(), finance), -1);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Finance"), finance);
  EXPECT_TRUE(Exists("&Finance.kvapp"));
}

TEST_F(AppListTest, AppByNameBecomesCurrentAndAnUnknownNameGivesTheFirstOfTheList) {
  RebuildAppList();
  CAppInstance* polar = BuiltIn(u"Polar");
  ASSERT_NE(polar, nullptr);
  ASSERT_NE(At(0), polar);
  struct Case {
    const char16_t* name;
    CAppInstance* current;
  } cases[] = {{u"Polar", polar}, {u"No such app", At(0)}, {nullptr, At(0)}, {u"Finance", BuiltIn(u"Finance")}};
  for (const Case& c : cases) {
    CalcState::SetCurrentAppByName(core_.get(), c.name, 0);
    EXPECT_EQ(core_->currentApp, c.current);
  }
  EXPECT_EQ(At(0)->name, std::u16string(u"&Function"));  // the list's order is not changed
}

TEST_F(AppListTest, ViewsWithoutOpenHookAreRefusedAndTheProgramReplacesThem) {
  RebuildAppList();
  // An app whose views are not built yet.
  CAppInstance* solver = BuiltIn(u"Inference");
  CalcState::SetCurrentApp(core_.get(), solver, 0);
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, u"Plot"), 0);
  EXPECT_EQ(g_refusals, 1);
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), 99, nullptr), 0);
  EXPECT_EQ(g_refusals, 2);
  EXPECT_EQ(AppViewRecord(core_.get(), 4, APP_VIEW_PLOT), nullptr);
  // The program's "Plot" runs in place of the view; "START" runs at each start.
  char16_t* source = WideDup(u"EXPORT Plot()\nBEGIN\n A:=A+1;\nEND;\nEXPORT START()\nBEGIN\n B:=B+10;\nEND;");
  ASSERT_EQ(CompileProgram(&solver->program, source, 0, 1, 0), 1);
  ASSERT_EQ(RunLanguageLine(u"A:=0"), u"0");
  ASSERT_EQ(RunLanguageLine(u"B:=0"), u"0");
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, u"Plot"), 1);
  EXPECT_EQ(RunLanguageLine(u"A"), u"1");
  EXPECT_EQ(g_refusals, 2);
  // No start hook: view 0, which it lacks, is not opened, and the start is no refusal.
  CalcState::SetCurrentApp(core_.get(), solver, 1);
  CalcState::SetCurrentApp(core_.get(), solver, 1);
  EXPECT_EQ(RunLanguageLine(u"B"), u"20");
  EXPECT_EQ(g_refusals, 2);
  // Exam mode: a copy can neither be started nor have a view opened; the built-in app can.
  ASSERT_EQ(CAppInstance::SaveAsInList(solver, u"Mine", 0), 1);
  CAppInstance* copy = solver;
  LockFeature(EXAM_FEATURE_USER_APPS);
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, u"Plot"), 0);
  EXPECT_EQ(RunLanguageLine(u"A"), u"1");
  CAppInstance* builtIn = FindAppInstance(core_.get(), u"Inference");
  ASSERT_NE(builtIn, copy);
  CalcState::SetCurrentApp(core_.get(), builtIn, 0);
  EXPECT_EQ(CalcState::RunAppAction(core_.get(), APP_VIEW_PLOT, u"Plot"), 1);
  EXPECT_EQ(RunLanguageLine(u"A"), u"2");
}

// The received shape: three parts, each a big-endian length and its bytes.
std::vector<uint8_t> ReceivedApp(const std::vector<uint8_t>& app, const std::vector<uint8_t>& note,
                                 const std::u16string& source) {
  std::vector<uint8_t> out;
  auto part = [&](const std::vector<uint8_t>& bytes) {
    uint32_t n = uint32_t(bytes.size());
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  std::vector<uint8_t> text;
  for (char16_t u : source) text.push_back(uint8_t(u)), text.push_back(uint8_t(u >> 8));
  part(app);
  part(note);
  part(text);
  return out;
}

TEST_F(AppListTest, AReceivedAppReplacesABuiltInAppsStateOrJoinsTheList) {
  RebuildAppList();
  std::vector<uint8_t> state(328, 0);
  state[5] = 0x77;
  const std::vector<uint8_t> file = AppFile({8, 11, 0, 2, 2, 0}, {state});
  CAppInstance* finance = BuiltIn(u"Finance");
  // Under the built-in app's name, with or without the mark: the built-in instance stays and
  // loads what came on its next use.
  for (const char16_t* name : {u"&Finance", u"Finance"}) {
    state[5] = name[0] == u'&' ? 0x77 : 0x78;
    const std::vector<uint8_t> sent = AppFile({8, 11, 0, 2, 2, 0}, {state});
    std::vector<uint8_t> message = ReceivedApp(sent, {'h', 0}, u"");
    ASSERT_EQ(StoreReceivedApp(core_.get(), name, message.data(), uint32_t(message.size())), 1) << Narrow(name);
    EXPECT_EQ(Count(), 18);
    EXPECT_EQ(FindAppInstance(core_.get(), u"Finance"), finance);
    EXPECT_EQ(FileBytes("&Finance.kvapp"), sent);
    EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(finance))[5], state[5]);
    EXPECT_EQ(CAppInstance::Note(finance)->text[0], u'h');
    EXPECT_FALSE(Exists("Finance.kvapp"));
  }
  // Under a new name: a copy at the end with the last key, its program compiled.
  std::vector<uint8_t> message = ReceivedApp(file, {}, u"EXPORT G()\nBEGIN\n RETURN 1;\nEND;");
  ASSERT_EQ(StoreReceivedApp(core_.get(), u"Loan", message.data(), uint32_t(message.size())), 1);
  ASSERT_EQ(Count(), 19);
  CAppInstance* loan = At(18);
  EXPECT_EQ(std::u16string(loan->name), u"Loan");
  EXPECT_EQ(Keys()[18], 18u);
  EXPECT_EQ(loan->header.appIndex, 8u);
  EXPECT_NE(ProgramFindExport(&loan->program, u"G"), nullptr);
  // A second copy of that name replaces the first.
  ASSERT_EQ(StoreReceivedApp(core_.get(), u"Loan", message.data(), uint32_t(message.size())), 1);
  EXPECT_EQ(Count(), 19);
}

TEST_F(AppListTest, TheListAndItsKeysComeBackAfterARestart) {
  RebuildAppList();
  ASSERT_EQ(CAppInstance::SaveAsInList(BuiltIn(u"Sequence"), u"Terms", 0), 1);
  CAppInstance* terms = FindAppInstance(core_.get(), u"Terms");
  auto* state = static_cast<uint8_t*>(CAppInstance::StateForWrite(terms));
  state[0] = 0x5A;
  CalcState::StartAppAt(core_.get(), AppInstanceIndex(core_.get(), terms));
  const std::vector<std::u16string> names = Names();
  const std::vector<uint32_t> keys = Keys();
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  DestroyCore(std::move(core_));

  // The start-up load reads the list back from "calc.settings" and completes it.
  core_ = NewCore();
  CalcState::LoadState(core_.get(), 0);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(Keys(), keys);
  EXPECT_EQ(std::u16string(core_->currentApp->name), u"Terms");
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))[0], 0x5A);
}

TEST_F(AppListTest, AStoredNameWithoutItsFileLeavesNoEntry) {
  RebuildAppList();
  ASSERT_EQ(CAppInstance::SaveAsInList(BuiltIn(u"Polar"), u"Gone", 0), 1);
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  DestroyCore(std::move(core_));
  std::filesystem::remove(HostFile("Gone.kvapp"));
  core_ = NewCore();
  CalcSettingsContent content;
  CalcSettingsContentInit(&content);
  ASSERT_EQ(LoadCalcSettings(&core_->persistent, &content), CalcSettingsLoad::Loaded);
  RestoreAppList(core_.get(), &content);
  CalcSettingsContentFree(&content);
  ASSERT_EQ(Count(), 19);
  EXPECT_EQ(At(6), nullptr);
  EXPECT_EQ(Keys()[6], 0xFFFFFFFFu);
  RebuildAppList();
  EXPECT_EQ(Count(), 18);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Gone"), nullptr);
}

}  // namespace
}  // namespace applisttest

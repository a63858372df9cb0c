// STARTAPP and STARTVIEW from a program: the app made current with its hooks, the system views by
// their table positions, the app's views and View menu, refusals, and the repaint they ask for.
#include <string>
#include <vector>

#include "language/interpreter/evalcontext.h"
#include "runner/langrunner.h"
#include "tests/framework/applist_fixture.h"

namespace applisttest {
namespace {

// The hooks and link replacements below capture nothing, so they share this one list; Log()
// empties it between checks.
std::vector<std::string> g_log;

// A negative app index marks a system row: Row(-1, 4, ...) logs "system 4", while Row(0, 4, ...)
// logs "view 4".
int32_t OpenView(const AppViewEntry* row) {
  g_log.push_back((row->appIndex < 0 ? "system " : "view ") + std::to_string(row->viewIndex));
  return 1;
}
void LeaveHook(CAppInstance* instance) { g_log.push_back("leave " + Narrow(instance->name)); }
int32_t StartHook(CAppInstance* instance) {
  g_log.push_back("start " + Narrow(instance->name));
  return 0;  // no first view: the log shows only what the commands open
}

// A null open hook makes a row that cannot be opened, and a nonzero caption puts the row in the
// View menu.
constexpr AppViewEntry Row(int32_t app, int32_t view, AppViewOpenHook open, uint32_t caption = 0) {
  return AppViewEntry{open, nullptr, nullptr, app, view, nullptr, caption, VIEW_HELP_NONE, nullptr, 0};
}

// The system views: position 7 has no screen yet.
AppViewEntry g_system[15] = {};
// The setFlags and paintTree replacements ignore their window argument, so this made-up address
// only has to be non-null.
Cwindow* const kDesktop = reinterpret_cast<Cwindow*>(uintptr_t(0x1000));

class AppViewCommands : public AppListTest {
 protected:
  // Order matters: the base builds the core, the links go in before the app list is rebuilt, and
  // only then can the rebuilt apps' records be swapped.
  void SetUp() override {
    AppListTest::SetUp();
    g_log.clear();
    for (int32_t i = 0; i < 15; ++i) g_system[i] = Row(-1, i, i == 7 ? nullptr : OpenView);
    MutableStartupServices()->specialViewRecord = [](int32_t i) -> const void* {
      return i >= 0 && i < 15 ? &g_system[i] : nullptr;
    };
    CoreLinks links = Links();
    // Reports 1 even when no hook ran, so a STARTVIEW result of 0 does not come from here.
    links.switchViewAction = [](const void* record) {
      auto* row = static_cast<const AppViewEntry*>(record);
      if (row && row->openHook) row->openHook(row);
      return int32_t(1);
    };
    links.desktop = [] { return kDesktop; };
    links.setFlags = [](Cwindow*, uint32_t mask, int32_t on) {
      g_log.push_back("flags " + std::to_string(mask) + (on ? " on" : " off"));
    };
    links.paintTree = [](Cwindow*) {
      g_log.push_back("paint");
      return int32_t(1);
    };
    links.openViewsChooser = [](CAppInstance*) {
      g_log.push_back("views menu");
      return int32_t(1);
    };
    InstallCoreLinks(links);
    RebuildAppList();
    // Views 0 to 9 of both apps; view 3 is refused, views 6 on are offered by the View menu.
    for (int32_t v = 0; v < 10; ++v) views_[v] = Row(0, v, v == 3 ? nullptr : OpenView, v >= 6 ? 100 : 0);
    for (int i = 0; i < 2; ++i) {
      CAppInstance* app = core_->appInstances[i];
      // The app's record is reached through a const pointer, so each app gets an altered copy.
      // Both copies share views_, whose rows all carry app index 0, so the log does not tell which
      // app a view belongs to.
      records_[i] = *app->header.record;
      records_[i].leaveHook = LeaveHook;
      records_[i].startHook = StartHook;
      records_[i].views = views_;
      records_[i].viewCount = 10;
      saved_[i] = app->header.record;
      app->header.record = &records_[i];
    }
    CalcState::SetCurrentApp(core_.get(), App(0), 0);
    // The switch to the first app may itself run hooks; their entries must not reach the test's
    // first Log().
    g_log.clear();
  }
  void TearDown() override {
    // The replacement records are members of this fixture, so the apps must get their own back
    // before the base tears down and the members are destroyed.
    for (int i = 0; i < 2; ++i) core_->appInstances[i]->header.record = saved_[i];
    AppListTest::TearDown();
  }
  CAppInstance* App(int i) const { return core_->appInstances[i]; }
  std::string Name(int i) const { return Narrow(App(i)->name); }
  static std::string Line(const std::u16string& line, uint32_t flags = 0) {
    return Narrow(RunLanguageLine(line, flags));
  }
  // Swapping hands over the entries since the last call and leaves the log empty, so each check
  // sees just its own command.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
  }

  AppViewEntry views_[10]{};
  AppRecord records_[2]{};
  const AppRecord* saved_[2]{};
};

TEST_F(AppViewCommands, StartAppMakesTheNamedAppCurrent) {
  std::u16string other(App(1)->name);
  EXPECT_EQ(Line(u"STARTAPP(\"" + other + u"\")"), "1");
  EXPECT_EQ(core_->currentApp, App(1));
  EXPECT_EQ(Log(), (std::vector<std::string>{"leave " + Name(0), "start " + Name(1)}));
  // An unknown name is an ordinary 0, while an argument that is not a string is an error; neither
  // runs a hook or changes the app.
  EXPECT_EQ(Line(u"STARTAPP(\"Nope\")"), "0");
  EXPECT_EQ(core_->currentApp, App(1));
  EXPECT_EQ(Line(u"STARTAPP(5)"), "error 47");
  EXPECT_TRUE(Log().empty());
}

TEST_F(AppViewCommands, SystemViewsByTheirTablePositions) {
  // From -4 on, the positions go up in twos: -4 is 3, -5 is 5, -6 is 7, -7 is 9 and -8 is 11.
  const std::pair<int, int> cases[] = {{-1, 0}, {-2, 1}, {-3, 2}, {-4, 3}, {-5, 5}, {-7, 9}, {-8, 11}};
  for (const auto& [n, position] : cases) {
    const std::string number = std::to_string(n);
    // The digits and sign are ASCII, so widening them one by one is enough. The second argument 0
    // keeps the repaint entries out of the log.
    EXPECT_EQ(Line(u"STARTVIEW(" + std::u16string(number.begin(), number.end()) + u", 0)"), "1") << n;
    EXPECT_EQ(Log(), (std::vector<std::string>{"system " + std::to_string(position)})) << n;
  }
  // Position 7 has no screen: nothing switches.
  EXPECT_EQ(Line(u"STARTVIEW(-6)"), "0");
  EXPECT_EQ(Line(u"STARTVIEW(-9)"), "error 24");
  EXPECT_TRUE(Log().empty());
}

// Numbers from 8 on count the rows that have a caption: 8 is the first, view 6, and 9 the second,
// view 7. A missing second argument asks for the repaint just as 1 does, as STARTVIEW(2) shows,
// but a refused view paints nothing.
TEST_F(AppViewCommands, AppViewsTheViewMenuAndRefusals) {
  struct {
    const char16_t* line;
    const char* result;
    std::vector<std::string> log;
  } cases[] = {
      {u"STARTVIEW(1, 0)", "1", {"view 1"}},
      {u"STARTVIEW(9, 0)", "1", {"view 7"}},
      {u"STARTVIEW(8, 0)", "1", {"view 6"}},
      {u"STARTVIEW(3)", "0", {}},  // the app refuses it
      {u"STARTVIEW(6)", "1", {"system 4"}},  // at once, without painting
      {u"STARTVIEW(7)", "1", {"views menu"}},
      {u"STARTVIEW(\"a\")", "error 47", {}},
      {u"STARTVIEW(1, \"a\")", "error 47", {}},
      // Redraw on: the suppressed flag cleared and the whole desktop painted.
      {u"STARTVIEW(2)", "1", {"view 2", "flags 8192 off", "paint"}},
      {u"STARTVIEW(-1, 1)", "1", {"system 0", "flags 8192 off", "paint"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Line(c.line), c.result) << Narrow(c.line);
    EXPECT_EQ(Log(), c.log) << Narrow(c.line);
  }
}

TEST_F(AppViewCommands, NoAppOrViewChangesInAPlotEvaluation) {
  std::u16string other(App(1)->name);
  // The name is a valid one, so the error comes from the evaluation flag and not from the lookup.
  EXPECT_EQ(Line(u"STARTAPP(\"" + other + u"\")", EVAL_FLAG_NO_INTERACTION), "error 54");
  EXPECT_EQ(Line(u"STARTVIEW(1)", EVAL_FLAG_NO_INTERACTION), "error 54");
  EXPECT_EQ(core_->currentApp, App(0));
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace applisttest

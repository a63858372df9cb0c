// Changing the current view action, the two home views and the names apps show.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startup.h"
#include "platform/mirel/mirel_host.h"
#include "core/startup/startupservices.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"
#include "window_fixture.h"

namespace {

// Hook calls and icons share this one list, so a test can compare their order as well as their
// number.
std::vector<std::string> g_log;
Cwindow* g_line = nullptr;
Cwindow* g_terminal = nullptr;
// Atomic because the test thread writes both flags while the helper thread in SetUp polls them.
std::atomic<bool> g_iconUp{false};
std::atomic<bool> g_done{false};

const char* NameOf(const AppViewEntry* row);

int32_t Open(const AppViewEntry* row) {
  // Visibility is sampled while the hook runs: a bare "open b" in the log means the entry line was
  // already hidden when b opened.
  g_log.push_back(std::string("open ") + NameOf(row) + (g_line && g_line->IsVisible() ? " (line shown)" : ""));
  return 1;
}
void Leave(const AppViewEntry* next) { g_log.push_back(std::string("leave for ") + NameOf(next)); }

AppViewEntry g_home{Open, Leave, nullptr, -1, 0, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_a{Open, Leave, nullptr, -1, 5, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
// No leave hook, so switching away from this record adds no "leave for" entry.
AppViewEntry g_b{Open, nullptr, nullptr, -1, 6, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_editor{Open, Leave, nullptr, -1, 10, nullptr, 0, VIEW_HELP_NONE, nullptr, EXAM_FEATURE_NOTES_PROGRAMS};

const char* NameOf(const AppViewEntry* row) {
  return row == &g_home ? "home" : row == &g_a ? "a" : row == &g_b ? "b" : row == &g_editor ? "editor" : "?";
}

class ViewSwitch : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_log.clear();
    g_line = NewWindow(desktop, 0, 200, 320, 20);
    g_terminal = NewWindow(desktop, 0, 0, 320, 100);
    g_terminal->Hide();
    // Starts from the links WindowTest::SetUp installed and replaces three of them, which keeps
    // the counting doubles such as flashErrorIcon working.
    UiLinks ui = GetUiLinks();
    ui.homeViewRecord = [] { return static_cast<const AppViewEntry*>(&g_home); };
    ui.entryLine = [] { return g_line; };
    ui.terminalWindow = [] { return g_terminal; };
    InstallUiLinks(ui);
    // Must follow WindowTest::SetUp, whose switchViewAction double records the request and leaves
    // core->viewAction alone.
    InstallViewSwitch();
    // The icon waits 500 ms of the frozen clock: a helper moves it on while an icon is up.
    g_iconUp = false;
    g_done = false;
    // The switch blocks the test thread while an icon is up, so another thread has to move the
    // clock: 50 steps of 10 ms cover the 500 ms wait.
    clock_ = std::thread([] {
      while (!g_done.load())
        if (g_iconUp.load()) mirel::host::AdvanceClock(10);
    });
    gFlashIconShownHook = [](Cbitmap* screen) {
      g_iconUp = true;
      // The icon sits centred: its middle pixel tells which one it is.
      uint16_t middle = ReadPixel(screen, screen->width / 2, screen->height / 2);
      g_log.push_back(middle == ReadPixel(&IMAGE_NOT_ALLOWED_ICON, IMAGE_NOT_ALLOWED_ICON.width / 2,
                                          IMAGE_NOT_ALLOWED_ICON.height / 2)
                          ? "not allowed icon"
                          : "other icon");
    };
  }
  void TearDown() override {
    // The flag goes up before the join, because the helper's loop ends on nothing else. The
    // windows go before WindowTest::TearDown deletes the desktop that holds them.
    g_done = true;
    clock_.join();
    gFlashIconShownHook = nullptr;
    delete g_terminal;
    delete g_line;
    g_terminal = g_line = nullptr;
    WindowTest::TearDown();
  }
  int32_t Switch(const AppViewEntry* row) {
    int32_t answer = CalcState::SwitchViewAction(core.get(), row);
    // Stops the helper once the switch has returned; left set, the clock would keep running into
    // the next step.
    g_iconUp = false;
    return answer;
  }
  std::thread clock_;
};

TEST_F(ViewSwitch, LeaveHideOpenThenTheTerminalAgainInThatOrder) {
  core->viewAction = &g_a;
  g_terminal->Show();
  EXPECT_EQ(Switch(&g_b), 1);
  EXPECT_EQ(core->viewAction, &g_b);
  EXPECT_EQ(g_log, (std::vector<std::string>{"leave for b", "open b"}));  // the line hidden first
  EXPECT_FALSE(g_line->IsVisible());
  EXPECT_TRUE(g_terminal->IsVisible());  // closed with the pop-ups, shown again
  // A record without a leave hook is left silently; null is the home record.
  g_log.clear();
  g_terminal->Hide();
  EXPECT_EQ(Switch(nullptr), 1);
  EXPECT_EQ(core->viewAction, &g_home);
  EXPECT_EQ(g_log, std::vector<std::string>{"open home"});
  EXPECT_FALSE(g_terminal->IsVisible());  // it was not open this time
}

TEST_F(ViewSwitch, TheCurrentRecordClosesNothingAndCallsNoHook) {
  core->viewAction = &g_a;
  g_terminal->Show();
  EXPECT_EQ(Switch(&g_a), 1);
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(g_terminal->IsVisible());
  EXPECT_TRUE(g_line->IsVisible());
}

TEST_F(ViewSwitch, ANestedEventLoopRefusesAndChangesNothing) {
  core->viewAction = &g_a;
  core->loopDepth = 2;
  g_terminal->Show();
  EXPECT_EQ(Switch(&g_b), 0);
  EXPECT_EQ(core->viewAction, &g_a);
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(g_terminal->IsVisible());
  core->loopDepth = 0;
}

TEST_F(ViewSwitch, AViewTheExamDisablesGivesTheHomeViewAndTheIcon) {
  core->viewAction = &g_a;
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // Feature n is bit n % 8 of bitmap byte n / 8, so a feature numbered 10 would be bit 2 of byte
  // 1.
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_NOTES_PROGRAMS / 8] |= 1 << (EXAM_FEATURE_NOTES_PROGRAMS % 8);
  // The answer is 1 although the editor stayed shut, because the home view opened in its place.
  EXPECT_EQ(Switch(&g_editor), 1);
  EXPECT_EQ(core->viewAction, &g_home);
  EXPECT_EQ(g_log, (std::vector<std::string>{"not allowed icon", "leave for home", "open home"}));
  // From home itself nothing more happens than the icon.
  g_log.clear();
  // Home is current by now, so the fallback is a switch to the current record, which calls no
  // hook.
  EXPECT_EQ(Switch(&g_editor), 1);
  EXPECT_EQ(g_log, std::vector<std::string>{"not allowed icon"});
}

TEST_F(ViewSwitch, TheCoresCallersReachItThroughTheLink) {
  // The start-up resume of a kept system view.
  MutableStartupServices()->specialViewRecord = [](int32_t i) -> const void* { return i == 6 ? &g_b : nullptr; };
  core->resumeView = MemAlloc(2 * sizeof(int32_t));
  static_cast<int32_t*>(core->resumeView)[0] = -1;
  // The link above answers for index 6 alone, so reaching g_b shows that this second word was the
  // one looked up.
  static_cast<int32_t*>(core->resumeView)[1] = 6;
  core->scratchWord = 2 * sizeof(int32_t);
  ResumeKeptView(core.get());
  EXPECT_EQ(core->viewAction, &g_b);
  ResetStartupServices();
  // An app's view.
  AppRecord record{};
  record.viewCount = 1;
  // g_a itself serves as a one-entry view array, so viewAction has to end up holding its very
  // address.
  record.views = &g_a;
  CAppInstance app;
  app.header.record = &record;
  core->currentApp = &app;
  EXPECT_EQ(CalcState::RunAppAction(core.get(), APP_VIEW_SYMBOLIC, nullptr), 1);
  EXPECT_EQ(core->viewAction, &g_a);
  // app is a local, so the core must drop the pointer before it goes out of scope.
  core->currentApp = nullptr;
}

TEST_F(ViewSwitch, TheHomeViewsSetTheCasFlagUnlessTheExamForbidsTheCas) {
  core->viewAction = &g_a;
  EXPECT_EQ(ShowCasHome(core.get()), 1);
  EXPECT_EQ(core->persistent.casFlag, 1);
  EXPECT_EQ(core->viewAction, &g_home);
  ShowHome(core.get());
  EXPECT_EQ(core->persistent.casFlag, 0);
  core->viewAction = &g_a;
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_CAS_GROUP / 8] |= 1 << (EXAM_FEATURE_CAS_GROUP % 8);
  // A refusal: the flag keeps the 0 that ShowHome left, and the view stays g_a.
  EXPECT_EQ(ShowCasHome(core.get()), 0);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  EXPECT_EQ(core->persistent.casFlag, 0);
  EXPECT_EQ(core->viewAction, &g_a);
}

TEST_F(ViewSwitch, BuiltInInstancesShowTheirAppsNameAndCopiesTheirOwn) {
  AppRecord record{};
  record.nameTextId = 250;  // "Function"
  CAppInstance app;
  app.header.record = &record;
  const std::u16string builtIn = u"&Function", copy = u"MyFunc";
  std::copy(builtIn.begin(), builtIn.end(), app.name);
  EXPECT_EQ(std::u16string(AppInstanceDisplayName(&app)), u"Function");
  // The copy writes no terminator. Without clearing, "MyFunc" over "&Function" would leave
  // "MyFuncion".
  std::fill(std::begin(app.name), std::end(app.name), 0);
  std::copy(copy.begin(), copy.end(), app.name);
  EXPECT_EQ(std::u16string(AppInstanceDisplayName(&app)), u"MyFunc");
  const char16_t* plain = u"&Plain";
  // Bare text has no record to take a name from, so the same pointer comes back, ampersand
  // included.
  EXPECT_EQ(AppInstanceDisplayName(plain), plain);
  EXPECT_EQ(std::u16string(AppInstanceDisplayName(static_cast<const CAppInstance*>(nullptr))), u"");
}

}  // namespace

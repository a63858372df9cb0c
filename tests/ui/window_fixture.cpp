/*
 * Builds and takes down the world a window test runs in: a frozen clock, a timer list and message
 * queue published through globals, link doubles that record requests in one shared WindowDoubles,
 * and a 320 by 240 desktop. SetUp installs all of this before a test makes windows; UseCore adds a
 * CalcState for tests that need one. TearDown deletes the desktop while those globals still point
 * at live objects, then clears them.
 */
#include "window_fixture.h"

#include "core/eventloop/corelinks.h"
#include "core/locks.h"
#include "platform/mirel/mirel_host.h"
#include "ui/services/uilinks.h"

namespace {

WindowDoubles g_doubles;

UiLinks DoubleLinks() {
  UiLinks ui;
  ui.helpViewerOpen = [] { return g_doubles.viewerOpen; };
  ui.openHelpViewer = [](int32_t topic) { g_doubles.helpTopics.push_back(topic); };
  ui.softKeysTemporary = [] { return g_doubles.softKeysTemporary; };
  ui.popSoftKeySet = [](int32_t restoring) { g_doubles.keySetPops.push_back(restoring); };
  ui.resetEntryEditState = [] { ++g_doubles.entryResets; };
  ui.openTitleDetailArea = [](int32_t right, int32_t top) { g_doubles.detailAreas.emplace_back(right, top); };
  ui.flashErrorIcon = [] { ++g_doubles.errorFlashes; };
  return ui;
}

}  // namespace

WindowDoubles& Doubles() { return g_doubles; }

void WindowTest::SetUp() {
  UiTest::SetUp();
  // The doubles are one global object, so counts from the previous test are wiped here.
  g_doubles = WindowDoubles{};
  mirel::host::FreezeClock(true);
  TimerList::Init(&timers_);
  gTimerList = &timers_;
  MessageQueue::Init(&queue_);
  gMessageQueue = &queue_;
  InstallUiLinks(DoubleLinks());
  CoreLinks links;
  links.switchViewAction = [](const void* record) {
    g_doubles.viewSwitches.push_back(record);
    return int32_t(1);
  };
  InstallCoreLinks(links);
  desktop = new CDesktop(320, 240);
  gDesktop = desktop;
}

void WindowTest::TearDown() {
  delete desktop;
  gDesktop = nullptr;
  core.reset();
  gCalcState = nullptr;
  gTimerList = nullptr;
  LockDestroy(&timers_.lock);
  gMessageQueue = nullptr;
  MessageQueue::Destroy(&queue_);
  InstallUiLinks({});
  InstallCoreLinks({});
  UiTest::TearDown();
}

void WindowTest::UseCore() {
  core = std::make_unique<CalcState>();
  gCalcState = core.get();
}

Cwindow* WindowTest::NewWindow(Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* window = new Cwindow(parent, x, y, w, h);
  return window->Raise();
}

void WindowTest::Advance(uint32_t ms) {
  mirel::host::AdvanceClock(ms);
  Service();
}

int32_t WindowTest::ArmedTimers() const {
  int32_t n = 0;
  // An entry with a nonzero period counts as armed.
  for (const TimerEntry& e : timers_.entries) n += e.period != 0;
  return n;
}

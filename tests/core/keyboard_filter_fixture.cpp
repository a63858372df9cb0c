/*
 * Sets up a fake focused window, a current app and recording links, so that tests can post a key
 * and see which action it led to. SetUp installs the doubles, Key sends a code through the queue's
 * hook and the dispatch filter, and the doubles note their calls in one shared record. TearDown
 * takes the links and the app away again.
 */
#include "keyboard_filter_fixture.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/entry/pastechooser.h"
#include "core/startup/startupservices.h"

namespace looptest {

std::vector<int32_t> gRowsWithoutHook;

FilterRecord& Recorded() {
  static FilterRecord r;
  return r;
}

namespace {

constexpr int32_t SYSTEM_ROWS = 15;

int32_t OpenRow(const AppViewEntry*) { return 1; }

AppViewEntry g_rows[SYSTEM_ROWS];

}  // namespace

// The row is rebuilt on each call, so it follows gRowsWithoutHook as it stands, while its address
// stays the same for a given code and can be compared with recorded switches. Codes outside 0 to
// 14 give null.
const AppViewEntry* SystemRow(int32_t viewCode) {
  if (viewCode < 0 || viewCode >= SYSTEM_ROWS) return nullptr;
  AppViewEntry& row = g_rows[viewCode];
  row = AppViewEntry{};
  row.appIndex = -1;
  row.viewIndex = viewCode;
  bool hook = true;
  for (int32_t c : gRowsWithoutHook) hook = hook && c != viewCode;
  row.openHook = hook ? OpenRow : nullptr;
  return &row;
}

void FilterTest::SetUp() {
  LoopTest::SetUp();
  // The record is static and outlives a test, so it is reset here to keep earlier calls out.
  Recorded() = FilterRecord{};
  gRowsWithoutHook.clear();
  Fake().focus = &focus;
  focus.onEvent = [this](FakeWindow* w, QueueMessage* m) {
    w->Log(m->event);
    // Anything but text is logged and answered with 0, which leaves it unhandled for the filter.
    if (m->event.type != EVENT_TEXT) return 0;
    texts.emplace_back(EventText(m->event));  // the buffer is the filter's: copied at once
    return 1;
  };
  queue.hook = GlobalKeyHandler;
  Fake().switchView = [](const void* r) {
    Recorded().switches.push_back(r);
    return 1;
  };
  CoreLinks links = FakeLinks();
  links.cancel = [](Cwindow* w, Cwindow* origin) {
    EXPECT_EQ(w, origin);
    ++Recorded().cancels;
    return 1;
  };
  links.openKeyMenu = [](int32_t menu, uint32_t page) {
    Recorded().menus.emplace_back(menu, page);
    return Recorded().menuAnswer;
  };
  links.openContextMenu = [](Cwindow*, int32_t x, int32_t y) {
    Recorded().contextMenus.emplace_back(x, y);
    return 1;
  };
  links.contextMenuAnchor = [](Cwindow*, int32_t* x, int32_t* y) -> int32_t {
    // Without an anchor the outputs stay untouched and the answer is 0.
    if (!Recorded().anchor) return 0;
    *x = Recorded().anchorX;
    *y = Recorded().anchorY;
    return 1;
  };
  links.openViewsChooser = [](CAppInstance* a) {
    Recorded().viewsChoosers.push_back(a);
    return 1;
  };
  links.openDefineForm = [] {
    ++Recorded().defineForms;
    return 1;
  };
  InstallCoreLinks(links);
  MutableStartupServices()->specialViewRecord = [](int32_t code) -> const void* { return SystemRow(code); };
  EntryLinks entry;
  entry.openPasteChooser = [](const char16_t* const*, int32_t count) {
    // The paste chooser shares the menu list, with its entry count in the place of the page.
    Recorded().menus.emplace_back(MENU_KEY_PASTE, uint32_t(count));
    return 1;
  };
  InstallEntryLinks(entry);
  // A current app whose six common views all open.
  for (int32_t i = 0; i < 6; ++i) {
    appViews[i].openHook = OpenRow;
    appViews[i].viewIndex = i;
  }
  record.viewCount = 6;
  record.views = appViews;
  app.header.record = &record;
  core->currentApp = &app;
}

void FilterTest::TearDown() {
  // The app is a member of the fixture, so the core must drop its pointer before the fixture is
  // gone.
  core->currentApp = nullptr;
  PasteClose(core);
  InstallEntryLinks(EntryLinks{});
  ResetStartupServices();
  LoopTest::TearDown();
}

int32_t FilterTest::Key(uint32_t code, uint32_t word1) {
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = code;
  e.words[1] = word1;
  EXPECT_EQ(1, MessageQueue::PostEvent(&queue, nullptr, e));
  return MessageQueue::Dispatch(&queue, core->dispatchFilter);
}

std::vector<WindowEvent> FilterTest::TextEvents() {
  std::vector<WindowEvent> out;
  for (const WindowEvent& e : focus.Events())
    if (e.type == EVENT_TEXT) out.push_back(e);
  return out;
}


}  // namespace looptest

// The start-up windows in one tree: the real display set-up, the core object and one turn of the
// event loop paint the start-up picture through the window tree, and the core's links reach the
// windows.
#include <gtest/gtest.h>

#include "tests/home/entryline_fixture.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/locks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "core/startup/startupservices.h"
#include "core/timers/timerlist.h"
#include "home/commandline.h"
#include "home/terminal.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/display/display.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/uiglobals.h"

namespace {

// The frame hash of the player's "hash" command: CRC-32 of the pixels' little-endian bytes.
uint32_t FrameCrc(const CDesktop* d) {
  uint32_t crc = 0xFFFFFFFF;
  for (int32_t y = 0; y < d->height; ++y)
    for (int32_t x = 0; x < d->width; ++x) {
      uint16_t p = ReadPixel(d, x, y);
      for (uint8_t byte : {uint8_t(p), uint8_t(p >> 8)}) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
      }
    }
  return ~crc;
}

// The hash of the start-up picture: the background and the soft-key bar's six empty key faces.
constexpr uint32_t START_PICTURE_HASH = 0x27234b03;

Cwindow* g_hit = nullptr;
uint8_t g_exit = 0;
int32_t RecordHit(Cwindow* w, WindowEvent*, int32_t phase) {
  if (phase == 1) g_hit = w;
  g_exit = 1;
  return 1;
}

// The fixture's desktop and core object, before the entry line's set-up.
class StartupWindows : public hometest::HomeWindowsTest {};

TEST_F(StartupWindows, OneTurnPaintsTheStartPictureAndAPointerHitsTheBar) {
  ASSERT_NE(gDesktop, nullptr);
  // The three windows hang in the desktop's child list; the entry line and the terminal hidden.
  int children = 0;
  for (Cbitmap* c = gDesktop->firstChild; c; c = c->nextSibling) ++children;
  EXPECT_EQ(children, 3);
  EXPECT_EQ(core_->menuBar->parent, gDesktop);
  EXPECT_EQ(core_->entryLine->parent, gDesktop);
  EXPECT_EQ(core_->terminal->parent, gDesktop);
  EXPECT_TRUE(core_->entryLine->IsHidden());
  EXPECT_TRUE(core_->terminal->IsHidden());

  // A touch on the bar, found and posted as the touch driver does through the core's links.
  const CoreLinks& links = Links();
  int32_t x = 10, y = 230;
  Cwindow* target = links.windowAt(links.desktop(), &x, &y);
  ASSERT_EQ(target, core_->menuBar);
  links.screenToWindow(target, &x, &y);
  EXPECT_EQ(y, 230 - (240 - MENU_BAR_HEIGHT));
  core_->menuBar->pointerHook = RecordHit;
  WindowEvent e;
  e.type = EVENT_TAP;
  e.words[0] = PackPoint(x, y);
  MessageQueue::PostEvent(&queue_, target, e);
  RunEventLoop(core_, &g_exit);
  EXPECT_EQ(g_hit, core_->menuBar);
  EXPECT_EQ(FrameCrc(gDesktop), START_PICTURE_HASH);
  EXPECT_TRUE(core_->entryLine->IsHidden());

  // With nothing focused a key goes to the desktop, whose base handler opens the general help.
  static int32_t topic;
  topic = 0;
  UiLinks ui = GetUiLinks();
  ui.openHelpViewer = [](int32_t t) { topic = t; };
  InstallUiLinks(ui);
  MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 3);
  EXPECT_EQ(MessageQueue::Dispatch(&queue_, nullptr), 1);
  EXPECT_EQ(topic, 1257);

  // The terminal comes and goes through the links, with the focus handed back.
  links.showTerminal();
  EXPECT_FALSE(core_->terminal->IsHidden());
  EXPECT_EQ(gDesktop->GetFocus(0), core_->terminal);
  links.hideTerminal();
  EXPECT_TRUE(core_->terminal->IsHidden());
  EXPECT_EQ(gDesktop->GetFocus(0), nullptr);
}

// A touch on a window over a full-screen one is the upper window's, as what the screen shows; a
// point only the lower one covers is the lower one's.
TEST_F(StartupWindows, ATouchGoesToTheTopWindowUnderThePoint) {
  ASSERT_NE(gDesktop, nullptr);
  auto* view = new Cwindow(gDesktop, 0, 0, 320, 220);
  auto* popup = new Cwindow(gDesktop, 40, 40, 100, 60);
  Cbitmap::MoveInZOrder(gDesktop, popup, 0);  // raised over the view, as a pop-up is
  const CoreLinks& links = Links();
  int32_t x = 60, y = 60;
  EXPECT_EQ(links.windowAt(links.desktop(), &x, &y), popup);
  x = 200, y = 150;
  EXPECT_EQ(links.windowAt(links.desktop(), &x, &y), view);
  popup->SetFlags(WINDOW_HIDDEN, 1);
  x = 60, y = 60;
  EXPECT_EQ(links.windowAt(links.desktop(), &x, &y), view);
  delete popup;
  delete view;
}

}  // namespace

// The full-screen editor over the real display set-up: desktop, soft-key bar, core object, an
// event queue and a frozen clock. Refusals are counted: the flash hook queues a key so that the
// flash ends at once, and the queue is emptied after each step.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "core/timers/timerlist.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/views/eqw5.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/display/display.h"
#include "ui/gfx/icons.h"
#include "tests/eqw/support/error_icon.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/uiglobals.h"

namespace eqwtest {

class Eqw5Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseDisplay();  // the fonts stay: the program lays out on the synthetic font
    saved_ = Startup();
    savedLinks_ = Links();
    savedUi_ = GetUiLinks();
    mirel::host::FreezeClock(true);
    mirel::host::FailHeapAfter(-1);
    InstallDisplayStartup();
    TimerList::Init(&timers_);
    gTimerList = &timers_;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    ASSERT_EQ(Startup().initDisplay(), 1);
    core_ = new CalcState;
    gCalcState = core_;
    flashes_ = 0;
    gFlashIconShownHook = [](Cbitmap* screen) {
      flashes_ += IsErrorIconShown(screen);
      MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, 0);
    };
    liveNodes_ = CEqw5Node::LiveNodeCount();
  }
  void TearDown() override {
    while (CEqw5* top = CEqw5::Top()) delete top;
    for (CEqw5* e : extra_) delete e;
    extra_.clear();
    EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveNodes_) << "nodes left behind";
    gFlashIconShownHook = nullptr;
    ClipboardSetBlock(core_, nullptr, 0, 1);
    delete core_->menuBar;
    gCalcState = nullptr;
    delete core_;
    ReleaseDisplay();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    gTimerList = nullptr;
    LockDestroy(&timers_.lock);
    *MutableStartupServices() = saved_;
    InstallCoreLinks(savedLinks_);
    InstallUiLinks(savedUi_);
  }

  // The refusals since the last call; the queued keys they left are dropped.
  int Flashes() {
    MessageQueue::Flush(gMessageQueue);
    int n = flashes_;
    flashes_ = 0;
    return n;
  }
  static int32_t Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    int32_t answer = w->OnKey(&e);
    if (gDesktop) gDesktop->StopKeyRepeat();
    return answer;
  }
  static std::u16string Owned(char16_t* text) {
    std::u16string s = text ? text : u"";
    MemFree(text);
    return s;
  }
  static std::u16string TextOf(const CEqw5* editor) { return Owned(editor->Formula()->GetText()); }
  std::u16string ClipboardText() {
    bool made = false;
    const char16_t* t = ClipboardTextForm(core_->clipboard, &made);
    std::u16string s = t ? t : u"<empty>";
    if (made) MemFree(const_cast<char16_t*>(t));
    return s;
  }
  // Presses soft key k of the core's bar.
  void Press(int32_t k) { MenuBar()->PressKey(k); }
  int32_t WindowHeight() const { return gDesktop->Height() - MENU_BAR_HEIGHT; }

  static inline int flashes_ = 0;
  StartupServices saved_;
  CoreLinks savedLinks_;
  UiLinks savedUi_;
  TimerList timers_;
  MessageQueue queue_;
  CalcState* core_ = nullptr;
  int64_t liveNodes_ = 0;
  std::vector<CEqw5*> extra_;  // editors off the stack, deleted at the end
};

}  // namespace eqwtest

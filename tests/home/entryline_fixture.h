// The entry line over a real desktop, soft-key bar and core object, with a frozen clock so that key
// repeat runs on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/keyboard/keystate.h"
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

namespace hometest {

// The start-up windows over the real display set-up, the core object, a frozen clock.
class HomeWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUiGlobals();
    saved_ = Startup();
    savedLinks_ = Links();
    savedUi_ = GetUiLinks();
    mirel::host::FreezeClock(true);
    mirel::host::FailHeapAfter(-1);
    InstallDisplayStartup();
    InstallHomeStartup();
    TimerList::Init(&timers_);
    gTimerList = &timers_;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    ASSERT_EQ(Startup().initDisplay(), 1);
    core_ = new CalcState;
    gCalcState = core_;
  }
  void TearDown() override {
    delete core_->menuBar;
    delete core_->entryLine;
    delete core_->terminal;
    CalcState::ClearHistory(core_, 0);
    CalcState::ClearHistory(core_, 1);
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
  StartupServices saved_;
  CoreLinks savedLinks_;
  UiLinks savedUi_;
  TimerList timers_;
  MessageQueue queue_;
  CalcState* core_ = nullptr;
};

// The core's entry line, set up as at state load.
class EntryLineTest : public HomeWindowsTest {
 protected:
  void SetUp() override {
    HomeWindowsTest::SetUp();
    line_ = core_->entryLine;
    ASSERT_NE(line_, nullptr);
    line_->SetUp();
  }

  void SetRpnSetting(bool rpn) {
    core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (rpn ? 2u << FLAGS_ENTRY_SHIFT : 0u);
  }
  std::u16string Text() const { return Owned(line_->CopyText()); }
  // A text the caller owned, freed ("" for null).
  static std::u16string Owned(char16_t* text) {
    std::u16string s = text ? text : u"";
    MemFree(text);
    return s;
  }
  int32_t Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return line_->OnKey(&e);
  }
  int32_t Type(const char16_t* text, uint32_t flags = 0, int16_t adjust = 0) {
    WindowEvent e = MakeTextEvent(text, flags, adjust);
    return line_->OnText(&e);
  }
  // Lifts every key: the repeat stops at its next tick.
  void ReleaseKeys() { gDesktop->StopKeyRepeat(); }

  CCommandLine* line_ = nullptr;
};

}  // namespace hometest

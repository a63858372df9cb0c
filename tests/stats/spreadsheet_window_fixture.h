// The Spreadsheet fixture with a desktop of its own pixels, the event loop's queue and timer list
// on the frozen clock: the grid's window, its forms and its views' hooks run as in the firmware.
#pragma once

#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"
#include "platform/mirel/mirel_host.h"
#include "spreadsheet_fixture.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"

namespace sheettest {

class SheetWindowTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    mirel::host::FreezeClock(true);
    TimerList::Init(&timers_);
    gTimerList = &timers_;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    desktop_ = new CDesktop(320, 240);
    gDesktop = desktop_;
  }
  void TearDown() override {
    spreadsheet::SpreadsheetViewLeave(nullptr);
    // Forms and message boxes left over the grid.
    while (Cdialog* form = GetFocusedDialog()) delete form;
    delete desktop_;
    gDesktop = nullptr;
    gTimerList = nullptr;
    LockDestroy(&timers_.lock);
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    mirel::host::FreezeClock(false);
    SheetTest::TearDown();
  }
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    Cells()->SetI32(spreadsheet::CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_ROW, r1);
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_COLUMN, c1);
    spreadsheet::SetAnchor(Cells(), r1, c1, 0);
    spreadsheet::SetEnd(Cells(), r2, c2);
  }

  CDesktop* desktop_ = nullptr;
  TimerList timers_;
  MessageQueue queue_;
};

}  // namespace sheettest

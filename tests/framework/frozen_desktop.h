// A desktop of its own pixels with the event loop's queue and timer list on the frozen clock, for
// the app fixtures whose windows need them; and the shared entry line lent as the firmware lends
// it. Each puts back what it replaced.
#pragma once

#include <memory>

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/services/uilinks.h"

namespace frameworktest {

struct FrozenDesktop {
  void Open(int32_t width = 320, int32_t height = 240) {
    mirel::host::FreezeClock(true);
    TimerList::Init(&timers);
    gTimerList = &timers;
    MessageQueue::Init(&queue);
    gMessageQueue = &queue;
    desktop = new CDesktop(width, height);
    gDesktop = desktop;
  }
  void Close() {
    delete desktop;
    desktop = nullptr;
    gDesktop = nullptr;
    gTimerList = nullptr;
    LockDestroy(&timers.lock);
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue);
  }
  CDesktop* desktop = nullptr;
  TimerList timers;
  MessageQueue queue;
};

struct LentEntryLine {
  CCommandLine* Open(CalcState* core, CDesktop* desktop) {
    savedForms = GetFormServices();
    savedUi = GetUiLinks();
    savedEntry = GetEntryLinks();
    line = std::make_unique<CCommandLine>(desktop);
    core->entryLine = line.get();
    UiLinks ui = savedUi;
    ui.entryLine = [] { return static_cast<Cwindow*>(gCalcState->entryLine); };
    InstallUiLinks(ui);
    InstallEntryLineLending();
    InstallEntryLineText();
    InstallFormEntryEvaluation();
    return line.get();
  }
  void Close(CalcState* core) {
    if (!line) return;
    core->entryLine = nullptr;
    line.reset();
    InstallFormServices(savedForms);
    InstallUiLinks(savedUi);
    InstallEntryLinks(savedEntry);
  }
  std::unique_ptr<CCommandLine> line;
  FormServices savedForms{};
  UiLinks savedUi{};
  EntryLinks savedEntry{};
};

}  // namespace frameworktest

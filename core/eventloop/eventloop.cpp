#include "core/eventloop/eventloop.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "core/startup/bootparam.h"
#include "core/stringutil.h"
#include "core/timers/timerlist.h"

std::atomic<int32_t> gBusyFrame{0};
std::atomic<uint8_t> gBusySignShown{0};
std::atomic<uint8_t> gEndRequest{0};
std::atomic<uint8_t> gLatchesShown{0};

namespace {

constexpr uint32_t LOOP_WAIT_MAX_MS = 65535;
constexpr uint32_t LINK_BURST_MS = 100;
constexpr uint32_t BUSY_FIRST_DELAY_MS = 500;
constexpr uint32_t BUSY_FRAME_DELAY_MS = 250;

bool g_bootTurnDone = false;  // the outermost loop's opening turn has run

uint32_t BusyIndicatorTimer(uintptr_t) {
  const CoreLinks& links = Links();
  if (!links.busyIndicatorTick) return BUSY_FRAME_DELAY_MS;
  gBusySignShown.store(1);
  return links.busyIndicatorTick();
}

Cwindow* Desktop() { return Links().desktop ? Links().desktop() : nullptr; }

int32_t DesktopUnchanged() {
  Cwindow* d = Desktop();
  return d && Links().hasFlag ? Links().hasFlag(d, DESKTOP_UNCHANGED) : 0;
}

void SetDesktopUnchanged(int32_t on) {
  Cwindow* d = Desktop();
  if (d && Links().setFlags) Links().setFlags(d, DESKTOP_UNCHANGED, on);
}

// The time the loop may sleep: 0 when a timer is due within 1 ms, else the time to the earliest
// (at most 65,535 ms).
uint32_t LoopWait(TimerList* list, uint32_t now) {
  if (!list) return LOOP_WAIT_MAX_MS;
  uint32_t wait = LOOP_WAIT_MAX_MS;
  LockEnter(&list->lock);
  for (const TimerEntry& e : list->entries) {
    if (e.period == 0) continue;
    int32_t left = static_cast<int32_t>(e.due - now);
    if (left <= 1) {
      wait = 0;
      break;
    }
    if (static_cast<uint32_t>(left) < wait) wait = static_cast<uint32_t>(left);
  }
  LockLeave(&list->lock);
  return wait;
}

// Input came: the idle power-off timer starts a full period again.
void RearmIdleTimer(CalcState* core, TimerList* list) {
  int32_t handle = core->idleTimer.load();
  if (!list || handle < 1 || handle > TIMER_LIST_SIZE) return;
  LockEnter(&list->lock);
  TimerEntry& e = list->entries[handle - 1];
  if (e.period != 0) e.due = mirel::TickMs() + e.period;
  LockLeave(&list->lock);
}

void RunDeferredActions(CalcState* core) {
  while (core->deferredCount != 0) {
    DeferredEntry entry = core->deferred[0];
    std::memmove(core->deferred, core->deferred + 1, (core->deferredCount - 1) * sizeof(DeferredEntry));
    --core->deferredCount;
    if (entry.callback)
      entry.callback(&entry);
    else if (Links().switchViewAction)
      Links().switchViewAction(entry.viewRecord);
    SetDesktopUnchanged(0);
  }
}

// Runs computer-link commands: one, then more while no message waits, each extending a deadline
// of 100 ms. Answers whether one ran.
bool RunLinkCommands() {
  const CoreLinks& links = Links();
  if (!links.linkDataAvailable || !links.linkExecuteCommand) return false;
  if (!links.linkDataAvailable() || !links.linkExecuteCommand()) return false;
  uint32_t deadline = mirel::TickMs() + LINK_BURST_MS;
  while (gMessageQueue && MessageQueue::WaitingCount(gMessageQueue) == 0 &&
         static_cast<int32_t>(mirel::TickMs() - deadline) < 0 && links.linkDataAvailable()) {
    if (!links.linkExecuteCommand()) break;
    deadline = mirel::TickMs() + LINK_BURST_MS;
  }
  return true;
}

}  // namespace

void StartBusyIndicator() {
  if (gCalcState && (gCalcState->FlagWord() & FLAGS_NO_BUSY_INDICATOR)) return;
  ThreadTimerLock();  // the busy entry's index and the table change together
  if (gBusyTimerIndex.load() == -1) {
    gBusyFrame.store(0);
    gBusyTimerIndex.store(ThreadTimerArm(BUSY_FIRST_DELAY_MS, BusyIndicatorTimer));
  }
  ThreadTimerUnlock();
}

void StopBusyIndicator() {
  ThreadTimerLock();
  ThreadTimerKill(gBusyTimerIndex.load());
  gBusyTimerIndex.store(-1);
  ThreadTimerUnlock();
}

int32_t BusyIndicatorHandle() { return gBusyTimerIndex.load(); }

void RequestEnd() {
  gEndRequest.store(1);
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

void RunEventLoop(CalcState* core, uint8_t* exit) {
  core->loopDepth += 1;
  if (exit) *exit = 0;
  if (core->loopDepth == 1 && !exit) g_bootTurnDone = false;
  SetDesktopUnchanged(0);
  StartBusyIndicator();
  uint32_t last = mirel::TickMs();
  MessageQueue* queue = gMessageQueue;

  while (!(exit && *exit) && !gEndRequest.load()) {
    bool active = false;
    // a. The per-turn hook.
    if (core->perTurnHook) core->perTurnHook(core->hookArgument);
    // b. Deferred view actions, outermost loop only.
    if (core->loopDepth == 1) RunDeferredActions(core);
    // c. Redraw.
    Cwindow* desktop = Desktop();
    if (desktop && Links().paintTree) Links().paintTree(desktop);
    gLatchesShown.store(uint8_t((core->shift ? LATCH_SHIFT : 0) | (core->alpha || core->alphaLock ? LATCH_ALPHA : 0)));
    StopBusyIndicator();
    // A sign drawn during the turn would stay on an idle screen wherever the windows under it
    // were not painted again; no frame follows once the timer is stopped.
    if (gBusySignShown.exchange(0) && desktop && Links().markBusySignArea && Links().paintTree) {
      Links().markBusySignArea(desktop);
      Links().paintTree(desktop);
    }
    core->idleWaitMarker = 1;
    // d. A wrapped tick re-bases the software timers.
    uint32_t now = mirel::TickMs();
    if (now < last) TimerList::Rebase(gTimerList);
    last = now;
    // e. Wait for input until the next timer, unless one is due or link data waits.
    uint32_t wait = LoopWait(gTimerList, now);
    bool linkData = Links().linkDataAvailable && Links().linkDataAvailable();
    if (wait != 0 && !linkData && queue) {
      if (MessageQueue::Wait(queue, wait) == 0) RearmIdleTimer(core, gTimerList);
    }
    // f. Power-down request, carried out only with the critical-battery byte set.
    if (core->powerDownRequest.load()) {
      if (core->criticalBattery) CalcState::PowerDown(core, 0);
      core->powerDownRequest.store(0);
      core->criticalBattery = 0;
      active = true;
    }
    // The host's save while the calculator stays on (it lost its window, or the user left it idle).
    if (core->saveRequest.exchange(0)) {
      SaveStateFiles(core);
      active = true;
    }
    // g. Redraw request.
    if (core->redrawRequest.exchange(0)) {
      active = true;
    }
    if (core->statusRefreshRequest.exchange(0)) {
      if (Cwindow* d = Desktop(); d && Links().setFlags) Links().setFlags(d, DESKTOP_CLOCK_REFRESH, 1);
      active = true;
    }
    // h. The start completed with the outermost loop's opening turn.
    if (!exit && core->loopDepth == 1 && !g_bootTurnDone) {
      g_bootTurnDone = true;
      SetBootMode(0);
    }
    // i.
    StartBusyIndicator();
    ClearBreakFlag();
    SetDesktopUnchanged(0);
    // j. Computer-link commands.
    if (RunLinkCommands() && !DesktopUnchanged()) active = true;
    // k. Software timers.
    SetDesktopUnchanged(0);
    if (gTimerList && TimerList::Service(gTimerList) && !DesktopUnchanged()) active = true;
    // l. Messages.
    SetDesktopUnchanged(0);
    if (queue && MessageQueue::Dispatch(queue, core->dispatchFilter) && !DesktopUnchanged()) active = true;
    // m.
    SetDesktopUnchanged(active ? 0 : 1);
  }
  core->loopDepth -= 1;
}

// ---- Core object: key posting and view actions ----

int32_t CalcState::PostAndDispatch(CalcState* core, uint8_t keyCode) {
  if (!gMessageQueue) return 0;
  MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, keyCode);
  return MessageQueue::Dispatch(gMessageQueue, core->dispatchFilter);
}

int32_t CalcState::AppendDeferred(CalcState* core, const DeferredEntry& entry) {
  if (core->deferredCount + 1 >= core->deferredCapacity) {
    uint64_t capacity = 2ull * core->deferredCapacity + 2;
    if (capacity > UINT32_MAX / sizeof(DeferredEntry)) return 0;
    void* grown = MemRealloc(core->deferred, static_cast<size_t>(capacity) * sizeof(DeferredEntry));
    if (!grown) return 0;
    core->deferred = static_cast<DeferredEntry*>(grown);
    core->deferredCapacity = static_cast<uint32_t>(capacity);
  }
  core->deferred[core->deferredCount++] = entry;
  return 1;
}

namespace {

// The 20-byte deferred record of a refused view switch.
struct DeferredViewCall {
  ViewAction action;
  uintptr_t first;
  char16_t* text;  // own copy
  uintptr_t third;
  const void* record;
};

int32_t SwitchView(const void* record) {
  return Links().switchViewAction ? Links().switchViewAction(record) : 1;
}

void RunDeferredViewCall(DeferredEntry* entry) {
  auto* call = static_cast<DeferredViewCall*>(entry->argument);
  if (SwitchView(call->record) && call->action) call->action(call->first, call->text, call->third);
  MemFree(call->text);
  MemFree(call);
}

bool CurrentViewIs(int32_t code) {
  return code != -1 && Links().isCurrentViewAction && Links().isCurrentViewAction(code);
}

}  // namespace

int32_t CalcState::RunInView(CalcState* core, ViewAction action, uintptr_t first, const char16_t* text, uintptr_t third,
                             int32_t codeA, int32_t codeB, const void* record) {
  bool needSwitch = codeA == -2 || codeB == -2 || CurrentViewIs(codeA) || CurrentViewIs(codeB);
  if (!needSwitch || SwitchView(record)) return action ? action(first, text, third) : 1;
  auto* call = static_cast<DeferredViewCall*>(MemAlloc(sizeof(DeferredViewCall)));
  if (!call) return 0;
  call->action = action;
  call->first = first;
  call->third = third;
  call->record = record;
  call->text = text ? WideDup(text) : nullptr;
  DeferredEntry entry;
  entry.viewRecord = record;
  entry.callback = RunDeferredViewCall;
  entry.argument = call;
  if (!AppendDeferred(core, entry)) {
    MemFree(call->text);
    MemFree(call);
  }
  return 0;
}

void GetDateParts(int32_t* year, int32_t* month, int32_t* day) {
  mirel::ClockRecord clock;
  mirel::ClockRead(&clock);
  if (year) *year = clock.year;
  if (month) *month = clock.month;
  if (day) *day = clock.day;
}

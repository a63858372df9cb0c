/*
 * Backs the event loop suites with plain window records: the link functions cast a Cwindow pointer
 * back to its FakeWindow and read or log there, so the loop runs without a real window system.
 * FakeLinks bundles these functions, and LoopTest::SetUp installs them beside a new core and a
 * newly initialised timer list and queue, to which the globals point. A test either calls the loop
 * itself or starts it on a LoopThread. TearDown ends the threads before it clears the globals and
 * frees what they used.
 */
#include "eventloop_fixture.h"

#include "core/keyboard/globalkeys.h"
#include "core/keyboard/inputpump.h"
#include "core/memory.h"

namespace looptest {

// Allocated once and never deleted, so link calls during program exit still find it.
FakeSystem& Fake() {
  static FakeSystem* s = new FakeSystem;
  return *s;
}

namespace {

int32_t HasFlag(Cwindow* w, uint32_t mask) { return (F(w)->flags.load() & mask) ? 1 : 0; }

void SetFlags(Cwindow* w, uint32_t mask, int32_t on) {
  if (on)
    F(w)->flags.fetch_or(mask);
  else
    F(w)->flags.fetch_and(~mask);
}

int32_t HandleEvent(Cwindow* w, QueueMessage* m) {
  FakeWindow* f = F(w);
  // A window with its own handler logs nothing here; the handler's answer goes straight back to
  // the loop.
  if (f->onEvent) return f->onEvent(f, m);
  f->Log(m->event);
  return 1;
}

// The lock covers only the logging and is released before the handler runs, so the handler may
// take the same mutex.
int32_t OnPointer(Cwindow* w, WindowEvent* e, int32_t grabbed) {
  FakeWindow* f = F(w);
  {
    std::lock_guard<std::mutex> g(f->mutex);
    // Type and grab state share one number: type 3 with grabbed 1 is stored as 31.
    f->grabbed.push_back(static_cast<int32_t>(e->type) * 10 + grabbed);
  }
  return f->onPointer ? f->onPointer(f, e, grabbed) : 0;
}

// Searches from the last child, the topmost, and turns the point into the hit child's coordinates
// at each level. A point at (50, 40) over a child placed at (30, 30) goes on as (20, 10). If no
// child is hit, the point stays as it is and w is the answer.
FakeWindow* Deepest(FakeWindow* w, int32_t* x, int32_t* y) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    FakeWindow* c = *it;
    if (c->flags.load() & HIDDEN) continue;
    int32_t cx = *x - c->x, cy = *y - c->y;
    if (cx < 0 || cy < 0 || cx >= c->width || cy >= c->height) continue;
    *x = cx;
    *y = cy;
    return Deepest(c, x, y);
  }
  return w;
}

Cwindow* WindowAt(Cwindow* w, int32_t* x, int32_t* y) {
  FakeWindow* f = F(w);
  // Right and bottom edges are outside: with width 320, x = 319 still hits and 320 gives null.
  if (*x < 0 || *y < 0 || *x >= f->width || *y >= f->height) return nullptr;
  return Deepest(f, x, y)->W();
}

void ScreenToWindow(Cwindow* w, int32_t* x, int32_t* y) {
  // Stops at the window without a parent, whose own position is not subtracted, which matches how
  // Deepest converts downwards.
  for (FakeWindow* f = F(w); f && f->parent; f = f->parent) {
    *x -= f->x;
    *y -= f->y;
  }
}

int32_t PaintTree(Cwindow*) {
  ++Fake().paints;
  Fake().Trace("paint");
  return 1;
}

}  // namespace

CoreLinks FakeLinks() {
  CoreLinks l;
  l.desktop = [] { return Fake().desktop.W(); };
  l.getFocus = []() -> Cwindow* {
    FakeWindow* f = Fake().focus.load();
    return f ? f->W() : nullptr;
  };
  l.hasFlag = HasFlag;
  l.setFlags = SetFlags;
  l.handleEvent = HandleEvent;
  l.onPointer = OnPointer;
  l.paintTree = PaintTree;
  l.windowAt = WindowAt;
  l.screenToWindow = ScreenToWindow;
  l.showTerminal = [] { ++Fake().terminalShown; };
  l.switchToSpecialView = [] { ++Fake().specialView; };
  l.flashRefusalIcon = [] { ++Fake().refusals; };
  l.switchViewAction = [](const void* r) -> int32_t { return Fake().switchView ? Fake().switchView(r) : 1; };
  l.isCurrentViewAction = [](int32_t code) -> int32_t { return Fake().currentView ? Fake().currentView(code) : 0; };
  l.linkDataAvailable = [] { return Fake().linkAvailable ? Fake().linkAvailable() : 0; };
  l.linkExecuteCommand = [] { return 0; };
  l.noticeListener = [](uint32_t id, uint32_t code) {
    std::lock_guard<std::mutex> g(Fake().mutex);
    Fake().notices.emplace_back(id, code);
  };
  return l;
}

void LoopThread::Start(CalcState* c, bool exitFlagGiven) {
  core = c;
  withExit = exitFlagGiven;
  // Cleared before the thread exists, since a loop that returns at once would otherwise have its
  // mark wiped.
  ended = false;
  handle = mirel::ThreadCreate(
      [](void* arg) {
        auto* self = static_cast<LoopThread*>(arg);
        RunEventLoop(self->core, self->withExit ? &self->exitFlag : nullptr);
        self->ended = true;
      },
      this);
}

void LoopTest::SetUp() {
  mirel::host::Reset();
  FakeSystem& f = Fake();
  // Reset field by field because the record holds mutexes and atomics and cannot be assigned as a
  // whole.
  f.desktop.flags = 0;
  f.desktop.children.clear();
  f.desktop.onEvent = nullptr;
  f.desktop.events.clear();
  f.focus = nullptr;
  f.trace.clear();
  f.notices.clear();
  f.paints = f.terminalShown = f.specialView = f.refusals = 0;
  f.switchView = nullptr;
  f.currentView = nullptr;
  f.linkAvailable = nullptr;
  InstallCoreLinks(FakeLinks());
  ThreadTimerInit();
  TimerList::Init(&list);
  gTimerList = &list;
  MessageQueue::Init(&queue);
  gMessageQueue = &queue;
  core = new CalcState;
  gCalcState = core;
  ClearKeyMask();
  ClearBreakFlag();
  TouchReset();
  NetworkAttachedFlag = 0;
  gEndRequest = 0;
  // Runs on the loop's thread when StopLoop's message is dispatched, and sets the flag that loop
  // was started with.
  quit.onEvent = [this](FakeWindow*, QueueMessage*) {
    loop.exitFlag = 1;
    return 1;
  };
}

void LoopTest::StopLoop() {
  // Without a started loop, or after an earlier stop, there is nothing to do, so TearDown can call
  // this after a test already has.
  if (!loop.handle) return;
  if (!loop.ended) {
    while (!MessageQueue::Post(&queue, quit.W(), EVENT_KEY, 0)) mirel::host::WaitSettled(10);
    while (!loop.ended) mirel::host::WaitSettled(100);
  }
  loop.handle = 0;
}

void LoopTest::TearDown() {
  StopLoop();
  if (timerThread) {
    StopTimerThread();
    // The test clock moves only when told to, so this step lets a timed wait in the timer thread
    // run out.
    mirel::host::AdvanceClock(10);
  }
  if (pump) {
    mirel::host::RequestExit(0);
    mirel::host::WaitSettled();
    gInputPumpThread = 0;
    gEndRequest = 0;  // the pump asked the loops to end
  }
  // The remaining threads must have come to rest before the globals they read are cleared below.
  mirel::host::WaitSettled();
  TouchReset();
  ThreadTimerInit();
  gMessageQueue = nullptr;
  gTimerList = nullptr;
  gCalcState = nullptr;
  // The deferred array is reached only through the core, so it is freed first.
  MemFree(core->deferred);
  delete core;
  MessageQueue::Destroy(&queue);
  LockDestroy(&list.lock);
  InstallCoreLinks(CoreLinks{});
  mirel::host::Reset();
}

}  // namespace looptest

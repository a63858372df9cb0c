// A stand-in window system for the event loop, key and touch suites: plain records behind the
// core's window links, a logging event handler per window, and a fixture that builds the queue,
// the timer list and the core object afresh for every test.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/timers/timerlist.h"
#include "platform/mirel/mirel_host.h"

namespace looptest {

constexpr uint32_t HIDDEN = 0x2;

struct FakeWindow {
  std::string name;
  std::atomic<uint32_t> flags{0};
  int32_t x = 0, y = 0, width = 320, height = 240;  // in the parent's coordinates
  FakeWindow* parent = nullptr;
  std::vector<FakeWindow*> children;  // later ones lie on top
  std::function<int32_t(FakeWindow*, QueueMessage*)> onEvent;             // default: log, answer 1
  std::function<int32_t(FakeWindow*, WindowEvent*, int32_t)> onPointer;  // as modal window

  std::mutex mutex;
  std::vector<WindowEvent> events;  // every event HandleEvent saw
  std::vector<int32_t> grabbed;     // every event OnPointer saw, by type

  explicit FakeWindow(std::string n = "") : name(std::move(n)) {}
  Cwindow* W() { return reinterpret_cast<Cwindow*>(this); }
  void Add(FakeWindow* child, int32_t cx, int32_t cy, int32_t w, int32_t h) {
    child->parent = this;
    child->x = cx;
    child->y = cy;
    child->width = w;
    child->height = h;
    children.push_back(child);
  }
  void Log(const WindowEvent& e) {
    std::lock_guard<std::mutex> g(mutex);
    events.push_back(e);
  }
  std::vector<WindowEvent> Events() {
    std::lock_guard<std::mutex> g(mutex);
    return events;
  }
  std::vector<uint32_t> Types() {
    std::vector<uint32_t> t;
    for (const WindowEvent& e : Events()) t.push_back(e.type);
    return t;
  }
  std::vector<uint32_t> KeyCodes() {
    std::vector<uint32_t> k;
    for (const WindowEvent& e : Events())
      if (e.type == EVENT_KEY) k.push_back(e.words[0]);
    return k;
  }
};

inline FakeWindow* F(Cwindow* w) { return reinterpret_cast<FakeWindow*>(w); }

// What the links saw, for the tests to look at.
struct FakeSystem {
  FakeWindow desktop{"desktop"};
  std::atomic<FakeWindow*> focus{nullptr};
  std::mutex mutex;
  std::vector<std::string> trace;  // the order of loop steps seen through the links
  std::atomic<int> paints{0}, terminalShown{0}, specialView{0}, refusals{0};
  std::function<int32_t(const void*)> switchView;  // default: switch done
  std::function<int32_t(int32_t)> currentView;     // default: no view matches
  std::function<int32_t()> linkAvailable;
  std::vector<std::pair<uint32_t, uint32_t>> notices;

  void Trace(const std::string& s) {
    std::lock_guard<std::mutex> g(mutex);
    trace.push_back(s);
  }
  std::vector<std::string> Trace() {
    std::lock_guard<std::mutex> g(mutex);
    return trace;
  }
};

FakeSystem& Fake();
CoreLinks FakeLinks();

// Runs RunEventLoop on an OS thread of its own, as the firmware's main thread does.
struct LoopThread {
  CalcState* core = nullptr;
  uint8_t exitFlag = 0;
  bool withExit = true;
  std::atomic<bool> ended{false};
  mirel::Handle handle = 0;
  void Start(CalcState* c, bool exitFlagGiven = true);
};

class LoopTest : public ::testing::Test {
 protected:
  TimerList list;
  MessageQueue queue;
  CalcState* core = nullptr;
  FakeWindow quit{"quit"};  // its events end the loop thread
  LoopThread loop;
  bool timerThread = false, pump = false;

  void SetUp() override;
  void TearDown() override;

  void Post(FakeWindow* w, uint32_t type, uint32_t word) { ASSERT_EQ(1, MessageQueue::Post(&queue, w ? w->W() : nullptr, type, word)); }
  void StartLoop(bool withExit = true) { loop.Start(core, withExit); }
  // Waits until every OS thread is blocked with nothing to wake it.
  void Settle() { ASSERT_TRUE(mirel::host::WaitSettled()); }
  void StopLoop();
  void StartTimerThreadForTest() {
    StartTimerThread();
    timerThread = true;
  }
};

}  // namespace looptest

// A desktop of its own pixels with the event loop's queue and timer list on the frozen clock, and
// doubles behind the window system's links that count what the windows asked of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/timers/timerlist.h"
#include "ui_test_support.h"
#include "ui/display/desktop.h"

// What the doubles saw.
struct WindowDoubles {
  std::vector<int32_t> helpTopics;
  int32_t errorFlashes = 0;
  int32_t viewerOpen = 0;
  int32_t softKeysTemporary = 0;
  std::vector<int32_t> keySetPops;  // the restoring flag of each pop
  int32_t entryResets = 0;
  std::vector<std::pair<int32_t, int32_t>> detailAreas;
  std::vector<const void*> viewSwitches;  // CalcState::SwitchViewAction's records
};

class WindowTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window of the desktop, visible, on top of its siblings; the test owns it.
  static Cwindow* NewWindow(Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h);
  // Runs the due software timers as the event loop's step does.
  void Service() { TimerList::Service(&timers_); }
  void Advance(uint32_t ms);
  int32_t ArmedTimers() const;

  CDesktop* desktop = nullptr;
  TimerList timers_;
  MessageQueue queue_;
  std::unique_ptr<CalcState> core;  // made by the tests that need it (UseCore)
  void UseCore();
};

WindowDoubles& Doubles();

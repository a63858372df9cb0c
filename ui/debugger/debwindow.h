// The program debugger's window: one stop of a running program over the desktop, above the soft-key
// bar, with the function, the statement about to run, the one after it and the watched values. Its
// soft keys end the stop (all but "Vars", which lists the locals while the stop lasts).
#pragma once

#include <cstdint>

#include "language/interpreter/debugger.h"
#include "ui/windows/window.h"

class CDesktop;

class CDebWindow : public Cwindow {
 public:
  // Over the desktop's width and its height less the soft-key bar, directly above the desktop child
  // that holds the focus (on top when none does), with the focus and the debugger's soft keys.
  CDebWindow(CDesktop* desktop, const DebuggerStop* stop, uint8_t* exit);
  // The previous soft keys and focus come back.
  ~CDebWindow() override;
  void Paint() override;
  // Keys go to the window base; one that nothing handles flashes the error icon.
  int32_t OnKey(WindowEvent* event) override;
  // A soft key of the stop: Vars opens the locals' list, the others end the stop with their key.
  void PressSoftKey(uint8_t key);

  const DebuggerStop* Stop() const { return stop_; }

 private:
  const DebuggerStop* stop_;
  uint8_t* exit_;
};

// The window for one stop and the nested event loop until a key ends it.
void RunDebuggerStop(const DebuggerStop* stop, uint8_t* exit);

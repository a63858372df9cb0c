// The program debugger's stop: what the window shows before a statement runs, and what its soft
// keys do to the stopped evaluation. The window itself belongs to the window system, which
// installs it; without one a stop does nothing and the program goes on.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"

constexpr int32_t DEBUGGER_WATCH_LIMIT = 16;
constexpr uint8_t ERROR_USER_ABORT = 30;  // the debugger was left with Stop

// The soft keys of a stop, in the bar's order.
enum DebuggerKey : uint8_t {
  DEBUGGER_KEY_NONE = 0,
  DEBUGGER_KEY_SKIP = 1,
  DEBUGGER_KEY_STEP = 2,
  DEBUGGER_KEY_VARS = 3,
  DEBUGGER_KEY_STOP = 4,
  DEBUGGER_KEY_CONT = 5,
};

// The texts of one stop (owned by the stop, valid while the window is up).
struct DebuggerStop {
  CEvalContext* context;
  const char16_t* functionName;   // null outside a program function
  const char16_t* statementText;  // never null
  const char16_t* nextText;       // null at a block's end
  int32_t watchedCount;           // items with a value text, at most 16
  const char16_t* watchedNames[DEBUGGER_WATCH_LIMIT];
  const char16_t* valueTexts[DEBUGGER_WATCH_LIMIT];
};

// Shows the stop and runs until one of Skip, Step, Stop and Cont is pressed; the key is written
// into *exit (the nested loop's exit byte), which also ends the wait.
using DebuggerWindowRoutine = void (*)(const DebuggerStop* stop, uint8_t* exit);
void SetDebuggerWindow(DebuggerWindowRoutine routine);
DebuggerWindowRoutine CurrentDebuggerWindow();

// Stops before statement: builds the stop's texts, merges the watched names behind the previous
// stop's (they become the context's previous names), shows the window and applies the key
// pressed. 1 when the user chose Stop (the evaluation ends with "User abort"), else 0; 0 at once
// when no window is installed.
int OpenDebugger(CEvalContext* context, const CalcValue* statement);

// What a soft key does to the stopped context: Skip marks the top block frame to stop before its
// next statement and, unless the stop is at a block or control statement, turns stepping off;
// Stop sets flag 0x100; Cont turns stepping off; Step and Vars change nothing.
void ApplyDebuggerKey(CEvalContext* context, uint8_t key);

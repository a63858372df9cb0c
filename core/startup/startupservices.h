// What start-up reaches in the subsystems built over the core: the display and desktop, the
// entry line and terminal, the app list and views, the link manager, the value stream reader and
// the CAS context. Each of those subsystems fills its own entries before AppMain runs (the program's
// static initialisers do it); the core calls them through this table so that it links none of
// them. A null entry is a service that is not present: its step is skipped.
#pragma once

#include <cstdint>

class CalcState;
class Cmenu;
class CCommandLine;
class CTerminal;
struct CalcValue;
struct CAppInstance;
struct AppHeader;

struct StartupServices {
  // ---- Window system ----
  int32_t (*initDisplay)() = nullptr;  // InitDisplay: the desktop at the display record's size → 1
  int32_t (*desktopHasFlag)(uint32_t mask) = nullptr;
  void (*desktopSetFlags)(uint32_t mask, int32_t on) = nullptr;  // sets or clears, then applies them
  Cmenu* (*buildMenuBar)() = nullptr;  // the soft-key menu bar over the desktop
  void (*showTextMessageBox)(const char16_t* text) = nullptr;  // ShowTextMessageBox, no callback, OK only
  void (*applyTheme)(CalcState* core) = nullptr;  // the theme of the persistent block to the windows

  // ---- Home screen ----
  CCommandLine* (*buildEntryLine)() = nullptr;  // over the desktop, its width, 25 pixels above its bottom
  CTerminal* (*buildTerminal)() = nullptr;      // the full-screen program output window
  void (*entryLineSetFlags)(CCommandLine* line, uint32_t mask, int32_t on) = nullptr;
  void (*entryLineSetUp)(CCommandLine* line) = nullptr;
  void (*terminalAppendChar)(CTerminal* terminal, char16_t unit) = nullptr;  // CTerminal::AppendChar
  void (*terminalClear)(CTerminal* terminal) = nullptr;                      // CTerminal::Clear

  // ---- Views and apps ----
  // The view action record of special view index (0 to 14), null when there is none.
  const void* (*specialViewRecord)(int32_t index) = nullptr;
  // The record of view `view` of app `app`, null when the app or view does not exist or exam mode
  // refuses it.
  const void* (*appViewRecord)(CalcState* core, int32_t app, int32_t view) = nullptr;
  void (*rebuildAppList)() = nullptr;  // RebuildAppList
  // The 18 built-in app headers in app-index order (BUILT_IN_APP_HEADERS); null while no app is
  // built in. The core's app instances take their defaults and records from it.
  const AppHeader* const* appHeaders = nullptr;
  // The digit character of a function slot (DigitForSlot), and the current app's selected equation
  // slot (absent: no app keeps one, the first slot applies).
  char16_t (*digitForSlot)(int32_t slot) = nullptr;
  int32_t (*selectedEquationSlot)() = nullptr;

  // ---- Link manager ----
  // Builds the link manager actor, registers its handlers (ids 1 and 4, id 3), starts its thread
  // and posts message 4096 with parameter 0; answers the actor.
  void* (*linkManagerStart)() = nullptr;
  void (*linkManagerDestroy)(void* manager) = nullptr;

  // ---- Value stream ----
  // A value read from its serialised image (an L file, a record of "calc.settings"); null when the
  // image holds none.
  CalcValue* (*valueFromImage)(const void* image, uint32_t bytes) = nullptr;

  // ---- CAS bridge ----
  void (*claimCasThread)() = nullptr;  // the calling thread becomes the one the CAS runs on
  void (*resetCasContext)(CalcState* core) = nullptr;  // destroys the old context, makes a fresh one
  void (*loadCasSettingsOnce)(CalcState* core) = nullptr;  // LoadCasSettingsOnce
  void (*saveCasSettings)(CalcState* core) = nullptr;      // SaveCasSettings
};

// The installed table; subsystems fill their own entries through the mutable form.
const StartupServices& Startup();
StartupServices* MutableStartupServices();
// Every entry back to null (tests).
void ResetStartupServices();

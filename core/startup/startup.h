// The way into the calculator: the dispatcher of the entry's launch code and held keys, and the
// ordered construction of the system up to the main event loop (CalcState::Start and
// CalcState::LoadState are declared with the core object).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/eventloop/windowevent.h"  // DESKTOP_STARTED, ENTRY_LINE_STARTED

class CalcState;

constexpr uint32_t LAUNCH_CODE_RESULT_5 = 5;  // the launch code that answers 3
constexpr int32_t APP_MAIN_DONE = 3;
constexpr int32_t APP_MAIN_REFUSED = 4;
constexpr size_t SHARED_WORK_BUFFER_BYTES = 3500;
constexpr int32_t SPECIAL_VIEW_COUNT = 15;
constexpr int32_t BUILT_IN_APP_COUNT = 18;
constexpr uint32_t BRIGHTNESS_MAX = 3;

// A non-zero launch code answers at once (3 for code 5, else 4) without starting the calculator.
// Otherwise, unless noKeys is set, the held keys are marked and CalculatorMain runs; the result is 3.
int32_t AppMainDispatch(uint32_t launchCode, uint32_t noKeys, uint32_t heldKeys);
// Each non-zero 16-bit half of heldKeys (low half first) is an OS key code; its key is marked held.
void MarkHeldKeys(uint32_t heldKeys);
constexpr const char16_t* BOOT_TEXT_MEMORY_FULL = u"Warning: Memory full!";
constexpr const char16_t* BOOT_TEXT_CLEARING = u"Clearing memory…";
// Step 3 of CalcState::Start: after a start the platform marked with PBITS 1 or 2, the per-turn
// hook shows its message once at the earliest turn (the hook clears itself first).
void InstallBootMessage(CalcState* core, int32_t mode);
// Step 5 of CalcState::Start: switches to the view kept in "calc.settings" (two words: app index
// or −1, view code) when it still exists, then frees the kept record.
void ResumeKeptView(CalcState* core);
// Timer list and thread, link manager, display and desktop, the core object; then CalcState::Start.
void CalculatorMain();

// The program's shared work buffer (3,500 bytes), made at state load.
extern uint8_t* gSharedWorkBuffer;

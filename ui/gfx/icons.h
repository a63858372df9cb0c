// The notice icons that flash in the middle of the screen, and the busy sign that the timer thread
// turns in the top right corner.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

class Cwindow;

constexpr int32_t BUSY_SIGN_LEFT = 312;
constexpr int32_t BUSY_SIGN_TOP = 1;
constexpr uint32_t BUSY_SIGN_DELAY_MS = 250;

class Cbitmap;

constexpr uint32_t FLASH_ICON_MS = 500;

// Shows the icon centred on the screen root over every window for 500 ms or until a key message is
// queued (the key stays queued), then puts back what lay beneath; nothing while the core object's
// silence flag is set.
void FlashIconOn(Cbitmap* screen, const TBitmap* icon);
// FlashIconOn of the desktop.
void FlashIcon(const TBitmap* icon);
// The refusal signal of the whole system: the error icon.
void FlashErrorIcon();
// A link request done: the link acknowledgement icon.
void FlashLinkIcon();
// The core's links to the busy sign and the two flashed signals, and the windows' refusal signal.
void InstallSignalLinks();
// Called once the icon is up, before the wait (tests look at the screen there).
extern void (*gFlashIconShownHook)(Cbitmap* screen);

// Thread-timer callback: writes the next of the seven frames straight into the desktop's pixels
// (no clipping, no lock: the main thread may be busy for long) and answers 250.
uint32_t BusyIndicatorTick();
// Main thread, once the sign's timer is stopped: the windows under the sign are painted again.
void MarkBusySignArea(Cwindow* desktop);

// The touch tracker: two contacts turned into taps, drags, long presses, pinches and rotations.
// The input pump thread only queues the OS records; the main thread tracks them, because the hit
// search and the conversions into window coordinates walk the window tree, which only the main
// thread may read. The long-press call comes on the timer thread, so the contacts are kept under
// their own lock (taken before the queue's, never while the thread-timer lock is wanted).
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

constexpr int32_t TOUCH_NONE = 0x7FFFFFFF;        // x of a contact that is up; also "lifted"
constexpr int32_t TOUCH_LONG_PRESS = 0x7FFFFFFE;  // x of the long-press call
constexpr uint32_t LONG_PRESS_MS = 1000;
constexpr uint32_t TOUCH_REPEAT_GUARD_MS = 100;   // a new down within this of the last down or lift is ignored
constexpr int32_t DRAG_THRESHOLD = 10;

enum TouchState : int32_t { TOUCH_STATE_TOUCH = 0, TOUCH_STATE_PRESSED = 1, TOUCH_STATE_DRAG = 2, TOUCH_STATE_PINCH = 3, TOUCH_STATE_ROTATE = 4 };

struct TouchContact {
  int32_t x = TOUCH_NONE, y = 0;  // last point, in the window's coordinates
  int32_t x0 = 0, y0 = 0;         // where it touched down
  int32_t direction = -1;         // kept in contact 0 for rotations
  uint32_t downTick = 0;          // also set at lift
  int32_t state = TOUCH_STATE_TOUCH;
  Cwindow* window = nullptr;      // the window under the down point
  uint8_t active = 0;
};

// Both contacts up, the long-press timer stopped; a first touch is never held back.
void TouchReset();
// One record from the input pump; x = TOUCH_NONE: lifted; x = TOUCH_LONG_PRESS: the long-press call.
// Main thread (the long-press call: any thread).
void TrackTouchContact(int32_t x, int32_t y, int32_t index, uint32_t now);
// Input pump thread: keeps an OS touch record for the main thread and wakes it. A move replaces
// the newest waiting record when that is a move of the same contact; a record that finds the
// inbox full is lost.
void QueueTouchRecord(int32_t x, int32_t y, int32_t index, uint32_t now, bool move);
// Main thread: tracks the waiting records while the message queue has room for what one posts;
// answers how many it tracked. The queue calls it whenever it is looked at or waited on.
int32_t TrackQueuedTouches();
// A dying window: its contact ignores the rest of the touch and forgets the window.
void TouchForget(Cwindow* window);
// Records a simulated press on window as contact 0 (state pressed, held by no finger), for the
// soft keys.
void TouchPressedContact(int32_t x, int32_t y, Cwindow* window, uint32_t now);
// Copy of contact index (0 or 1) under the lock; false for another index.
bool TouchContactCopy(int32_t index, TouchContact* out);
// The contact's down point moved to where it is now, so that later totals count from here.
void TouchRebaseContact(int32_t index);
// Starts the long-press timer with delay ms (0 = only cancel); answers whether it runs.
void LongPressTimerStart(uint32_t delayMs);
bool LongPressTimerRunning();

// Direction of (dx, dy) in 32 steps per turn, −1 for (0, 0).
int32_t TouchDirection(int32_t dx, int32_t dy);
// Directions within one step of each other (modulo 32); −1 matches anything.
bool DirectionsMatch(int32_t a, int32_t b);

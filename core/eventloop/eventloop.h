// The main event loop, re-entrant: modal code runs it nested with an exit flag.
#pragma once

#include <atomic>
#include <cstdint>

class CalcState;

// Runs turns until *exit is non-zero, or until the program ends (without an exit flag, only
// then). The flag is written on the main thread, by a handler of the loop.
void RunEventLoop(CalcState* core, uint8_t* exit);

// The OS ends the program: set by RequestEnd, then every event loop returns after its turn.
extern std::atomic<uint8_t> gEndRequest;
// Any thread: sets gEndRequest and wakes the main thread's wait.
void RequestEnd();

// The Shift and Alpha latches as the last painted turn left them (LATCH_SHIFT, LATCH_ALPHA), for
// a keypad drawn on another thread: the latches themselves belong to the main thread.
constexpr uint8_t LATCH_SHIFT = 1, LATCH_ALPHA = 2;
extern std::atomic<uint8_t> gLatchesShown;

// The busy sign: a thread timer of 500 ms whose callback draws the next frame and asks for 250 ms
// more, so the sign shows only while one turn's work lasts longer than 500 ms. Not started while
// the flag word has bit 0x20 or when it runs already.
void StartBusyIndicator();
void StopBusyIndicator();
int32_t BusyIndicatorHandle();        // the thread timer index, −1 when not running
extern std::atomic<int32_t> gBusyFrame;  // the next frame of the sign, 0 to 6
// Set when a frame went to the screen; the loop's repaint puts back what lies under the sign.
extern std::atomic<uint8_t> gBusySignShown;

// The current date from the OS clock.
void GetDateParts(int32_t* year, int32_t* month, int32_t* day);

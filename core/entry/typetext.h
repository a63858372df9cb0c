// Text typed into the focused window as a text event (type 10), as a key that types it would.
#pragma once

#include <cstdint>

// Text-event insertion flags the sender and the entry line agree on.
constexpr uint32_t TEXT_INSERT_NO_ANS = 0x4;        // no automatic "Ans" before an operator
constexpr uint32_t TEXT_INSERT_FIXED_ARGS = 0x8;    // a command with a fixed argument count
constexpr uint32_t TEXT_INSERT_BRACKETS = 0x10;     // "()" appended, the cursor between them
constexpr uint32_t TEXT_INSERT_COMMAND_WORD = 0x20;  // a command word

// The focused window's answer to the event; 0 when no window has the focus.
int32_t TypeTextIntoFocus(const char16_t* text, uint32_t insertionFlags, int16_t cursorAdjust);

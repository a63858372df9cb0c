// The message boxes of the home modes: an error's message, or a text, with the error icon.
#pragma once

#include <cstdint>

struct CalcValue;

namespace HomeScreen {

// The message of error code (UI text 647 + code) in a box with the error icon.
void ShowErrorCode(uint8_t code);
// The printed form of value (an error object prints as its message) in a box with the error icon.
void ShowValueError(const CalcValue* value);
void ShowErrorText(const char16_t* text);

}  // namespace HomeScreen

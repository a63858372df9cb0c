// The language's error objects: one shared constant per code 0-66, and allocated interrupt objects
// (code 65) that carry the loop level of BREAK and CONTINUE. Messages are language texts 647 + code.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"

// Codes the language hands out beyond those of the value layer.
constexpr uint8_t ERROR_NONE = 0;
constexpr uint8_t ERROR_SYNTAX = 22;
constexpr uint8_t ERROR_BAD_ARGUMENT_COUNT = 45;
constexpr uint8_t ERROR_UNDEFINED_NATIVE_CALL = 48;
constexpr uint8_t ERROR_FUNCTION_DISABLED = 66;

// The constant error of code; for 65 a new heap error (count 0, level 0) that the caller owns and
// may give a level. A code above 66 is taken as 24; a failed allocation gives the constant 38.
CalcValue* MakeError(uint8_t code);

// Status 0 or 1: the real value of x; any other status: the error of that code.
CalcValue* BcdResultToValue(int status, const BcdReal* x);

// The message of code in the current language (English where the language has none); null for a
// code without a message.
const char16_t* ErrorMessage(uint8_t code);
// Shows the message of code in a message box over the desktop; nothing for a code without a
// message or while no message box can be shown.
void ShowError(uint8_t code);

inline ErrorObject* AsError(CalcValue* v) { return reinterpret_cast<ErrorObject*>(v); }
inline const ErrorObject* AsError(const CalcValue* v) { return reinterpret_cast<const ErrorObject*>(v); }
inline int32_t ErrorLevelOf(const CalcValue* v) { return AsError(v)->level; }

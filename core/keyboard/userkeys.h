// User keys: in user-keyboard mode a key that a program defines runs that definition.
#pragma once

#include <cstdint>

struct CalcValue;

// The key's user name: its key table entry's, else the leading letters of the text it types;
// null when it has neither.
const char16_t* UserKeyName(int32_t code, char16_t* buffer, int32_t units);
// Runs the definition of the key with no arguments: the current app's program is asked first,
// then every user program in list order, and the earliest that exports the name runs. Its result
// (the caller owns it), or null when no program defines the key.
CalcValue* RunUserKey(int32_t code);

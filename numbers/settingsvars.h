// The settings that programs read and write as variables: the Home settings of the core object's
// persistent block (HAngle, HFormat, HDigits, HComplex, Language, Entry, Base, Bits, Signed), Ans,
// and the four mode words of an app (AAngle, AFormat, ADigits, AComplex).
#pragma once

#include <cstdint>

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "numbers/values.h"

enum class HomeSetting : int32_t { Angle, Format, Digits, Complex, Language, Entry, Base, Bits, Signed };

// The setting as its variable reads it: Complex 0 or 1; Entry 0, 1 or 2; Bits signed (−32 for a
// signed 32-bit setting); Signed 1 when the width byte is negative.
int32_t ReadHomeSetting(const PersistentBlock& block, HomeSetting setting);
// Writes n: 0, or 24 "Invalid input" when n is outside the setting's range (the block unchanged).
// Complex and Signed take any integer (nonzero sets); Bits 1-64 makes integers unsigned; a signed
// width keeps at most 63 bits.
int32_t StoreHomeSetting(PersistentBlock* block, HomeSetting setting, int64_t n);

// The variable's value: a new real (or a shared small one).
CalcValue* RunHomeSettingVariable(const CalcState* core, HomeSetting setting);
// v converted to a 64-bit integer (else the constant error 47) and stored (out of range: 24);
// the result is v.
CalcValue* StoreHomeSettingVariable(CalcState* core, HomeSetting setting, CalcValue* v);

// Ans: the RPN-mode result list while RPN entry is active, else the home result (an empty string
// when there is none). The stored reference itself; the caller takes its own.
CalcValue* RunAnsVariable(CalcState* core);
// In RPN entry a new one-item list holding v replaces the RPN-mode result; otherwise v becomes the
// home result. Returns the new result, or the constant error 38 when the list cannot be had.
CalcValue* StoreAnsVariable(CalcState* core, CalcValue* v);

// ---- App mode words ----
// Selector 0 angle (0-2), 1 format (0-4), 2 digits (0-11), 3 complex (0-2).
constexpr int32_t APP_MODE_WORD_COUNT = 4;
int32_t AppModeWordLimit(int32_t selector);  // the largest value the word takes; −1 for a bad selector
// The word as a real value; 24 for a bad selector or block.
CalcValue* RunAppModeVariable(const int32_t* words, int32_t selector);
// v must be a real (or convert to one) that is a non-negative integer within the word's range, else
// the constant error 24; the word is written, the settings copied to the CAS, and v returned.
CalcValue* StoreAppModeVariable(int32_t* words, int32_t selector, CalcValue* v);

// The CAS bridge copies the settings in force into its context after an app mode changes; absent,
// nothing is copied.
void SetCasSettingsCopier(void (*copySettingsToCas)());
// The settings in force copied to the CAS through the installed copier (nothing when absent).
void CopySettingsThroughCasCopier();

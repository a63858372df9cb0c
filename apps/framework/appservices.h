// Services the framework lends the apps beside their records and hooks.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

class CalcState;

// The real in full precision (12 significant digits, Standard) with the decimal mark in force and
// U+1D07 as exponent mark, at most length − 1 characters (signs and marks counted) and a
// terminator; an empty text when no form fits. The core object is the caller's (it may be null).
void WriteRealFull(CalcState* core, const BcdReal* value, char16_t* buffer, int32_t length);
// The same as the statistics cells' full-precision writer (StatCellServices::writeRealFull).
void WriteRealFullForCells(const BcdReal* value, char16_t* buffer, int32_t length);

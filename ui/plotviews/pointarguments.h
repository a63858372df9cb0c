// The points of the language's drawing commands: a list of two values or two numbers, in plot
// coordinates of the current app's plot window or in pixels.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

constexpr int32_t POINT_PIXELS = 1;  // the pixel flag of ReadPointArgument

// (value − low) × span / (high − low), each step rounded to 12 digits, truncated by BcdToInt (an
// empty range gives its infinity or undefined result saturated or 0).
int32_t MapToPixel(const BcdReal* value, const BcdReal* low, const BcdReal* high, int32_t span);

// One point from the cursor: a list argument's first two values (a single last argument must be a
// list of exactly two), else the next two arguments. The cursor and count advance past what was
// read. 0 when a value is not a number (nothing advances), else 1; with nothing to read the count
// stays as it was.
int32_t ReadPointArgument(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel);

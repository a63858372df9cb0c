// DRAWMENU: a program's own labels painted as a soft-key bar over the screen. The bar's records do
// not change; programs read taps and keys themselves.
#pragma once

#include <cstdint>

#include "numbers/values.h"

constexpr uint32_t DRAWMENU_LABEL_COLOUR = 307;

// Six key faces at the bar's place with the first six arguments (or the items of one list
// argument) as labels: strings as their text, other values as their printed form. Answers the
// shared constant real 1.
CalcValue* RunDrawMenuCommand(CalcValue** args, int32_t count);

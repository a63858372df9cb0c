// Function slots of the equation apps: slots 0 to 9 are named with the digits 1 to 9, then 0.
#pragma once

#include <cstdint>

// The digit character of a function slot: '1' to '9' for slots 0 to 8, '0' for slot 9.
char16_t DigitForSlot(int32_t slot);

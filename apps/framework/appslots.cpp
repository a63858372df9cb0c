/*
 * Maps a slot to its digit, with slot 9 giving '0'.
 */
#include "apps/framework/appslots.h"

char16_t DigitForSlot(int32_t slot) { return slot == 9 ? u'0' : static_cast<char16_t>(u'1' + slot); }

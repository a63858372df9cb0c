// A real stored into the user variable of a name, as the plot views publish their trace point.
#pragma once

#include "numbers/dcboperationsc.h"

// A value made from x goes into the user variable of that name; the temporary is released.
void StoreNamedReal(const char16_t* name, const BcdReal& x);

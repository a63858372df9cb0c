// Hooks of the entry line for the plot views' choosers that put a name into it: the name is held
// to 32 (or 10) characters.
#pragma once

#include <cstdint>

class CCommandLine;

// 1 when the line's text has reached the limit, a longer text cut to it and written back; 0 for
// no text or a shorter one.
int32_t LimitEditText32(CCommandLine* line);
int32_t LimitEditText10(CCommandLine* line);

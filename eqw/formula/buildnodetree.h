// Text to a node tree, as the formula's text setter and the insertion of parsed text need it.
#pragma once

#include <cstdint>

class CEqw5NodeLine;

// The root row of the text parsed in build mode, the caller's to own. New matrices get handles
// when style is not 0 (the formula is edited).
CEqw5NodeLine* BuildNodeTreeFromText(const char16_t* text, uint8_t style);

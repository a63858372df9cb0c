// The drawing targets of the language's graphics commands: G0 is the screen, G1-G9 are off-screen
// bitmaps that a program sizes and draws into and that keep their pixels between commands.
#pragma once

#include <cstdint>

#include "language/cmds/graphicslinks.h"
#include "numbers/values.h"

class Cbitmap;

constexpr int32_t GRAPHIC_OBJECT_COUNT = 9;  // G1-G9

// The bitmap an optional leading G argument names. A call node named G0-G9 is consumed (cursor + 1,
// count − 1): G1-G9 give their bitmap (a 0 × 0 root on first use), G0 the screen. Any other call
// node gives null (the command fails). No argument, or one that is not a call node, gives the
// screen. The screen answers stop the busy indicator.
Cbitmap* ResolveGrobArgument(CalcValue*** args, int32_t* count);
// G1-G9 by index 1-9 as they stand (null before first use or outside 1-9).
Cbitmap* GraphicObject(int32_t index);
// Frees G1-G9; the next use starts from empty bitmaps again.
void ReleaseGraphicObjects();
// Takes a graphic's child windows off (its drawing is then clipped by none of them) and puts them back.
GraphicChildren DetachGraphicChildren(Cbitmap* graphic);
void AttachGraphicChildren(Cbitmap* graphic, GraphicChildren children);

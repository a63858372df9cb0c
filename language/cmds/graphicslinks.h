// What the graphics commands reach in the window system, which builds on the language: the
// window system installs these at start-up. A null entry is a service not present.
#pragma once

#include <cstdint>

#include "numbers/values.h"

class Cbitmap;

struct GraphicsLinks {
  // The body of DRAWMENU (argument slots, count) → its answer.
  CalcValue* (*drawMenu)(CalcValue** args, int32_t count) = nullptr;
  // The drawing target named by an optional leading G0-G9 argument, consumed from the cursor;
  // null when the command must fail.
  Cbitmap* (*resolveGrob)(CalcValue*** args, int32_t* count) = nullptr;
  // One point from the cursor into pixels (plot coordinates unless pixel) → 0 when a value is not
  // a number; whether a point was read shows in the count.
  int32_t (*readPoint)(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel) = nullptr;
};

const GraphicsLinks& GetGraphicsLinks();
void InstallGraphicsLinks(const GraphicsLinks& links);

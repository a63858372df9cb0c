// What the graphics commands reach in the window system, which builds on the language: the
// window system installs these at start-up. A null entry is a service not present.
#pragma once

#include <cstdint>

#include "numbers/values.h"

class Cbitmap;

// A graphic's list of child windows while it is taken off for drawing.
struct GraphicChildren {
  Cbitmap* first = nullptr;
  uint32_t count = 0;
};

struct GraphicsLinks {
  // The body of DRAWMENU (argument slots, count) → its answer.
  CalcValue* (*drawMenu)(CalcValue** args, int32_t count) = nullptr;
  // The drawing target named by an optional leading G0-G9 argument, consumed from the cursor;
  // null when the command must fail.
  Cbitmap* (*resolveGrob)(CalcValue*** args, int32_t* count) = nullptr;
  // One point from the cursor into pixels (plot coordinates unless pixel) → 0 when a value is not
  // a number; whether a point was read shows in the count.
  int32_t (*readPoint)(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel) = nullptr;

  // The primitives of the drawing commands, in the target's own coordinates.
  void (*setPixel)(Cbitmap* target, int32_t x, int32_t y, uint16_t colour) = nullptr;  // 0x8000 writes nothing
  uint16_t (*getPixel)(Cbitmap* target, int32_t x, int32_t y) = nullptr;              // 0x8000 where not visible
  void (*invertRect)(Cbitmap* target, int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
  void (*drawLine)(Cbitmap* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) = nullptr;
  void (*drawRect)(Cbitmap* target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t border,
                   uint16_t fill) = nullptr;
  // Angles in 4096ths of a turn; fill −1 draws the arc alone.
  void (*drawArc)(Cbitmap* target, int32_t cx, int32_t cy, int32_t mirror, int32_t radius, uint16_t colour,
                  int32_t start, int32_t end, int32_t fill) = nullptr;
  void (*blitScaled)(Cbitmap* target, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Cbitmap* source, int32_t sx,
                     int32_t sy, int32_t sw, int32_t sh, uint16_t transparent, int32_t mode) = nullptr;
  // 1 when the bitmap has that size afterwards; 0 when its storage cannot be had (nothing changed).
  int32_t (*resize)(Cbitmap* target, int32_t width, int32_t height) = nullptr;
  // The packed style of the text calls: attributes in the low word, colours in the high word.
  uint64_t (*packTextStyle)(int32_t size, int32_t width, int32_t ellipsis, uint16_t textColour, int32_t background,
                            uint16_t backgroundColour, int32_t noMargin, int32_t clip, int32_t centre,
                            int32_t right, uint32_t characterLimit, int32_t anchor, int32_t underline,
                            int32_t strike, int32_t bold, int32_t italic, int32_t mono) = nullptr;
  int32_t (*drawText)(Cbitmap* target, const char16_t* text, int32_t x, int32_t y, uint32_t attributes,
                      uint32_t colours) = nullptr;
  int32_t (*width)(const Cbitmap* target) = nullptr;
  int32_t (*height)(const Cbitmap* target) = nullptr;
  // Takes the child list off the graphic (it is then drawn unclipped by its windows) and puts it back.
  GraphicChildren (*detachChildren)(Cbitmap* target) = nullptr;
  void (*attachChildren)(Cbitmap* target, GraphicChildren children) = nullptr;
  // The screen (G0) without touching the busy indicator; null before the display exists.
  Cbitmap* (*screen)() = nullptr;
  // The height of the band at the bottom of the screen that plots leave to the soft-key bar.
  int32_t (*reservedBandHeight)() = nullptr;
  void (*stopKeyRepeat)() = nullptr;      // CDesktop::StopKeyRepeat
  void (*stopPeriodicTimer)() = nullptr;  // CDesktop::StopPeriodicTimer
  void (*setDesktopFlags)(uint32_t mask, int32_t on) = nullptr;
};

const GraphicsLinks& GetGraphicsLinks();
void InstallGraphicsLinks(const GraphicsLinks& links);

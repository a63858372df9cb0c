// The trace search task of the relation plots: one at a time, stepped from the plot timer beside
// the engine, stopped by any input. The search bodies (a small and a large variant) are the app's;
// this fixes how a task is created, stepped, stopped and asked for results.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/searchqueues.h"
#include "numbers/dcboperationsc.h"
#include "numbers/plotranges.h"

struct IaProgram;

namespace Grapher {
class CImplicitSketch;
}

// The trace mode word: the class in bits 9 and up.
constexpr uint32_t TRACE_MODE_CLASS_SHIFT = 9;
constexpr uint32_t TRACE_MODE_NONE_FROM = 3584;       // words from here trace nothing
constexpr uint32_t TRACE_MODE_INTERSECTION = 2048;    // class 4: + the other relation's number
constexpr uint32_t TRACE_MODE_HORIZONTAL = 0x700;     // the horizontal step's search mode
constexpr uint32_t TRACE_MODE_VERTICAL = 0x600;
inline uint32_t TraceModeClass(uint32_t mode) { return mode >> TRACE_MODE_CLASS_SHIFT; }

// Search kinds of StartTraceTask.
constexpr int32_t TRACE_SEARCH_AT_POINT = 0;
constexpr int32_t TRACE_SEARCH_ALONG_X = 1;
constexpr int32_t TRACE_SEARCH_ALONG_Y = 2;

// A point of the plot (x, y), 32 bytes.
struct TraceTarget {
  BcdReal x{};
  BcdReal y{};
};
static_assert(sizeof(TraceTarget) == 32);

// What a search examines: its x and y ranges (undefined ends: the window's).
struct TraceSearchArea {
  PlotRange x{};
  PlotRange y{};
};

class TraceTask {
 public:
  virtual ~TraceTask();
  virtual void Start(Grapher::CImplicitSketch* window, int32_t width, int32_t height) = 0;
  // True when the search is done.
  virtual bool Step() = 0;
  // The newest result, kept (false when there is none).
  virtual bool HasResult(TraceTarget* out) = 0;
  // The newest result, taken.
  virtual bool TakeResult(TraceTarget* out) = 0;

  uint32_t mode = 0;
  int32_t relation = -1;
  uint8_t searchKind = 0;
  uint8_t small = 0;  // the small variant
  uint8_t direction = 0;
  TraceTarget target;
  // The ranges the search examines (undefined ends: the window's).
  PlotRange xRange{}, yRange{};
  IaProgram* program = nullptr;  // the task's own
  uint32_t lastPublished = 0;    // the clock at the last published result
  uint8_t stop = 0;
  PointQueue queue;
};

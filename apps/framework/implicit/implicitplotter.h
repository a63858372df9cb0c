// The implicit plot engine: for ever smaller cells of the page it proves a relation false and
// clears those pixels of the relation's curve plane. Cells go from 256 pixels down to single
// pixels, then the pixels still undecided are searched at sub-pixel resolution, pass after pass.
// All work runs in time slices that stop soon after a key waits, and a pan keeps what is known.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/axistable.h"
#include "apps/framework/implicit/cellentry.h"

struct IaProgram;
struct SketchAxis;

namespace Grapher {
class OnionStack;
struct OnionStrips;
}  // namespace Grapher

constexpr int32_t IMPLICIT_FIRST_LEVEL = 47;
constexpr int32_t IMPLICIT_PIXEL_LEVEL = 39;  // the first sub-pixel pass
constexpr int32_t IMPLICIT_QUEUE_LIMIT = 4000;
constexpr int32_t IMPLICIT_TILE_ROWS = 10;
constexpr uint16_t IMPLICIT_NO_PIXEL = 0xFFFF;
constexpr int32_t IMPLICIT_MAX_RELATIONS = 10;

struct UndecidedStore {
  int32_t queued = 0;
  int32_t undecided = 0;
  uint32_t* bitmap = nullptr;  // 32-pixel column strips, as an onion plane
};

struct PlotRunContext;

struct CellList {
  CellEntry* head = nullptr;
  CellEntry* tail = nullptr;
};

class CellJob {
 public:
  virtual ~CellJob() = default;
  virtual void Step(PlotRunContext* context) = 0;
  // Moves the job by a whole-tile pan (pixels); answers the cells it dropped.
  virtual int32_t Shift(PlotRunContext* context, int32_t dx, int32_t dy) = 0;

  CellJob* next = nullptr;
  uint8_t level = IMPLICIT_FIRST_LEVEL;  // bits 0-5; bits 6-7 the next sub-queue
  int32_t Level() const { return level & 0x3F; }
};

class CellRectJob : public CellJob {
 public:
  CellRectJob(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  ~CellRectJob() override;
  void Step(PlotRunContext* context) override;
  int32_t Shift(PlotRunContext* context, int32_t dx, int32_t dy) override;
  // New on the engine's heap; null when no memory is left.
  static CellRectJob* Create(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  static void Destroy(CellJob* job);

  CellList queue;
  CellList subQueues[4];
  uint16_t tileMask[IMPLICIT_TILE_ROWS] = {};
  int32_t scanX = 0, scanY = -32;
  int32_t area[4] = {0, 0, 0, 0};
  uint16_t currentPixel[2] = {IMPLICIT_NO_PIXEL, IMPLICIT_NO_PIXEL};
  uint32_t subPosition[2] = {0, 0};
  uint16_t subState = 0;  // bits 0-4 the pass limit, 5-9 the sub-level, 10-11 the outcome

  int32_t PassLimit() const { return subState & 31; }
  bool QueueCell(PlotRunContext* context, int32_t x, int32_t y);
  void MarkUndecided(PlotRunContext* context, int32_t x, int32_t y);
  // The next marked cell origin of the bitmap by the tile scan (its bit cleared); false when done.
  bool NextFromBitmap(PlotRunContext* context, int32_t* x, int32_t* y);
  void NextLevel(PlotRunContext* context);
  // 0, 1 or 2 for the pixel, or −1 when the deadline stopped it (it resumes at the same sub-cell).
  int32_t SubPixelSearch(PlotRunContext* context);

 private:
  void SplitCell(PlotRunContext* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mx, int32_t my);
  void StepCoarse(PlotRunContext* context);
  void StepCells(PlotRunContext* context);
  void StepPixels(PlotRunContext* context);
  bool TakeQueued(int32_t* x, int32_t* y, PlotRunContext* context);
};

// The tile scan's next position: false when the scan of cells of this side is finished.
bool AdvanceTileScan(int32_t* x, int32_t* y, int32_t width, int32_t height, int32_t cellSide);

struct RelationPlot {
  CellJob* jobs = nullptr;
  UndecidedStore store;
  IaProgram* program = nullptr;  // the plot model's; null: not plotted
};

struct ImplicitPlotter {
  RelationPlot relations[IMPLICIT_MAX_RELATIONS];
  AxisTable x, y;
  int32_t relationCount = 0;
  int32_t maxLevel = 0;
  int32_t margin = 0;
  Grapher::OnionStack* onion = nullptr;
};

struct PlotRunContext {
  Grapher::OnionStack* onion = nullptr;
  int32_t plane = 0;
  AxisTable* x = nullptr;
  AxisTable* y = nullptr;
  IaProgram* program = nullptr;
  int32_t target = 0;
  int32_t queued = 0, undecided = 0;
  uint32_t* bitmap = nullptr;
  int32_t pageWidth = 0, pageHeight = 0;
  int32_t skip = 0;  // the progress counter's jobs still to pass over
  uint32_t deadline = 0;
  int32_t level = 0;  // of the job being stepped
  bool Expired() const;
  int32_t Evaluate(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t EvaluateValues(double xl, double xh, double yl, double yh);
};

// At most two plotters, one per plot window.
struct ImplicitDriver {
  ImplicitPlotter* plotters[2] = {nullptr, nullptr};
  int32_t count = 0;
};
void RegisterPlotter(ImplicitDriver* driver, ImplicitPlotter* plotter);
void UnregisterPlotter(ImplicitDriver* driver, ImplicitPlotter* plotter);

void RestartRelation(ImplicitPlotter* plotter, Grapher::OnionStack* onion, int32_t i);
void RebuildAxisTables(ImplicitPlotter* plotter, const SketchAxis* xAxis, const SketchAxis* yAxis,
                       Grapher::OnionStack* onion, int32_t margin);
void RestartAllRelations(ImplicitPlotter* plotter, Grapher::OnionStack* onion);
void ShiftPlotter(ImplicitPlotter* plotter, const SketchAxis* xAxis, const SketchAxis* yAxis,
                  Grapher::OnionStack* onion, const Grapher::OnionStrips& strips);
// Frees every job, bitmap and table.
void ReleasePlotter(ImplicitPlotter* plotter);
int32_t PlotterMaxLevel(const ImplicitPlotter* plotter);

// Works while the highest pending level is above lowest (0: until every job is finished).
int32_t RunSlice(ImplicitDriver* driver, uint16_t* progress, uint32_t budgetMs, int32_t lowest = 0);
// RunSlice's lowest, for pictures that need not be finished to the last pass.
int32_t RunPlotter(ImplicitDriver* driver, uint16_t* progress, uint32_t limitMs, int32_t lowest = 0);

// Counted evaluations of the engine, and probes called after each evaluation (with its cell and
// answer) and at the start of each pixel's sub-pixel search (tests and benchmarks).
extern uint64_t gImplicitEvaluations;
struct ImplicitProbes {
  void (*evaluation)(const PlotRunContext* context, const double cell[4], int32_t answer) = nullptr;
  void (*search)(const PlotRunContext* context, int32_t x, int32_t y) = nullptr;
};
void SetImplicitProbes(const ImplicitProbes& probes);

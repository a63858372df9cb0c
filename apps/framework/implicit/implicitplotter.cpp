/*
 * Plots implicit relations by elimination: interval evaluation answers 0, 1 or 2 for a cell, and
 * only a 0 clears pixels, so whatever goes unexamined stays drawn. RunPlotter repeats RunSlice,
 * which steps the jobs at the highest pending level across the registered plotters. A job splits
 * its cells and hands undecided quadrants to its sub-queues or the relation's bitmap, from which
 * the next level is fed. PlotRunContext carries a relation's counters and bitmap through a step
 * and must be copied back afterwards. Axis tables and the onion must be set before jobs can run.
 */
#include "apps/framework/implicit/implicitplotter.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <new>
#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/plot/onion.h"
#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "core/timers/timerlist.h"

uint64_t gImplicitEvaluations = 0;

namespace {

ImplicitProbes gProbes;

// Levels count down. From 40 up, a cell's side is 1 << (level - 39): 256 pixels at 47, 64 at 45, 2
// at 40. Below 40 each level is one sub-pixel pass, and 0 means finished.
constexpr int32_t kCoarseLevel = 45;
constexpr int32_t kCellLevel = 40;
constexpr int32_t kLastPass = 31;

// Coarse origins are stored in 32-pixel units offset by 256, so cells left of or above the page
// still fit uint16_t: pixel -64 becomes 254, and 254 gives -64 back.
int32_t ToPixel(int32_t position) { return position * 32 - 8192; }
int32_t ToPosition(int32_t pixel) { return pixel / 32 + 256; }

void Append(CellList* list, CellEntry* e) {
  e->next = nullptr;
  if (list->tail) list->tail->next = e;
  else list->head = e;
  list->tail = e;
}

// Empties the source as well, so destroying the job that owned it frees none of the moved cells.
void Join(CellList* into, CellList* from) {
  if (!from->head) return;
  if (into->tail) into->tail->next = from->head;
  else into->head = from->head;
  into->tail = from->tail;
  *from = CellList{};
}

int32_t FreeList(CellList* list) {
  int32_t n = 0;
  for (CellEntry* e = list->head; e;) {
    CellEntry* next = e->next;
    FreeCellEntry(e);
    e = next, ++n;
  }
  *list = CellList{};
  return n;
}

// Strip x >> 5 holds one word per row: x = 70 reads bit 6 of strip 2.
bool BitmapBit(const uint32_t* bitmap, int32_t height, int32_t x, int32_t y) {
  return (bitmap[(x >> 5) * height + y] >> (x & 31)) & 1;
}

}  // namespace

void SetImplicitProbes(const ImplicitProbes& probes) { gProbes = probes; }

// The signed difference survives a wrap of the tick counter: deadline 5 and tick 0xFFFFFFF0 give
// -21, so time remains.
bool PlotRunContext::Expired() const { return int32_t(GetTickMs() - deadline) >= 0; }

int32_t PlotRunContext::EvaluateValues(double xl, double xh, double yl, double yh) {
  SetXInterval(program, &xl, &xh);
  SetYInterval(program, &yl, &yh);
  const int32_t answer = EvaluateIntervalProgram(program);
  ++gImplicitEvaluations;
  if (gProbes.evaluation) {
    const double cell[4] = {xl, xh, yl, yh};
    gProbes.evaluation(this, cell, answer);
  }
  return answer;
}

// Pixels x0 … x1 and y0 … y1 as boundaries (exclusive ends); rows grow downward.
int32_t PlotRunContext::Evaluate(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Takes the outer end of each boundary's range, so the box covers the whole rectangle. y1 is the
  // bottom edge and therefore supplies the low y value.
  return EvaluateValues(x->entries[x0].lo, x->entries[x1].hi, y->entries[y1].lo, y->entries[y0].hi);
}

// Visits one origin in every 32-pixel tile, column by column, before moving to the next offset
// inside the tiles, so work spreads over the page. Offsets run (0,0), (0,16), (16,0), (16,16),
// (0,8) and so on, no finer than cellSide. A scan starts from (0,-32), which the first call turns
// into (0,0).
bool AdvanceTileScan(int32_t* x, int32_t* y, int32_t width, int32_t height, int32_t cellSide) {
  *y += 32;
  if (*y < height) return true;
  *y &= 31;
  *x += 32;
  if (*x < width) return true;
  *x &= 31;
  for (int32_t g = 16; g >= cellSide; g >>= 1) {
    const bool yWas = (*y & g) != 0;
    *y ^= g;
    if (!yWas) return true;
    const bool xWas = (*x & g) != 0;
    *x ^= g;
    if (!xWas) return true;
  }
  return false;
}

CellRectJob::CellRectJob(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  area[0] = x0, area[1] = y0, area[2] = x1, area[3] = y1;
}

CellRectJob::~CellRectJob() {
  FreeList(&queue);
  for (CellList& l : subQueues) FreeList(&l);
}

// Placement new on MemAlloc storage: release the job through Destroy, not delete. The new cells
// are not yet in the relation's queued count; the caller adds them.
CellRectJob* CellRectJob::Create(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  void* memory = MemAlloc(sizeof(CellRectJob));
  if (!memory) return nullptr;
  auto* job = new (memory) CellRectJob(x0, y0, x1, y1);
  // One cell per 256 × 256 pixels; a cell that cannot be had is not examined (its pixels stay set).
  for (int32_t y = y0; y < y1; y += 256)
    for (int32_t x = x0; x < x1; x += 256) {
      CellEntry* e = NewCellEntry(uint16_t(ToPosition(x)), uint16_t(ToPosition(y)));
      if (e) Append(&job->queue, e);
    }
  return job;
}

void CellRectJob::Destroy(CellJob* job) {
  if (!job) return;
  job->~CellJob();
  MemFree(job);
}

bool CellRectJob::QueueCell(PlotRunContext* context, int32_t x, int32_t y) {
  CellEntry* e = NewCellEntry(uint16_t(x), uint16_t(y));
  if (!e) return false;
  // Cells go round-robin to four lists, with the turn kept in the top bits of level. Queued from
  // turn 0, a, b, c, d, e are joined by NextLevel as a, e, b, c, d.
  const int32_t index = (level >> 6) & 3;
  Append(&subQueues[index], e);
  level = uint8_t((level & 0x3F) | (((index + 1) & 3) << 6));
  ++context->queued;
  return true;
}

// Keeps a pixel origin for the next level: in a sub-queue while the relation has no bitmap and
// fewer than 4000 queued cells, otherwise as a bit. Once the bitmap exists, all further marks go
// there.
void CellRectJob::MarkUndecided(PlotRunContext* context, int32_t x, int32_t y) {
  if (!context->bitmap && context->queued < IMPLICIT_QUEUE_LIMIT && QueueCell(context, x, y)) return;
  if (!context->bitmap) {
    const size_t bytes = size_t(context->pageWidth / 32) * size_t(context->pageHeight) * 4;
    context->bitmap = static_cast<uint32_t*>(MemAlloc(bytes));
    // Without the bitmap the cell is not examined further: its pixels stay set.
    if (!context->bitmap) return;
    std::memset(context->bitmap, 0, bytes);
  }
  uint32_t& word = context->bitmap[(x >> 5) * context->pageHeight + y];
  const uint32_t bit = 1u << (x & 31);
  // Counts a bit once, so undecided matches the number of set bits; NextFromBitmap and NextLevel
  // use it to tell whether work remains.
  if (!(word & bit)) ++context->undecided;
  word |= bit;
}

bool CellRectJob::TakeQueued(int32_t* x, int32_t* y, PlotRunContext* context) {
  CellEntry* e = queue.head;
  if (!e) return false;
  queue.head = e->next;
  if (!queue.head) queue.tail = nullptr;
  *x = e->x, *y = e->y;
  FreeCellEntry(e);
  --context->queued;
  return true;
}

bool CellRectJob::NextFromBitmap(PlotRunContext* context, int32_t* x, int32_t* y) {
  if (!context->bitmap || context->undecided <= 0) return false;
  const int32_t L = Level();
  const int32_t side = L >= kCellLevel ? 1 << (L - 39) : 1;
  while (AdvanceTileScan(&scanX, &scanY, context->pageWidth, context->pageHeight, side)) {
    const int32_t tx = scanX >> 5, ty = scanY >> 5;
    // The bitmap is shared by all jobs of the relation, so the tile mask and area confine this
    // scan to the job's own cells.
    if (ty >= IMPLICIT_TILE_ROWS || tx >= 16 || !((tileMask[ty] >> tx) & 1)) continue;
    if (scanX < area[0] || scanX >= area[2] || scanY < area[1] || scanY >= area[3]) continue;
    if (!BitmapBit(context->bitmap, context->pageHeight, scanX, scanY)) continue;
    // The bit is cleared before the cell is examined; undecided quadrants set theirs anew. The
    // scan has passed this origin and skips offsets finer than side, so those marks wait for the
    // next level.
    context->bitmap[(scanX >> 5) * context->pageHeight + scanY] &= ~(1u << (scanX & 31));
    --context->undecided;
    *x = scanX, *y = scanY;
    return true;
  }
  scanX = 0, scanY = -32;
  return false;
}

void CellRectJob::NextLevel(PlotRunContext* context) {
  // A following job of the relation at the same level below the coarse ones is taken over.
  bool absorbed = false;
  // Sorting by level puts mergeable jobs directly behind this one. The area becomes the bounding
  // box of both, while the joined tile masks keep the exact tiles. Coarse jobs stay apart, since
  // their cells are clipped by area alone and would spread into the larger box.
  while (next && next->Level() == Level() && Level() < kCoarseLevel) {
    auto* other = static_cast<CellRectJob*>(next);
    for (int32_t r = 0; r < IMPLICIT_TILE_ROWS; ++r) tileMask[r] |= other->tileMask[r];
    Join(&queue, &other->queue);
    for (int32_t i = 0; i < 4; ++i) Join(&subQueues[i], &other->subQueues[i]);
    area[0] = std::min(area[0], other->area[0]), area[1] = std::min(area[1], other->area[1]);
    area[2] = std::max(area[2], other->area[2]), area[3] = std::max(area[3], other->area[3]);
    next = other->next;
    Destroy(other);
    absorbed = true;
  }
  if (absorbed) {
    scanX = 0, scanY = -32;
    if (queue.head) return;
  }
  for (CellList& l : subQueues) Join(&queue, &l);
  const int32_t L = Level();
  int32_t nextLevel = L - 1;
  // Pixel passes use limits 0, 2, 4 and so on to 30, then 31, one per level from 39 down to 23;
  // after 31 the job ends.
  if (L < kCellLevel) {
    const int32_t limit = PassLimit();
    if (limit >= kLastPass) nextLevel = 0;
    else subState = uint16_t((subState & ~31u) | uint16_t(limit == 30 ? 31 : limit + 2));
  } else if (L == kCellLevel) {
    subState = 0;
  }
  if (L == kCoarseLevel) {
    // The tile mask from the area: tiles between its first and last row and column.
    std::memset(tileMask, 0, sizeof tileMask);
    // Ends are exclusive, hence the -1: x from 40 to 100 covers tile columns 1 to 3.
    const int32_t c0 = area[0] >> 5, c1 = (area[2] - 1) >> 5, r0 = area[1] >> 5, r1 = (area[3] - 1) >> 5;
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, IMPLICIT_TILE_ROWS - 1); ++r)
      for (int32_t c = std::max(c0, 0); c <= std::min(c1, 15); ++c) tileMask[r] |= uint16_t(1u << c);
  }
  // Nothing queued and nothing marked: no later level has work.
  if (!queue.head && (!context->bitmap || context->undecided <= 0)) nextLevel = 0;
  level = uint8_t((level & 0xC0) | (nextLevel & 0x3F));
  scanX = 0, scanY = -32;
}

void CellRectJob::Step(PlotRunContext* context) {
  const int32_t L = Level();
  context->level = L;
  if (L >= kCoarseLevel) StepCoarse(context);
  else if (L >= kCellLevel) StepCells(context);
  else if (L > 0) StepPixels(context);
}

// The four quadrants of a cell split at (mx, my), visited (left, top), (left, bottom), (right,
// bottom), (right, top): false ones cleared, undecided ones kept for the next level.
void CellRectJob::SplitCell(PlotRunContext* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mx,
                            int32_t my) {
  // Units change here: above level 45 quadrants are queued in 32-pixel units, from 45 down in
  // pixels, as StepCoarse and StepCells expect at the next level.
  const int32_t L = Level();
  const int32_t quads[4][4] = {{x0, y0, mx, my}, {x0, my, mx, y1}, {mx, my, x1, y1}, {mx, y0, x1, my}};
  for (const auto& q : quads) {
    if (q[2] <= q[0] || q[3] <= q[1]) continue;
    const int32_t answer = context->Evaluate(q[0], q[1], q[2], q[3]);
    // An answer of 2 matches neither branch: the quadrant's pixels stay set and it is not split
    // further.
    if (answer == 0) {
      context->onion->ClearCurveRect(context->plane, q[0], q[1], q[2], q[3]);
      context->onion->InvalidatePage(q[0], q[1], q[2], q[3]);
    } else if (answer == 1) {
      // A cell that cannot be kept is not examined further: its pixels stay set.
      if (L > kCoarseLevel) QueueCell(context, ToPosition(q[0]), ToPosition(q[1]));
      else if (L == kCoarseLevel) QueueCell(context, q[0], q[1]);
      else MarkUndecided(context, q[0], q[1]);
    }
  }
}

void CellRectJob::StepCoarse(PlotRunContext* context) {
  const int32_t side = 1 << (Level() - 39);
  int32_t cx, cy;
  // The deadline is tested after the work, so even a step that starts late finishes one cell or
  // changes level.
  do {
    if (!TakeQueued(&cx, &cy, context)) return NextLevel(context);
    const int32_t x0 = std::max(ToPixel(cx), area[0]), y0 = std::max(ToPixel(cy), area[1]);
    const int32_t x1 = std::min(ToPixel(cx) + side, area[2]), y1 = std::min(ToPixel(cy) + side, area[3]);
    // The split point comes from the unclipped cell and is then clamped, so cells cut by the area
    // stay on the common grid.
    SplitCell(context, x0, y0, x1, y1, std::clamp(ToPixel(cx) + side / 2, x0, x1), std::clamp(ToPixel(cy) + side / 2, y0, y1));
  } while (!context->Expired());
}

void CellRectJob::StepCells(PlotRunContext* context) {
  const int32_t side = 1 << (Level() - 39);
  int32_t cx, cy;
  do {
    // Queued cells come before bitmap marks; the level ends when both are used up.
    if (!TakeQueued(&cx, &cy, context) && !NextFromBitmap(context, &cx, &cy)) return NextLevel(context);
    const int32_t x1 = std::min(cx + side, area[2]), y1 = std::min(cy + side, area[3]);
    SplitCell(context, cx, cy, x1, y1, std::min(cx + side / 2, x1), std::min(cy + side / 2, y1));
  } while (!context->Expired());
}

void CellRectJob::StepPixels(PlotRunContext* context) {
  do {
    // A pixel interrupted in an earlier slice is continued. A new one starts with sub-level and
    // outcome cleared but keeps the pass limit in the low five bits.
    if (currentPixel[0] == IMPLICIT_NO_PIXEL) {
      int32_t px, py;
      if (!TakeQueued(&px, &py, context) && !NextFromBitmap(context, &px, &py)) return NextLevel(context);
      currentPixel[0] = uint16_t(px), currentPixel[1] = uint16_t(py);
      if (gProbes.search) gProbes.search(context, px, py);
      subPosition[0] = subPosition[1] = 0;
      subState = uint16_t(subState & 31);
    }
    const int32_t outcome = SubPixelSearch(context);
    if (outcome < 0) return;  // resumes here in the next slice
    const int32_t px = currentPixel[0], py = currentPixel[1];
    currentPixel[0] = currentPixel[1] = IMPLICIT_NO_PIXEL;
    if (outcome == 0) {
      context->onion->ClearCurveRect(context->plane, px, py, px + 1, py + 1);
      context->onion->InvalidatePage(px, py, px + 1, py + 1);
    } else {
      MarkUndecided(context, px, py);
    }
  } while (!context->Expired());
}

// Depth-first search of one pixel without a stack: the bits of sx and sy with level e name the
// sub-cell, and children, siblings and parent follow from them. Level e cuts each side into 2 << e
// parts, so even limit 0 tests four quadrants. The result is 0 only when the whole pixel was
// proved false.
int32_t CellRectJob::SubPixelSearch(PlotRunContext* context) {
  FpModeScope scope;
  const int32_t px = currentPixel[0], py = currentPixel[1];
  const Range xa = context->x->entries[px], xb = context->x->entries[px + 1];
  // Rows grow downward: the lower values are at the pixel's bottom boundary.
  const Range ya = context->y->entries[py + 1], yb = context->y->entries[py];
  const double xScale = MulDown(SubDown(xb.lo, xa.lo), 0x1p-32);
  const double yScale = MulDown(SubDown(yb.lo, ya.lo), 0x1p-32);
  const int32_t limit = PassLimit();
  int32_t e = (subState >> 5) & 31;
  int32_t outcome = (subState >> 10) & 3;
  uint32_t sx = subPosition[0], sy = subPosition[1];
  auto ends = [](const Range& a, const Range& b, double scale, uint32_t position, int32_t level, double* lo, double* hi) {
    // A sub-cell spans 2^(31 - level) of the pixel's 2^32 units: level 2, position 5 runs from 5/8
    // to 6/8. Neighbours compute their shared edge from the same product, one rounded down and one
    // up, so no gap opens. The arithmetic is 64-bit because end can reach 2^32.
    const uint64_t size = uint64_t(1) << (31 - level);
    const uint64_t start = uint64_t(position) * size, end = start + size;
    *lo = start == 0 ? a.lo : AddDown(a.lo, MulDown(double(start), scale));
    *hi = end >= (uint64_t(1) << 32) ? b.hi : AddUp(a.lo, MulUp(double(end), scale));
  };
  bool first = true;
  for (;;) {
    // The first evaluation ignores the deadline, so every call advances and a pixel cannot stall
    // across slices.
    if (!first && context->Expired()) {
      subPosition[0] = sx, subPosition[1] = sy;
      // Limit 4, level 3 and outcome 1 pack to 4 + 96 + 1024 = 1124; the next call evaluates this
      // same sub-cell.
      subState = uint16_t((subState & 31) | (e << 5) | (outcome << 10));
      return -1;
    }
    first = false;
    double xl, xh, yl, yh;
    ends(xa, xb, xScale, sx, e, &xl, &xh);
    ends(ya, yb, yScale, sy, e, &yl, &yh);
    const int32_t answer = context->EvaluateValues(xl, xh, yl, yh);
    if (answer == 1 && e < limit) {
      sx *= 2, sy *= 2, ++e;
      continue;
    }
    if (answer == 2) {
      // Pixel boundaries are ranges themselves. Only a true sub-cell between their inner ends
      // surely lies in this pixel and ends the search; one reaching into a boundary's range counts
      // as undecided.
      if (xl >= xa.hi && xh <= xb.lo && yl >= ya.hi && yh <= yb.lo) {
        subState = uint16_t(subState & 31);
        return 2;
      }
      outcome = 1;
    } else if (answer == 1) {
      outcome = 1;
    }
    // The next sibling (x bit, then y bit); after the fourth, back up to the parent's next.
    for (;;) {
      // Siblings run (0,0), (1,0), (0,1), (1,1) in the low bits. After the fourth, halving gives
      // the parent, whose sibling is sought next: (3,1) at level 1 becomes (1,0) at level 0, then
      // (0,1).
      if (!(sx & 1)) {
        sx |= 1;
        break;
      }
      sx &= ~1u;
      if (!(sy & 1)) {
        sy |= 1;
        break;
      }
      sy &= ~1u;
      if (e == 0) {
        subState = uint16_t(subState & 31);
        return outcome;
      }
      sx >>= 1, sy >>= 1, --e;
    }
  }
}

// The context must already hold the shifted bitmap's count, because the final test reads it. The
// caller subtracts the returned drops from queued.
int32_t CellRectJob::Shift(PlotRunContext* context, int32_t dx, int32_t dy) {
  const int32_t L = Level();
  int32_t dropped = 0;
  const int32_t w = context->pageWidth, h = context->pageHeight;
  area[0] = std::clamp(area[0] + dx, 0, w), area[2] = std::clamp(area[2] + dx, 0, w);
  area[1] = std::clamp(area[1] + dy, 0, h), area[3] = std::clamp(area[3] + dy, 0, h);
  // Coarse cells are kept while they meet the area (their steps clip them); smaller ones while
  // their origin lies in it.
  auto move = [&](CellList* list, bool units, int32_t side) {
    CellList kept;
    for (CellEntry* e = list->head; e;) {
      CellEntry* next = e->next;
      int32_t x = units ? ToPixel(e->x) + dx : e->x + dx;
      int32_t y = units ? ToPixel(e->y) + dy : e->y + dy;
      // A coarse origin may lie outside while its cell still reaches in: a 64-pixel cell at x =
      // -32 is kept when the area starts at 0.
      const int32_t reach = units ? side : 1;
      if (x + reach <= area[0] || y + reach <= area[1] || x >= area[2] || y >= area[3] || (!units && (x < 0 || y < 0))) {
        FreeCellEntry(e);
        ++dropped;
      } else {
        e->x = uint16_t(units ? ToPosition(x) : x);
        e->y = uint16_t(units ? ToPosition(y) : y);
        Append(&kept, e);
      }
      e = next;
    }
    *list = kept;
  };
  move(&queue, L >= kCoarseLevel, L >= kCoarseLevel ? 1 << (L - 39) : 1);
  // At level 45 the queue is still in 32-pixel units while the sub-queues already hold pixels,
  // hence >= above and > here.
  for (CellList& l : subQueues) move(&l, L > kCoarseLevel, L > kCoarseLevel ? 1 << (L - 40) : 1);
  if (L < kCoarseLevel) {
    const int32_t tx = dx / 32, ty = dy / 32;
    uint16_t moved[IMPLICIT_TILE_ROWS] = {};
    if (std::abs(tx) <= 15 && std::abs(ty) <= 9)
      for (int32_t r = 0; r < IMPLICIT_TILE_ROWS; ++r) {
        const int32_t from = r - ty;
        if (from < 0 || from >= IMPLICIT_TILE_ROWS) continue;
        moved[r] = uint16_t(tx >= 0 ? tileMask[from] << tx : tileMask[from] >> -tx);
      }
    std::memcpy(tileMask, moved, sizeof moved);
    // Other tiles now lie under the old scan position, so the scan starts over.
    scanX = 0, scanY = -32;
  }
  if (currentPixel[0] != IMPLICIT_NO_PIXEL) {
    // subPosition and subState stay, so the search goes on at the same sub-cell of the moved
    // pixel.
    const int32_t x = currentPixel[0] + dx, y = currentPixel[1] + dy;
    if (x < 0 || y < 0 || x >= w || y >= h) {
      currentPixel[0] = currentPixel[1] = IMPLICIT_NO_PIXEL;
    } else {
      currentPixel[0] = uint16_t(x), currentPixel[1] = uint16_t(y);
    }
  }
  bool any = queue.head || currentPixel[0] != IMPLICIT_NO_PIXEL || (context->bitmap && context->undecided > 0);
  for (CellList& l : subQueues) any = any || l.head;
  // Level 0 tells ShiftPlotter to unlink and destroy the job.
  if (!any) level = uint8_t(level & 0xC0);
  return dropped;
}

// ---- The plotter ----

namespace {

// Highest level first, behind equals: PlotterMaxLevel reads just the head, and NextLevel finds
// jobs of its level side by side.
void InsertByLevel(RelationPlot* r, CellJob* job) {
  CellJob** at = &r->jobs;
  while (*at && (*at)->Level() >= job->Level()) at = &(*at)->next;
  job->next = *at;
  *at = job;
}

void DeleteJobs(RelationPlot* r) {
  for (CellJob* j = r->jobs; j;) {
    CellJob* next = j->next;
    CellRectJob::Destroy(j);
    j = next;
  }
  r->jobs = nullptr;
}

// Leaves target, deadline and skip alone, so they carry over from relation to relation within a
// slice.
void ContextFor(PlotRunContext* c, ImplicitPlotter* p, int32_t i) {
  c->onion = p->onion;
  c->plane = i;
  c->x = &p->x;
  c->y = &p->y;
  c->program = p->relations[i].program;
  c->queued = p->relations[i].store.queued;
  c->undecided = p->relations[i].store.undecided;
  c->bitmap = p->relations[i].store.bitmap;
  c->pageWidth = p->onion ? p->onion->scrollPage.Width() : 0;
  c->pageHeight = p->onion ? p->onion->scrollPage.Height() : 0;
}

// A step may have allocated the bitmap; without this copy the relation would lose the pointer and
// its counts.
void ContextBack(PlotRunContext* c, ImplicitPlotter* p, int32_t i) {
  p->relations[i].store.queued = c->queued;
  p->relations[i].store.undecided = c->undecided;
  p->relations[i].store.bitmap = c->bitmap;
}

}  // namespace

int32_t PlotterMaxLevel(const ImplicitPlotter* plotter) {
  int32_t m = 0;
  // Relations without a program are left out: RunSlice does not step them, so their level would
  // never fall.
  for (int32_t i = 0; i < plotter->relationCount; ++i)
    if (plotter->relations[i].jobs && plotter->relations[i].program) m = std::max(m, plotter->relations[i].jobs->Level());
  return m;
}

void RestartRelation(ImplicitPlotter* plotter, Grapher::OnionStack* onion, int32_t i) {
  if (i < 0 || i >= plotter->relationCount) return;
  RelationPlot* r = &plotter->relations[i];
  // All earlier progress is dropped first; the new job covers the whole page from level 47.
  DeleteJobs(r);
  MemFree(r->store.bitmap);
  r->store = UndecidedStore{};
  plotter->onion = onion;
  // A job that cannot be had leaves the plane as it is: every pixel stays set.
  if (CellJob* job = CellRectJob::Create(0, 0, onion->scrollPage.Width(), onion->scrollPage.Height())) {
    int32_t cells = 0;
    for (CellEntry* e = static_cast<CellRectJob*>(job)->queue.head; e; e = e->next) ++cells;
    r->store.queued = cells;
    InsertByLevel(r, job);
  }
  plotter->maxLevel = PlotterMaxLevel(plotter);
}

void RebuildAxisTables(ImplicitPlotter* plotter, const SketchAxis* xAxis, const SketchAxis* yAxis,
                       Grapher::OnionStack* onion, int32_t margin) {
  plotter->margin = margin;
  plotter->onion = onion;
  // Both ranges derive from the page's scroll offset, so a pan must have updated it before this
  // call.
  const int32_t px = -onion->scrollPage.offsetX + margin, py = -onion->scrollPage.offsetY;
  // A table that cannot be had stops every job (nothing is cleared without one).
  if (!BuildAxisTable(&plotter->x, xAxis, px, px + onion->scrollPage.Width()) ||
      !BuildAxisTable(&plotter->y, yAxis, py, py + onion->scrollPage.Height())) {
    FreeAxisTable(&plotter->x);
    FreeAxisTable(&plotter->y);
  }
}

void RestartAllRelations(ImplicitPlotter* plotter, Grapher::OnionStack* onion) {
  for (int32_t i = 0; i < plotter->relationCount; ++i) RestartRelation(plotter, onion, i);
}

void ReleasePlotter(ImplicitPlotter* plotter) {
  // Covers the whole array, including entries beyond relationCount that may still own jobs or a
  // bitmap.
  for (RelationPlot& r : plotter->relations) {
    DeleteJobs(&r);
    MemFree(r.store.bitmap);
    r.store = UndecidedStore{};
  }
  FreeAxisTable(&plotter->x);
  FreeAxisTable(&plotter->y);
  plotter->maxLevel = 0;
}

void ShiftPlotter(ImplicitPlotter* plotter, const SketchAxis* xAxis, const SketchAxis* yAxis,
                  Grapher::OnionStack* onion, const Grapher::OnionStrips& strips) {
  // The order matters: tables, then the bitmap, then the old jobs, whose Shift reads the new
  // count, and last the jobs for the exposed strips.
  RebuildAxisTables(plotter, xAxis, yAxis, onion, plotter->margin);
  const int32_t dx = 32 * strips.tilesX, dy = 32 * strips.tilesY;
  const int32_t w = onion->scrollPage.Width(), h = onion->scrollPage.Height();
  for (int32_t i = 0; i < plotter->relationCount; ++i) {
    RelationPlot* r = &plotter->relations[i];
    if (r->store.bitmap) {
      if (std::abs(dx) >= w || std::abs(dy) >= h) {
        MemFree(r->store.bitmap);
        r->store.bitmap = nullptr;
        r->store.undecided = 0;
      } else {
        // The pan is a multiple of 32, so whole words move: with dx = 64, strip 5 takes strip 3. A
        // separate buffer keeps sources from being overwritten, and the surviving bits are
        // recounted.
        const int32_t strips32 = w / 32;
        std::vector<uint32_t> moved(size_t(strips32) * size_t(h), 0);
        int32_t kept = 0;
        for (int32_t s = 0; s < strips32; ++s) {
          const int32_t from = s - dx / 32;
          if (from < 0 || from >= strips32) continue;
          for (int32_t y = 0; y < h; ++y) {
            const int32_t src = y - dy;
            if (src < 0 || src >= h) continue;
            const uint32_t word = r->store.bitmap[from * h + src];
            moved[size_t(s * h + y)] = word;
            kept += __builtin_popcount(word);
          }
        }
        std::memcpy(r->store.bitmap, moved.data(), moved.size() * 4);
        r->store.undecided = kept;
      }
    }
    PlotRunContext context;
    ContextFor(&context, plotter, i);
    for (CellJob** at = &r->jobs; *at;) {
      context.queued -= (*at)->Shift(&context, dx, dy);
      if ((*at)->Level() == 0) {
        CellJob* done = *at;
        *at = done->next;
        CellRectJob::Destroy(done);
      } else {
        at = &(*at)->next;
      }
    }
    ContextBack(&context, plotter, i);
    // Strip jobs start at level 47, ahead of older ones, and can be merged once they reach the
    // same level below 45. Their cells are added after ContextBack, which would overwrite the
    // count.
    for (int32_t k = 0; k < strips.count; ++k) {
      const int32_t* s = strips.rects[k];
      if (CellRectJob* job = CellRectJob::Create(s[0], s[1], s[2], s[3])) {
        for (CellEntry* e = job->queue.head; e; e = e->next) ++r->store.queued;
        InsertByLevel(r, job);
      }
    }
  }
  plotter->maxLevel = PlotterMaxLevel(plotter);
}

// A plotter already present is not added again, and a third is ignored.
void RegisterPlotter(ImplicitDriver* driver, ImplicitPlotter* plotter) {
  for (int32_t i = 0; i < driver->count; ++i)
    if (driver->plotters[i] == plotter) return;
  if (driver->count < 2) driver->plotters[driver->count++] = plotter;
}

void UnregisterPlotter(ImplicitDriver* driver, ImplicitPlotter* plotter) {
  for (int32_t i = 0; i < driver->count; ++i)
    if (driver->plotters[i] == plotter) {
      for (int32_t j = i; j + 1 < driver->count; ++j) driver->plotters[j] = driver->plotters[j + 1];
      driver->plotters[--driver->count] = nullptr;
      return;
    }
}

namespace {

int32_t HighestLevel(ImplicitDriver* driver) {
  int32_t m = 0;
  for (int32_t p = 0; p < driver->count; ++p) m = std::max(m, driver->plotters[p]->maxLevel);
  return m;
}

}  // namespace

// Steps the highest level over all plotters, so relations refine together. Returns 0 when no level
// above lowest is pending and 1 when the budget has passed. The caller keeps progress between
// calls, so an unfinished round of jobs can go on.
int32_t RunSlice(ImplicitDriver* driver, uint16_t* progress, uint32_t budgetMs, int32_t lowest) {
  const uint32_t deadline = GetTickMs() + budgetMs;
  for (int32_t L = HighestLevel(driver); L > std::max(lowest, 0); L = HighestLevel(driver)) {
    PlotRunContext context;
    context.target = L;
    context.deadline = deadline;
    context.skip = *progress;
    int32_t served = 0;
    bool steppedAny = false;
    for (int32_t p = driver->count - 1; p >= 0; --p) {
      ImplicitPlotter* plotter = driver->plotters[p];
      if (!plotter->onion || !plotter->x.entries || !plotter->y.entries) {
        plotter->maxLevel = 0;  // without tables nothing can be proven
        continue;
      }
      // Falls with the quadrant size: 7 at level 47, whose quadrants are 128 = 2^7 pixels wide,
      // and 0 from level 40 down, where single pixels are reached.
      const int32_t tableLevel = std::max(0, L - 40);
      if (plotter->x.level > tableLevel || plotter->y.level > tableLevel) {
        RefineAxisTable(&plotter->x, tableLevel);
        RefineAxisTable(&plotter->y, tableLevel);
      }
      for (int32_t i = plotter->relationCount - 1; i >= 0; --i) {
        RelationPlot* r = &plotter->relations[i];
        if (!r->jobs || !r->program) continue;
        ContextFor(&context, plotter, i);
        CellJob** at = &r->jobs;
        while (*at && (*at)->Level() >= L) {
          CellJob* job = *at;
          bool step = true;
          // With a progress of 3, skip counts 3, 2, 1: two jobs are passed over, and the third and
          // those after it are stepped.
          if (context.skip > 0) step = context.skip-- == 1;
          if (step) {
            job->Step(&context);
            // The first job stepped always counts, later ones only while time remains. If none is
            // served or the highest level changes, progress returns to 0 and the round starts
            // over.
            if (!steppedAny || !context.Expired()) ++served;
            steppedAny = true;
          }
          // job->next is read only after Step, which may have merged and destroyed the jobs behind
          // this one.
          if (job->Level() == 0) {
            *at = job->next;
            CellRectJob::Destroy(job);
            continue;
          }
          if (job->next && job->Level() < job->next->Level()) {
            // Keep the list sorted by level, highest first.
            *at = job->next;
            job->next = nullptr;
            InsertByLevel(r, job);
            continue;
          }
          at = &job->next;
        }
        ContextBack(&context, plotter, i);
      }
      plotter->maxLevel = PlotterMaxLevel(plotter);
    }
    *progress = uint16_t(served && HighestLevel(driver) == L ? *progress + served : 0);
    if (int32_t(GetTickMs() - deadline) >= 0) return 1;
  }
  return 0;
}

// Works in one-millisecond slices so that waiting messages, deferred work and due timers are
// noticed soon. Each of them returns 1 and leaves the remaining jobs for a later call. At least
// one slice runs, even with limitMs 0.
int32_t RunPlotter(ImplicitDriver* driver, uint16_t* progress, uint32_t limitMs, int32_t lowest) {
  const uint32_t start = GetTickMs();
  for (;;) {
    if (!RunSlice(driver, progress, 1, lowest)) return 0;
    if (gMessageQueue && MessageQueue::WaitingCount(gMessageQueue) > 0) return 1;
    if (gCalcState && gCalcState->deferredCount > 0) return 1;  // the loop has its own work waiting
    if (gTimerList && TimerList::TimeToNext(gTimerList) == 0) return 1;
    if (GetTickMs() - start >= limitMs) return 1;
  }
}

/*
 * Climbs from the target to the painted root summing offsets, then subtracts them from the piece;
 * running out of parents first sends nothing.
 */
#include "ui/gfx/forwardspan.h"

void ForwardSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root) {
  const auto* r = reinterpret_cast<const ForwardSpanRecord*>(record);
  if (!r || !r->target) return;
  int32_t dx = 0, dy = 0;
  for (const TBitmap* b = r->target; b != root; b = b->parent) {
    if (!b) return;
    dx += b->x;
    dy += b->y;
  }
  ForwardedPiece piece{x1 - dx, y1 - dy, x2 - dx, y2 - dy, r->argument};
  r->target->Notify(&piece);
}

// Blits. Source rectangles come from user programs too, so they are cut to the source on all four
// sides before anything is read, and empty sizes draw nothing.
#include "ui/gfx/blits.h"

#include <cstring>

#include "core/uishared/blitspans.h"

namespace {

// Cuts [start, start + size) of the source axis to [0, limit), moving the destination axis along:
// unscaled one for one, scaled in proportion. False when nothing is left.
bool CutAxis(int64_t* d, int64_t* dsize, int64_t* s, int64_t* ssize, int64_t limit) {
  bool unscaled = *dsize == *ssize;
  if (*s < 0) {
    int64_t kept = *ssize + *s;
    if (kept <= 0) return false;
    // The destination shrinks by the share of the source that is left: 10 source pixels onto 20
    // with s = −4 keep 6, so newD is 12 and the destination starts 8 further on.
    int64_t newD = unscaled ? kept : *dsize * kept / *ssize;
    *d += *dsize - newD;
    *dsize = newD, *ssize = kept, *s = 0;
  }
  int64_t room = limit - *s;
  if (room < 0) return false;
  if (room < *ssize) {
    *dsize = unscaled ? room : *dsize * room / *ssize;
    *ssize = room;
  }
  // Shrinking can round the destination to nothing: 3 pixels from 10 with 2 left give 3 * 2 / 10 =
  // 0.
  return *dsize > 0 && *ssize > 0;
}

// The bitmap's root and the rectangle moved into it, cut to the bitmap and each ancestor; the other
// rectangle's corner (ox, oy) shifts with every cut at the left or top.
const TBitmap* CutToChain(const TBitmap* b, int64_t* x, int64_t* y, int64_t* w, int64_t* h, int64_t* ox,
                          int64_t* oy) {
  for (;;) {
    // The left cut comes before the right one, which measures from the new x. Sizes only shrink
    // here and may go negative, so the caller tests them after its last cut.
    if (*x < 0) *ox -= *x, *w += *x, *x = 0;
    if (*y < 0) *oy -= *y, *h += *y, *y = 0;
    if (*x + *w > b->width) *w = b->width - *x;
    if (*y + *h > b->height) *h = b->height - *y;
    if (!b->parent) return b;
    *x += b->x, *y += b->y;
    b = b->parent;
  }
}

}  // namespace

void ScaledBlitSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const BlitRecord*>(word);
  const TBitmap* src = r.source;
  if (!root->pixels || !src->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) {
    // Rows count from r.destTop rather than y1, so separate pieces of one blit agree. Half a step
    // samples the middle: at yStep 1024, row 3 gives (3072 + 512) >> 11 = 1.
    int64_t sy = r.sourceTop + ((int64_t(r.yStep) * (y - r.destTop) + r.yStep / 2) >> 11);
    if (sy > src->height - 1) sy = src->height - 1;
    if (sy < 0) continue;
    uint16_t* out = PixelRow(root, y);
    const uint16_t* in = PixelRow(const_cast<TBitmap*>(src), int32_t(sy));
    for (int32_t x = x1; x <= x2; ++x) {
      int64_t sx = r.sourceLeft + ((int64_t(r.xStep) * (x - r.destLeft) + r.xStep / 2) >> 11);
      if (sx > src->width - 1) sx = src->width - 1;
      if (sx < 0) continue;
      uint16_t p = in[sx];
      if (!(p & 0x8000) && p != r.colour) out[x] = p;
    }
  }
}

void BlitScaled(Cbitmap* window, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const TBitmap* source,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint16_t colour, int32_t mode) {
  if (!window || !source || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  int64_t x = dx, y = dy, w = dw, h = dh, ssx = sx, ssy = sy, ssw = sw, ssh = sh;
  // Cut in the source's own coordinates, before ToRootBitmap shifts the corner; the sizes are
  // positive by now, so CutAxis does not divide by 0.
  if (!CutAxis(&x, &w, &ssx, &ssw, source->width) || !CutAxis(&y, &h, &ssy, &ssh, source->height)) return;
  int32_t ox = 0, oy = 0;
  RootOffset(window, &ox, &oy);
  int32_t rsx = int32_t(ssx), rsy = int32_t(ssy);
  const TBitmap* root = ToRootBitmap(const_cast<TBitmap*>(source), &rsx, &rsy);
  auto x1 = int32_t(x), y1 = int32_t(y), x2 = int32_t(x + w - 1), y2 = int32_t(y + h - 1);
  // Compared after the cuts, so a scaled blit whose cut sizes come out equal goes this way too and
  // keeps its mode.
  if (w == ssw && h == ssh) {
    BlitSpanRecord r{root, rsx - (x1 + ox), rsy - (y1 + oy), mode, colour};
    window->FillClipped(x1, y1, x2, y2, reinterpret_cast<uintptr_t>(&r), BlitSpan);
    return;
  }
  // Steps come from the cut sizes: 10 source columns over 20 give 10 * 2048 / 20 = 1024, half a
  // source pixel each.
  BlitRecord r{x1 + ox, y1 + oy, root, rsx, rsy, int32_t(ssw * 2048 / w), int32_t(ssh * 2048 / h), colour, mode};
  window->FillClipped(x1, y1, x2, y2, reinterpret_cast<uintptr_t>(&r), ScaledBlitSpan);
}

void DrawBitmap(Cbitmap* window, int32_t x, int32_t y, const TBitmap* source, uint16_t colour, int32_t mode) {
  if (!source) return;
  BlitScaled(window, x, y, source->width, source->height, source, 0, 0, source->width, source->height, colour,
             mode);
}

void BlitWithSource(Cbitmap* window, int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap* source,
                    uint16_t colour, int32_t mode) {
  BlitScaled(window, x, y, w, h, source, 0, 0, w, h, colour, mode);
}

// A negative sx moves the drawing right: sx = −3 leaves the window's first 3 columns alone.
void BlitWithMask(Cbitmap* window, int32_t w, int32_t h, const TBitmap* source, int32_t sx, int32_t sy,
                  uint16_t colour, int32_t mode) {
  BlitScaled(window, 0, 0, w, h, source, sx, sy, w, h, colour, mode);
}

void CopyBitmapRect(TBitmap* destination, int32_t x, int32_t y, int32_t width, int32_t height, const TBitmap* source,
                    int32_t sx, int32_t sy) {
  if (!destination || !source) return;
  int64_t dx = x, dy = y, w = width, h = height, ssx = sx, ssy = sy;
  const TBitmap* droot = CutToChain(destination, &dx, &dy, &w, &h, &ssx, &ssy);
  // dx and dy are in the destination root's coordinates by now; a left or top cut moves them
  // inward and shrinks the size alike, so the destination's own cut still holds.
  const TBitmap* sroot = CutToChain(source, &ssx, &ssy, &w, &h, &dx, &dy);
  if (w <= 0 || h <= 0 || !droot->pixels || !sroot->pixels) return;
  auto* out = const_cast<TBitmap*>(droot);
  auto* in = const_cast<TBitmap*>(sroot);
  // One root copied onto itself further down goes from the bottom row up.
  bool upward = out == in && dy > ssy;
  for (int64_t i = 0; i < h; ++i) {
    // Moving 3 rows down by 1 copies rows 2, 1, 0 in turn; from the top, row 1 would be
    // overwritten before it is read.
    int64_t row = upward ? h - 1 - i : i;
    // memmove, because a sideways shift within one root overlaps inside the row itself.
    std::memmove(PixelRow(out, int32_t(dy + row)) + dx, PixelRow(in, int32_t(ssy + row)) + ssx,
                 size_t(w) * sizeof(uint16_t));
  }
}

void CopyBitmap(TBitmap* destination, int32_t x, int32_t y, const TBitmap* source) {
  if (source) CopyBitmapRect(destination, x, y, source->width, source->height, source, 0, 0);
}

Cbitmap** MakeChildBitmap(const IntRect& r, Cbitmap* parent, Cbitmap** out) {
  // Touching edges do not overlap: r.x1 equal to the parent's width makes no child. A rectangle
  // partly outside still gets a child of its full size.
  if (r.x1 < parent->width && r.x2 > 0 && r.y1 < parent->height && r.y2 > 0) {
    *out = new Cbitmap(parent, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
    return out + 1;
  }
  return out;
}

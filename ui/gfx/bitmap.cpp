/*
 * Builds the bitmap tree, manages the pixels of its roots and draws into them through clipping. A
 * drawing call passes a rectangle to Walk, which clamps it; ClipByChildren then cuts away what
 * covers it and climbs to the parent through Walk again, until the root's visible pieces reach a
 * span function. Single pixels take WindowAt instead, which climbs the same way with one point.
 * Both rely on the sibling order: the head of a child list is the bottom, and later siblings cover
 * earlier ones.
 */
#include "ui/gfx/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory.h"

namespace {

// Bytes of width × height pixels, or −1 for a negative size or one past 31 bits: such a size is a
// failed allocation, never a short block that the spans would overrun.
int64_t PixelBytes(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return -1;
  // Even the largest sides give a product just under 2^63, so it cannot overflow before the
  // comparison.
  int64_t bytes = 2 * int64_t(width) * int64_t(height);
  return bytes > 0x7FFFFFFF ? -1 : bytes;
}

int32_t StrideOf(int32_t width) {
  int64_t s = 2 * int64_t(width);
  return s > 0x7FFFFFFF || s < 0 ? 0 : int32_t(s);
}

}  // namespace

Cbitmap::Cbitmap(int32_t w, int32_t h) {
  width = w;
  height = h;
  AllocPixels();
}

Cbitmap::Cbitmap(const BitmapTemplate& placement, uint32_t f) {
  x = placement.x;
  y = placement.y;
  width = placement.width;
  height = placement.height;
  flags = f;
  // A null parent field and a null pointer behind it both make a root. The size must be set before
  // this call, because a root allocates from it.
  LinkInto(placement.parent ? *placement.parent : nullptr);
}

Cbitmap::Cbitmap(Cbitmap* p, int32_t px, int32_t py, int32_t w, int32_t h) {
  x = px;
  y = py;
  width = w;
  height = h;
  LinkInto(p);
}

Cbitmap::Cbitmap(BorrowedTag, uint16_t* data, int32_t w, int32_t h, int32_t s, uint32_t f) {
  width = w;
  height = h;
  stride = s;
  flags = f;
  pixels = data;
  // Null data leaves the flag clear, as there is nothing of the caller's to keep from being freed.
  borrowed_ = data != nullptr;
}

Cbitmap* Cbitmap::CbitmapWithData(void* memory, uint16_t* data, int32_t w, int32_t h, int32_t s, uint32_t f) {
  // Placement construction allocates nothing: memory must be aligned and large enough for a
  // Cbitmap, and it stays the caller's to release.
  return new (memory) Cbitmap(BorrowedTag{}, data, w, h, s, f);
}

void Cbitmap::LinkInto(Cbitmap* p) {
  if (!p) {
    AllocPixels();
    return;
  }
  parent = p;
  // Putting the new child at the head makes it the bottom-most, so existing siblings that overlap
  // it cover it.
  nextSibling = p->firstChild;
  p->firstChild = this;
  ++p->childCount;
}

Cbitmap::~Cbitmap() {
  Resize(0, 0);
  DropOwnPixels(this);  // a root already at 0 × 0 may still hold a borrowed pointer
  // The last argument keeps the unlinking from allocating pixels for a bitmap that is going away.
  if (parent) RemoveChild(parent, this, 1);
  MemFree(savedGeometry);
  savedGeometry = nullptr;
}

void Cbitmap::Hide() { flags |= WINDOW_HIDDEN; }

int32_t Cbitmap::Notify(void*) { return 0; }

// Overwrites the pixel pointer without freeing it, so earlier pixels must be released first. After
// a failed allocation pixels is null while width, height and stride keep their values.
void Cbitmap::AllocPixels() {
  stride = StrideOf(width);
  pixels = nullptr;
  borrowed_ = false;
  int64_t bytes = PixelBytes(width, height);
  if (bytes <= 0) return;
  pixels = static_cast<uint16_t*>(MemAlloc(size_t(bytes)));
  if (pixels) std::memset(pixels, 0, size_t(bytes));
}

int32_t Cbitmap::Resize(int32_t w, int32_t h) {
  if (w == width && h == height) return 0;
  // A root needs new storage, and ReallocPixels stores the size only when that succeeds. A child
  // draws into its root, so changing its fields is enough.
  if (!parent) return ReallocPixels(this, w, h) ? 1 : 0;
  width = w;
  height = h;
  return 1;
}

void Cbitmap::MoveInZOrder(Cbitmap* p, Cbitmap* child, uint32_t depth) {
  // InsertChild would take the child away from another parent, so a foreign child is turned down
  // here.
  if (!p || !child || child->parent != p) return;
  if (depth > p->childCount) depth = 0;
  InsertChild(p, child, depth);
}

// ---- Clipping walk ----

namespace {

// Clamps to the bitmap and walks the covering list; coordinates are wide so that a caller's
// x + width − 1 or a parent offset cannot overflow before the clamp.
void Walk(Cbitmap* b, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Cbitmap* covering, uintptr_t argument,
          SpanOperation span) {
  // Columns −5 to 14 in a bitmap 10 wide become 0 to 9. After the clamp the values fit 32 bits
  // again, and a rectangle wholly outside ends as an empty one.
  x1 = x1 < 0 ? 0 : x1;
  y1 = y1 < 0 ? 0 : y1;
  x2 = x2 > int64_t(b->width) - 1 ? int64_t(b->width) - 1 : x2;
  y2 = y2 > int64_t(b->height) - 1 ? int64_t(b->height) - 1 : y2;
  if (x2 < x1 || y2 < y1) return;
  b->ClipByChildren(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), covering, argument, span);
}

}  // namespace

void Cbitmap::FillClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, SpanOperation span) {
  Walk(this, x1, y1, x2, y2, firstChild, argument, span);
}

void Cbitmap::ClipByChildren(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Cbitmap* covering, uintptr_t argument,
                             SpanOperation span) {
  struct Piece {
    int32_t x1, y1, x2, y2;
  };
  // Each round cuts one covering sibling out of the rectangle. The resulting pieces never overlap,
  // so a pixel reaches the span at most once, which XorRect depends on.
  for (Cbitmap* w = covering;; w = w->nextSibling) {
    if (x2 < x1 || y2 < y1) return;
    // Skips siblings that are hidden, empty or do not touch the rectangle.
    while (w && (w->IsHidden() || w->width <= 0 || w->height <= 0 || w->x > x2 || w->y > y2 ||
                 int64_t(w->x) + w->width - 1 < x1 || int64_t(w->y) + w->height - 1 < y1))
      w = w->nextSibling;
    if (!w) break;
    // The part of R outside W: bands above and below at R's full width, then left and right of W in
    // the rows they share. Every piece but the last recurses; the last continues this loop.
    int64_t wx2 = int64_t(w->x) + w->width - 1, wy2 = int64_t(w->y) + w->height - 1;
    int32_t top = w->y > y1 ? w->y : y1, bottom = wy2 < y2 ? int32_t(wy2) : y2;
    // For R from (0, 0) to (9, 9) and W at (3, 3) sized 4 × 4, the pieces are rows 0 to 2, rows 7
    // to 9, then columns 0 to 2 and 7 to 9 of rows 3 to 6.
    Piece pieces[4];
    int n = 0;
    if (w->y > y1) pieces[n++] = {x1, y1, x2, w->y - 1};
    if (wy2 < y2) pieces[n++] = {x1, int32_t(wy2) + 1, x2, y2};
    if (w->x > x1) pieces[n++] = {x1, top, w->x - 1, bottom};
    if (wx2 < x2) pieces[n++] = {int32_t(wx2) + 1, top, x2, bottom};
    if (n == 0) return;  // W covers all of R
    // The pieces already lie outside w, so they are tested only against the siblings after it.
    for (int i = 0; i + 1 < n; ++i)
      ClipByChildren(pieces[i].x1, pieces[i].y1, pieces[i].x2, pieces[i].y2, w->nextSibling, argument, span);
    x1 = pieces[n - 1].x1;
    y1 = pieces[n - 1].y1;
    x2 = pieces[n - 1].x2;
    y2 = pieces[n - 1].y2;
  }
  // Nothing at this level covers the rectangle any more. In the parent only siblings after this
  // bitmap can cover it, so the walk goes on from nextSibling.
  if (parent)
    Walk(parent, int64_t(x1) + x, int64_t(y1) + y, int64_t(x2) + x, int64_t(y2) + y, nextSibling, argument, span);
  else
    span(x1, y1, x2, y2, argument, this);
}

// Climbs like the clipping walk but gives up at the first overlap instead of splitting. A bitmap
// 30 wide at x 5 in a root 20 wide has columns 5 to 34 clamped to 5 to 19, and the area returned
// is 0 to 14.
UncoveredArea FindUncoveredArea(Cbitmap* bitmap) {
  // The rectangle in the coordinates of the level reached, and that level's origin from the bitmap's.
  int64_t x1 = 0, y1 = 0, x2 = int64_t(bitmap->width) - 1, y2 = int64_t(bitmap->height) - 1, ox = 0, oy = 0;
  Cbitmap* covering = bitmap->firstChild;
  for (Cbitmap* at = bitmap;; at = at->parent) {
    x1 = x1 < 0 ? 0 : x1;
    y1 = y1 < 0 ? 0 : y1;
    x2 = x2 > int64_t(at->width) - 1 ? int64_t(at->width) - 1 : x2;
    y2 = y2 > int64_t(at->height) - 1 ? int64_t(at->height) - 1 : y2;
    if (x2 >= x1 && y2 >= y1)
      for (Cbitmap* w = covering; w; w = w->nextSibling)
        if (!w->IsHidden() && w->width > 0 && w->height > 0 && w->x <= x2 && w->y <= y2 &&
            int64_t(w->x) + w->width - 1 >= x1 && int64_t(w->y) + w->height - 1 >= y1)
          return {};
    if (!at->parent) {
      UncoveredArea out;
      out.root = at;
      out.rootX = int32_t(ox);
      out.rootY = int32_t(oy);
      // Subtracting the summed offset returns to the bitmap's own coordinates. An empty rectangle
      // keeps the default empty area, with the root still filled in.
      if (x2 >= x1 && y2 >= y1) out.area = {int32_t(x1 - ox), int32_t(y1 - oy), int32_t(x2 - ox), int32_t(y2 - oy)};
      return out;
    }
    x1 += at->x, x2 += at->x, ox += at->x;
    y1 += at->y, y2 += at->y, oy += at->y;
    covering = at->nextSibling;
  }
}

// ---- Primitives ----

void Cbitmap::DrawHLine(int32_t x1, int32_t x2, int32_t py, uint16_t colour) {
  // The walk takes x2 below x1 as empty, so the ends are put in order first.
  FillClipped(x1 < x2 ? x1 : x2, py, x1 < x2 ? x2 : x1, py, colour, HLineSpan);
}

void Cbitmap::DrawVLine(int32_t px, int32_t y1, int32_t y2, uint16_t colour) {
  FillClipped(px, y1 < y2 ? y1 : y2, px, y1 < y2 ? y2 : y1, colour, VLineSpan);
}

namespace {

// The dots of a row: columns in the bitmap's own coordinates, the bitmap at (rootX, y) … of its root.
struct RowDots {
  const int32_t* columns;
  int32_t n;
  int32_t rootX;
  uint16_t colour;
};

void RowDotsSpan(int32_t x1, int32_t y1, int32_t x2, int32_t, uintptr_t argument, TBitmap* root) {
  const auto& dots = *reinterpret_cast<const RowDots*>(argument);
  const int32_t* end = dots.columns + dots.n;
  // The search needs ascending columns. With rootX 10, columns 2, 5, 9 and a piece from 14 to 20,
  // it looks for 4, starts at 5 and sets root columns 15 and 19.
  const int32_t* c = std::lower_bound(dots.columns, end, int32_t(int64_t(x1) - dots.rootX));
  for (; c != end && int64_t(*c) + dots.rootX <= x2; ++c) WritePixel(root, int32_t(*c + dots.rootX), y1, dots.colour);
}

// The crossings of a grid: rows and columns in the bitmap's own coordinates, the bitmap at
// (rootX, rootY) of its root.
struct Crossings {
  const int32_t* rows;
  int32_t rowCount;
  RowDots columns;
  int32_t rootY;
};

void CrossingsSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root) {
  const auto& grid = *reinterpret_cast<const Crossings*>(argument);
  const int32_t* end = grid.rows + grid.rowCount;
  // Finds the rows of the piece as RowDotsSpan finds its columns, then hands it one row at a time.
  for (const int32_t* r = std::lower_bound(grid.rows, end, int32_t(int64_t(y1) - grid.rootY));
       r != end && int64_t(*r) + grid.rootY <= y2; ++r)
    RowDotsSpan(x1, int32_t(*r + grid.rootY), x2, 0, reinterpret_cast<uintptr_t>(&grid.columns), root);
}

}  // namespace

void Cbitmap::SetPixelsAt(const int32_t* rows, int32_t rowCount, const int32_t* columns, int32_t n, uint16_t colour) {
  if (colour == COLOUR_NONE || n <= 0 || rowCount <= 0) return;
  int32_t rootX = 0, rootY = 0;
  RootOffset(this, &rootX, &rootY);
  // The record can live on the stack because the walk calls its spans before it returns. It
  // carries the root offset since spans receive root coordinates.
  const Crossings grid{rows, rowCount, RowDots{columns, n, rootX, colour}, rootY};
  FillClipped(columns[0], rows[0], columns[n - 1], rows[rowCount - 1], reinterpret_cast<uintptr_t>(&grid),
              CrossingsSpan);
}

void Cbitmap::SetPixelsInRow(int32_t py, const int32_t* columns, int32_t n, uint16_t colour) {
  if (colour == COLOUR_NONE || n <= 0) return;
  int32_t rootX = 0, rootY = 0;
  RootOffset(this, &rootX, &rootY);
  const RowDots dots{columns, n, rootX, colour};
  FillClipped(columns[0], py, columns[n - 1], py, reinterpret_cast<uintptr_t>(&dots), RowDotsSpan);
}

void Cbitmap::DrawRect(int32_t px, int32_t py, int32_t w, int32_t h, uint16_t border, uint16_t fill) {
  if (w <= 0 || h <= 0) return;
  int64_t x1 = px, y1 = py, x2 = int64_t(px) + w - 1, y2 = int64_t(py) + h - 1;
  // The sides leave out the corner rows, so no border pixel is drawn twice. A 5 × 4 rectangle at
  // (0, 0) gets rows 0 and 3, columns 0 and 4 in rows 1 and 2, and a fill of columns 1 to 3.
  if (border != fill) {
    Walk(this, x1, y1, x2, y1, firstChild, border, HLineSpan);
    if (h > 1) Walk(this, x1, y2, x2, y2, firstChild, border, HLineSpan);
    if (h >= 3) {
      Walk(this, x1, y1 + 1, x1, y2 - 1, firstChild, border, VLineSpan);
      if (w > 1) Walk(this, x2, y1 + 1, x2, y2 - 1, firstChild, border, VLineSpan);
    }
    if (h <= 2) return;
    // For a width of 1 or 2 this leaves x2 below x1, and Walk then draws no fill.
    ++x1, ++y1, --x2, --y2;
  }
  if (fill != COLOUR_NONE) Walk(this, x1, y1, x2, y2, firstChild, fill, FillSpan);
}

void Cbitmap::Clear(uint16_t colour) { DrawRect(0, 0, width, height, colour, colour); }

void Cbitmap::ClearWithColumns(uint16_t fill, const int32_t* columns, int32_t n, uint16_t colour) {
  // Without a fill colour Clear draws nothing and only the columns appear; without columns only
  // the fill does.
  if (fill == COLOUR_NONE || n <= 0) {
    Clear(fill);
    for (int32_t i = 0; i < n; ++i) DrawVLine(columns[i], 0, height - 1, colour);
    return;
  }
  if (width <= 0 || height <= 0) return;
  int32_t rootX = 0, rootY = 0;
  RootOffset(this, &rootX, &rootY);
  const FilledColumns record{fill, colour, columns, n, rootX};
  Walk(this, 0, 0, int64_t(width) - 1, int64_t(height) - 1, firstChild, reinterpret_cast<uintptr_t>(&record),
       FilledColumnsSpan);
}

void Cbitmap::XorRect(int32_t px, int32_t py, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  Walk(this, px, py, int64_t(px) + w - 1, int64_t(py) + h - 1, firstChild, colour, XorSpan);
}

void FillRect(Cbitmap* bitmap, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  bitmap->DrawRect(x, y, w, h, colour, colour);
}

Cbitmap* Cbitmap::WindowAt(int32_t* px, int32_t* py) {
  if (*px < 0 || *py < 0 || *px >= width || *py >= height) return nullptr;
  // Stops at the first visible child in list order, which is the lowest cover and not necessarily
  // the topmost. That suffices to tell whether the point is covered.
  for (Cbitmap* c = firstChild; c; c = c->nextSibling)
    if (!c->IsHidden() && c->Covers(*px, *py)) return c;
  Cbitmap* w = this;
  while (Cbitmap* p = w->parent) {
    int64_t qx = int64_t(*px) + w->x, qy = int64_t(*py) + w->y;
    // A point outside an ancestor is clipped away, and px and py keep the coordinates of the level
    // below.
    if (qx < 0 || qy < 0 || qx >= p->width || qy >= p->height) return nullptr;
    *px = int32_t(qx);
    *py = int32_t(qy);
    for (Cbitmap* s = w->nextSibling; s; s = s->nextSibling)
      if (!s->IsHidden() && s->Covers(*px, *py)) return s;
    w = p;
  }
  return w;
}

uint16_t Cbitmap::GetPixel(int32_t px, int32_t py) {
  Cbitmap* hit = WindowAt(&px, &py);
  // A hit without a parent is the root, meaning nothing covers the point, and px and py are by
  // then root coordinates. A covering bitmap has a parent and gives COLOUR_NONE.
  return hit && !hit->parent ? ReadPixel(hit, px, py) : COLOUR_NONE;
}

void Cbitmap::SetPixel(int32_t px, int32_t py, uint16_t colour) {
  if (colour == COLOUR_NONE) return;
  Cbitmap* hit = WindowAt(&px, &py);
  if (hit && !hit->parent) WritePixel(hit, px, py, colour);
}

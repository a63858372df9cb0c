// The bitmap tree: every window is a Cbitmap placed in its parent; only roots own pixels. All
// drawing goes through the clipping walk (FillClipped), which hands each visible piece of a
// rectangle, in root coordinates, to a span operation. The window class inherits these
// operations; hidden bitmaps are ignored as coverers, and the walk does not ask whether the target
// itself is hidden (the window layer does not paint hidden windows).
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"
#include "ui/gfx/geometry.h"

struct LineColourSource;

// A placement template: the parent is read through the pointer at construction.
struct BitmapTemplate {
  Cbitmap** parent = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

class Cbitmap : public TBitmap {
 public:
  // A root with own pixels (black), or none for a zero area or a failed allocation.
  Cbitmap(int32_t width, int32_t height);
  // Linked in as the bottom-most child of the template's parent, or a root with own pixels.
  Cbitmap(const BitmapTemplate& placement, uint32_t flags);
  Cbitmap(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  // Releases own pixels and the saved geometry and leaves the parent; the children are not touched.
  virtual ~Cbitmap();
  Cbitmap(const Cbitmap&) = delete;
  Cbitmap& operator=(const Cbitmap&) = delete;

  // A root over pixels that stay the caller's: never freed, and a resize moves to own storage.
  static Cbitmap* CbitmapWithData(void* memory, uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                                  uint32_t flags);

  // Sets the hidden bit; nothing else.
  virtual void Hide();
  // No effect in a bitmap; windows override it.
  virtual int32_t Notify(void* record);

  // stride 2 × width; no pixels for a zero area, a negative size, more than 2^31 − 1 bytes or a
  // failed allocation; otherwise width × height black pixels.
  void AllocPixels();
  // 0 when the size is unchanged or a root's storage cannot be had (nothing changes); else 1.
  int32_t Resize(int32_t width, int32_t height);
  // Moves child, a child of parent, to depth places below the top (0 top; count − 1 or count the
  // bottom; more than count, unsigned, the top again). Nothing for a child of another parent.
  static void MoveInZOrder(Cbitmap* parent, Cbitmap* child, uint32_t depth);

  // The clipping walk: the rectangle (inclusive, own coordinates) clamped to the bitmap, clipped by
  // its visible children, then by what covers it further up; each visible piece goes to the span.
  void FillClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, SpanOperation span);
  // The same without the clamp, with an explicit covering list (siblings linked by nextSibling).
  void ClipByChildren(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Cbitmap* covering, uintptr_t argument,
                      SpanOperation span);

  // Primitives in own coordinates; rectangles are x, y, width, height.
  void DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour);  // 0x8000 is written as it is
  void DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
  // SetPixel at each of n ascending columns of row y, through one clipping walk of the row.
  void SetPixelsInRow(int32_t y, const int32_t* columns, int32_t n, uint16_t colour);
  // SetPixel at every crossing of the ascending rows and columns, through one clipping walk.
  void SetPixelsAt(const int32_t* rows, int32_t rowCount, const int32_t* columns, int32_t n, uint16_t colour);
  // A one-pixel border and a fill; fill 0x8000 draws the outline only, border = fill one filled area.
  void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t border, uint16_t fill);
  void Clear(uint16_t colour);
  // Clear(fill), then DrawVLine over every row at each of n ascending columns, in one clipping
  // walk: each row is filled and its columns set while it is at hand.
  void ClearWithColumns(uint16_t fill, const int32_t* columns, int32_t n, uint16_t colour);
  void XorRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
  // The root's pixel when (x, y) is visible in this bitmap, else 0x8000.
  uint16_t GetPixel(int32_t x, int32_t y);
  // Writes only a visible position; 0x8000 writes nothing.
  void SetPixel(int32_t x, int32_t y, uint16_t colour);

  // ---- Drawing built on the spans (lines.cpp, polygons.cpp, patterns.cpp) ----
  // Row y from x1 to x2 in the theme colour, the theme's shadow strip below it from row y + 1.
  void DrawHLineTheme(int32_t x1, int32_t x2, int32_t y);
  // Even-odd fill of the outline (window coordinates; the array is moved to root coordinates in
  // place). Opacity 8 or less draws nothing, 248 or more paints, between mixes; 1 point a pixel, 2 a line.
  void FillPolygon(IntPoint* vertices, int32_t count, uint16_t colour, int32_t opacity);
  // The ellipse's polygon from start while below end (4096ths of a turn); a sector when the arc is
  // neither almost empty nor almost whole.
  void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint16_t colour, int32_t start, int32_t end,
                   int32_t opacity);
  // Replaces the old colour by the new from (x, y), following the first opening above and below
  // each run.
  void FloodFill(int32_t x, int32_t y, uint16_t newColour, uint16_t oldColour);
  // A 6 × 6 two-bit pattern through the palette (low word first), placed by root coordinates.
  void FillPattern(const uint8_t* pattern, uint32_t paletteLow, uint32_t paletteHigh);
  void FillPatternRect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pattern, uint32_t paletteLow,
                       uint32_t paletteHigh);
  // Diagonal stripes of period 6: the mask's bit (x + y) mod 6 marks the pixels, exclusive-or 0x7ff0.
  void FillStripes(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask);
  // The same in a colour; 0x8000 draws nothing.
  void FillStripesColour(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask, uint16_t colour);
  // A two-bit image (width byte, height byte, rows) with its top left corner at (x, y).
  void DrawTwoBitImage(int32_t x, int32_t y, const uint8_t* image, uint32_t paletteLow, uint32_t paletteHigh);
  // The dithered line with the source's colour words (halves swapped by its flag bit 0).
  void DrawLineRecord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const LineColourSource& source);

  // The hit search: null outside this bitmap or outside an ancestor; the bitmap that covers the
  // point (a visible child, or a later sibling of this bitmap or of an ancestor), or the root when
  // nothing does. The point moves into the coordinates of the bitmap it was last tested in.
  Cbitmap* WindowAt(int32_t* x, int32_t* y);

  int32_t IsHidden() const { return (flags & WINDOW_HIDDEN) ? 1 : 0; }
  bool Covers(int32_t px, int32_t py) const {
    return px >= x && py >= y && int64_t(px) - x < width && int64_t(py) - y < height;
  }
  // 1 while the pixels are the caller's (CbitmapWithData).
  int32_t BorrowsPixels() const { return borrowed_ ? 1 : 0; }

 private:
  struct BorrowedTag {};
  Cbitmap(BorrowedTag, uint16_t* pixels, int32_t width, int32_t height, int32_t stride, uint32_t flags);
  void LinkInto(Cbitmap* parent);

  bool borrowed_ = false;
  friend int32_t ReallocPixels(Cbitmap* root, int32_t width, int32_t height);
  friend void DropOwnPixels(Cbitmap* bitmap);
};

// The part of a bitmap that the clipping walk hands whole to a span: its rectangle clamped by every
// ancestor's, where no visible bitmap covers any of it. Any rectangle then reaches the span as the
// one piece of it inside the area, moved by the root offset (nothing where that is empty).
struct UncoveredArea {
  Cbitmap* root = nullptr;  // null where a visible bitmap covers part of the clamped rectangle
  int32_t rootX = 0, rootY = 0;
  IntRect area{0, 0, -1, -1};  // in the bitmap's coordinates
};
UncoveredArea FindUncoveredArea(Cbitmap* bitmap);

// Plain fill of a rectangle: DrawRect with border = fill = colour.
void FillRect(Cbitmap* bitmap, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);

// ---- Spans of the primitives (argument in brackets) ----
// Pixels x1 … x2 of one row set to c.
void FillRow(uint16_t* row, int32_t x1, int32_t x2, uint16_t c);
void FillSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root);
// [FilledColumns*] each row filled, then the columns of the record that fall in the piece set.
struct FilledColumns {
  uint16_t fill, colour;
  const int32_t* columns;  // ascending, in the bitmap's coordinates
  int32_t n;
  int32_t rootX;  // the bitmap's column 0 in the root
};
void FilledColumnsSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
void HLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root);  // row y1
void VLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root);  // column x1
void XorSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root);
void InvertSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t unused, TBitmap* root);
// [(dx + 0x8000) << 16 | (dy + 0x8000)]: moves the piece's content by (dx, dy) inside the piece.
void ScrollSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t move, TBitmap* root);
uintptr_t PackScrollMove(int32_t dx, int32_t dy);

// ---- Tree operations ----
// Takes the child from a previous parent and puts it after (count − position) children from the
// head: 0 the top, the count or more the bottom. Its own pixels go. 1; 0 for a null child.
int32_t InsertChild(Cbitmap* parent, Cbitmap* child, uint32_t position);
// Unlinks a child of parent; unless keepWithoutPixels, it gets own pixels of its size and the
// answer is that allocation's result, else 1. 0 when child is null or not parent's.
int32_t RemoveChild(Cbitmap* parent, Cbitmap* child, int32_t keepWithoutPixels);
// Same parent: nothing. Null: a root with own pixels of its size. Another: its bottom-most child,
// without pixels. 1.
int32_t SetParent(Cbitmap* bitmap, Cbitmap* parent);
// A root's storage at width × height (area 0: none) with stride 2 × width, the size stored; 1. 0
// when it cannot be had (as AllocPixels refuses it, or the heap fails), the bitmap unchanged.
int32_t ReallocPixels(Cbitmap* root, int32_t width, int32_t height);
// Frees (or, for borrowed pixels, forgets) a bitmap's own pixels.
void DropOwnPixels(Cbitmap* bitmap);
// The sums of x and y from bitmap up to, not including, its root (into x and y); answers the root.
Cbitmap* RootOffset(Cbitmap* bitmap, int32_t* x, int32_t* y);
// A bitmap with a parent: adds its root offset to (x, y) and answers the root; a root as it is.
TBitmap* ToRootBitmap(TBitmap* bitmap, int32_t* x, int32_t* y);

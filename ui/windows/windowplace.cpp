// Showing, stacking, moving and locating windows.
#include <climits>
#include <cstdlib>

#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/windows/window.h"

namespace {

// The saved-geometry block: a count, then the records (record 0 the geometry before the first push).
struct GeometryStack {
  int32_t count;
  WindowGeometry records[SAVED_GEOMETRY_RECORDS];
};

GeometryStack* Stack(const TBitmap* b) { return static_cast<GeometryStack*>(b->savedGeometry); }

// The position a window reports: the one before its first push while a geometry is pushed.
void ReportedPosition(const Cbitmap* b, int32_t* x, int32_t* y) {
  const GeometryStack* s = Stack(b);
  *x = s ? s->records[0].x : b->x;
  *y = s ? s->records[0].y : b->y;
}

// `seen` carries the address of an int32_t. A single call sets it to 1, whatever the span's
// coordinates.
void RecordSpan(int32_t, int32_t, int32_t, int32_t, uintptr_t seen, TBitmap*) { *reinterpret_cast<int32_t*>(seen) = 1; }

}  // namespace

void Cwindow::Show() {
  if (!IsHidden()) return;
  flags &= ~WINDOW_HIDDEN;
  // Read before SetFocus(this); afterwards GetFocus could return this window, and
  // HideAndRestoreFocus would have no earlier focus to give back.
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (gDesktop) gDesktop->SetFocus(this);
  Raise();
}

int32_t Cwindow::HideAndRestoreFocus() {
  if (IsHidden()) return 0;
  if (gDesktop) gDesktop->SetFocus(previousFocus);
  Hide();
  return 1;
}

Cwindow* Cwindow::Raise() {
  if (parent) MoveInZOrder(parent, this, 0);
  return this;
}

// Returns 1 for a changed position even when Resize returned 0; with the position unchanged,
// Resize's own result is passed on.
int32_t Cwindow::SetGeometry(int32_t w, int32_t h, int32_t px, int32_t py) {
  int32_t resized = Resize(w, h);
  if (px != x || py != y) {
    x = px;
    y = py;
    return 1;
  }
  return resized;
}

int32_t Cwindow::SetGeometryRect(const WindowGeometry& g) { return SetGeometry(g.width, g.height, g.x, g.y); }

void Cwindow::PushViewport(int32_t w, int32_t h, int32_t px, int32_t py) {
  GeometryStack* s = Stack(this);
  if (!s) {
    s = static_cast<GeometryStack*>(MemAlloc(sizeof(GeometryStack)));
    if (!s) return;
    s->count = 0;
    savedGeometry = s;
  }
  if (s->count >= SAVED_GEOMETRY_RECORDS) return;  // full: the geometry stays as it is
  // Saved before SetGeometry overwrites the fields. Records hold position then size, the reverse
  // of SetGeometry's arguments: a 100 by 50 window at (10, 20) is stored as {10, 20, 100, 50}.
  s->records[s->count++] = {x, y, width, height};
  SetGeometry(w, h, px, py);
}

int32_t Cwindow::PopViewport() {
  GeometryStack* s = Stack(this);
  if (!s || s->count <= 0) return 0;
  // Last in, first out: with a count of 2, records[1] is restored and the count becomes 1. The
  // block stays allocated for later pushes.
  return SetGeometryRect(s->records[--s->count]);
}

int32_t Cwindow::SavedGeometryCount() const {
  const GeometryStack* s = Stack(this);
  return s ? s->count : 0;
}

Cbitmap* Cwindow::ScreenOrigin(int32_t* ox, int32_t* oy) {
  int32_t sx = 0, sy = 0;
  Cbitmap* b = this;
  // The root's own position is left out, as it has no parent. A window at (5, 5) in a parent at
  // (10, 20) directly under the root gives (15, 25).
  for (; b->parent; b = b->parent) {
    int32_t px, py;
    ReportedPosition(b, &px, &py);
    sx += px;
    sy += py;
  }
  *ox = sx;
  *oy = sy;
  return b;
}

void Cwindow::ScreenToWindow(int32_t* px, int32_t* py) {
  int32_t ox, oy;
  ScreenOrigin(&ox, &oy);
  *px -= ox;
  *py -= oy;
}

Cbitmap* Cwindow::WindowToScreen(int32_t* px, int32_t* py) {
  int32_t ox = 0, oy = 0;
  Cbitmap* root = RootOffset(this, &ox, &oy);
  *px += ox;
  *py += oy;
  return root;
}

Cwindow* Cwindow::PreviousFocus() const { return previousFocus; }

void Cwindow::ScrollContent(int32_t dx, int32_t dy) {
  // A shift of the full width or height leaves no content to keep: a width of 100 admits dx from
  // -99 to 99. Widening first keeps abs defined for INT32_MIN.
  if ((dx == 0 && dy == 0) || std::abs(int64_t(dx)) >= width || std::abs(int64_t(dy)) >= height) return;
  FillClipped(0, 0, INT32_MAX, INT32_MAX, PackScrollMove(dx, dy), ScrollSpan);
}

int32_t Cwindow::IsColumnVisible(int32_t px) {
  int32_t seen = 0;
  // Right edges are inclusive, so px to px is one column. `seen` stays 0 if clipping leaves no
  // span to report.
  FillClipped(px, 0, px, INT32_MAX, reinterpret_cast<uintptr_t>(&seen), RecordSpan);
  return seen;
}

void Cwindow::InvertRect(int32_t px, int32_t py, int32_t w, int32_t h) { InvertBitmapRect(this, px, py, w, h); }

void InvertBitmapRect(Cbitmap* bitmap, int32_t px, int32_t py, int32_t w, int32_t h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  // Converts sizes to inclusive edges: px 10 with w 5 ends at column 14.
  bitmap->FillClipped(px, py, int32_t(int64_t(px) + w - 1 > INT32_MAX ? INT32_MAX : px + w - 1),
                      int32_t(int64_t(py) + h - 1 > INT32_MAX ? INT32_MAX : py + h - 1), 0, InvertSpan);
}

void MarkWindowsOverArea(Cbitmap* bitmap, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The area is in this bitmap's own coordinates. A hidden bitmap, or one the area misses, ends
  // the descent, so its children stay unmarked.
  if (!bitmap || bitmap->IsHidden() || x >= bitmap->width || y >= bitmap->height || int64_t(x) + w <= 0 || int64_t(y) + h <= 0)
    return;
  if (Cwindow* window = AsWindow(bitmap)) window->SetFlags(WINDOW_REDRAW, 1);
  // Moves the area into the child's coordinates: x 30 becomes 10 for a child at 20.
  for (Cbitmap* c = bitmap->firstChild; c; c = c->nextSibling) MarkWindowsOverArea(c, x - c->x, y - c->y, w, h);
}

void MarkWindowTreeForRedraw(Cbitmap* bitmap) {
  if (!bitmap) return;
  // Hidden windows are marked too, unlike in MarkWindowsOverArea.
  if (Cwindow* w = AsWindow(bitmap)) w->SetFlags(WINDOW_REDRAW, 1);
  for (Cbitmap* c = bitmap->firstChild; c; c = c->nextSibling) MarkWindowTreeForRedraw(c);
}

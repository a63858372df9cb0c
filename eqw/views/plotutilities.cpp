/*
 * Holds separate helpers for plots and lists: XOR line drawing, rectangle splitting, cell text
 * placement, recognition of linear sequence indices, and item labels. They don't call across these
 * groups; the state they touch is the cell painter hooks and the shared text buffer. Coordinates
 * and coefficients are widened to 64 bits before the arithmetic, and coefficients are checked
 * again when narrowed.
 */
#include "eqw/views/plotutilities.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "eqw/views/sharedtext.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/valueconversions.h"
#include "ui/gfx/segmentclip.h"

namespace {

// ---- Patterned lines ----

constexpr int64_t SUBPIXELS = 128;

// In 1/128 pixels. The exclusive pixel edge 10 becomes the inclusive subpixel 10 × 128 − 1 = 1279.
struct SubpixelBox {
  int64_t xmin, ymin, xmax, ymax;  // inclusive
};

bool ClipSegment(int64_t* ax, int64_t* ay, int64_t* bx, int64_t* by, const SubpixelBox& box) {
  return ClipSegmentToBox(ax, ay, bx, by, ClipBox{box.xmin, box.ymin, box.xmax, box.ymax});
}

// Does no bounds check of its own: the clip rectangle must lie within the target, and PatternLine
// passes clipped positions.
void XorPixel(const PixelTarget* target, const PatternLineClip* clip, int64_t x, int64_t y) {
  // The second modulo keeps the phase in 0 to 11 for negative coordinates too: −1 gives bit 11.
  bool xBit = (clip->pattern >> ((x % 12 + 12) % 12)) & 1;
  bool yBit = (clip->pattern >> (16 + (y % 12 + 12) % 12)) & 1;
  uint16_t colour = static_cast<uint16_t>(xBit == yBit ? clip->colours : clip->colours >> 16);
  // The stride counts bytes, so the row is found on a byte pointer before it is read as 16-bit
  // pixels.
  auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(target->pixels) + y * target->strideBytes);
  row[x] ^= colour;
}

// Distance in subpixels from position s to the edge of pixel p that the walk crosses next.
int64_t ToNextEdge(int64_t s, int64_t p, int step) { return step > 0 ? (p + 1) * SUBPIXELS - s : s - p * SUBPIXELS; }

// ---- Sequence index ----

constexpr LinearForm kInvalidForm{0, 0, 0};

// The one gate back to 32 bits: a slope or constant out of range makes the whole form invalid
// instead of wrapping.
LinearForm Form(int64_t slope, int64_t constant) {
  if (slope < INT32_MIN || slope > INT32_MAX || constant < INT32_MIN || constant > INT32_MAX) return kInvalidForm;
  return LinearForm{static_cast<int32_t>(slope), static_cast<int32_t>(constant), 1};
}

LinearForm Combine(std::u16string_view op, const LinearForm& a, const LinearForm& b) {
  if (!a.valid || !b.valid) return kInvalidForm;
  // One operand is widened first, so 2147483647 + 1 reaches Form as 2147483648 and is refused
  // there.
  if (op == u"+") return Form(int64_t{a.slope} + b.slope, int64_t{a.constant} + b.constant);
  if (op == u"-" || op == u"−") return Form(int64_t{a.slope} - b.slope, int64_t{a.constant} - b.constant);
  if (op == u"*") {
    // A constant times a form: a product with N in both factors is no linear form.
    if (a.slope == 0) return Form(int64_t{a.constant} * b.slope, int64_t{a.constant} * b.constant);
    if (b.slope == 0) return Form(int64_t{a.slope} * b.constant, int64_t{a.constant} * b.constant);
  }
  return kInvalidForm;
}

CellPainterHooks g_cellPainterHooks;

}  // namespace

void PatternLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const PatternLineClip* clip, const PixelTarget* target) {
  const PlotRect& r = clip->clip;
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
  int64_t sx = int64_t{x0} * SUBPIXELS, sy = int64_t{y0} * SUBPIXELS;
  // The segment runs from the first subpixel of the start pixel to the last of the end pixel, so
  // even a one-pixel line has a length of 127.
  int64_t ex = int64_t{x1} * SUBPIXELS + SUBPIXELS - 1, ey = int64_t{y1} * SUBPIXELS + SUBPIXELS - 1;
  SubpixelBox box{int64_t{r.x0} * SUBPIXELS, int64_t{r.y0} * SUBPIXELS, int64_t{r.x1} * SUBPIXELS - 1,
                  int64_t{r.y1} * SUBPIXELS - 1};
  if (!ClipSegment(&sx, &sy, &ex, &ey, box)) return;
  // The walk keeps the clipped start's sub-pixel phase: the error term compares the distances to
  // the next pixel edges, scaled by the other axis.
  const int64_t ax = ex > sx ? ex - sx : sx - ex, ay = ey > sy ? ey - sy : sy - ey;
  // Equal coordinates give −1, which does no harm: start and end pixel then match on that axis and
  // the walk doesn't step along it.
  const int stepX = ex > sx ? 1 : -1, stepY = ey > sy ? 1 : -1;
  int64_t px = sx >> 7, py = sy >> 7;
  const int64_t qx = ex >> 7, qy = ey >> 7;
  int64_t nx = ToNextEdge(sx, px, stepX), ny = ToNextEdge(sy, py, stepY);
  XorPixel(target, clip, px, py);
  while (px != qx || py != qy) {
    // Compares nx / ax with ny / ay, cross-multiplied to avoid division; the nearer edge is
    // crossed first. An axis that has reached its end pixel is held there, so the walk ends
    // exactly on (qx, qy). From (0, 0) to (2, 1) it visits (0, 0), (1, 0), (1, 1), (2, 1).
    int64_t order = px == qx ? 1 : py == qy ? -1 : nx * ay - ny * ax;
    if (order < 0) {
      px += stepX;
      nx += SUBPIXELS;
    } else if (order > 0) {
      py += stepY;
      ny += SUBPIXELS;
    } else {
      // Through a corner: the pixel of the x step too, so the line stays 4-connected.
      px += stepX;
      XorPixel(target, clip, px, py);
      py += stepY;
      nx += SUBPIXELS;
      ny += SUBPIXELS;
    }
    // Every step moves on to a new pixel, so none is XORed twice within a line, which would erase
    // it again.
    XorPixel(target, clip, px, py);
  }
}

// Each pair of opposite tests below can add at most one piece, which keeps the count within the
// four slots. For a = (0, 0, 10, 10) and b = (5, 5, 15, 15) the pieces are a's (0, 0, 10, 5), b's
// (5, 10, 15, 15), a's (0, 5, 5, 10) and b's (10, 5, 15, 10). Equal rectangles give none.
RectSplit SplitRectangles(const PlotRect& a, const PlotRect& b) {
  RectSplit split{};
  auto add = [&split](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t owner) {
    split.pieces[split.count] = PlotRect{x0, y0, x1, y1};
    split.owner[split.count++] = owner;
  };
  // The far edges are exclusive, so rectangles that merely touch count as separate.
  if (a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0) {
    add(a.x0, a.y0, a.x1, a.y1, SPLIT_OWNER_FIRST);
    add(b.x0, b.y0, b.x1, b.y1, SPLIT_OWNER_SECOND);
    return split;
  }
  if (a.y0 < b.y0) add(a.x0, a.y0, a.x1, b.y0, SPLIT_OWNER_FIRST);
  if (b.y0 < a.y0) add(b.x0, b.y0, b.x1, a.y0, SPLIT_OWNER_SECOND);
  if (a.y1 > b.y1) add(a.x0, b.y1, a.x1, a.y1, SPLIT_OWNER_FIRST);
  if (b.y1 > a.y1) add(b.x0, a.y1, b.x1, b.y1, SPLIT_OWNER_SECOND);
  // The bands above and below are already taken, so the side pieces span only the common rows and
  // no pixel lands in two pieces.
  const int32_t top = std::max(a.y0, b.y0), bottom = std::min(a.y1, b.y1);
  if (a.x0 < b.x0) add(a.x0, top, b.x0, bottom, SPLIT_OWNER_FIRST);
  if (b.x0 < a.x0) add(b.x0, top, a.x0, bottom, SPLIT_OWNER_SECOND);
  if (a.x1 > b.x1) add(b.x1, top, a.x1, bottom, SPLIT_OWNER_FIRST);
  if (b.x1 > a.x1) add(a.x1, top, b.x1, bottom, SPLIT_OWNER_SECOND);
  return split;
}

const CellPainterHooks& GetCellPainterHooks() { return g_cellPainterHooks; }
CellPainterHooks* MutableCellPainterHooks() { return &g_cellPainterHooks; }

void DrawCellText(void* painter, const PlotRect& rect, const char16_t* text) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
  const CellPainterHooks& hooks = g_cellPainterHooks;
  if (!hooks.flags || !hooks.drawText) return;
  bool lowered = (hooks.flags(painter) & CELL_PAINTER_FLAG_LOWERED) != 0;
  hooks.drawText(painter, rect.x0 + 1, lowered ? rect.y0 + 1 : rect.y0, text, lowered ? CELL_ALIGN_LEFT : CELL_ALIGN_PAINTER);
}

void DrawCellTexts(void* painter, const PlotRect rects[3], const CellTexts* cell) {
  for (int i = 0; i < 3; ++i) DrawCellText(painter, rects[i], cell->texts[i]);
}

// Walks the expression tree from the leaves up, and an invalid operand makes everything above it
// invalid. (N + 2) * 3 gives slope 1 and constant 2 for the sum, the parenthesis passes them on,
// and the product yields slope 3 and constant 6.
LinearForm LinearFormInN(const CalcValue* value) {
  if (!value) return kInvalidForm;
  if (ValueTypeOf(value) != VALUE_CALL) {
    int32_t n = 0;
    return ObjectToInt(value, &n, false) ? LinearForm{0, n, 1} : kInvalidForm;
  }
  const uint32_t count = value->count;
  const CommandEntry* entry = AsCall(value)->entry;
  if (count > 2 || !entry || CommandEntryNumber(entry) < 0 || !entry->name) return kInvalidForm;
  const std::u16string_view name = entry->name;
  CalcValue* const* args = AsCall(value)->args;
  if (count == 0) return name == u"N" ? LinearForm{1, 0, 1} : kInvalidForm;
  if (count == 1) {
    LinearForm inner = LinearFormInN(args[0]);
    if (name == u"(") return inner;
    // Widened before the sign change, since −2147483648 has no 32-bit negative; Form then refuses
    // the result.
    if (name == u"NEG" && inner.valid) return Form(-int64_t{inner.slope}, -int64_t{inner.constant});
    return kInvalidForm;
  }
  return Combine(name, LinearFormInN(args[0]), LinearFormInN(args[1]));
}

const char16_t* NumberItemLabel(int32_t index) {
  char digits[16];
  // The addition is done in 64 bits, so the largest index gives 2147483648 without overflow; its
  // ten digits fit the array.
  int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(index) + 1);
  std::u16string text(digits, digits + n);
  return SetSharedText(text);
}

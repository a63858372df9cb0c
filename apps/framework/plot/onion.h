// The layered picture of the relation plots: one-bit planes in 32-pixel column strips, turned into
// screen colours by a palette indexed by the bits of all planes at a pixel. Showing the cursor,
// recolouring a relation or moving the zoom box rebuilds the palette and repaints; no plane bit of
// the picture changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/plotviews/axislabels.h"
#include "ui/plotviews/layerrefresh.h"

class Cwindow;
struct SketchAxis;
struct BcdReal;

namespace Grapher {

// Tiles of 32 × 32 pixels.
constexpr int32_t ONION_TILE = 32;
constexpr int32_t ONION_TILE_BYTES = 128;
constexpr int32_t ONION_SLOTS = 17;
constexpr int32_t ONION_FIRST_CURVE_SLOT = 5;
constexpr int32_t ONION_MAX_CURVES = 10;

// The named layers.
enum OnionLayer : int32_t {
  ONION_CURSOR_MAIN = 0,
  ONION_CURSOR_EDGE = 1,
  ONION_CROSSHAIR = 2,
  ONION_BOX = 3,
  ONION_LABELS = 4,
  ONION_NAMED_LAYERS = 5,
};

// Plane identifiers of the inks besides the named layers 0-4 and the curve planes 5-14.
constexpr int32_t ONION_SHADE_FIRST = 15;
constexpr int32_t ONION_SHADE_SECOND = 16;

constexpr uint16_t ONION_TRANSPARENT = 0x8000;
constexpr uint16_t ONION_BOX_XOR = 0x1088;
constexpr uint16_t ONION_CROSSHAIR_XOR = 0x7FF0;
constexpr uint16_t ONION_INVERT_XOR = 0x7FFF;
constexpr uint16_t ONION_CURSOR_SWAP = 0x8000;  // bit 15 of the palette word

struct PlaneGeometry {
  uint8_t tilesX = 0, tilesY = 0;
  int8_t offsetX = 0, offsetY = 0;
  int32_t Width() const { return tilesX * ONION_TILE; }
  int32_t Height() const { return tilesY * ONION_TILE; }
  int32_t Words() const { return tilesX * tilesY * (ONION_TILE_BYTES / 4); }
};

// One bit a pixel: pixel (x, y) is bit x mod 32 of word (x div 32) × page height + y.
using OnionPlane = uint32_t;

// The trace cursor's image: 2 bits a pixel, rows of (width + 3) div 4 bytes; 0 goes into
// CURSOR_MAIN, 1 into CURSOR_EDGE (unless one-colour), 2 and 3 are transparent.
struct OnionSprite {
  uint8_t width = 0, height = 0;
  uint16_t flags = 0;
  int8_t hotX = 0, hotY = 0;
  const uint8_t* pixels = nullptr;
};
constexpr uint16_t ONION_SPRITE_ONE_COLOUR = 0x2;

// What a drawing call writes: bits 0-6 the first plane identifier + 1, bit 7 its value, bits 8-14
// the second identifier + 1 (0 none), bit 15 its value.
using OnionInk = uint16_t;
constexpr OnionInk MakeInk(int32_t first, int32_t value, int32_t second = -1, int32_t value2 = 0) {
  return OnionInk((first + 1) | (value ? 0x80 : 0) | (second >= 0 ? (second + 1) << 8 : 0) | (value2 ? 0x8000 : 0));
}

// The rectangles a whole-tile scroll uncovered in the scroll page and the move in tiles.
struct OnionStrips {
  int32_t tilesX = 0, tilesY = 0;  // the content moved by this many tiles (right, down)
  int32_t count = 0;
  int32_t rects[2][4] = {};  // x0, y0, x1, y1 (exclusive) in scroll-page pixels
  bool windowPageMoved = false;
};

// The flags word bits the onion reads.
constexpr uint32_t ONION_FLAG_LABELS = 0x2 | 0x20000;

class OnionStack {
 public:
  OnionStack(Cwindow* owner, bool withMargin);
  virtual ~OnionStack();
  OnionStack(const OnionStack&) = delete;
  OnionStack& operator=(const OnionStack&) = delete;

  virtual uint16_t PlaneColour(int32_t i) = 0;
  virtual bool CursorInverts() { return false; }
  virtual uint32_t Flags() { return 0; }

  // The LABELS layer when the flags ask for it, n curve planes of ones, the shade planes.
  void SetCurvePlanes(int32_t n);
  bool AddLayer(int32_t n, uint8_t fill, bool inPalette);
  bool RemoveLayer(int32_t n);
  void ShowCursor();
  void HideCursor();
  void PlaceSprite(int32_t x, int32_t y, const OnionSprite* sprite);
  const OnionSprite* TakeSprite();
  // Rectangles x1, y1, x2, y2 with x2 and y2 exclusive, in window pixels.
  void SetBox(const int32_t rect[4]);
  void MoveBox(const int32_t from[4], const int32_t to[4]);
  void ClearBox();
  void Hatch(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask);
  // Window pixels; bounds inclusive.
  void InkPixel(int32_t x, int32_t y, OnionInk ink);
  void InkRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OnionInk ink);
  void InkHLine(int32_t x1, int32_t x2, int32_t y, OnionInk ink);
  void InkVLine(int32_t x, int32_t y1, int32_t y2, OnionInk ink);
  // The shade planes cleared, then the ink's full-height lines at the window-page columns; false
  // (nothing done) for an ink of other planes.
  bool ClearShadesWithColumns(const int32_t* columns, int32_t n, OnionInk ink);
  // The pixels (columns[i] + shift, y) of one row, as InkPixel writes each.
  void InkPixelsInRow(int32_t y, const int32_t* columns, int32_t n, int32_t shift, OnionInk ink);
  void InkText(int32_t x, int32_t y, const char16_t* text, int32_t font, OnionInk ink);
  // Moves the picture by (dx, dy) window pixels; strips gets what a whole-tile move uncovered.
  void Scroll(int32_t dx, int32_t dy, OnionStrips* strips);
  // Bit k: curve plane k has a drawn pixel near the window point.
  uint32_t HitTest(int32_t x, int32_t y) const;
  // Axes, grid and ticks into the shade planes (when ticks are given), then the six labels.
  void RenderLabels(const SketchAxis* xAxis, const SketchAxis* yAxis, const BcdReal* xTick, const BcdReal* yTick,
                    uint32_t gridOptions, const AxisLabels* labels);
  // The current labels' rectangles cleared in LABELS and repainted.
  void ClearLabels();
  // Repaints the window rectangle (x1, y1, x2, y2 exclusive) through the span.
  void Invalidate(const int32_t rect[4]);
  void InvalidateAll();
  // Colours of pixels x1..x2 of rows y .. y + rows − 1 (window pixels).
  void PaintSpan(int32_t x1, int32_t x2, int32_t y, int32_t rows, uint16_t* out, int32_t stride) const;
  void RebuildPalette();
  void SetCursorSwap(bool swap);

  // Scroll-page access of the engine: every bit of the rectangle (exclusive ends) cleared.
  void ClearCurveRect(int32_t plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void FillCurvePlane(int32_t plane, uint8_t fill);
  bool CurveBit(int32_t plane, int32_t x, int32_t y) const;
  // The scroll-page rectangle repainted (its window part).
  void InvalidatePage(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // The palette colour of an index of the participating planes' bits (the renderers).
  uint16_t ColourOf(uint32_t index) const;
  uint32_t ParticipatingCount() const { return paletteWord & 0x1F; }
  int32_t CurveCount() const { return curveCount_; }
  int32_t ShadeCount() const { return shadeCount_; }
  bool HasLayer(int32_t n) const { return layers_[n] != nullptr; }
  bool InPalette(int32_t n) const { return layers_[n] && (inPalette_ & (1u << n)); }
  const OnionPlane* Layer(int32_t n) const { return layers_[n]; }
  const OnionPlane* Curve(int32_t k) const { return k < curveCount_ ? planes[ONION_FIRST_CURVE_SLOT + k] : nullptr; }
  const OnionPlane* Shade(int32_t k) const { return k < shadeCount_ ? planes[ONION_FIRST_CURVE_SLOT + curveCount_ + k] : nullptr; }
  static bool PlaneBit(const OnionPlane* plane, const PlaneGeometry& page, int32_t px, int32_t py);

  // The shade planes the flags ask for and the colour of a single one.
  static int32_t ShadePlanesFor(uint32_t flags);
  static uint16_t ShadeColourFor(uint32_t flags);
  static uint16_t Mix(uint16_t c1, uint16_t c2, int32_t a, int32_t b);
  static uint16_t Mean(uint16_t a, uint16_t b) { return Mix(a, b, 1, 1); }

  Cwindow* owner;
  PlaneGeometry windowPage;
  PlaneGeometry scrollPage;
  uint32_t slotWord = 0;
  uint32_t paletteWord = 0;
  OnionPlane* planes[ONION_SLOTS] = {};
  std::vector<uint16_t> palette;
  const OnionSprite* sprite = nullptr;
  int32_t spriteX = 0, spriteY = 0;
  AxisLabels labelRecord{};
  uint16_t stamp = 0;  // InkText's running stamp, 1 … 32767
  // Counters of the tests: repaint requests, the latest of their rectangles (at least
  // kKeptRepaintRects, at most twice as many: a plot makes thousands), and plane memory moved by
  // scrolls.
  static constexpr size_t kKeptRepaintRects = 32;
  int32_t repaints = 0;
  std::vector<std::array<int32_t, 4>> repaintRects;
  int32_t movedStrips = 0;

 private:
  struct Layer2 : PlotLayer {
    const OnionStack* onion = nullptr;
  };
  static void ComposeSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root);
  friend void PlotLayerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root);
  OnionPlane* NewPlane(const PlaneGeometry& page, uint8_t fill);
  void ArrangeSlots();
  void FillGroup(uint16_t* entries, int32_t firstSlot, int32_t width, bool last) const;
  void WriteInk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OnionInk ink);
  void WriteBits(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool value);
  OnionPlane* PlaneOfId(int32_t id, const PlaneGeometry** page);
  void SpriteBits(bool set);
  void SpriteRect(int32_t rect[4]) const;
  void ShiftPlane(OnionPlane* plane, const PlaneGeometry& page, int32_t tx, int32_t ty, uint8_t fill);

  OnionPlane* layers_[ONION_NAMED_LAYERS] = {};
  uint32_t inPalette_ = 0;
  int32_t curveCount_ = 0;
  int32_t shadeCount_ = 0;
  bool cursorShown_ = true;
  int32_t box_[4] = {0, 0, 0, 0};
  std::vector<uint16_t> scratch_;
  int32_t scratchW_ = 0, scratchH_ = 0;
  int32_t windowBaseX_ = 0, windowBaseY_ = 0, scrollBaseX_ = 0, scrollBaseY_ = 0;
  int32_t group_[3] = {0, 0, 0};  // widths
  // The colour of every index of up to eight planes, made from the palette and groups it records.
  const uint16_t* IndexColours(int32_t count) const;
  mutable std::vector<uint16_t> indexColours_;
  mutable std::vector<uint16_t> indexColoursPalette_;
  mutable int32_t indexColoursGroups_[3] = {0, 0, 0};
  mutable int32_t indexColoursCount_ = -1;
  Layer2 layer_;
};

// The compose span of the layered plot windows (PlotLayer::compose).
void PlotLayerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root);

}  // namespace Grapher

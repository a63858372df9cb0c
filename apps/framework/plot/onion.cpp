/*
 * Keeps a plot picture as a stack of one-bit planes and turns them into colours when the window is
 * composed. Curves lie on a scroll page with a wide margin; shades, labels, box, crosshair and
 * cursor lie on a smaller window page. A pixel's bits across the palette's slots form an index,
 * and the palette gives its colour. Drawing goes through inks to WriteBits and changes planes
 * only, so Invalidate must follow before the screen shows it; the layer's compose hook then leads
 * to PaintSpan. Whatever adds, removes or reorders planes has to rebuild the palette, because
 * slots and index bits move together.
 */
#include "apps/framework/plot/onion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/memory.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/fonts/fontengine.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotcanvas.h"
#include "ui/windows/window.h"

namespace Grapher {

namespace {

constexpr uint32_t kThemeForeground = 305, kThemeBackground = 307, kThemeLine = 311, kThemeFrame = 312;
// Marks a layer without a slot in its four-bit field of slotWord, so real slot numbers of named
// layers must stay below 15.
constexpr uint32_t FIELD_NONE = 0xF;

int32_t Tiles(int32_t size, int32_t extra) { return size > 0 ? (size + extra) / ONION_TILE : 0; }

bool Bit(uint32_t flags, int32_t n) { return (flags >> n) & 1; }

// The half-width of the hit test's disk mask by the row's distance from the point.
constexpr int8_t kDiskHalfWidth[16] = {15, 15, 15, 15, 14, 14, 14, 13, 13, 12, 11, 10, 9, 8, 6, 3};

}  // namespace

// Averages each five-bit channel with weights a and b, rounded to nearest: 3:1 of 31 and 0 is (93
// + 0 + 2) / 4 = 23.
uint16_t OnionStack::Mix(uint16_t c1, uint16_t c2, int32_t a, int32_t b) {
  uint16_t out = 0;
  for (int32_t shift = 0; shift <= 10; shift += 5) {
    const int32_t x = (c1 >> shift) & 31, y = (c2 >> shift) & 31;
    out = uint16_t(out | (((a * x + b * y + (a + b) / 2) / (a + b)) << shift));
  }
  return out;
}

// Counts how many of three conditions hold (bit 2; bit 3 or 19; a bit of 0x110011) and stops at
// two. With flags 0x4, s = 1, t = 0, u = 1, so s equals u − t and the answer is 1; with 0x5, u is
// 0 and the answer is 2.
int32_t OnionStack::ShadePlanesFor(uint32_t flags) {
  const int32_t s = Bit(flags, 2);
  const int32_t t = (Bit(flags, 3) || Bit(flags, 19)) ? 1 : 0;
  const int32_t u = (flags & 0x110011u) ? 0 : 1;
  if (s == u - t - 1) return 0;
  return s != u - t ? 2 : 1;
}

// The colour for a single shade plane. The order of the tests decides when several conditions
// hold, and what is left falls to the 7:1 mix.
uint16_t OnionStack::ShadeColourFor(uint32_t flags) {
  if (flags & 0x110011u) return DesktopThemeColour(kThemeForeground);
  if (Bit(flags, 3) || Bit(flags, 19)) return Mix(DesktopThemeColour(kThemeFrame), DesktopThemeColour(kThemeBackground), 3, 1);
  return Mix(DesktopThemeColour(kThemeLine), DesktopThemeColour(kThemeFrame), 7, 1);
}

OnionStack::OnionStack(Cwindow* owner, bool withMargin) : owner(owner) {
  const int32_t w = owner ? owner->width : 0, h = owner ? owner->height : 0;
  if (withMargin) {
    // Rounding up with 62 or 126 extra pixels leaves a margin around the window. A width of 320
    // gives 382 / 32 = 11 window tiles (352 pixels) and 446 / 32 = 13 scroll tiles (416 pixels).
    windowPage.tilesX = uint8_t(Tiles(w, 62));
    windowPage.tilesY = uint8_t(Tiles(h, 62));
    scrollPage.tilesX = uint8_t(Tiles(w, 126));
    scrollPage.tilesY = uint8_t(Tiles(h, 126));
    scrollPage.offsetX = int8_t((scrollPage.Width() - w) / 2);
    scrollPage.offsetY = int8_t((scrollPage.Height() - h) / 2);
    const int32_t surplusX = windowPage.Width() - w;
    // The two x offsets agree modulo 32, so window pixel 0 falls on the same bit of a word in both
    // pages. For width 320 the scroll offset is 48 and the window offset 48 % 32 = 16; a further
    // whole tile is added only when the surplus has room for it.
    int32_t ox = scrollPage.offsetX % ONION_TILE;
    if (2 * ox + 32 < surplusX) ox += 32;
    windowPage.offsetX = int8_t(ox);
    windowPage.offsetY = int8_t((windowPage.Height() - h) / 2);
  } else {
    windowPage.tilesX = scrollPage.tilesX = uint8_t(Tiles(w, 31));
    windowPage.tilesY = scrollPage.tilesY = uint8_t(Tiles(h, 31));
  }
  // The bases are the offsets rounded down to a tile. Scroll keeps each offset within base to base
  // + 31 and moves the plane by whole tiles when it would leave that range.
  windowBaseX_ = windowPage.offsetX & ~31;
  windowBaseY_ = windowPage.offsetY & ~31;
  scrollBaseX_ = scrollPage.offsetX & ~31;
  scrollBaseY_ = scrollPage.offsetY & ~31;
  layer_.window = owner;
  layer_.compose = PlotLayerSpan;
  layer_.onion = this;
  ArrangeSlots();
  palette.assign(1, DesktopThemeColour(kThemeBackground));
}

OnionStack::~OnionStack() {
  for (OnionPlane*& p : layers_) MemFree(p), p = nullptr;
  // Only the slots from the first curve on are freed here: the lower ones are second pointers to
  // the named layers freed above, and would otherwise be freed twice.
  for (int32_t s = ONION_FIRST_CURVE_SLOT; s < ONION_SLOTS; ++s) MemFree(planes[s]), planes[s] = nullptr;
}

// Answers null for a page without words as well as for failed memory; callers treat both as a
// plane that is not there.
OnionPlane* OnionStack::NewPlane(const PlaneGeometry& page, uint8_t fill) {
  const size_t bytes = size_t(page.Words()) * 4;
  if (!bytes) return nullptr;
  auto* p = static_cast<OnionPlane*>(MemAlloc(bytes));
  if (p) std::memset(p, fill, bytes);
  return p;
}

bool OnionStack::PlaneBit(const OnionPlane* plane, const PlaneGeometry& page, int32_t px, int32_t py) {
  if (!plane || px < 0 || py < 0 || px >= page.Width() || py >= page.Height()) return false;
  // A plane is stored strip by strip, each strip 32 pixels wide and one word per row. Pixel (70,
  // 5) is bit 6 of word 2 × height + 5.
  return (plane[(px >> 5) * page.Height() + py] >> (px & 31)) & 1;
}

void OnionStack::SetCurvePlanes(int32_t n) {
  n = std::clamp(n, 0, ONION_MAX_CURVES);
  const uint32_t flags = Flags();
  // When the layer is already there AddLayer refuses, so labels drawn earlier keep their bits.
  if (flags & ONION_FLAG_LABELS) AddLayer(ONION_LABELS, 0, true);
  for (int32_t s = ONION_FIRST_CURVE_SLOT; s < ONION_SLOTS; ++s) MemFree(planes[s]), planes[s] = nullptr;
  // A plane that cannot be had leaves the count at the planes made.
  curveCount_ = 0;
  for (int32_t k = 0; k < n; ++k) {
    // Curve planes start with all bits set and shade planes with none; ShiftPlane is given the
    // same values for the tiles a scroll uncovers.
    OnionPlane* p = NewPlane(scrollPage, 0xFF);
    if (!p) break;
    planes[ONION_FIRST_CURVE_SLOT + curveCount_++] = p;
  }
  shadeCount_ = 0;
  for (int32_t k = 0; k < ShadePlanesFor(flags); ++k) {
    OnionPlane* p = NewPlane(windowPage, 0);
    if (!p) break;
    // The shades follow the last curve plane actually made, so the slots in use stay contiguous,
    // which the palette index and PaintSpan rely on.
    planes[ONION_FIRST_CURVE_SLOT + curveCount_ + shadeCount_++] = p;
  }
  RebuildPalette();
}

bool OnionStack::AddLayer(int32_t n, uint8_t fill, bool inPalette) {
  // An existing layer is refused rather than refilled, so the false answer covers a bad number, a
  // layer already present and a plane that cannot be had.
  if (n < 0 || n >= ONION_NAMED_LAYERS || layers_[n]) return false;
  OnionPlane* p = NewPlane(windowPage, fill);
  if (!p) return false;
  layers_[n] = p;
  if (inPalette) inPalette_ |= 1u << n;
  else inPalette_ &= ~(1u << n);
  RebuildPalette();
  return true;
}

bool OnionStack::RemoveLayer(int32_t n) {
  if (n < 0 || n >= ONION_NAMED_LAYERS || !layers_[n]) return false;
  MemFree(layers_[n]);
  layers_[n] = nullptr;
  // The palette bit goes with the plane, and the rebuild then closes the gap by moving the other
  // layers to new slots.
  inPalette_ &= ~(1u << n);
  RebuildPalette();
  return true;
}

void OnionStack::ArrangeSlots() {
  // Layers out of the palette lie lowest, those in it just below the curve planes, in layer order.
  int32_t inCount = 0;
  for (int32_t n = 0; n < ONION_NAMED_LAYERS; ++n)
    if (layers_[n] && (inPalette_ & (1u << n))) ++inCount;
  // With two layers in the palette they take the last two slots below the curves, and a third one
  // outside it takes slot 0. PaintSpan starts at the first palette slot, so a layer outside keeps
  // its bits without being painted.
  int32_t low = 0, high = ONION_FIRST_CURVE_SLOT - inCount;
  slotWord = 0;
  for (int32_t s = 0; s < ONION_FIRST_CURVE_SLOT; ++s) planes[s] = nullptr;
  for (int32_t n = 0; n < ONION_NAMED_LAYERS; ++n) {
    uint32_t slot = FIELD_NONE;
    if (layers_[n]) slot = uint32_t((inPalette_ & (1u << n)) ? high++ : low++);
    if (slot != FIELD_NONE) planes[slot] = layers_[n];
    slotWord |= slot << (4 * n);
  }
  // Above the four-bit layer fields, bits 20 to 24 hold the first palette slot and the bits from
  // 25 the first shade slot.
  slotWord |= uint32_t(ONION_FIRST_CURVE_SLOT - inCount) << 20;
  slotWord |= uint32_t(ONION_FIRST_CURVE_SLOT + curveCount_) << 25;
}

void OnionStack::RebuildPalette() {
  ArrangeSlots();
  const int32_t first = int32_t((slotWord >> 20) & 31);
  const int32_t named = ONION_FIRST_CURVE_SLOT - first;
  const int32_t rest = curveCount_ + shadeCount_;
  const int32_t total = named + rest;
  group_[0] = group_[1] = group_[2] = 0;
  // One group is kept in the second field: an absent first group reads as transparent.
  if (total <= 8) {
    group_[1] = total;
  } else {
    group_[0] = named;
    group_[1] = rest > 8 ? 5 : rest;
    group_[2] = rest > 8 ? rest - 5 : 0;
  }
  // The cursor swap bit is carried over, since it is a setting and not derived from the planes.
  // The rest is packed afresh: the total in the low five bits, then the three group widths.
  paletteWord = (paletteWord & ONION_CURSOR_SWAP) | uint32_t(total) | uint32_t(group_[0]) << 5 |
                uint32_t(group_[1]) << 8 | uint32_t(group_[2]) << 12;
  const size_t size = (group_[0] ? 1u << group_[0] : 0) + (1u << group_[1]) + (group_[2] ? 1u << group_[2] : 0);
  palette.assign(size, 0);
  uint16_t* at = palette.data();
  int32_t slot = first;
  const int32_t lastGroup = group_[2] ? 2 : 1;
  for (int32_t g = 0; g < 3; ++g) {
    // The middle group is filled even at width 0: its single entry is the background, which
    // ColourOf reads when no plane is in the palette.
    if (g != 1 && !group_[g]) continue;
    FillGroup(at, slot, group_[g], g == lastGroup);
    at += 1u << group_[g];
    slot += group_[g];
  }
}

void OnionStack::FillGroup(uint16_t* entries, int32_t firstSlot, int32_t width, bool last) const {
  const uint32_t count = 1u << width;
  const uint16_t background = DesktopThemeColour(kThemeBackground);
  const uint16_t foreground = DesktopThemeColour(kThemeForeground);
  const bool swap = (paletteWord & ONION_CURSOR_SWAP) != 0;
  // Only the last group starts from the background. The others start transparent, so that ColourOf
  // knows when to look at the groups below.
  for (uint32_t e = 0; e < count; ++e) entries[e] = last ? background : ONION_TRANSPARENT;
  const int32_t shadeSlot = ONION_FIRST_CURVE_SLOT + curveCount_;
  const uint32_t flags = const_cast<OnionStack*>(this)->Flags();
  const uint16_t shadeColours[4] = {background, foreground,
                                    Mix(DesktopThemeColour(kThemeFrame), background, 3, 1),
                                    Mix(DesktopThemeColour(kThemeLine), DesktopThemeColour(kThemeFrame), 7, 1)};
  // Bit k of an entry's number stands for slot firstSlot + k. Going from the highest slot down
  // applies the shades first, then the curves, then the named layers, so each lands over what the
  // higher slots gave.
  for (int32_t k = width - 1; k >= 0; --k) {
    const int32_t slot = firstSlot + k;
    const uint32_t bit = 1u << k;
    if (slot >= shadeSlot) {
      const int32_t which = slot - shadeSlot;
      for (uint32_t e = 0; e < count; ++e) {
        if (!(e & bit)) continue;
        if (shadeCount_ == 1) {
          entries[e] = ShadeColourFor(flags);
        } else if (which == 1) {
          // The pair: (first, second) = (0, 1) the 3:1 mix, (1, 1) the 7:1 mix.
          const bool firstSet = (slot - 1 >= firstSlot) ? (e >> (k - 1)) & 1 : false;
          entries[e] = shadeColours[firstSet ? 3 : 2];
        } else {
          const bool secondSet = (k + 1 < width) && ((e >> (k + 1)) & 1);
          // An entry with the second bit set already has its colour from the higher slot, so the
          // first plane alone gives the foreground. Both shades fall in one group: when the planes
          // are split the last group is at least four wide.
          if (!secondSet) entries[e] = shadeColours[1];
        }
      }
    } else if (slot >= ONION_FIRST_CURVE_SLOT) {
      const uint16_t c = const_cast<OnionStack*>(this)->PlaneColour(slot - ONION_FIRST_CURVE_SLOT) & 0x7FFF;
      // Where curves overlap, each further one is averaged with the colour so far; the first on a
      // transparent entry is taken as it is, which also ends the transparency.
      for (uint32_t e = 0; e < count; ++e)
        if (e & bit) entries[e] = (entries[e] & ONION_TRANSPARENT) ? c : Mean(entries[e], c);
    } else {
      int32_t layer = -1;
      // The layer is found by its slot field, since slot numbers change whenever a layer is added,
      // removed, shown or hidden.
      for (int32_t n = 0; n < ONION_NAMED_LAYERS; ++n)
        if (int32_t((slotWord >> (4 * n)) & 0xF) == slot) layer = n;
      for (uint32_t e = 0; e < count; ++e) {
        if (!(e & bit)) continue;
        uint16_t& v = entries[e];
        switch (layer) {
          case ONION_LABELS: v = foreground; break;
          // Box and crosshair invert rather than cover. On an entry that is still transparent the
          // pattern waits there until ColourOf applies it to the colour below.
          case ONION_BOX: v ^= ONION_BOX_XOR; break;
          case ONION_CROSSHAIR: v ^= ONION_CROSSHAIR_XOR; break;
          case ONION_CURSOR_EDGE: v = swap ? foreground : background; break;
          case ONION_CURSOR_MAIN:
            if (const_cast<OnionStack*>(this)->CursorInverts()) v ^= ONION_INVERT_XOR;
            else v = swap ? background : foreground;
            break;
          default: break;
        }
      }
    }
  }
}

uint16_t OnionStack::ColourOf(uint32_t index) const {
  const int32_t g1 = group_[0], g2 = group_[1], g3 = group_[2];
  const uint32_t n1 = g1 ? 1u << g1 : 0, n2 = 1u << g2;
  const uint16_t a = g1 ? palette[index & (n1 - 1)] : ONION_TRANSPARENT;
  // The index holds the first group's bits lowest, then the second's, then the third's, matching
  // the slot order in which RebuildPalette laid the tables out.
  const uint32_t bits2 = (index >> g1) & (n2 - 1);
  uint16_t below = palette[n1 + bits2];
  if (g3) {
    const uint16_t b = below & 0x7FFF;
    const uint16_t c = palette[n1 + n2 + ((index >> (g1 + g2)) & ((1u << g3) - 1))] & 0x7FFF;
    const int32_t m = __builtin_popcount(bits2);
    // Weights the second group as if its curves had been averaged in one by one over the third:
    // each halves the share of what lies below, so two set bits give 3:1 and three give 7:1.
    // Without a set bit the third group's colour stands alone.
    below = m == 0 ? c : Mix(b, c, (1 << m) - 1, 1);
  }
  if (!(a & ONION_TRANSPARENT)) return a;
  // A transparent entry holds at most exclusive-or patterns, so it is combined with the colour
  // below; with no pattern that colour comes through unchanged.
  return uint16_t((a ^ below) & 0x7FFF);
}

namespace {

// n (at most 32) pixels of a strip row set to c; a whole strip in four 16-byte stores.
void FillStrip(uint16_t* to, int32_t n, uint16_t c) {
  if (n != 32) return FillRow(to, 0, n - 1, c);
  // The multiplication copies the 16-bit colour into all four lanes of the word, as c times 1 in
  // each lane cannot carry into the next.
  const uint64_t four = c * 0x0001000100010001ull;
  const uint64_t eight[2] = {four, four};
  for (int32_t i = 0; i < 32; i += 8) std::memcpy(to + i, eight, sizeof eight);
}

// Where a plane's bits of a strip row come from: the page columns of the two words around the
// strip (none outside the page), the shift that brings the strip's first pixel to bit 0, and the
// page row of the span's first row. Pixels outside the page read 0, as PlaneBit answers.
struct StripSource {
  const OnionPlane* low;
  const OnionPlane* high;
  int32_t shift, row, height;
};

// One row of a strip from its planes' bits: the strip in the colour of each plane's usual bit (the
// majority of its first, middle and last pixels), then the pixels that differ; the grid's lines
// and dots are a few pixels of most strips. False, painting nothing, where pixels differ and
// patching is not asked for.
template <typename ColourOf>
bool PaintStripRow(const uint32_t* bits, int32_t count, int32_t n, uint32_t inStrip, uint16_t* to, ColourOf colourOf,
                   bool patch) {
  uint32_t base = 0, differ = 0;
  for (int32_t k = 0; k < count; ++k) {
    // The samples are the first, middle and last pixel, bits 0, 16 and 31 of a whole strip. A
    // plane with only bit 9 set is usually 0, so the strip is filled with its 0 colour and differ
    // keeps bit 9 for the patch loop.
    const uint32_t b0 = bits[k] & 1u, b1 = (bits[k] >> (n >> 1)) & 1u, b2 = (bits[k] >> (n - 1)) & 1u;
    const uint32_t usual = (b0 & b1) | (b0 & b2) | (b1 & b2);
    base |= usual << k;
    // The mask matters when the usual bit is 1: inverting the word would otherwise mark pixels
    // past a short strip, and the patching would write beyond it.
    differ |= (usual ? ~bits[k] : bits[k]) & inStrip;
  }
  if (!patch && differ) return false;
  FillStrip(to, n, colourOf(base));
  for (; differ; differ &= differ - 1) {
    const int32_t i = std::countr_zero(differ);
    uint32_t index = 0;
    // The index is gathered from every plane again, because at a differing pixel some planes may
    // still have their usual bit.
    for (int32_t k = 0; k < count; ++k) index |= ((bits[k] >> i) & 1u) << k;
    to[i] = colourOf(index);
  }
  return true;
}

// The rows of one strip where every plane's rows lie in its page (the sources start at the span's
// first row), a known number of planes and a colour for every index: the planes' words stay in
// registers, and a row whose words repeat the row above is copied from it.
template <int32_t kCount>
void PaintInsideStrip(const StripSource* sources, int32_t rows, int32_t n, uint32_t inStrip, uint16_t* to,
                      int32_t stride, const uint16_t* table) {
  uint32_t previous[kCount] = {};
  const auto colourOf = [table](uint32_t index) { return table[index]; };
  for (int32_t r = 0; r < rows; ++r) {
    uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(to) + size_t(r) * size_t(stride));
    uint32_t bits[kCount];
    bool asAbove = r > 0;
    for (int32_t k = 0; k < kCount; ++k) {
      const StripSource& from = sources[k];
      // The two words are joined to 64 bits before the shift, so a shift of 0 needs no case of its
      // own. With shift 5, bits 5 to 31 of the low word come first and bits 0 to 4 of the high
      // word fill the top.
      bits[k] = uint32_t((uint64_t(from.low[r]) | uint64_t(from.high[r]) << 32) >> from.shift) & inStrip;
      asAbove = asAbove && bits[k] == previous[k];
      previous[k] = bits[k];
    }
    if (asAbove) {
      // Reads the row just painted in the output, so the rows must be done from top to bottom.
      std::memcpy(row, reinterpret_cast<uint8_t*>(row) - stride, size_t(n) * 2);
      continue;
    }
    PaintStripRow(bits, kCount, n, inStrip, row, colourOf, true);
  }
}

}  // namespace

const uint16_t* OnionStack::IndexColours(int32_t count) const {
  // The table depends on the plane count, the palette and the group widths, so all three are
  // compared with those it was made from. Comparing the palette's contents catches colour changes
  // that leave the planes alone. The pointer returned holds until the next rebuild of the table.
  const bool current = indexColoursCount_ == count && indexColoursPalette_ == palette &&
                       std::equal(std::begin(group_), std::end(group_), std::begin(indexColoursGroups_));
  if (!current) {
    indexColours_.resize(size_t(1) << count);
    for (uint32_t i = 0; i < indexColours_.size(); ++i) indexColours_[i] = ColourOf(i);
    indexColoursCount_ = count;
    indexColoursPalette_ = palette;
    std::copy(std::begin(group_), std::end(group_), std::begin(indexColoursGroups_));
  }
  return indexColours_.data();
}

void OnionStack::PaintSpan(int32_t x1, int32_t x2, int32_t y, int32_t rows, uint16_t* out, int32_t stride) const {
  const int32_t first = int32_t((slotWord >> 20) & 31);
  const int32_t count = int32_t(paletteWord & 0x1F);
  const PlaneGeometry* pages[ONION_SLOTS];
  // Curve slots are read at the scroll page's offsets and the others at the window page's; the
  // bounds depend on the slots staying contiguous.
  for (int32_t k = 0; k < count; ++k) pages[k] = (first + k >= ONION_FIRST_CURVE_SLOT && first + k < ONION_FIRST_CURVE_SLOT + curveCount_) ? &scrollPage : &windowPage;
  // Up to eight planes, a table of every index's colour; beyond, the colours of the indices met
  // so far (a picture has few of them).
  const uint16_t* table = count <= 8 ? IndexColours(count) : nullptr;
  constexpr uint32_t kCacheSize = 64;
  uint32_t cachedIndex[kCacheSize];
  uint16_t cachedColour[kCacheSize];
  // All ones can mark an empty place because count comes from five bits, so an index has at most
  // 31 bits and never equals it.
  if (!table) std::fill(std::begin(cachedIndex), std::end(cachedIndex), ~0u);
  const auto colourOf = [&](uint32_t index) {
    if (table) return table[index];
    const uint32_t slot = (index ^ (index >> 6) ^ (index >> 12)) % kCacheSize;
    // Each index has one place in the cache, and an index that meets another there replaces it;
    // that costs a new ColourOf call but never gives a wrong colour.
    if (cachedIndex[slot] != index) cachedIndex[slot] = index, cachedColour[slot] = ColourOf(index);
    return cachedColour[slot];
  };
  StripSource sources[ONION_SLOTS];
  // One strip of the window page at a time, row by row: a word per plane and row.
  for (int32_t x = x1; x <= x2;) {
    const int32_t wx = x + windowPage.offsetX;
    // Strips end on the window page's word boundaries. With offsetX 16 and x1 = 0 the first one
    // covers pixels 0 to 15, and those after it are 32 wide until x2 cuts the last.
    const int32_t stripEnd = std::min(x2, x + (31 - (wx & 31)));
    const int32_t n = stripEnd - x + 1;
    const uint32_t inStrip = n >= 32 ? ~0u : (1u << n) - 1;
    // Where every plane's rows of the span lie in its page and a table holds the colours, the
    // strip's words are read unchecked from the span's first row on, a column outside the page
    // read as zeros; otherwise row by row with checks.
    static const OnionPlane kZeros[256] = {};
    // The zero column stands in for a whole column of rows, so the fast path is limited to its 256
    // words.
    bool inside = rows <= 256;
    for (int32_t k = 0; k < count; ++k) {
      const PlaneGeometry& page = *pages[k];
      const OnionPlane* plane = planes[first + k];
      const int32_t p0 = x + page.offsetX, w0 = p0 >> 5, h = page.Height();
      // Left of the page the shift gives word column −1, which has no plane words; the column
      // after it is 0 and is read normally. An absent plane reads as zeros in both.
      const auto column = [&](int32_t w) -> const OnionPlane* { return plane && w >= 0 && w < page.tilesX ? plane + w * h : nullptr; };
      sources[k] = StripSource{column(w0), column(w0 + 1), p0 & 31, y + page.offsetY, h};
      inside = inside && sources[k].row >= 0 && sources[k].row + rows <= h;
    }
    if (inside && table && count >= 1 && count <= 8) {
      for (int32_t k = 0; k < count; ++k) {
        StripSource& from = sources[k];
        // Real columns are moved to the span's first row, so that the loop can index from 0; the
        // zero column is used from its start.
        from.low = from.low ? from.low + from.row : kZeros;
        from.high = from.high ? from.high + from.row : kZeros;
      }
      const auto paint = [&]<int32_t kCount>() { PaintInsideStrip<kCount>(sources, rows, n, inStrip, out + (x - x1), stride, table); };
      // The run-time count selects one of eight instances, as the strip painter needs its number
      // of planes at compile time.
      switch (count) {
        case 1: paint.operator()<1>(); break;
        case 2: paint.operator()<2>(); break;
        case 3: paint.operator()<3>(); break;
        case 4: paint.operator()<4>(); break;
        case 5: paint.operator()<5>(); break;
        case 6: paint.operator()<6>(); break;
        case 7: paint.operator()<7>(); break;
        default: paint.operator()<8>(); break;
      }
      x = stripEnd + 1;
      continue;
    }
    uint32_t previous[ONION_SLOTS];
    for (int32_t r = 0; r < rows; ++r) {
      uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(out) + size_t(r) * size_t(stride));
      uint32_t bits[ONION_SLOTS];
      bool asAbove = r > 0;
      for (int32_t k = 0; k < count; ++k) {
        const StripSource& from = sources[k];
        uint32_t b = 0;
        // Rows above or below a page give zeros, so the two pages may cover different rows of the
        // span.
        if (const int32_t py = from.row + r; py >= 0 && py < from.height) {
          const uint64_t pair = (from.low ? uint64_t(from.low[py]) : 0) | (from.high ? uint64_t(from.high[py]) << 32 : 0);
          b = uint32_t(pair >> from.shift) & inStrip;
        }
        bits[k] = b;
        asAbove = asAbove && b == previous[k];
        previous[k] = b;
      }
      // Rows between the grid's lines repeat the row above: its pixels are copied.
      if (asAbove) {
        std::memcpy(row + (x - x1), reinterpret_cast<uint8_t*>(row) - stride + 2 * (x - x1), size_t(n) * 2);
        continue;
      }
      // With a table the differing pixels are patched and the row is always finished here; without
      // one only a uniform row is, and the others go on to the runs below.
      if (PaintStripRow(bits, count, n, inStrip, row + (x - x1), colourOf, table != nullptr)) continue;
      // Beyond eight planes the colour is looked up once a run. Bit i of starts is set where pixel
      // i's bits differ from pixel i − 1's.
      uint32_t starts = 1;
      // Bits 0110 shifted and exclusive-ored give 1010, so runs start at pixels 1 and 3, besides
      // the one always started at 0: pixel 0, pixels 1 to 2, and pixel 3 on.
      for (int32_t k = 0; k < count; ++k) starts |= (bits[k] ^ (bits[k] << 1)) & inStrip;
      while (starts) {
        const int32_t i = std::countr_zero(starts);
        starts &= starts - 1;
        const int32_t end = starts ? std::countr_zero(starts) : n;
        uint32_t index = 0;
        for (int32_t k = 0; k < count; ++k) index |= ((bits[k] >> i) & 1u) << k;
        FillRow(row, x - x1 + i, x - x1 + end - 1, colourOf(index));
      }
    }
    x = stripEnd + 1;
  }
}

void OnionStack::ComposeSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root) {
  const auto* arg = reinterpret_cast<const PlotLayerSpanArgument*>(argument);
  const auto* layer = static_cast<const Layer2*>(arg->layer);
  if (!root || !root->pixels || !layer->onion) return;
  // The stride counts bytes, so the row is found on a byte pointer before x1 is added in pixels.
  uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(root->pixels) + size_t(y1) * size_t(root->stride)) + x1;
  // Subtracting the layer's root position gives window pixels. The bounds are inclusive, hence the
  // + 1 for the row count.
  layer->onion->PaintSpan(x1 - arg->rootX, x2 - arg->rootX, y1 - arg->rootY, y2 - y1 + 1, out, root->stride);
}

void PlotLayerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root) {
  OnionStack::ComposeSpan(x1, y1, x2, y2, argument, root);
}

void OnionStack::Invalidate(const int32_t rect[4]) {
  // Rectangles leave out their right and bottom edges, so an equal pair is empty; an empty one is
  // neither counted nor recorded.
  if (rect[2] <= rect[0] || rect[3] <= rect[1]) return;
  ++repaints;
  // The older half goes when the record is full, so most repaints move nothing.
  if (repaintRects.size() == 2 * kKeptRepaintRects) repaintRects.erase(repaintRects.begin(), repaintRects.begin() + kKeptRepaintRects);
  repaintRects.push_back({rect[0], rect[1], rect[2], rect[3]});
  RefreshLayerRect(&layer_, rect);
}

void OnionStack::InvalidateAll() {
  if (!owner) return;
  const int32_t r[4] = {0, 0, owner->width, owner->height};
  Invalidate(r);
}

void OnionStack::InvalidatePage(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t r[4] = {x0 - scrollPage.offsetX, y0 - scrollPage.offsetY, x1 - scrollPage.offsetX, y1 - scrollPage.offsetY};
  const int32_t w = owner ? owner->width : 0, h = owner ? owner->height : 0;
  // Page pixels reach beyond the window, so the rectangle is clipped to it; one that lies wholly
  // in the margin comes out empty and Invalidate drops it.
  const int32_t c[4] = {std::max(r[0], 0), std::max(r[1], 0), std::min(r[2], w), std::min(r[3], h)};
  Invalidate(c);
}

OnionPlane* OnionStack::PlaneOfId(int32_t id, const PlaneGeometry** page) {
  *page = &windowPage;
  // Named layers are addressed by layer number and not by slot, as their slots move; curve ids are
  // slot numbers themselves. The page is set even when the answer is null, and InkPixelsInRow
  // reads it before it tests the plane.
  if (id >= 0 && id < ONION_NAMED_LAYERS) return layers_[id];
  if (id == ONION_SHADE_FIRST || id == ONION_SHADE_SECOND) {
    const int32_t k = id - ONION_SHADE_FIRST;
    return k < shadeCount_ ? planes[ONION_FIRST_CURVE_SLOT + curveCount_ + k] : nullptr;
  }
  if (id >= ONION_FIRST_CURVE_SLOT && id - ONION_FIRST_CURVE_SLOT < curveCount_) {
    *page = &scrollPage;
    return planes[id];
  }
  return nullptr;
}

void OnionStack::WriteBits(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool value) {
  const PlaneGeometry* page = nullptr;
  OnionPlane* plane = PlaneOfId(id, &page);
  if (!plane) return;
  // Window pixels to page pixels, clipped to the page (inclusive bounds).
  x1 += page->offsetX, x2 += page->offsetX, y1 += page->offsetY, y2 += page->offsetY;
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, page->Width() - 1), y2 = std::min(y2, page->Height() - 1);
  if (x1 > x2 || y1 > y2) return;
  const int32_t h = page->Height();
  for (int32_t strip = x1 >> 5; strip <= x2 >> 5; ++strip) {
    const int32_t lo = std::max(x1, strip * 32) & 31, hi = std::min(x2, strip * 32 + 31) & 31;
    // The case for 31 is needed because shifting a 32-bit word by 32 is undefined. For x 30 to 33
    // the first strip gets 0xC0000000 and the next gets 0x3.
    const uint32_t mask = (hi == 31 ? 0xFFFFFFFFu : ((1u << (hi + 1)) - 1)) & ~((1u << lo) - 1);
    OnionPlane* column = plane + strip * h;
    if (value)
      for (int32_t yy = y1; yy <= y2; ++yy) column[yy] |= mask;
    else
      for (int32_t yy = y1; yy <= y2; ++yy) column[yy] &= ~mask;
  }
}

void OnionStack::WriteInk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OnionInk ink) {
  // Each byte of an ink is one write: the low seven bits are the plane id plus one, 0 meaning
  // none, and the top bit is the value. 0x83 sets the bits of id 2, 0x03 clears them.
  if (ink & 0x7F) WriteBits((ink & 0x7F) - 1, x1, y1, x2, y2, (ink & 0x80) != 0);
  if ((ink >> 8) & 0x7F) WriteBits(((ink >> 8) & 0x7F) - 1, x1, y1, x2, y2, (ink & 0x8000) != 0);
}

void OnionStack::InkPixel(int32_t x, int32_t y, OnionInk ink) { WriteInk(x, y, x, y, ink); }

bool OnionStack::ClearShadesWithColumns(const int32_t* columns, int32_t n, OnionInk ink) {
  const int32_t codes[2] = {ink & 0xFF, (ink >> 8) & 0xFF};
  for (int32_t code : codes) {
    const int32_t id = (code & 0x7F) - 1;
    // Refused before a plane is touched, so the caller can fall back to a separate clear and lines
    // without undoing anything.
    if ((code & 0x7F) && id != ONION_SHADE_FIRST && id != ONION_SHADE_SECOND) return false;
  }
  const int32_t h = windowPage.Height(), strips = windowPage.tilesX;
  std::vector<uint32_t> mask(size_t(strips), 0);
  for (int32_t i = 0; i < n; ++i)
    if (columns[i] >= 0 && columns[i] < windowPage.Width()) mask[size_t(columns[i] >> 5)] |= 1u << (columns[i] & 31);
  for (int32_t k = 0; k < shadeCount_; ++k) {
    OnionPlane* plane = planes[ONION_FIRST_CURVE_SLOT + curveCount_ + k];
    if (!plane) continue;
    for (int32_t s = 0; s < strips; ++s) {
      // Cleared, then each of the ink's writes of this plane in turn.
      uint32_t word = 0;
      for (int32_t code : codes)
        if ((code & 0x7F) && (code & 0x7F) - 1 == ONION_SHADE_FIRST + k) word = (code & 0x80) ? word | mask[size_t(s)] : word & ~mask[size_t(s)];
      // Full-height lines give every row of a strip the same word, so one fill does both the clear
      // and the lines.
      std::fill(plane + s * h, plane + (s + 1) * h, word);
    }
  }
  return true;
}

void OnionStack::InkPixelsInRow(int32_t y, const int32_t* columns, int32_t n, int32_t shift, OnionInk ink) {
  for (int32_t half = 0; half < 2; ++half) {
    const int32_t code = (ink >> (8 * half)) & 0xFF;
    if (!(code & 0x7F)) continue;
    const PlaneGeometry* page = nullptr;
    // The plane and row are resolved once for each half of the ink, leaving only the column to be
    // found per pixel.
    OnionPlane* plane = PlaneOfId((code & 0x7F) - 1, &page);
    const int32_t py = y + page->offsetY, h = page->Height(), w = page->Width();
    if (!plane || py < 0 || py >= h) continue;
    const bool value = (code & 0x80) != 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t px = columns[i] + shift + page->offsetX;
      if (px < 0 || px >= w) continue;
      OnionPlane& word = plane[(px >> 5) * h + py];
      const uint32_t bit = 1u << (px & 31);
      word = value ? word | bit : word & ~bit;
    }
  }
}
void OnionStack::InkRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OnionInk ink) {
  WriteInk(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), ink);
}
void OnionStack::InkHLine(int32_t x1, int32_t x2, int32_t y, OnionInk ink) { InkRect(x1, y, x2, y, ink); }
void OnionStack::InkVLine(int32_t x, int32_t y1, int32_t y2, OnionInk ink) { InkRect(x, y1, x, y2, ink); }

void OnionStack::InkText(int32_t x, int32_t y, const char16_t* text, int32_t font, OnionInk ink) {
  if (!text) return;
  const FontSpec* spec = GetFontSpec(font, 0, 0);
  if (!spec) return;
  const int32_t needW = spec->maxAdvance + 8, needH = spec->lineHeight + 8;
  // Growing changes the row length and so the place of every pixel; the buffer is therefore zeroed
  // and the stamps start again.
  if (needW > scratchW_ || needH > scratchH_) {
    scratchW_ = std::max(needW, scratchW_);
    scratchH_ = std::max(needH, scratchH_);
    scratch_.assign(size_t(scratchW_) * size_t(scratchH_), 0);
    stamp = 0;
  }
  const int32_t baseline = y + spec->ascent;
  for (; *text; ++text) {
    const Glyph* g = GetStyledGlyph(*text, font, 0, 0, 0);
    if (!g) continue;
    const Glyph glyph = *g;  // the record is the engine's last lookup
    if (glyph.width > scratchW_ || glyph.height > scratchH_) {
      scratchW_ = std::max<int32_t>(glyph.width, scratchW_);
      scratchH_ = std::max<int32_t>(glyph.height, scratchH_);
      scratch_.assign(size_t(scratchW_) * size_t(scratchH_), 0);
      stamp = 0;
    }
    // A glyph's pixels are marked with its own stamp, so old marks need no clearing between
    // glyphs. Before the stamp passes 32767 the buffer is zeroed, as a reused number would bring
    // back pixels of an earlier glyph.
    if (stamp >= 32767) {
      std::fill(scratch_.begin(), scratch_.end(), 0);
      stamp = 0;
    }
    ++stamp;
    for (int32_t r = 0; r < glyph.height; ++r)
      for (int32_t c = 0; c < glyph.width; ++c) {
        const uint8_t* row = glyph.buffer + r * glyph.pitch;
        // Format 1 has one bit per pixel, the leftmost in the top bit; other formats have a byte
        // per pixel and count as ink from 128 on.
        const bool on = glyph.format == 1 ? ((row[c >> 3] >> (7 - (c & 7))) & 1) : row[c] >= 128;
        if (on) scratch_[size_t(r) * size_t(scratchW_) + size_t(c)] = stamp;
      }
    const int32_t left = x + glyph.left, top = baseline - glyph.top;
    for (int32_t r = 0; r < glyph.height; ++r)
      for (int32_t c = 0; c < glyph.width; ++c)
        if (scratch_[size_t(r) * size_t(scratchW_) + size_t(c)] == stamp) InkPixel(left + c, top + r, ink);
    x += glyph.xadvance;
  }
}

void OnionStack::SpriteRect(int32_t rect[4]) const {
  rect[0] = spriteX - sprite->hotX;
  rect[1] = spriteY - sprite->hotY;
  rect[2] = rect[0] + sprite->width;
  rect[3] = rect[1] + sprite->height;
}

void OnionStack::SpriteBits(bool set) {
  if (!sprite || !sprite->pixels) return;
  const int32_t rowBytes = (sprite->width + 3) / 4;
  const int32_t x0 = spriteX - sprite->hotX, y0 = spriteY - sprite->hotY;
  for (int32_t r = 0; r < sprite->height; ++r)
    for (int32_t c = 0; c < sprite->width; ++c) {
      // Sprite pixels take two bits each, the leftmost in the low bits of a byte, so a row 17 wide
      // needs (17 + 3) / 4 = 5 bytes. Value 0 goes to the main layer, 1 to the edge layer unless
      // the sprite has one colour, and the others leave the picture alone.
      const int32_t v = (sprite->pixels[r * rowBytes + c / 4] >> (2 * (c % 4))) & 3;
      if (v == 0) WriteBits(ONION_CURSOR_MAIN, x0 + c, y0 + r, x0 + c, y0 + r, set);
      else if (v == 1 && !(sprite->flags & ONION_SPRITE_ONE_COLOUR)) WriteBits(ONION_CURSOR_EDGE, x0 + c, y0 + r, x0 + c, y0 + r, set);
    }
}

void OnionStack::PlaceSprite(int32_t x, int32_t y, const OnionSprite* s) {
  // The old sprite is taken off first, while its own shape and position are still stored to clear
  // its bits and mark its rectangle.
  if (sprite) TakeSprite();
  if (!s) return;
  bool changed = false;
  // A new layer joins the palette only while the cursor is shown, so a sprite placed while it is
  // hidden has its bits ready for ShowCursor.
  if (!layers_[ONION_CURSOR_MAIN]) changed |= AddLayer(ONION_CURSOR_MAIN, 0, cursorShown_);
  if (s->flags & ONION_SPRITE_ONE_COLOUR) changed |= RemoveLayer(ONION_CURSOR_EDGE);
  else if (!layers_[ONION_CURSOR_EDGE]) changed |= AddLayer(ONION_CURSOR_EDGE, 0, cursorShown_);
  (void)changed;
  sprite = s;
  spriteX = x;
  spriteY = y;
  SpriteBits(true);
  int32_t r[4];
  SpriteRect(r);
  Invalidate(r);
}

const OnionSprite* OnionStack::TakeSprite() {
  const OnionSprite* s = sprite;
  if (!s) return nullptr;
  SpriteBits(false);
  int32_t r[4];
  // The rectangle has to be worked out before sprite is set to null, since SpriteRect reads it.
  SpriteRect(r);
  sprite = nullptr;
  Invalidate(r);
  return s;
}

void OnionStack::ShowCursor() {
  cursorShown_ = true;
  // Both planes kept their bits while hidden, so bringing them into the palette is enough and no
  // sprite is drawn again.
  for (int32_t n : {ONION_CURSOR_MAIN, ONION_CURSOR_EDGE})
    if (layers_[n]) inPalette_ |= 1u << n;
  RebuildPalette();
  if (sprite) {
    int32_t r[4];
    SpriteRect(r);
    Invalidate(r);
  }
}

void OnionStack::HideCursor() {
  cursorShown_ = false;
  // Only the palette membership goes; planes and sprite stay. The rebuild drops the cursor's bits
  // from the pixel index, and the marked rectangle shows what lies beneath.
  inPalette_ &= ~((1u << ONION_CURSOR_MAIN) | (1u << ONION_CURSOR_EDGE));
  RebuildPalette();
  if (sprite) {
    int32_t r[4];
    SpriteRect(r);
    Invalidate(r);
  }
}

void OnionStack::SetCursorSwap(bool swap) {
  // The flag lives in paletteWord, which RebuildPalette preserves and FillGroup reads, so
  // exchanging the two cursor colours changes no plane.
  paletteWord = swap ? (paletteWord | ONION_CURSOR_SWAP) : (paletteWord & ~uint32_t(ONION_CURSOR_SWAP));
  RebuildPalette();
  if (sprite) {
    int32_t r[4];
    SpriteRect(r);
    Invalidate(r);
  }
}

void OnionStack::SetBox(const int32_t rect[4]) {
  if (!layers_[ONION_BOX]) AddLayer(ONION_BOX, 0, true);
  else WriteBits(ONION_BOX, box_[0], box_[1], box_[2] - 1, box_[3] - 1, false);
  if (!layers_[ONION_BOX]) return;
  // The old rectangle is marked before box_ is overwritten, and the new one after its bits are
  // set, so both areas are repainted.
  Invalidate(box_);
  std::copy(rect, rect + 4, box_);
  WriteBits(ONION_BOX, rect[0], rect[1], rect[2] - 1, rect[3] - 1, true);
  Invalidate(rect);
}

void OnionStack::MoveBox(const int32_t from[4], const int32_t to[4]) {
  if (!layers_[ONION_BOX]) return SetBox(to);
  // The symmetric difference as at most four bands, each set or cleared.
  const int32_t* boxes[2] = {from, to};
  // Cutting at each horizontal edge of both boxes gives at most three bands between four distinct
  // rows, and each band lies wholly inside or wholly outside either box.
  const int32_t ys[4] = {from[1], from[3], to[1], to[3]};
  std::vector<int32_t> rows(ys, ys + 4);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    const int32_t y0 = rows[i], y1 = rows[i + 1];
    for (int32_t which = 0; which < 2; ++which) {
      const int32_t* a = boxes[which];
      const int32_t* b = boxes[1 - which];
      if (y0 < a[1] || y1 > a[3]) continue;
      const bool bRow = y0 >= b[1] && y1 <= b[3];
      // Columns of a not in b on these rows.
      int32_t pieces[2][2] = {{a[0], a[2]}, {0, 0}};
      int32_t count = 1;
      if (bRow) {
        count = 0;
        // Moving {0, 0, 10, 10} to {5, 0, 15, 10} clears columns 0 to 4 and sets 10 to 14, leaving
        // the overlap alone. The min and max hold a piece within a when the boxes lie side by
        // side. The plane must hold exactly the from box, or remains of another stay.
        if (b[0] > a[0]) pieces[count][0] = a[0], pieces[count][1] = std::min(a[2], b[0]), ++count;
        if (b[2] < a[2]) pieces[count][0] = std::max(a[0], b[2]), pieces[count][1] = a[2], ++count;
      }
      for (int32_t p = 0; p < count; ++p) {
        if (pieces[p][1] <= pieces[p][0]) continue;
        WriteBits(ONION_BOX, pieces[p][0], y0, pieces[p][1] - 1, y1 - 1, which == 1);
        const int32_t r[4] = {pieces[p][0], y0, pieces[p][1], y1};
        Invalidate(r);
      }
    }
  }
  std::copy(to, to + 4, box_);
}

void OnionStack::ClearBox() {
  if (!RemoveLayer(ONION_BOX)) return;
  // Removing the layer frees its bits, so box_ is the only record left of the area to repaint; it
  // is zeroed afterwards.
  Invalidate(box_);
  box_[0] = box_[1] = box_[2] = box_[3] = 0;
}

void OnionStack::Hatch(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask) {
  if (!layers_[ONION_CROSSHAIR]) AddLayer(ONION_CROSSHAIR, 0, true);
  OnionPlane* plane = layers_[ONION_CROSSHAIR];
  if (!plane) return;
  const PlaneGeometry& page = windowPage;
  for (int32_t yy = y; yy < y + h; ++yy)
    for (int32_t xx = x; xx < x + w; ++xx) {
      // The mask's six bits repeat along the diagonals where x + y is constant. Adding 6 before
      // the second remainder keeps the bit number valid for negative sums: −1 gives 5.
      if (!((mask >> (((xx + yy) % 6 + 6) % 6)) & 1)) continue;
      const int32_t px = xx + page.offsetX, py = yy + page.offsetY;
      if (px < 0 || py < 0 || px >= page.Width() || py >= page.Height()) continue;
      // Bits are flipped, so a second call with the same arguments takes the hatch away again.
      plane[(px >> 5) * page.Height() + py] ^= 1u << (px & 31);
    }
  const int32_t r[4] = {x, y, x + w, y + h};
  Invalidate(r);
}

uint32_t OnionStack::HitTest(int32_t x, int32_t y) const {
  uint32_t hits = 0;
  const int32_t px = x + scrollPage.offsetX, py = y + scrollPage.offsetY;
  for (int32_t k = curveCount_ - 1; k >= 0; --k) {
    const OnionPlane* plane = planes[ONION_FIRST_CURVE_SLOT + k];
    bool hit = false;
    // Looks for a set bit within a disk of 15 pixels around the point, row by row, and stops at
    // the first. Bit k of the answer stands for curve plane k, so several curves may be hit at
    // once.
    for (int32_t d = -15; d <= 15 && !hit; ++d) {
      const int32_t half = kDiskHalfWidth[d < 0 ? -d : d];
      for (int32_t c = px - half; c <= px + half && !hit; ++c) hit = PlaneBit(plane, scrollPage, c, py + d);
    }
    if (hit) hits |= 1u << k;
  }
  return hits;
}

void OnionStack::ClearCurveRect(int32_t plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (plane < 0 || plane >= curveCount_) return;
  // The rectangle comes in scroll-page pixels; the offsets are taken off here because WriteBits
  // adds them again. Its right and bottom edges are left out, hence the − 1.
  WriteBits(ONION_FIRST_CURVE_SLOT + plane, x0 - scrollPage.offsetX, y0 - scrollPage.offsetY, x1 - 1 - scrollPage.offsetX,
            y1 - 1 - scrollPage.offsetY, false);
}

void OnionStack::FillCurvePlane(int32_t plane, uint8_t fill) {
  if (plane < 0 || plane >= curveCount_) return;
  std::memset(planes[ONION_FIRST_CURVE_SLOT + plane], fill, size_t(scrollPage.Words()) * 4);
}

bool OnionStack::CurveBit(int32_t plane, int32_t x, int32_t y) const {
  if (plane < 0 || plane >= curveCount_) return false;
  return PlaneBit(planes[ONION_FIRST_CURVE_SLOT + plane], scrollPage, x, y);
}

void OnionStack::ShiftPlane(OnionPlane* plane, const PlaneGeometry& page, int32_t tx, int32_t ty, uint8_t fill) {
  if (!plane) return;
  const int32_t h = page.Height(), strips = page.tilesX;
  const uint32_t fillWord = fill ? 0xFFFFFFFFu : 0;
  // The shifted plane is built in a second buffer, because source and target overlap. With tx = 1
  // strip s takes strip s − 1, and strip 0 keeps the fill.
  std::vector<OnionPlane> moved(size_t(page.Words()), fillWord);
  for (int32_t s = 0; s < strips; ++s) {
    const int32_t from = s - tx;
    if (from < 0 || from >= strips) continue;
    for (int32_t r = 0; r < h; ++r) {
      const int32_t src = r - 32 * ty;
      if (src >= 0 && src < h) moved[size_t(s * h + r)] = plane[from * h + src];
    }
    ++movedStrips;
  }
  std::memcpy(plane, moved.data(), moved.size() * 4);
}

void OnionStack::Scroll(int32_t dx, int32_t dy, OnionStrips* strips) {
  OnionStrips local;
  OnionStrips& out = strips ? *strips : local;
  out = OnionStrips{};
  // Whole tiles to move for one page's offset, the remainder kept as its new offset.
  auto tilesFor = [](int32_t offset, int32_t base) {
    // An offset of −10 with base 32 needs (42 + 31) / 32 = 2 tiles and becomes 54; one of 88 needs
    // −((88 − 32) / 32) = −1 and becomes 56. Both are back within 32 to 63.
    if (offset < base) return (base - offset + 31) / 32;
    if (offset > base + 31) return -((offset - base) / 32);
    return 0;
  };
  const int32_t wox = windowPage.offsetX - dx, woy = windowPage.offsetY - dy;
  const int32_t wtx = tilesFor(wox, windowBaseX_), wty = tilesFor(woy, windowBaseY_);
  // Moving the bits by whole tiles and the offset by the same number of pixels cancels out, so the
  // picture on screen shifts by dx and dy alone.
  windowPage.offsetX = int8_t(wox + 32 * wtx);
  windowPage.offsetY = int8_t(woy + 32 * wty);
  if (wtx || wty) {
    for (int32_t n = 0; n < ONION_NAMED_LAYERS; ++n) ShiftPlane(layers_[n], windowPage, wtx, wty, 0);
    for (int32_t k = 0; k < shadeCount_; ++k) ShiftPlane(planes[ONION_FIRST_CURVE_SLOT + curveCount_ + k], windowPage, wtx, wty, 0);
    out.windowPageMoved = true;
  }
  const int32_t sox = scrollPage.offsetX - dx, soy = scrollPage.offsetY - dy;
  const int32_t stx = tilesFor(sox, scrollBaseX_), sty = tilesFor(soy, scrollBaseY_);
  scrollPage.offsetX = int8_t(sox + 32 * stx);
  scrollPage.offsetY = int8_t(soy + 32 * sty);
  if (stx || sty) {
    // Curve planes move by their own tile counts, as the scroll page has its own bases and may
    // need a move when the window page does not.
    for (int32_t k = 0; k < curveCount_; ++k) ShiftPlane(planes[ONION_FIRST_CURVE_SLOT + k], scrollPage, stx, sty, 0xFF);
    out.tilesX = stx;
    out.tilesY = sty;
    const int32_t w = scrollPage.Width(), h = scrollPage.Height();
    // A jump longer than the page uncovers all of it and no more. The rectangles are in
    // scroll-page pixels and tell the caller which curve parts to draw again; Scroll itself marks
    // nothing for repaint.
    const int32_t cx = std::min(std::abs(stx) * 32, w), cy = std::min(std::abs(sty) * 32, h);
    if (cx) {
      int32_t* r = out.rects[out.count++];
      r[0] = stx > 0 ? 0 : w - cx, r[1] = 0, r[2] = stx > 0 ? cx : w, r[3] = h;
    }
    if (cy) {
      int32_t* r = out.rects[out.count++];
      // The row band leaves out the column band's columns.
      r[0] = stx > 0 ? cx : 0, r[2] = stx > 0 ? w : w - cx;
      r[1] = sty > 0 ? 0 : h - cy, r[3] = sty > 0 ? cy : h;
    }
  }
}

namespace {

// The render context of the decorations: inks instead of colours, in window-page pixels.
class OnionCanvas : public CPlotCanvas {
 public:
  explicit OnionCanvas(OnionStack* onion) : CPlotCanvas(nullptr, onion->Flags() | 0x40, nullptr), onion_(onion) {}
  int32_t Width() override { return onion_->windowPage.Width(); }
  int32_t Height() override { return onion_->windowPage.Height(); }
  void Bounds(CanvasBounds* out) override { *out = {0, 0, Width(), Height()}; }
  void Clear() override {
    // Starts at the page's corner in window pixels; the far corner may overshoot, as WriteBits
    // clips to the page. Only the shades are cleared, so labels and cursor survive a new grid.
    onion_->InkRect(-onion_->windowPage.offsetX, -onion_->windowPage.offsetY, Width(), Height(),
                    MakeInk(ONION_SHADE_FIRST, 0, ONION_SHADE_SECOND, 0));
  }
  void FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t ink) override { onion_->InkRect(X(x1), Y(y1), X(x2), Y(y2), ink); }
  void DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t ink) override { onion_->InkHLine(X(x1), X(x2), Y(y), ink); }
  void DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t ink) override { onion_->InkVLine(X(x), Y(y1), Y(y2), ink); }
  void SetPixel(int32_t x, int32_t y, uint16_t ink) override { onion_->InkPixel(X(x), Y(y), ink); }
  void SetPixelsInRow(int32_t y, const int32_t* columns, int32_t n, uint16_t ink) override {
    // X(0) is the negative page offset, which turns the columns into window pixels; InkPixelsInRow
    // then adds the offset back.
    onion_->InkPixelsInRow(Y(y), columns, n, X(0), ink);
  }
  // Lines over the page's height in the shade planes go with their clear (canvas pixels are the
  // window page's; an ink is written as it stands, as DrawVLine does).
  bool ClearWithVLines(const int32_t* columns, int32_t n, int32_t y1, int32_t y2, uint16_t ink) override {
    // Lines shorter than the page cannot be written as one word per strip, so false leaves the
    // painter to clear and draw them separately.
    if (y1 > 0 || y2 < Height() - 1) return false;
    return onion_->ClearShadesWithColumns(columns, n, ink);
  }
  uint16_t LabelColour() override { return Shade(1, 0); }
  uint16_t GridColour() override { return Shade(0, 1); }
  uint16_t AxisColour() override { return Shade(1, 1); }
  void DrawText(int32_t x, int32_t y, const char16_t* text, uint32_t flags) override {
    onion_->InkText(X(x), Y(y), text, int32_t(flags & 0xF), MakeInk(ONION_LABELS, 1));
  }

 private:
  uint16_t Shade(int32_t first, int32_t second) const {
    // With two planes the pair of bits tells labels, grid and axes apart: 1 0, 0 1 and 1 1. With
    // one plane they all set the same bit and share ShadeColourFor's colour.
    if (onion_->ShadeCount() >= 2) return MakeInk(ONION_SHADE_FIRST, first, ONION_SHADE_SECOND, second);
    return MakeInk(ONION_SHADE_FIRST, 1);
  }
  int32_t X(int32_t x) const { return x - onion_->windowPage.offsetX; }
  int32_t Y(int32_t y) const { return y - onion_->windowPage.offsetY; }
  OnionStack* onion_;
};

}  // namespace

void OnionStack::ClearLabels() {
  if (!layers_[ONION_LABELS]) return;
  const int32_t height = LABEL_TEXT_HEIGHT + 2;
  for (const AxisLabel* set : {labelRecord.x, labelRecord.y})
    for (int32_t i = 0; i < 3; ++i) {
      const AxisLabel& l = set[i];
      if (!l.shown) continue;
      // The cleared box is wider than the text by 2 because RenderLabels draws it one pixel in
      // from the label's corner.
      const int32_t r[4] = {l.x, l.y, l.x + l.width + 2, l.y + height};
      WriteBits(ONION_LABELS, r[0], r[1], r[2] - 1, r[3] - 1, false);
      Invalidate(r);
    }
  // Emptied once the bits are gone, so a second call neither clears nor repaints anything.
  labelRecord = AxisLabels{};
}

void OnionStack::RenderLabels(const SketchAxis* xAxis, const SketchAxis* yAxis, const BcdReal* xTick,
                              const BcdReal* yTick, uint32_t gridOptions, const AxisLabels* labels) {
  OnionCanvas canvas(this);
  if (xTick && yTick && xAxis && yAxis && shadeCount_) {
    // The axes' pans are moved by the window page's offsets while the painter draws.
    SketchAxis x = *xAxis, y = *yAxis;
    // The painter works in window-page pixels, whose origin lies offsetX and offsetY before the
    // window's, so copies of the axes are shifted and the caller's stay as they are.
    x.pan += windowPage.offsetX;
    y.pan += windowPage.offsetY;
    GridPainter painter(&canvas, gridOptions, &x, &y);
    painter.PaintCleared(*xTick, *yTick);
  }
  if (labels && layers_[ONION_LABELS]) {
    // The old labels are found only through labelRecord, so they must be cleared before the new
    // set replaces it.
    ClearLabels();
    labelRecord = *labels;
    for (const AxisLabel* set : {labelRecord.x, labelRecord.y})
      for (int32_t i = 0; i < 3; ++i)
        if (set[i].shown) InkText(set[i].x + 1, set[i].y + 1, set[i].text, 0, MakeInk(ONION_LABELS, 1));
  }
}

}  // namespace Grapher

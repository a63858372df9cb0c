/*
 * Counts the pixels by 12-bit colour bin, cuts the list of used bins into boxes, averages each box
 * into a palette entry and packs one index per pixel. The boxes are separate ranges of one shared
 * bin list, so sorting one range leaves the others alone. The histogram and that list are static,
 * so two calls must not run at once.
 */
#include "ui/services/capturepalette.h"

#include <algorithm>

namespace {

constexpr int32_t BIN_COUNT = 4096;

// A pixel's three 5-bit fields cut to their top 4 bits, in their own order.
uint32_t BinOf(uint16_t pixel) {
  // Bit 15 is ignored; 0x7FFF gives 15 in each field and so the last bin, 4095.
  return uint32_t((pixel >> 10 & 31) >> 1) << 8 | uint32_t((pixel >> 5 & 31) >> 1) << 4 | uint32_t((pixel & 31) >> 1);
}

uint32_t Channel(uint32_t bin, int32_t shift) { return bin >> shift & 15; }

struct Box {
  size_t first = 0, end = 0;  // bins [first, end) of the bin list
  uint32_t count = 0;
  int32_t level = 0;
};

}  // namespace

CapturePalette QuantizePalette(const uint16_t* pixels, int32_t width, int32_t height) {
  CapturePalette out;
  size_t n = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
  // Kept for the program's life, as the captures come one after another.
  static std::vector<uint16_t> histogram(BIN_COUNT);
  static std::vector<uint32_t> bins;
  std::fill(histogram.begin(), histogram.end(), 0);
  for (size_t i = 0; i < n; ++i) {
    uint16_t& c = histogram[BinOf(pixels[i])];
    // The count stops at 65535 instead of wrapping to 0, which would drop the bin from the list.
    if (c < 0xFFFF) ++c;
  }
  bins.clear();
  uint32_t total = 0;
  for (uint32_t b = 0; b < BIN_COUNT; ++b)
    if (histogram[b]) bins.push_back(b), total += histogram[b];
  if (bins.empty()) return out;

  std::vector<Box> boxes{Box{0, bins.size(), total, 0}};
  while (boxes.size() < size_t(CAPTURE_PALETTE_MOST)) {
    Box* pick = nullptr;
    // Takes the least-cut box, the earliest on a tie. A box with one bin cannot be cut.
    for (Box& b : boxes)
      if (b.end - b.first > 1 && (!pick || b.level < pick->level)) pick = &b;
    if (!pick) break;
    uint32_t low[3] = {15, 15, 15}, high[3] = {0, 0, 0};
    for (size_t i = pick->first; i < pick->end; ++i)
      for (int32_t k = 0; k < 3; ++k) {
        uint32_t v = Channel(bins[i], 8 - 4 * k);
        low[k] = std::min(low[k], v), high[k] = std::max(high[k], v);
      }
    uint32_t range[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    int32_t shift = range[0] >= range[1] && range[0] >= range[2]   ? 8
                    : range[1] >= range[0] && range[1] >= range[2] ? 4
                                                                   : 0;
    std::stable_sort(bins.begin() + long(pick->first), bins.begin() + long(pick->end),
                     [shift](uint32_t a, uint32_t b) { return Channel(a, shift) < Channel(b, shift); });
    uint32_t sum = 0;
    size_t at = pick->first;
    while (2 * sum < pick->count && at != pick->end - 1) sum += histogram[bins[at++]];
    Box split{at, pick->end, pick->count - sum, pick->level + 1};
    pick->end = at, pick->count = sum, ++pick->level;
    // push_back may move the boxes, so pick must not be used after it; its fields are written
    // first.
    boxes.push_back(split);
  }

  std::vector<uint8_t> map(BIN_COUNT, 0);
  out.count = int32_t(boxes.size());
  for (size_t l = 0; l < boxes.size(); ++l) {
    uint64_t weighted[3] = {};
    uint64_t weight = 0;
    for (size_t i = boxes[l].first; i < boxes[l].end; ++i) {
      uint32_t c = histogram[bins[i]];
      for (int32_t k = 0; k < 3; ++k) weighted[k] += uint64_t(Channel(bins[i], 8 - 4 * k)) * c;
      weight += c;
      map[bins[i]] = uint8_t(l);
    }
    uint8_t value[3];
    for (int32_t k = 0; k < 3; ++k) {
      // The mean is truncated to 0-15 and scaled: 7 gives 112, while 15 gives 240, which is raised
      // to 255 for full brightness.
      uint32_t v = uint32_t(weighted[k] / weight) * 16;
      value[k] = uint8_t(v >= 240 ? 255 : v);
    }
    out.rgba[l][0] = value[2];  // red: the low field
    out.rgba[l][1] = value[1];
    out.rgba[l][2] = value[0];  // blue: the high field
    out.rgba[l][3] = 255;
  }
  out.bitDepth = out.count == 2 ? 1 : out.count < 5 ? 2 : 4;
  out.indices.assign((size_t(out.bitDepth) * n + 7) / 8, 0);
  for (size_t i = 0; i < n; ++i) {
    size_t bit = i * size_t(out.bitDepth);
    // The depth divides 8, so no index crosses a byte. At 2 bits pixel 5 starts at bit 10: byte 1,
    // shifted left by 8 − 2 − 2 = 4.
    out.indices[bit / 8] |= uint8_t(map[BinOf(pixels[i])] << (8 - out.bitDepth - int32_t(bit % 8)));
  }
  return out;
}

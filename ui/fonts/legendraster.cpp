/*
 * Turns a string into a grid of coverage bytes in two passes over its characters: the first sums
 * the advances to size the map, the second renders each glyph and merges it at the pen position.
 * Each thread reuses its own face, so the pixel size is set again on every call.
 */
#include "ui/fonts/legendraster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "ui/fonts/builtinfaces.h"

namespace {

constexpr int32_t REGULAR_FACE = 1;

// One library and face per thread, kept for the thread's life.
struct LegendFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  LegendFace() {
    const BuiltinFace data = GetBuiltinFace(REGULAR_FACE);
    if (!data.bytes || FT_Init_FreeType(&library)) return;
    if (FT_New_Memory_Face(library, data.bytes, FT_Long(data.size), 0, &face)) face = nullptr;
  }
  ~LegendFace() {
    // The face belongs to the library, so it is released first.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

CoverageMap RasterizeLegend(const char16_t* text, int32_t pixelSize) {
  thread_local LegendFace legend;
  CoverageMap map;
  if (!legend.face || !text || FT_Set_Pixel_Sizes(legend.face, 0, FT_UInt(pixelSize))) return map;
  FT_Face face = legend.face;
  const int32_t ascent = int32_t(face->size->metrics.ascender >> 6);
  // The descender is negative: 832 and -192 in 26.6 units give 1024 >> 6, which is 16 rows.
  map.height = int32_t((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  int32_t width = 0;
  for (const char16_t* c = text; *c; ++c)
    if (!FT_Load_Char(face, *c, FT_LOAD_DEFAULT)) width += int32_t(face->glyph->advance.x >> 6);
  map.width = width;
  map.coverage.assign(size_t(std::max(0, width * map.height)), 0);
  int32_t pen = 0;
  for (const char16_t* c = text; *c; ++c) {
    if (FT_Load_Char(face, *c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = face->glyph;
    for (int32_t row = 0; row < int32_t(g->bitmap.rows); ++row)
      for (int32_t col = 0; col < int32_t(g->bitmap.width); ++col) {
        const int32_t x = pen + g->bitmap_left + col, y = ascent - g->bitmap_top + row;
        // Bearings can reach outside the map, as a left bearing of -1 at pen 0 does; such pixels
        // are dropped.
        if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
        uint8_t& out = map.coverage[size_t(y * map.width + x)];
        // Where neighbouring glyphs overlap, the stronger coverage stays.
        out = std::max(out, g->bitmap.buffer[row * g->bitmap.pitch + col]);
      }
    pen += int32_t(g->advance.x >> 6);
  }
  return map;
}

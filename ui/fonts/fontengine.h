// The font engine: four faces opened from memory through the glyph cache, eight sizes (pixel size
// 8 + 2 × index) in regular, bold and monospaced records, glyph lookup with the fall-back from the
// bold and monospaced faces to the regular face, and italic as a shear of the same face.
#pragma once

#include <cstdint>

// Face ids: 1 regular (sizes 1-7, fall-back of every style), 2 bold, 3 monospaced, 4 the 8-pixel
// bitmap face of regular text at size 0.
constexpr int32_t FACE_REGULAR = 1;
constexpr int32_t FACE_BOLD = 2;
constexpr int32_t FACE_MONO = 3;
constexpr int32_t FACE_BITMAP = 4;
constexpr int32_t FONT_FACE_COUNT = 4;
constexpr int32_t FONT_SIZE_COUNT = 8;
constexpr int32_t FONT_SPEC_COUNT = 24;  // size, size + 8 bold, size + 16 monospaced

// One record per (size, style), made on first use and kept for the program's life.
struct FontSpec {
  int32_t faceId;
  uint8_t loaded;  // 0 until the face has been looked up and the metrics filled
  int32_t pixelSize;
  uint8_t lineHeight;      // layout uses the fixed table, not the face's own metrics
  uint8_t ascent;          // baseline distance from the top of a line
  uint8_t maxAdvance;      // the face's largest advance at this size
  uint8_t faceLineHeight;  // the face's own line spacing at this size
  uint16_t glyphCount;
};

// A rendered glyph as the cache holds it. format 1: one bit per pixel (most significant bit
// first), otherwise 8-bit coverage.
struct Glyph {
  uint8_t width;
  uint8_t height;
  int8_t left;  // left bearing
  int8_t top;   // rows above the baseline
  uint8_t format;
  int16_t pitch;  // bytes per row
  int8_t xadvance;
  int8_t yadvance;
  const uint8_t* buffer;
};

// The record of (size 0-7, or −1 for the font-size setting, bold, mono); mono wins over bold. Loads the face and the metrics the
// first time; with no usable face the metrics stay 0.
FontSpec* GetFontSpec(int32_t size, int32_t bold, int32_t mono);
// Fills line height and ascent from the fixed table and the face metrics of spec's size; leaves
// spec unchanged when the size cannot be had.
void LoadFontMetrics(FontSpec* spec);
// Line height of the regular font of size.
int32_t GetLineHeight(int32_t size);
// GetLineHeight of the size bits of a TextAttributes word.
int32_t StyleFontHeight(uint32_t attributes);
// The user's font-size setting, a size index (the built-in default before the core exists).
int32_t GetDefaultFontSize();

// The glyph of character in spec's face (the face's glyph 0 when it lacks the character), upright
// or sheared; null when the cache cannot give one. The record is the engine's last lookup: it stays
// valid until the next lookup.
const Glyph* LookupGlyph(const FontSpec* spec, char16_t character, int32_t italic);
// 1 with the glyph's advance in advance and advance2 and its top bearing in top; 0 with every given
// output 0 when spec's face lacks the character. Outputs may be null.
int32_t GetGlyphMetrics(const FontSpec* spec, char16_t character, int32_t italic, int32_t* advance, int32_t* advance2,
                        int32_t* top);
// The same outputs without the test for a missing character (that gives the face's glyph 0).
void LookupFontGlyph(const FontSpec* spec, char16_t character, int32_t italic, int32_t* advance, int32_t* advance2,
                     int32_t* top);
// The glyph to draw: bold or monospaced text takes its own face when that has the character, else
// (and always for regular text) the regular face of the same size.
const Glyph* GetStyledGlyph(char16_t character, int32_t size, int32_t bold, int32_t italic, int32_t mono);
// Metrics of the styled glyph, or of the regular face's glyph when the styled face lacks it.
void GetGlyphWithFallback(char16_t character, int32_t size, int32_t bold, int32_t italic, int32_t mono,
                          int32_t* advance, int32_t* advance2, int32_t* top);
// 1 when the regular face (face 1) has a glyph for character.
int32_t RegularFaceHasGlyph(char16_t character);

// The style of every text call: the TextAttributes word (field, truncation, font and alignment) and
// the colour word (text colour in the low half, background colour in the high half).
#pragma once

#include <cstdint>

enum TextAttributes : uint32_t {
  TEXT_WIDTH_MASK = 0x1FF,  // field width in pixels
  TEXT_WIDTH_TO_EDGE = 511,  // the field runs to the right edge of the window
  TEXT_ELLIPSIS = 1u << 9,   // a text that does not fit ends in "…"
  TEXT_BOLD = 1u << 10,
  TEXT_ITALIC = 1u << 11,
  TEXT_UNDERLINE = 1u << 12,
  TEXT_BACKGROUND = 1u << 13,  // fill the text area with the background colour first
  TEXT_STRIKE = 1u << 14,
  TEXT_SIZE_SHIFT = 15,
  TEXT_SIZE_MASK = 7u << 15,  // size index 0-7
  TEXT_MONO = 1u << 18,
  TEXT_CENTRE = 1u << 19,  // in the field, or around x in anchor mode
  TEXT_RIGHT = 1u << 20,   // in the field, or ending at x in anchor mode
  TEXT_LIMIT_SHIFT = 21,
  TEXT_LIMIT_MASK = 0x7Fu << 21,  // character limit
  TEXT_NO_LIMIT = 127,
  TEXT_CLIP = 1u << 28,       // a character that does not fit is drawn cut at the field's edge
  TEXT_NO_MARGIN = 1u << 29,  // the background has no one-pixel margin
  TEXT_ANCHOR = 1u << 30,     // x anchors centring and right alignment; no visibility test
  TEXT_FULL_BACKGROUND = 1u << 31,  // the background covers the field, not the text
};

struct TextStyle {
  uint32_t attributes;  // TextAttributes bits
  uint32_t colours;     // text colour + background colour × 65536
};

// Each flag sets its bit when non-zero; size to bits 15-17, width to bits 0-8, the limit (above 127
// stored as 127) to bits 21-27. Never sets bit 31.
TextStyle PackTextStyle(int32_t size, int32_t width, int32_t ellipsis, uint16_t textColour, int32_t background,
                        uint16_t backgroundColour, int32_t noMargin, int32_t clip, int32_t centre, int32_t right,
                        uint32_t characterLimit, int32_t anchor, int32_t underline, int32_t strike, int32_t bold,
                        int32_t italic, int32_t mono);
// flags | width | limit bits, with the clip bit inverted: a plain style clips the last character
// unless flags already hold TEXT_CLIP. A limit above 127 is stored as 127.
TextStyle MakeTextStyle(uint32_t flags, uint32_t width, uint16_t textColour, uint16_t backgroundColour,
                        uint32_t characterLimit);
// A text of that colour on the theme background, field width 487 with the ellipsis (width word 999).
TextStyle PlainTextStyle(uint16_t textColour);

// The formats of document text: a word run's text format (size, styles, colours, line spacing,
// each size and colour able to follow the settings), a paragraph's list level and alignment, the
// mask bits that select their attributes, and the stored 16-byte image of a text format.
#pragma once

#include <cstdint>

struct TextFormat {
  uint32_t attributes;      // TextAttributes word: styles and size index as the text calls read them
  uint32_t colours;         // text colour in bits 0-15, background colour in bits 16-31
  uint8_t followSize;       // the size is the font-size setting
  uint8_t followTextColour;  // the text colour is theme colour 305
  uint8_t followBackground;  // the background is theme colour 307 and is not painted
  uint8_t reserved;
  int32_t lineSpacing;  // 0 single, 1 one and a half (text at the top), 2 one and a third (text lowered)
};

struct ParagraphFormat {
  int32_t listLevel;  // 16 pixels of indent a level; 1-3 show a bullet
  int32_t alignment;  // 0 left, 1 centred, 2 right
};

enum DocumentFormatMask : uint32_t {
  FORMAT_LIST_LEVEL = 0x100,
  FORMAT_PARAGRAPH_ALIGNMENT = 0x200,
  FORMAT_TEXT_SIZE = 0x400,
  FORMAT_MONOSPACE = 0x800,
  FORMAT_BOLD = 0x1000,
  FORMAT_ITALIC = 0x2000,
  FORMAT_UNDERLINE = 0x4000,
  FORMAT_STRIKE = 0x8000,
  FORMAT_TEXT_COLOUR = 0x10000,
  FORMAT_BACKGROUND_COLOUR = 0x20000,
  FORMAT_LINE_SPACING = 0x40000,
  FORMAT_PARAGRAPH_BITS = 0x300,
  FORMAT_TEXT_BITS = 0x7FC00,
  FORMAT_DOCUMENT_BITS = 0x7FF00,
};

inline constexpr uint32_t TEXT_FORMAT_BYTES = 16;
static_assert(sizeof(TextFormat) == TEXT_FORMAT_BYTES, "the stored image is the record");

// The format a new note and the formatting menus start from.
TextFormat DefaultTextFormat();

// Little-endian image, as stored notes hold it.
void EncodeTextFormat(const TextFormat& format, uint8_t out[TEXT_FORMAT_BYTES]);
void DecodeTextFormat(const uint8_t in[TEXT_FORMAT_BYTES], TextFormat* format);

// The attributes and colours with the follow flags applied (settings and theme read now).
int32_t EffectiveSize(const TextFormat& format);
uint32_t EffectiveAttributes(const TextFormat& format);
uint16_t EffectiveTextColour(const TextFormat& format);
uint16_t EffectiveBackgroundColour(const TextFormat& format);

// Equal effective styles, follow flags and line spacing.
bool TextFormatsEqual(const TextFormat& a, const TextFormat& b);
// The bits of mask (0x400-0x40000) whose attribute differs between the two formats.
uint32_t TextFormatDifferences(const TextFormat& a, const TextFormat& b, uint32_t mask);
// Copies the attributes the mask selects from source into target.
void ApplyTextFormatBits(TextFormat* target, const TextFormat& source, uint32_t mask);

/*
 * Resolves, compares, copies and stores text formats. The size and both colours each have a stored
 * value and a follow flag that puts the font-size setting or the theme in its place. The Effective
 * functions settle which of the two counts at the moment of the call, and comparing and copying
 * read values through them. Encoding and decoding move the raw fields untouched, so a stored
 * format still follows the settings after it is loaded.
 */
#include "eqw/nodes/textformat.h"

#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"

namespace {

constexpr uint32_t TEXT_COLOUR_ID = 305;
constexpr uint32_t BACKGROUND_COLOUR_ID = 307;

// The mask bit of each style attribute and its bit in the attributes word.
struct StyleBit {
  uint32_t mask;
  uint32_t attribute;
};
// TextFormatDifferences and ApplyTextFormatBits both walk this table, so a style added here is
// compared and copied alike.
constexpr StyleBit STYLE_BITS[] = {
    {FORMAT_MONOSPACE, TEXT_MONO},     {FORMAT_BOLD, TEXT_BOLD},     {FORMAT_ITALIC, TEXT_ITALIC},
    {FORMAT_UNDERLINE, TEXT_UNDERLINE}, {FORMAT_STRIKE, TEXT_STRIKE},
};

void PutU32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// Flags decoded from a stored image can be any byte, so 1 and 2 count as the same setting.
bool SameFlag(uint8_t a, uint8_t b) { return (a != 0) == (b != 0); }

// Size and colours compare their follow flags first, then (both clear) their effective values.
bool SizeDiffers(const TextFormat& a, const TextFormat& b) {
  // Two following formats are equal whatever sizes they store, and a following one differs from a
  // fixed one even if both now come out at the same size.
  if (a.followSize != 0 || b.followSize != 0) return !SameFlag(a.followSize, b.followSize);
  return EffectiveSize(a) != EffectiveSize(b);
}

bool TextColourDiffers(const TextFormat& a, const TextFormat& b) {
  if (a.followTextColour != 0 || b.followTextColour != 0) return !SameFlag(a.followTextColour, b.followTextColour);
  return EffectiveTextColour(a) != EffectiveTextColour(b);
}

bool BackgroundDiffers(const TextFormat& a, const TextFormat& b) {
  if (a.followBackground != 0 || b.followBackground != 0) return !SameFlag(a.followBackground, b.followBackground);
  return EffectiveBackgroundColour(a) != EffectiveBackgroundColour(b);
}

}  // namespace

// With all three follow flags set, the size and colours held in the two words have no effect until
// a flag is cleared.
TextFormat DefaultTextFormat() { return TextFormat{0x1FE001FF, 0, 1, 1, 1, 0, 0}; }

void EncodeTextFormat(const TextFormat& f, uint8_t out[TEXT_FORMAT_BYTES]) {
  PutU32(out, f.attributes);
  PutU32(out + 4, f.colours);
  out[8] = f.followSize;
  out[9] = f.followTextColour;
  out[10] = f.followBackground;
  out[11] = f.reserved;
  PutU32(out + 12, static_cast<uint32_t>(f.lineSpacing));
}

void DecodeTextFormat(const uint8_t in[TEXT_FORMAT_BYTES], TextFormat* f) {
  f->attributes = GetU32(in);
  f->colours = GetU32(in + 4);
  f->followSize = in[8];
  f->followTextColour = in[9];
  f->followBackground = in[10];
  f->reserved = in[11];
  f->lineSpacing = static_cast<int32_t>(GetU32(in + 12));
}

int32_t EffectiveSize(const TextFormat& f) {
  if (f.followSize) return GetDefaultFontSize();
  return static_cast<int32_t>((f.attributes & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT);
}

uint32_t EffectiveAttributes(const TextFormat& f) {
  // The mask after the shift keeps an oversized size index from spilling into the style bits.
  return (f.attributes & ~uint32_t(TEXT_SIZE_MASK)) | (uint32_t(EffectiveSize(f)) << TEXT_SIZE_SHIFT & TEXT_SIZE_MASK);
}

uint16_t EffectiveTextColour(const TextFormat& f) {
  // Colours 0x1234ABCD give text 0xABCD and background 0x1234.
  return f.followTextColour ? DesktopThemeColour(TEXT_COLOUR_ID) : static_cast<uint16_t>(f.colours);
}

uint16_t EffectiveBackgroundColour(const TextFormat& f) {
  return f.followBackground ? DesktopThemeColour(BACKGROUND_COLOUR_ID) : static_cast<uint16_t>(f.colours >> 16);
}

bool TextFormatsEqual(const TextFormat& a, const TextFormat& b) {
  // Compares the whole attributes word, so bits outside STYLE_BITS count here, though
  // TextFormatDifferences does not report them.
  return EffectiveAttributes(a) == EffectiveAttributes(b) && EffectiveTextColour(a) == EffectiveTextColour(b) &&
         EffectiveBackgroundColour(a) == EffectiveBackgroundColour(b) && SameFlag(a.followSize, b.followSize) &&
         SameFlag(a.followTextColour, b.followTextColour) && SameFlag(a.followBackground, b.followBackground) &&
         a.lineSpacing == b.lineSpacing;
}

uint32_t TextFormatDifferences(const TextFormat& a, const TextFormat& b, uint32_t mask) {
  uint32_t differs = 0;
  if (SizeDiffers(a, b)) differs |= FORMAT_TEXT_SIZE;
  for (const StyleBit& s : STYLE_BITS)
    if ((a.attributes & s.attribute) != (b.attributes & s.attribute)) differs |= s.mask;
  if (TextColourDiffers(a, b)) differs |= FORMAT_TEXT_COLOUR;
  if (BackgroundDiffers(a, b)) differs |= FORMAT_BACKGROUND_COLOUR;
  if (a.lineSpacing != b.lineSpacing) differs |= FORMAT_LINE_SPACING;
  return differs & mask;
}

void ApplyTextFormatBits(TextFormat* t, const TextFormat& s, uint32_t mask) {
  if (mask & FORMAT_TEXT_SIZE) {
    if (s.followSize) {
      // The target keeps its stored size, which the flag overrides.
      t->followSize = 1;
    } else {
      t->attributes = (t->attributes & ~uint32_t(TEXT_SIZE_MASK)) |
                      (uint32_t(EffectiveSize(s)) << TEXT_SIZE_SHIFT & TEXT_SIZE_MASK);
      // Without this the size just written would stay hidden behind the setting.
      t->followSize = 0;
    }
  }
  for (const StyleBit& b : STYLE_BITS)
    if (mask & b.mask) t->attributes = (t->attributes & ~b.attribute) | (s.attributes & b.attribute);
  if (mask & FORMAT_TEXT_COLOUR) {
    if (s.followTextColour) {
      t->followTextColour = 1;
    } else {
      // Only the low half changes: 0x11112222 taking text colour 0x3333 becomes 0x11113333.
      t->colours = (t->colours & 0xFFFF0000u) | EffectiveTextColour(s);
      t->followTextColour = 0;
    }
  }
  if (mask & FORMAT_BACKGROUND_COLOUR) {
    if (s.followBackground) {
      t->followBackground = 1;
    } else {
      t->colours = (t->colours & 0xFFFFu) | uint32_t(EffectiveBackgroundColour(s)) << 16;
      t->followBackground = 0;
    }
  }
  if (mask & FORMAT_LINE_SPACING) t->lineSpacing = s.lineSpacing;
}

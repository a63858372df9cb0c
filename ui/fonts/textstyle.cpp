/*
 * Packs the font, field and alignment choices of a text call into one attribute word and its two
 * colours into another, the form DrawText unpacks.
 */
#include "ui/fonts/textstyle.h"

#include "ui/display/desktop.h"

namespace {

// Capping comes before the shift because 128 << 21 is bit 28, TEXT_CLIP.
uint32_t LimitBits(uint32_t limit) { return (limit > TEXT_NO_LIMIT ? TEXT_NO_LIMIT : limit) << TEXT_LIMIT_SHIFT; }

uint32_t ColourWord(uint16_t text, uint16_t background) { return text + background * 65536u; }

uint32_t Bit(int32_t flag, uint32_t bit) { return flag ? bit : 0; }

}  // namespace

TextStyle PackTextStyle(int32_t size, int32_t width, int32_t ellipsis, uint16_t textColour, int32_t background,
                        uint16_t backgroundColour, int32_t noMargin, int32_t clip, int32_t centre, int32_t right,
                        uint32_t characterLimit, int32_t anchor, int32_t underline, int32_t strike, int32_t bold,
                        int32_t italic, int32_t mono) {
  // Masking keeps each number inside its own bits: width 512 becomes 0, and size -1 becomes 7, not
  // the font-size setting.
  uint32_t a = (static_cast<uint32_t>(width) & TEXT_WIDTH_MASK) |
               ((static_cast<uint32_t>(size) << TEXT_SIZE_SHIFT) & TEXT_SIZE_MASK) | LimitBits(characterLimit);
  a |= Bit(ellipsis, TEXT_ELLIPSIS) | Bit(background, TEXT_BACKGROUND) | Bit(noMargin, TEXT_NO_MARGIN) |
       Bit(clip, TEXT_CLIP) | Bit(centre, TEXT_CENTRE) | Bit(right, TEXT_RIGHT) | Bit(anchor, TEXT_ANCHOR) |
       Bit(underline, TEXT_UNDERLINE) | Bit(strike, TEXT_STRIKE) | Bit(bold, TEXT_BOLD) | Bit(italic, TEXT_ITALIC) |
       Bit(mono, TEXT_MONO);
  return {a, ColourWord(textColour, backgroundColour)};
}

TextStyle MakeTextStyle(uint32_t flags, uint32_t width, uint16_t textColour, uint16_t backgroundColour,
                        uint32_t characterLimit) {
  // The width is not masked, so its bits above 8 act as flags.
  uint32_t a = (flags | width | LimitBits(characterLimit)) ^ TEXT_CLIP;
  return {a, ColourWord(textColour, backgroundColour)};
}

TextStyle PlainTextStyle(uint16_t textColour) {
  // 999 is 512 + 487, and flags of 0 turn clipping on. DrawText tests clip before ellipsis, so a
  // long text is cut at 487 pixels.
  return MakeTextStyle(0, 999, textColour, GetThemeColor(), TEXT_NO_LIMIT);
}

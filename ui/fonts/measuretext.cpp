/*
 * Measures text by adding up glyph advances, with the same fall-back to the regular face that
 * drawing uses. MeasureText does the walk; the other measuring functions choose its limits or
 * style, and InstallFontServices hands it to the number code as a callback, so its signature must
 * fit that hook.
 */
#include "ui/fonts/measuretext.h"

#include <climits>

#include "numbers/textmeasure.h"
#include "ui/fonts/fontengine.h"

int32_t MeasureText(Cwindow* /*window*/, const char16_t* text, int32_t* width, int32_t* top, int32_t size,
                    int32_t maxWidth, int32_t maxCharacters, int32_t bold, int32_t italic, int32_t mono) {
  int32_t taken = 0;
  int64_t sum = 0;
  int32_t highest = 0;
  if (text) {
    for (; text[taken] != 0 && taken < maxCharacters; ++taken) {
      int32_t advance = 0, glyphTop = 0;
      GetGlyphWithFallback(text[taken], size, bold, italic, mono, &advance, nullptr, &glyphTop);
      // The sum is 64-bit so that adding an advance near a maxWidth of INT32_MAX cannot overflow.
      // With advances of 7 and maxWidth 20, two characters are taken and the width is 14.
      if (sum + advance > maxWidth) break;
      sum += advance;
      if (glyphTop > highest) highest = glyphTop;
    }
  }
  if (width) *width = static_cast<int32_t>(sum);
  if (top) *top = highest;
  return taken;
}

int32_t FitTextToWidth(Cwindow* window, const char16_t* text, int32_t* width, int32_t size, int32_t bold,
                       int32_t italic, int32_t mono, int32_t maxWidth, int32_t maxCharacters) {
  return MeasureText(window, text, width, nullptr, size, maxWidth, maxCharacters, bold, italic, mono);
}

int32_t MeasureTextWidth(Cwindow* window, const char16_t* text, int32_t bold) {
  int32_t size = GetDefaultFontSize();
  if (size > 3) size = 3;
  int32_t width = 0;
  MeasureText(window, text, &width, nullptr, size, INT32_MAX, INT32_MAX, bold, 0, 0);
  return width;
}

int32_t SplitTextWidth(const TextTemplate& textTemplate, int32_t size) {
  const char16_t* p = textTemplate.text;
  if (!p) return 0;
  int32_t total = 0;
  while (*p) {
    int32_t length = 0;
    while (p[length] != 0 && p[length] != textTemplate.separator) ++length;
    int32_t width = 0;
    // The piece's length serves as the character limit, which stops the walk before the separator.
    MeasureText(nullptr, p, &width, nullptr, size, INT32_MAX, length, 0, 0, 0);
    total += width;
    p += length;
    // Without this step the next piece would have length 0 and the loop would not end.
    if (*p) ++p;  // the separator
  }
  return total;
}

void InstallFontServices() { InstallTextMeasure(MeasureText); }

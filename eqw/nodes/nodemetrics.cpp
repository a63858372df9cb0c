/*
 * Answers font size, baseline and advance questions for node layouts by asking the font engine and
 * the text measurer.
 */
#include "eqw/nodes/nodemetrics.h"

#include <climits>

#include "eqw/formula/eqwcursor.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"

int32_t StyleFontSize(const LayoutContext* context) {
  // A missing context is treated like -1, so the setting applies.
  int32_t size = context ? context->fontSize : -1;
  return size == -1 ? GetDefaultFontSize() : size;
}

int32_t TextBaseline(int32_t size) {
  if (size == 2) return 6;
  if (size == 3) return 8;
  return 9;
}

int32_t CharWidth(char16_t character, int32_t size) {
  // Stays 0 if the lookup stores no advance.
  int32_t advance = 0;
  GetGlyphWithFallback(character, size, 0, 0, 0, &advance, nullptr, nullptr);
  return advance;
}

int32_t TextWidth(const char16_t* text, int32_t size) {
  int32_t width = 0;
  MeasureText(nullptr, text, &width, nullptr, size, INT32_MAX, INT32_MAX, 0, 0, 0);
  return width;
}

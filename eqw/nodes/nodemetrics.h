// The font metrics every node layout reads: the size index of a formula, the baseline of one line
// of text, and character and text advances in the regular face.
#pragma once

#include <cstdint>

struct LayoutContext;

// The context's size index, or the font-size setting when it holds -1.
int32_t StyleFontSize(const LayoutContext* context);
// 6 for index 2, 8 for index 3, 9 for every other index, whatever the face.
int32_t TextBaseline(int32_t size);
int32_t CharWidth(char16_t character, int32_t size);
// Sum of the advances up to the terminator, without width or character limits.
int32_t TextWidth(const char16_t* text, int32_t size);

// Small callbacks that the window system, the menus and the plot models hand to their generic
// code: an empty text, two comparators for sorting and the vertical axis's name.
#pragma once

#include <cstdint>

// Writes an empty text into out → out.
char16_t* EmptyTextCallback(char16_t* out);
// qsort comparators: the UTF-16 texts two pointers point to (unit by unit), and records by their
// signed second 32-bit word (−1, 0 or 1).
int ComparePointedTexts(const void* a, const void* b);
int CompareSecondWord(const void* a, const void* b);
// qsort order of two 32-bit integers: −1, 0 or 1 by comparison (a difference could overflow).
int CompareIntegers(const void* a, const void* b);
// The name the plot models give their vertical axis.
const char16_t* VerticalAxisText();

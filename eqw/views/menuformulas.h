// Menu rows and unit cells drawn as formulas of the shared formula cache.
#pragma once

#include <cstdint>

class Cwindow;
class FormulaCache;
struct FormulaCacheSlot;

// The cache's slot of the formula made from text (a hit compares the whole text, not only its
// checksum), laid out for the desktop when it is new; null for no text or no formula.
FormulaCacheSlot* TextCacheLookup(FormulaCache& cache, const char16_t* text);

// The formula of text at size (a font size index): its width and height → 1; 0 when none is made.
int32_t MeasureMenuFormula(const char16_t* text, int32_t size, int32_t* width, int32_t* height);
void DrawMenuFormula(const char16_t* text, int32_t size, Cwindow* window, int32_t x, int32_t y, int32_t left,
                     int32_t top, int32_t right, int32_t bottom, uint32_t colour);
void InstallMenuFormulas();

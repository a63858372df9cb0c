// Text measuring for the number texts of the screen. The fonts live in the window system, which
// sits above the number layer, so the window system installs its measuring routine here.
#pragma once

#include <cstdint>

class Cwindow;

// The window system's MeasureText: (window, text, width out, top out, font size, width limit, unit
// limit, bold, italic, mono) → the number of units that fit.
using TextMeasureHook = int32_t (*)(Cwindow* window, const char16_t* text, int32_t* width, int32_t* top,
                                    int32_t size, int32_t maxWidth, int32_t maxCharacters, int32_t bold,
                                    int32_t italic, int32_t mono);

// Installs the measuring routine (null removes it).
void InstallTextMeasure(TextMeasureHook hook);
// Width in pixels of the whole text in the regular upright font of size. Without an installed
// routine (no window system) every text counts as 0 pixels wide, so every text fits.
int32_t MeasureNumberTextWidth(const char16_t* text, int32_t size);

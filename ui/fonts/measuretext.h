// Measuring UTF-16 texts by the glyph advances of the fonts (each unit is one character).
#pragma once

#include <cstdint>

class Cwindow;

// A text whose pieces lie between separator characters.
struct TextTemplate {
  const char16_t* text;
  char16_t separator;
};

// Units that fit: walks text to its end, the unit limit, or the first character whose advance
// would take the sum past maxWidth. width gets the advances taken, top the largest top bearing
// among them (0 for none); outputs may be null, a null text gives 0. The window is not used.
int32_t MeasureText(Cwindow* window, const char16_t* text, int32_t* width, int32_t* top, int32_t size,
                    int32_t maxWidth, int32_t maxCharacters, int32_t bold, int32_t italic, int32_t mono);
// The same walk without the top output.
int32_t FitTextToWidth(Cwindow* window, const char16_t* text, int32_t* width, int32_t size, int32_t bold,
                       int32_t italic, int32_t mono, int32_t maxWidth, int32_t maxCharacters);
// Width of the whole text at the font-size setting (at most size 3), upright, not monospaced.
int32_t MeasureTextWidth(Cwindow* window, const char16_t* text, int32_t bold);
// Summed width of the template's pieces at size; the separators are not measured.
int32_t SplitTextWidth(const TextTemplate& textTemplate, int32_t size);

// Installs the fonts' measuring for the number texts of the screen.
void InstallFontServices();

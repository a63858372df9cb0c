// One line of a wrapped text, as WrapText answers them.
#pragma once

#include <cstdint>

class Cwindow;

struct TextLine {
  uint32_t offset = 0;  // of the line's first unit, in UTF-16 units from the text's start
  uint32_t count = 0;   // units, with a line feed and trailing spaces that belong to the line
};

// Breaks text into lines of at most maxWidth pixels; answers the widest line's width. With lines
// null it allocates the array (the caller owns it; null when there is no line); otherwise *count on
// entry is the array's capacity. *count holds the number of lines on return.
int32_t WrapText(Cwindow* window, const char16_t* text, TextLine** lines, int32_t* count, int32_t maxWidth,
                 int32_t size, int32_t bold, int32_t italic, int32_t mono);

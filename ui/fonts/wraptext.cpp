/*
 * Breaks a text into lines no wider than a given width and returns the width of the widest one.
 * Lines are recorded as an offset and a unit count into the text, so no characters are copied. The
 * main loop takes one word, then keeps adding a run of separators and the word behind it while
 * both fit, measuring through Walk. The line array is either the caller's, with a fixed capacity,
 * or allocated here when the caller passes a null one.
 */
#include <climits>

#include "core/memory.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textline.h"

namespace {

constexpr int32_t LINE_STEP = 64;

// Zero is excluded so that a scan stops at the terminator, and 10 because a line feed forces a
// line end.
bool IsSeparator(char16_t c) { return c != 0 && c <= 32 && c != 10; }

struct Walk {
  Cwindow* window;
  const char16_t* text;
  int32_t size, bold, italic, mono;

  int32_t WordEnd(int32_t p) const {
    while (text[p] > 32) ++p;
    return p;
  }
  // Units of text[p ..] (at most n) that fit in room, and their width.
  int32_t Fit(int32_t p, int32_t n, int32_t room, int32_t* width) const {
    return MeasureText(window, text + p, width, nullptr, size, room, n, bold, italic, mono);
  }
};

}  // namespace

int32_t WrapText(Cwindow* window, const char16_t* text, TextLine** lines, int32_t* count, int32_t maxWidth,
                 int32_t size, int32_t bold, int32_t italic, int32_t mono) {
  bool own = *lines == nullptr;
  // For a caller's array, *count is read as its capacity and text beyond that many lines is left
  // out.
  int32_t capacity = own ? INT32_MAX : *count;
  TextLine* array = *lines;
  int32_t n = 0, widest = 0;
  Walk walk{window, text, size, bold, italic, mono};
  int32_t pos = 0;
  while (text && text[pos] != 0 && n < capacity) {
    int32_t start = pos, end, lineWidth = 0;
    int32_t wordEnd = walk.WordEnd(pos);
    int32_t fitted = walk.Fit(pos, wordEnd - pos, maxWidth, &lineWidth);
    if (fitted < wordEnd - pos) {
      // A word wider than the line is cut; at least one unit goes, so that the walk always moves.
      if (fitted == 0) fitted = 1, walk.Fit(pos, 1, INT32_MAX, &lineWidth);
      end = pos = pos + fitted;
    } else {
      end = wordEnd;
      for (;;) {
        if (text[end] == 10) {
          // The line feed counts among the line's units: "ab", line feed, "cd" gives offset 0 with
          // count 3, then offset 3 with count 2.
          pos = ++end;
          break;
        }
        int32_t sepEnd = end;
        while (IsSeparator(text[sepEnd])) ++sepEnd;
        pos = sepEnd;
        if (sepEnd == end) break;  // the end of the text
        int32_t sepWidth = 0, wordWidth = 0;
        int32_t nextEnd = walk.WordEnd(sepEnd);
        // At 10 per unit and a maxWidth of 50, "ab cd ef" becomes "ab cd" (20 + 10 + 20) and then
        // "ef".
        bool fits = walk.Fit(end, sepEnd - end, maxWidth - lineWidth, &sepWidth) == sepEnd - end &&
                    walk.Fit(sepEnd, nextEnd - sepEnd, maxWidth - lineWidth - sepWidth, &wordWidth) == nextEnd - sepEnd;
        if (!fits) break;  // the separators are dropped; the next line starts at that word
        lineWidth += sepWidth + wordWidth;
        end = pos = nextEnd;
      }
    }
    int32_t units = end - start;
    if (own && n % LINE_STEP == 0) {
      auto* grown = static_cast<TextLine*>(MemRealloc(array, size_t(n + LINE_STEP) * sizeof(TextLine)));
      // Running out of memory ends the walk with the lines recorded so far; array still holds the
      // earlier block.
      if (!grown) break;
      array = grown;
    }
    array[n].offset = uint32_t(start);
    array[n].count = uint32_t(units);
    ++n;
    if (lineWidth > widest) widest = lineWidth;
  }
  if (own) {
    // No lines give a null array; if the final shrinking fails, the larger block is returned.
    if (n == 0) {
      MemFree(array);
      array = nullptr;
    } else if (auto* exact = static_cast<TextLine*>(MemRealloc(array, size_t(n) * sizeof(TextLine)))) {
      array = exact;
    }
    *lines = array;
  }
  *count = n;
  return widest;
}

// Painting the lists: the header with the names, the row numbers, the elements, the end marker of
// each list, the cursor's frame, the more-below marks, the cursor cell's full text while the
// entry line is hidden, and the title strip on top.
#include <algorithm>
#include <string>

#include "home/hometexts.h"
#include "home/listedit/listedit.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui/titlebar/titlestrip.h"

namespace listview {
namespace {

using matedit::FitTextEnd;
using matedit::GridTextAttributes;
using matedit::NumberText;

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_HEADER = 306, COLOUR_BACKGROUND = 307, COLOUR_ACCENT = 309,
                   COLOUR_END_MARKER = 310;
constexpr int32_t CELL_TEXT_INSET = 2;
constexpr int32_t ROW_NUMBER_X = 2;
constexpr int32_t END_MARKER_LEFT = 5, END_MARKER_TOP = 4, END_MARKER_NARROWER = 11, END_MARKER_LOWER = 9;
constexpr int32_t MORE_MARK_WIDTH = 7, MORE_MARK_RIGHT = 3, MORE_MARK_TOP = 2;

}  // namespace

// Besides drawing, this measures visibleRows, which the cursor, drag and clamp code depend on.
// Fills come first and the grid, texts and cursor frame go over them, so the order matters.
void CListEdit::Paint() {
  const uint16_t ink = DesktopThemeColour(COLOUR_TEXT), header = DesktopThemeColour(COLOUR_HEADER),
                 background = DesktopThemeColour(COLOUR_BACKGROUND), accent = DesktopThemeColour(COLOUR_ACCENT),
                 endMarker = DesktopThemeColour(COLOUR_END_MARKER);
  // While no edit is active, the lowest row's height is given to the full text of the cursor cell,
  // so one row fewer may fit.
  const bool lineHidden = !Editing();
  // Inside this viewport y 0 is the line just below the title strip. The title is drawn after the
  // viewport is removed, in the window's own coordinates.
  PushViewport(width, height - LIST_EDIT_TITLE_HEIGHT, x, y + LIST_EDIT_TITLE_HEIGHT);
  const int32_t hh = HeaderHeight(), lh = std::max(1, LineHeight()), w = ColumnWidth(), size = FontSize();
  FillRect(this, 0, 0, width, height, background);
  FillRect(this, 0, 0, width, hh, header);
  DrawHLine(0, width - 1, hh - 1, ink);
  // listsIndex is one less than the column count, so the loop includes it and draws a line at the
  // left of each column.
  for (int32_t i = 0; i <= listsIndex; ++i) DrawVLine(LIST_EDIT_ROW_NUMBER_WIDTH + i * w, 0, height - 1, ink);
  FillRect(this, 0, hh, LIST_EDIT_ROW_NUMBER_WIDTH, height - hh, header);

  // A text colour pair holds the ink in the low 16 bits and the paper in the high 16.
  const uint32_t onHeader = uint32_t(ink) | uint32_t(header) << 16;
  const uint32_t onBackground = uint32_t(ink) | uint32_t(background) << 16;
  const int32_t bottom = height - (lineHidden ? lh : 0);
  int32_t longest = 0;
  // Counts all lists, not only the shown ones, so the row numbers do not change when scrolling
  // sideways.
  for (int32_t k = 0; k < ListCount(); ++k) longest = std::max(longest, Length(k));
  int32_t rowsFitting = 0;
  for (int32_t top = hh; top + lh <= bottom; top += lh, ++rowsFitting) {
    const int32_t number = firstRow + rowsFitting + 1;
    // One number beyond the longest list labels its end place: 3 elements give numbers 1 to 4.
    if (number > longest + 1) continue;
    DrawText(this, NumberText(number).c_str(), ROW_NUMBER_X, top,
             GridTextAttributes(size, LIST_EDIT_ROW_NUMBER_CUT - ROW_NUMBER_X, TEXT_CLIP), onHeader);
  }

  char16_t text[LIST_EDIT_CELL_UNITS];
  // Stays empty when the cursor is on an end marker, which leaves the bottom line blank.
  char16_t cursorText[LIST_EDIT_CELL_UNITS] = {0};
  const int32_t lastShown = std::min(firstList + listsIndex, ListCount() - 1);
  for (int32_t k = firstList; k <= lastShown; ++k) {
    const int32_t left = LIST_EDIT_ROW_NUMBER_WIDTH + 1 + (k - firstList) * w;
    const int32_t length = Length(k);
    DrawText(this, ListName(k), left, 0, GridTextAttributes(LIST_EDIT_HEADER_FONT, w - 3, TEXT_CENTRE | TEXT_CLIP),
             onHeader);
    int32_t laidOut = 0;
    for (int32_t top = hh; top + lh <= bottom; top += lh, ++laidOut) {
      const int32_t e = firstRow + laidOut;
      if (e < length) {
        ElementText(k, e, text, LIST_EDIT_CELL_UNITS);
        // A long element keeps its end and loses its beginning here; the bottom line shows it from
        // the start.
        const std::u16string shown = FitTextEnd(text, w - 3, size);
        DrawText(this, shown.c_str(), left + CELL_TEXT_INSET - 1, top, GridTextAttributes(size, w - 3, TEXT_CLIP),
                 onBackground);
      } else if (e == length) {
        FillRect(this, left + END_MARKER_LEFT, top + END_MARKER_TOP, w - END_MARKER_NARROWER, lh - END_MARKER_LOWER,
                 endMarker);
      }
      if (k == CurrentList() && laidOut == cursorRow) {
        // The frame starts on the column's left grid line and reaches the next one; a second
        // rectangle inside it makes it two pixels thick.
        const int32_t fx = left - 1;
        DrawRect(fx, top, w + 1, lh, accent, 0x8000);
        DrawRect(fx + 1, top + 1, w - 1, lh - 2, accent, 0x8000);
        if (e < length) ElementText(k, e, cursorText, LIST_EDIT_CELL_UNITS);
      }
    }
    // At least 1 even when no whole row fits, because ClampCursor uses visibleRows - 1 as the last
    // row.
    if (k == CurrentList()) visibleRows = std::max(1, laidOut);
    // Tests for elements below the page: with firstRow 2, 6 rows and 10 elements, 8 is less than
    // 10 and the mark is drawn at the right of the header.
    if (firstRow + laidOut < length)
      DrawBitmap(this, left + w - 1 - MORE_MARK_RIGHT - MORE_MARK_WIDTH, MORE_MARK_TOP,
                 ThemeImage(IMAGE_LIST_MORE_BELOW), COLOUR_NONE, BLIT_TRANSPARENT);
  }

  if (lineHidden) {
    FillRect(this, 0, bottom, width, height - bottom, background);
    DrawHLine(0, width - 1, bottom, ink);
    DrawText(this, cursorText, CELL_TEXT_INSET, bottom + 1,
             GridTextAttributes(size, width - 2 * CELL_TEXT_INSET, TEXT_ELLIPSIS), onBackground);
  }
  PopViewport();
  DrawViewTitleBar(this, 0, 0, width, HomeScreen::HomeText(HomeScreen::HomeTextId::Lists), nullptr, 1);
}

}  // namespace listview

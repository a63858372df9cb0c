/*
 * Paints a single cell of the app grid, as the draw callback of its entries. The display index is
 * turned into an app instance through the library's current order, the instance's app index picks
 * the icon, and the wrapped name goes below it. Icon and name are placed by two functions that
 * share one formula, so a change to one needs the same change in the other. The corner marks come
 * last, over whatever the cell already shows, and depend on the drag index the library keeps.
 */
#include "ui/catalogues/appiconcell.h"

#include <algorithm>

#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "ui/catalogues/applibrary.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_SELECTED = 309;
constexpr int32_t NAME_MARGIN = 4;
constexpr int32_t LINE_UNITS = 64;
constexpr uint32_t APP_ICON_COUNT = sizeof(IMAGE_APP_ICONS) / sizeof(IMAGE_APP_ICONS[0]);
static_assert(APP_ICON_COUNT == 18, "one icon per app of the app list");

// Copies the line out first, because a wrapped line is an offset and a count inside the name,
// while DrawText is given no length. A line is cut at 64 units; "Graph" with a space and a line
// feed, a count of 7, is drawn as 5 units.
void DrawLine(CChoose2* chooser, const char16_t* text, const TextLine& line, int32_t centre, int32_t top, int32_t field) {
  char16_t piece[LINE_UNITS + 1];
  uint32_t n = std::min<uint32_t>(line.count, LINE_UNITS);
  // The break's own line feed and trailing spaces are not drawn.
  while (n > 0 && (text[line.offset + n - 1] == u'\n' || text[line.offset + n - 1] == u' ')) --n;
  std::copy(text + line.offset, text + line.offset + n, piece);
  piece[n] = 0;
  const TextStyle style = PackTextStyle(APP_ICON_NAME_SIZE, field, 0, DesktopThemeColour(C_TEXT), 0,
                                        DesktopThemeColour(C_BACKGROUND), 0, 0, 1, 0, TEXT_NO_LIMIT, 1, 0, 0, 0, 0, 0);
  DrawText(chooser, piece, centre, top, style.attributes, style.colours);
}

// The lower marks are lifted by one line height so that they end at the cell's bottom edge: with a
// height of 66 and a line of 14 they start at y + 52.
void DrawCornerMarks(CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t lh = GetLineHeight(APP_ICON_MARK_SIZE);
  const uint16_t colour = DesktopThemeColour(C_TEXT), back = DesktopThemeColour(C_SELECTED);
  const TextStyle left = PackTextStyle(APP_ICON_MARK_SIZE, w, 0, colour, 0, back, 1, 0, 0, 0, TEXT_NO_LIMIT, 1, 0, 0,
                                       0, 0, 0);
  const TextStyle right = PackTextStyle(APP_ICON_MARK_SIZE, w, 0, colour, 0, back, 1, 0, 0, 1, TEXT_NO_LIMIT, 1, 0,
                                        0, 0, 0, 0);
  DrawText(chooser, u"\u2196", x, y, left.attributes, left.colours);
  DrawText(chooser, u"\u2197", x + w, y, right.attributes, right.colours);
  DrawText(chooser, u"\u2198", x + w, y + h - lh, right.attributes, right.colours);
  DrawText(chooser, u"\u2199", x, y + h - lh, left.attributes, left.colours);
}

}  // namespace

const TBitmap* AppIconOf(const CAppInstance* instance) {
  // An app index beyond the table gives null instead of a read past its end, and the cell is then
  // drawn without an icon.
  if (!instance || instance->header.appIndex >= APP_ICON_COUNT) return nullptr;
  return &IMAGE_APP_ICONS[instance->header.appIndex];
}

int32_t AppIconTop(int32_t cellHeight, int32_t iconHeight) {
  return cellHeight / 2 - iconHeight / 2 - GetLineHeight(APP_ICON_NAME_SIZE) / 2 - 5;
}

// With a cell of 66, an icon of 32 and a line of 12 the icon starts at 33 - 16 - 6 - 5 = 6 and the
// name at 33 + 16 - 6 - 5 = 38, right below it.
int32_t AppNameTop(int32_t cellHeight, int32_t iconHeight) {
  return cellHeight / 2 + iconHeight / 2 - GetLineHeight(APP_ICON_NAME_SIZE) / 2 - 5;
}

int32_t DrawAppIconCell(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t paintFlags, int32_t index) {
  const bool selected = (paintFlags & PAINT_SELECTED) != 0;
  FillRect(chooser, x, y, w, h, DesktopThemeColour(selected ? C_SELECTED : C_BACKGROUND));
  const CAppInstance* app = AppAtDisplayIndex(index);
  const TBitmap* icon = AppIconOf(app);
  const int32_t ih = icon ? icon->height : 0;
  if (icon) DrawBitmap(chooser, x + w / 2 - icon->width / 2, y + AppIconTop(h, ih), icon, 0x8000, BLIT_PAINT_TRANSPARENT);
  const char16_t* name = app ? AppInstanceDisplayName(app) : nullptr;
  if (name && *name) {
    TextLine lines[APP_ICON_NAME_LINES + 1];
    // Goes in as the room in the array, four lines, and is read back as the number found, of which
    // at most three are drawn.
    int32_t count = APP_ICON_NAME_LINES + 1;
    TextLine* out = lines;
    WrapText(chooser, name, &out, &count, w - NAME_MARGIN, APP_ICON_NAME_SIZE, 0, 0, 0);
    const int32_t lh = GetLineHeight(APP_ICON_NAME_SIZE);
    int32_t top = y + AppNameTop(h, ih);
    for (int32_t i = 0; i < std::min(count, APP_ICON_NAME_LINES); ++i, top += lh) DrawLine(chooser, name, lines[i], x + w / 2, top, w - NAME_MARGIN);
  }
  if (selected && index == AppLibraryDragIndex()) DrawCornerMarks(chooser, x, y, w, h);
  return 1;
}

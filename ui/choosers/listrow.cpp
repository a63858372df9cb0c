/*
 * Measures a list row once and draws it from the stored result. InitListRow fills in the window,
 * description and index, then MeasureListRow formats the dimensions into the row's buffers and
 * sums their widths; DrawListRow just reads these. Both take the default font size anew, so a row
 * must be measured again when that size or the values change. The value texts come from
 * g_formatter, which can be replaced.
 */
#include "ui/choosers/listrow.h"

#include <climits>

#include "core/langtext.h"
#include "core/memory.h"
#include "numbers/numbertext.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"

namespace {

constexpr uint32_t C_TEXT = 305, C_ROW = 308, C_SELECTED = 309, C_SEPARATOR = 312;
constexpr char16_t TIMES[] = u"\u00D7";

// Measures without cutting, as both limits are INT_MAX; a null text has width 0.
int32_t Width(const char16_t* text, int32_t size) {
  int32_t w = 0;
  if (text) FitTextToWidth(nullptr, text, &w, size, 0, 0, 0, INT_MAX, INT_MAX);
  return w;
}

bool Absent(const CalcValue* v) { return !v || v->count == 0; }

// The limit packs two numbers: 80 pixels at size 10 arrive as 80 + 2560 = 2640, and 2640 >> 8
// gives 10 while 2640 & 0xFF gives 80. The pixels must therefore stay below 256, which the budget
// of 180 ensures.
void ShortTextFormatter(const CalcValue* value, char16_t* out, uint32_t limit) {
  out[0] = 0;
  char16_t* text = ValueToShortText(value);
  if (!text) return;
  const int32_t units = FitTextToWidth(nullptr, text, nullptr, int32_t(limit >> 8), 0, 0, 0, int32_t(limit & 0xFF),
                                       LIST_ROW_DIMENSION_UNITS);
  for (int32_t i = 0; i < units; ++i) out[i] = text[i];
  out[units] = 0;
  MemFree(text);
}

ListRowValueFormatter g_formatter = ShortTextFormatter;

// Formats the value into out within budget pixels at size; answers its width.
int32_t Format(const CalcValue* value, char16_t* out, int32_t budget, int32_t size) {
  out[0] = 0;
  // A negative budget must become 0 before packing, or it would borrow from the font size: -5 at
  // size 10 would read as 251 pixels at size 9.
  g_formatter(value, out, uint32_t(budget < 0 ? 0 : budget) + 256u * uint32_t(size));
  // Keeps the text terminated even if a formatter fills all 30 units.
  out[LIST_ROW_DIMENSION_UNITS] = 0;
  return Width(out, size);
}

}  // namespace

void SetListRowValueFormatter(ListRowValueFormatter formatter) {
  g_formatter = formatter ? formatter : ShortTextFormatter;
}

void InitListRow(ListRow* row, Cwindow* window, const TChooseItem* description, int32_t index,
                 const CalcValue* first, const CalcValue* second) {
  row->window = window;
  row->description = description;
  row->index = index;
  MeasureListRow(row, first, second);
}

void MeasureListRow(ListRow* row, const CalcValue* first, const CalcValue* second) {
  const int32_t s = GetDefaultFontSize();
  const int32_t sepW = Width(TIMES, s);
  row->firstDimension[0] = row->secondDimension[0] = 0;
  const TChooseItem* entry = row->description ? row->description->EntryAt(row->index) : nullptr;
  row->mainText = entry ? GetLangString(entry->TextId()) : nullptr;
  row->labelRoom = Width(row->mainText, s) + sepW + 7;
  if (Absent(second)) return;
  row->rightColumnWidth = sepW;
  // With a name 60 pixels wide and a sign of 6, labelRoom is 73 and 101 pixels remain; two
  // dimensions get 50 each.
  int32_t budget = LIST_ROW_BUDGET - row->labelRoom - sepW;
  if (first) {
    budget /= 2;
    // A first value that is given but empty leaves both texts empty, so the row shows its name
    // alone. A null first value instead gives the sign and the second dimension.
    if (Absent(first)) return;
    row->rightColumnWidth += Format(first, row->firstDimension, budget, s);
  }
  row->rightColumnWidth += Format(second, row->secondDimension, budget, s);
}

int32_t DrawListRow(const ListRow* row, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
  Cwindow* w = row->window;
  if (!w) return 1;
  FillRect(w, x, y, width, height, DesktopThemeColour((flags & PAINT_SELECTED) ? C_SELECTED : C_ROW));
  int32_t start = x;
  if (!(w->flags & CH_MANY)) {
    if (auto* chooser = dynamic_cast<CChoose2*>(w)) DrawShortcutLabel(chooser, x, y, CHOOSER_SHORTCUT_WIDTH, height, row->index);
    start += CHOOSER_SHORTCUT_WIDTH;
  }
  const int32_t s = GetDefaultFontSize();
  const TextStyle style = MakeTextStyle(uint32_t(s) << TEXT_SIZE_SHIFT, TEXT_WIDTH_TO_EDGE, DesktopThemeColour(C_TEXT),
                                        GetThemeColor(), TEXT_NO_LIMIT);
  const int32_t textRow = y + (height - GetLineHeight(s)) / 2;
  DrawText(w, row->mainText, start + 2, textRow, style.attributes, style.colours);
  if (!row->secondDimension[0]) return 1;
  // The column is right-aligned by its measured width; each DrawText returns where the next piece
  // begins.
  int32_t at = x + width - row->rightColumnWidth - 1;
  if (row->firstDimension[0]) at = DrawText(w, row->firstDimension, at, textRow, style.attributes, style.colours);
  at = DrawText(w, TIMES, at, textRow, style.attributes, style.colours);
  DrawText(w, row->secondDimension, at, textRow, style.attributes, style.colours);
  if (row->index > 0) w->DrawHLine(x, width, y, DesktopThemeColour(C_SEPARATOR));
  return 1;
}

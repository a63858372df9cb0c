// One row of a list menu: the entry's name on the left and, when given, a dimension text such as
// "3×4" on the right, within 180 pixels less the name.
#pragma once

#include <cstdint>

struct CalcValue;
struct TChooseItem;
class Cwindow;

constexpr int32_t LIST_ROW_DIMENSION_UNITS = 30;
constexpr int32_t LIST_ROW_BUDGET = 180;

struct ListRow {
  Cwindow* window = nullptr;
  const TChooseItem* description = nullptr;
  int32_t index = 0;
  char16_t firstDimension[LIST_ROW_DIMENSION_UNITS + 1] = {};
  char16_t secondDimension[LIST_ROW_DIMENSION_UNITS + 1] = {};
  const char16_t* mainText = nullptr;
  int32_t labelRoom = 0;
  int32_t rightColumnWidth = 0;
};

// Writes the value into out (at most LIST_ROW_DIMENSION_UNITS units and a zero) in the current
// number format, within limit = pixels + 256 × font size.
using ListRowValueFormatter = void (*)(const CalcValue* value, char16_t* out, uint32_t limit);
// The app framework's value-to-text routine; null restores the built-in one (the value's short
// text cut to the pixels).
void SetListRowValueFormatter(ListRowValueFormatter formatter);

void InitListRow(ListRow* row, Cwindow* window, const TChooseItem* description, int32_t index,
                 const CalcValue* first, const CalcValue* second);
void MeasureListRow(ListRow* row, const CalcValue* first, const CalcValue* second);
int32_t DrawListRow(const ListRow* row, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);

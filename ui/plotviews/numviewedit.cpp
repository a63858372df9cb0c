// The numeric view's zoom of the progression and the editing and sorting of its own table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "numbers/packed.h"
#include "ui/plotviews/numview.h"
#include "ui/services/uilinks.h"

namespace {

constexpr int32_t ANGLE_MODE_RADIANS = 0;

BcdReal Ratio(int32_t numerator, int32_t denominator) {
  BcdReal a{}, b{}, out{};
  IntToBcd(numerator, &a);
  IntToBcd(denominator, &b);
  BcdDivRound(&a, &b, &out);
  return out;
}

// π/24 as the table's Trig step holds it: 0.130899693900000.
BcdReal TrigRadianStep() {
  // The divisor 10000000000 does not fit in an int32_t, so the quotient is made in two steps:
  // 1.308996939, then a tenth of it.
  BcdReal step = Ratio(1308996939, 1000000000), ten{};
  IntToBcd(10, &ten);
  BcdDivAssign(&step, &ten);
  return step;
}

// The undefined code sits in the top four bits, the same nibble SortRows tests with a shift by 60.
PackedReal PackedEmpty() { return PackedReal{uint64_t(PACKED_NIBBLE_UNDEFINED) << 60}; }

bool IsEmptyKey(const BcdReal& key) { return BcdIsUndefined(&key); }

}  // namespace

bool ABCNumView::Zoom(int32_t kind) {
  NumSetup* s = columnDescription;
  if (!s || IsOwnTable() || kind < NUM_ZOOM_IN || kind > NUM_ZOOM_UNDO) {
    FlashUiError();
    return false;
  }
  // Taken before start and step change, because it becomes the start that an undo returns to.
  const BcdReal top = IndependentValueAt(firstVisibleRow);
  if (kind == NUM_ZOOM_UNDO) {
    if (BcdIsUndefined(&s->undoStart)) {
      FlashUiError();
      return false;
    }
    // Undo swaps the current progression with the saved one, so a second undo brings back the
    // zoomed state. The saved start was the top visible value, so the view restarts at row 0.
    const BcdReal step = s->step;
    viewStart = s->start = s->undoStart;
    s->step = s->undoStep;
    s->undoStart = top;
    s->undoStep = step;
    firstVisibleRow = 0;
    selectedRow = std::min(selectedRow, VisibleRows() - 1);
    Refresh();
    return true;
  }
  // In an integer view the divided step must not fall below 1: step 2 with factor 4 would give 0.5
  // and is refused, step 4 gives 1 and passes.
  if (kind == NUM_ZOOM_IN && (flags & NUMVIEW_INTEGER) && BcdLess(&s->step, &s->zoomFactor)) {
    FlashUiError();
    return false;
  }
  // Saved only after the refusals above, so a rejected zoom leaves the earlier undo state intact.
  s->undoStart = top;
  s->undoStep = s->step;
  if (kind == NUM_ZOOM_IN || kind == NUM_ZOOM_OUT) {
    viewStart = s->start = IndependentValueAt(firstVisibleRow + selectedRow);
    // The selected value is now row 0 of the progression and must keep its line on screen: with
    // selectedRow 3, the top becomes row -3 and the selection is -3 + 3 = 0.
    firstVisibleRow = -selectedRow;
    BcdReal step{};
    if (kind == NUM_ZOOM_IN)
      BcdDivRound(&s->step, &s->zoomFactor, &step);
    else
      BcdMulRound(&s->step, &s->zoomFactor, &step);
    s->step = step;
    // A larger step can push the lines above the start out of the valid range; the start then
    // moves to the top line and is selected there.
    if (kind == NUM_ZOOM_OUT && selectedRow > 0 && !IsRowValid(0)) selectedRow = firstVisibleRow = 0;
  } else {
    BcdReal start{};
    IntToBcd(0, &start);
    // The fixed zooms start at 0, or at the lower bound when that is greater: a bound of 1 starts
    // the table at 1.
    if (!BcdIsUndefined(&lowerBound) && BcdLess(&start, &lowerBound)) start = lowerBound;
    viewStart = s->start = start;
    if (kind == NUM_ZOOM_DECIMAL) {
      s->step = Ratio(1, 10);
    } else if (kind == NUM_ZOOM_INTEGER) {
      IntToBcd(1, &s->step);
    } else {
      const UiLinks& links = GetUiLinks();
      // Without the angle service the mode counts as not radians, which gives a step of 7.5.
      const int32_t angle = links.appAngleMode ? links.appAngleMode() : 1;
      s->step = angle == ANGLE_MODE_RADIANS ? TrigRadianStep() : Ratio(15, 2);
    }
    firstVisibleRow = 0;
  }
  Refresh();
  return true;
}

bool ABCNumView::StoreOwnValue(const BcdReal& value) {
  NumSetup* s = columnDescription;
  if (!s || !IsOwnTable()) return false;
  const int32_t perRow = std::max(ValuesPerRow(), 1);
  const int32_t k = selectedColumn + FixedColumnCount() - 1;
  const int64_t index = int64_t(firstVisibleRow + selectedRow) * perRow + std::clamp(k, 0, perRow - 1);
  if (index < 0) return false;
  const PackedReal packed{BcdToPacked(&value)};
  if (index < s->ownCount) {
    s->ownValues[index] = packed;
  } else {
    // A new row after the last: its entries, the one typed and the others empty.
    const int64_t count = (int64_t(s->ownCount) / perRow + 1) * perRow;
    auto* grown = static_cast<PackedReal*>(MemRealloc(s->ownValues, size_t(count) * sizeof(PackedReal)));
    if (!grown) {
      FlashUiError();  // the table stays as it was
      return false;
    }
    // The new entries are emptied first, then the typed value replaces one of them.
    for (int64_t i = s->ownCount; i < count; ++i) grown[i] = PackedEmpty();
    grown[index] = packed;
    s->ownValues = grown;
    s->ownCount = int32_t(count);
    MoveRow(1);
  }
  Refresh();
  return true;
}

// Opens an empty row at the selected one and pushes the rest down; the selection stays, so it
// lands on the new row. Works only in the fixed columns and on an existing row.
bool ABCNumView::InsertOwnRow() {
  NumSetup* s = columnDescription;
  const int32_t row = firstVisibleRow + selectedRow;
  if (!s || !IsOwnTable() || selectedColumn > 0 || row < 0 || row >= OwnRowCount()) return false;
  const int32_t perRow = std::max(ValuesPerRow(), 1);
  auto* grown = static_cast<PackedReal*>(MemRealloc(s->ownValues, size_t(s->ownCount + perRow) * sizeof(PackedReal)));
  if (!grown) return false;
  const int32_t at = row * perRow;
  // The ranges overlap, so memmove is needed. With 2 per row, 6 values and row 1, entries 2 to 5
  // move to 4 to 7.
  std::memmove(grown + at + perRow, grown + at, size_t(s->ownCount - at) * sizeof(PackedReal));
  for (int32_t i = 0; i < perRow; ++i) grown[at + i] = PackedEmpty();
  s->ownValues = grown;
  s->ownCount += perRow;
  Refresh();
  return true;
}

bool ABCNumView::DeleteOwnRow() {
  NumSetup* s = columnDescription;
  const int32_t row = firstVisibleRow + selectedRow;
  if (!s || !IsOwnTable() || selectedColumn > 0 || row < 0 || row >= OwnRowCount()) return false;
  const int32_t perRow = std::max(ValuesPerRow(), 1);
  const int32_t at = row * perRow;
  // The last row may be incomplete: with 5 values, 2 per row and row 2 selected, only 1 is
  // removed.
  const int32_t removed = std::min(perRow, s->ownCount - at);
  std::memmove(s->ownValues + at, s->ownValues + at + removed, size_t(s->ownCount - at - removed) * sizeof(PackedReal));
  s->ownCount -= removed;
  // An empty table is kept as a null pointer with count 0, the same state ClearOwnTable leaves.
  if (s->ownCount == 0) {
    MemFree(s->ownValues);
    s->ownValues = nullptr;
  }
  Refresh();
  return true;
}

void ABCNumView::ClearOwnTable() {
  NumSetup* s = columnDescription;
  if (!s) return;
  MemFree(s->ownValues);
  s->ownValues = nullptr;
  s->ownCount = 0;
  selectedRow = firstVisibleRow = 0;
  // This is the first fixed column: with two of them it is -1, which StoreOwnValue maps to k = 0.
  selectedColumn = 1 - FixedColumnCount();
  Refresh();
}

// Sorts whole rows by the selected column: a fixed column uses its stored entry as the key, a data
// column the value computed from the row's first entry. The keys are gathered once before sorting,
// so no cell is evaluated inside the comparison.
bool ABCNumView::SortRows(int32_t ascending) {
  NumSetup* s = columnDescription;
  if (!s || !IsOwnTable() || s->ownCount < 2) return false;
  const int32_t perRow = std::max(ValuesPerRow(), 1);
  const int32_t rows = s->ownCount / perRow;
  struct Row {
    BcdReal key;
    int32_t index;
  };
  std::vector<Row> order;
  order.reserve(size_t(rows));
  const int32_t k = std::clamp(selectedColumn + FixedColumnCount() - 1, 0, perRow - 1);
  NumEvalContext context;
  for (int32_t r = 0; r < rows; ++r) {
    const PackedReal first = s->ownValues[r * perRow];
    BcdReal key = NumEmptyValue();
    if (selectedColumn <= 0) {
      const PackedReal entry = s->ownValues[r * perRow + k];
      if ((entry.word >> 60) != PACKED_NIBBLE_UNDEFINED) key = LoadPackedReal(entry);
    } else if ((first.word >> 60) != PACKED_NIBBLE_UNDEFINED) {
      const BcdReal x = LoadPackedReal(first);
      // The context is shared by the rows, so a failure in one would otherwise mark the following
      // keys as failed too.
      context.failed = 0;
      BcdReal value{};
      // A key whose computation fails has no place in the order: it goes with the empty ones.
      if (NumCellValue(&value, this, selectedColumn - 1, &x, &context) == 0 && !context.failed) key = value;
    }
    order.push_back({key, r});
  }
  const bool up = ascending != 0;
  std::sort(order.begin(), order.end(), [up](const Row& a, const Row& b) {
    const bool ea = IsEmptyKey(a.key), eb = IsEmptyKey(b.key);
    // Empty keys come first in both directions. Two empty keys compare as equal, as std::sort
    // needs a strict ordering; rows with equal keys may change their relative order.
    if (ea || eb) return ea && !eb;
    return up ? BcdLess(&a.key, &b.key) : BcdLess(&b.key, &a.key);
  });
  // Rows are gathered in a separate buffer, since writing them in place would overwrite rows still
  // to be read.
  std::vector<PackedReal> sorted(size_t(s->ownCount));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t i = 0; i < perRow; ++i) sorted[size_t(r * perRow + i)] = s->ownValues[order[size_t(r)].index * perRow + i];
  // Values after the last complete row keep their place: with 7 values and 2 per row, index 6 is
  // copied unchanged.
  for (int32_t i = rows * perRow; i < s->ownCount; ++i) sorted[size_t(i)] = s->ownValues[i];
  std::copy(sorted.begin(), sorted.end(), s->ownValues);
  Refresh();
  return true;
}

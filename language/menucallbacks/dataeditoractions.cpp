/*
 * Sorts a data column together with its companions and inserts zero rows, working directly on the
 * columns that the installed DataEditorAccess hands out. The sort form calls SortSetupCallback:
 * opening picks the key column, and accepting runs SortColumns, which gathers the rows with a
 * value at the front and sorts that part. Without an installed access there is no column, and
 * sorting and inserting are refused.
 */
#include "language/menucallbacks/dataeditoractions.h"

#include <cstring>

#include "core/memory.h"
#include "language/menucallbacks/chooserwindows.h"
#include "numbers/packedsort.h"

namespace {

DataEditorAccess g_editor;

DataEditorColumn* Column(int32_t index) { return index >= 0 && g_editor.column ? g_editor.column(index) : nullptr; }
int32_t CurrentColumn() { return g_editor.currentColumn ? g_editor.currentColumn() : DATA_NO_COLUMN; }

// Rounds up to whole steps: 0 stays 0, 16 stays 16 and 17 becomes 32.
uint32_t Capacity(uint32_t rows) { return (rows + DATA_COLUMN_GROWTH - 1) / DATA_COLUMN_GROWTH * DATA_COLUMN_GROWTH; }

// Values with an order: finite numbers and the two infinities; an empty row has none.
bool Ordered(PackedReal p) {
  const uint32_t nibble = uint32_t(p.word >> 60);
  return nibble == PACKED_NIBBLE_POSITIVE || nibble == PACKED_NIBBLE_NEGATIVE || nibble == 6 || nibble == 2;
}

void Swap(PackedReal* a, uint32_t i, uint32_t j) {
  if (!a) return;
  const PackedReal t = a[i];
  a[i] = a[j];
  a[j] = t;
}

int32_t SortColumns(const SortSetup& setup) {
  DataEditorColumn* key = Column(setup.keyColumn);
  if (!key) return 0;
  PackedReal* companion[2] = {};
  for (int32_t i = 0; i < 2; ++i) {
    // A companion equal to the key must be left out: swapping the same array twice would undo the
    // move.
    if (setup.companions[i] == DATA_NO_COLUMN || setup.companions[i] == setup.keyColumn) continue;
    DataEditorColumn* c = Column(setup.companions[i]);
    // A shorter companion would be read past its end.
    if (!c || c->count < key->count) return 0;
    companion[i] = c->values;
  }
  // The same holds for two equal companions.
  if (companion[0] == companion[1]) companion[1] = nullptr;
  // The rows without a value go after the others, in their order, their companions with them.
  uint32_t ordered = 0;
  for (uint32_t r = 0; r < key->count; ++r) {
    if (!Ordered(key->values[r])) continue;
    // Carries the row up by neighbour swaps, which keeps the order within both groups. Keys 5,
    // empty, 3 become 5, 3, empty, with ordered at 2.
    for (uint32_t k = r; k > ordered; --k) {
      Swap(key->values, k, k - 1);
      Swap(companion[0], k, k - 1);
      Swap(companion[1], k, k - 1);
    }
    ++ordered;
  }
  if (ordered > 1)
    SortPackedReals(key->values, companion[0], companion[1], 0, int32_t(ordered) - 1, setup.descending != 0);
  return 1;
}

}  // namespace

void InstallDataEditorAccess(const DataEditorAccess& access) { g_editor = access; }

int32_t SortSetupCallback(SortSetup* setup, int32_t event) {
  if (!setup) return 0;
  switch (event) {
    case SORT_SETUP_OPEN:
      setup->keyColumn = CurrentColumn();
      return 1;
    case SORT_SETUP_KIND_CHANGED:
      if (setup->refillChoices) setup->refillChoices(setup);
      return 1;
    case SORT_SETUP_ACCEPT: {
      const int32_t sorted = SortColumns(*setup);
      // Freed after a refused sort too; the cleared pointer keeps a second accept from freeing it
      // again.
      MemFree(setup->pending);
      setup->pending = nullptr;
      setup->pendingFlag = 0;
      if (!sorted) {
        ChooserFlashError();
        return 0;
      }
      if (g_editor.refresh) g_editor.refresh();
      return 1;
    }
    default:
      return 0;
  }
}

void MakeColumnDataOpen(int32_t* columnField) {
  if (columnField) *columnField = CurrentColumn();
}

int32_t InsertDataRow() {
  DataEditorColumn* c = Column(CurrentColumn());
  const int32_t row = g_editor.cursorRow ? g_editor.cursorRow() : -1;
  // A row equal to the count is allowed and appends.
  if (!c || row < 0 || uint32_t(row) > c->count || c->count >= DATA_COLUMN_MAX_ROWS) {
    ChooserFlashError();
    return 0;
  }
  const uint32_t count = c->count + 1;
  PackedReal* values = c->values;
  // Storage grows when a step is crossed: from 16 rows to 17 it is reallocated for 32, from 5 to 6
  // it is used as it is.
  if (!values || Capacity(count) > Capacity(c->count) || c->count == 0) {
    values = static_cast<PackedReal*>(MemRealloc(c->values, Capacity(count) * sizeof(PackedReal)));
    if (!values) {
      ChooserFlashError();
      return 0;
    }
  }
  // With 5 rows and the cursor at 2, three values move; the areas overlap, hence memmove.
  std::memmove(values + row + 1, values + row, (c->count - uint32_t(row)) * sizeof(PackedReal));
  values[row] = PackedReal{0};  // a zero: every row of a data column holds a number
  c->values = values;
  c->count = count;
  if (g_editor.refresh) g_editor.refresh();
  return 1;
}

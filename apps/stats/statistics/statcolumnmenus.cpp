/*
 * Offers the two-variable app's filled columns in a popup and resets single columns. Opening the
 * chooser records the matching columns in a file-wide list, and the popup's callbacks and the
 * position lookup read that list, so a position has meaning only against the latest opening. A
 * reset frees the column's buffer, marks the results stale and updates the persistent flags.
 */
#include "apps/stats/statistics/statcolumnmenus.h"

#include "apps/framework/equationtemplate.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"

namespace statistics {

namespace {

// Covers bits 12 to 19.
constexpr uint32_t COLUMN_FLAGS_SET = 0xFF000;

// What the open chooser lists.
int32_t gListed[COLUMN_COUNT];
int32_t gListedCount = 0;
char16_t gName[3];

const char16_t* ColumnText(CChoose2*, int32_t index, int32_t) {
  const int32_t k = StatColumnChooserColumn(index);
  gName[0] = u'C';
  // Column 0 reads C1 and column 9 reads C0, because (9 + 1) % 10 is 0. The name buffer is shared,
  // so the next call overwrites it.
  gName[1] = k < 0 ? 0 : static_cast<char16_t>(u'0' + (k + 1) % 10);
  gName[2] = 0;
  return gName;
}

TChooseItem* ColumnEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  // The entry is one shared item, set up anew on each request.
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = ColumnText;
  return &e;
}

int32_t ListedCount(CChoose2*, const TChooseItem*) { return gListedCount; }

TChooseItem MakeChooser() {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.getEntry = ColumnEntry;
  list.getCount = ListedCount;
  return list;
}

}  // namespace

int32_t StatColumnsWithData(CAppInstance* twoVar, int32_t out[COLUMN_COUNT]) {
  const StatLayout* layout = twoVar ? StatLayoutOf(twoVar->header.appIndex) : nullptr;
  void* state = layout && layout->appIndex == STAT2VAR_APP ? CAppInstance::State(twoVar) : nullptr;
  if (!state) return 0;
  int32_t n = 0;
  for (int32_t k = 0; k < COLUMN_COUNT; ++k)
    if (ColumnCount(state, *layout, k) > 1 && ColumnEntries(state, *layout, k)) out[n++] = k;
  return n;
}

int32_t StatColumnChooserColumn(int32_t index) {
  return index >= 0 && index < gListedCount ? gListed[index] : -1;
}

CChoose2* OpenStatColumnChooser(int32_t currentColumn) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  gListedCount = StatColumnsWithData(app, gListed);
  if (!gListedCount || !gDesktop) return nullptr;
  // A position in the list, not a column: with columns 0, 4 and 9 listed, current column 4 gives
  // 1.
  int32_t selection = 0;
  for (int32_t i = 0; i < gListedCount; ++i)
    if (gListed[i] == currentColumn) selection = i;
  // Static, so the pointer given to the popup stays valid after this function returns.
  static const TChooseItem chooser = MakeChooser();
  return CChoose2Centered::CreatePopup(gDesktop, &chooser, nullptr, selection, nullptr, 0);
}

void ResetStatColumn(CAppInstance* instance, int32_t column, int32_t argument) {
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  // A bad column or missing state skips the reset, but the flags below are still updated.
  if (state && column >= 0 && column < COLUMN_COUNT) {
    const uint32_t at = layout->columns + 8 * static_cast<uint32_t>(column);
    MemFree(StatePointer(state, at + 4));
    SetStatePointer(state, at + 4, nullptr);
    SetStateWordAt(state, at, 0);
    ClearResultsCurrent(instance);
  }
  if (gCalcState) {
    uint32_t& flags = gCalcState->persistent.word1588;
    flags = (flags | COLUMN_FLAGS_SET) & ~1u;
    // Just the lowest bit counts: argument 3 sets bit 0, argument 2 leaves it clear.
    flags |= static_cast<uint32_t>(argument) & 1u;
  }
}

}  // namespace statistics
